// Edits through the mesh suites: positions and handles, knots, split and
// join, grid-line insertion and removal, and refusals that change nothing.
#include <functional>
#include <limits>

#include "host/io/DocumentIO.h"
#include "mesh_fixture.h"

namespace {

using meshtest::kTol;
using meshtest::near;
using meshtest::Sel;
using meshtest::SIt;
using meshtest::VIt;
using qxh::Pt;
using UV = std::pair<double, double>;

// Evaluates the cubic piece whose first point is p[q] (points q to q + 3) at parameter t; in a
// chain of pieces q is a multiple of 3, because neighbouring pieces share their end point.
Pt bez(const std::vector<Pt>& p, size_t q, double t) { return qxh::cubicPoint(p[q], p[q + 1], p[q + 2], p[q + 3], t); }
// Straight-line mix of a and b: t = 0 gives a and t = 1 gives b. The tests use it for de Casteljau
// steps and for handles at thirds of a chord.
Pt lerp(const Pt& a, const Pt& b, double t) { return Pt{a.h + (b.h - a.h) * t, a.v + (b.v - a.v) * t}; }

struct MeshEdit : meshtest::MeshTest {
    // A curved single cubic from node (0, 0) along I on a 1 x 1 grid.
    const std::vector<Pt> curve = {{0, 0}, {0.2, 0.6}, {0.9, -0.4}, {1, 0}};

    // Builds a 1 x 1 grid whose bottom side, from node (0, 0) along I, is the curved cubic
    // `curve`. Because the curve ends at (1, 0), the tests treat that point as node (1, 0)'s
    // position.
    ArtObject* curvedGrid() {
        ArtObject* m = grid(1, 1);
        SIt s = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
        setPoints(s, curve);
        return m;
    }

