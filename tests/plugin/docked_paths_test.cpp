// A mesh from docked paths: one cell, a strip, a grid with paths in any
// direction and order, curved paths, stray paths, closed paths, refused
// sets, paths inside a group, and the document after any failed host call.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "JoinFixture.h"
#include "construct/DockedMeshes.h"
#include "construct/DockedPaths.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

class DockedPathsTest : public qxt::JoinTest {
protected:
    // The four sides of the unit square, the first from (0, 0).
    static std::string Square(const std::string& bottom = "") {
        return (bottom.empty() ? Path("p1", {{0, 0}, {1, 0}}) : bottom) + ", " + Path("p2", {{1, 0}, {1, 1}}) + ", " +
               Path("p3", {{1, 1}, {0, 1}}) + ", " + Path("p4", {{0, 1}, {0, 0}});
    }

    // Runs the command and answers the one mesh, checking that it is
    // selected, that its nodes are the three-colour grey, and that every
    // path named is gone.
    ArtObject* BuildAndCheck(const std::vector<std::string>& gone) {
        ArtObject* made = JoinedReplacing(gone);
        if (!made) return nullptr;
        const std::string grey = qxt::LookText(qxt::Rgb(0.8f, 0.8f, 0.8f), 1);
        for (ai::int32 j = 0; j <= SizeJ(made); ++j)
            for (ai::int32 i = 0; i <= SizeI(made); ++i) EXPECT_EQ(NodeLook(made, i, j), grey);
        return made;
    }

    // Every node at (0, 0) + i u + j v for the mesh's own steps u and v.
    void ExpectLattice(ArtObject* made, double step = 1) {
        const auto o = NodePoint(made, 0, 0), a = NodePoint(made, 1, 0), b = NodePoint(made, 0, 1);
        const double ux = a.first - o.first, uy = a.second - o.second, vx = b.first - o.first, vy = b.second - o.second;
        EXPECT_DOUBLE_EQ(ux * ux + uy * uy, step * step);
        EXPECT_DOUBLE_EQ(vx * vx + vy * vy, step * step);
        for (ai::int32 j = 0; j <= SizeJ(made); ++j)
            for (ai::int32 i = 0; i <= SizeI(made); ++i)
                EXPECT_EQ(NodePoint(made, i, j), std::make_pair(o.first + i * ux + j * vx, o.second + i * uy + j * vy))
                    << i << "," << j;
    }

    void ExpectRefused() {
        ExpectUnchangedBy([] { MeshAddMany(0); });
    }
};

// Four paths round a square: one cell; at the start corner the first path
// in arrival order is the J rung, the second the I rail.
TEST_F(DockedPathsTest, FourPathsMakeOneCell) {
    Load(Path("x", {{5, 5}, {6, 6}}, true) + ", " + Square());
    ArtObject* made = BuildAndCheck({"p1", "p2", "p3", "p4"});
    ASSERT_TRUE(made);
    EXPECT_EQ(SizeI(made), 1);
    EXPECT_EQ(SizeJ(made), 1);
    EXPECT_EQ(NodePoint(made, 0, 0), std::make_pair(0.0, 0.0));
    EXPECT_EQ(NodePoint(made, 1, 0), std::make_pair(0.0, 1.0));
    EXPECT_EQ(NodePoint(made, 0, 1), std::make_pair(1.0, 0.0));
    EXPECT_EQ(NodePoint(made, 1, 1), std::make_pair(1.0, 1.0));
    // Directly above the topmost used path, below the closed path, which
    // took no part.
    ASSERT_EQ(LayerArt().size(), 2u);
    EXPECT_EQ(LayerArt()[0], Art("x"));
    EXPECT_EQ(LayerArt()[1], made);
}

// Ten paths of a strip of three cells: a 3 x 1 mesh, I along the strip.
TEST_F(DockedPathsTest, AStripOfThreeCellsRunsAlongI) {
    std::string doc;
    std::vector<std::string> ids;
    auto add = [&](const std::string& id, Points at) {
        doc += (doc.empty() ? "" : ", ") + Path(id, at);
        ids.push_back(id);
    };
    for (int k = 0; k < 3; ++k) add("b" + std::to_string(k), {{k, 0.0}, {k + 1.0, 0.0}});
    for (int k = 0; k < 4; ++k) add("r" + std::to_string(k), {{double(k), 1.0}, {double(k), 0.0}});
    for (int k = 0; k < 3; ++k) add("t" + std::to_string(k), {{k + 1.0, 1.0}, {double(k), 1.0}});
    Load(doc);
    ArtObject* made = BuildAndCheck(ids);
    ASSERT_TRUE(made);
    ASSERT_EQ(SizeI(made), 3);
    ASSERT_EQ(SizeJ(made), 1);
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(NodePoint(made, i, j), std::make_pair(double(i), double(j)));
}

