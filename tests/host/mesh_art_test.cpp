// A mesh as art: duplicate, dispose, bounds, the selected attribute and
// matching selected meshes.
#include "mesh_fixture.h"

namespace {

using meshtest::kTol;
using meshtest::Sel;
using meshtest::SIt;
using meshtest::VIt;

struct MeshArt : meshtest::MeshTest {
    // A mesh with something of every kind to copy: knots, vertices between
    // nodes, a node left by a removed line, colours, opacities, smooth flags,
    // handles and a partial selection.
    ArtObject* busy() {
        ArtObject* m = grid(3, 2);
        splitInto(m, 0, 0, kAIMeshIAxis, 3);
        splitInto(m, 2, 1, kAIMeshJAxis, 2);
        EXPECT_EQ(mesh->DeleteGridLine(m, 1, AIReal(0.5)), kNoErr);
        ai::int32 index = 0;
        EXPECT_EQ(mesh->InsertV(m, AIReal(0.25), &index), kNoErr);
        SIt s = segmentFrom(m, 1, 2, kAIMeshIAxis, kAIMeshAxisIncreasing);
        EXPECT_EQ(sg->InsertKnots(s, 0, 2), kNoErr);
        const AIRealPoint k = doctest::P(1.7, 2.3);
        EXPECT_EQ(sg->SetPoints(s, 3, &k), kNoErr);
        VIt v = node(m, 1, 1);
        const HostColor c{kHostFourColor, {0.1, 0.2, 0.3, 0.4}};
        const AIRealPoint h = doctest::P(1.1, 0.9);
        EXPECT_EQ(vx->SetColor(v, &c), kNoErr);
        EXPECT_EQ(vx->SetOpacity(v, AIReal(0.3)), kNoErr);
        EXPECT_EQ(vx->SetSmooth(v, 1, 1), kNoErr);
        EXPECT_EQ(vx->SetTangent(v, 2, &h), kNoErr);
        Sel all = selection(m);
        EXPECT_EQ(sel->SelectVertex(all, v, 1), kNoErr);
        EXPECT_TRUE(valid(m));
        return m;
    }
};

TEST_F(MeshArt, DuplicateIsADeepIndependentUnselectedCopy) {
    ArtObject* m = busy();
    const std::string original = meshtest::dumpMesh(model(m));
    AIArtHandle copy = nullptr;
    ASSERT_EQ(art->DuplicateArt(m, kPlaceAbove, m, &copy), kNoErr);
    ASSERT_TRUE(copy && copy->mesh);
    ASSERT_TRUE(valid(copy));
    EXPECT_FALSE(copy->selected);
    Sel s = selection(copy);
    EXPECT_TRUE(sel->IsEmpty(s));
    // Everything but the selection is the same.
    std::string unselected = original;
    for (size_t at; (at = unselected.find(" sel\n")) != std::string::npos;) unselected.replace(at, 4, "");
    EXPECT_EQ(meshtest::dumpMesh(model(copy)), unselected);
    // Changing the copy leaves the original alone.
    ai::int32 index = 0;
    ASSERT_EQ(mesh->InsertU(copy, AIReal(0.5), &index), kNoErr);
    VIt v = node(copy, 0, 0);
    const AIRealPoint p = doctest::P(-3, -3);
    ASSERT_EQ(vx->SetPoint(v, &p), kNoErr);
    EXPECT_EQ(meshtest::dumpMesh(model(m)), original);
    EXPECT_TRUE(valid(m));
}

TEST_F(MeshArt, DisposeTakesTheMeshAway) {
    ArtObject* m = busy();
    ASSERT_EQ(art->DisposeArt(m), kNoErr);
    ai::int32 I = 0, J = 0;
    EXPECT_EQ(mesh->GetSize(m, &I, &J), kCantHappenErr);
    EXPECT_EQ(takeMisuse(), 1);
    EXPECT_TRUE(layer()->children.empty());
}

// Bounds are the tight box of the segments' curves, not of their controls.
TEST_F(MeshArt, BoundsAreTheTightCurveBox) {
    ArtObject* m = grid(1, 1);
    AIRealRect r{};
    ASSERT_EQ(art->GetArtBounds(m, &r), kNoErr);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.top, 1);
    {
        SIt bottom = segmentFrom(m, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
        setPoints(bottom, {{0, 0}, {0.25, -1}, {0.75, -1}, {1, 0}});  // dips to -0.75
        SIt right = segmentFrom(m, 1, 0, kAIMeshJAxis, kAIMeshAxisIncreasing);
        ASSERT_EQ(sg->InsertKnots(right, 0, 1), kNoErr);
        setPoints(right, {{1, 0}, {1, 0.1}, {1.2, 0.3}, {1.3, 0.5}, {1.4, 0.7}, {1, 0.9}, {1, 1}});
    }
    ASSERT_EQ(art->GetArtBounds(m, &r), kNoErr);
    EXPECT_NEAR(r.bottom, -0.75, kTol);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 1);
    // The knot's second piece (1.3, 0.5) (1.4, 0.7) (1, 0.9) (1, 1) bulges past the knot.
    EXPECT_GT(r.right, 1.3);
    EXPECT_LT(r.right, 1.4);
    // A mesh without a grid has nothing to bound.
    ArtObject* bare = make(kMeshArt, kPlaceAboveAll, nullptr, "bare");
    ASSERT_EQ(art->GetArtBounds(bare, &r), kNoErr);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
}

