// Zero-width rows at mesh sides: the test for one, adding one at each
// selected side (or refreshing its colours when it is there), and deleting
// them again, which gives back the mesh exactly.
#include <gtest/gtest.h>

#include "ConstructFixture.h"
#include "construct/ZeroRows.h"

namespace {

class ZeroRowsTest : public qxt::ConstructTest {
protected:
    ArtObject* Only() {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.empty() ? nullptr : meshes[0];
    }

    // Gives the cross chain at node n of a collapsed side handles that make
    // a small loop: both ends stay on the side's node, the handles stand out
    // `by` from it.
    void Loop(ArtObject* mesh, int side, ai::int32 n, double by) {
        const auto [cellsI, cellsJ] = Size(mesh);
        const ai::int32 i = side == 1 ? cellsI : side == 3 ? 0 : n, j = side == 0 ? 0 : side == 2 ? cellsJ : n;
        const AIMeshAxis axis = side % 2 == 0 ? kAIMeshJAxis : kAIMeshIAxis;
        const bool down = side == 1 || side == 2;
        AIMeshSegmentIterator s = Segment(mesh, down && axis == kAIMeshIAxis ? i - 1 : i,
                                          down && axis == kAIMeshJAxis ? j - 1 : j, axis);
        const auto at = NodePoint(mesh, i, j);
        const AIRealPoint p1{AIReal(at.first + by), AIReal(at.second + by / 2)};
        const AIRealPoint p2{AIReal(at.first + by / 2), AIReal(at.second + by)};
        EXPECT_EQ(qxt::sMeshSegmentIterator->SetPoints(s, 1, &p1), kNoErr);
        EXPECT_EQ(qxt::sMeshSegmentIterator->SetPoints(s, 2, &p2), kNoErr);
        qxt::sMeshSegmentIterator->Release(s);
    }
};

TEST_F(ZeroRowsTest, ASideIsAZeroWidthRowOnlyWhenEveryCrossChainIsShorterThanTheLimit) {
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        StartSession();
        ArtObject* mesh = NewMesh(3, 2);
        EXPECT_EQ(IsSideHas0Row(mesh, side), 0);
        Collapse(mesh, side);
        EXPECT_EQ(IsSideHas0Row(mesh, side), 1);
        EXPECT_EQ(IsSideHas0Row_old(mesh, side), 1);
        EXPECT_EQ(IsSideHas0Row(mesh, (side + 1) % 4), 0);
        StartSession();
        mesh = NewMesh(3, 2);
        Collapse(mesh, side, 2e-7);  // one chain of 2e-7
        EXPECT_EQ(IsSideHas0Row(mesh, side), 0);
        EXPECT_EQ(IsSideHas0Row_old(mesh, side), 0);
        ExpectClean();
        // One chain whose ends meet but whose handles make a loop standing
        // out less than a unit has a length: no zero-width row, so [] adds
        // one rather than refreshing the side's colours.
        StartSession();
        mesh = NewMesh(3, 2);
        Collapse(mesh, side);
        Loop(mesh, side, 1, 0.5);
        EXPECT_EQ(IsSideHas0Row(mesh, side), 0) << "a small loop is not a zero-width row";
        EXPECT_EQ(IsSideHas0Row_old(mesh, side), 1);
        const char* const sideNode[4] = {"1,0", "3,1", "1,2", "0,1"};
        Select(mesh, {sideNode[side]});
        EXPECT_EQ(Click(165, 0), kNoErr);
        ArtObject* out = Only();
        ASSERT_TRUE(out);
        ExpectSound(out);
        EXPECT_EQ(Size(out), side % 2 == 0 ? std::make_pair(3, 3) : std::make_pair(4, 2))
            << "[] at a side whose cross chain makes a small loop adds a row";
        ExpectClean();
    }
    ArtObject* mesh = NewMesh(1, 1);
    EXPECT_EQ(IsSideHas0Row(mesh, 4), 0);
    EXPECT_EQ(IsSideHas0Row_old(mesh, -1), 1);
}

