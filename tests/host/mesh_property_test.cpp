// Long and random edit sequences: every invariant holds after every edit, a
// walk survives its own joins, and big meshes stay fast.
#include <chrono>
#include <random>

#include "mesh_fixture.h"

namespace {

using meshtest::Sel;
using meshtest::SIt;
using meshtest::VIt;
using UV = std::pair<double, double>;

struct MeshProperty : meshtest::MeshTest {
    // A fixed seed makes every run replay the same edit sequence, so a step number reported by
    // SCOPED_TRACE can be reproduced.
    std::mt19937 rng{20240611u};

    // Returns a uniform value in [0, n-1]. Callers must pass n of at least 1, because the
    // distribution's range would otherwise be empty.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    // Starts at the mesh's start vertex and steps Next n times, so n counts positions in walk
    // order and the cost grows with n. Failures are EXPECTs, so a bad step does not abort the test
    // here.
    VIt nthVertex(ArtObject* m, int n) {
        VIt v = vit();
        EXPECT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
        for (int k = 0; k < n; ++k) EXPECT_EQ(vx->Next(v), kNoErr);
        return v;
    }

    // Walks to the nth segment the same way, then reverses it half the time, so each edit sees
    // both orientations of an iterator.
    SIt nthSegment(ArtObject* m, int n) {
        SIt s = sit();
        EXPECT_EQ(mesh->GetStartSegment(m, s.out()), kNoErr);
        for (int k = 0; k < n; ++k) EXPECT_EQ(sg->Next(s), kNoErr);
        if (pick(2)) {
            EXPECT_EQ(sg->Reverse(s), kNoErr);
        }
        return s;
    }

