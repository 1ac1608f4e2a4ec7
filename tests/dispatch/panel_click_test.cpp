// A click on the panel, through the window, down to the one operation it
// runs: the keys as they are at the release, the check boxes as they stand,
// and every bracket open around the call.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../plugin/PluginSession.h"
#include "RecordingOps.h"
#include "panel/ButtonTable.h"
#include "panel/Dispatcher.h"
#include "win/QxWindowsHost.h"

namespace {

// Each test starts a host session with the panel started, its menu item chosen and one paint done;
// TearDown lets go of every key, stops the panel and checks that the host recorded no misuse.
class PanelClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        qxt::beginSession();
        qxt::opCalls().clear();
        ASSERT_EQ(qxt::startPanel(), kNoErr);
        ASSERT_EQ(qxt::sendMenu(kSelectorAIGoMenuItem, g->menuItem), kNoErr);
        ASSERT_TRUE(qxh::panelPaint());
    }
    void TearDown() override {
        // Lifts every key a test may have pressed, so no key state is carried over.
        for (int key : {VK_CONTROL, VK_MENU, VK_SHIFT}) qxh::setKeyDown(key, false);
        EXPECT_EQ(qxt::stopPanel(), kNoErr);
        EXPECT_TRUE(qxh::watch().misuse.empty());
        qxt::resetRecording();
        qxt::resetPluginState();
    }
    // Sets all three keys on each call, so a case never inherits a key from the one before;
    // [Shift] defaults to up.
    static void Keys(bool alt, bool ctrl, bool shift = false) {
        qxh::setKeyDown(VK_MENU, alt);
        qxh::setKeyDown(VK_CONTROL, ctrl);
        qxh::setKeyDown(VK_SHIFT, shift);
    }
};

// The point (21,21) lies on the button whose function is 131: each key state picks the matching
// cell, [Shift] changes nothing, the fresh check boxes give colour and opacity both 1, and the
// call runs at depth one in every bracket, all closed again after.
TEST_F(PanelClickTest, AReleaseRunsTheCellOfItsKeysInsideEveryBracket) {
    const struct {
        bool alt, ctrl, shift;
        const char* call;
    } cases[] = {
        {false, true, false, "MakeMeshGrid(1,0)"}, {false, false, false, "MakeMeshGrid(0,0)"},
        {true, false, false, "MakeMeshGrid(0,1)"}, {true, true, false, "MakeMeshDotsGroup()"},
        {false, false, true, "MakeMeshGrid(0,0)"},  // [Shift] plays no part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        qxt::opCalls().clear();
        Keys(c.alt, c.ctrl, c.shift);
        ASSERT_TRUE(qxh::panelClick(21, 21));
        ASSERT_EQ(qxt::opCalls().size(), 1u);
        const qxt::OpCall& op = qxt::opCalls()[0];
        EXPECT_EQ(op.call, c.call);
        EXPECT_EQ(op.useColor, 1);
        EXPECT_EQ(op.useOpacity, 1);
        EXPECT_EQ(op.shellDepth, 1);
        EXPECT_EQ(op.operationDepth, 1);
        EXPECT_EQ(op.contextDepth, 1);
        EXPECT_EQ(op.operationSuites, 18);
        EXPECT_EQ(qxh::contextDepth(), 0);
        EXPECT_EQ(gAcquireCount, 0);
    }
}

// Alt is pressed only after the mouse went down, yet the [Alt] cell runs: the keys are read at the
// release, [Ctrl] (VK_CONTROL) first and then [Alt] (VK_MENU).
TEST_F(PanelClickTest, TheKeysAreReadAtTheReleaseCtrlFirst) {
    qxh::panelMouseMove(21, 21);
    qxh::panelMouseDown(21, 21);
    Keys(true, false);
    // Cleared just before the release, so only the release's reads are compared.
    QxKeyStateReads().clear();
    qxh::panelMouseUp(21, 21);
    ASSERT_EQ(qxt::opCalls().size(), 1u);
    EXPECT_EQ(qxt::opCalls()[0].call, "MakeMeshGrid(0,1)");
    EXPECT_EQ(QxKeyStateReads(), (std::vector<int>{VK_CONTROL, VK_MENU}));
}

// The press at (195,10) toggles the colour box and (195,28) the opacity box; two presses on one
// box leave it checked. The box clicks run nothing, and the next button click carries their state.
TEST_F(PanelClickTest, TheCheckBoxesReachTheCommand) {
    const struct {
        std::vector<std::pair<int, int>> presses;  // on the check boxes
        int color, opacity;
    } cases[] = {
        {{{195, 10}}, 0, 1},
        {{{195, 28}}, 1, 0},
        {{{195, 10}, {195, 28}}, 0, 0},
        {{{195, 10}, {195, 10}}, 1, 1},
    };
    for (const auto& c : cases) {
        // The trace reads colour then opacity as digits: 10 means colour kept, opacity cleared.
        SCOPED_TRACE(c.color * 10 + c.opacity);
        // Fresh boxes: both checked.
        qxt::stopPanel();
        qxt::beginSession();
        ASSERT_EQ(qxt::startPanel(), kNoErr);
        qxt::sendMenu(kSelectorAIGoMenuItem, g->menuItem);
        qxt::opCalls().clear();
        for (const auto& p : c.presses) qxh::panelClick(p.first, p.second);
        EXPECT_TRUE(qxt::opCalls().empty());
        int x = 0, y = 0;
        // Button 5 carries function 136, whose []-cell is qx::color::Shift(I,inc); the click lands
        // 10 pixels inside its corner.
        BtnGetDimentions(5, &x, &y, nullptr, nullptr);  // "Shift colors"
        qxh::panelClick(x + 10, y + 10);
        ASSERT_EQ(qxt::opCalls().size(), 1u);
        EXPECT_EQ(qxt::opCalls()[0].call, "qx::color::Shift(I,inc)");
        EXPECT_EQ(qxt::opCalls()[0].useColor, c.color);
        EXPECT_EQ(qxt::opCalls()[0].useOpacity, c.opacity);
    }
}