TEST_F(MeshArt, TheSelectedAttributeSelectsEveryVertexOrNone) {
    ArtObject* m = busy();
    Sel s = selection(m);
    ASSERT_EQ(art->SetArtUserAttr(m, kArtSelected, kArtSelected), kNoErr);
    EXPECT_TRUE(sel->IsFull(s));
    EXPECT_FALSE(sel->IsEmpty(s));
    ASSERT_EQ(art->SetArtUserAttr(m, kArtSelected, 0), kNoErr);
    EXPECT_TRUE(sel->IsEmpty(s));
    EXPECT_FALSE(m->selected);
    // Selecting a vertex selects the art; deselecting it does not deselect it.
    VIt v = node(m, 0, 0);
    ASSERT_EQ(vx->NextI(v), kNoErr);  // a vertex between nodes
    ASSERT_EQ(sel->SelectVertex(s, v, 1), kNoErr);
    ai::int32 attr = 0;
    ASSERT_EQ(art->GetArtUserAttr(m, kArtSelected, &attr), kNoErr);
    EXPECT_EQ(attr, kArtSelected);
    ASSERT_EQ(sel->SelectVertex(s, v, 0), kNoErr);
    EXPECT_TRUE(sel->IsEmpty(s));
    ASSERT_EQ(art->GetArtUserAttr(m, kArtSelected, &attr), kNoErr);
    EXPECT_EQ(attr, kArtSelected);
    // Such a mesh still matches {mesh, selected}.
    grid(1, 1, "other");
    AIMatchingArtSpec spec{kMeshArt, kArtSelected, kArtSelected};
    AIArtHandle** list = nullptr;
    ai::int32 n = 0;
    ASSERT_EQ(matching->GetMatchingArt(&spec, 1, &list, &n), kNoErr);
    ASSERT_EQ(n, 1);
    EXPECT_EQ((*list)[0], m);
    EXPECT_EQ(memory->MdMemoryDisposeHandle(list), kNoErr);
    // The attribute works on a mesh without a grid too (the flag only).
    ArtObject* bare = make(kMeshArt, kPlaceAboveAll, nullptr, "bare");
    ASSERT_EQ(art->SetArtUserAttr(bare, kArtSelected, kArtSelected), kNoErr);
    Sel none = selection(bare);
    EXPECT_TRUE(sel->IsEmpty(none));
    EXPECT_FALSE(sel->IsFull(none));
}

}  // namespace
