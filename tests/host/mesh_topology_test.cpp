// A fresh grid, the numbering of every kind of vertex's segments, the
// orientation of segment iterators and the two mesh-wide walks.
#include "mesh_fixture.h"

namespace {

using meshtest::kTol;
using meshtest::near;
using meshtest::Sel;
using meshtest::SIt;
using meshtest::VIt;
using qxh::Pt;
using UV = std::pair<double, double>;

// The fixture adds nothing to the shared mesh test fixture.
struct MeshGrid : meshtest::MeshTest {};

TEST_F(MeshGrid, FreshGridIsStraightWhiteAndUnselected) {
    // A grid(3, 2) places node (i, j) at position (i, j) with u = i / 3 and v = j / 2.
    ArtObject* m = grid(3, 2);
    ASSERT_TRUE(valid(m));
    ai::int32 I = 0, J = 0;
    ASSERT_EQ(mesh->GetSize(m, &I, &J), kNoErr);
    EXPECT_EQ(I, 3);
    EXPECT_EQ(J, 2);
    for (int n = 0; n <= 3; ++n) {
        AIReal u = -1;
        ASSERT_EQ(mesh->GetU(m, n, &u), kNoErr);
        EXPECT_NEAR(u, n / 3.0, kTol);
    }
    for (int n = 0; n <= 2; ++n) {
        AIReal v = -1;
        ASSERT_EQ(mesh->GetV(m, n, &v), kNoErr);
        // v is compared exactly because halves are exact in binary. u uses a tolerance because
        // thirds are not.
        EXPECT_EQ(v, AIReal(n / 2.0));
    }
    Sel s = selection(m);
    EXPECT_TRUE(sel->IsEmpty(s));
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 3; ++i) {
            VIt v = node(m, i, j);
            EXPECT_TRUE(near(position(v), Pt{double(i), double(j)}));
            EXPECT_NEAR(uv(v).first, i / 3.0, kTol);
            EXPECT_NEAR(uv(v).second, j / 2.0, kTol);
            HostColor c{};
            AIReal op = 0;
            ASSERT_EQ(vx->GetColor(v, &c), kNoErr);
            ASSERT_EQ(vx->GetOpacity(v, &op), kNoErr);
            // A fresh vertex has a gray color whose first component is 0, and full opacity.
            EXPECT_EQ(c.kind, kHostGrayColor);
            EXPECT_EQ(c.c[0], 0);
            EXPECT_EQ(op, 1);
            for (int k = 0; k < vx->CountSegments(v); ++k) {
                EXPECT_FALSE(vx->GetSmooth(v, k));
                SIt seg = segment(v, k);
                const std::vector<Pt> p = points(seg);
                ASSERT_EQ(p.size(), 4u);
                // The handles sit at a third and two thirds of the chord, so each segment is
                // straight and evenly parameterised. For example, (0,0) to (1,0) has handles at
                // (1/3,0) and (2/3,0).
                EXPECT_TRUE(near(p[1], Pt{p[0].h + (p[3].h - p[0].h) / 3, p[0].v + (p[3].v - p[0].v) / 3}));
                EXPECT_TRUE(near(p[2], Pt{p[0].h + 2 * (p[3].h - p[0].h) / 3, p[0].v + 2 * (p[3].v - p[0].v) / 3}));
            }
        }
    // A mesh without a grid has no size and no nodes.
    ArtObject* bare = make(kMeshArt, kPlaceAboveAll, nullptr, "bare");
    ASSERT_EQ(mesh->GetSize(bare, &I, &J), kNoErr);
    EXPECT_EQ(I, 0);
    EXPECT_EQ(J, 0);
    VIt none = vit();
    // A refused lookup leaves the output handle null rather than pointing anywhere.
    EXPECT_EQ(mesh->GetNode(bare, 0, 0, none.out()), kBadParameterErr);
    EXPECT_EQ(none.h, nullptr);
}

