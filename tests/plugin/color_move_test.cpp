// Node colours rearranged inside a mesh's selection region and cloned between
// meshes: which node's colour and opacity every node holds afterwards, and
// what ends selected.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ColorFixture.h"
#include "edit/ColorMove.h"
#include "host/document/Document.h"
#include "host/io/DocumentIO.h"

namespace {

using qxt::At;
using qxt::sArt;
using qxt::sMesh;
using qxt::sMeshVertexIterator;
using qxt::Labels;

class ColorMoveTest : public qxt::ColorTest {};

// A colour command by name.
struct ColourCommand {
    const char* what;
    std::function<int()> run;
};

// Each colour move on the selected meshes, and the clone `clone` last.
std::vector<ColourCommand> WithClone(std::function<int()> clone) {
    return {
        {"Shift", [] { return qx::color::Shift(kAIMeshIAxis, kAIMeshAxisIncreasing); }},
        {"Flip", [] { return qx::color::Flip(kAIMeshJAxis); }},
        {"Rotate", [] { return qx::color::Rotate(1); }},
        {"Spread", [] { return qx::color::Spread(kAIMeshJAxis, kAIMeshAxisDecreasing); }},
        {"Pattern", [] { return qx::color::Pattern(0, 0); }},
        {"Copy", std::move(clone)},
    };
}

TEST_F(ColorMoveTest, ShiftTurnsARowOfFourRoundAndFourShiftsGiveItBack) {
    ArtObject* mesh = PaintedMesh(3, 2);
    Select(mesh, {"0,1", "3,1"});
    qx::color::Shift(kAIMeshIAxis, kAIMeshAxisIncreasing);  // A B C D -> D A B C
    ExpectColors(mesh, [](int i, int j) { return j == 1 ? At{(i + 3) % 4, 1} : At{i, j}; });
    EXPECT_EQ(Selected(mesh), Block(0, 3, 1, 1));
    qx::color::Shift(kAIMeshIAxis, kAIMeshAxisDecreasing);
    qx::color::Shift(kAIMeshIAxis, kAIMeshAxisDecreasing);  // -> B C D A
    ExpectColors(mesh, [](int i, int j) { return j == 1 ? At{(i + 1) % 4, 1} : At{i, j}; });
    for (int k = 0; k < 4; ++k) qx::color::Shift(kAIMeshIAxis, kAIMeshAxisIncreasing);
    ExpectColors(mesh, [](int i, int j) { return j == 1 ? At{(i + 1) % 4, 1} : At{i, j}; });
    ExpectClean();
}

TEST_F(ColorMoveTest, ShiftAlongJMovesOnlyTheColumnsThatHoldASelectedNode) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Select(mesh, {"0,0", "2,1"});  // region i 0..2, j 0..1; column 1 holds no selected node
    qx::color::Shift(kAIMeshJAxis, kAIMeshAxisIncreasing);
    ExpectColors(mesh, [](int i, int j) {
        if (i == 1 || j == 2) return At{i, j};
        return At{i, 1 - j};  // a two-node column swaps
    });
    EXPECT_EQ(Selected(mesh), Labels({"0,0", "0,1", "2,0", "2,1"}));
}

TEST_F(ColorMoveTest, ReflectExchangesAPairWhenEitherNodeIsSelectedAndSelectsBoth) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Select(mesh, {"0,0", "2,1"});  // region i 0..2, j 0..1
    qx::color::Flip(kAIMeshIAxis);
    ExpectColors(mesh, [](int i, int j) { return j < 2 && i != 1 ? At{2 - i, j} : At{i, j}; });
    EXPECT_EQ(Selected(mesh), Labels({"0,0", "2,0", "0,1", "2,1"}));
    ExpectClean();
}

TEST_F(ColorMoveTest, ReflectLeavesPairsWithoutASelectedNode) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Select(mesh, {"0,0", "2,2"});
    qx::color::Flip(kAIMeshJAxis);  // columns 0 and 2 swap ends, column 1 has no selected node
    ExpectColors(mesh, [](int i, int j) { return i != 1 && j != 1 ? At{i, 2 - j} : At{i, j}; });
    EXPECT_EQ(Selected(mesh), Labels({"0,0", "0,2", "2,0", "2,2"}));
}

