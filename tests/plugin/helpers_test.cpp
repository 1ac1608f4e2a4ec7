// The operations' suite bracket, the colour/opacity record and the shared
// path helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "ExpectedSuites.h"
#include "PluginState.h"
#include "RecordingBasic.h"
#include "mesh/ColorOpacity.h"
#include "mesh/Helpers.h"
#include "mesh/Suites.h"

namespace {

using qxt::suiteCalls;
using qxt::suiteNames;

// The flags as the plug-in holds them when loaded, before any test runs.
const int kLoadedFlags[3] = {CColorOpacity::sm_bUseColor, CColorOpacity::sm_bUseOpacity,
                             CColorOpacity::sm_bUseAll};

// Fixture for the suite bracket. Each test starts a host session, clears the recorded suite calls
// and the plug-in's state, and points gsSPBasic at the recording Basic suite so every acquire and
// release is logged.
class OperationSuitesTest : public ::testing::Test {
protected:
    void SetUp() override {
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxt::resetPluginState();
        gsSPBasic = qxt::recordingBasic();
    }
    // Resets again on the way out so recorded calls and held suites from this test do not carry
    // into the next one.
    void TearDown() override {
        qxt::resetRecording();
        qxt::resetPluginState();
    }
};

// Three nested opens reach the host only once, and the host sees the releases only when the third
// close brings the count back to zero.
TEST_F(OperationSuitesTest, NestedBracketsReachTheHostOnce) {
    const auto all = suiteNames(qxt::operationSuites());
    // Each call raises sAcquireCount, but only the first asks the host, so the acquire log holds
    // each suite name once.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(qx::s::AcquireSuites(), kNoErr);
    EXPECT_EQ(suiteCalls("acquire"), all);
    EXPECT_EQ(qxt::operationSuitesHeld(), 18);
    qx::s::ReleaseSuites();
    qx::s::ReleaseSuites();
    // After two of the three closes the count is still 1, so nothing has gone back to the host
    // yet.
    EXPECT_TRUE(suiteCalls("release").empty());
    EXPECT_EQ(qx::s::ReleaseSuites(), kNoErr);
    EXPECT_EQ(suiteCalls("release"), all);
    EXPECT_EQ(qxt::operationSuitesHeld(), 0);
    EXPECT_EQ(qx::s::sAcquireCount, 0);
    EXPECT_TRUE(qxt::noSuiteHeld());

    // A close without an open changes nothing.
    qxt::resetRecording();
    // With sAcquireCount already 0 the close does nothing: the count stays at 0 and no suite event
    // is recorded.
    EXPECT_EQ(qx::s::ReleaseSuites(), kNoErr);
    EXPECT_EQ(qx::s::sAcquireCount, 0);
    EXPECT_TRUE(qxt::suiteEvents().empty());
}

// The acquire walk stops at the refused suite, and the single close gives back only those obtained
// before it.
TEST_F(OperationSuitesTest, RefusedSuiteEndsTheWalkAndTheCloseReleasesTheRest) {
    for (size_t refused : {0u, 6u, 17u}) {
        SCOPED_TRACE(qxt::operationSuites()[refused].name);
        // Each round starts its own session and recording so the counts and refusals from the
        // previous index do not carry over.
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxh::watch().faults.refuseSuite(qxt::operationSuites()[refused].name);
        EXPECT_EQ(qx::s::AcquireSuites(), kSuiteNotFoundErr);
        // A refused bracket still counts as opened once, so the caller must still close it, and
        // that close brings the count back to 0.
        EXPECT_EQ(qx::s::sAcquireCount, 1);
        EXPECT_EQ(qx::s::ReleaseSuites(), kNoErr);
        // For refused = 6 the host saw seven acquires (names 0 to 6) and six releases (names 0 to
        // 5).
        EXPECT_EQ(suiteCalls("acquire"), suiteNames(qxt::operationSuites(), 0, refused + 1));
        EXPECT_EQ(suiteCalls("release"), suiteNames(qxt::operationSuites(), 0, refused));
        EXPECT_EQ(qxt::operationSuitesHeld(), 0);
        EXPECT_EQ(qx::s::sAcquireCount, 0);
        EXPECT_TRUE(qxt::noSuiteHeld());
    }
}

// The third host release is made to fail. ReleaseSuites returns the injected error and zeroes the
// count. Pointers released before the failure are null, like sArt, while sPath and sAIMatchingArt
// stay set.
TEST_F(OperationSuitesTest, FailedReleaseKeepsItsRowAndTheLaterOnes) {
    ASSERT_EQ(qx::s::AcquireSuites(), kNoErr);
    qxh::watch().faults.failNth("Basic.ReleaseSuite", 3);
    EXPECT_EQ(qx::s::ReleaseSuites(), kFaultInjectedErr);
    EXPECT_EQ(qx::s::sAcquireCount, 0);
    EXPECT_EQ(qx::s::sArt, nullptr);
    EXPECT_NE(qx::s::sPath, nullptr);
    EXPECT_NE(qx::s::sAIMatchingArt, nullptr);
}

// ---- CColorOpacity -------------------------------------------------------------

std::vector<std::string>& VertexCalls() {
    // A function-local static, because the capture-less lambdas in StubVertexSuite cannot hold
    // state of their own and log into this instead.
    static std::vector<std::string> calls;
    return calls;
}

// Its kind, kHostThreeColor, differs from a fresh record's gray, so a test can tell a colour that
// was read from one that was not.
const HostColor kStoredColor = {kHostThreeColor, {0.25, 0.5, 0.75, 0}};

// Each accessor logs its name. The getters hand back kStoredColor and opacity 0.5, against a fresh
// record's 1.0, and the setters accept anything.
AIMeshVertexIteratorSuite StubVertexSuite() {
    AIMeshVertexIteratorSuite s{};
    s.GetColor = [](AIMeshVertexIterator, HostColor* c) -> AIErr {
        VertexCalls().push_back("GetColor");
        *c = kStoredColor;
        return kNoErr;
    };
    s.SetColor = [](AIMeshVertexIterator, const HostColor*) -> AIErr {
        VertexCalls().push_back("SetColor");
        return kNoErr;
    };
    s.GetOpacity = [](AIMeshVertexIterator, AIReal* o) -> AIErr {
        VertexCalls().push_back("GetOpacity");
        *o = 0.5;
        return kNoErr;
    };
    s.SetOpacity = [](AIMeshVertexIterator, AIReal) -> AIErr {
        VertexCalls().push_back("SetOpacity");
        return kNoErr;
    };
    return s;
}

// Saves and restores the three static flags, since CColorOpacity reads them as shared globals. It
// also installs the stub as sMeshVertexIterator.
class ColorOpacityTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_[0] = CColorOpacity::sm_bUseColor;
        saved_[1] = CColorOpacity::sm_bUseOpacity;
        saved_[2] = CColorOpacity::sm_bUseAll;
        qx::s::sMeshVertexIterator = &stub_;
        VertexCalls().clear();
    }
    void TearDown() override {
        CColorOpacity::sm_bUseColor = saved_[0];
        CColorOpacity::sm_bUseOpacity = saved_[1];
        CColorOpacity::sm_bUseAll = saved_[2];
        qx::s::sMeshVertexIterator = nullptr;
    }
    AIMeshVertexIteratorSuite stub_ = StubVertexSuite();
    int saved_[3];
};

