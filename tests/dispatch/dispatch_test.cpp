// The dispatcher against its table, with recording stand-ins for every
// operation, on a started host session.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "../plugin/ExpectedSuites.h"
#include "../plugin/PluginState.h"
#include "../plugin/RecordingBasic.h"
#include "RecordingOps.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "mesh/ColorOpacity.h"
#include "panel/Dispatcher.h"

namespace {

using qxt::suiteCalls;
using qxt::suiteNames;

// The map from buttons to operations, cells in the order [], [Alt], [Ctrl],
// [Ctrl]+[Alt]; "" where nothing runs. Ids 130 and 171 lie outside the table.
const std::map<int, std::array<const char*, 4>> kExpected = {
    {130, {"", "", "", ""}},
    {131, {"MakeMeshGrid(0,0)", "MakeMeshGrid(0,1)", "MakeMeshGrid(1,0)", "MakeMeshDotsGroup()"}},
    {132, {"MakeMeshCornerNodesAndCoords(0)", "MakeMeshCornerNodesAndCoords(1)",
           "MakeMeshCornerNodesAndCoords(2)", "MakeMeshCornerNodesAndCoords(0)"}},
    {133, {"MeshSwapCornerNodeAndVertex()", "MeshSwapCornerNodeAndVertex()",
           "MeshSwapCornerNodeAndVertex()", "MeshSwapCornerNodeAndVertex()"}},
    {134, {"KnotsSplit()", "KnotsDel(1)", "KnotsDel(0)", ""}},
    {135, {"MeshSegmentsJoin()", "VerticesDel(1)", "VerticesDel(0)", ""}},
    {136, {"qx::color::Shift(I,inc)", "qx::color::Shift(I,dec)", "qx::color::Shift(J,inc)",
           "qx::color::Shift(J,dec)"}},
    {137, {"qx::color::Flip(I)", "qx::color::Flip(I)", "qx::color::Flip(J)", "qx::color::Flip(J)"}},
    {138, {"qx::color::Rotate(1)", "qx::color::Rotate(0)", "", ""}},
    {139, {"qx::color::Copy(0,0)", "qx::color::Copy(1,0)", "qx::color::Copy(0,1)",
           "qx::color::Copy(1,1)"}},
    {140, {"MeshCutter()", "MeshCutter()", "MeshCutter()", "MeshCutter()"}},
    {141, {"MakeMeshFromPath(0)", "MakeMeshFromPath(1)", "MakeMeshFromPath(0)",
           "MakeMeshFromPath(1)"}},
    {142, {"MakeMeshGridForBrush(0)", "MakeMeshGridForBrush(1)", "MakeMeshGridForBrush(0)",
           "MakeMeshGridForBrush(1)"}},
    {143, {"MakeMeshFromBrushGrid(0)", "MakeMeshFromBrushGrid(1)", "MakeMeshFromBrushGrid(0)",
           "MakeMeshFromBrushGrid(1)"}},
    {144, {"qx::handles::SmoothNodes(1,1,0)", "qx::handles::SmoothNodes(1,0,0)",
           "qx::handles::SmoothNodes(0,1,0)", "qx::handles::SmoothNodes(0,0,1)"}},
    {145, {"qx::handles::Nodes13or0(0,0,0,0)", "qx::handles::Nodes13or0(0,1,1,0)",
           "qx::handles::Nodes13or0(0,1,0,1)", "qx::handles::Nodes13or0(0,1,1,1)"}},
    {146, {"qx::handles::Nodes13or0(1,0,0,0)", "qx::handles::Nodes13or0(1,1,1,0)",
           "qx::handles::Nodes13or0(1,1,0,1)", "qx::handles::Nodes13or0(1,1,1,1)"}},
    {147, {"qx::align::NodesAlign(1,0)", "qx::align::NodesAlign(1,1)", "qx::align::NodesAlign(1,2)",
           ""}},
    {148, {"qx::align::NodesAlign(0,0)", "qx::align::NodesAlign(0,1)", "qx::align::NodesAlign(0,2)",
           ""}},
    {149, {"qx::color::Spread(I,inc)", "qx::color::Spread(I,dec)", "qx::color::Spread(J,inc)",
           "qx::color::Spread(J,dec)"}},
    {150, {"qx::sel::Full(false)", "qx::sel::Full(false)", "qx::sel::Full(false)",
           "qx::sel::Full(false)"}},
    {151, {"qx::sel::Perim(1,1,0)", "qx::sel::Perim(1,0,0)", "qx::sel::Perim(0,1,0)",
           "qx::sel::Perim(1,1,0)"}},
    {152, {"MeshAddTwo(0,0,0)", "MeshAddTwo(1,0,0)", "MeshAddTwo(0,1,0)", "MeshAddTwo(1,1,0)"}},
    {153, {"MeshAddTwo(0,0,1)", "MeshAddTwo(1,0,1)", "MeshAddTwo(0,1,1)", "MeshAddTwo(1,1,1)"}},
    {154, {"qx::color::Pattern(0,0)", "qx::color::Pattern(1,0)", "qx::color::Pattern(0,1)",
           "qx::color::Pattern(0,0)"}},
    {155, {"qx::sel::Cross(1,1,0)", "qx::sel::Cross(1,0,0)", "qx::sel::Cross(0,1,0)",
           "qx::sel::Cross(1,1,0)"}},
    {156, {"qx::sel::Shift(1,0)", "qx::sel::Shift(-1,0)", "qx::sel::Shift(0,1)",
           "qx::sel::Shift(0,-1)"}},
    {157, {"qx::align::NodesSpreadAlongPath(0,1,0)", "qx::align::NodesSpreadAlongPath(1,1,0)",
           "qx::align::NodesSpreadAlongPath(0,1,1)", "qx::align::NodesSpreadAlongPath(1,1,1)"}},
    {158, {"qx::color::CatchFromRaster(1)", "qx::color::CatchFromMeshSurface(1)",
           "qx::color::CatchFromRaster(0)", "qx::color::CatchFromMeshSurface(0)"}},
    {159, {"qx::handles::Angle90Deg(1,1)", "qx::handles::Angle90Deg(1,0)",
           "qx::handles::Angle90Deg(0,1)", "qx::align::Turn180()"}},
    {160, {"qx::sel::Nodes(0)", "qx::sel::Nodes(1)", "qx::sel::Nodes(2)", ""}},
    {161, {"MeshAddMany(0)", "MeshAddMany(0)", "MeshAddMany(0)", "MeshAddMany(0)"}},
    {162, {"qx::dens::Mul(1,1)", "qx::dens::Mul(1,0)", "qx::dens::Mul(0,1)", ""}},
    {163, {"qx::dens::Div(1,1)", "qx::dens::Div(1,0)", "qx::dens::Div(0,1)", ""}},
    {164, {"AddRowFromPath(0,0)", "AddRowFromPath(1,0)", "AddRowFromPath(0,1)",
           "AddRowFromPath(1,1)"}},
    {165, {"AddZeroRow()", "", "DelZeroRow(0)", "DelZeroRow(1)"}},
    {166, {"qx::uv::ResetRelative()", "qx::uv::ResetRelative()", "qx::uv::ResetLinear()",
           "qx::uv::ResetLinear()"}},
    {167, {"qx::dir::Rotate(1)", "qx::dir::Rotate(0)", "qx::dir::Flip(I)", "qx::dir::Flip(J)"}},
    {168, {"", "", "", ""}},
    {169, {"qx::debug::AlertUVs()", "qx::debug::AlertUVs()", "qx::debug::AlertUVs()",
           "qx::debug::AlertUVs()"}},
    {170, {"SewPathesNew()", "SewPathesNew()", "SewPathesNew()", "SewPathesNew()"}},
    {171, {"", "", "", ""}},
};

// Labels for the four key combinations, indexed like the cells of kExpected, used only to name a
// failing case in the trace.
const char* const kCombination[4] = {"[]", "[Alt]", "[Ctrl]", "[Ctrl]+[Alt]"};

// Each test runs on a freshly started host session, with the recording basic suite in place and no
// operation call recorded; TearDown clears the recording and the plug-in state again so nothing
// carries into the next test.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        qxh::setCallLog(true);  // tests read it
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxt::resetPluginState();
        qxt::opCalls().clear();
        qxt::throwInNextOp() = false;
        // The shell's bracket acquires and releases through gsSPBasic, so pointing it here routes
        // the shell rows' acquisitions through the recording basic suite.
        gsSPBasic = qxt::recordingBasic();
        gPluginRef = qxh::pluginRef();
    }
    void TearDown() override {
        qxt::resetRecording();
        qxt::resetPluginState();
    }

    // Runs one click; the flags start opposite to the check boxes, so that a
    // command that did not write them shows.
    ASErr Click(int id, int combination, bool useColor, bool useOpacity) {
        CColorOpacity::sm_bUseColor = !useColor;
        CColorOpacity::sm_bUseOpacity = !useOpacity;
        // Bit 0 of the combination goes in as the first key flag and bit 1 as the second, matching
        // the cell order: 1 is [Alt], 2 is [Ctrl], 3 both.
        return BtnsRunQxFunc(id, combination & 1, (combination & 2) != 0, useColor, useOpacity);
    }

    // Checked after every click, whatever it ran or however it failed: both bracket counts back at
    // zero, no suite of either table held, and no application context left pushed.
    void ExpectAllClosed() {
        EXPECT_EQ(gAcquireCount, 0);
        EXPECT_EQ(qx::s::sAcquireCount, 0);
        EXPECT_EQ(qxt::shellSuitesHeld(), 0);
        EXPECT_EQ(qxt::operationSuitesHeld(), 0);
        EXPECT_EQ(qxh::contextDepth(), 0);
        EXPECT_TRUE(qxt::noSuiteHeld());
    }

    static std::vector<std::string> ShellRows() { return suiteNames(qxt::shellSuites()); }
    // Names of the operation table's rows from the first up to `last`; the refusal test passes the
    // refused index plus one to include the row that was refused.
    static std::vector<std::string> OperationRows(size_t last = size_t(-1)) {
        return suiteNames(qxt::operationSuites(), 0, last);
    }
};

