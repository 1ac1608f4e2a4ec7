// The entry point and the shell's suite bracket, driven through PluginMain
// with the simulated host's basic suite.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "ExpectedSuites.h"
#include "PluginState.h"
#include "RecordingBasic.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "shell/Shell.h"

namespace {

using qxt::suiteCalls;
using qxt::suiteNames;

// Each test starts from a fresh simulated host session with recording and plug-in state cleared,
// and ends by clearing the recording and ending the plug-in; the loops below restart the session
// per case so a fault or refusal armed for one case does not reach the next.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxt::resetPluginState();
    }
    void TearDown() override {
        qxt::resetRecording();
        qxt::endPlugin();
    }

    // Sends a message the way the host does, with the recording basic suite.
    ASErr Send(const char* caller, const char* selector, void* globals = nullptr) {
        // The message is value-initialised before each send so no field from the previous send
        // survives; it stays a member so tests can read what the plug-in wrote back into d.globals
        // after PluginMain returns.
        message_ = AINotifierMessage{};
        message_.d = SPMessageData{kSPValidSPMessageData, qxh::pluginRef(), globals,
                                   qxt::recordingBasic(), nullptr};
        return PluginMain(caller, selector, &message_);
    }

    // Every bracket closed: nothing held by the plug-in or counted by the host.
    void ExpectClosed() {
        // All three must hold: the plug-in's nesting count back at zero, none of the shell suites
        // still held, and no suite acquired anywhere without its release.
        EXPECT_EQ(gAcquireCount, 0);
        EXPECT_EQ(qxt::shellSuitesHeld(), 0);
        EXPECT_TRUE(qxt::noSuiteHeld());
    }

    // Names of every shell table row in table order: both the acquire sequence and the release
    // sequence of one complete bracket.
    static std::vector<std::string> AllShellRows() { return suiteNames(qxt::shellSuites()); }

    AINotifierMessage message_{};
};

