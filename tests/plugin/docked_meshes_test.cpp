// Joining docked meshes: strips and grids of cells whatever each mesh's own
// grid and orientation, the corner tolerance, the tilings refused, meshes
// inside a group, and the document after any failed host call.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JoinFixture.h"
#include "construct/DockedMeshes.h"

namespace {

using qx::s::sBlendStyle;

class DockedMeshesTest : public qxt::JoinTest {
protected:
    // The places of the result's corner nodes and of all its nodes.
    std::set<std::pair<double, double>> NodeSet(ArtObject* mesh) {
        const auto all = NodePoints(mesh);
        return {all.begin(), all.end()};
    }

    // Runs the join and answers the one mesh left, checking that the
    // sources are gone and the result is selected with the topmost source's
    // opacity and blending mode.
    ArtObject* JoinAndCheck(const std::vector<std::string>& ids) {
        EXPECT_EQ(sBlendStyle->SetOpacity(Art(ids[0]), AIReal(0.25)), kNoErr);
        EXPECT_EQ(sBlendStyle->SetBlendingMode(Art(ids[0]), 2), kNoErr);
        ArtObject* made = JoinedReplacing(ids);
        if (!made) return nullptr;
        EXPECT_DOUBLE_EQ(sBlendStyle->GetOpacity(made), 0.25);
        EXPECT_EQ(sBlendStyle->GetBlendingMode(made), 2);
        return made;
    }

    void ExpectRefused() {
        ExpectUnchangedBy([] { EXPECT_EQ(MeshAddMany(0), 1); });
    }

    // The document's dump with each mesh told whatever way its grid runs:
    // its size as smaller x larger, its vertices as (place, colour,
    // opacity, selection) and its segments as point lists read from their
    // lesser end, each set sorted. The walk orders, (i, j), (u, v) and the
    // smooth flags in segment order all follow the grid's direction, which
    // the join takes from the cell it starts at.
    static std::string WhicheverWayTheGridRuns() {
        std::istringstream in(qxh::dumpDocument());
        std::string out, line;
        std::vector<std::string> vertices, segments;
        auto flush = [&] {
            std::sort(vertices.begin(), vertices.end());
            std::sort(segments.begin(), segments.end());
            for (const std::string& v : vertices) out += "    vertex " + v + "\n";
            for (const std::string& s : segments) out += "    segment " + s + "\n";
            vertices.clear();
            segments.clear();
        };
        // The text of `line` between `from` and `to` (to its end without `to`).
        auto between = [](const std::string& line, const std::string& from, const std::string& to) {
            const size_t at = line.find(from);
            if (at == std::string::npos) return std::string();
            const size_t start = at + from.size();
            return line.substr(start, to.empty() ? std::string::npos : line.find(to, start) - start);
        };
        while (std::getline(in, line)) {
            const std::string word = line.substr(line.find_first_not_of(' '), line.find(' ', line.find_first_not_of(' ')) -
                                                                                  line.find_first_not_of(' '));
            if (word == "vertex") {
                vertices.push_back("p " + between(line, " p ", " uv ") + " color " + between(line, " color ", " smooth "));
            } else if (word == "segment" && line.find(" along ") != std::string::npos) {
                std::vector<std::string> points;
                std::istringstream list(between(line, " points ", ""));
                for (std::string point; std::getline(list, point, ',');)
                    points.push_back(point.substr(point.find_first_not_of(' ')));
                std::string forth, back;
                for (size_t k = 0; k < points.size(); ++k) {
                    forth += points[k] + "; ";
                    back += points[points.size() - 1 - k] + "; ";
                }
                segments.push_back(std::min(forth, back));
            } else if (word == "grid") {
                flush();
                std::istringstream words(line);
                std::string grid, x;
                int cellsI = 0, cellsJ = 0;
                words >> grid >> cellsI >> x >> cellsJ;
                out += "    grid " + std::to_string(std::min(cellsI, cellsJ)) + " x " +
                       std::to_string(std::max(cellsI, cellsJ)) + " vertices " + between(line, " vertices ", "") + "\n";
            } else if (word != "u" && word != "v") {
                flush();
                out += line + "\n";
            }
        }
        flush();
        return out;
    }