    // Three cells in a line that a new grid line crosses: a column (J runs
    // along it, InsertU crosses it) or a row (InsertV crosses it). The cells
    // differ: each crossed line's two nodes have their own grays and
    // opacities (not linear from cell to cell), each cell's two long sides
    // are bent their own way and one inner side bulges, so that a value
    // worked out in one cell's patch is wrong in the next.
    ArtObject* cellsThatDiffer(bool column) {
        // The column case builds one cell across and three along J, so at(k, side) is node (side,
        // k). The row case builds three cells along I, so at(k, side) is node (k, side). Either
        // way there are 4 crossed lines with 2 nodes each.
        ArtObject* m = column ? grid(1, 3) : grid(3, 1);
        // Node `side` (0 or 1) of crossed line k, and the chain from it along the line of cells.
        auto at = [&](int k, int side) { return column ? std::make_pair(side, k) : std::make_pair(k, side); };
        // The long sides of the cells run `along`; the crossed lines, and the inner side that is
        // bent below, run `across`.
        const AIMeshAxis along = column ? kAIMeshJAxis : kAIMeshIAxis, across = column ? kAIMeshIAxis : kAIMeshJAxis;
        // Gray and opacity for each crossed line k and each node side. No row is a linear step
        // from its neighbours, so a colour mixed in the wrong cell gives a different number.
        const double gray[4][2] = {{0, 0.3}, {1, 0.5}, {0.2, 0.7}, {0.9, 0.1}};
        const double opacity[4][2] = {{1, 0.6}, {0.2, 0.9}, {0.8, 0.3}, {0.4, 1}};
        for (int k = 0; k <= 3; ++k)
            for (int side = 0; side <= 1; ++side) {
                VIt v = node(m, at(k, side).first, at(k, side).second);
                // A gray colour keeps its value in c[0] and leaves the other three channels at 0.
                const HostColor c{kHostGrayColor, {AIReal(gray[k][side]), 0, 0, 0}};
                EXPECT_EQ(vx->SetColor(v, &c), kNoErr);
                EXPECT_EQ(vx->SetOpacity(v, AIReal(opacity[k][side])), kNoErr);
            }
        // Moves a control across the line of cells (sideways) or along it.
        auto push = [&](Pt& p, double sideways, double lengthways) {
            (column ? p.h : p.v) += sideways;
            (column ? p.v : p.h) += lengthways;
        };
        // Sideways offset for each cell's two long sides. For example, cell 0 side 0 has both
        // controls pushed by -0.5.
        const double bow[3][2] = {{-0.5, 0.2}, {0.4, 0.6}, {0.1, -0.3}};  // each cell's two long sides
        for (int k = 0; k < 3; ++k)
            for (int side = 0; side <= 1; ++side) {
                // The segment of one long side of cell k, read from that cell's node on crossed
                // line k towards crossed line k + 1.
                SIt s = segmentFrom(m, at(k, side).first, at(k, side).second, along, kAIMeshAxisIncreasing);
                std::vector<Pt> p = points(s);
                push(p[1], bow[k][side], 0);
                // In the middle cell the second control goes the opposite way, so that side
                // becomes an S-curve. For cell 1 side 0, p[1] moves +0.4 and p[2] moves -0.4,
                // while cells 0 and 2 bow to one side only.
                push(p[2], bow[k][side] * (k == 1 ? -1 : 1), 0);
                setPoints(s, p);
            }
        SIt inner = segmentFrom(m, at(1, 0).first, at(1, 0).second, across, kAIMeshAxisIncreasing);
        std::vector<Pt> p = points(inner);
        push(p[1], 0, 0.3);
        setPoints(inner, p);
        return m;
    }
};

// Moving a vertex carries the first point of each of its segments with it, but its handles keep
// their absolute positions.
TEST_F(MeshEdit, HandlesStayWhenAVertexOrEndPointMoves) {
    // Node (1, 1) of a 2 x 2 grid is an inner node, so it has all four segments and four handles.
    ArtObject* m = grid(2, 2);
    VIt v = node(m, 1, 1);
    std::vector<Pt> handles;
    for (int k = 0; k < 4; ++k) {
        AIRealPoint h{};
        ASSERT_EQ(vx->GetTangent(v, k, &h), kNoErr);
        handles.push_back(meshtest::pt(h));
    }
    const AIRealPoint to = doctest::P(1.25, 0.75);
    ASSERT_EQ(vx->SetPoint(v, &to), kNoErr);
    EXPECT_TRUE(near(position(v), Pt{1.25, 0.75}));
    for (int k = 0; k < 4; ++k) {
        AIRealPoint h{};
        ASSERT_EQ(vx->GetTangent(v, k, &h), kNoErr);
        EXPECT_TRUE(near(meshtest::pt(h), handles[size_t(k)])) << k;
        SIt s = segment(v, k);
        EXPECT_TRUE(near(points(s).front(), Pt{1.25, 0.75})) << k;
    }
    // Point 0 and the last point of a segment move its vertices only.
    SIt s = segment(v, 2);  // towards (2, 1)
    const std::vector<Pt> before = points(s);
    const AIRealPoint p0 = doctest::P(1, 1), last = doctest::P(2.5, 1);
    // Writing point 0 of a segment moves the vertex at its start. Writing point 3 moves the node
    // at its far end. Controls 1 and 2 stay where they were.
    ASSERT_EQ(sg->SetPoints(s, 0, &p0), kNoErr);
    ASSERT_EQ(sg->SetPoints(s, 3, &last), kNoErr);
    const std::vector<Pt> after = points(s);
    EXPECT_TRUE(near(after[1], before[1]));
    EXPECT_TRUE(near(after[2], before[2]));
    EXPECT_TRUE(near(position(v), Pt{1, 1}));
    VIt far = node(m, 2, 1);
    EXPECT_TRUE(near(position(far), Pt{2.5, 1}));
    // The far node moved as a whole: the other segment starting from it, along J, also begins at
    // the new place.
    SIt up = segmentFrom(m, 2, 1, kAIMeshJAxis, kAIMeshAxisIncreasing);
    EXPECT_TRUE(near(points(up).front(), Pt{2.5, 1}));
    ASSERT_TRUE(valid(m));
}

// A vertex's handle k is point 1 of its segment k, whichever side writes it.
TEST_F(MeshEdit, HandleKIsPointOneOfSegmentK) {
    ArtObject* m = grid(2, 1);
    splitInto(m, 0, 0, kAIMeshIAxis, 3);
    splitInto(m, 2, 0, kAIMeshJAxis, 2);
    // Each written value is made different by a growing bump, so a value left over from an earlier
    // segment cannot pass the checks by chance.
    double bump = 0.01;
    VIt v = vit();
    ASSERT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
    int checked = 0;
    // Walks every vertex of the mesh, both nodes and vertices between nodes, starting from the
    // mesh's start vertex.
    for (; !vx->AtEnd(v); vx->Next(v)) {
        for (int k = 0; k < vx->CountSegments(v); ++k) {
            SIt s = segment(v, k);
            AIRealPoint h{}, c{}, p1{};
            ASSERT_EQ(vx->GetTangent(v, k, &h), kNoErr);
            ASSERT_EQ(sg->GetStartControl(s, &c), kNoErr);
            ASSERT_EQ(sg->GetPoints(s, 1, &p1), kNoErr);
            // The handle read from the vertex, the segment's start control and the segment's point
            // 1 must all be the same point.
            EXPECT_TRUE(near(meshtest::pt(h), meshtest::pt(c)));
            EXPECT_TRUE(near(meshtest::pt(h), meshtest::pt(p1)));
            // Written through the vertex, read through the segment (reversed:
            // the point before the last), and the other way round.
            const AIRealPoint a = doctest::P(5 + bump, 5), b = doctest::P(6, 6 + bump), cc = doctest::P(7, bump);
            bump += 0.01;
            ASSERT_EQ(vx->SetTangent(v, k, &a), kNoErr);
            // After Reverse, the handle written through the vertex is the second-to-last point.
            // Reversing a second time restores the order before the next writes.
            ASSERT_EQ(sg->Reverse(s), kNoErr);
            std::vector<Pt> rev = points(s);
            EXPECT_TRUE(near(rev[rev.size() - 2], meshtest::pt(a)));
            ASSERT_EQ(sg->Reverse(s), kNoErr);
            const AIRealPoint at = doctest::P(0, 0);
            // Only the control `b` is expected to reach the vertex's handle k. The check after the
            // loop expects node (0, 0) to stay at (0, 0).
            ASSERT_EQ(sg->SetStartControl(s, &at, &b), kNoErr);
            ASSERT_EQ(vx->GetTangent(v, k, &h), kNoErr);
            EXPECT_TRUE(near(meshtest::pt(h), meshtest::pt(b)));
            // Writing point 1 through the segment is a third way to set the same handle.
            ASSERT_EQ(sg->SetPoints(s, 1, &cc), kNoErr);
            ASSERT_EQ(vx->GetTangent(v, k, &h), kNoErr);
            EXPECT_TRUE(near(meshtest::pt(h), meshtest::pt(cc)));
            ++checked;
        }
    }
    // The 3 x 2 grid has 6 nodes. The 4 corners have 2 segments each and nodes (1, 0) and (1, 1)
    // have 3 each, which gives 14 = 2 * 7. The 3 vertices between nodes have 2 segments each,
    // which gives 6 = 2 * 3.
    EXPECT_EQ(checked, 2 * 7 + 2 * 3);  // 6 corner/side nodes (2 or 3 each) and 3 vertices between nodes
    ASSERT_TRUE(valid(m));
    // SetStartControl leaves the vertex where it is.
    VIt n = node(m, 0, 0);
    EXPECT_TRUE(near(position(n), Pt{0, 0}));
}

// Inserting knots keeps every point; the new knots lie on the old piece at
// t = i/(n+1) with the de Casteljau controls of that t.
TEST_F(MeshEdit, InsertKnotsKeepsEveryPointAndPutsKnotsOnTheCurve) {
    // One case per check. `reversed` reads the curve from node (1, 0) in decreasing order. `at` is
    // the piece (knot index) that gets the new knots. `count` is how many knots are inserted
    // there.
    struct Case {
        bool reversed;
        int at, count;
    };
    const Case cases[] = {{false, 0, 1}, {false, 0, 3}, {true, 0, 2}, {false, 1, 2}, {true, 1, 1}, {true, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "reversed " << c.reversed << " at " << c.at << " count " << c.count);
        // Each case starts a new session and builds its own curved grid, so the cases do not share
        // a mesh.
        qxh::startSession(qxh::buildVersion());
        ArtObject* m = curvedGrid();
        SIt s = segmentFrom(m, c.reversed ? 1 : 0, 0, kAIMeshIAxis,
                            c.reversed ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing);
        // With at > 0, `at` knots are first put into the single piece, leaving at + 1 pieces. The
        // insertion below then goes into the last piece.
        if (c.at > 0) {
            ASSERT_EQ(sg->InsertKnots(s, 0, c.at), kNoErr);  // pieces to choose from
        }
        const std::vector<Pt> before = points(s);
        ASSERT_EQ(sg->InsertKnots(s, c.at, c.count), kNoErr);
        ASSERT_EQ(sg->CountKnots(s), c.at + c.count);
        const std::vector<Pt> after = points(s);
        // Each new knot adds 3 points: the knot itself and one control on each side.
        ASSERT_EQ(after.size(), before.size() + 3 * size_t(c.count));
        const size_t q = 3 * size_t(c.at);
        // The old points before piece `at`, and that piece's first control, keep their indexes.
        // All points from the piece's second control onwards shift by 3 * count.
        for (size_t k = 0; k <= q + 1; ++k) EXPECT_TRUE(near(after[k], before[k])) << k;
        for (size_t k = q + 2; k < before.size(); ++k) EXPECT_TRUE(near(after[k + 3 * size_t(c.count)], before[k])) << k;
        // For count = 1, t = 1/2, the piece P0 P1 P2 P3 becomes P0, P1, mix(mix(P0,P1),
        // mix(P1,P2)), B(1/2), mix(mix(P1,P2), mix(P2,P3)), P2, P3. The old controls are kept, and
        // the knot's neighbours are the second-level de Casteljau points of its own t.
        for (int i = 1; i <= c.count; ++i) {
            const double t = double(i) / (c.count + 1);
            const Pt a = lerp(before[q], before[q + 1], t), b = lerp(before[q + 1], before[q + 2], t),
                     cc = lerp(before[q + 2], before[q + 3], t);
            const size_t at = q + 3 * size_t(i);
            // A looser tolerance is used here because these points come from several
            // interpolations in a row.
            EXPECT_TRUE(near(after[at], bez(before, q, t), 4 * kTol)) << i;
            EXPECT_TRUE(near(after[at - 1], lerp(a, b, t), 4 * kTol)) << i;
            EXPECT_TRUE(near(after[at + 1], lerp(b, cc, t), 4 * kTol)) << i;
        }
        EXPECT_TRUE(valid(m));
    }
}

TEST_F(MeshEdit, DeleteKnotsGivesControlsAtThirdsOfTheChord) {
    ArtObject* m = curvedGrid();
    // The segment is read from (1, 0), so its point 0 is (1, 0) and its last point is (0, 0).
    SIt s = segmentFrom(m, 1, 0, kAIMeshIAxis, kAIMeshAxisDecreasing);  // counted from (1, 0)
    // Three knots give 4 pieces and 13 points, with knots at points 3, 6 and 9.
    ASSERT_EQ(sg->InsertKnots(s, 0, 3), kNoErr);
    std::vector<Pt> before = points(s);
    ASSERT_EQ(sg->DeleteKnots(s, 1, 1), kNoErr);  // the middle knot
    std::vector<Pt> after = points(s);
    ASSERT_EQ(after.size(), before.size() - 3);
    // Deleting knot 1 (point 6) merges pieces 1 and 2. Points up to knot 0 stay, and everything
    // after the old point 9 moves down by 3.
    for (size_t k = 0; k <= 3; ++k) EXPECT_TRUE(near(after[k], before[k])) << k;
    for (size_t k = 6; k < after.size(); ++k) EXPECT_TRUE(near(after[k], before[k + 3])) << k;
    // The merged piece is not refitted to the curve. Its controls sit at thirds of the straight
    // chord between its end points.
    EXPECT_TRUE(near(after[4], lerp(after[3], after[6], 1 / 3.0)));
    EXPECT_TRUE(near(after[5], lerp(after[3], after[6], 2 / 3.0)));
    // After both remaining knots are deleted, one straight piece from (1, 0) to (0, 0) is left,
    // with controls at (2/3, 0) and (1/3, 0).
    ASSERT_EQ(sg->DeleteKnots(s, 0, 2), kNoErr);
    after = points(s);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_TRUE(near(after[0], Pt{1, 0}));
    EXPECT_TRUE(near(after[1], Pt{2 / 3.0, 0}));
    EXPECT_TRUE(near(after[2], Pt{1 / 3.0, 0}));
    ASSERT_TRUE(valid(m));
    // A count of 0 changes nothing, wherever it points.
    const std::string same = meshtest::dumpMesh(model(m));
    // A count of 0 is accepted even with a knot index past the end (the segment now has no knots),
    // and the dump must stay the same.
    EXPECT_EQ(sg->DeleteKnots(s, 5, 0), kNoErr);
    EXPECT_EQ(sg->InsertKnots(s, 9, 0), kNoErr);
    EXPECT_EQ(meshtest::dumpMesh(model(m)), same);
}

TEST_F(MeshEdit, SplitThenJoinGivesBackTheSamePoints) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "increasing");
        qxh::startSession(qxh::buildVersion());
        ArtObject* m = curvedGrid();
        {
            VIt a = node(m, 0, 0), b = node(m, 1, 0);
            // White is gray 0 and black is gray 1. Node (1, 0) also gets opacity 0.5, and node (0,
            // 0) gets a smooth flag on its segment 0. Split must clear these flags on the new
            // vertex and Join must bring them back.
            const HostColor white{kHostGrayColor, {0, 0, 0, 0}}, black{kHostGrayColor, {1, 0, 0, 0}};
            ASSERT_EQ(vx->SetColor(a, &white), kNoErr);
            ASSERT_EQ(vx->SetColor(b, &black), kNoErr);
            ASSERT_EQ(vx->SetOpacity(b, 0.5), kNoErr);
            ASSERT_EQ(vx->SetSmooth(a, 0, 1), kNoErr);
        }
        // The whole mesh is selected, so the check can see that the new vertex drops the selection
        // from full and that Join makes it full again.
        Sel all = selection(m);
        ASSERT_EQ(art->SetArtUserAttr(m, kArtSelected, kArtSelected), kNoErr);
        SIt s = segmentFrom(m, reversed ? 1 : 0, 0, kAIMeshIAxis,
                            reversed ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing);
        // Three knots sit at shares 1/4, 1/2 and 3/4 from the iterator's start. Split at knot 0
        // cuts at the first of them.
        ASSERT_EQ(sg->InsertKnots(s, 0, 3), kNoErr);
        const std::vector<Pt> whole = points(s);
        const std::string before = meshtest::dumpMesh(model(m));
        // The dump is taken before the split so that, after Join, the whole mesh can be compared
        // with it, not only this segment's points.
        ASSERT_EQ(sg->Split(s, 0), kNoErr);
        ASSERT_TRUE(valid(m));
        // The iterator holds the first part; the points did not change.
        EXPECT_EQ(sg->CountKnots(s), 0);
        const std::vector<Pt> first = points(s);
        ASSERT_EQ(first.size(), 4u);
        for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(near(first[k], whole[k])) << k;
        VIt x = vit();
        ASSERT_EQ(sg->GetEnd(s, x.out()), kNoErr);
        // The cut point becomes a vertex between nodes, with one segment on each side. It is not
        // selected and not smooth.
        EXPECT_FALSE(vx->IsNode(x));
        EXPECT_EQ(vx->CountSegments(x), 2);
        EXPECT_FALSE(sel->ContainsVertex(all, x));
        EXPECT_FALSE(sel->IsFull(all));
        EXPECT_FALSE(vx->GetSmooth(x, 0));
        EXPECT_FALSE(vx->GetSmooth(x, 1));
        // Knot 0 of 3 lies at share 1/4 from the iterator's start; the colour
        // and opacity mix the start and end vertex with that weight on the end.
        const double share = 0.25;
        // Going forward, u is 0.25. Read from node (1, 0), the start is u = 1, so the cut lies at
        // 1 - 0.25 = 0.75.
        EXPECT_NEAR(uv(x).first, reversed ? 1 - share : share, kTol);
        EXPECT_EQ(uv(x).second, 0);
        HostColor c{};
        AIReal op = 0;
        ASSERT_EQ(vx->GetColor(x, &c), kNoErr);
        ASSERT_EQ(vx->GetOpacity(x, &op), kNoErr);
        EXPECT_NEAR(c.c[0], reversed ? 1 - share : share, kTol);
        // Forward: the start opacity is 1 and the end opacity is 0.5, so 1 * 0.75 + 0.5 * 0.25 =
        // 0.875 = 1 - 0.5 * 0.25. Reversed: 0.5 * 0.75 + 1 * 0.25 = 0.625 = 0.5 + 0.5 * 0.25. Gray
        // works the same way: 0.25 forward, 0.75 reversed.
        EXPECT_NEAR(op, reversed ? 0.5 + 0.5 * share : 1 - 0.5 * share, kTol);
        // Its handles are the knot's controls (segment 0 runs towards (0, 0)).
        AIRealPoint h0{}, h1{};
        ASSERT_EQ(vx->GetTangent(x, 0, &h0), kNoErr);
        ASSERT_EQ(vx->GetTangent(x, 1, &h1), kNoErr);
        // In the forward order the control before the knot (point 2) faces (0, 0). When `whole`
        // runs from (1, 0), the control facing (0, 0) is point 4.
        EXPECT_TRUE(near(meshtest::pt(h0), whole[reversed ? 4 : 2]));
        EXPECT_TRUE(near(meshtest::pt(h1), whole[reversed ? 2 : 4]));
        ai::int32 knot = -1;
        // Join makes the vertex a knot again and reports its index. The points, the dump and the
        // full selection all come back as they were before the split.
        ASSERT_EQ(sg->Join(s, &knot), kNoErr);
        EXPECT_EQ(knot, 0);
        const std::vector<Pt> back = points(s);
        ASSERT_EQ(back.size(), whole.size());
        for (size_t k = 0; k < whole.size(); ++k) EXPECT_TRUE(near(back[k], whole[k])) << k;
        EXPECT_EQ(meshtest::dumpMesh(model(m)), before);
        EXPECT_TRUE(sel->IsFull(all));
        ASSERT_TRUE(valid(m));
    }
}

