// A run of mesh nodes laid along a path: anchors to nodes, subdivision,
// direction, the block's side, the cross handles and their side, and every
// selection that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SpreadFixture.h"
#include "edit/SpreadAlongPath.h"

namespace {

using qxt::Anchor;
using qxt::Dir;
using qxt::kIm;
using qxt::kIp;
using qxt::kJm;
using qxt::kJp;
using qxt::Pt2;
using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSelection;
using qx::s::sMeshVertexIterator;

class SpreadOpTest : public qxt::SpreadTest {
protected:
    // A 3 x 1 mesh whose line j = 1 lies at v = 3, nodes (0, 0) .. (3, 0)
    // selected.
    ArtObject* RowMesh() {
        ArtObject* mesh = NewMesh(3, 1);
        for (ai::int32 i = 0; i <= 3; ++i) MoveNode(mesh, i, 1, {double(i), 3.0});
        Select(mesh, {"0,0", "1,0", "2,0", "3,0"});
        return mesh;
    }
    // The J+ handles of the row's nodes, each seen from its node.
    std::vector<Pt2> CrossOffsets(ArtObject* mesh) {
        std::vector<Pt2> out;
        for (ai::int32 i = 0; i <= 3; ++i) out.push_back(Offset(mesh, i, 0, kJp));
        return out;
    }
    int Clockwise(ArtObject* mesh, ai::int32 i, ai::int32 j) {
        AIMeshVertexIterator v = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &v), kNoErr);
        const int c = qx::align::_IsVertexJClockwiseFromI(v);
        sMeshVertexIterator->Release(v);
        return c;
    }
};

TEST_F(SpreadOpTest, MoreAnchorsThanNodesGivesKnotsAtTheAnchorsBetween) {
    ArtObject* mesh = RowMesh();
    MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});  // disappears into the stretch
    ArtObject* path = NewPath(Straight({{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}}));
    EXPECT_EQ(Click(157, 0), kNoErr);
    ExpectClean();
    ExpectSound(mesh);
    EXPECT_FALSE(qxh::isLive(path));
    const qxt::LineRead line = ReadLine(mesh, 0, 0, kAIMeshIAxis, true);
    EXPECT_EQ(line.kinds, "NKNKNKN");
    ExpectPoints(Anchors(mesh, 0, 0, kAIMeshIAxis), {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}});
    // The along-run handles are the path's, at thirds of each piece.
    EXPECT_NEAR(line.points[1].first, 1.0 / 3, 1e-6);
    EXPECT_NEAR(line.points[2].first, 2.0 / 3, 1e-6);
    // Cross handles: at 90 degrees to the run, a third of the way to the
    // neighbouring line, all on the mesh's side.
    for (ai::int32 i = 0; i <= 3; ++i) {
        const Pt2 o = Offset(mesh, i, 0, kJp), p = NodePoint(mesh, i, 0), q = NodePoint(mesh, i, 1);
        EXPECT_NEAR(o.first, 0, 1e-6) << i;
        EXPECT_NEAR(o.second, std::hypot(q.first - p.first, q.second - p.second) / 3, 1e-5) << i;
    }
    EXPECT_EQ(Selected(mesh), (qxt::Labels{"0,0", "1,0", "2,0", "3,0"}));
    EXPECT_EQ(NodeFlag(mesh, 1, 0, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
}

TEST_F(SpreadOpTest, FewerAnchorsDivideThePathsPiecesAtEqualParameterSteps) {
    // Piece 0: (0,-1) (1,-3) (3,-3) (4,-1); piece 1: (4,-1) (5,1) (7,1) (8,-1).
    const std::vector<Anchor> curve = {
        {{0, -1}, {0, -1}, {1, -3}}, {{4, -1}, {3, -3}, {5, 1}}, {{8, -1}, {7, 1}, {8, -1}}};
    auto bezier = [&](int piece, double t) {
        const Pt2 p[4] = {curve[size_t(piece)].p, curve[size_t(piece)].out, curve[size_t(piece) + 1].in,
                          curve[size_t(piece) + 1].p};
        const double u = 1 - t, w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        Pt2 at{0, 0};
        for (int k = 0; k < 4; ++k) {
            at.first += w[k] * p[k].first;
            at.second += w[k] * p[k].second;
        }
        return at;
    };
    {
        SCOPED_TRACE("5 nodes on 3 anchors");
        ArtObject* mesh = NewMesh(4, 1);
        Select(mesh, {"0,0", "4,0"});
        NewPath(curve);
        EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis, true).kinds, "NNNNN");
        ExpectPoints(Anchors(mesh, 0, 0, kAIMeshIAxis), {{0, -1}, bezier(0, 0.5), {4, -1}, bezier(1, 0.5), {8, -1}});
        ExpectSound(mesh);
        ExpectClean();
    }
    {
        SCOPED_TRACE("6 nodes on 3 anchors");
        StartSession();
        ArtObject* mesh = NewMesh(5, 1);
        Select(mesh, {"0,0", "5,0"});
        NewPath(curve);
        EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
        ExpectPoints(Anchors(mesh, 0, 0, kAIMeshIAxis),
                     {{0, -1}, bezier(0, 0.5), {4, -1}, bezier(1, 1.0 / 3), bezier(1, 2.0 / 3), {8, -1}});
        ExpectSound(mesh);
        ExpectClean();
    }
}