// Each vertex's segments in numbering order, named by the far vertex's (u, v).
// A fresh grid's stores have room to grow: an inserted line and a split add
// to them without moving (copying) every vertex and segment.
TEST_F(MeshGrid, InsertedLinesAndSplitsDoNotMoveTheStores) {
    ArtObject* m = grid(8, 8);
    const qxh::Mesh& model = *m->mesh;
    // The data pointers are taken before the edits. An unchanged pointer afterwards means the
    // vector never reallocated.
    const qxh::MeshVertex* verts = model.verts.data();
    const qxh::MeshSegment* segs = model.segs.data();
    ai::int32 index = -1;
    ASSERT_EQ(mesh->InsertU(m, 4.5, &index), kNoErr);
    ASSERT_EQ(mesh->InsertV(m, 2.5, &index), kNoErr);
    SIt s(sg);
    ASSERT_EQ(mesh->GetStartSegment(m, s.out()), kNoErr);
    ASSERT_EQ(sg->InsertKnots(s, 0, 1), kNoErr);
    ASSERT_EQ(sg->Split(s, 0), kNoErr);
    ASSERT_TRUE(valid(m));
    EXPECT_EQ(model.verts.data(), verts);
    EXPECT_EQ(model.segs.data(), segs);
}

TEST_F(MeshGrid, SegmentNumberingOfEveryKindOfVertex) {
    ArtObject* m = grid(2, 2);
    splitInto(m, 0, 0, kAIMeshIAxis, 2);  // a vertex at (0.25, 0) on J line 0
    splitInto(m, 0, 0, kAIMeshJAxis, 2);  // a vertex at (0, 0.25) on I line 0
    ASSERT_TRUE(valid(m));
    struct Row {
        const char* what;
        UV at;
        bool isNode;
        std::vector<UV> far;       // segment k's far vertex
        // -1 means the vertex has no segment in that direction.
        int index[2][2];           // GetSegmentIndex by [axis][sense]
    };
    // Segments are numbered in the order smaller u, smaller v, larger u, larger v, skipping
    // directions that have no segment. For the inner node, index[0] is {2, 0}: sense 0 picks
    // segment 2, whose far vertex (1, 0.5) has the larger u.
    const Row rows[] = {
        {"inner node", {0.5, 0.5}, true, {{0, 0.5}, {0.5, 0}, {1, 0.5}, {0.5, 1}}, {{2, 0}, {3, 1}}},
        {"corner (0,0)", {0, 0}, true, {{0.25, 0}, {0, 0.25}}, {{0, -1}, {1, -1}}},
        {"corner (I,0)", {1, 0}, true, {{0.5, 0}, {1, 0.5}}, {{-1, 0}, {1, -1}}},
        {"corner (I,J)", {1, 1}, true, {{0.5, 1}, {1, 0.5}}, {{-1, 0}, {-1, 1}}},
        {"corner (0,J)", {0, 1}, true, {{0, 0.5}, {0.5, 1}}, {{1, -1}, {-1, 0}}},
        {"side j=0", {0.5, 0}, true, {{0.25, 0}, {1, 0}, {0.5, 0.5}}, {{1, 0}, {2, -1}}},
        {"side i=I", {1, 0.5}, true, {{0.5, 0.5}, {1, 0}, {1, 1}}, {{-1, 0}, {2, 1}}},
        {"side j=J", {0.5, 1}, true, {{0, 1}, {0.5, 0.5}, {1, 1}}, {{2, 0}, {-1, 1}}},
        {"side i=0", {0, 0.5}, true, {{0, 0.25}, {0.5, 0.5}, {0, 1}}, {{1, -1}, {2, 0}}},
        {"between on J line", {0.25, 0}, false, {{0, 0}, {0.5, 0}}, {{1, 0}, {-1, -1}}},
        {"between on I line", {0, 0.25}, false, {{0, 0}, {0, 0.5}}, {{-1, -1}, {1, 0}}},
    };
    int seen = 0;
    VIt v = vit();
    ASSERT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
    for (; !vx->AtEnd(v); vx->Next(v)) {
        const UV at = uv(v);
        for (const Row& r : rows) {
            // Vertices are matched to rows by (u, v) within tolerance. The count check after the
            // loop requires every row to match exactly once.
            if (std::fabs(at.first - r.at.first) > kTol || std::fabs(at.second - r.at.second) > kTol) continue;
            ++seen;
            EXPECT_EQ(bool(vx->IsNode(v)), r.isNode) << r.what;
            ASSERT_EQ(vx->CountSegments(v), int(r.far.size())) << r.what;
            for (int k = 0; k < int(r.far.size()); ++k) {
                SIt s = segment(v, k);
                VIt far = vit();
                ASSERT_EQ(sg->GetEnd(s, far.out()), kNoErr);
                EXPECT_NEAR(uv(far).first, r.far[size_t(k)].first, kTol) << r.what << " k=" << k;
                EXPECT_NEAR(uv(far).second, r.far[size_t(k)].second, kTol) << r.what << " k=" << k;
            }
            for (int a = 0; a < 2; ++a)
                for (int sense = 0; sense < 2; ++sense)
                    EXPECT_EQ(vx->GetSegmentIndex(v, AIMeshAxis(a), AIMeshAxisSense(sense)), r.index[a][sense])
                        << r.what << " axis " << a << " sense " << sense;
        }
    }
    EXPECT_EQ(seen, int(std::size(rows)));
    VIt inner = node(m, 1, 1);
    // An axis value of 2 is outside both axes, so there is no segment index.
    EXPECT_EQ(vx->GetSegmentIndex(inner, AIMeshAxis(2), kAIMeshAxisIncreasing), -1);
    SIt none = sit();
    EXPECT_EQ(vx->GetSegment(inner, 4, none.out()), kBadParameterErr);
    EXPECT_EQ(vx->GetSegment(inner, -1, none.out()), kBadParameterErr);
    EXPECT_EQ(none.h, nullptr);
}

