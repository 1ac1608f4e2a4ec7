// What the mesh tests share: the four mesh suites, handles that release
// themselves, readers that go through the suites, and a dump of the model for
// "nothing changed" comparisons.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "doc_fixture.h"
#include "host/mesh/Mesh.h"

namespace meshtest {

// Host reals are floats in the CS6 build: values computed in double by the
// host come back rounded once.
constexpr double kTol = QX_REAL_IS_FLOAT ? 2e-6 : 1e-12;

inline qxh::Pt pt(const AIRealPoint& p) { return qxh::Pt{double(p.h), double(p.v)}; }

inline ::testing::AssertionResult near(const qxh::Pt& a, const qxh::Pt& b, double tol = kTol) {
    if (std::fabs(a.h - b.h) <= tol && std::fabs(a.v - b.v) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.h << ", " << a.v << ") vs (" << b.h << ", " << b.v << ")";
}

// Self-releasing handles; `out()` for the call that hands one out.
template <class H, class S>
struct Owned {
    const S* suite;
    H h = nullptr;
    explicit Owned(const S* s) : suite(s) {}
    Owned(Owned&& o) noexcept : suite(o.suite), h(o.h) { o.h = nullptr; }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }
    void reset() {
        if (h) suite->Release(h);
        h = nullptr;
    }
    H* out() {
        reset();
        return &h;
    }
    operator H() const { return h; }
};
using VIt = Owned<AIMeshVertexIterator, AIMeshVertexIteratorSuite>;
using SIt = Owned<AIMeshSegmentIterator, AIMeshSegmentIteratorSuite>;
using Sel = Owned<AIMeshSelection, AIMeshSelectionSuite>;

// Every live vertex in walk order and every live segment in walk order, with
// everything an edit could change, at full precision.
inline std::string dumpMesh(const qxh::Mesh& m) {
    std::string o;
    char buf[200];
    auto num = [&](double x) {
        std::snprintf(buf, sizeof buf, "%.17g ", x);
        o += buf;
    };
    o += "grid " + std::to_string(m.I) + "x" + std::to_string(m.J) + " u ";
    for (double x : m.u) num(x);
    o += "v ";
    for (double x : m.v) num(x);
    o += "\n";
    if (!qxh::hasGrid(m)) return o;
    for (qxh::VertexId x = qxh::firstVertex(m); x != qxh::kNone; x = qxh::nextVertex(m, x)) {
        const qxh::MeshVertex& vx = m.verts[size_t(x)];
        o += vx.node ? "node " : "vertex ";
        num(vx.p.h), num(vx.p.v), num(vx.u), num(vx.v), num(vx.opacity);
        o += "c" + std::to_string(vx.color.kind) + " ";
        for (double c : vx.color.c) num(c);
        for (int d = 0; d < 4; ++d) o += vx.seg[size_t(d)] == qxh::kNone ? "-" : vx.smooth[size_t(d)] ? "S" : "s";
        o += vx.selected ? " sel\n" : "\n";
    }
    for (qxh::SegmentId s = qxh::firstSegment(m); s != qxh::kNone; s = qxh::nextSegment(m, s)) {
        o += "seg ";
        for (const qxh::Pt& p : m.segs[size_t(s)].pts) num(p.h), num(p.v);
        o += "\n";
    }
    return o;
}

struct MeshTest : doctest::DocTest {
    const AIMeshSuite* mesh = nullptr;
    const AIMeshSelectionSuite* sel = nullptr;
    const AIMeshVertexIteratorSuite* vx = nullptr;
    const AIMeshSegmentIteratorSuite* sg = nullptr;

    void SetUp() override {
        DocTest::SetUp();
        mesh = doctest::offered<AIMeshSuite>(kAIMeshSuite);
        sel = doctest::offered<AIMeshSelectionSuite>(kAIMeshSelectionSuite);
        vx = doctest::offered<AIMeshVertexIteratorSuite>(kAIMeshVertexIteratorSuite);
        sg = doctest::offered<AIMeshSegmentIteratorSuite>(kAIMeshSegmentIteratorSuite);
        ASSERT_TRUE(mesh && sel && vx && sg);
    }

    void TearDown() override {
        EXPECT_EQ(qxh::watch().open["iterator"], 0);
        EXPECT_EQ(qxh::watch().open["selection"], 0);
        DocTest::TearDown();
    }