TEST_F(SpreadOpTest, AsManyNodesAsAnchorsReversedAndTheSideChanged) {
    const std::vector<Pt2> points = {{0, -1}, {1, -1.5}, {2, -1}, {3, -1.5}};
    std::vector<Pt2> reversed(points.rbegin(), points.rend());
    const struct {
        int combination;
        bool reverse;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    std::vector<Pt2> plain[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combination);
        StartSession();
        ArtObject* mesh = RowMesh();
        NewPath(Straight(points));
        EXPECT_EQ(Click(157, c.combination), kNoErr);
        ExpectClean();
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis, true).kinds, "NNNN");
        ExpectPoints(Anchors(mesh, 0, 0, kAIMeshIAxis), c.reverse ? reversed : points);
        const std::vector<Pt2> cross = CrossOffsets(mesh);
        if (c.combination < 2) {
            plain[c.reverse] = cross;
            for (const Pt2& o : cross) EXPECT_GT(o.second, 0);  // towards the mesh
        } else {
            ExpectPoints(cross, [&] {  // the other side of the line
                std::vector<Pt2> turned;
                for (const Pt2& o : plain[c.reverse]) turned.push_back({-o.first, -o.second});
                return turned;
            }());
        }
        EXPECT_EQ(Selected(mesh), (qxt::Labels{"0,0", "1,0", "2,0", "3,0"}));
    }
}

TEST_F(SpreadOpTest, AClosedPathIsLaidFromItsFirstToItsLastAnchor) {
    ArtObject* mesh = RowMesh();
    ArtObject* path = NewPath(Straight({{0, -1}, {1, -2}, {2, -1}, {3, -2}}));
    ASSERT_EQ(qx::s::sPath->SetPathClosed(path, 1), kNoErr);
    EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
    EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis, true).kinds, "NNNN");
    ExpectPoints(Anchors(mesh, 0, 0, kAIMeshIAxis), {{0, -1}, {1, -2}, {2, -1}, {3, -2}});
    EXPECT_FALSE(qxh::isLive(path));
    ExpectClean();
}