TEST_F(MeshEdit, InsertGridLineAtAnIndexSpacePosition) {
    // grid(2, 1) starts with u = 0, 0.5, 1 and v = 0, 1. Its nodes sit at (2u, v), as the position
    // check below shows.
    ArtObject* m = grid(2, 1);
    ai::int32 index = -1;
    // An index-space position is a line index plus a fraction inside its cell. 0.5 is halfway
    // through cell 0 (u 0 to 0.5), so the new line gets u = 0.25 and index 1.
    ASSERT_EQ(mesh->InsertU(m, 0.5, &index), kNoErr);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(mesh->InsertU(m, 2.5, &index), kNoErr);  // inside the last cell (0.5 .. 1)
    EXPECT_EQ(index, 3);
    ASSERT_EQ(mesh->InsertV(m, 0.25, &index), kNoErr);
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(valid(m));
    ai::int32 I = 0, J = 0;
    ASSERT_EQ(mesh->GetSize(m, &I, &J), kNoErr);
    EXPECT_EQ(I, 4);
    EXPECT_EQ(J, 2);
    const double us[] = {0, 0.25, 0.5, 0.75, 1}, vs[] = {0, 0.25, 1};
    for (int n = 0; n <= 4; ++n) {
        AIReal u = -1;
        ASSERT_EQ(mesh->GetU(m, n, &u), kNoErr);
        EXPECT_EQ(u, AIReal(us[n]));
    }
    for (int n = 0; n <= 2; ++n) {
        AIReal v = -1;
        ASSERT_EQ(mesh->GetV(m, n, &v), kNoErr);
        EXPECT_EQ(v, AIReal(vs[n]));
    }
    // A straight grid stays straight, with handles at thirds, white and opaque.
    Sel s = selection(m);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 4; ++i) {
            VIt v = node(m, i, j);
            // A node's position is (2 * u, v) because the grid is 2 wide and 1 high. No node ends
            // up in the selection.
            EXPECT_TRUE(near(position(v), Pt{us[i] * 2, vs[j]})) << i << "," << j;
            EXPECT_FALSE(sel->ContainsVertex(s, v));
            for (int k = 0; k < vx->CountSegments(v); ++k) {
                SIt seg = segment(v, k);
                const std::vector<Pt> p = points(seg);
                ASSERT_EQ(p.size(), 4u);
                // Old and new segments alike keep straight handles at 1/3 and 2/3 of their chord.
                EXPECT_TRUE(near(p[1], lerp(p[0], p[3], 1 / 3.0)));
                EXPECT_TRUE(near(p[2], lerp(p[0], p[3], 2 / 3.0)));
            }
        }
}

