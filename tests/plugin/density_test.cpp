// Doubling and halving the grid lines of the selected region: new nodes take
// the mean opacity of their neighbours, zero-width side rows stay out of the
// work, the region's nodes end selected, and a mesh without a workable
// region is left alone.
#include <gtest/gtest.h>

#include "ConstructFixture.h"
#include "construct/Density.h"
#include "construct/ZeroRows.h"

namespace {

class DensityTest : public qxt::ConstructTest {
protected:
    // A straight I x J grid whose node opacities rise linearly along both
    // axes, so that every mean of neighbours lies on the same plane.
    ArtObject* Ramp(ai::int32 cellsI, ai::int32 cellsJ) {
        ArtObject* mesh = NewMesh(cellsI, cellsJ);
        for (ai::int32 i = 0; i <= cellsI; ++i)
            for (ai::int32 j = 0; j <= cellsJ; ++j) SetOpacity(mesh, i, j, AIReal(0.1 + 0.1 * i + 0.05 * j));
        return mesh;
    }
    void SelectAll(ArtObject* mesh) {
        qxt::Labels all;
        ForEachVertex(mesh, [&](const std::string& l, AIMeshVertexIterator) { all.insert(l); });
        Select(mesh, all);
    }
    static qxt::Labels Nodes(ai::int32 i0, ai::int32 i1, ai::int32 j0, ai::int32 j1) {
        qxt::Labels out;
        for (ai::int32 i = i0; i <= i1; ++i)
            for (ai::int32 j = j0; j <= j1; ++j) out.insert(std::to_string(i) + "," + std::to_string(j));
        return out;
    }
    ArtObject* Only() {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.empty() ? nullptr : meshes[0];
    }
};

// Reals of the single-precision build carry about seven digits.
constexpr double kTol = 1e-5;

TEST_F(DensityTest, IncreaseOnAWholeMeshDoublesBothAxesWithMeanOpacities) {
    ArtObject* mesh = Ramp(2, 2);
    SelectAll(mesh);
    CColorOpacity::sm_bUseColor = 1;
    CColorOpacity::sm_bUseOpacity = 0;
    qx::dens::Mul(1, 1);
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    ExpectSound(out);
    EXPECT_EQ(Size(out), std::make_pair(4, 4));
    for (ai::int32 i = 0; i <= 4; ++i)
        for (ai::int32 j = 0; j <= 4; ++j) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            EXPECT_NEAR(NodePoint(out, i, j).first, i * 0.5, kTol);
            EXPECT_NEAR(NodePoint(out, i, j).second, j * 0.5, kTol);
            EXPECT_NEAR(Opacity(out, i, j), 0.1 + 0.05 * i + 0.025 * j, kTol);
        }
    for (const std::string& n : Nodes(0, 4, 0, 4)) EXPECT_TRUE(Selected(out).count(n)) << n;
    // The flags the new opacities were written under do not outlive the work.
    EXPECT_EQ(CColorOpacity::sm_bUseColor, 1);
    EXPECT_EQ(CColorOpacity::sm_bUseOpacity, 0);
    ExpectClean();
}