    // A unit cell whose corner 0 lies at (x, y) and whose I axis turns by
    // `quarter` quarter turns counter-clockwise.
    static std::string Unit(const std::string& id, double x, double y, int quarter) {
        std::vector<std::pair<double, double>> c = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
        std::rotate(c.begin(), c.begin() + (4 - quarter % 4) % 4, c.end());
        return Cell(id, c);
    }
};

// Three cells in a row, the middle one turned, the last one of two cells
// and mirrored (its I runs leftwards): one 4 x 1 mesh along the row. The
// host lists the meshes in their stacking order, and the join starts at the
// last strip end it lists, so the joined grid may run either way along the
// row; but in every order it is the same mesh, each node with the colour of
// the same source, each segment with the same points. The strip's ends have
// their free corners at 0 and 3, or one end at 1 and 2.
TEST_F(DockedMeshesTest, AStripOfThreeCellsBecomesOneRow) {
    const std::vector<std::pair<std::string, std::string>> strips[] = {
        {{"a", Unit("a", 0, 0, 0)}, {"b", Unit("b", 1, 0, 1)}, {"c", Grid("c", 2, 1, 3, 0, -0.5, 1)}},
        {{"a", Unit("a", 0, 0, 2)}, {"b", Unit("b", 1, 0, 3)}, {"c", Grid("c", 2, 1, 3, 0, -0.5, 1)}},
    };
    for (const auto& cells : strips) {
        SCOPED_TRACE(cells[0].second);
        std::vector<size_t> order = {0, 1, 2};
        std::string first, firstOrder;
        do {
            std::string doc, stacking;
            for (size_t k : order) {
                doc += (doc.empty() ? "" : ", ") + cells[k].second;
                stacking += cells[k].first;
            }
            SCOPED_TRACE("stacked " + stacking);
            StartSession();
            Load(doc);
            // Each source its own colour, so that the seams show whose colour they keep.
            for (size_t k = 0; k < cells.size(); ++k) {
                const HostColor color = qxt::Rgb(k == 0 ? 1 : 0, k == 1 ? 1 : 0, k == 2 ? 1 : 0);
                ForEachVertex(Art(cells[k].first), [&](const std::string&, AIMeshVertexIterator v) {
                    EXPECT_EQ(qxt::sMeshVertexIterator->SetColor(v, &color), kNoErr);
                });
            }
            ArtObject* made = JoinAndCheck({stacking.substr(0, 1), stacking.substr(1, 1), stacking.substr(2, 1)});
            ASSERT_TRUE(made);
            EXPECT_EQ(SizeI(made) * SizeJ(made), 4);
            EXPECT_EQ(std::min(SizeI(made), SizeJ(made)), 1);
            const auto nodes = NodeSet(made);
            for (double x : {0.0, 1.0, 2.0, 2.5, 3.0})
                for (double y : {0.0, 1.0}) EXPECT_TRUE(nodes.count({x, y})) << x << "," << y;
            EXPECT_EQ(nodes.size(), 10u);
            const std::string result = WhicheverWayTheGridRuns();
            if (first.empty()) {
                first = result;
                firstOrder = stacking;
            } else {
                EXPECT_EQ(result, first) << "the joined strip depends on the order of the meshes: stacked " << stacking
                                         << " differs from stacked " << firstOrder;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Add-row mode joins what move mode joins, each sewing putting a row of
// cells between the sides it sews: a strip of three cells and a 2 x 2 grid.
TEST_F(DockedMeshesTest, AddRowModeJoinsStripsAndGridsToo) {
    const struct {
        const char* what;
        std::string doc;
        std::vector<std::string> ids;
        int cells[2];  // cells of the result by mode: the product of its sizes
        int shorter[2];  // its smaller size by mode
    } cases[] = {
        {"strip of three", Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 1) + ", " + Unit("c", 2, 0, 2),
         {"a", "b", "c"}, {3, 5}, {1, 1}},
        {"2 x 2 grid", Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 2) + ", " + Unit("c", 0, 1, 1) + ", " +
                           Unit("d", 1, 1, 3),
         {"a", "b", "c", "d"}, {4, 9}, {2, 3}},
    };
    for (const auto& c : cases)
        for (int mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            StartSession();
            Load(c.doc);
            std::vector<ArtObject*> sources;
            for (const auto& id : c.ids) sources.push_back(Art(id));
            EXPECT_EQ(MeshAddMany(mode), 0);
            ExpectClean();
            for (ArtObject* s : sources) EXPECT_FALSE(qxh::isLive(s));
            const auto meshes = Meshes();
            ASSERT_EQ(meshes.size(), 1u);
            ExpectSound(meshes[0]);
            EXPECT_TRUE(qxh::isSelected(meshes[0]));
            EXPECT_EQ(SizeI(meshes[0]) * SizeJ(meshes[0]), c.cells[mode]);
            EXPECT_EQ(std::min(SizeI(meshes[0]), SizeJ(meshes[0])), c.shorter[mode]);
            // The rows added between docked sides have no width: the same
            // places as move mode's.
            std::set<std::pair<double, double>> want;
            for (double x = 0; x <= (c.ids.size() == 3 ? 3 : 2); ++x)
                for (double y = 0; y <= (c.ids.size() == 3 ? 1 : 2); ++y) want.insert({x, y});
            EXPECT_EQ(NodeSet(meshes[0]), want);
        }
}

// A 2 x 2 grid of cells, each with its own grid size and orientation.
TEST_F(DockedMeshesTest, ATwoByTwoGridBecomesOneMesh) {
    Load(Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 2) + ", " + Grid("c", 2, 1, 0, 1, 0.5, 1) + ", " +
         Unit("d", 1, 1, 3));
    ArtObject* made = JoinAndCheck({"a", "b", "c", "d"});
    ASSERT_TRUE(made);
    // The 2-cell side of "c" runs along x: the row above has three cells,
    // and the row below is cut to three when the rows are sewn.
    const ai::int32 cellsI = SizeI(made), cellsJ = SizeJ(made);
    EXPECT_EQ(std::min(cellsI, cellsJ), 2);
    EXPECT_EQ(std::max(cellsI, cellsJ), 3);
    const auto nodes = NodeSet(made);
    for (double x : {0.0, 1.0, 2.0})
        for (double y : {0.0, 1.0, 2.0}) EXPECT_TRUE(nodes.count({x, y})) << x << "," << y;
    for (const auto& n : nodes) {
        EXPECT_GE(n.first, 0);
        EXPECT_LE(n.first, 2);
        EXPECT_GE(n.second, 0);
        EXPECT_LE(n.second, 2);
    }
}

// A 2 x 3 grid: the lines are sewn first, then the lines to each other.
TEST_F(DockedMeshesTest, ATwoByThreeGridBecomesOneMesh) {
    std::string doc;
    const int turn[6] = {0, 3, 1, 2, 0, 1};
    for (int k = 0; k < 6; ++k)
        doc += (k ? ", " : "") + Unit(std::string(1, char('a' + k)), k % 2, k / 2, turn[k]);
    Load(doc);
    ArtObject* made = JoinAndCheck({"a", "b", "c", "d", "e", "f"});
    ASSERT_TRUE(made);
    EXPECT_EQ(SizeI(made) * SizeJ(made), 6);
    const auto nodes = NodeSet(made);
    EXPECT_EQ(nodes.size(), 12u);
    for (double x : {0.0, 1.0, 2.0})
        for (double y : {0.0, 1.0, 2.0, 3.0}) EXPECT_TRUE(nodes.count({x, y})) << x << "," << y;
}

// Corners 0.4 apart are one point; 0.6 apart they are not.
TEST_F(DockedMeshesTest, CornersWithinHalfAUnitMeet) {
    Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1.4, 0));
    ArtObject* made = JoinAndCheck({"a", "b"});
    ASSERT_TRUE(made);
    EXPECT_EQ(NodePoint(made, 1, 0), std::make_pair(double(AIReal(1.2)), 0.0));  // the midpoint of 1 and 1.4
    StartSession();
    Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1.6, 0));
    ExpectRefused();
}