TEST_F(MeshEdit, NewNodesTakeTheEvaluatedColourAndOpacity) {
    // Nodes (1, 0) and (1, 1) are black and node (0, 1) has opacity 0. The remaining corner keeps
    // the grid's white and full opacity, as the expected values below assume.
    ArtObject* m = grid(1, 1);
    {
        VIt a = node(m, 1, 0), b = node(m, 1, 1), c = node(m, 0, 1);
        const HostColor black{kHostGrayColor, {1, 0, 0, 0}};
        ASSERT_EQ(vx->SetColor(a, &black), kNoErr);
        ASSERT_EQ(vx->SetColor(b, &black), kNoErr);
        ASSERT_EQ(vx->SetOpacity(c, 0), kNoErr);
    }
    ai::int32 index = 0;
    ASSERT_EQ(mesh->InsertU(m, 0.25, &index), kNoErr);
    ASSERT_EQ(mesh->InsertV(m, 0.75, &index), kNoErr);
    ASSERT_TRUE(valid(m));
    struct Row {
        int i, j;
        double gray, opacity;
    };
    // Each node's value is mixed bilinearly from the four corners. For example, node (1, 1) at u =
    // 0.25, v = 0.75 gets opacity 1 - (1 - u) * v = 1 - 0.75 * 0.75, because only corner (0, 1)
    // has opacity 0. Its gray is u = 0.25.
    const Row rows[] = {{1, 0, 0.25, 1}, {1, 2, 0.25, 0.25}, {0, 1, 0, 0.25}, {2, 1, 1, 1}, {1, 1, 0.25, 1 - 0.75 * 0.75}};
    for (const Row& r : rows) {
        VIt v = node(m, r.i, r.j);
        HostColor c{};
        AIReal op = -1;
        ASSERT_EQ(vx->GetColor(v, &c), kNoErr);
        ASSERT_EQ(vx->GetOpacity(v, &op), kNoErr);
        EXPECT_EQ(c.kind, kHostGrayColor);
        EXPECT_NEAR(c.c[0], r.gray, kTol) << r.i << "," << r.j;
        EXPECT_NEAR(op, r.opacity, kTol) << r.i << "," << r.j;
    }
    // A line across cells that differ: each new node takes what its own
    // cell gives at its place, not what another cell gives.
    for (bool column : {true, false}) {
        SCOPED_TRACE(column ? "InsertU across a column of cells" : "InsertV across a row of cells");
        ArtObject* cells = cellsThatDiffer(column);
        HostColor want[4];
        AIReal wantOpacity[4];
        // Before the insertion, the mesh's own colour and opacity are evaluated at position 0.4 on
        // each crossed line k. Those are the values the new node on line k must take.
        for (int k = 0; k <= 3; ++k) {
            AIReal x = -1;
            // GetV or GetU gives crossed line k's parameter, which stays the same across the
            // insertion.
            ASSERT_EQ((column ? mesh->GetV : mesh->GetU)(cells, k, &x), kNoErr);
            const AIReal u = column ? AIReal(0.4) : x, v = column ? x : AIReal(0.4);
            ASSERT_EQ(mesh->EvalColor(cells, u, v, &want[k]), kNoErr);
            ASSERT_EQ(mesh->EvalOpacity(cells, u, v, &wantOpacity[k]), kNoErr);
        }
        // Position 0.4 lies inside the single cell across, so the new line gets index 1 and its
        // nodes are (1, k) or (k, 1).
        ASSERT_EQ((column ? mesh->InsertU : mesh->InsertV)(cells, AIReal(0.4), &index), kNoErr);
        ASSERT_TRUE(valid(cells));
        for (int k = 0; k <= 3; ++k) {
            VIt v = column ? node(cells, 1, k) : node(cells, k, 1);
            HostColor c{};
            AIReal op = -1;
            ASSERT_EQ(vx->GetColor(v, &c), kNoErr);
            ASSERT_EQ(vx->GetOpacity(v, &op), kNoErr);
            EXPECT_EQ(c.kind, kHostGrayColor);
            EXPECT_NEAR(c.c[0], want[k].c[0], kTol) << "the new node on crossed line " << k
                                                    << " takes its own cell's colour";
            EXPECT_NEAR(op, wantOpacity[k], kTol) << "the new node on crossed line " << k
                                                  << " takes its own cell's opacity";
        }
    }
}