// 42 ids times four combinations times four check-box states gives 672 clicks; every one answers
// kNoErr, even the empty cells and the ids outside the table.
TEST_F(DispatchTest, EveryCellCallsItsOperationWithTheFlagsWrittenFirst) {
    for (const auto& [id, cells] : kExpected) {
        for (int combination = 0; combination < 4; ++combination) {
            for (int boxes = 0; boxes < 4; ++boxes) {
                // Bit 0 of `boxes` is the colour box and bit 1 the opacity box, so 0 to 3 covers
                // every pair.
                const bool useColor = boxes & 1, useOpacity = (boxes & 2) != 0;
                SCOPED_TRACE(testing::Message() << id << " " << kCombination[combination]
                                                << " colour " << useColor << " opacity "
                                                << useOpacity);
                qxt::opCalls().clear();
                EXPECT_EQ(Click(id, combination, useColor, useOpacity), kNoErr);
                const std::string expected = cells[combination];
                if (expected.empty()) {
                    // An empty cell must run nothing at all, not some default operation.
                    EXPECT_TRUE(qxt::opCalls().empty());
                } else {
                    ASSERT_EQ(qxt::opCalls().size(), 1u);
                    const qxt::OpCall& call = qxt::opCalls()[0];
                    EXPECT_EQ(call.call, expected);
                    EXPECT_EQ(call.useColor, useColor ? 1 : 0);
                    EXPECT_EQ(call.useOpacity, useOpacity ? 1 : 0);
                    // Inside all three brackets, each opened once.
                    EXPECT_EQ(call.shellDepth, 1);
                    EXPECT_EQ(call.operationDepth, 1);
                    EXPECT_EQ(call.contextDepth, 1);
                    // All eighteen operation suite globals are set while the operation runs.
                    EXPECT_EQ(call.operationSuites, 18);
                }
                // The flags stay as the command set them, whatever it ran.
                EXPECT_EQ(CColorOpacity::sm_bUseColor, useColor ? 1 : 0);
                EXPECT_EQ(CColorOpacity::sm_bUseOpacity, useOpacity ? 1 : 0);
                ExpectAllClosed();
            }
        }
    }
}