// Messages the plug-in does not act on still go through one full bracket, answer kNoErr, and leave
// the basic suite and plug-in reference from the message in the globals.
TEST_F(ShellTest, UnhandledMessagesAnswer0AfterOneBracket) {
    const struct {
        const char* caller;
        const char* selector;
    } cases[] = {
        {"Someone", "Something"},     {"SP Interface", "Unknown"}, {"SP Interface", "About"},
        {"AI Menu", "Other"},         {"AI Notifier", "Other"},    {"SP Access", "Other"},
        {"SP Access", "Unload"},      {"AI Go", "AI Menu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caller) + " / " + c.selector);
        // Cleared per case so suiteCalls sees only this send's bracket.
        qxt::resetRecording();
        EXPECT_EQ(Send(c.caller, c.selector), kNoErr);
        EXPECT_EQ(suiteCalls("acquire"), AllShellRows());
        EXPECT_EQ(suiteCalls("release"), AllShellRows());
        EXPECT_EQ(gsSPBasic, qxt::recordingBasic());
        EXPECT_EQ(gPluginRef, qxh::pluginRef());
        ExpectClosed();
    }
}

// Refusing row r stops the bracket: rows 0 to r are asked for and rows 0 to r-1 are given back, so
// r = 4 gives five acquire calls and four releases, and the send answers kSuiteNotFoundErr.
TEST_F(ShellTest, RefusedSuiteReleasesTheRowsBeforeIt) {
    // The first, the fifth, the last shell row and the first panel row.
    for (size_t refused : {0u, 4u, 8u, 9u, 10u}) {
        SCOPED_TRACE(qxt::shellSuites()[refused].name);
        // A new session per case drops the previous case's refused suite.
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxh::watch().faults.refuseSuite(qxt::shellSuites()[refused].name);
        EXPECT_EQ(Send("SP Interface", "About"), kSuiteNotFoundErr);
        EXPECT_EQ(suiteCalls("acquire"), suiteNames(qxt::shellSuites(), 0, refused + 1));
        EXPECT_EQ(suiteCalls("release"), suiteNames(qxt::shellSuites(), 0, refused));
        ExpectClosed();
    }
}

TEST_F(ShellTest, StartupZeroesTheWholeBlockAndRegistersMenuAndNotifiers) {
    // A non-zero fill makes any field Startup does not clear show up as non-null in the checks
    // below.
    qxt::blockFill() = 0xAB;  // what a fresh allocation may hold
    ASSERT_EQ(Send("SP Interface", "Startup"), kNoErr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(qxh::watch().open["block"], 1);
    EXPECT_EQ(g->panel, nullptr);
    EXPECT_EQ(g->oldWndProc, nullptr);

    ASSERT_EQ(qxh::menuItems().size(), 1u);
    const qxh::MenuItem& item = qxh::menuItems()[0];
    EXPECT_EQ(item.group, "Tool Palettes");
    EXPECT_EQ(item.title, "Quiltrix");
    EXPECT_EQ(item.options, 1);
    EXPECT_FALSE(item.checked);
    EXPECT_EQ(g->menuItem, item.handle);

    ASSERT_EQ(qxh::notifiers().size(), 3u);
    // The stored handles must match the host's registrations position by position: started,
    // shutdown, brightness.
    const AINotifierHandle words[] = {g->notifierStarted, g->notifierShutdown,
                                      g->notifierUIBrightness};
    const char* types[] = {kAIApplicationStartedNotifier, kAIApplicationShutdownNotifier,
                           kAIUIBrightnessChangedNotifier};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(qxh::notifiers()[k].name, "Quiltrix");
        EXPECT_EQ(qxh::notifiers()[k].type, types[k]);
        EXPECT_EQ(qxh::notifiers()[k].handle, words[k]);
    }
    EXPECT_EQ(qxh::watch().open["string"], 0);  // the menu title was given back
    ExpectClosed();
    // The host logged no misuse of any suite during Startup.
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

// A notifier suite whose registration throws, as a failing wrapper inside
// the host's code could.
AIErr ThrowingAddNotifier(SPPluginRef, const char*, const char*, AINotifierHandle*) {
    // Throws on every call and never writes the handle, so a registration through it fails by
    // exception rather than by returned code.
    throw std::runtime_error("registration failed");
}
// A notifier suite table holding only the throwing AddNotifier, handed out by the overrides below.
const AINotifierSuite kThrowingNotifier = {ThrowingAddNotifier};

TEST_F(ShellTest, StartupAnswers) {
    // Two distinct non-zero codes, so the answer shows whether the menu's or a notifier's failure
    // was passed back.
    const ASErr kMenuErr = 0x4D454E55;
    const ASErr kNotifyErr = 0x4E4F5449;
    const struct {
        const char* what;
        std::function<void()> arrange;
        ASErr answer;
        size_t menus, notifiers;
        bool block;
    } cases[] = {
        {"block refused", [] { qxh::watch().faults.failNth("Basic.AllocateBlock", 1); },
         kFaultInjectedErr, 0, 0, false},
        {"menu item refused: the notifiers answer",
         [&] { qxh::watch().faults.failNth("Menu.AddMenuItem", 1, kMenuErr); }, kNoErr, 0, 3, true},
        {"menu title throws: 0, no notifiers",
         [] { qxh::watch().faults.failNth("UnicodeString.Initialize", 1); }, kNoErr, 0, 0, true},
        {"brightness notifier refused",
         [&] { qxh::watch().faults.failNth("Notifier.AddNotifier", 3, kNotifyErr); }, kNotifyErr,
         1, 2, true},
        {"application notifiers refused: not answered",
         [] { qxh::watch().faults.failNth("Notifier.AddNotifier", 1);
              // Two faults are armed on the notifier call; the case expects one notifier left and
              // kNoErr, so the application notifiers' failures are not returned.
              qxh::watch().faults.failNth("Notifier.AddNotifier", 1); },
         kNoErr, 1, 1, true},
        {"notifiers throw: the menu's code",
         [&] {
             // Menu registration fails with kMenuErr and every notifier registration throws; the
             // expected answer is kMenuErr, so the notifiers' throw does not replace the menu's
             // code.
             qxh::watch().faults.failNth("Menu.AddMenuItem", 1, kMenuErr);
             // The override gives kThrowingNotifier for the notifier suite name and nullptr for
             // every other name.
             qxt::suiteOverride() = [](const char* name, ai::int32) -> const void* {
                 return std::string(name) == kAINotifierSuite ? &kThrowingNotifier : nullptr;
             };
         },
         kMenuErr, 0, 0, true},
        {"notifiers throw after a menu", [] {
             // With the menu item registered, throwing notifiers leave one menu item, no notifiers
             // and an answer of kNoErr.
             qxt::suiteOverride() = [](const char* name, ai::int32) -> const void* {
                 return std::string(name) == kAINotifierSuite ? &kThrowingNotifier : nullptr;
             };
         }, kNoErr, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        qxt::resetPluginState();
        // Arranged after the resets so its faults and overrides apply only to this case's Startup.
        c.arrange();
        EXPECT_EQ(Send("SP Interface", "Startup"), c.answer);
        EXPECT_EQ(qxh::menuItems().size(), c.menus);
        EXPECT_EQ(qxh::notifiers().size(), c.notifiers);
        // g is set exactly when the block was allocated; only the refused allocation leaves it
        // null.
        EXPECT_EQ(g != nullptr, c.block);
        // The menu title's string is given back in every case, including when its creation throws.
        EXPECT_EQ(qxh::watch().open["string"], 0);
        ExpectClosed();
    }
}

TEST_F(ShellTest, UnloadAndReloadKeepTheBlockAndRestartTheCount) {
    ASSERT_EQ(Send("SP Interface", "Startup"), kNoErr);
    Globals* block = g;
    EXPECT_EQ(Send("SP Access", "Unload"), kNoErr);
    // Unload hands the block back through the message's globals, which is how Reload receives it.
    EXPECT_EQ(message_.d.globals, block);

    // A reloaded library starts with fresh statics; a count left over from
    // before the unload must not keep the suites from being acquired.
    g = nullptr;
    // A stale non-zero count stands for leftover statics; Reload must still reach the host for
    // every row.
    gAcquireCount = 7;
    qxt::resetRecording();
    EXPECT_EQ(Send("SP Access", "Reload", block), kNoErr);
    // Reload takes g from the globals passed in the message.
    EXPECT_EQ(g, block);
    EXPECT_EQ(suiteCalls("acquire"), AllShellRows());
    EXPECT_EQ(suiteCalls("release"), AllShellRows());
    ExpectClosed();
}

TEST_F(ShellTest, ShutdownFreesTheBlock) {
    ASSERT_EQ(Send("SP Interface", "Startup"), kNoErr);
    EXPECT_EQ(Send("SP Interface", "Shutdown", g), kNoErr);
    // Shutdown clears both the plug-in's pointer and the message's globals and closes the block,
    // while the menu item and notifiers stay registered.
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(message_.d.globals, nullptr);
    EXPECT_EQ(qxh::watch().open["block"], 0);
    // The registrations stay with the host.
    EXPECT_EQ(qxh::menuItems().size(), 1u);
    EXPECT_EQ(qxh::notifiers().size(), 3u);
    ExpectClosed();
    EXPECT_TRUE(qxh::watch().misuse.empty());
}

TEST_F(ShellTest, NestedBracketsReachTheHostOnce) {
    gsSPBasic = qxt::recordingBasic();
    // Only the first of three nested acquires reaches the host; the count goes 1, 2, 3 while each
    // row is acquired once.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(AcquireSuites(), kNoErr);
    EXPECT_EQ(gAcquireCount, 3);
    EXPECT_EQ(suiteCalls("acquire"), AllShellRows());
    EXPECT_EQ(qxt::shellSuitesHeld(), 11);
    // Releases at counts 3 and 2 only decrement; the third, from 1 to 0, gives every row back.
    EXPECT_EQ(ReleaseSuites(), kNoErr);
    EXPECT_EQ(ReleaseSuites(), kNoErr);
    EXPECT_TRUE(suiteCalls("release").empty());
    EXPECT_EQ(qxt::shellSuitesHeld(), 11);
    EXPECT_EQ(ReleaseSuites(), kNoErr);
    EXPECT_EQ(suiteCalls("release"), AllShellRows());
    ExpectClosed();

    // A close without an open changes nothing; the count does not wrap.
    qxt::resetRecording();
    // At zero a release makes no host call and leaves the count at zero.
    EXPECT_EQ(ReleaseSuites(), kNoErr);
    EXPECT_EQ(gAcquireCount, 0);
    EXPECT_TRUE(qxt::suiteEvents().empty());
}

TEST_F(ShellTest, FailedReleaseKeepsItsRowAndTheRestOfItsTable) {
    gsSPBasic = qxt::recordingBasic();
    ASSERT_EQ(AcquireSuites(), kNoErr);
    // The fourth release is "AI Menu Suite": it and the later shell rows stay
    // held, the panel's two are still released.
    qxh::watch().faults.failNth("Basic.ReleaseSuite", 4);
    // Release walks the shell table in order and stops at the failed row: the earlier blocks row
    // is cleared, the menu row and later shell rows such as the data filter stay held, yet the
    // panel table is still released and the count still drops to 0.
    EXPECT_EQ(ReleaseSuites(), kFaultInjectedErr);
    EXPECT_EQ(gAcquireCount, 0);
    EXPECT_EQ(sSPBlocks, nullptr);
    EXPECT_NE(sAIMenu, nullptr);
    EXPECT_NE(sAIDataFilter, nullptr);
    EXPECT_EQ(sAIPanel, nullptr);
    EXPECT_EQ(sAIUITheme, nullptr);
}

TEST_F(ShellTest, ReleaseSuitesOfOneTable) {
    gsSPBasic = qxt::recordingBasic();
    ASSERT_EQ(AcquireSuites(), kNoErr);
    qxt::resetRecording();
    // _ReleaseSuites(table, n) gives back only the first n rows; n = 0 makes no host call.
    EXPECT_EQ(_ReleaseSuites(gSuites, 0), kNoErr);
    EXPECT_TRUE(qxt::suiteEvents().empty());
    EXPECT_EQ(_ReleaseSuites(gSuites, 2), kNoErr);
    EXPECT_EQ(suiteCalls("release"), suiteNames(qxt::shellSuites(), 0, 2));
    EXPECT_EQ(sAINotifier, nullptr);
    EXPECT_EQ(sSPBlocks, nullptr);
    // Rows already released are skipped.
    qxh::watch().faults.failNth("Basic.ReleaseSuite", 2);
    // Rows 0 and 1 are already null and skipped, so the second host release is row 3: row 2's
    // string suite is cleared, the menu row keeps its suite, and the call answers the injected
    // error.
    EXPECT_EQ(_ReleaseSuites(gSuites, gSuitesCount), kFaultInjectedErr);
    EXPECT_EQ(sAIUnicodeString, nullptr);
    EXPECT_NE(sAIMenu, nullptr);
}

// Whatever the message's code throws becomes its answer: an ai::Error gives its code, or
// kCantHappenErr for code 0; bad_alloc gives kOutOfMemoryErr; a thrown int is passed through;
// anything else gives kCantHappenErr.
TEST_F(ShellTest, ExceptionsInsideAMessageBecomeFailures) {
    const struct {
        const char* what;
        const char* at;  // the compare that raises it
        std::function<void()> raise;
        ASErr answer;
    } cases[] = {
        {"host error", kSelectorAIGoMenuItem, [] { throw ai::Error(1234); }, 1234},
        {"host error 0", kSelectorAIGoMenuItem, [] { throw ai::Error(0); }, kCantHappenErr},
        {"allocation", kSelectorAIGoMenuItem, [] { throw std::bad_alloc(); }, kOutOfMemoryErr},
        {"thrown code", kSelectorAIGoMenuItem, [] { throw 77; }, 77},
        {"anything else", kSelectorAIGoMenuItem, [] { throw std::runtime_error("x"); },
         kCantHappenErr},
        {"inside nested brackets", kSelectorAIGoMenuItem,
         [] {
             // Two extra acquires before the throw raise the count above one; ExpectClosed still
             // finds it back at zero with every row released.
             AcquireSuites();
             AcquireSuites();
             throw std::runtime_error("x");
         },
         kCantHappenErr},
        {"before the bracket", kSPAccessCaller, [] { throw std::runtime_error("x"); },
         kCantHappenErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxh::startSession(qxh::buildVersion());
        qxt::resetRecording();
        // The hook throws when the plug-in compares against c.at, so each case chooses where in
        // PluginMain the exception starts.
        qxt::isEqualHook() = [&](const char*, const char* b) {
            if (std::string(b) == c.at) c.raise();
        };
        EXPECT_EQ(Send("AI Menu", "AI Go"), c.answer);
        // A throw on the caller compare happens before the bracket opens, so no suite is acquired
        // or released; otherwise every row goes through one bracket.
        const bool opened = std::string(c.at) != kSPAccessCaller;
        EXPECT_EQ(suiteCalls("acquire"), opened ? AllShellRows() : std::vector<std::string>{});
        EXPECT_EQ(suiteCalls("release"), suiteCalls("acquire"));
        ExpectClosed();
    }
}

// ---- PluginAlert -------------------------------------------------------------

using AlertTest = ShellTest;

// Rows 4 and 2 as name and version, the order in which PluginAlert both acquires and releases its
// two suites when no bracket is open.
std::vector<std::string> AlertSuites() {
    const auto& rows = qxt::shellSuites();
    return {std::string(rows[4].name) + " " + std::to_string(rows[4].version()),
            std::string(rows[2].name) + " " + std::to_string(rows[2].version())};
}

TEST_F(AlertTest, OutsideABracketTakesItsTwoSuitesForTheMoment) {
    gsSPBasic = qxt::recordingBasic();
    // With no bracket open the alert acquires its two suites, shows the text as a message, and
    // gives both back.
    PluginAlert("U: 0.000000, 1.000000, ");
    ASSERT_EQ(qxh::alerts().size(), 1u);
    EXPECT_EQ(qxh::alerts()[0].kind, "message");
    EXPECT_EQ(qxh::alerts()[0].text, "U: 0.000000, 1.000000, ");
    EXPECT_EQ(suiteCalls("acquire"), AlertSuites());
    EXPECT_EQ(suiteCalls("release"), AlertSuites());  // the User suite first
    EXPECT_EQ(sAIUser, nullptr);
    EXPECT_EQ(sAIUnicodeString, nullptr);
    EXPECT_EQ(qxh::watch().open["string"], 0);
    EXPECT_TRUE(qxt::noSuiteHeld());
}

// Inside a bracket the alert uses the suites already held and makes no acquire or release of its
// own.
TEST_F(AlertTest, InsideACommandUsesTheHeldSuites) {
    gsSPBasic = qxt::recordingBasic();
    ASSERT_EQ(AcquireSuites(), kNoErr);
    qxt::resetRecording();
    PluginAlert("inside");
    ASSERT_EQ(qxh::alerts().size(), 1u);
    EXPECT_EQ(qxh::alerts()[0].text, "inside");
    EXPECT_TRUE(qxt::suiteEvents().empty());
    EXPECT_NE(sAIUser, nullptr);
    ReleaseSuites();
    ExpectClosed();
}

TEST_F(AlertTest, WithoutItsSuitesShowsNothing) {
    gsSPBasic = qxt::recordingBasic();
    // If either of the two suites is refused, no alert appears and neither suite pointer is left
    // set.
    for (const char* refused : {kAIUserSuite, kAIUnicodeStringSuite}) {
        SCOPED_TRACE(refused);
        qxh::startSession(qxh::buildVersion());
        qxh::watch().faults.refuseSuite(refused);
        PluginAlert("nothing");
        EXPECT_TRUE(qxh::alerts().empty());
        EXPECT_EQ(sAIUser, nullptr);
        EXPECT_EQ(sAIUnicodeString, nullptr);
        EXPECT_TRUE(qxt::noSuiteHeld());
    }
}

TEST_F(AlertTest, AFailedTextPassesToTheCallerAfterTheSuitesAreGivenBack) {
    gsSPBasic = qxt::recordingBasic();
    qxh::watch().faults.failNth("UnicodeString.Initialize", 1);
    // A failed text creation reaches the caller as ai::Error, after both suites have been
    // released.
    EXPECT_THROW(PluginAlert("text"), ai::Error);
    EXPECT_TRUE(qxh::alerts().empty());
    EXPECT_EQ(sAIUser, nullptr);
    EXPECT_EQ(sAIUnicodeString, nullptr);
    EXPECT_TRUE(qxt::noSuiteHeld());
}

// ---- the SDK's wrapper classes ----------------------------------------------

using WrapperTest = ShellTest;

TEST_F(WrapperTest, StringsNeedTheirSuiteAndGiveTheirHandleBack) {
    // Without the string suite, constructing a string throws ai::Error.
    EXPECT_THROW(ai::UnicodeString("x"), ai::Error);
    gsSPBasic = qxt::recordingBasic();
    ASSERT_EQ(AcquireSuites(), kNoErr);
    {
        ai::UnicodeString a("Quiltrix");
        // Copying and assigning each open a new host string: three are open here, all given back
        // when the scope ends, and a failed creation throws without leaving one open.
        ai::UnicodeString b(a);
        ai::UnicodeString c;
        c = b;
        EXPECT_EQ(qxh::stringText(b), "Quiltrix");
        EXPECT_EQ(qxh::stringText(c), "Quiltrix");
        EXPECT_NE(b.GetImpl(), a.GetImpl());
        EXPECT_EQ(qxh::watch().open["string"], 3);
        qxh::watch().faults.failNth("UnicodeString.Initialize", 1);
        EXPECT_THROW(ai::UnicodeString("y"), ai::Error);
    }
    EXPECT_EQ(qxh::watch().open["string"], 0);
    ReleaseSuites();
}

TEST_F(WrapperTest, BlocksComeFromTheBlocksSuite) {
    // Before AcquireSuites there is no blocks suite, so allocation throws ai::Error.
    EXPECT_THROW(ai::SPAlloc::AllocateBlock(8), ai::Error);
    gsSPBasic = qxt::recordingBasic();
    ASSERT_EQ(AcquireSuites(), kNoErr);
    void* block = ai::SPAlloc::AllocateBlock(16);
    EXPECT_NE(block, nullptr);
    // Each allocation is counted open by the host until DeleteBlock; a failed host allocation
    // throws.
    EXPECT_EQ(qxh::watch().open["spblock"], 1);
    ai::SPAlloc::DeleteBlock(block);
    EXPECT_EQ(qxh::watch().open["spblock"], 0);
    qxh::watch().faults.failNth("Blocks.AllocateBlock", 1);
    EXPECT_THROW(ai::SPAlloc::AllocateBlock(16), ai::Error);
    ReleaseSuites();
}

}  // namespace