// A grid of paths given in a jumbled order and directions; a curved path
// keeps its anchors as knots and its retracted handles become thirds.
TEST_F(DockedPathsTest, AGridOfPathsInAnyOrderAndDirection) {
    const struct {
        int cellsI, cellsJ;
    } sizes[] = {{2, 2}, {3, 3}, {2, 4}, {4, 3}, {5, 5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cellsI << " x " << size.cellsJ);
        StartSession();
        std::vector<std::string> parts, ids;
        int k = 0;
        for (int j = 0; j <= size.cellsJ; ++j)
            for (int i = 0; i < size.cellsI; ++i, ++k) {
                const std::string id = "h" + std::to_string(i) + "_" + std::to_string(j);
                Points at = {{double(i), double(j)}, {i + 1.0, double(j)}};
                if (k % 3 == 1) std::swap(at[0], at[1]);
                parts.push_back(Path(id, at));
                ids.push_back(id);
            }
        for (int i = 0; i <= size.cellsI; ++i)
            for (int j = 0; j < size.cellsJ; ++j, ++k) {
                const std::string id = "v" + std::to_string(i) + "_" + std::to_string(j);
                Points at = {{double(i), double(j)}, {double(i), j + 1.0}};
                if (k % 2 == 1) std::swap(at[0], at[1]);
                if (i == 1 && j == 0) at = {at[0], {i + 0.25, 0.5}, at[1]};  // bent, with an anchor inside
                parts.push_back(Path(id, at));
                ids.push_back(id);
            }
        // Jumbled: every third part first, then the rest backwards.
        std::string doc;
        for (size_t m = 0; m < parts.size(); m += 3) doc += (doc.empty() ? "" : ", ") + parts[m];
        for (size_t m = parts.size(); m-- > 0;)
            if (m % 3) doc += ", " + parts[m];
        Load(doc);
        ArtObject* made = BuildAndCheck(ids);
        ASSERT_TRUE(made);
        const std::set<int> got{SizeI(made), SizeJ(made)}, want{size.cellsI, size.cellsJ};
        EXPECT_EQ(got, want);
        const auto o = NodePoint(made, 0, 0);
        EXPECT_TRUE(o.first == 0 || o.first == size.cellsI);
        EXPECT_TRUE(o.second == 0 || o.second == size.cellsJ);
        // The grid is a lattice except where the bent path runs.
        const auto nodes = NodePoints(made);
        const std::set<std::pair<double, double>> distinct(nodes.begin(), nodes.end());
        EXPECT_EQ(distinct.size(), nodes.size());
        for (const auto& n : nodes) {
            EXPECT_EQ(n.first, std::floor(n.first));
            EXPECT_EQ(n.second, std::floor(n.second));
        }
        // The bent path: one knot at (1.25, 0.5), handles at thirds.
        bool found = false;
        for (const qxt::LineRead& line : ReadAllLines(made)) {
            for (size_t p = 0; p < line.points.size(); ++p)
                if (line.points[p] == std::make_pair(1.25, 0.5)) {
                    found = true;
                    EXPECT_NE(line.kinds.find('K'), std::string::npos);
                    ASSERT_GT(p, 0u);
                    const auto before = line.points[p - 1];
                    EXPECT_NEAR(std::hypot(before.first - 1.25, before.second - 0.5), std::hypot(0.25, 0.5) / 3, 1e-6);
                }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(DockedPathsTest, ALoneStrayPathGoesWithTheOthers) {
    Load(Square() + ", " + Path("s", {{1, 1}, {2, 2}}));
    ArtObject* made = BuildAndCheck({"p1", "p2", "p3", "p4", "s"});
    ASSERT_TRUE(made);
    EXPECT_EQ(SizeI(made) * SizeJ(made), 1);
}

// Two strays in a row: the set is refused and nothing is deleted, the
// stray with the free end included.
TEST_F(DockedPathsTest, ARefusedSetChangesNothing) {
    const std::string cases[] = {
        Square() + ", " + Path("s", {{1, 1}, {2, 2}}) + ", " + Path("t", {{2, 2}, {3, 3}}),
        // an open path whose ends meet, and three sides
        Path("c", {{0, 0}, {3, 0}, {3, 3}, {0.2, 0.2}}) + ", " + Path("p2", {{1, 0}, {1, 1}}) + ", " +
            Path("p3", {{1, 1}, {0, 1}}) + ", " + Path("p4", {{0, 1}, {0, 0}}),
        // five sides of a house: no grid
        Square() + ", " + Path("roof", {{0, 1}, {0.5, 2}, {1, 1}}),
        // three cells round one node
        Path("a", {{0, 0}, {1, 0}}) + ", " + Path("b", {{1, 0}, {1, 1}}) + ", " + Path("c", {{1, 1}, {0, 1}}) + ", " +
            Path("d", {{0, 1}, {0, 0}}) + ", " + Path("e", {{1, 0}, {2, 0}}) + ", " + Path("f", {{2, 0}, {2, 1}}) +
            ", " + Path("g", {{2, 1}, {1, 1}}) + ", " + Path("h", {{1, 1}, {1, 2}}) + ", " +
            Path("i", {{1, 2}, {0, 2}}) + ", " + Path("j", {{0, 2}, {0, 1}}),
    };
    for (const auto& doc : cases) {
        StartSession();
        Load(doc);
        ExpectRefused();
    }
}

TEST_F(DockedPathsTest, ThreePathsDoNothing) {
    Load(Path("a", {{0, 0}, {1, 0}}) + ", " + Path("b", {{1, 0}, {1, 1}}) + ", " + Path("c", {{1, 1}, {0, 0}}));
    ExpectRefused();
}

// Ends 0.4 apart meet; the node keeps the first end's point.
TEST_F(DockedPathsTest, EndsWithinHalfAUnitMeet) {
    Load(Path("p1", {{0, 0}, {1, 0}}) + ", " + Path("p2", {{1.4, 0}, {1, 1}}) + ", " + Path("p3", {{1, 1}, {0, 1}}) +
         ", " + Path("p4", {{0, 1}, {0, 0.3}}));
    ArtObject* made = BuildAndCheck({"p1", "p2", "p3", "p4"});
    ASSERT_TRUE(made);
    ASSERT_EQ(SizeI(made), 1);
    ASSERT_EQ(SizeJ(made), 1);
    // (1.4, 0) joined the node that p1's end (1, 0) made, and (0, 0.3) the one
    // of p1's start: the nodes stand where those first ends are.
    using Places = std::set<std::pair<double, double>>;
    const auto nodes = NodePoints(made);
    const Places want = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(Places(nodes.begin(), nodes.end()), want);
}

// The mesh's nodes take smooth flags from their handles: every pair of
// handles through a node that runs straight on is smooth; at (1, 1) the line
// x = 1 comes in from a bent path, so that pair is not. (Nodes on the border
// have no pair along the border's normal.)
TEST_F(DockedPathsTest, TheNodesSmoothFlagsFollowTheirHandles) {
    std::string doc;
    std::vector<std::string> ids;
    auto add = [&](const std::string& id, Points at) {
        doc += (doc.empty() ? "" : ", ") + Path(id, at);
        ids.push_back(id);
    };
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i < 2; ++i)
            add("h" + std::to_string(i) + std::to_string(j), {{double(i), double(j)}, {i + 1.0, double(j)}});
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j < 2; ++j) {
            Points at = {{double(i), double(j)}, {double(i), j + 1.0}};
            if (i == 1 && j == 0) at = {at[0], {1.25, 0.5}, at[1]};
            add("v" + std::to_string(i) + std::to_string(j), at);
        }
    Load(doc);
    ArtObject* made = BuildAndCheck(ids);
    ASSERT_TRUE(made);
    ASSERT_EQ(SizeI(made), 2);
    ASSERT_EQ(SizeJ(made), 2);
    for (ai::int32 j = 0; j <= 2; ++j)
        for (ai::int32 i = 0; i <= 2; ++i)
            for (AIMeshAxis axis : {kAIMeshIAxis, kAIMeshJAxis}) {
                const bool alongI = axis == kAIMeshIAxis;
                if ((alongI ? i : j) == 0 || (alongI ? i : j) == 2) continue;  // an end of its line
                const auto at = NodePoint(made, i, j);
                const auto next = NodePoint(made, alongI ? i + 1 : i, alongI ? j : j + 1);
                const bool bent = at == std::make_pair(1.0, 1.0) && next.first == 1.0;
                EXPECT_EQ(NodeFlag(made, i, j, axis, kAIMeshAxisIncreasing), bent ? 0 : 1)
                    << i << "," << j << (alongI ? " along I" : " along J");
            }
}

// A node keeps the point of the end that made it: (1.4, 0) joins the node
// of (1, 0), but (1.8, 0), 0.4 from it and 0.8 from (1, 0), makes a node of
// its own, so the second cell is not docked to the first.
TEST_F(DockedPathsTest, ANodeKeepsThePointOfItsFirstEnd) {
    Load(Path("p1", {{0, 0}, {1, 0}}) + ", " + Path("p2", {{1.4, 0}, {1, 1}}) + ", " +
         Path("q1", {{1.8, 0}, {2.8, 0}}) + ", " + Path("p3", {{1, 1}, {0, 1}}) + ", " +
         Path("p4", {{0, 1}, {0, 0}}) + ", " + Path("q2", {{2.8, 0}, {2.8, 1}}) + ", " +
         Path("q3", {{2.8, 1}, {1, 1}}));
    ExpectRefused();
}

// Paths alone in a selected group: the mesh leaves the group, which stays.
TEST_F(DockedPathsTest, TheMeshLeavesAGroupThatHeldOnlyThePaths) {
    Load(R"({"type": "group", "id": "g", "children": [{"type": "group", "id": "h", "children": [)" + Square() +
         "]}]}");
    ArtObject* made = BuildAndCheck({"p1", "p2", "p3", "p4"});
    ASSERT_TRUE(made);
    ASSERT_EQ(LayerArt().size(), 2u);
    EXPECT_EQ(LayerArt()[0], made);
    EXPECT_EQ(LayerArt()[1], Art("g"));
    EXPECT_EQ(Art("g")->children.size(), 1u);
    EXPECT_TRUE(Art("h")->children.empty());
}

// The smooth flags are set last, from the mesh's size and its nodes: when
// either read fails there, the flags were never set, so no mesh is left and
// the user's paths stay.
TEST_F(DockedPathsTest, ASmoothPassThatCannotReadTheMeshKeepsThePaths) {
    for (const std::string fn : {"Mesh.GetSize", "Mesh.GetNode"}) {
        SCOPED_TRACE(fn);
        StartSession();
        Load(Square());
        qxh::watch().clearLog();
        ASSERT_EQ(MeshAddMany(0), 0);
        int calls = 0;
        for (const qxh::Call& c : qxh::watch().calls) calls += c.fn == fn;
        ASSERT_GT(calls, 0);
        StartSession();
        Load(Square());
        const std::string before = qxh::dumpDocument();
        qxh::watch().faults.failNth(fn, calls);  // the smooth pass's last read
        MeshAddMany(0);
        EXPECT_EQ(qxh::watch().faults.injected, 1);
        qxh::watch().faults.clear();
        ExpectClean(fn);
        EXPECT_EQ(qxh::dumpDocument(), before);
    }
}

// Every host call failed in turn: the whole document exactly as before, or
// exactly the clean run's result. Once the mesh stands and the paths are
// gone, neither can hold where the mesh cannot leave the group "g": when
// the host refused to dispose of a path (the group still holds it, so the
// mesh rightly stays), or when a call of the walk out of the groups failed
// (the mesh stays where it was made). Moved above the group, with the kept
// path gone, it must be the clean result.
TEST_F(DockedPathsTest, EveryFailedHostCallLeavesTheDocumentAsItWas) {
    const std::string doc = R"({"type": "group", "id": "g", "children": [)" +
                            Square(Path("p1", {{0, 0}, {0.5, -0.25}, {1, 0}})) + ", " +
                            Path("s", {{1, 1}, {2, 2}}) + "]}, " + Path("x", {{5, 5}, {6, 6}, {5, 6}}, true);
    const std::set<std::string> leavingTheGroups = {
        "MatchingArt.GetMatchingArt", "Art.GetArtParent", "Art.IsArtLayerGroup", "Art.GetArtType",
        "Art.GetArtFirstChild",       "Art.GetArtSibling", "Art.ReorderArt"};
    WholeOrNothingSweep([&] { Load(doc); }, [] { MeshAddMany(0); },
                        [&](const std::string& faulted, const std::string& clean) {
                            if (faulted != "Art.DisposeArt" && !leavingTheGroups.count(faulted)) return false;
                            const auto meshes = Meshes();
                            if (meshes.size() != 1 || !Art("g")) return false;
                            EXPECT_EQ(qx::s::sArt->ReorderArt(meshes[0], kPlaceAbove, Art("g")), kNoErr);
                            return CleanResultBeside({"p1", "p2", "p3", "p4", "s"}, clean,
                                                     faulted == "Art.DisposeArt" ? 1 : 0);
                        });
}

}  // namespace