    VIt vit() { return VIt(vx); }
    SIt sit() { return SIt(sg); }
    Sel selection(ArtObject* m) {
        Sel s(sel);
        EXPECT_EQ(mesh->GetSelection(m, s.out()), kNoErr);
        return s;
    }

    // A new mesh art above everything with a fresh I x J grid.
    ArtObject* grid(int I, int J, const char* name = "m") {
        ArtObject* m = make(kMeshArt, kPlaceAboveAll, nullptr, name);
        EXPECT_EQ(mesh->InitCartesian(m, I, J), kNoErr);
        return m;
    }

    static const qxh::Mesh& model(const ArtObject* m) { return *m->mesh; }

    static ::testing::AssertionResult valid(const ArtObject* m) {
        std::string why;
        if (qxh::checkMeshInvariants(*m->mesh, &why)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }

    VIt node(ArtObject* m, int i, int j) {
        VIt v(vx);
        EXPECT_EQ(mesh->GetNode(m, i, j, v.out()), kNoErr) << i << "," << j;
        return v;
    }

    // Segment k of a vertex.
    SIt segment(AIMeshVertexIterator v, int k) {
        SIt s(sg);
        EXPECT_EQ(vx->GetSegment(v, k, s.out()), kNoErr) << k;
        return s;
    }

    // The segment from node (i, j) in direction d.
    SIt segmentFrom(ArtObject* m, int i, int j, AIMeshAxis axis, AIMeshAxisSense sense) {
        VIt v = node(m, i, j);
        const int k = vx->GetSegmentIndex(v, axis, sense);
        EXPECT_GE(k, 0);
        return segment(v, k);
    }

    qxh::Pt position(AIMeshVertexIterator v) {
        AIRealPoint p{};
        EXPECT_EQ(vx->GetPoint(v, &p), kNoErr);
        return pt(p);
    }

    std::pair<double, double> uv(AIMeshVertexIterator v) {
        AIReal u = -1, w = -1;
        EXPECT_EQ(vx->GetUV(v, &u, &w), kNoErr);
        return {double(u), double(w)};
    }

    std::vector<qxh::Pt> points(AIMeshSegmentIterator s) {
        std::vector<qxh::Pt> out;
        const int n = sg->CountPoints(s);
        for (int k = 0; k < n; ++k) {
            AIRealPoint p{};
            EXPECT_EQ(sg->GetPoints(s, k, &p), kNoErr);
            out.push_back(pt(p));
        }
        return out;
    }

    void setPoints(AIMeshSegmentIterator s, const std::vector<qxh::Pt>& pts) {
        ASSERT_EQ(sg->CountPoints(s), int(pts.size()));
        for (size_t k = 0; k < pts.size(); ++k) {
            const AIRealPoint p = doctest::P(pts[k].h, pts[k].v);
            ASSERT_EQ(sg->SetPoints(s, int(k), &p), kNoErr);
        }
    }

    // Splits the segment from node (i, j) in a direction into `parts` equal
    // parts (knots inserted, then split from the back); answers nothing.
    void splitInto(ArtObject* m, int i, int j, AIMeshAxis axis, int parts) {
        SIt s = segmentFrom(m, i, j, axis, kAIMeshAxisIncreasing);
        ASSERT_EQ(sg->InsertKnots(s, 0, parts - 1), kNoErr);
        for (int k = parts - 2; k >= 0; --k) ASSERT_EQ(sg->Split(s, k), kNoErr);
    }

    // (u, v) of every vertex in the mesh-wide walk.
    std::vector<std::pair<double, double>> vertexWalk(ArtObject* m) {
        std::vector<std::pair<double, double>> out;
        VIt v(vx);
        EXPECT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
        while (!vx->AtEnd(v)) {
            out.push_back(uv(v));
            EXPECT_EQ(vx->Next(v), kNoErr);
        }
        return out;
    }

    // Start and end points of every segment in the mesh-wide walk.
    std::vector<std::pair<qxh::Pt, qxh::Pt>> segmentWalk(ArtObject* m) {
        std::vector<std::pair<qxh::Pt, qxh::Pt>> out;
        SIt s(sg);
        EXPECT_EQ(mesh->GetStartSegment(m, s.out()), kNoErr);
        while (!sg->AtEnd(s)) {
            const std::vector<qxh::Pt> p = points(s);
            out.emplace_back(p.front(), p.back());
            EXPECT_EQ(sg->Next(s), kNoErr);
        }
        return out;
    }
};

}  // namespace meshtest