// The selection afterwards is the user's, carried over to the new numbering
// (vertices between nodes included), and every node of the region.
TEST_F(DensityTest, IncreaseAlongOneAxisOrInARegion) {
    const struct {
        const char* what;
        int alongI, alongJ;
        std::vector<qxt::Between> made;  // vertices between nodes
        qxt::Labels selected;
        std::pair<ai::int32, ai::int32> size;
        qxt::Labels after;
    } cases[] = {
        {"[Alt] on the whole mesh", 1, 0, {}, {"0,0", "3,2"}, {6, 2}, Nodes(0, 6, 0, 2)},
        {"[Ctrl] on the whole mesh", 0, 1, {}, {"0,0", "3,2"}, {3, 4}, Nodes(0, 3, 0, 4)},
        {"a region inside", 1, 1, {}, {"1,1", "2,2"}, {4, 3}, Nodes(1, 3, 1, 3)},
        // One row selected: J cannot be worked, I still is.
        {"[Alt] on one row", 1, 0, {}, {"1,1", "2,1"}, {4, 2}, Nodes(1, 3, 1, 1)},
        {"[Ctrl] on one row", 0, 1, {}, {"1,1", "2,1"}, {3, 2}, Nodes(1, 2, 1, 1)},
        // A selected vertex outside the region stays selected.
        {"a region inside, a vertex beside it", 1, 1, {{0, 0, kAIMeshIAxis}}, {"1,1", "2,2", "0,0+I"}, {4, 3},
         [] {
             qxt::Labels l = Nodes(1, 3, 1, 3);
             l.insert("0,0+I");
             return l;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = Ramp(3, 2);
        for (const qxt::Between& b : c.made) MakeBetween(mesh, b);
        Select(mesh, c.selected);
        qx::dens::Mul(c.alongI, c.alongJ);
        ArtObject* out = Only();
        ASSERT_TRUE(out);
        ExpectSound(out);
        EXPECT_EQ(Size(out), c.size);
        EXPECT_EQ(Selected(out), c.after);
        ExpectClean();
    }
}

// Both work on the user's own mesh: its art object stays, and so does its
// being the key object.
TEST_F(DensityTest, TheMeshKeepsItsArtObjectAndStaysTheKeyObject) {
    for (int id : {162, 163}) {
        SCOPED_TRACE(id);
        StartSession();
        ArtObject* mesh = Ramp(4, 2);
        SelectAll(mesh);
        qxh::document().keyArt = mesh;
        EXPECT_EQ(Click(id, 0), kNoErr);
        ASSERT_EQ(Meshes().size(), 1u);
        EXPECT_EQ(Meshes()[0], mesh);
        EXPECT_EQ(qxh::document().keyArt, mesh);
        EXPECT_EQ(Size(mesh), id == 162 ? std::make_pair(8, 4) : std::make_pair(2, 1));
        ExpectClean();
    }
}

TEST_F(DensityTest, IncreaseInARegionMeansOnlyTheNewNodes) {
    ArtObject* mesh = Ramp(3, 2);
    Select(mesh, {"1,0", "2,0"});
    qx::dens::Mul(1, 0);
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    EXPECT_EQ(Size(out), std::make_pair(4, 2));
    for (ai::int32 j = 0; j <= 2; ++j) {
        EXPECT_NEAR(Opacity(out, 1, j), 0.2 + 0.05 * j, kTol);
        EXPECT_NEAR(Opacity(out, 2, j), 0.25 + 0.05 * j, kTol);
        EXPECT_NEAR(Opacity(out, 3, j), 0.3 + 0.05 * j, kTol);
        EXPECT_NEAR(NodePoint(out, 2, j).first, 1.5, kTol);
    }
    EXPECT_EQ(Selected(out), Nodes(1, 3, 0, 0));
}

TEST_F(DensityTest, NoWorkableRegionLeavesTheMeshAndTheFlagsAlone) {
    for (const qxt::Labels& selected : {qxt::Labels{}, qxt::Labels{"1,1"}, qxt::Labels{"2,2"}}) {
        StartSession();
        ArtObject* mesh = Ramp(2, 2);
        Select(mesh, selected);
        // Selected as art, with only these points.
        qxt::Labels one = {"0,0"};
        Select(mesh, one);
        if (!selected.count("0,0")) Deselect(mesh, one);
        const std::string before = qxh::dumpDocument();
        CColorOpacity::sm_bUseColor = 1;
        CColorOpacity::sm_bUseOpacity = 0;
        EXPECT_EQ(qx::dens::_Mul(mesh, 1, 1), 1);
        qx::dens::Mul(1, 1);
        qx::dens::Div(1, 1);
        EXPECT_EQ(qxh::dumpDocument(), before);
        EXPECT_EQ(CColorOpacity::sm_bUseColor, 1);
        EXPECT_EQ(CColorOpacity::sm_bUseOpacity, 0);
        ExpectClean();
    }
}

TEST_F(DensityTest, ZeroWidthSideRowsStayOutOfTheWork) {
    ArtObject* mesh = Ramp(3, 2);
    Collapse(mesh, 3);
    ASSERT_EQ(IsSideHas0Row(mesh, 3), 1);
    SelectAll(mesh);
    qx::dens::Mul(1, 0);
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    // Cells 1..3 split, the zero-width cell not: lines at x 0, 0, 2, 3 gain
    // one in each of the last three cells.
    EXPECT_EQ(Size(out), std::make_pair(5, 2));
    EXPECT_EQ(IsSideHas0Row(out, 3), 1);
    EXPECT_NEAR(NodePoint(out, 1, 0).first, 0.0, kTol);
    EXPECT_NEAR(NodePoint(out, 3, 0).first, 2.0, kTol);
    EXPECT_NEAR(NodePoint(out, 4, 0).first, 2.5, kTol);
    EXPECT_NEAR(NodePoint(out, 5, 0).first, 3.0, kTol);

    // Halving leaves it alone too: lines 2 and 4 of 0..5 go.
    qx::dens::Div(1, 0);
    out = Only();
    ASSERT_TRUE(out);
    EXPECT_EQ(Size(out), std::make_pair(3, 2));
    EXPECT_EQ(IsSideHas0Row(out, 3), 1);
    EXPECT_NEAR(NodePoint(out, 1, 0).first, 0.0, kTol);
    EXPECT_NEAR(NodePoint(out, 2, 0).first, 2.0, kTol);
    for (const std::string& n : Nodes(1, 3, 0, 2)) EXPECT_TRUE(Selected(out).count(n)) << n;
    ExpectClean();
}

// A zero-width row on any side stays out of doubling and halving: of 3 cells
// across the side, the 2 beside the row are worked.
TEST_F(DensityTest, AZeroWidthRowOnEachSideStaysOutOfTheWork) {
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        StartSession();
        ArtObject* mesh = Ramp(3, 3);
        Collapse(mesh, side);
        ASSERT_EQ(IsSideHas0Row(mesh, side), 1);
        SelectAll(mesh);
        const bool acrossI = side % 2 == 1;  // sides 1 and 3 cross the I lines
        qx::dens::Mul(acrossI, !acrossI);
        ArtObject* out = Only();
        ASSERT_TRUE(out);
        ExpectSound(out);
        EXPECT_EQ(Size(out), acrossI ? std::make_pair(5, 3) : std::make_pair(3, 5));
        EXPECT_EQ(IsSideHas0Row(out, side), 1);
        qx::dens::Div(acrossI, !acrossI);
        out = Only();
        ASSERT_TRUE(out);
        ExpectSound(out);
        EXPECT_EQ(Size(out), std::make_pair(3, 3));
        EXPECT_EQ(IsSideHas0Row(out, side), 1);
        ExpectClean();
    }
}

TEST_F(DensityTest, DecreaseRemovesEverySecondLineOfTheRegion) {
    const struct {
        const char* what;
        ai::int32 cellsI, cellsJ;
        int alongI, alongJ;
        std::vector<qxt::Between> made;  // vertices between nodes
        qxt::Labels selected;
        std::vector<double> linesI;  // x of the I lines that stay, in order
        ai::int32 cellsJAfter;
        qxt::Labels after;  // the user's selection carried over, and the region's nodes
    } cases[] = {
        {"4 x 4 whole", 4, 4, 1, 1, {}, {"0,0", "4,4"}, {0, 2, 4}, 2, Nodes(0, 2, 0, 2)},
        {"3 cells: line 1 goes", 3, 1, 1, 0, {}, {"0,0", "3,1"}, {0, 2, 3}, 1, Nodes(0, 2, 0, 1)},
        {"[Ctrl] only along J", 3, 4, 0, 1, {}, {"0,0", "3,4"}, {0, 1, 2, 3}, 2, Nodes(0, 3, 0, 2)},
        {"one cell wide: nothing along I", 4, 4, 1, 1, {}, {"1,0", "2,4"}, {0, 1, 2, 3, 4}, 2, Nodes(1, 2, 0, 2)},
        {"a region of 2 x 2 inside", 4, 4, 1, 1, {}, {"1,1", "3,3"}, {0, 1, 3, 4}, 3, Nodes(1, 2, 1, 2)},
        {"a region inside, a vertex beside it", 4, 4, 1, 1, {{0, 0, kAIMeshIAxis}}, {"1,1", "3,3", "0,0+I"},
         {0, 1, 3, 4}, 3, [] {
             qxt::Labels l = Nodes(1, 2, 1, 2);
             l.insert("0,0+I");
             return l;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = Ramp(c.cellsI, c.cellsJ);
        for (const qxt::Between& b : c.made) MakeBetween(mesh, b);
        Select(mesh, c.selected);
        qx::dens::Div(c.alongI, c.alongJ);
        ArtObject* out = Only();
        ASSERT_TRUE(out);
        ExpectSound(out);
        ASSERT_EQ(SizeI(out), ai::int32(c.linesI.size()) - 1);
        EXPECT_EQ(SizeJ(out), c.cellsJAfter);
        for (size_t k = 0; k < c.linesI.size(); ++k) EXPECT_NEAR(NodePoint(out, ai::int32(k), 0).first, c.linesI[k], kTol);
        EXPECT_EQ(Selected(out), c.after);
        ExpectClean();
    }
}

}  // namespace