    // Counts only segments whose alive flag is set, because the store can hold segments that are
    // no longer live. The segment walk must visit exactly these.
    int liveSegments(ArtObject* m) {
        int n = 0;
        for (const qxh::MeshSegment& s : model(m).segs) n += s.alive;
        return n;
    }
};

// Each step makes one random edit through the suites (now and then one that
// must be refused) and checks the model's invariants and the walks.
TEST_F(MeshProperty, RandomEditsKeepEveryInvariant) {
    ArtObject* m = grid(3, 2);
    Sel selection = this->selection(m);
    int refused = 0, done = 0;
    for (int step = 0; step < 600; ++step) {
        // mm is a reference, so after the edit it shows the new state. The dump taken on the next
        // line is the copy a refused edit is compared against.
        const qxh::Mesh& mm = model(m);
        // Counts are taken before the edit, so every pick below stays inside the mesh as it was.
        const int vertices = mm.liveVertices, segments = liveSegments(m);
        const std::string before = meshtest::dumpMesh(mm);
        AIErr e = kNoErr;
        bool mustRefuse = false;
        // Ops 0 to 10 are edits and op 11 (the default case) must be refused. That is about 1 step
        // in 12, roughly 50 of the 600, and case 5 adds the refused joins.
        const int op = pick(12);
        SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);
        switch (op) {
        case 0: {
            VIt v = nthVertex(m, pick(vertices));
            const AIRealPoint p = doctest::P(real(-1, 5), real(-1, 5));
            e = vx->SetPoint(v, &p);
            break;
        }
        case 1: {
            VIt v = nthVertex(m, pick(vertices));
            const AIRealPoint p = doctest::P(real(-1, 5), real(-1, 5));
            e = vx->SetTangent(v, pick(vx->CountSegments(v)), &p);
            break;
        }
        case 2: {
            SIt s = nthSegment(m, pick(segments));
            // Knots are only added while a segment has fewer than 6, which keeps segments small.
            // Up to 2 knots go in at a position from 0 to the knot count.
            if (sg->CountKnots(s) < 6) e = sg->InsertKnots(s, pick(sg->CountKnots(s) + 1), pick(3));
            break;
        }
        case 3: {
            SIt s = nthSegment(m, pick(segments));
            const int knots = sg->CountKnots(s);
            if (knots) {
                const int at = pick(knots);
                // The count ranges from 1 to knots - at, so the deleted run never goes past the
                // last knot.
                e = sg->DeleteKnots(s, at, 1 + pick(knots - at));
            }
            break;
        }
        case 4: {
            SIt s = nthSegment(m, pick(segments));
            if (sg->CountKnots(s)) e = sg->Split(s, pick(sg->CountKnots(s)));
            break;
        }
        case 5: {
            SIt s = nthSegment(m, pick(segments));
            VIt end = vit();
            ASSERT_EQ(sg->GetEnd(s, end.out()), kNoErr);
            // A join removes the segment's end vertex. It must be refused when that end is a node;
            // only a vertex between nodes can be joined away.
            mustRefuse = vx->IsNode(end);
            ai::int32 knot = -1;
            e = sg->Join(s, &knot);
            break;
        }
        case 6:
        case 7: {
            ai::int32 I = 0, J = 0, index = 0;
            ASSERT_EQ(mesh->GetSize(m, &I, &J), kNoErr);
            const int n = op == 6 ? I : J;
            // Lines stop being added on an axis once it has more than 7 cells. x lies strictly
            // inside cell pick(n), so the new line's index is that cell plus one: for example, x =
            // 2.3 gives index 3.
            if (n > 7) break;
            const double x = pick(n) + real(0.05, 0.95);
            e = op == 6 ? mesh->InsertU(m, AIReal(x), &index) : mesh->InsertV(m, AIReal(x), &index);
            if (!e) {
                EXPECT_EQ(index, int(x) + 1);
            }
            break;
        }
        case 8: {
            ai::int32 I = 0, J = 0;
            ASSERT_EQ(mesh->GetSize(m, &I, &J), kNoErr);
            // Deletes an interior line, at index 1 to I-1 or 1 to J-1, with a mid-cell coordinate
            // on the other axis. Border lines are never picked here.
            if (pick(2) && I > 1) e = mesh->DeleteGridLine(m, AIReal(1 + pick(I - 1)), AIReal(pick(J) + 0.5));
            else if (J > 1) e = mesh->DeleteGridLine(m, AIReal(pick(I) + 0.5), AIReal(1 + pick(J - 1)));
            break;
        }
        case 9: {
            VIt v = nthVertex(m, pick(vertices));
            e = sel->SelectVertex(selection, v, AIBoolean(pick(2)));
            break;
        }
        case 10: {
            SIt s = nthSegment(m, pick(segments));
            const AIRealPoint p = doctest::P(real(-1, 5), real(-1, 5));
            e = sg->SetPoints(s, pick(sg->CountPoints(s)), &p);
            break;
        }
        default: {
            // Something that must be refused.
            ai::int32 I = 0, J = 0, index = 0;
            ASSERT_EQ(mesh->GetSize(m, &I, &J), kNoErr);
            mustRefuse = true;
            switch (pick(4)) {
            case 0: e = mesh->InsertU(m, AIReal(I + 0.5), &index); break;
            case 1: e = mesh->InsertV(m, AIReal(pick(J + 1)), &index); break;
            case 2: e = mesh->DeleteGridLine(m, 0, AIReal(0.5)); break;
            default: {
                SIt s = nthSegment(m, pick(segments));
                e = sg->Split(s, sg->CountKnots(s));
            }
            }
        }
        }
        // A refused edit must leave the model exactly as it was, down to the dump.
        if (mustRefuse) {
            EXPECT_NE(e, kNoErr);
            EXPECT_EQ(meshtest::dumpMesh(mm), before);
            ++refused;
        } else {
            ASSERT_EQ(e, kNoErr);
            ++done;
        }
        // After every step both walks must visit each live vertex and segment exactly once, and
        // the call watcher must have logged no misuse.
        ASSERT_TRUE(valid(m));
        EXPECT_EQ(int(vertexWalk(m).size()), mm.liveVertices);
        EXPECT_EQ(int(segmentWalk(m).size()), liveSegments(m));
        EXPECT_TRUE(qxh::watch().misuse.empty());
        qxh::watch().clearLog();
    }
    // These minimums show that both the refused and the successful branches were really exercised.
    EXPECT_GT(refused, 50);
    EXPECT_GT(done, 400);
}