TEST_F(MeshGrid, SegmentIteratorsAreOrientedFromTheirVertex) {
    ArtObject* m = grid(2, 1);
    splitInto(m, 1, 0, kAIMeshIAxis, 2);  // a vertex at (1.5, 0)
    VIt from = node(m, 2, 0);
    SIt s = segment(from, vx->GetSegmentIndex(from, kAIMeshIAxis, kAIMeshAxisDecreasing));
    std::vector<Pt> p = points(s);
    EXPECT_TRUE(near(p.front(), Pt{2, 0}));
    EXPECT_TRUE(near(p.back(), Pt{1.5, 0}));
    EXPECT_TRUE(near(p[1], Pt{5 / 3.0, 0}));  // the handle the knot insertion left there
    VIt start = vit(), end = vit();
    ASSERT_EQ(sg->GetStart(s, start.out()), kNoErr);
    EXPECT_TRUE(vx->IsEqual(start, from));
    // Next on the line keeps the direction, passes the vertex and the node,
    // and refuses at the end of the line, staying where it is.
    const Pt expectStarts[] = {{1.5, 0}, {1, 0}};
    // NextOnAxis keeps the iterator's direction, from (2,0)→(1.5,0) to (1.5,0)→(1,0) to
    // (1,0)→(0,0).
    for (const Pt& want : expectStarts) {
        ASSERT_EQ(sg->NextOnAxis(s), kNoErr);
        EXPECT_TRUE(near(points(s).front(), want));
    }
    EXPECT_TRUE(near(points(s).back(), Pt{0, 0}));
    EXPECT_EQ(sg->NextOnAxis(s), kIterationEndErr);
    EXPECT_FALSE(sg->AtEnd(s));
    EXPECT_TRUE(near(points(s).front(), Pt{1, 0}));
    // Reverse flips the iterator only.
    const std::string before = meshtest::dumpMesh(model(m));
    // After the reversal the iterator points toward increasing u, so the next NextOnAxis goes to
    // (1,0)→(1.5,0).
    ASSERT_EQ(sg->Reverse(s), kNoErr);
    p = points(s);
    EXPECT_TRUE(near(p.front(), Pt{0, 0}));
    EXPECT_TRUE(near(p.back(), Pt{1, 0}));
    ASSERT_EQ(sg->GetEnd(s, end.out()), kNoErr);
    EXPECT_TRUE(near(position(end), Pt{1, 0}));
    EXPECT_EQ(meshtest::dumpMesh(model(m)), before);
    ASSERT_EQ(sg->NextOnAxis(s), kNoErr);
    EXPECT_TRUE(near(points(s).front(), Pt{1, 0}));
    EXPECT_TRUE(near(points(s).back(), Pt{1.5, 0}));
}