TEST_F(ColorMoveTest, ReflectAlongALineOneNodeWideChangesNothing) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Select(mesh, {"1,0", "1,2"});
    qx::color::Flip(kAIMeshIAxis);
    ExpectUnchanged(mesh);
}

// Square regions of n cells a side: an even n leaves the centre node, an
// odd one turns every node, one cell turns its four corners.
TEST_F(ColorMoveTest, RotateTurnsASquareRegionAQuarterAndBack) {
    for (int n : {2, 3, 1}) {
        SCOPED_TRACE(testing::Message() << n << " cells a side");
        StartSession();
        ArtObject* mesh = PaintedMesh(4, 4);
        Select(mesh, Block(1, 1 + n, 1, 1 + n));
        qx::color::Rotate(1);
        // Clockwise, the colour of (x, y) goes to (y, n - x).
        ExpectColors(mesh, [n](int i, int j) {
            if (i < 1 || j < 1 || i > 1 + n || j > 1 + n) return At{i, j};
            const int x = i - 1, y = j - 1;
            return At{1 + (n - y), 1 + x};
        });
        qx::color::Rotate(0);
        ExpectUnchanged(mesh);
        EXPECT_EQ(Selected(mesh), Block(1, 1 + n, 1, 1 + n));
        ExpectClean();
    }
}

TEST_F(ColorMoveTest, RotateTurnsOnlyTheRingsOfFourThatHoldASelectedNode) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Select(mesh, {"0,0", "2,2"});
    qx::color::Rotate(0);  // counter-clockwise: (x, y) goes to (n - y, x)
    ExpectColors(mesh, [](int i, int j) {
        if (i == 1 || j == 1) return At{i, j};  // the ring of the side middles has none
        return At{j, 2 - i};
    });
    EXPECT_EQ(Selected(mesh), Labels({"0,0", "2,0", "2,2", "0,2"}));
}

TEST_F(ColorMoveTest, RotateTurnsANonSquareRegionHalfWayEitherWay) {
    for (long clockwise : {1L, 0L}) {
        StartSession();
        ArtObject* mesh = PaintedMesh(3, 2);
        Select(mesh, Block(0, 2, 0, 1));  // 2 x 1 cells
        qx::color::Rotate(clockwise);
        ExpectColors(mesh, [](int i, int j) { return i <= 2 && j <= 1 ? At{2 - i, 1 - j} : At{i, j}; });
        EXPECT_EQ(Selected(mesh), Block(0, 2, 0, 1));
    }
}