// A walk over all vertices that joins each vertex between nodes as it passes
// (segment 0, reversed, joined at its end) visits every vertex once and ends.
TEST_F(MeshProperty, AWalkSurvivesItsOwnJoins) {
    ArtObject* m = grid(3, 3);
    // Each I-axis cell edge is split into 1 + (i + j) % 3 parts. For example, i = 1 and j = 1
    // gives 3 parts.
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i < 3; ++i) splitInto(m, i, j, kAIMeshIAxis, 1 + (i + j) % 3);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j < 3; ++j) splitInto(m, i, j, kAIMeshJAxis, 1 + (i * j) % 3);
    ASSERT_EQ(mesh->DeleteGridLine(m, 2, AIReal(1.5)), kNoErr);  // nodes left between nodes
    ASSERT_TRUE(valid(m));
    // This is the order the walk must still follow while it removes the vertices it visits.
    const std::vector<UV> before = vertexWalk(m);
    std::vector<UV> seen;
    int joined = 0;
    VIt v = vit();
    ASSERT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
    while (!vx->AtEnd(v)) {
        seen.push_back(uv(v));
        // A vertex's segment 0 leads to its previous neighbour on the line. Reversed, its end is
        // the current vertex, so Join deletes the very vertex the walk sits on, and Next must
        // still move on from there.
        if (!vx->IsNode(v)) {
            SIt s = segment(v, 0);
            ASSERT_EQ(sg->Reverse(s), kNoErr);
            ai::int32 knot = -1;
            ASSERT_EQ(sg->Join(s, &knot), kNoErr);
            EXPECT_GE(knot, 0);
            ++joined;
        }
        ASSERT_EQ(vx->Next(v), kNoErr);
        // This guards against a walk that never ends once joins disturb it.
        ASSERT_LE(seen.size(), before.size());
    }
    EXPECT_EQ(seen, before);
    EXPECT_GT(joined, 15);
    ASSERT_TRUE(valid(m));
    // Only nodes remain. The 4 by 4 nodes of grid(3, 3) lose one deleted line's 4, leaving 12.
    EXPECT_EQ(vertexWalk(m).size(), size_t(3 * 4));
}

// Node lookup, selection and single-point edits do not grow with the mesh;
// walks, insertion and removal grow linearly: a big mesh stays quick.
TEST_F(MeshProperty, BigMeshesStayFast) {
    // Call logging is off, so the 40,000 suite calls below do not fill the log.
    qxh::watch().logCalls = false;
    const auto start = std::chrono::steady_clock::now();
    // A grid of 400 by 300 cells has 401 by 301 nodes, and the timer covers building it.
    ArtObject* m = grid(400, 300);
    ai::int32 index = 0;
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(mesh->InsertU(m, AIReal(10 * k + 0.5), &index), kNoErr);
        ASSERT_EQ(mesh->InsertV(m, AIReal(10 * k + 0.5), &index), kNoErr);
    }
    // Deleting 20 interior lines and inserting 40 lines in a mesh this size checks the linear cost
    // of insertion and removal.
    for (int k = 0; k < 20; ++k) ASSERT_EQ(mesh->DeleteGridLine(m, AIReal(5 + k), AIReal(0.5)), kNoErr);
    Sel s = selection(m);
    for (int k = 0; k < 20000; ++k) {
        // The loop cycles through nodes along the diagonal pattern k % 400, k % 300. Each pass
        // does one node lookup, one selection and one tangent edit, none of which may scale with
        // the mesh.
        VIt v = node(m, k % 400, k % 300);
        ASSERT_EQ(sel->SelectVertex(s, v, 1), kNoErr);
        const AIRealPoint p = doctest::P(k, k);
        ASSERT_EQ(vx->SetTangent(v, 0, &p), kNoErr);
    }
    EXPECT_EQ(vertexWalk(m).size(), size_t(model(m).liveVertices));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound is generous and covers the whole test, not only the loop.
    EXPECT_LT(seconds, 20.0);
    ASSERT_TRUE(valid(m));
}

}  // namespace