// One id that runs something (150) and three that run nothing (168, an all-empty row, and 130 and
// 171, outside the table) must open and close the same way: shell rows acquired before operation
// rows, operation rows released before shell rows, each table walked in its own order, and exactly
// one context push and pop.
TEST_F(DispatchTest, BracketsOpenAndCloseInOrderAlsoWhenNothingRuns) {
    for (int id : {150, 168, 130, 171}) {
        SCOPED_TRACE(id);
        qxh::watch().clearLog();
        // The suite record is cleared per id, so each comparison covers one click only.
        qxt::resetRecording();
        EXPECT_EQ(Click(id, 0, true, true), kNoErr);
        EXPECT_EQ(suiteCalls("acquire"), qxt::concat(ShellRows(), OperationRows()));
        EXPECT_EQ(suiteCalls("release"), qxt::concat(OperationRows(), ShellRows()));
        const std::vector<std::string> contexts = {"Context.PushAppContext",
                                                   "Context.PopAppContext"};
        EXPECT_EQ(qxh::watch().callNames("Context."), contexts);
        ExpectAllClosed();
    }
}

TEST_F(DispatchTest, RefusedOperationSuiteRunsNothing) {
    // The refused row is the first, a middle one and the last of the eighteen operation suites.
    for (size_t refused : {0u, 6u, 17u}) {
        SCOPED_TRACE(qxt::operationSuites()[refused].name);
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxt::opCalls().clear();
        qxh::watch().faults.refuseSuite(qxt::operationSuites()[refused].name);
        EXPECT_EQ(Click(131, 0, false, true), kNoErr);  // the context pop's code
        EXPECT_TRUE(qxt::opCalls().empty());
        // Click stored the opposite values 1 and 0, so reading 0 and 1 here shows the flags were
        // written although no operation ran.
        EXPECT_EQ(CColorOpacity::sm_bUseColor, 0);
        EXPECT_EQ(CColorOpacity::sm_bUseOpacity, 1);
        // The refused row is requested and the ones after it are not; only those before it are
        // released. With 6 refused, rows 0 to 6 are acquired and rows 0 to 5 released, before the
        // shell rows.
        EXPECT_EQ(suiteCalls("acquire"), qxt::concat(ShellRows(), OperationRows(refused + 1)));
        EXPECT_EQ(suiteCalls("release"), qxt::concat(OperationRows(refused), ShellRows()));
        ExpectAllClosed();

        // The dispatcher itself answers the refusal.
        qxt::resetRecording();
        // Through the command the answer was the context pop's kNoErr; RunQXFunc called directly
        // returns the refusal itself, still with no operation run and everything closed.
        EXPECT_EQ(RunQXFunc(131, false, false, true, true), kSuiteNotFoundErr);
        EXPECT_TRUE(qxt::opCalls().empty());
        ExpectAllClosed();
    }
}