TEST_F(ColorMoveTest, SpreadByRegionShape) {
    const struct {
        const char* what;
        Labels select;
        AIMeshAxis axis;
        AIMeshAxisSense sense;
        std::function<At(int, int)> source;
        Labels selected;
    } cases[] = {
        {"a row fills whole columns; an unselected node's column stays",
         {"1,1", "3,1"},
         kAIMeshJAxis,
         kAIMeshAxisDecreasing,
         [](int i, int j) { return i == 1 || i == 3 ? At{i, 1} : At{i, j}; },
         Join(Block(1, 1, 0, 3), Block(3, 3, 0, 3))},
        {"a column fills whole rows",
         {"2,0", "2,2"},
         kAIMeshIAxis,
         kAIMeshAxisIncreasing,
         [](int i, int j) { return j == 0 || j == 2 ? At{2, j} : At{i, j}; },
         Join(Block(0, 3, 0, 0), Block(0, 3, 2, 2))},
        {"one node along I fills its row",
         {"1,2"},
         kAIMeshIAxis,
         kAIMeshAxisDecreasing,
         [](int i, int j) { return j == 2 ? At{1, 2} : At{i, j}; },
         Block(0, 3, 2, 2)},
        {"one node along J fills its column",
         {"1,2"},
         kAIMeshJAxis,
         kAIMeshAxisIncreasing,
         [](int i, int j) { return i == 1 ? At{1, 2} : At{i, j}; },
         Block(1, 1, 0, 3)},
        {"a block along I from the start: a row whose source is unselected is deselected",
         {"1,1", "3,2"},
         kAIMeshIAxis,
         kAIMeshAxisIncreasing,
         [](int i, int j) { return j == 1 && i >= 1 ? At{1, 1} : At{i, j}; },
         Block(1, 3, 1, 1)},
        {"a block along I from the end",
         {"1,1", "3,2"},
         kAIMeshIAxis,
         kAIMeshAxisDecreasing,
         [](int i, int j) { return j == 2 && i >= 1 ? At{3, 2} : At{i, j}; },
         Block(1, 3, 2, 2)},
        {"a block along J from the start",
         {"1,1", "3,2"},
         kAIMeshJAxis,
         kAIMeshAxisIncreasing,
         [](int i, int j) { return i == 1 && j >= 1 && j <= 2 ? At{1, 1} : At{i, j}; },
         Block(1, 1, 1, 2)},
        {"a block along J from the end",
         {"1,1", "3,2"},
         kAIMeshJAxis,
         kAIMeshAxisDecreasing,
         [](int i, int j) { return i == 3 && j >= 1 && j <= 2 ? At{3, 2} : At{i, j}; },
         Block(3, 3, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = PaintedMesh(3, 3);
        Select(mesh, c.select);
        qx::color::Spread(c.axis, c.sense);
        ExpectColors(mesh, c.source);
        EXPECT_EQ(Selected(mesh), c.selected);
        ExpectClean();
    }
}

TEST_F(ColorMoveTest, PatternFillByModifier) {
    // Columns 0..4 take the colours of columns 2, 1, 2, 1, 2 of a tile at i0 = 1, w = 2.
    auto tileI = [](int i) { return i % 2 == 0 ? 2 : 1; };
    const struct {
        const char* what;
        int onlyI, onlyJ;
        std::function<At(int, int)> source;
        Labels selected;
    } cases[] = {
        {"both ways", 0, 0, [&](int i, int) { return At{tileI(i), 1}; }, Block(0, 4, 0, 2)},
        {"I only, within the region's rows", 1, 0,
         [&](int i, int j) { return j == 1 ? At{tileI(i), 1} : At{i, j}; }, Block(0, 4, 1, 1)},
        {"J only, within its columns", 0, 1,
         [&](int i, int j) { return i == 1 || i == 2 ? At{i, 1} : At{i, j}; }, Block(1, 2, 0, 2)},
        {"both set: the region itself", 1, 1, [](int i, int j) { return At{i, j}; }, Block(1, 2, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = PaintedMesh(4, 2);
        Select(mesh, {"1,1", "2,1"});  // the tile: i 1..2, j 1..1
        qx::color::Pattern(c.onlyI, c.onlyJ);
        ExpectColors(mesh, c.source);
        EXPECT_EQ(Selected(mesh), c.selected);
        ExpectClean();
    }
}

TEST_F(ColorMoveTest, PatternFillOfAWholeMeshRegionChangesNothingNotEvenTheSelection) {
    ArtObject* mesh = PaintedMesh(4, 2);
    Select(mesh, {"0,0", "4,2"});
    qx::color::Pattern(0, 0);
    ExpectUnchanged(mesh);
    EXPECT_EQ(Selected(mesh), Labels({"0,0", "4,2"}));
}

// No selected node: nothing to divide by, an inverted box, and no change.
TEST_F(ColorMoveTest, AMeshWithoutSelectedNodesIsLeftAlone) {
    const struct {
        const char* what;
        std::function<void()> run;
    } ops[] = {
        {"Shift", [] { qx::color::Shift(kAIMeshJAxis, kAIMeshAxisDecreasing); }},
        {"Flip", [] { qx::color::Flip(kAIMeshIAxis); }},
        {"Rotate", [] { qx::color::Rotate(1); }},
        {"Spread", [] { qx::color::Spread(kAIMeshIAxis, kAIMeshAxisIncreasing); }},
        {"Pattern", [] { qx::color::Pattern(0, 0); }},
        {"Pattern I", [] { qx::color::Pattern(1, 0); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        StartSession();
        ArtObject* mesh = PaintedMesh(3, 2);
        MakeBetween(mesh, qxt::Between{1, 1, kAIMeshIAxis});
        Select(mesh, {"1,1+I"});  // a vertex between nodes is no selected node
        op.run();
        ExpectUnchanged(mesh);
        EXPECT_EQ(Selected(mesh), Labels({"1,1+I"}));
        ExpectClean();
    }
}

class ColorCloneTest : public qxt::ColorTest {
protected:
    // Two 3 x 3 meshes: the bottom one made first; top region i 0..1 by j
    // 0..2 (one by two cells), bottom region i 1..3 by j 1..3 (two by two).
    void Build() {
        bottom_ = PaintedMesh(3, 3);
        top_ = PaintedMesh(3, 3);
        Select(top_, {"0,0", "1,2"});
        Select(bottom_, {"1,1", "3,3"});
    }
    ArtObject* top_ = nullptr;
    ArtObject* bottom_ = nullptr;
};

TEST_F(ColorCloneTest, FromTheTopWithoutExchange) {
    Build();
    qx::color::Copy(0, 0);  // a = min(1, 2), b = min(2, 2)
    ExpectColors(bottom_, [](int i, int j) {
        return i >= 1 && i <= 2 && j >= 1 ? At{i - 1, j - 1} : At{i, j};
    });
    ExpectUnchanged(top_);
    EXPECT_EQ(Selected(top_), Block(0, 1, 0, 2));
    EXPECT_EQ(Selected(bottom_), Block(1, 2, 1, 3));
    ExpectClean();
}

TEST_F(ColorCloneTest, FromTheTopWithExchange) {
    Build();
    qx::color::Copy(0, 1);  // a = min(1, 2), b = min(2, 2); source (x, y) into (1 + y, 1 + x)
    ExpectColors(bottom_, [](int i, int j) {
        return i >= 1 && j >= 1 && j <= 2 ? At{j - 1, i - 1} : At{i, j};
    });
    EXPECT_EQ(Selected(bottom_), Block(1, 3, 1, 2));
}

TEST_F(ColorCloneTest, FromTheBottom) {
    Build();
    qx::color::Copy(1, 0);  // bottom region 2 x 2 into the top's 1 x 2: a = 1, b = 2
    ExpectColors(top_, [](int i, int j) { return i <= 1 && j <= 2 ? At{i + 1, j + 1} : At{i, j}; });
    ExpectUnchanged(bottom_);
    EXPECT_EQ(Selected(bottom_), Block(1, 2, 1, 3));
    EXPECT_EQ(Selected(top_), Block(0, 1, 0, 2));
}

TEST_F(ColorCloneTest, ASelectedMeshAsKeyObjectIsTheSourceWhateverAltSays) {
    Build();
    qxh::document().keyArt = bottom_;
    qx::color::Copy(0, 0);
    ExpectUnchanged(bottom_);
    ExpectColors(top_, [](int i, int j) { return i <= 1 && j <= 2 ? At{i + 1, j + 1} : At{i, j}; });

    StartSession();
    Build();
    ArtObject* path = nullptr;
    ASSERT_EQ(sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path), kNoErr);
    qxh::document().keyArt = path;  // not a mesh: ignored
    qx::color::Copy(0, 0);
    ExpectUnchanged(top_);
}

// A side without a selected node gives an inverted region: nothing is
// copied, and the other side's region (the target's always, the source's
// with exactly two meshes) is deselected.
TEST_F(ColorCloneTest, ASideWithoutSelectedNodesCopiesNothingAndDeselectsTheOthersRegion) {
    const struct {
        const char* what;
        bool sourceEmpty;
    } cases[] = {{"a source without selected nodes", true}, {"a target without selected nodes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        bottom_ = PaintedMesh(2, 2);
        top_ = PaintedMesh(2, 2);  // the source: [] copies from the top
        ArtObject* empty = c.sourceEmpty ? top_ : bottom_;
        ArtObject* other = c.sourceEmpty ? bottom_ : top_;
        SelectArtOnly(empty);
        Select(other, {"0,0", "1,1", "2,0"});
        EXPECT_EQ(qx::color::Copy(0, 0), 0);
        ExpectUnchanged(bottom_);
        ExpectUnchanged(top_);
        EXPECT_EQ(Selected(other), Labels());
        EXPECT_EQ(Selected(empty), Labels());
        ExpectClean();
    }
}

TEST_F(ColorCloneTest, WithThreeMeshesTheSourceKeepsItsSelection) {
    ArtObject* third = PaintedMesh(3, 3);
    Build();
    Select(third, {"0,0"});
    qx::color::Copy(0, 0);
    EXPECT_EQ(Selected(top_), Labels({"0,0", "1,2"}));
    EXPECT_EQ(Selected(third), Labels({"0,0"}));  // a one-node region takes one node
    EXPECT_EQ(Holds(third, 0, 0).first, At(0, 0));
    ExpectColors(bottom_, [](int i, int j) {
        return i >= 1 && i <= 2 && j >= 1 ? At{i - 1, j - 1} : At{i, j};
    });
}

// The check boxes through a click: what a reflection carries.
TEST_F(ColorMoveTest, TheCheckBoxesDecideWhatMoves) {
    const struct {
        bool color, opacity;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.color << ", opacity " << c.opacity);
        StartSession();
        ArtObject* mesh = PaintedMesh(2, 1);
        Select(mesh, {"0,0", "2,1"});
        ASSERT_EQ(BtnsRunQxFunc(137, false, false, c.color, c.opacity), kNoErr);
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 1; ++j) {
                const At moved{2 - i, j};
                const auto got = Holds(mesh, i, j);
                EXPECT_EQ(got.first, c.color ? moved : At(i, j)) << i << "," << j;
                EXPECT_EQ(got.second, c.opacity ? moved : At(i, j)) << i << "," << j;
            }
        // The selection changes all the same.
        EXPECT_EQ(Selected(mesh), Labels({"0,0", "2,0", "0,1", "2,1"}));
        ExpectClean();
    }
}

// Every cell of the buttons does its work.
TEST_F(ColorMoveTest, EveryCellOfTheColourButtonsChangesTheMesh) {
    const struct {
        int id, combination;
    } cells[] = {{136, 0}, {136, 1}, {136, 2}, {136, 3}, {137, 0}, {137, 1}, {137, 2}, {137, 3},
                 {138, 0}, {138, 1}, {149, 0}, {149, 1}, {149, 2}, {149, 3}, {154, 0}, {154, 1},
                 {154, 2}, {154, 3}, {139, 0}, {139, 1}, {139, 2}, {139, 3}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << cell.id << " combination " << cell.combination);
        StartSession();
        ArtObject* under = cell.id == 139 ? PaintedMesh(3, 3) : nullptr;
        ArtObject* mesh = PaintedMesh(3, 3);
        if (under) Select(under, {"1,1", "2,2"});
        Select(mesh, {"0,0", "1,1"});
        ASSERT_EQ(Click(cell.id, cell.combination), kNoErr);
        bool changed = false;
        for (ArtObject* m : {mesh, under}) {
            if (!m) continue;
            for (int i = 0; i <= 3; ++i)
                for (int j = 0; j <= 3; ++j) changed |= Holds(m, i, j).first != At(i, j);
        }
        EXPECT_TRUE(changed);
        ExpectClean();
    }
}

// A node the host does not hand out in a later step puts back the steps
// done before it, leaves nothing open and is answered.
TEST_F(ColorMoveTest, ANodeTheHostRefusesPutsBackTheStepsBeforeIt) {
    ArtObject* mesh = PaintedMesh(2, 1);
    Select(mesh, {"0,0", "2,1"});
    // Six nodes for the region, then (0, 0), (2, 0), (0, 1), (2, 1): the
    // first row's pair is exchanged, the second's cannot be.
    qxh::watch().faults.failNth("Mesh.GetNode", 9);
    EXPECT_NE(qx::color::Flip(kAIMeshIAxis), 0);
    EXPECT_EQ(qxh::watch().faults.injected, 1);
    qxh::watch().faults.clear();
    ExpectUnchanged(mesh);
    EXPECT_EQ(Selected(mesh), Labels({"0,0", "2,1"}));
    ExpectClean();
}

// A 4 x 4-node region, every node selected, knots and vertices between
// nodes on its chains; each node its own colour and opacity, exact in every
// build's reals. With any node after the region's sixteen refused, the
// rings turned before it turn back.
TEST_F(ColorMoveTest, ARotationThatCannotReadALaterRingGivesTheStateBeforeTheClick) {
    std::string nodes;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 3; ++i)
            nodes += (nodes.empty() ? "" : ", ") + std::string(R"({"node": [)") + std::to_string(i) + ", " +
                     std::to_string(j) + R"(], "color": {"kind": "gray", "values": [)" +
                     std::to_string(CodeOf(i, j) / 64.0) + R"(]}, "opacity": )" +
                     std::to_string((63 - CodeOf(i, j)) / 64.0) + R"(, "selected": true})";
    const std::string document =
        R"({"version": 1, "layers": [{"name": "L", "children": [{"type": "mesh", "selected": true, "grid": {"I": 3, "J": 3, )"
        R"("origin": [0, 0], "cell": [10, 10], "nodes": [)" + nodes +
        R"(], "chains": [{"from": [1, 1], "to": [2, 1], "vertices": [{"at": 0.4, "selected": true}], "knots": [2, 1]}, )"
        R"({"from": [0, 0], "to": [0, 1], "knots": [3]}, {"from": [2, 2], "to": [2, 3], "vertices": [{"at": 0.5}]}]}}]}]})";
    // The region takes nodes 1 to 16; the two rings' quadruples take 17 to 32.
    for (int nth : {17, 21, 24, 25, 32}) {
        SCOPED_TRACE(testing::Message() << "Mesh.GetNode #" << nth);
        StartSession();
        ASSERT_FALSE(qxh::loadDocumentText(document));
        const std::string before = qxh::dumpDocument();
        qxh::watch().faults.failNth("Mesh.GetNode", nth);
        EXPECT_NE(qx::color::Rotate(1), 0);
        EXPECT_EQ(qxh::watch().faults.injected, 1);
        qxh::watch().faults.clear();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

// A failure in one mesh's work gives that mesh back and the command goes on
// with the next: each operation on two meshes (a clone on a source and two
// targets), failed in its first and in its last mesh.
TEST_F(ColorMoveTest, AFailedMeshIsGivenBackAndTheNextOneIsWorkedOn) {
    const std::vector<ColourCommand> ops = WithClone([] { return qx::color::Copy(0, 0); });
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        const bool clone = std::string(op.what) == "Copy";
        ExpectEachMeshItsOwnEdit(
            [&] {
                ArtObject* a = PaintedMesh(2, 2);
                ArtObject* b = PaintedMesh(2, 2);
                Select(a, {"1,0", "2,1"});
                Select(b, {"0,1", "1,2"});
                if (clone) Select(PaintedMesh(2, 2), {"0,0", "1,1"});  // the source, on top
            },
            op.run);
    }
}

// Every host call of each operation failed in turn: each mesh is as before
// the command or as the clean run left it, and a failed write gives its
// mesh the state before, answered non-zero. Only a failed yes/no question
// (is the node selected, is the whole mesh selected) reads as a normal
// "no": it steers the work to a third, whole result.
TEST_F(ColorMoveTest, EveryFailedHostCallLeavesTheDocumentAsBeforeOrAsTheCleanRunLeftIt) {
    const std::vector<ColourCommand> ops = WithClone([] { return qx::color::Copy(1, 1); });
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        std::string before, clean;
        int answer = 0, writes = 0;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            ArtObject* a = PaintedMesh(2, 2);
                            ArtObject* b = PaintedMesh(2, 2);
                            Select(a, {"1,0", "2,1"});
                            Select(b, {"0,1", "1,2"});
                            before = qxh::dumpDocument();
                        },
                        [&] { answer = op.run(); },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::string dump = qxh::dumpDocument();
                            if (faulted.empty()) {
                                clean = dump;
                                EXPECT_EQ(answer, 0);
                                EXPECT_NE(clean, before) << "the fixture gives the operation no work";
                                return;
                            }
                            if (faulted == "MeshVertex.SetColor" || faulted == "MeshVertex.SetOpacity") {
                                ++writes;
                                EXPECT_NE(dump, clean) << "a failed write leaves no mesh as before";
                                EXPECT_TRUE(qxt::EachArtBeforeOrClean(dump, before, clean));
                                EXPECT_NE(answer, 0);
                            } else if (faulted != "MeshSelection.ContainsVertex" && faulted != "MeshSelection.IsFull") {
                                EXPECT_TRUE(qxt::EachArtBeforeOrClean(dump, before, clean));
                            }
                            if (dump != clean && faulted != "MeshSelection.ContainsVertex") {
                                EXPECT_NE(answer, 0) << "a failure answered as success";
                            }
                        });
        EXPECT_GT(writes, 0);
    }
}

}  // namespace