// kLoadedFlags was captured during static initialisation, before any test could change the flags:
// colour on, opacity off and use-all off.
TEST_F(ColorOpacityTest, LoadValuesAndAFreshRecord) {
    EXPECT_EQ(kLoadedFlags[0], 1);
    EXPECT_EQ(kLoadedFlags[1], 0);
    EXPECT_EQ(kLoadedFlags[2], 0);
    const CColorOpacity record;
    EXPECT_EQ(record.color.kind, kHostGrayColor);
    EXPECT_EQ(record.color.c[0], 0);
    EXPECT_EQ(record.opacity, 1.0);
}

// sm_bUseAll overrides the other two flags, so every row with all = 1 moves both colour and
// opacity. Otherwise each flag gates its own get/set pair.
TEST_F(ColorOpacityTest, FlagsDecideWhatMoves) {
    const struct {
        int color, opacity, all;
        std::vector<std::string> read, written;
    } cases[] = {
        {0, 0, 0, {}, {}},
        {1, 0, 0, {"GetColor"}, {"SetColor"}},
        {0, 1, 0, {"GetOpacity"}, {"SetOpacity"}},
        {1, 1, 0, {"GetColor", "GetOpacity"}, {"SetColor", "SetOpacity"}},
        {0, 0, 1, {"GetColor", "GetOpacity"}, {"SetColor", "SetOpacity"}},
        {1, 0, 1, {"GetColor", "GetOpacity"}, {"SetColor", "SetOpacity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << c.opacity << c.all);
        CColorOpacity::sm_bUseColor = c.color;
        CColorOpacity::sm_bUseOpacity = c.opacity;
        CColorOpacity::sm_bUseAll = c.all;
        CColorOpacity record;
        VertexCalls().clear();
        // A null iterator is enough here because the stub ignores it.
        record.Read(nullptr);
        EXPECT_EQ(VertexCalls(), c.read);
        // What was not read keeps the fresh record's value.
        auto read = [&](const char* call) {
            return std::find(c.read.begin(), c.read.end(), call) != c.read.end();
        };
        // For example, in row {0,1,0} only GetOpacity ran, so the kind stays gray while the
        // opacity becomes 0.5.
        EXPECT_EQ(record.color.kind, read("GetColor") ? kHostThreeColor : kHostGrayColor);
        EXPECT_EQ(record.opacity, read("GetOpacity") ? 0.5 : 1.0);
        VertexCalls().clear();
        record.Write(nullptr);
        EXPECT_EQ(VertexCalls(), c.written);
    }
}

// CUseAllScope sets sm_bUseAll to 1 and puts back the value it found when it is destroyed. Nested
// scopes therefore keep 1 until the outer one ends.
TEST_F(ColorOpacityTest, UseAllScopePutsBackWhatItFound) {
    CColorOpacity::sm_bUseAll = 0;
    {
        CUseAllScope outer;
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 1);
        {
            CUseAllScope inner;
            EXPECT_EQ(CColorOpacity::sm_bUseAll, 1);
        }
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 1);
    }
    EXPECT_EQ(CColorOpacity::sm_bUseAll, 0);
    // The throw unwinds through the scope's destructor, which must restore 0 just as a normal exit
    // does.
    try {
        CUseAllScope copying;
        throw std::runtime_error("copy failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CColorOpacity::sm_bUseAll, 0);
}

// ---- path helpers on the host's real math ------------------------------------------

class PathHelperTest : public ::testing::Test {
protected:
    // Acquires the first operation suite from the host's Basic suite and installs it as sMath, so
    // the helpers compute with the host's real arithmetic. The const is cast away only to fit the
    // sMath pointer type.
    void SetUp() override {
        qxh::startSession(qxh::buildVersion());
        const auto& math = qxt::operationSuites()[0];
        const void* suite = nullptr;
        ASSERT_EQ(qxh::basicSuite()->AcquireSuite(math.name, math.version(), &suite), kNoErr);
        qx::s::sMath = static_cast<AIRealMathSuite*>(const_cast<void*>(suite));
    }
    void TearDown() override { qx::s::sMath = nullptr; }
};

// Both handles sit on the anchor, that is, retracted, and the corner flag is 0.
AIPathSegment Anchor(double x, double y) {
    const AIRealPoint p{AIReal(x), AIReal(y)};
    return AIPathSegment{p, p, p, 0};
}

// Host reals: exact in the double builds, as single precision in CS6.
void ExpectPoint(const AIRealPoint& p, double h, double v) {
#if QX_REAL_IS_FLOAT
    // Float host reals round the expected values, so the comparison allows a few float ULPs.
    EXPECT_FLOAT_EQ(p.h, float(h));
    EXPECT_FLOAT_EQ(p.v, float(v));
#else
    EXPECT_EQ(p.h, h);
    EXPECT_EQ(p.v, v);
#endif
}

// For a span whose two facing handles are both retracted, the helper places them at one third and
// two thirds of the span. On (0,0)-(3,0) they land near 1 and near 2. A closed path (last argument
// 1) also fills the wrap span from (3,0) back to (0,0).
TEST_F(PathHelperTest, RetractedHandlesBecomeThirds) {
    const double kThird = 1.0000000298023224;       // 3 x the single-precision 1/3
    const double kTwoThirds = 1.9999999701976776;  // 3 x (1 - it)

    AIPathSegment open[2] = {Anchor(0, 0), Anchor(3, 0)};
    ZF_AIPathSegment_0h_to_0p33h(open, 2, 0);
    // On an open path, the first segment's in handle and the last segment's out handle have no
    // span, so they stay on their anchors.
    ExpectPoint(open[0].out, kThird, 0);
    ExpectPoint(open[1].in, kTwoThirds, 0);
    ExpectPoint(open[0].in, 0, 0);
    ExpectPoint(open[1].out, 3, 0);

    AIPathSegment closed[2] = {Anchor(0, 0), Anchor(3, 0)};
    ZF_AIPathSegment_0h_to_0p33h(closed, 2, 1);
    ExpectPoint(closed[0].out, kThird, 0);
    ExpectPoint(closed[1].in, kTwoThirds, 0);
    ExpectPoint(closed[0].in, kThird, 0);
    ExpectPoint(closed[1].out, kTwoThirds, 0);
}

// The span changes only when both facing handles are retracted. Here path[1].in already points
// elsewhere, so path[0].out stays on its anchor too.
TEST_F(PathHelperTest, OneRetractedHandleIsLeftAlone) {
    AIPathSegment path[2] = {Anchor(0, 0), Anchor(3, 0)};
    path[1].in = AIRealPoint{2, 1};
    ZF_AIPathSegment_0h_to_0p33h(path, 2, 0);
    ExpectPoint(path[0].out, 0, 0);
    ExpectPoint(path[1].in, 2, 1);
}

// A single segment has no span even when closed, and a count of 0 or -1 must leave the array
// untouched.
TEST_F(PathHelperTest, ShortPathsChangeNothing) {
    AIPathSegment one[1] = {Anchor(1, 2)};
    ZF_AIPathSegment_0h_to_0p33h(one, 1, 1);
    ExpectPoint(one[0].in, 1, 2);
    ExpectPoint(one[0].out, 1, 2);
    ZF_AIPathSegment_0h_to_0p33h(nullptr, 0, 1);  // nothing to read, also when closed
    ZF_AIPathSegment_check_smooth(nullptr, 0);
    // A count of 0 (or less) touches nothing of an array that is there.
    AIPathSegment two[2] = {Anchor(0, 0), Anchor(3, 0)};
    // A value of 2 is neither 0 nor 1, so any write by check_smooth would show up.
    two[0].corner = two[1].corner = 2;
    for (int count : {0, -1}) {
        ZF_AIPathSegment_0h_to_0p33h(two, count, 1);
        ZF_AIPathSegment_check_smooth(two, count);
        ExpectPoint(two[0].out, 0, 0);
        ExpectPoint(two[1].in, 3, 0);
        EXPECT_EQ(two[0].corner, 2);
        EXPECT_EQ(two[1].corner, 2);
    }
}

// check_smooth writes 0 when in and out point opposite ways from the anchor, and 1 otherwise. That
// includes a cusp, where both handles point the same way.
TEST_F(PathHelperTest, CornerFlagsFollowTheHandles) {
    const struct {
        const char* what;
        AIRealPoint in, out;
        AIBoolean corner;
    } cases[] = {
        {"straight along +x", {1, 0}, {-1, 0}, 0},
        {"straight along -x", {-1, 0}, {1, 0}, 0},
        // The angle from out to in comes back just above -pi, the one from
        // the anchor to in as pi: still one direction.
        {"straight along -x, one handle a hair off", {-1, 0}, {1, AIReal(1e-9)}, 0},
        {"straight along +y", {0, 2}, {0, -1}, 0},
        {"bent", {-1, 0}, {1, 1}, 1},
        {"cusp", {-1, 0}, {-2, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The corner starts at 2, so every row proves that check_smooth wrote the flag.
        AIPathSegment s{{0, 0}, c.in, c.out, 2};
        ZF_AIPathSegment_check_smooth(&s, 1);
        EXPECT_EQ(s.corner, c.corner);
    }
}

}  // namespace
