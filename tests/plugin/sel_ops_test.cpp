// The selection operations run as panel clicks (function ids 160, 150, 151,
// 155, 156) on small meshes: the points each modifier leaves selected.
#include <gtest/gtest.h>

#include <vector>

#include "MeshOpFixture.h"
#include "mesh/Selection.h"

namespace {

using qxt::Between;
using qxt::Labels;

const char* const kCombination[4] = {"[]", "[Alt]", "[Ctrl]", "[Ctrl]+[Alt]"};

using SelectionTest = qxt::MeshOpTest;

// ---- keep nodes, keep vertices, invert (160) ------------------------------------------

// A 2 x 2 mesh with a vertex after node (0, 0) along I and one after node
// (1, 1) along J.
TEST_F(SelectionTest, NodesKeepsNodesOrVerticesOrInverts) {
    const Labels start = {"0,0", "0,0+I", "1,1", "1,1+J", "2,2"};
    const Labels all = {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1", "0,2", "1,2", "2,2",
                        "0,0+I", "1,1+J"};
    Labels inverted;
    for (const auto& l : all)
        if (!start.count(l)) inverted.insert(l);
    const Labels expected[4] = {
        {"0,0", "1,1", "2,2"},  // [] keeps the nodes
        {"0,0+I", "1,1+J"},     // [Alt] keeps the other vertices
        inverted,               // [Ctrl] inverts
        start,                  // [Ctrl]+[Alt] runs nothing
    };
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(kCombination[combination]);
        StartSession();
        ArtObject* mesh = NewMesh(2, 2);
        MakeBetween(mesh, Between{0, 0, kAIMeshIAxis});
        MakeBetween(mesh, Between{1, 1, kAIMeshJAxis});
        Select(mesh, start);
        ASSERT_EQ(Selected(mesh).size(), start.size());
        EXPECT_EQ(Click(160, combination), kNoErr);
        EXPECT_EQ(Selected(mesh), expected[combination]);
        ExpectClean();
    }
}

TEST_F(SelectionTest, NodesInvertedTwiceGivesTheStartAndOtherModesChangeNothing) {
    ArtObject* mesh = NewMesh(2, 2);
    MakeBetween(mesh, Between{0, 0, kAIMeshIAxis});
    MakeBetween(mesh, Between{1, 1, kAIMeshJAxis});
    const Labels start = {"0,0", "0,0+I", "2,1"};
    Select(mesh, start);
    qx::sel::Nodes(2);
    EXPECT_EQ(Selected(mesh).count("0,0"), 0u);
    qx::sel::Nodes(2);
    EXPECT_EQ(Selected(mesh), start);
    for (long mode : {-1L, 3L}) {
        qx::sel::Nodes(mode);
        EXPECT_EQ(Selected(mesh), start);
    }
    ExpectClean();
}

// ---- fill the box (150) -------------------------------------------------------------------