TEST_F(MeshGrid, WalksOfAFreshGrid) {
    ArtObject* m = grid(2, 1);
    // The vertex walk lists nodes row by row in j, with i increasing inside each row. The u values
    // are i / 2.
    const std::vector<UV> nodes = {{0, 0}, {0.5, 0}, {1, 0}, {0, 1}, {0.5, 1}, {1, 1}};
    EXPECT_EQ(vertexWalk(m), nodes);
    using Seg = std::pair<Pt, Pt>;
    // The segment walk lists every I-axis segment line by line and then every J-axis segment. Each
    // pair is (start, end) in the increasing direction.
    const std::vector<Seg> want = {
        {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}},  // along I, j = 0, 1
        {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{2, 0}, {2, 1}},                    // along J, i = 0, 1, 2
    };
    EXPECT_EQ(segmentWalk(m), want);
}

TEST_F(MeshGrid, WalksAfterSplitsAndJoins) {
    ArtObject* m = grid(2, 1);
    splitInto(m, 1, 0, kAIMeshJAxis, 2);  // (0.5, 0.5) on I line 1
    splitInto(m, 0, 1, kAIMeshIAxis, 2);  // (0.25, 1) on J line 1
    splitInto(m, 0, 0, kAIMeshIAxis, 3);  // (1/6, 0) and (1/3, 0) on J line 0
    ASSERT_TRUE(valid(m));
    std::vector<UV> walk = vertexWalk(m);
    // Nodes come first. Then come the vertices between nodes, in the order of the lines they sit
    // on in the segment walk, not the order they were split: (0.5, 0.5) was split first but comes
    // last.
    const std::vector<UV> want = {{0, 0},       {0.5, 0},       {1, 0},    {0, 1},     {0.5, 1}, {1, 1},
                                  {1 / 6.0, 0}, {1 / 3.0, 0}, {0.25, 1}, {0.5, 0.5}};
    ASSERT_EQ(walk.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(walk[k].first, want[k].first, kTol) << k;
        EXPECT_NEAR(walk[k].second, want[k].second, kTol) << k;
    }
    // The halves of a split follow each other in the segment walk.
    using Seg = std::pair<Pt, Pt>;
    const std::vector<Seg> segs = {
        {{0, 0}, {1 / 3.0, 0}}, {{1 / 3.0, 0}, {2 / 3.0, 0}}, {{2 / 3.0, 0}, {1, 0}}, {{1, 0}, {2, 0}},
        {{0, 1}, {0.5, 1}},     {{0.5, 1}, {1, 1}},           {{1, 1}, {2, 1}},       {{0, 0}, {0, 1}},
        {{1, 0}, {1, 0.5}},     {{1, 0.5}, {1, 1}},           {{2, 0}, {2, 1}},
    };
    std::vector<Seg> got = segmentWalk(m);
    ASSERT_EQ(got.size(), segs.size());
    for (size_t k = 0; k < segs.size(); ++k) {
        EXPECT_TRUE(near(got[k].first, segs[k].first)) << k;
        EXPECT_TRUE(near(got[k].second, segs[k].second)) << k;
    }
    // Join the vertex at (1/6, 0) back: the merged segment keeps its place and
    // the remaining vertices keep their order.
    {
        // From node (0, 0) the increasing segment ends at the vertex (1/6, 0). Join removes that
        // vertex and reports knot 0 of the merged segment as where it was.
        SIt s = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
        ai::int32 knot = -1;
        ASSERT_EQ(sg->Join(s, &knot), kNoErr);
        EXPECT_EQ(knot, 0);
    }
    ASSERT_TRUE(valid(m));
    walk = vertexWalk(m);
    ASSERT_EQ(walk.size(), want.size() - 1);
    // Index 6 now holds (1/3, 0), because (1/6, 0) has gone and the others did not move.
    EXPECT_NEAR(walk[6].first, 1 / 3.0, kTol);
    EXPECT_NEAR(walk[7].first, 0.25, kTol);
    got = segmentWalk(m);
    ASSERT_EQ(got.size(), segs.size() - 1);
    EXPECT_TRUE(near(got[0].second, Pt{2 / 3.0, 0}));
    EXPECT_TRUE(near(got[1].first, Pt{2 / 3.0, 0}));
}