TEST_F(ZeroRowsTest, AddingAtOneSideLaysACopyOfTheSideOnIt) {
    ArtObject* mesh = Rich(3, 2);
    const qxt::LineRead side = ReadLine(mesh, 0, 0, kAIMeshIAxis, true);
    const std::vector<qxt::LineRead> before = Shape(mesh);
    Select(mesh, {"1,0"});
    EXPECT_EQ(AddZeroRow(), 0);
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    ExpectSound(out);
    EXPECT_FALSE(qxh::isLive(mesh));
    EXPECT_EQ(Size(out), std::make_pair(3, 3));
    EXPECT_EQ(IsSideHas0Row(out, 0), 1);
    // The outer line keeps the side's shape and look, and the new line is
    // a copy of it.
    EXPECT_EQ(ReadLine(out, 0, 0, kAIMeshIAxis, true), side);
    EXPECT_EQ(ReadLine(out, 0, 1, kAIMeshIAxis, true), side);
    // The cross handles between the two lines are retracted.
    for (ai::int32 i = 0; i <= 3; ++i) {
        const qxt::LineRead cross = ReadLine(out, i, 0, kAIMeshJAxis);
        for (const auto& p : cross.points) EXPECT_EQ(p, cross.points.front()) << i;
    }
    // Behind the new line, the old cells.
    EXPECT_EQ(ReadLine(out, 0, 2, kAIMeshIAxis, true), before[1]);
    EXPECT_TRUE(FlagOn(out));
    ExpectClean();

    // A second add at the same side copies the inner line's look again,
    // colour and opacity whatever the check boxes say.
    Paint(out, "2,1", qxt::Rgb(0.9, 0.1, 0.1), AIReal(0.5));
    ASSERT_NE(NodeLook(out, 2, 0), NodeLook(out, 2, 1));
    Deselect(out, Selected(out));
    Select(out, {"1,0"});
    const int useColor = CColorOpacity::sm_bUseColor, useOpacity = CColorOpacity::sm_bUseOpacity;
    CColorOpacity::sm_bUseColor = 0;
    CColorOpacity::sm_bUseOpacity = 0;
    EXPECT_EQ(AddZeroRow(), 0);
    CColorOpacity::sm_bUseColor = useColor;
    CColorOpacity::sm_bUseOpacity = useOpacity;
    ASSERT_EQ(Only(), out);
    EXPECT_EQ(Size(out), std::make_pair(3, 3));
    EXPECT_EQ(NodeLook(out, 2, 0), NodeLook(out, 2, 1));
    EXPECT_EQ(NodeLook(out, 1, 0), NodeLook(out, 1, 1));
    EXPECT_EQ(CColorOpacity::sm_bUseAll, 0);
    ExpectClean();
}

TEST_F(ZeroRowsTest, RowsAddedAtAllFourSidesAndDeletedGiveTheMeshBack) {
    ArtObject* mesh = Rich(3, 2);
    const std::vector<qxt::LineRead> before = Shape(mesh);
    Select(mesh, {"1,0", "3,1", "2,2", "0,1"});
    AddZeroRow();
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    ExpectSound(out);
    EXPECT_EQ(Size(out), std::make_pair(5, 4));
    for (int side = 0; side < 4; ++side) EXPECT_EQ(IsSideHas0Row(out, side), 1) << side;

    // Adding leaves the whole mesh selected; pick the sides again.
    Deselect(out, Selected(out));
    Select(out, {"2,0", "5,2", "2,4", "0,2"});
    EXPECT_EQ(DelZeroRow(0), 0);
    ArtObject* back = Only();
    ASSERT_TRUE(back);
    ExpectSound(back);
    EXPECT_EQ(Shape(back), before);
    ExpectClean();
}

TEST_F(ZeroRowsTest, DeletingRows) {
    const struct {
        const char* what;
        int any;
        bool zeroRow;  // side 0 made a zero-width row first
        qxt::Labels selected;
        std::pair<ai::int32, ai::int32> size;
    } cases[] = {
        {"[Ctrl] at a zero-width row", 0, true, {"1,0"}, {3, 1}},
        {"[Ctrl] at an ordinary side: nothing", 0, false, {"1,0"}, {3, 2}},
        {"[Ctrl]+[Alt] at an ordinary side", 1, false, {"1,0"}, {3, 1}},
        {"[Ctrl]+[Alt] at sides 0 and 2: it would lose every row", 1, false, {"1,0", "1,2"}, {3, 2}},
        {"[Ctrl]+[Alt] at sides 1 and 3", 1, false, {"3,1", "0,1"}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = Bent(3, 2);
        if (c.zeroRow) Collapse(mesh, 0);
        Select(mesh, c.selected);
        const std::string before = qxh::dumpDocument();
        DelZeroRow(c.any);
        ArtObject* out = Only();
        ASSERT_TRUE(out);
        ExpectSound(out);
        EXPECT_EQ(Size(out), c.size);
        if (c.size == std::make_pair(3, 2)) {
            EXPECT_EQ(qxh::dumpDocument(), before);
        }
        ExpectClean();
    }
}

TEST_F(ZeroRowsTest, DeletingKeepsThePartSelectedAsArt) {
    ArtObject* mesh = Bent(3, 2);
    Collapse(mesh, 0);
    // Only points of the row that goes are selected.
    Select(mesh, {"1,0", "2,0"});
    DelZeroRow(0);
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    EXPECT_NE(out, mesh);
    EXPECT_EQ(Size(out), std::make_pair(3, 1));
    EXPECT_TRUE(FlagOn(out));
    EXPECT_TRUE(Selected(out).empty());
    ExpectClean();
}

// A side whose row cannot be made keeps the mesh as it was (the copy goes)
// and the next side is still handled.
TEST_F(ZeroRowsTest, AFailedSideKeepsTheMeshAndTheNextSideIsAdded) {
    ArtObject* mesh = Bent(3, 2);
    const qxt::LineRead far = ReadLine(mesh, 0, 2, kAIMeshIAxis, true);
    Select(mesh, {"1,0", "1,2"});
    qxh::watch().faults.failNth("Mesh.InsertV", 1);  // side 0's line
    EXPECT_EQ(AddZeroRow(), 1);
    ArtObject* out = Only();
    ASSERT_TRUE(out);
    ExpectSound(out);
    EXPECT_EQ(Size(out), std::make_pair(3, 3));
    EXPECT_EQ(IsSideHas0Row(out, 0), 0);
    EXPECT_EQ(IsSideHas0Row(out, 2), 1);
    EXPECT_EQ(ReadLine(out, 0, 3, kAIMeshIAxis, true), far);
    ExpectClean();
}

}  // namespace