TEST_F(SelectionTest, FullFillsTheBoxWithEveryModifier) {
    // A 3 x 3 mesh with a vertex after (1, 1) along J (inside the boxes
    // below), after (0, 0) along I (inside the second) and after (2, 2) along J
    // (outside every box).
    const struct {
        const char* what;
        Labels selected, expected;
    } cases[] = {
        {"a vertex between nodes takes its line piece and both nodes",
         {"1,1+J"},
         {"1,1", "1,1+J", "1,2"}},
        {"two nodes span a box",
         {"0,0", "2,1"},
         {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1", "0,0+I"}},
        {"a node and a vertex", {"0,2", "1,1+J"}, {"0,1", "1,1", "0,2", "1,2", "1,1+J"}},
    };
    for (const auto& c : cases) {
        for (int combination = 0; combination < 4; ++combination) {
            SCOPED_TRACE(testing::Message() << c.what << " " << kCombination[combination]);
            StartSession();
            ArtObject* mesh = NewMesh(3, 3);
            for (const Between& b : {Between{1, 1, kAIMeshJAxis}, Between{0, 0, kAIMeshIAxis},
                                     Between{2, 2, kAIMeshJAxis}})
                MakeBetween(mesh, b);
            Select(mesh, c.selected);
            EXPECT_EQ(Click(150, combination), kNoErr);
            EXPECT_EQ(Selected(mesh), c.expected);
            ExpectClean();
        }
    }
}

TEST_F(SelectionTest, FullOnNodesOnlyAndOnEmptyAndWholeSelections) {
    ArtObject* mesh = NewMesh(3, 3);
    MakeBetween(mesh, Between{1, 1, kAIMeshJAxis});
    MakeBetween(mesh, Between{0, 0, kAIMeshIAxis});
    Select(mesh, {"0,0", "1,1+J", "2,1"});
    EXPECT_EQ(qx::sel::_Full(mesh, true), 0);
    EXPECT_EQ(Selected(mesh), (Labels{"0,0", "1,0", "2,0", "0,1", "1,1", "2,1"}));

    // A selected mesh without a selected point ends with none.
    auto selectedButEmpty = [&] {
        ASSERT_EQ(qxt::sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
        AIMeshSelection selection = nullptr;
        ASSERT_EQ(qxt::sMesh->GetSelection(mesh, &selection), kNoErr);
        ForEachVertex(mesh, [&](const std::string&, AIMeshVertexIterator v) {
            qxt::sMeshSelection->SelectVertex(selection, v, false);
        });
        qxt::sMeshSelection->Release(selection);
        ASSERT_TRUE(Selected(mesh).empty());
    };
    for (auto op : {+[] { qx::sel::Full(false); }, +[] { qx::sel::Perim(1, 1, 0); },
                    +[] { qx::sel::Cross(1, 1, 0); }}) {
        selectedButEmpty();
        qxh::watch().clearLog();
        op();
        EXPECT_EQ(qxh::watch().countCalls("Art.SetArtUserAttr"), 1);  // it was handled
        EXPECT_TRUE(Selected(mesh).empty());
    }

    // The whole mesh stays whole.
    ASSERT_EQ(qxt::sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
    const Labels whole = Selected(mesh);
    qx::sel::Full(false);
    EXPECT_EQ(Selected(mesh), whole);
    ExpectClean();
}

TEST_F(SelectionTest, OnlySelectedMeshesChange) {
    ArtObject* bottom = NewMesh(2, 2);
    ArtObject* unselected = NewMesh(2, 2);
    ArtObject* top = NewMesh(2, 2);
    Select(bottom, {"0,0", "1,1"});
    Select(top, {"1,0", "2,1"});
    qx::sel::Full(false);
    EXPECT_EQ(Selected(bottom), (Labels{"0,0", "1,0", "0,1", "1,1"}));
    EXPECT_EQ(Selected(top), (Labels{"1,0", "2,0", "1,1", "2,1"}));
    EXPECT_TRUE(Selected(unselected).empty());
    ExpectClean();
}

// ---- border of the box (151) ----------------------------------------------------------

// A 4 x 4 mesh with nodes (1, 1) and (3, 3) selected, a vertex after (1, 2)
// along J on the box's left side and one after (2, 2) along I inside it.
TEST_F(SelectionTest, PerimSelectsTheBorderPerModifier) {
    const Labels expected[4] = {
        {"1,1", "2,1", "3,1", "1,2", "3,2", "1,3", "2,3", "3,3", "1,2+J"},  // both ways
        {"1,1", "2,1", "3,1", "1,3", "2,3", "3,3"},                         // along I
        {"1,1", "1,2", "1,3", "3,1", "3,2", "3,3", "1,2+J"},                // along J
        {"1,1", "2,1", "3,1", "1,2", "3,2", "1,3", "2,3", "3,3", "1,2+J"},  // as []
    };
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(kCombination[combination]);
        StartSession();
        ArtObject* mesh = NewMesh(4, 4);
        MakeBetween(mesh, Between{1, 2, kAIMeshJAxis});
        MakeBetween(mesh, Between{2, 2, kAIMeshIAxis});
        Select(mesh, {"1,1", "3,3"});
        EXPECT_EQ(Click(151, combination), kNoErr);
        EXPECT_EQ(Selected(mesh), expected[combination]);
        ExpectClean();
    }
}

TEST_F(SelectionTest, PerimOfABoxOneLineThickIsThatLine) {
    const struct {
        Labels selected, expected;
    } cases[] = {
        {{"2,1", "2,3"}, {"2,1", "2,2", "2,3", "2,1+J"}},
        {{"0,2", "3,2"}, {"0,2", "1,2", "2,2", "3,2"}},
        {{"2,2"}, {"2,2"}},
    };
    for (const auto& c : cases) {
        StartSession();
        ArtObject* mesh = NewMesh(4, 4);
        MakeBetween(mesh, Between{2, 1, kAIMeshJAxis});
        Select(mesh, c.selected);
        qx::sel::Perim(1, 1, 0);
        EXPECT_EQ(Selected(mesh), c.expected);
        qx::sel::Perim(1, 1, 1);  // only nodes: the vertex goes
        Labels nodes = c.expected;
        nodes.erase("2,1+J");
        EXPECT_EQ(Selected(mesh), nodes);
        ExpectClean();
    }
}

// ---- whole grid lines (155) -----------------------------------------------------------

// A 4 x 4 mesh with node (1, 1) and the vertex after (2, 3) along I
// selected: the box is {1, 3, 1, 3}; lines i = 1 and j = 1 hold the node,
// line j = 3 the vertex.
TEST_F(SelectionTest, CrossSelectsWholeLinesPerModifier) {
    const Labels lineI1 = {"1,0", "1,1", "1,2", "1,3", "1,4"};
    const Labels linesJ = {"0,1", "1,1", "2,1", "3,1", "4,1",
                           "0,3", "1,3", "2,3", "3,3", "4,3", "2,3+I"};
    Labels both = lineI1;
    both.insert(linesJ.begin(), linesJ.end());
    const Labels expected[4] = {both, linesJ, lineI1, both};
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(kCombination[combination]);
        StartSession();
        ArtObject* mesh = NewMesh(4, 4);
        MakeBetween(mesh, Between{2, 3, kAIMeshIAxis});
        Select(mesh, {"1,1", "2,3+I"});
        EXPECT_EQ(Click(155, combination), kNoErr);
        EXPECT_EQ(Selected(mesh), expected[combination]);
        ExpectClean();
    }
}

// ---- shift by one node (156) ---------------------------------------------------------

// A 3 x 2 mesh with nodes (3, 0), (0, 1), (1, 1), (2, 2) selected and the
// vertex after (0, 0) along I, which no shift moves.
TEST_F(SelectionTest, ShiftMovesEveryNodeStateCyclicallyPerModifier) {
    const Labels expected[4] = {
        {"0,0", "1,1", "2,1", "3,2", "0,0+I"},  // I+: the last node of a row wraps to the first
        {"2,0", "0,1", "3,1", "1,2", "0,0+I"},  // I-
        {"0,2", "1,2", "2,0", "3,1", "0,0+I"},  // J+
        {"0,0", "1,0", "2,1", "3,2", "0,0+I"},  // J-
    };
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(kCombination[combination]);
        StartSession();
        ArtObject* mesh = NewMesh(3, 2);
        MakeBetween(mesh, Between{0, 0, kAIMeshIAxis});
        Select(mesh, {"3,0", "0,1", "1,1", "2,2", "0,0+I"});
        EXPECT_EQ(Click(156, combination), kNoErr);
        EXPECT_EQ(Selected(mesh), expected[combination]);
        ExpectClean();
    }
}

TEST_F(SelectionTest, ShiftsComeRoundAndUndoEachOther) {
    ArtObject* mesh = NewMesh(3, 2);
    const Labels start = {"3,0", "0,1", "1,1", "2,2"};
    Select(mesh, start);
    for (int k = 0; k < 4; ++k) qx::sel::Shift(1, 0);
    EXPECT_EQ(Selected(mesh), start);
    for (int k = 0; k < 3; ++k) qx::sel::Shift(0, -1);
    EXPECT_EQ(Selected(mesh), start);
    qx::sel::Shift(1, 1);
    EXPECT_EQ(Selected(mesh), (Labels{"0,1", "1,2", "2,2", "3,0"}));
    qx::sel::Shift(-1, -1);
    EXPECT_EQ(Selected(mesh), start);
    qx::sel::Shift(0, 0);
    EXPECT_EQ(Selected(mesh), start);
    ExpectClean();
}

}  // namespace