TEST_F(MeshGrid, MeshWideNextFromAnyIteratorGoesOnIncreasing) {
    ArtObject* m = grid(2, 1);
    // Next follows the mesh-wide walk in the increasing direction, whatever the iterator's
    // orientation: from (1,0)→(0,0) it gives (1,0)→(2,0).
    SIt s = segmentFrom(m, 1, 0, kAIMeshIAxis, kAIMeshAxisDecreasing);  // (1,0) -> (0,0)
    ASSERT_EQ(sg->Next(s), kNoErr);
    std::vector<Pt> p = points(s);
    EXPECT_TRUE(near(p.front(), Pt{1, 0}));
    EXPECT_TRUE(near(p.back(), Pt{2, 0}));
    // The last line's last segment: next answers 0 and leaves it at end;
    // after that only at-end and release answer as usual.
    SIt last = segmentFrom(m, 2, 1, kAIMeshJAxis, kAIMeshAxisDecreasing);
    ASSERT_EQ(sg->Next(last), kNoErr);
    EXPECT_TRUE(sg->AtEnd(last));
    EXPECT_EQ(sg->Next(last), kIterationEndErr);
    // At the end an iterator reports no points, and reads are refused without touching the output,
    // so q.h stays 7.
    EXPECT_EQ(sg->CountPoints(last), 0);
    AIRealPoint q = doctest::P(7, 7);
    EXPECT_EQ(sg->GetPoints(last, 0, &q), kIterationEndErr);
    EXPECT_EQ(q.h, 7);
    // The same for vertices.
    VIt v = node(m, 2, 1);
    EXPECT_EQ(vx->Next(v), kNoErr);
    EXPECT_TRUE(vx->AtEnd(v));
    EXPECT_EQ(vx->GetPoint(v, &q), kIterationEndErr);
    EXPECT_EQ(vx->Next(v), kIterationEndErr);
}

TEST_F(MeshGrid, NextAlongIAndJStepsToNeighboursOnTheLine) {
    ArtObject* m = grid(2, 2);
    splitInto(m, 0, 1, kAIMeshIAxis, 2);  // (0.25, 0.5)
    // Node (0, 1) has uv (0, 0.5). NextI then visits the split vertex, node (1, 1) and node (2,
    // 1).
    VIt v = node(m, 0, 1);
    const UV along[] = {{0.25, 0.5}, {0.5, 0.5}, {1, 0.5}};
    for (const UV& want : along) {
        ASSERT_EQ(vx->NextI(v), kNoErr);
        EXPECT_NEAR(uv(v).first, want.first, kTol);
        EXPECT_EQ(uv(v).second, 0.5);
    }
    EXPECT_EQ(vx->NextI(v), kIterationEndErr);  // the end of the line: stays
    EXPECT_FALSE(vx->AtEnd(v));
    ASSERT_EQ(vx->NextJ(v), kNoErr);
    EXPECT_EQ(uv(v), UV(1, 1));
    EXPECT_EQ(vx->NextJ(v), kIterationEndErr);
    VIt between = node(m, 0, 1);
    ASSERT_EQ(vx->NextI(between), kNoErr);
    // After one NextI the iterator sits on (0.25, 0.5), which lies only on a J line, so there is
    // no J-direction step from it.
    EXPECT_EQ(vx->NextJ(between), kIterationEndErr);  // not on a line along J
}

TEST_F(MeshGrid, RemovalKeepsTheWalkOrderOfWhatRemains) {
    ArtObject* m = grid(2, 1);
    ASSERT_EQ(mesh->DeleteGridLine(m, 1, 0.5), kNoErr);
    ASSERT_TRUE(valid(m));
    const std::vector<UV> want = {{0, 0}, {0.5, 0}, {1, 0}, {0, 1}, {0.5, 1}, {1, 1}};
    // The deletion leaves the vertex walk exactly as on a fresh grid(2, 1).
    EXPECT_EQ(vertexWalk(m), want);
    // A vertex split off afterwards goes with the vertices between nodes.
    splitInto(m, 0, 0, kAIMeshJAxis, 2);
    const std::vector<UV> after = vertexWalk(m);
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after.back(), UV(0, 0.5));
}

}  // namespace