TEST_F(DockedMeshesTest, TilingsThatAreNeitherStripNorGridAreRefused) {
    const std::string cases[] = {
        // an L of four cells
        Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 0) + ", " + Unit("c", 2, 0, 0) + ", " + Unit("d", 0, 1, 0),
        // three cells at one corner point
        Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 0) + ", " + Unit("c", 0, 1, 0),
        // two meshes lying on each other
        Grid("a", 2, 2, 0, 0) + ", " + Grid("b", 1, 3, 0, 0, 2, 2.0 / 3),
        // a strip, and beside it a ring of four cells round a hole: the
        // counts of a strip, but no walk reaches the ring
        Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 0) + ", " + Cell("r1", {{10, 0}, {14, 0}, {13, 1}, {11, 1}}) +
            ", " + Cell("r2", {{14, 0}, {14, 4}, {13, 3}, {13, 1}}) + ", " +
            Cell("r3", {{14, 4}, {10, 4}, {11, 3}, {13, 3}}) + ", " + Cell("r4", {{10, 4}, {10, 0}, {11, 1}, {11, 3}}),
    };
    for (const auto& doc : cases) {
        StartSession();
        Load(doc);
        ExpectRefused();
    }
}

// A vertex selection on a source does not steer the join: its corners come
// from the points the meshes share.
TEST_F(DockedMeshesTest, ASourcesPartialSelectionDoesNotSteerTheJoin) {
    Load(Grid("a", 2, 1, 0, 0) + ", " + Grid("b", 2, 1, 2, 0));
    Select(Art("b"), {"2,0", "2,1", "1,0"});
    ArtObject* made = JoinAndCheck({"a", "b"});
    ASSERT_TRUE(made);
    EXPECT_EQ(SizeI(made), 4);
    EXPECT_EQ(SizeJ(made), 1);
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(NodePoint(made, i, 1), std::make_pair(double(i), 1.0));
}