// A failure before the operations' bracket, a refused shell suite or a context that will not push,
// returns its own code, runs nothing and leaves the flags as Click set them; with the
// refused-operation test this puts the flag writes after the shell bracket and the push.
TEST_F(DispatchTest, FailedShellBracketOrContextRunsNothing) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        ASErr answer;
        bool flagsWritten;
    } cases[] = {
        {"shell suite refused", [] { qxh::watch().faults.refuseSuite(kAIAppContextSuite); },
         kSuiteNotFoundErr, false},
        {"context not pushed", [] { qxh::watch().faults.failNth("Context.PushAppContext", 1); },
         kFaultInjectedErr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxt::opCalls().clear();
        c.arrange();
        EXPECT_EQ(Click(131, 0, true, true), c.answer);
        EXPECT_TRUE(qxt::opCalls().empty());
        // Click stored 0 for colour, so 1 here would mean the flags were written.
        EXPECT_EQ(CColorOpacity::sm_bUseColor == 1, c.flagsWritten);
        // At most the shell rows are requested: no operation suite is asked for in either case.
        EXPECT_TRUE(suiteCalls("acquire").size() <= qxt::shellSuites().size());
        ExpectAllClosed();
    }
}

// A pop that fails with an injected code becomes the command's answer even though the operation
// ran, and both brackets are still closed.
TEST_F(DispatchTest, ContextPopAnswersTheCommand) {
    qxh::watch().faults.failNth("Context.PopAppContext", 1, 0x504F5021);
    EXPECT_EQ(Click(150, 0, true, false), 0x504F5021);
    ASSERT_EQ(qxt::opCalls().size(), 1u);
    EXPECT_EQ(gAcquireCount, 0);
    EXPECT_EQ(qxt::shellSuitesHeld(), 0);
    EXPECT_EQ(qx::s::sAcquireCount, 0);
}

// An operation that throws does not reach the caller; its call was recorded, every bracket closed,
// and the next click runs normally. Combination 1 selects the [Alt] cell, hence MeshAddTwo(1,0,0);
// combination 2 the [Ctrl] cell, hence Nodes(2).
TEST_F(DispatchTest, AnEscapingExceptionStaysInsideTheCommand) {
    qxt::throwInNextOp() = true;
    EXPECT_NO_THROW(Click(152, 1, true, false));
    ASSERT_EQ(qxt::opCalls().size(), 1u);
    EXPECT_EQ(qxt::opCalls()[0].call, "MeshAddTwo(1,0,0)");
    ExpectAllClosed();
    // The next command runs as usual.
    qxt::opCalls().clear();
    EXPECT_EQ(Click(160, 2, false, false), kNoErr);
    ASSERT_EQ(qxt::opCalls().size(), 1u);
    EXPECT_EQ(qxt::opCalls()[0].call, "qx::sel::Nodes(2)");
    ExpectAllClosed();
}

}  // namespace
