// Iterators and selections as host objects: open counts, misuse, iterators
// left behind by edits, and fault injection on the mesh suites.
#include <functional>
#include <set>

#include "mesh_fixture.h"

namespace {

using meshtest::near;
using meshtest::Sel;
using meshtest::SIt;
using meshtest::VIt;
using qxh::Pt;

struct MeshHandles : meshtest::MeshTest {};

TEST_F(MeshHandles, EveryHandleIsCountedUntilReleased) {
    ArtObject* m = grid(1, 1);
    auto& open = qxh::watch().open;
    AIMeshVertexIterator v = nullptr, copy = nullptr, start = nullptr;
    AIMeshSegmentIterator s = nullptr, scopy = nullptr;
    AIMeshSelection selection = nullptr;
    ASSERT_EQ(mesh->GetNode(m, 0, 0, &v), kNoErr);
    ASSERT_EQ(vx->Copy(v, &copy), kNoErr);
    ASSERT_EQ(vx->GetSegment(v, 0, &s), kNoErr);
    ASSERT_EQ(sg->Copy(s, &scopy), kNoErr);
    ASSERT_EQ(sg->GetStart(s, &start), kNoErr);
    ASSERT_EQ(mesh->GetSelection(m, &selection), kNoErr);
    EXPECT_EQ(open["iterator"], 5);
    EXPECT_EQ(open["selection"], 1);
    EXPECT_TRUE(vx->IsEqual(v, copy));
    EXPECT_TRUE(vx->IsEqual(v, start));
    for (AIMeshVertexIterator h : {v, copy, start}) EXPECT_EQ(vx->Release(h), kNoErr);
    for (AIMeshSegmentIterator h : {s, scopy}) EXPECT_EQ(sg->Release(h), kNoErr);
    EXPECT_EQ(sel->Release(selection), kNoErr);
    EXPECT_EQ(open["iterator"], 0);
    EXPECT_EQ(open["selection"], 0);
    // Released, unknown or null handles.
    int fake = 0;
    AIRealPoint where{};
    const std::function<AIErr()> misuses[] = {
        [&] { return vx->Release(v); },
        [&] { return vx->Next(v); },
        [&] { return vx->GetPoint(v, &where); },
        [&] { return sg->Release(s); },
        [&] { return sg->Reverse(s); },
        [&] { return sel->Release(selection); },
        [&] { return sel->SelectVertex(selection, copy, 1); },
        [&] { return vx->Release(reinterpret_cast<AIMeshVertexIterator>(&fake)); },
        [&] { return sg->Next(reinterpret_cast<AIMeshSegmentIterator>(&fake)); },
        [&] { return sel->Release(reinterpret_cast<AIMeshSelection>(&fake)); },
    };
    for (const auto& call : misuses) {
        EXPECT_EQ(call(), kCantHappenErr);
        EXPECT_GE(takeMisuse(), 1);
    }
    // Direct answers on a released handle: misuse, and the safe answer.
    EXPECT_TRUE(vx->AtEnd(v));
    EXPECT_TRUE(sg->AtEnd(s));
    EXPECT_EQ(vx->GetSegmentIndex(v, kAIMeshIAxis, kAIMeshAxisIncreasing), -1);
    EXPECT_FALSE(sel->IsEmpty(selection));
    EXPECT_EQ(takeMisuse(), 4);
    // Null is a plain refusal.
    EXPECT_EQ(vx->Release(nullptr), kBadParameterErr);
    EXPECT_EQ(sg->Release(nullptr), kBadParameterErr);
    EXPECT_EQ(sel->Release(nullptr), kBadParameterErr);
    EXPECT_EQ(takeMisuse(), 0);
}

// Released handles go back to a pool: a long session's walks reuse a
// bounded set of objects, and a handle released a while ago (256 releases)
// is still recognised as released.
TEST_F(MeshHandles, ReleasedHandlesAreReusedOnlyAfterAWhile) {
    ArtObject* m = grid(2, 2);
    AIMeshVertexIterator first = nullptr;
    AIMeshSelection firstSelection = nullptr;
    ASSERT_EQ(mesh->GetStartVertex(m, &first), kNoErr);
    ASSERT_EQ(mesh->GetSelection(m, &firstSelection), kNoErr);
    ASSERT_EQ(vx->Release(first), kNoErr);
    ASSERT_EQ(sel->Release(firstSelection), kNoErr);
    std::set<const void*> seen;
    for (int k = 0; k < 256; ++k) {
        AIMeshVertexIterator v = nullptr;
        AIMeshSegmentIterator s = nullptr;
        AIMeshSelection selection = nullptr;
        ASSERT_EQ(mesh->GetStartVertex(m, &v), kNoErr);
        ASSERT_EQ(vx->GetSegment(v, 0, &s), kNoErr);
        ASSERT_EQ(mesh->GetSelection(m, &selection), kNoErr);
        EXPECT_NE(static_cast<const void*>(v), static_cast<const void*>(first));
        seen.insert(v);
        EXPECT_EQ(vx->Release(v), kNoErr);
        EXPECT_EQ(sg->Release(s), kNoErr);
        EXPECT_EQ(sel->Release(selection), kNoErr);
    }
    AIRealPoint where{};
    EXPECT_EQ(vx->GetPoint(first, &where), kCantHappenErr);
    EXPECT_EQ(sel->Release(firstSelection), kCantHappenErr);
    ASSERT_EQ(qxh::watch().misuse.size(), 2u);
    EXPECT_EQ(qxh::watch().misuse[0].what, "released vertex iterator");
    EXPECT_EQ(qxh::watch().misuse[1].what, "released selection");
    qxh::watch().misuse.clear();
    for (int k = 0; k < 10000; ++k) {
        AIMeshVertexIterator v = nullptr;
        ASSERT_EQ(mesh->GetStartVertex(m, &v), kNoErr);
        seen.insert(v);
        ASSERT_EQ(vx->Release(v), kNoErr);
    }
    EXPECT_LE(seen.size(), 300u);
    EXPECT_EQ(qxh::watch().open["iterator"], 0);
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

TEST_F(MeshHandles, IteratorsOfDisposedArtMayOnlyBeReleased) {
    ArtObject* m = grid(1, 1);
    AIMeshVertexIterator v = nullptr;
    AIMeshSegmentIterator s = nullptr;
    AIMeshSelection selection = nullptr;
    ASSERT_EQ(mesh->GetNode(m, 0, 0, &v), kNoErr);
    ASSERT_EQ(vx->GetSegment(v, 0, &s), kNoErr);
    ASSERT_EQ(mesh->GetSelection(m, &selection), kNoErr);
    ASSERT_EQ(art->DisposeArt(m), kNoErr);
    // The record stays, so its handles are still known, but its mesh is
    // given back at once: the calls below must not need it.
    EXPECT_EQ(m->mesh, nullptr);
    AIRealPoint p{};
    EXPECT_EQ(vx->GetPoint(v, &p), kCantHappenErr);
    EXPECT_EQ(sg->Next(s), kCantHappenErr);
    EXPECT_TRUE(vx->AtEnd(v));
    EXPECT_FALSE(sel->IsFull(selection));
    AIMeshVertexIterator other = nullptr;
    EXPECT_EQ(mesh->GetNode(m, 0, 0, &other), kCantHappenErr);
    EXPECT_EQ(takeMisuse(), 5);
    EXPECT_EQ(vx->Release(v), kNoErr);
    EXPECT_EQ(sg->Release(s), kNoErr);
    EXPECT_EQ(sel->Release(selection), kNoErr);
    EXPECT_EQ(takeMisuse(), 0);
}

// A vertex iterator whose vertex was joined away keeps its place in the
// walk; anything but stepping, at-end and release answers non-zero.
TEST_F(MeshHandles, AnIteratorOnAJoinedVertexKeepsItsPlace) {
    ArtObject* m = grid(2, 1);
    splitInto(m, 0, 0, kAIMeshIAxis, 3);  // vertices at u 1/6 and 1/3 on J line 0
    VIt v = vit();
    ASSERT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
    for (int k = 0; k < 6; ++k) ASSERT_EQ(vx->Next(v), kNoErr);  // past the six nodes
    VIt second = vit();
    ASSERT_EQ(vx->Copy(v, second.out()), kNoErr);
    ASSERT_EQ(vx->Next(second), kNoErr);
    SIt s = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
    ai::int32 knot = -1;
    ASSERT_EQ(sg->Join(s, &knot), kNoErr);  // v's vertex becomes a knot
    EXPECT_FALSE(vx->AtEnd(v));
    AIRealPoint p = doctest::P(-1, -1);
    EXPECT_EQ(vx->GetPoint(v, &p), kBadParameterErr);
    EXPECT_EQ(p.h, -1);
    EXPECT_EQ(vx->CountSegments(v), 0);
    EXPECT_FALSE(vx->IsEqual(v, v));
    EXPECT_EQ(vx->NextI(v), kBadParameterErr);
    ASSERT_EQ(vx->Next(v), kNoErr);
    EXPECT_TRUE(vx->IsEqual(v, second));
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

// Its place holds while the walk around it changes: when the vertex that
// followed it is joined away too and a split brings a new vertex in at the
// same (u, v), stepping goes to the new vertex, and from there on to the end.
TEST_F(MeshHandles, AJoinedVertexsPlaceSurvivesLaterJoinsAndSplits) {
    ArtObject* m = grid(2, 1);
    splitInto(m, 0, 0, kAIMeshIAxis, 3);  // A at u 1/6, B at u 1/3 on J line 0
    splitInto(m, 0, 0, kAIMeshJAxis, 2);  // C at v 1/2 on I line 0, walked after them
    VIt a = vit();
    ASSERT_EQ(mesh->GetStartVertex(m, a.out()), kNoErr);
    for (int k = 0; k < 6; ++k) ASSERT_EQ(vx->Next(a), kNoErr);  // past the six nodes
    SIt s = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
    ai::int32 knot = -1;
    ASSERT_EQ(sg->Join(s, &knot), kNoErr);  // A goes
    ASSERT_EQ(sg->Join(s, &knot), kNoErr);  // then B
    ASSERT_EQ(sg->Split(s, 0), kNoErr);     // a new vertex at A's (u, v)
    ASSERT_TRUE(valid(m));
    EXPECT_EQ(vertexWalk(m).size(), 8u);
    // (u, v) cross as host reals: floats in the CS6 build.
    ASSERT_EQ(vx->Next(a), kNoErr);
    EXPECT_NEAR(uv(a).first, 1.0 / 6, 1e-6);
    EXPECT_EQ(uv(a).second, 0.0);
    ASSERT_EQ(vx->Next(a), kNoErr);
    EXPECT_EQ(uv(a), std::make_pair(0.0, 0.5));
    ASSERT_EQ(vx->Next(a), kNoErr);
    EXPECT_TRUE(vx->AtEnd(a));
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

// A segment iterator whose segment another call split or merged may only be
// released or stepped.
TEST_F(MeshHandles, ASegmentIteratorLeftBehindMayOnlyStep) {
    ArtObject* m = grid(2, 1);
    SIt s = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
    ASSERT_EQ(sg->InsertKnots(s, 0, 1), kNoErr);
    SIt other = sit();
    ASSERT_EQ(sg->Copy(s, other.out()), kNoErr);
    ASSERT_EQ(sg->Split(s, 0), kNoErr);
    EXPECT_EQ(sg->CountKnots(other), 0);
    AIRealPoint p = doctest::P(-1, -1);
    EXPECT_EQ(sg->GetPoints(other, 0, &p), kBadParameterErr);
    EXPECT_EQ(p.h, -1);
    EXPECT_EQ(sg->Reverse(other), kBadParameterErr);
    EXPECT_EQ(sg->Split(other, 0), kBadParameterErr);
    EXPECT_FALSE(sg->AtEnd(other));
    ASSERT_EQ(sg->NextOnAxis(other), kNoErr);  // from the part it held: (0,0)..(0.5,0)
    EXPECT_TRUE(near(points(other).front(), Pt{0.5, 0}));
    // Merged away: stepping goes on from the merged segment.
    SIt merged = sit();
    ASSERT_EQ(sg->Copy(other, merged.out()), kNoErr);  // (0.5,0)..(1,0)
    ai::int32 knot = -1;
    ASSERT_EQ(sg->Join(s, &knot), kNoErr);
    EXPECT_EQ(sg->CountPoints(merged), 0);
    ASSERT_EQ(sg->Next(merged), kNoErr);
    EXPECT_TRUE(near(points(merged).front(), Pt{1, 0}));
    EXPECT_TRUE(near(points(merged).back(), Pt{2, 0}));
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

TEST_F(MeshHandles, SelectionsAreLiveViews) {
    ArtObject* m = grid(1, 1);
    Sel a = selection(m), b = selection(m);
    VIt v = node(m, 1, 0);
    EXPECT_TRUE(sel->IsEmpty(a));
    ASSERT_EQ(sel->SelectVertex(a, v, 1), kNoErr);
    EXPECT_TRUE(sel->ContainsVertex(b, v));
    EXPECT_FALSE(sel->IsEmpty(b));
    EXPECT_FALSE(sel->IsFull(b));
    ASSERT_EQ(art->SetArtUserAttr(m, kArtSelected, kArtSelected), kNoErr);
    EXPECT_TRUE(sel->IsFull(a));
    ASSERT_EQ(sel->SelectVertex(b, v, 0), kNoErr);
    EXPECT_FALSE(sel->ContainsVertex(a, v));
    EXPECT_FALSE(sel->IsFull(a));
    // A new grid: every old iterator is left behind, nothing is selected.
    ASSERT_EQ(mesh->InitCartesian(m, 2, 2), kNoErr);
    EXPECT_TRUE(sel->IsEmpty(a));
    EXPECT_TRUE(vx->AtEnd(v));
    AIRealPoint p{};
    EXPECT_EQ(vx->GetPoint(v, &p), kBadParameterErr);
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

// A failed call (fault injection) answers the code, writes nothing, hands out
// nothing and changes nothing.
TEST_F(MeshHandles, AFailedCallChangesNothing) {
    ArtObject* m = grid(2, 2);
    splitInto(m, 0, 0, kAIMeshIAxis, 2);
    VIt v = node(m, 1, 1);
    VIt between = node(m, 0, 0);
    ASSERT_EQ(vx->NextI(between), kNoErr);
    SIt s = segmentFrom(m, 0, 1, kAIMeshIAxis, kAIMeshAxisIncreasing);
    ASSERT_EQ(sg->InsertKnots(s, 0, 1), kNoErr);
    SIt toBetween = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
    Sel selection = this->selection(m);
    AIMeshVertexIterator vOut = nullptr;
    AIMeshSegmentIterator sOut = nullptr;
    AIMeshSelection selOut = nullptr;
    ai::int32 iOut = -7;
    const AIRealPoint p = doctest::P(3, 3);
    const HostColor c{kHostThreeColor, {1, 0, 0, 0}};
    struct Case {
        const char* fn;
        std::function<AIErr()> call;
    };
    const Case cases[] = {
        {"Mesh.InitCartesian", [&] { return mesh->InitCartesian(m, 1, 1); }},
        {"Mesh.GetSelection", [&] { return mesh->GetSelection(m, &selOut); }},
        {"Mesh.GetNode", [&] { return mesh->GetNode(m, 0, 0, &vOut); }},
        {"Mesh.GetStartVertex", [&] { return mesh->GetStartVertex(m, &vOut); }},
        {"Mesh.GetStartSegment", [&] { return mesh->GetStartSegment(m, &sOut); }},
        {"Mesh.InsertU", [&] { return mesh->InsertU(m, AIReal(0.5), &iOut); }},
        {"Mesh.InsertV", [&] { return mesh->InsertV(m, AIReal(1.5), &iOut); }},
        {"Mesh.DeleteGridLine", [&] { return mesh->DeleteGridLine(m, 1, AIReal(0.5)); }},
        {"MeshSelection.SelectVertex", [&] { return sel->SelectVertex(selection, v, 1); }},
        {"MeshVertex.Copy", [&] { return vx->Copy(v, &vOut); }},
        {"MeshVertex.Next", [&] { return vx->Next(v); }},
        {"MeshVertex.NextI", [&] { return vx->NextI(v); }},
        {"MeshVertex.NextJ", [&] { return vx->NextJ(v); }},
        {"MeshVertex.GetSegment", [&] { return vx->GetSegment(v, 0, &sOut); }},
        {"MeshVertex.SetPoint", [&] { return vx->SetPoint(v, &p); }},
        {"MeshVertex.SetColor", [&] { return vx->SetColor(v, &c); }},
        {"MeshVertex.SetOpacity", [&] { return vx->SetOpacity(v, 0); }},
        {"MeshVertex.SetTangent", [&] { return vx->SetTangent(v, 1, &p); }},
        {"MeshVertex.SetSmooth", [&] { return vx->SetSmooth(v, 1, 1); }},
        {"MeshSegment.Copy", [&] { return sg->Copy(s, &sOut); }},
        {"MeshSegment.Next", [&] { return sg->Next(s); }},
        {"MeshSegment.NextOnAxis", [&] { return sg->NextOnAxis(s); }},
        {"MeshSegment.Reverse", [&] { return sg->Reverse(s); }},
        {"MeshSegment.InsertKnots", [&] { return sg->InsertKnots(s, 0, 2); }},
        {"MeshSegment.DeleteKnots", [&] { return sg->DeleteKnots(s, 0, 1); }},
        {"MeshSegment.SetPoints", [&] { return sg->SetPoints(s, 1, &p); }},
        {"MeshSegment.GetStart", [&] { return sg->GetStart(s, &vOut); }},
        {"MeshSegment.GetEnd", [&] { return sg->GetEnd(s, &vOut); }},
        {"MeshSegment.Split", [&] { return sg->Split(s, 0); }},
        {"MeshSegment.Join", [&] { return sg->Join(toBetween, &iOut); }},
        {"MeshSegment.SetStartControl", [&] { return sg->SetStartControl(s, &p, &p); }},
        {"MeshVertex.Release", [&] { return vx->Release(v); }},
        {"MeshSegment.Release", [&] { return sg->Release(s); }},
        {"MeshSelection.Release", [&] { return sel->Release(selection); }},
    };
    // Where each iterator stands, as a string.
    auto where = [&] {
        std::string o;
        for (AIMeshSegmentIterator h : {s.h, toBetween.h}) {
            const std::vector<Pt> pts = points(h);
            o += std::to_string(pts.front().h) + "," + std::to_string(pts.front().v) + ";";
        }
        for (AIMeshVertexIterator h : {v.h, between.h}) {
            const Pt q = position(h);
            o += std::to_string(q.h) + "," + std::to_string(q.v) + ";";
        }
        return o;
    };
    for (const Case& k : cases) {
        const std::string before = meshtest::dumpMesh(model(m)) + where();
        const auto open = qxh::watch().open;
        qxh::watch().faults.failNth(k.fn, 1);
        EXPECT_EQ(k.call(), kFaultInjectedErr) << k.fn;
        EXPECT_EQ(qxh::watch().calls.back().fn, k.fn);
        EXPECT_EQ(meshtest::dumpMesh(model(m)) + where(), before) << k.fn;
        EXPECT_EQ(qxh::watch().open, open) << k.fn;
        EXPECT_EQ(vOut, nullptr) << k.fn;
        EXPECT_EQ(sOut, nullptr) << k.fn;
        EXPECT_EQ(selOut, nullptr) << k.fn;
        EXPECT_EQ(iOut, -7) << k.fn;
    }
    // Direct answers whose gate fails: a safe answer that ends any walk.
    qxh::watch().faults.failNth("MeshVertex.AtEnd", 1);
    EXPECT_TRUE(vx->AtEnd(v));
    qxh::watch().faults.failNth("MeshSegment.AtEnd", 1);
    EXPECT_TRUE(sg->AtEnd(s));
    qxh::watch().faults.failNth("MeshVertex.GetSegmentIndex", 1);
    EXPECT_EQ(vx->GetSegmentIndex(v, kAIMeshIAxis, kAIMeshAxisIncreasing), -1);
    qxh::watch().faults.failNth("MeshSegment.CountPoints", 1);
    EXPECT_EQ(sg->CountPoints(s), 0);
    qxh::watch().faults.failNth("MeshSelection.IsFull", 1);
    EXPECT_FALSE(sel->IsFull(selection));
    ASSERT_TRUE(valid(m));
}

}  // namespace