TEST_F(SpreadOpTest, ABlockCollapsesToTheSideNearestThePathsEnds) {
    const struct {
        const char* what;
        Pt2 a, b;                   // the path's first and last anchor
        std::vector<Pt2> expected;  // where the run's nodes go, lowest index first
        bool alongI;
        ai::int32 line;
    } cases[] = {
        // Corner 1 (3, 0) is nearest B; of its neighbours, corner 0 is
        // nearer A: the side j = 0, A at its lower end.
        {"side j = 0", {-0.5, -0.5}, {3.4, -0.4}, {}, true, 0},
        // Corner 2 (3, 2) is nearest A; corner 1 is nearer B: the side
        // i = 3, A at its higher end.
        {"side i = 3", {3.4, 2.4}, {3.5, -0.5}, {}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(3, 2);
        SelectWhole(mesh);
        const int count = c.alongI ? 4 : 3;
        std::vector<Pt2> points;
        for (int k = 0; k < count; ++k) {
            const double t = double(k) / (count - 1);
            points.push_back({c.a.first + (c.b.first - c.a.first) * t, c.a.second + (c.b.second - c.a.second) * t});
        }
        const std::vector<Pt2> inner = {NodePoint(mesh, 1, 1), NodePoint(mesh, 2, 1)};
        NewPath(Straight(points));
        EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
        ExpectClean();
        ExpectSound(mesh);
        std::vector<Pt2> run = Anchors(mesh, c.alongI ? 0 : c.line, c.alongI ? c.line : 0,
                                       c.alongI ? kAIMeshIAxis : kAIMeshJAxis);
        if (!c.alongI) run = std::vector<Pt2>(run.rbegin(), run.rend());  // A at the higher end
        ExpectPoints(run, points);
        ExpectPoints({NodePoint(mesh, 1, 1), NodePoint(mesh, 2, 1)}, inner);
        qxt::Labels want;
        for (int k = 0; k < count; ++k)
            want.insert(c.alongI ? std::to_string(k) + "," + std::to_string(c.line)
                                 : std::to_string(c.line) + "," + std::to_string(k));
        EXPECT_EQ(Selected(mesh), want);
    }
}

// Cross handles on both sides of the run before the vote: the side most
// nodes have wins, a tie goes to counter-clockwise.
TEST_F(SpreadOpTest, TheHandednessVoteTurnsTheMinority) {
    ArtObject* mesh = RowMesh();
    NewPath(Straight({{0, -1}, {1, 1}, {2, -1}, {3, 1}}));
    EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
    for (ai::int32 i = 0; i <= 3; ++i) EXPECT_EQ(Clockwise(mesh, i, 0), 0) << i;
    ExpectClean();
}

TEST_F(SpreadOpTest, OfTwoNodesTheOneWithShorterCrossHandlesIsTurned) {
    const struct {
        const char* what;
        Pt2 far0, far1;  // where nodes (0, 1) and (1, 1) are put
        Pt2 a, b;        // the path
        int side;        // handedness of both nodes afterwards
    } cases[] = {
        // Node 0 at (0, -1) keeps its handle above it (counter-clockwise),
        // node 1 at (1, 1) has its handle below (clockwise). Reach 4/3
        // against 2/3: node 1 turns; against 5/3: node 0 turns.
        {"node 1 shorter", {0, 3}, {1, 3}, {0, -1}, {1, 1}, 0},
        {"node 0 shorter", {0, 3}, {1, 6}, {0, -1}, {1, 1}, 1},
        // A straight run at v = 0.25, next to both nodes' old handles: each
        // is pointed at its far node, node 0's up and node 1's down, both
        // reaching 1. On equal reach the lower-index node turns.
        {"equal reach", {0, 3.25}, {1, -2.75}, {0, 0.25}, {1, 0.25}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(1, 1);
        MoveNode(mesh, 0, 1, c.far0);
        MoveNode(mesh, 1, 1, c.far1);
        Select(mesh, {"0,0", "1,0"});
        NewPath(Straight({c.a, c.b}));
        EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
        EXPECT_EQ(Clockwise(mesh, 0, 0), c.side);
        EXPECT_EQ(Clockwise(mesh, 1, 0), c.side);
        ExpectClean();
    }
}

// The run is laid on the user's own mesh: its art object stays, and so does
// its being the key object.
TEST_F(SpreadOpTest, TheMeshKeepsItsArtObjectAndStaysTheKeyObject) {
    ArtObject* mesh = RowMesh();
    NewPath(Straight({{0, -1}, {1, -1.5}, {2, -1}, {3, -1.5}}));
    qxh::document().keyArt = mesh;
    EXPECT_EQ(Click(157, 0), kNoErr);
    ASSERT_EQ(Meshes().size(), 1u);
    EXPECT_EQ(Meshes()[0], mesh);
    EXPECT_EQ(qxh::document().keyArt, mesh);
    EXPECT_EQ(NodePoint(mesh, 1, 0), Pt2(1, -1.5));
    ExpectClean();
}

// The nodes go to the anchors ((n - 1) k)/(count - 1) rounded to the nearest
// whole index: 4 nodes on 6 anchors take anchors 0, 2 (of 1.67), 3 (of 3.33)
// and 5.
TEST_F(SpreadOpTest, EachNodeGoesToTheNearestAnchor) {
    const struct {
        int anchors;
        std::vector<double> xs;  // where nodes (0, 0) .. (3, 0) go
        const char* kinds;
    } cases[] = {
        {7, {0, 2, 4, 6}, "NKNKNKN"},
        {6, {0, 2, 3, 5}, "NKNNKN"},
        {4, {0, 1, 2, 3}, "NNNN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchors);
        StartSession();
        ArtObject* mesh = RowMesh();
        std::vector<Pt2> points;
        for (int k = 0; k < c.anchors; ++k) points.push_back({double(k), -1});
        NewPath(Straight(points));
        EXPECT_EQ(Click(157, 0), kNoErr);
        for (ai::int32 i = 0; i <= 3; ++i) EXPECT_EQ(NodePoint(mesh, i, 0), Pt2(c.xs[size_t(i)], -1)) << i;
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis, true).kinds, c.kinds);
        ExpectClean();
    }
}

// Ties: of equally near block corners the first in the order (corner 0 to
// A, corner 0 to B, corner 1 to A, ...) names the side; equal sums of the
// two directions give the run's lower end the path's first anchor.
TEST_F(SpreadOpTest, TiesGoToTheFirstCornerAndToTheLowerEnd) {
    const struct {
        const char* what;
        ai::int32 cellsI, cellsJ;
        bool whole;  // else the row j = 0
        Pt2 a, b;
        ai::int32 takesA[2], takesB[2];  // nodes
    } cases[] = {
        // Corners 0 (0, 0) and 1 (3, 0) equally near A: corner 0 wins, and
        // its neighbour nearer B (corner 3) closes the side i = 0.
        {"two corners equally near", 3, 2, true, {1.5, -0.125}, {1.5, 5}, {0, 0}, {0, 2}},
        // |P0 - A| + |P1 - B| equals |P0 - B| + |P1 - A|.
        {"both directions equally long", 1, 1, false, {0.5, -1}, {0.5, -3}, {0, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(c.cellsI, c.cellsJ);
        if (c.whole)
            SelectWhole(mesh);
        else
            Select(mesh, {"0,0", "1,0"});
        NewPath(Straight({c.a, c.b}));
        EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 0);
        EXPECT_EQ(NodePoint(mesh, c.takesA[0], c.takesA[1]), c.a);
        EXPECT_EQ(NodePoint(mesh, c.takesB[0], c.takesB[1]), c.b);
        ExpectClean();
    }
}

// Every run node ends with its two cross handles opposite each other and at
// 90 degrees to the run: also a node placed onto its old cross handle (the
// turn leaves that handle retracted), and the interior run's nodes that the
// vote turns over (both cross handles of each).
TEST_F(SpreadOpTest, EveryRunNodesCrossHandlesAreOppositeAndAtRightAnglesToTheRun) {
    const struct {
        const char* what;
        const char* document;
        ai::int32 j;  // the run's line, along I
    } cases[] = {
        {"a node placed onto its cross handle",
         R"({"layers": [{"children": [{"type": "mesh", "selected": true, "grid": {"I": 3, "J": 2, "origin": [0, 0], "cell": [1, 3],)"
         R"( "nodes": [{"node": [0, 1], "selected": true}, {"node": [3, 1], "selected": true}]}},)"
         R"( {"type": "path", "selected": true, "segments": [{"p": [0, 2]}, {"p": [1, 4]}, {"p": [2, 2]}, {"p": [3, 4]}]}]}]})",
         1},
        {"an interior run turned in part",
         R"({"layers": [{"children": [{"type": "mesh", "selected": true, "grid": {"I": 3, "J": 2, "origin": [0, 0], "cell": [1, 3],)"
         R"( "nodes": [{"node": [0, 1], "selected": true}, {"node": [3, 1], "selected": true}]}},)"
         R"( {"type": "path", "selected": true, "segments": [{"p": [0, 3]}, {"p": [3, 3.2]}, {"p": [2, 2.9]}, {"p": [1, 3.1]}]}]}]})",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        const std::optional<std::string> error = qxh::loadDocumentText(c.document);
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(Click(157, 0), kNoErr);
        ASSERT_EQ(Meshes().size(), 1u);
        ArtObject* mesh = Meshes()[0];
        for (ai::int32 i = 0; i <= 3; ++i) {
            SCOPED_TRACE(testing::Message() << "node " << i << "," << c.j);
            const Pt2 up = Offset(mesh, i, c.j, kJp), down = Offset(mesh, i, c.j, kJm);
            // The run's direction at the node: between its I+ handle and its
            // I- handle reversed, where it has them.
            auto unit = [&](Dir d) {
                const Pt2 o = Offset(mesh, i, c.j, d);
                const double l = std::hypot(o.first, o.second);
                return l > 0 ? Pt2(o.first / l, o.second / l) : Pt2(0, 0);
            };
            const Pt2 plus = i < 3 ? unit(kIp) : Pt2(0, 0), minus = i > 0 ? unit(kIm) : Pt2(0, 0);
            const Pt2 along{plus.first - minus.first, plus.second - minus.second};
            const double lu = std::hypot(up.first, up.second), ld = std::hypot(down.first, down.second),
                         la = std::hypot(along.first, along.second);
            ASSERT_GT(lu, 1e-3);
            ASSERT_GT(ld, 1e-3);
            ASSERT_GT(la, 1e-3);
            EXPECT_NEAR((up.first * down.first + up.second * down.second) / (lu * ld), -1, 1e-5);
            EXPECT_NEAR((up.first * along.first + up.second * along.second) / (lu * la), 0, 1e-5);
        }
        ExpectClean();
    }
}

TEST_F(SpreadOpTest, SelectionsThatMustChangeNothing) {
    const struct {
        const char* what;
        std::function<void()> build;
    } cases[] = {
        {"one selected node", [this] {
             ArtObject* m = NewMesh(2, 1);
             Select(m, {"1,0"});
             NewPath(Straight({{0, 0}, {1, 1}}));
         }},
        {"a path of one anchor", [this] {
             ArtObject* m = NewMesh(2, 1);
             Select(m, {"0,0", "2,0"});
             NewPath(Straight({{0, 0}}));
         }},
        {"a path of no anchor", [this] {
             ArtObject* m = NewMesh(2, 1);
             Select(m, {"0,0", "2,0"});
             NewPath({});
         }},
        {"two paths", [this] {
             ArtObject* m = NewMesh(2, 1);
             Select(m, {"0,0", "2,0"});
             NewPath(Straight({{0, 0}, {1, 1}}));
             NewPath(Straight({{0, 0}, {1, 2}}));
         }},
        {"a path and two meshes", [this] {
             Select(NewMesh(2, 1), {"0,0", "2,0"});
             Select(NewMesh(2, 1), {"0,0", "2,0"});
             NewPath(Straight({{0, 0}, {1, 1}}));
         }},
        {"no selected node", [this] {
             ArtObject* m = NewMesh(2, 1);
             MakeBetween(m, qxt::Between{0, 0, kAIMeshIAxis});
             Select(m, {"0,0+I"});
             NewPath(Straight({{0, 0}, {1, 1}}));
         }},
        {"no path", [this] { Select(NewMesh(2, 1), {"0,0", "2,0"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        c.build();
        const std::string before = qxh::dumpDocument();
        for (int combination = 0; combination < 4; ++combination) EXPECT_EQ(Click(157, combination), kNoErr);
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

// The sewing entry lays a whole side from one corner to the next.
TEST_F(SpreadOpTest, TheSewingEntryLaysTheSideBetweenTwoCorners) {
    const struct {
        int from, to;
        ai::int32 i, j;  // the node that takes the path's first anchor
    } cases[] = {{0, 1, 0, 0}, {1, 0, 2, 0}, {3, 2, 0, 2}, {2, 3, 2, 2},
                 {0, 3, 0, 0}, {3, 0, 0, 2}, {1, 2, 2, 0}, {2, 1, 2, 2}};
    for (const auto& c : cases) {
        for (int flip = 0; flip < 2; ++flip) {
            SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ", flip " << flip);
            StartSession();
            ArtObject* mesh = NewMesh(2, 2);
            ArtObject* path = NewPath(Straight({{-5, -5}, {-4, -5}, {-3, -5}}));
            EXPECT_EQ(qx::align::_NodesSpreadAlongPathForAddRowFromPath(mesh, path, 0, c.from, c.to, flip, 1 - flip), 0);
            const ai::int32 i = flip ? (c.to == 1 || c.to == 2 ? 2 : 0) : c.i;
            const ai::int32 j = flip ? (c.to >= 2 ? 2 : 0) : c.j;
            EXPECT_EQ(NodePoint(mesh, i, j), Pt2(-5, -5));
            EXPECT_EQ(Selected(mesh).size(), 3u);
            ExpectSound(mesh);
            ExpectClean();
            EXPECT_TRUE(qxh::isLive(path));  // the caller disposes of it
            const std::string before = qxh::dumpDocument();
            EXPECT_EQ(qx::align::_NodesSpreadAlongPathForAddRowFromPath(mesh, path, 0, c.from, c.to, flip, flip), 1);
            EXPECT_EQ(qx::align::_NodesSpreadAlongPathForAddRowFromPath(mesh, path, 0, 0, 2, 0, 1), 1);
            EXPECT_EQ(qxh::dumpDocument(), before);
        }
    }
}

}  // namespace