TEST_F(PanelClickTest, EveryButtonSendsItsOwnFunctionId) {
    // The [Ctrl]+[Alt] cell names the id unambiguously for a few buttons.
    const struct {
        unsigned index;
        const char* call;
    } cases[] = {
        {9, "MeshCutter()"},      {19, "qx::sel::Full(false)"}, {30, "MeshAddMany(0)"},
        {36, "qx::dir::Flip(J)"}, {28, "qx::align::Turn180()"},
    };
    // With [Ctrl]+[Alt] held, button index k reaches function 131+k; these five cells differ from
    // every other id's, e.g. index 28 is 159, the only id whose cell is qx::align::Turn180().
    Keys(true, true);
    for (const auto& c : cases) {
        qxt::opCalls().clear();
        int x = 0, y = 0;
        BtnGetDimentions(c.index, &x, &y, nullptr, nullptr);
        qxh::panelClick(x + 35, y + 35);  // the last pixel inside
        ASSERT_EQ(qxt::opCalls().size(), 1u) << c.index;
        EXPECT_EQ(qxt::opCalls()[0].call, c.call);
    }
}

// Every button clicked without keys runs the []-cell of its own function id:
// the dispatcher's answer for that id, which differs from every other id's.
TEST_F(PanelClickTest, EveryButtonClickedRunsItsOwnId) {
    const char* const calls[] = {
        "MakeMeshGrid(0,0)",
        "MakeMeshCornerNodesAndCoords(0)",
        "MeshSwapCornerNodeAndVertex()",
        "KnotsSplit()",
        "MeshSegmentsJoin()",
        "qx::color::Shift(I,inc)",
        "qx::color::Flip(I)",
        "qx::color::Rotate(1)",
        "qx::color::Copy(0,0)",
        "MeshCutter()",
        "MakeMeshFromPath(0)",
        "MakeMeshGridForBrush(0)",
        "MakeMeshFromBrushGrid(0)",
        "qx::handles::SmoothNodes(1,1,0)",
        "qx::handles::Nodes13or0(0,0,0,0)",
        "qx::handles::Nodes13or0(1,0,0,0)",
        "qx::align::NodesAlign(1,0)",
        "qx::align::NodesAlign(0,0)",
        "qx::color::Spread(I,inc)",
        "qx::sel::Full(false)",
        "qx::sel::Perim(1,1,0)",
        "MeshAddTwo(0,0,0)",
        "MeshAddTwo(0,0,1)",
        "qx::color::Pattern(0,0)",
        "qx::sel::Cross(1,1,0)",
        "qx::sel::Shift(1,0)",
        "qx::align::NodesSpreadAlongPath(0,1,0)",
        "qx::color::CatchFromRaster(1)",
        "qx::handles::Angle90Deg(1,1)",
        "qx::sel::Nodes(0)",
        "MeshAddMany(0)",
        "qx::dens::Mul(1,1)",
        "qx::dens::Div(1,1)",
        "AddRowFromPath(0,0)",
        "AddZeroRow()",
        "qx::uv::ResetRelative()",
        "qx::dir::Rotate(1)",
    };
    // The 37 calls must match the button count both as a list and as a set, so each button's
    // expected call is distinct and a repeated mapping cannot pass.
    ASSERT_EQ(sizeof calls / sizeof calls[0], size_t(BtnsGetCount()));
    std::set<std::string> distinct(std::begin(calls), std::end(calls));
    ASSERT_EQ(distinct.size(), size_t(BtnsGetCount()));
    Keys(false, false);
    for (unsigned k = 0; k < BtnsGetCount(); ++k) {
        SCOPED_TRACE(k);
        // Button k carries function 131+k, so the 37 buttons cover 131 to 167; 168 to 171 are left
        // to the dispatcher test.
        const int id = 131 + int(k);
        // The dispatcher's own answer for the id.
        qxt::opCalls().clear();
        // The dispatcher's answer is checked first, so a failure shows whether the dispatcher's
        // table or the button's id differs.
        EXPECT_EQ(BtnsRunQxFunc(id, false, false, true, true), kNoErr);
        ASSERT_EQ(qxt::opCalls().size(), 1u);
        EXPECT_EQ(qxt::opCalls()[0].call, calls[k]);
        // The button's click.
        qxt::opCalls().clear();
        int x = 0, y = 0;
        BtnGetDimentions(k, &x, &y, nullptr, nullptr);
        // Clicks 18 pixels into the button from its corner.
        ASSERT_TRUE(qxh::panelClick(x + 18, y + 18));
        ASSERT_EQ(qxt::opCalls().size(), 1u);
        EXPECT_EQ(qxt::opCalls()[0].call, calls[k]);
    }
}

}  // namespace