// Docked meshes alone in a group: the result is moved above the group,
// which stays behind, empty.
TEST_F(DockedMeshesTest, AResultAloneInItsGroupMovesAboveIt) {
    Load(R"({"type": "group", "id": "g", "children": [)" + Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1, 0) +
         "]}");
    ArtObject* group = Art("g");
    ArtObject* made = JoinAndCheck({"a", "b"});
    ASSERT_TRUE(made);
    ASSERT_TRUE(qxh::isLive(group));
    EXPECT_TRUE(group->children.empty());
    ASSERT_EQ(LayerArt().size(), 2u);
    EXPECT_EQ(LayerArt()[0], made);
    EXPECT_EQ(LayerArt()[1], group);
}

// Only the joined mesh leaves the group: another object left alone in the
// first mesh's group stays where it is.
TEST_F(DockedMeshesTest, AnotherLoneChildStaysInItsGroup) {
    Load(R"({"type": "group", "id": "g", "children": [)" + Grid("a", 1, 1, 0, 0) + ", " + Path("p", {{5, 5}, {6, 6}}) +
         R"(]}, )" + Grid("b", 1, 1, 1, 0));
    ArtObject* made = JoinAndCheck({"a", "b"});
    ASSERT_TRUE(made);
    ArtObject* group = Art("g");
    ASSERT_EQ(group->children.size(), 1u);
    EXPECT_EQ(group->children[0], Art("p"));
}

// The dispatcher's cell: two meshes are joined, one mesh and three paths
// leave everything as it is.
TEST_F(DockedMeshesTest, TheDispatcherJoinsUnderEveryModifier) {
    for (int combination = 0; combination < 4; ++combination) {
        StartSession();
        Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1, 0));
        Click(161, combination);
        ExpectClean();
        ASSERT_EQ(Meshes().size(), 1u);
        EXPECT_EQ(SizeI(Meshes()[0]), 2);
    }
    StartSession();
    Load(Grid("a", 1, 1, 0, 0) + ", " + Path("p", {{0, 0}, {1, 0}}) + ", " + Path("q", {{1, 0}, {1, 1}}) + ", " +
         Path("r", {{1, 1}, {0, 1}}));
    const std::string before = qxh::dumpDocument();
    Click(161, 0);
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
}

TEST_F(DockedMeshesTest, CellTypesFollowTheTable) {
    CManyMeshAdd join;
    EXPECT_EQ(join.GetCellType(1, 1, 1, 1), 0);
    EXPECT_EQ(join.GetCellType(2, 1, 1, 2), 1);
    EXPECT_EQ(join.GetCellType(4, 2, 1, 2), 2);
    EXPECT_EQ(join.GetCellType(2, 2, 2, 2), 3);
    EXPECT_EQ(join.GetCellType(4, 2, 2, 4), 4);
    EXPECT_EQ(join.GetCellType(4, 4, 4, 4), 5);
    EXPECT_EQ(join.GetCellType(1, 2, 1, 2), -1);
    EXPECT_EQ(join.GetCellType(3, 1, 1, 1), -1);
}

// Every host call failed in turn: the whole document exactly as before, or
// exactly the clean run's joined mesh (beside which one source may stay when
// its disposal failed).
TEST_F(DockedMeshesTest, EveryFailedHostCallLeavesTheDocumentAsItWas) {
    const std::string doc = Unit("a", 0, 0, 0) + ", " + Unit("b", 1, 0, 1) + ", " + Unit("c", 0, 1, 2) + ", " +
                            Grid("d", 1, 2, 1, 1, 1, 0.5);
    WholeOrNothingSweep([&] { Load(doc); }, [] { MeshAddMany(0); },
                        [&](const std::string& faulted, const std::string& clean) {
                            return faulted == "Art.DisposeArt" && CleanResultBeside({"a", "b", "c", "d"}, clean);
                        });
}

}  // namespace