// The cut follows the chain's parameter: linear between its vertices, the
// pieces of a segment evenly spaced. A vertex at the place becomes the node,
// so does a knot there; elsewhere the curve is divided where it is.
TEST_F(MeshEdit, InsertCutsChainsHoldingVerticesAndKnots) {
    ArtObject* m = curvedGrid();
    // Splitting the curve in two puts a vertex at u = 0.5. The split itself leaves the curve's
    // points where they are.
    splitInto(m, 0, 0, kAIMeshIAxis, 2);  // a vertex at u = 0.5 of the curve
    {
        SIt s = segmentFrom(m, 1, 0, kAIMeshIAxis, kAIMeshAxisDecreasing);
        // One knot in the second segment, read from node (1, 0), lies halfway between u = 0.5 and
        // 1, at u = 0.75.
        ASSERT_EQ(sg->InsertKnots(s, 0, 1), kNoErr);  // a knot at u = 0.75
    }
    const HostColor red{kHostThreeColor, {1, 0, 0, 0}};
    {
        VIt x = node(m, 0, 0);
        ASSERT_EQ(vx->NextI(x), kNoErr);
        ASSERT_EQ(vx->SetColor(x, &red), kNoErr);
    }
    // The points of J line 0 from (0, 0) on.
    auto line = [&](ArtObject* a) {
        std::vector<Pt> all;
        SIt s = segmentFrom(a, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
        for (;;) {
            std::vector<Pt> p = points(s);
            all.insert(all.end(), p.begin() + (all.empty() ? 0 : 1), p.end());
            if (sg->NextOnAxis(s) != kNoErr) break;
        }
        return all;
    };
    const std::vector<Pt> before = line(m);  // 0.5: the vertex; 0.75: the knot
    ASSERT_EQ(before.size(), 10u);
    struct Case {
        double x;     // index-space position (cell 0 spans u 0..1)
        int piece;    // the piece (first point's index) divided, -1 for none
        double t;     // where
    };
    // 0.25 is halfway through the first segment (piece 0, t = 1/2). 0.875 is halfway through the
    // knot-to-node piece, which starts at point 6, because a segment's pieces share its u range
    // evenly.
    const Case cases[] = {{0.5, -1, 0}, {0.75, -1, 0}, {0.25, 0, 0.5}, {0.875, 6, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ArtObject* copy = nullptr;
        // Each case works on a duplicate, so the original keeps its vertex and knot for the next
        // case and for the check at the end.
        ASSERT_EQ(art->DuplicateArt(m, kPlaceAboveAll, nullptr, &copy), kNoErr);
        ai::int32 index = 0;
        ASSERT_EQ(mesh->InsertU(copy, AIReal(c.x), &index), kNoErr);
        ASSERT_TRUE(valid(copy));
        VIt n = node(copy, 1, 0);
        EXPECT_NEAR(uv(n).first, c.x, kTol);
        HostColor col{};
        ASSERT_EQ(vx->GetColor(n, &col), kNoErr);
        if (c.x == 0.5) {  // the vertex keeps its own
            EXPECT_EQ(col.kind, red.kind);
            EXPECT_EQ(col.c[0], 1);
            EXPECT_EQ(col.c[1], 0);
        }
        const std::vector<Pt> after = line(copy);
        if (c.piece < 0) {
            // Cut at a vertex or a knot: no point moves.
            ASSERT_EQ(after.size(), before.size());
            for (size_t k = 0; k < before.size(); ++k) EXPECT_TRUE(near(after[k], before[k])) << k;
            // Cutting at a point that already exists only turns it into a node. The node's
            // position is that point: the vertex at index 3 or the knot at index 6.
            EXPECT_TRUE(near(position(n), before[c.x == 0.5 ? 3 : 6]));
        } else {
            // Cut inside a piece: that piece is divided by de Casteljau, the
            // rest stays.
            const size_t q = size_t(c.piece);
            // Here the piece is split exactly by de Casteljau, keeping the curve's shape. This
            // differs from InsertKnots, which keeps the old controls.
            ASSERT_EQ(after.size(), before.size() + 3);
            for (size_t k = 0; k <= q; ++k) EXPECT_TRUE(near(after[k], before[k])) << k;
            for (size_t k = q + 3; k < before.size(); ++k) EXPECT_TRUE(near(after[k + 3], before[k])) << k;
            const Pt a = lerp(before[q], before[q + 1], c.t), b = lerp(before[q + 1], before[q + 2], c.t),
                     cc = lerp(before[q + 2], before[q + 3], c.t);
            EXPECT_TRUE(near(after[q + 1], a));
            EXPECT_TRUE(near(after[q + 2], lerp(a, b, c.t)));
            EXPECT_TRUE(near(after[q + 3], bez(before, q, c.t)));
            EXPECT_TRUE(near(after[q + 4], lerp(b, cc, c.t)));
            EXPECT_TRUE(near(after[q + 5], cc));
            EXPECT_TRUE(near(position(n), bez(before, q, c.t)));
        }
        // The new line's top node sits on the straight top side.
        SIt up = segmentFrom(copy, 1, 0, kAIMeshJAxis, kAIMeshAxisIncreasing);
        EXPECT_TRUE(near(points(up).back(), Pt{c.x, 1}));
    }
    // Where the vertex became the node, it is the same vertex.
    ai::int32 index = 0;
    VIt x = node(m, 0, 0);
    ASSERT_EQ(vx->NextI(x), kNoErr);
    ASSERT_EQ(mesh->InsertU(m, 0.5, &index), kNoErr);
    VIt n = node(m, 1, 0);
    EXPECT_TRUE(vx->IsEqual(x, n));
    EXPECT_TRUE(vx->IsNode(x));
    EXPECT_EQ(vx->CountSegments(x), 3);
}

// The new line's segments pass through the cell's iso-curve at 1/3 and 2/3.
TEST_F(MeshEdit, NewSegmentsFollowTheIsoCurve) {
    ArtObject* m = grid(1, 1);
    {
        // The left side bulges out to h = -0.5 and the top side rises to 1.4, so the cell's
        // iso-curves at u = 0.4 are curved.
        SIt left = segmentFrom(m, 0, 0, kAIMeshJAxis, kAIMeshAxisIncreasing);
        setPoints(left, {{0, 0}, {-0.5, 0.3}, {-0.5, 0.7}, {0, 1}});
        SIt top = segmentFrom(m, 0, 1, kAIMeshIAxis, kAIMeshAxisIncreasing);
        setPoints(top, {{0, 1}, {0.3, 1.4}, {0.6, 1.4}, {1, 1}});
    }
    AIRealPoint c1{}, c2{};
    // The iso-curve's points at v = 1/3 and 2/3 are read before the insertion, while the cell is
    // still whole.
    ASSERT_EQ(mesh->EvalPoint(m, AIReal(0.4), AIReal(1 / 3.0), &c1), kNoErr);
    ASSERT_EQ(mesh->EvalPoint(m, AIReal(0.4), AIReal(2 / 3.0), &c2), kNoErr);
    ai::int32 index = 0;
    ASSERT_EQ(mesh->InsertU(m, AIReal(0.4), &index), kNoErr);
    SIt s = segmentFrom(m, 1, 0, kAIMeshJAxis, kAIMeshAxisIncreasing);
    const std::vector<Pt> p = points(s);
    ASSERT_EQ(p.size(), 4u);
    // When AIReal is a float (QX_REAL_IS_FLOAT) the tolerance is 1e-5; otherwise it is 1e-9.
    EXPECT_TRUE(near(bez(p, 0, 1 / 3.0), meshtest::pt(c1), QX_REAL_IS_FLOAT ? 1e-5 : 1e-9));
    EXPECT_TRUE(near(bez(p, 0, 2 / 3.0), meshtest::pt(c2), QX_REAL_IS_FLOAT ? 1e-5 : 1e-9));
    ASSERT_TRUE(valid(m));
    // Across cells that differ, each cell's new segment follows its own
    // cell's iso-curve.
    for (bool column : {true, false}) {
        SCOPED_TRACE(column ? "InsertU across a column of cells" : "InsertV across a row of cells");
        ArtObject* cells = cellsThatDiffer(column);
        AIRealPoint thirds[3][2] = {};
        for (int k = 0; k < 3; ++k)
            for (int n = 0; n < 2; ++n) {
                // Position (k + 1/3) / 3 or (k + 2/3) / 3 lies at a third of cell k, assuming the
                // three cells share the range evenly. For example, k = 1, n = 0 gives 4/9.
                const AIReal x = AIReal((k + (n + 1) / 3.0) / 3);
                ASSERT_EQ(mesh->EvalPoint(cells, column ? AIReal(0.4) : x, column ? x : AIReal(0.4), &thirds[k][n]),
                          kNoErr);
            }
        ASSERT_EQ((column ? mesh->InsertU : mesh->InsertV)(cells, AIReal(0.4), &index), kNoErr);
        ASSERT_TRUE(valid(cells));
        const double tol = QX_REAL_IS_FLOAT ? 1e-5 : 1e-9;
        for (int k = 0; k < 3; ++k) {
            // The new line's segment in cell k starts at its node on crossed line k.
            SIt seg = column ? segmentFrom(cells, 1, k, kAIMeshJAxis, kAIMeshAxisIncreasing)
                             : segmentFrom(cells, k, 1, kAIMeshIAxis, kAIMeshAxisIncreasing);
            const std::vector<Pt> q = points(seg);
            ASSERT_EQ(q.size(), 4u);
            for (int n = 0; n < 2; ++n)
                EXPECT_TRUE(near(bez(q, 0, (n + 1) / 3.0), meshtest::pt(thirds[k][n]), tol))
                    << "the new segment in cell " << k << " follows its own cell's iso-curve at " << n + 1 << "/3";
        }
    }
}

TEST_F(MeshEdit, RemovalLeavesNodesAsVerticesBetweenNodes) {
    ArtObject* m = grid(2, 2);
    splitInto(m, 1, 0, kAIMeshJAxis, 2);  // a vertex on I line 1: it goes with the line
    const HostColor c{kHostFourColor, {0.1, 0.2, 0.3, 0.4}};
    const AIRealPoint h = doctest::P(1.4, 1.1), p = doctest::P(1.05, 0.95);
    {
        VIt v = node(m, 1, 1);
        ASSERT_EQ(vx->SetColor(v, &c), kNoErr);
        ASSERT_EQ(vx->SetOpacity(v, 0.25), kNoErr);
        ASSERT_EQ(vx->SetPoint(v, &p), kNoErr);
        ASSERT_EQ(vx->SetTangent(v, 2, &h), kNoErr);  // I+
        ASSERT_EQ(vx->SetSmooth(v, 2, 1), kNoErr);
        ASSERT_EQ(vx->SetSmooth(v, 3, 1), kNoErr);  // J+: goes with the line
        Sel s = selection(m);
        ASSERT_EQ(sel->SelectVertex(s, v, 1), kNoErr);
    }
    VIt v = node(m, 1, 1);
    ASSERT_EQ(mesh->DeleteGridLine(m, 1, AIReal(0.5)), kNoErr);
    ASSERT_TRUE(valid(m));
    ai::int32 I = 0, J = 0;
    ASSERT_EQ(mesh->GetSize(m, &I, &J), kNoErr);
    EXPECT_EQ(I, 1);
    EXPECT_EQ(J, 2);
    EXPECT_EQ(vertexWalk(m).size(), 6u + 3u);  // 6 nodes and the old nodes of I line 1
    EXPECT_FALSE(vx->IsNode(v));
    EXPECT_EQ(vx->CountSegments(v), 2);
    // On its J line the old node keeps an I- segment (index 0) and an I+ segment (index 1). Its J
    // segments belonged to the removed line.
    EXPECT_EQ(vx->GetSegmentIndex(v, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
    EXPECT_EQ(vx->GetSegmentIndex(v, kAIMeshJAxis, kAIMeshAxisIncreasing), -1);
    EXPECT_TRUE(near(position(v), meshtest::pt(p)));
    // The vertex keeps the removed line's u, 0.5, and its own v, 0.5.
    EXPECT_EQ(uv(v), UV(0.5, 0.5));
    HostColor got{};
    AIReal op = 0;
    AIRealPoint hh{};
    ASSERT_EQ(vx->GetColor(v, &got), kNoErr);
    ASSERT_EQ(vx->GetOpacity(v, &op), kNoErr);
    ASSERT_EQ(vx->GetTangent(v, 1, &hh), kNoErr);
    EXPECT_EQ(got.kind, c.kind);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got.c[k], c.c[k]);
    EXPECT_EQ(op, AIReal(0.25));
    // The old I+ handle, smooth flag, colour, opacity and selection all stay with the vertex. The
    // J+ smooth flag went with the line.
    EXPECT_TRUE(near(meshtest::pt(hh), meshtest::pt(h)));
    EXPECT_FALSE(vx->GetSmooth(v, 0));
    EXPECT_TRUE(vx->GetSmooth(v, 1));
    Sel s = selection(m);
    EXPECT_TRUE(sel->ContainsVertex(s, v));
    // Lines are named in index space: I line 1 is now the old I line 2.
    AIReal u = 0;
    ASSERT_EQ(mesh->GetU(m, 1, &u), kNoErr);
    EXPECT_EQ(u, 1);
    ASSERT_EQ(mesh->DeleteGridLine(m, AIReal(0.5), 1), kNoErr);
    ASSERT_TRUE(valid(m));
    EXPECT_EQ(vertexWalk(m).size(), 4u + 3u + 1u);
}

// Refused calls answer non-zero, write nothing and change nothing.
TEST_F(MeshEdit, RefusedArgumentsChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    ArtObject* m = grid(2, 2);
    splitInto(m, 0, 0, kAIMeshIAxis, 2);
    VIt corner = node(m, 0, 0), inner = node(m, 1, 1);
    SIt s = segmentFrom(m, 0, 1, kAIMeshIAxis, kAIMeshAxisIncreasing);
    ASSERT_EQ(sg->InsertKnots(s, 0, 2), kNoErr);
    // This segment from node (1, 1) ends at a node, so there is no vertex between nodes that Join
    // could remove.
    SIt toNode = segmentFrom(m, 1, 1, kAIMeshIAxis, kAIMeshAxisIncreasing);
    Sel selection = this->selection(m);
    AIMeshVertexIterator vOut = nullptr;
    AIMeshSegmentIterator sOut = nullptr;
    // Sentinel values (-7, null) in every output. Any write by a refused call would change one of
    // them.
    AIRealPoint pOut = doctest::P(-7, -7);
    AIReal rOut = -7;
    ai::int32 iOut = -7;
    HostColor cOut{kHostThreeColor, {-7, -7, -7, -7}};
    // Kind 3 lies outside the colour kinds used here. The NaN colour and NaN point test value
    // checks rather than range checks.
    const HostColor badKind{HostColorKind(3), {0, 0, 0, 0}}, nanColor{kHostGrayColor, {AIReal(nan), 0, 0, 0}};
    const AIRealPoint nanPoint = doctest::P(nan, 0), ok = doctest::P(1, 1);
    struct Case {
        const char* what;
        std::function<AIErr()> call;
    };
    const Case cases[] = {
        {"GetNode -1", [&] { return mesh->GetNode(m, -1, 0, &vOut); }},
        {"GetNode I+1", [&] { return mesh->GetNode(m, 3, 0, &vOut); }},
        {"GetNode J+1", [&] { return mesh->GetNode(m, 0, 3, &vOut); }},
        {"GetU -1", [&] { return mesh->GetU(m, -1, &rOut); }},
        {"GetV J+1", [&] { return mesh->GetV(m, 3, &rOut); }},
        {"InitCartesian 0", [&] { return mesh->InitCartesian(m, 0, 2); }},
        {"InitCartesian -1", [&] { return mesh->InitCartesian(m, 2, -1); }},
        {"InitCartesian huge", [&] { return mesh->InitCartesian(m, 100000, 100000); }},
        {"InsertU 0", [&] { return mesh->InsertU(m, 0, &iOut); }},
        {"InsertU 1", [&] { return mesh->InsertU(m, 1, &iOut); }},
        {"InsertU I", [&] { return mesh->InsertU(m, 2, &iOut); }},
        {"InsertU beyond", [&] { return mesh->InsertU(m, AIReal(2.5), &iOut); }},
        {"InsertU negative", [&] { return mesh->InsertU(m, AIReal(-0.5), &iOut); }},
        {"InsertU NaN", [&] { return mesh->InsertU(m, AIReal(nan), &iOut); }},
        {"InsertV inf", [&] { return mesh->InsertV(m, AIReal(inf), &iOut); }},
        {"Delete both integers", [&] { return mesh->DeleteGridLine(m, 1, 1); }},
        {"Delete neither", [&] { return mesh->DeleteGridLine(m, AIReal(0.5), AIReal(0.5)); }},
        {"Delete border line", [&] { return mesh->DeleteGridLine(m, 0, AIReal(0.5)); }},
        {"Delete last line", [&] { return mesh->DeleteGridLine(m, 2, AIReal(0.5)); }},
        {"Delete crossing outside", [&] { return mesh->DeleteGridLine(m, 1, AIReal(2.5)); }},
        {"Delete NaN", [&] { return mesh->DeleteGridLine(m, 1, AIReal(nan)); }},
        {"EvalPoint outside", [&] { return mesh->EvalPoint(m, AIReal(1.5), 0, &pOut); }},
        {"EvalColor NaN", [&] { return mesh->EvalColor(m, AIReal(nan), 0, &cOut); }},
        {"GetSegment 2 of a corner", [&] { return vx->GetSegment(corner, 2, &sOut); }},
        {"GetTangent 4", [&] { return vx->GetTangent(inner, 4, &pOut); }},
        {"SetTangent -1", [&] { return vx->SetTangent(inner, -1, &ok); }},
        {"SetTangent NaN", [&] { return vx->SetTangent(inner, 0, &nanPoint); }},
        {"SetSmooth 2 of a corner", [&] { return vx->SetSmooth(corner, 2, 1); }},
        {"SetPoint NaN", [&] { return vx->SetPoint(inner, &nanPoint); }},
        {"SetPoint null", [&] { return vx->SetPoint(inner, nullptr); }},
        {"SetOpacity 1.5", [&] { return vx->SetOpacity(inner, AIReal(1.5)); }},
        {"SetOpacity -0.1", [&] { return vx->SetOpacity(inner, AIReal(-0.1)); }},
        {"SetOpacity NaN", [&] { return vx->SetOpacity(inner, AIReal(nan)); }},
        {"SetColor kind 3", [&] { return vx->SetColor(inner, &badKind); }},
        {"SetColor NaN", [&] { return vx->SetColor(inner, &nanColor); }},
        {"GetPoints -1", [&] { return sg->GetPoints(s, -1, &pOut); }},
        {"GetPoints count", [&] { return sg->GetPoints(s, 10, &pOut); }},
        {"SetPoints count", [&] { return sg->SetPoints(s, 10, &ok); }},
        {"InsertKnots count -1", [&] { return sg->InsertKnots(s, 0, -1); }},
        {"InsertKnots at -1", [&] { return sg->InsertKnots(s, -1, 1); }},
        {"InsertKnots at m+1", [&] { return sg->InsertKnots(s, 3, 1); }},
        {"DeleteKnots past the end", [&] { return sg->DeleteKnots(s, 1, 2); }},
        {"DeleteKnots count -1", [&] { return sg->DeleteKnots(s, 0, -1); }},
        {"DeleteKnots at -1", [&] { return sg->DeleteKnots(s, -1, 1); }},
        {"Split -1", [&] { return sg->Split(s, -1); }},
        {"Split m", [&] { return sg->Split(s, 2); }},
        {"Join at a node", [&] { return sg->Join(toNode, &iOut); }},
        {"SetStartControl null", [&] { return sg->SetStartControl(s, nullptr, &ok); }},
        {"SelectVertex of another mesh", [&] {
             ArtObject* other = grid(1, 1, "other");
             VIt o = node(other, 0, 0);
             return sel->SelectVertex(selection, o, 1);
         }},
    };
    // Around each refused call, the loop checks four things: the mesh dump, the number of open
    // iterators, each output sentinel, and that the call returns an error.
    for (const Case& c : cases) {
        const std::string before = meshtest::dumpMesh(model(m));
        const int iterators = qxh::watch().open["iterator"];
        EXPECT_NE(c.call(), kNoErr) << c.what;
        EXPECT_EQ(meshtest::dumpMesh(model(m)), before) << c.what;
        EXPECT_EQ(qxh::watch().open["iterator"], iterators) << c.what;
        EXPECT_EQ(vOut, nullptr) << c.what;
        EXPECT_EQ(sOut, nullptr) << c.what;
        EXPECT_EQ(pOut.h, -7) << c.what;
        EXPECT_EQ(rOut, -7) << c.what;
        EXPECT_EQ(iOut, -7) << c.what;
        EXPECT_EQ(cOut.c[0], -7) << c.what;
    }
    // No misuse of the host may have been recorded across all the refused calls.
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

}  // namespace

namespace {

// A line whose new points would not be finite is refused like a bad
// argument: the mesh keeps its shape and its invariants, nothing infinite is
// stored. Both meshes are 1 x 1 with straight sides unless given.
TEST_F(MeshEdit, InsertingALineWithPointsPastTheLargestDoubleChangesNothing) {
    struct Case {
        const char* what;
        const char* grid;
    };
    // The largest double is about 1.797e308, so any difference between two coordinates of ±1.7e308
    // overflows to infinity.
    const Case cases[] = {
        // The cell spans more than the largest double: the iso-curve's
        // controls overflow.
        {"cell wider than the largest double",
         R"({"I": 1, "J": 1, "nodes": [{"p": [-1.7e308, -1.7e308]}, {"p": [1.7e308, -1.7e308]},
             {"p": [-1.7e308, 1.7e308]}, {"p": [1.7e308, 1.7e308]}],
             "jLines": [[{"segments": [{"points": [[-5e307, -1.7e308], [5e307, -1.7e308]]}]}],
                        [{"segments": [{"points": [[-5e307, 1.7e308], [5e307, 1.7e308]]}]}]],
             "iLines": [[{"segments": [{"points": [[-1.7e308, -5e307], [-1.7e308, 5e307]]}]}],
                        [{"segments": [{"points": [[1.7e308, -5e307], [1.7e308, 5e307]]}]}]]})"},
        // Two controls of one side further apart than the largest double:
        // the cut of that side overflows.
        {"controls further apart than the largest double",
         R"({"I": 1, "J": 1, "nodes": [{"p": [0, 0]}, {"p": [1, 0]}, {"p": [0, 1]}, {"p": [1, 1]}],
             "jLines": [[{"segments": [{"points": [[-1.7e308, 0], [1.7e308, 0]]}]}],
                        [{"segments": [{"points": [[-1.7e308, 1], [1.7e308, 1]]}]}]],
             "iLines": [[{"segments": [{"points": [[0, -1.7e308], [0, 1.7e308]]}]}],
                        [{"segments": [{"points": [[1, -1.7e308], [1, 1.7e308]]}]}]]})"},
    };
    for (const Case& c : cases) {
        // The grid text is wrapped in a one-layer document holding a single mesh with id "m". A
        // non-empty error fails the load.
        auto error = qxh::loadDocumentText(std::string(R"({"layers": [{"children": [{"type": "mesh", "id": "m", "grid": )") +
                                           c.grid + "}]}]}");
        ASSERT_FALSE(error) << c.what << ": " << *error;
        ArtObject* m = qxh::findArtById("m");
        ASSERT_TRUE(m);
        const std::string before = meshtest::dumpMesh(model(m));
        ai::int32 index = -7;
        // Both InsertU and InsertV must be refused. `index` must keep its sentinel, and the dump
        // must stay the same.
        EXPECT_NE(mesh->InsertU(m, AIReal(0.5), &index), kNoErr) << c.what;
        EXPECT_NE(mesh->InsertV(m, AIReal(0.5), &index), kNoErr) << c.what;
        EXPECT_EQ(index, -7) << c.what;
        EXPECT_EQ(meshtest::dumpMesh(model(m)), before) << c.what;
        EXPECT_TRUE(valid(m)) << c.what;
    }
}

}  // namespace

namespace {

// Lines inserted and removed in any order, many along one axis, keep every
// node at its own indices: each GetNode (i, j) is the node at (u[i], v[j]),
// and the mesh holds its invariants after every step.
TEST_F(MeshEdit, NodesKeepTheirIndicesThroughManyLineInsertionsAndRemovals) {
    ArtObject* m = grid(2, 2);
    struct Step {
        // For 'U' and 'V', x is the line index. The crossing coordinate is 0.5, which is never a
        // line index.
        char what;  // 'u', 'v': insert at x; 'U', 'V': remove I or J line x
        double x;
    };
    // Starting from 2 x 2: the 9 'u' insertions and 4 'U' removals leave I = 2 + 9 - 4 = 7. The 4
    // 'v' insertions and 3 'V' removals leave J = 2 + 4 - 3 = 3.
    const Step steps[] = {{'u', 0.5}, {'u', 0.5}, {'u', 3.5}, {'v', 1.25}, {'u', 0.25}, {'U', 2},  {'V', 1},
                          {'u', 2.5}, {'v', 0.5}, {'v', 2.5}, {'U', 1},    {'U', 4},    {'u', 0.75}, {'V', 3},
                          {'u', 1.5}, {'u', 5.5}, {'u', 6.5}, {'v', 2.75}, {'U', 7},    {'V', 2}};
    for (const Step& s : steps) {
        ai::int32 index = -1;
        AIErr e = kNoErr;
        switch (s.what) {
        case 'u': e = mesh->InsertU(m, AIReal(s.x), &index); break;
        case 'v': e = mesh->InsertV(m, AIReal(s.x), &index); break;
        case 'U': e = mesh->DeleteGridLine(m, AIReal(s.x), AIReal(0.5)); break;
        default: e = mesh->DeleteGridLine(m, AIReal(0.5), AIReal(s.x)); break;
        }
        ASSERT_EQ(e, kNoErr) << s.what << " " << s.x;
        ASSERT_TRUE(valid(m)) << s.what << " " << s.x;
        // The model's u and v arrays hold the parameter of each grid line, indexed like GetNode.
        const qxh::Mesh& model = this->model(m);
        for (int j = 0; j <= model.J; ++j)
            for (int i = 0; i <= model.I; ++i) {
                // After each step, node (i, j) must sit at (u[i], v[j]). This checks that
                // inserting or removing a line renumbers the lines after it and nothing else.
                const UV at = uv(node(m, i, j));
                ASSERT_NEAR(at.first, model.u[size_t(i)], kTol) << s.what << " " << s.x << ": " << i << ", " << j;
                ASSERT_NEAR(at.second, model.v[size_t(j)], kTol) << s.what << " " << s.x << ": " << i << ", " << j;
            }
    }
    EXPECT_EQ(model(m).I, 7);
    EXPECT_EQ(model(m).J, 3);
}

}  // namespace
