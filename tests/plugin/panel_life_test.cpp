// The panel's life through the host's messages: made when the host has
// started, shown and hidden from the menu, given its icon the way each host
// generation takes it, and removed at the host's shut-down; and what the
// notifier and menu handlers answer around it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "panel/PanelWindow.h"
#include "win/QxWindowsHost.h"

namespace {

using qxt::sendMenu;
using qxt::sendNotify;

// Fixture shared by every test: SetUp starts a session, and TearDown checks what the test body
// left behind before resetting the recording and ending the plug-in. The checks are no open
// filters, SP blocks, strings or device contexts, and no misuse entries.
class PanelLifeTest : public ::testing::Test {
protected:
    void SetUp() override { qxt::beginSession(); }
    void TearDown() override {
        EXPECT_EQ(qxh::watch().open["filter"], 0);
        EXPECT_EQ(qxh::watch().open["spblock"], 0);
        EXPECT_EQ(qxh::watch().open["string"], 0);
        EXPECT_EQ(qxh::watch().open["dc"], 0);
        // The streamed message is built only when the expectation fails, so front() is read only
        // when misuse holds at least one entry.
        EXPECT_TRUE(qxh::watch().misuse.empty())
            << qxh::watch().misuse.front().fn << ": " << qxh::watch().misuse.front().what;
        qxt::resetRecording();
        qxt::endPlugin();
    }

    // Each helper pairs the stored notifier handle with its own notifier name, so the handler
    // receives the message as it would from that registration.
    static ASErr Started() { return sendNotify(g->notifierStarted, kAIApplicationStartedNotifier); }
    static ASErr Stopped() {
        return sendNotify(g->notifierShutdown, kAIApplicationShutdownNotifier);
    }
    static ASErr Brightness() {
        return sendNotify(g->notifierUIBrightness, kAIUIBrightnessChangedNotifier);
    }
    // Reads the procedure installed on the window right now, which lets tests tell whether the
    // window is subclassed by comparing it with NewWindowProc or with the saved host procedure.
    static WNDPROC ProcOf(HWND w) {
        return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
    }
    // Counts logged calls by function name; tests call clearLog first when only calls made after a
    // given point should count.
    static int Calls(const char* fn) { return qxh::watch().countCalls(fn); }

    // The bytes of one of the plug-in's resources as the host holds them.
    static std::vector<std::uint8_t> Resource(const char* type, const std::string& name) {
        // Linear search by four-character type text and name; the first match wins, and no match
        // gives an empty vector, which the icon test asserts against.
        for (const qxh::Resource& r : qxh::resources())
            if (qxt::fourCCText(r.type) == type && r.name == name) return r.data;
        return {};
    }
};

// A panel session gives back its window's pixels when the plug-in stops and
// its panel goes: session after session, the window surfaces hold no more
// than before the first (the resource fuzz target runs thousands).
TEST_F(PanelLifeTest, SessionAfterSessionHoldsNoWindowPixels) {
    // Ends the session SetUp began, so the baseline is taken with no plug-in loaded; the final
    // beginSession after the loop gives TearDown a session to end.
    qxt::endPlugin();
    const size_t before = QxWindowPixelBytes();
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        qxt::beginSession();
        ASSERT_EQ(qxt::startPanel(), kNoErr);
        ASSERT_TRUE(g && g->menuItem);
        // Sending AI Go to the menu item shows the panel; painting then allocates its surface,
        // which the next expectation sees as growth above the baseline.
        ASSERT_EQ(sendMenu(kSelectorAIGoMenuItem, g->menuItem), kNoErr);
        qxh::panelPaint();
        EXPECT_GT(QxWindowPixelBytes(), before);  // the shown panel's surface
        EXPECT_EQ(qxt::stopPanel(), kNoErr);
        qxt::endPlugin();
        // Equality, not just a drop, is required: any pixel bytes kept from a session would add up
        // over many sessions.
        EXPECT_EQ(QxWindowPixelBytes(), before);
    }
    qxt::beginSession();
}

TEST_F(PanelLifeTest, StartedMakesThePanelSubclassesItsWindowAndHoldsThePlugin) {
    // The startup selector alone makes no panel; the panel appears only when the
    // application-started notification arrives.
    ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
    EXPECT_TRUE(qxh::panels().empty());
    ASSERT_EQ(Started(), kNoErr);
    ASSERT_EQ(qxh::panels().size(), 1u);
    const qxh::Panel& p = qxh::panels()[0];
    EXPECT_EQ(p.handle, g->panel);
    EXPECT_EQ(p.id, "Quiltrix");
    EXPECT_EQ(p.title, "Quiltrix");
    EXPECT_EQ(p.stateCount, 1);
    EXPECT_EQ(p.options, 0);
    EXPECT_EQ(p.minSize.width, 200);
    EXPECT_EQ(p.minSize.height, 200);
    EXPECT_EQ(p.size.width, 227);
    EXPECT_EQ(p.size.height, 414);
    EXPECT_FALSE(p.shown);
    // The window's procedure has been replaced and the previous one saved, so messages pass
    // through NewWindowProc before reaching the host.
    EXPECT_EQ(ProcOf(p.window), NewWindowProc);
    EXPECT_NE(g->oldWndProc, nullptr);
    // The TPNL property holds the address of the globals pointer, which the window procedure can
    // use to find the plug-in state.
    EXPECT_EQ(GetPropA(p.window, "TPNL"), static_cast<HANDLE>(&g));
    // Exactly one plug-in access reference is held for as long as the panel exists.
    EXPECT_EQ(qxh::accessCount(), 1);
    EXPECT_NE(gPluginAccess, nullptr);
}

TEST_F(PanelLifeTest, ASecondStartMakesNothingTwice) {
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    const HWND w = qxt::hostPanel()->window;
    const WNDPROC old = g->oldWndProc;
    // The call log is cleared so that Panel.Create is counted only for the repeated start.
    qxh::watch().clearLog();
    EXPECT_EQ(Started(), kNoErr);
    EXPECT_EQ(qxh::panels().size(), 1u);
    EXPECT_EQ(qxh::accessCount(), 1);
    EXPECT_EQ(Calls("Panel.Create"), 0);
    EXPECT_EQ(g->oldWndProc, old);
    // Still chained once: a message the panel does not handle reaches the
    // host's procedure exactly once.
    qxh::defaultProcMessages().clear();
    // WM_SIZE is not handled by the panel, so it goes down the chain; one arrival at the default
    // procedure shows a single subclass layer.
    SendMessageW(w, WM_SIZE, 0, 0);
    EXPECT_EQ(qxh::defaultProcMessages().size(), 1u);
}

TEST_F(PanelLifeTest, ShutdownRemovesThePanelAndGivesTheReferenceBack) {
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    const HWND w = qxt::hostPanel()->window;
    qxh::defaultProcMessages().clear();
    // Removal restores the host's procedure before destroying the window, so WM_DESTROY reaches
    // the default procedure and not NewWindowProc.
    EXPECT_EQ(Stopped(), kNoErr);
    // The host's procedure was back when the window was destroyed.
    ASSERT_EQ(qxh::defaultProcMessages().size(), 1u);
    EXPECT_EQ(qxh::defaultProcMessages()[0].msg, UINT(WM_DESTROY));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(qxh::panels()[0].destroyed);
    // The panel handle and saved procedure are both cleared, so a later notification finds nothing
    // to destroy or restore.
    EXPECT_EQ(g->panel, nullptr);
    EXPECT_EQ(g->oldWndProc, nullptr);
    EXPECT_EQ(qxh::accessCount(), 0);
    // The registrations stay; a second notification gives nothing back twice.
    EXPECT_EQ(qxh::menuItems().size(), 1u);
    EXPECT_EQ(qxh::notifiers().size(), 3u);
    // A second shutdown notification finds the panel already gone; the call counts below stay at
    // one destroy and one release.
    EXPECT_EQ(Stopped(), kNoErr);
    EXPECT_EQ(Calls("Access.ReleasePlugin"), 1);
    EXPECT_EQ(Calls("Panel.Destroy"), 1);
    // Interface shutdown after the panel's removal must free every block the plug-in allocated.
    EXPECT_EQ(qxt::sendInterface(kSPInterfaceShutdownSelector), kNoErr);
    EXPECT_EQ(qxh::watch().open["block"], 0);
}

TEST_F(PanelLifeTest, ShutdownWithThePanelStillUpPutsTheWindowProcedureBackFirst) {
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    ASSERT_EQ(sendMenu(kSelectorAIGoMenuItem, g->menuItem), kNoErr);
    const HWND w = qxt::hostPanel()->window;
    const WNDPROC host = g->oldWndProc;
    ASSERT_NE(host, nullptr);
    // Interface shutdown with the panel still up leaves the window alive but unhooks it: the
    // host's procedure is restored and the TPNL property removed before the globals go.
    EXPECT_EQ(qxt::sendInterface(kSPInterfaceShutdownSelector), kNoErr);
    EXPECT_EQ(g, nullptr);
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(ProcOf(w), host);
    EXPECT_EQ(GetPropA(w, "TPNL"), nullptr);
    // The window goes on working without the plug-in.
    qxh::defaultProcMessages().clear();
    // Click and paint reach only the host's procedure; no application context is pushed, because
    // no plug-in code runs.
    EXPECT_TRUE(qxh::panelClick(21, 21));
    EXPECT_TRUE(qxh::panelPaint());
    EXPECT_FALSE(qxh::defaultProcMessages().empty());
    EXPECT_EQ(Calls("Context.PushAppContext"), 0);
}

TEST_F(PanelLifeTest, AFailedPanelTakesNoReference) {
    // Each case fails one host call on its first use: a refused creation leaves no panel, while a
    // missing platform window leaves a panel that was never subclassed.
    const struct {
        const char* what;
        const char* fail;
        bool panelMade;
    } cases[] = {
        {"creation refused", "Panel.Create", false},
        {"no window", "Panel.GetPlatformWindow", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session per case, so the faults and counts of one case do not carry into the
        // next.
        qxt::beginSession();
        ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
        qxh::watch().faults.failNth(c.fail, 1);
        EXPECT_EQ(Started(), kFaultInjectedErr);
        EXPECT_EQ(qxh::accessCount(), 0);
        EXPECT_EQ(gPluginAccess, nullptr);
        // No panel access is taken on either failure, so Access.ReleasePlugin must never be called
        // later.
        EXPECT_EQ(qxh::panels().size(), c.panelMade ? 1u : 0u);
        if (c.panelMade) {
            // Not subclassed; removal puts no null procedure on the window.
            const HWND w = qxt::hostPanel()->window;
            // The window kept a non-null procedure of its own, so restoring on removal must not
            // write a null procedure over it.
            EXPECT_NE(ProcOf(w), NewWindowProc);
            EXPECT_NE(ProcOf(w), nullptr);
            qxh::defaultProcMessages().clear();
            EXPECT_EQ(Stopped(), kNoErr);
            ASSERT_EQ(qxh::defaultProcMessages().size(), 1u);
            EXPECT_EQ(qxh::defaultProcMessages()[0].msg, UINT(WM_DESTROY));
            EXPECT_TRUE(qxh::panels()[0].destroyed);
        } else {
            EXPECT_EQ(Stopped(), kNoErr);
        }
        EXPECT_EQ(Calls("Access.ReleasePlugin"), 0);
    }
}

TEST_F(PanelLifeTest, AStartAfterAFailedWindowTriesTheWidgetsAgain) {
    ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
    // Only the first platform-window lookup fails; a retry finds the window.
    qxh::watch().faults.failNth("Panel.GetPlatformWindow", 1);
    EXPECT_EQ(Started(), kFaultInjectedErr);
    // The icon is set only after the window step succeeds, so the failed start sets none.
    EXPECT_EQ(qxt::hostPanel()->icons.setCount, 0);
    // The retry completes the panel made by the failed start instead of making another one.
    EXPECT_EQ(Started(), kNoErr);
    EXPECT_EQ(qxh::panels().size(), 1u);
    EXPECT_EQ(ProcOf(qxt::hostPanel()->window), NewWindowProc);
    // Finished as a first success finishes it: with its icon.
    EXPECT_EQ(qxt::hostPanel()->icons.setCount, 1);
    // A third start changes nothing.
    EXPECT_EQ(Started(), kNoErr);
    EXPECT_EQ(qxt::hostPanel()->icons.setCount, 1);
    EXPECT_EQ(qxh::panels().size(), 1u);
    EXPECT_EQ(qxh::accessCount(), 1);
    // The panel is shown so that clicks reach its widgets.
    ASSERT_EQ(sendMenu(kSelectorAIGoMenuItem, g->menuItem), kNoErr);
    // One set of widgets: the colour box is the 38th, and toggles alone.
    EXPECT_TRUE(qxh::panelClick(195, 10));
    // After one click at the colour box, these two pixels read white and black; a second widget
    // set under the same spot would also respond to the click.
    EXPECT_EQ(qxh::panelPixel(193 + 6, 8), RGB(255, 255, 255));
    EXPECT_EQ(qxh::panelPixel(193 + 6, 26), RGB(0, 0, 0));
    EXPECT_EQ(qxt::stopPanel(), kNoErr);
}

TEST_F(PanelLifeTest, NotificationsAndMenuMessagesThatAreNotOurs) {
    ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
    int unknown = 0;
    // An unknown handle, and a null handle carrying the started name, both answer 0 and make no
    // panel. The null case cannot match, because the stored started handle is set after startup.
    EXPECT_EQ(sendNotify(reinterpret_cast<AINotifierHandle>(&unknown), "Other Notifier"), kNoErr);
    EXPECT_EQ(sendNotify(nullptr, kAIApplicationStartedNotifier), kNoErr);
    EXPECT_TRUE(qxh::panels().empty());
    // Before the panel exists: "AI Go" does nothing, "AI Update" clears the mark.
    qxh::menuItems()[0].checked = true;
    EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, g->menuItem), kNoErr);
    EXPECT_FALSE(qxh::menuItems()[0].checked);
    EXPECT_EQ(sendMenu(kSelectorAIGoMenuItem, g->menuItem), kNoErr);
    EXPECT_EQ(Brightness(), kNoErr);
    // Neither the brightness notification nor the menu messages set an icon while no panel exists.
    EXPECT_EQ(Calls("Panel.SetIconsById") + Calls("Panel.SetIcon") + Calls("Panel.SetIconsPNG"), 0);
    EXPECT_EQ(Stopped(), kNoErr);
    // Stopping without a panel releases nothing, because nothing was taken.
    EXPECT_EQ(Calls("Access.ReleasePlugin"), 0);

    // Another item's messages answer 0 and change nothing.
    ASSERT_EQ(Started(), kNoErr);
    qxh::watch().clearLog();
    // Messages for a handle other than the plug-in's item, including a null one, neither show the
    // panel nor touch the mark.
    EXPECT_EQ(sendMenu(kSelectorAIGoMenuItem, reinterpret_cast<AIMenuItemHandle>(&unknown)),
              kNoErr);
    EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, reinterpret_cast<AIMenuItemHandle>(&unknown)),
              kNoErr);
    EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, nullptr), kNoErr);
    EXPECT_EQ(Calls("Panel.Show") + Calls("Menu.CheckItem"), 0);
}

TEST_F(PanelLifeTest, AFailedStartRegistrationMatchesNoNullNotification) {
    ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
    // With the stored handle null, a message carrying a null handle must not be taken as the
    // started notification.
    g->notifierStarted = nullptr;  // as when its registration was refused
    EXPECT_EQ(sendNotify(nullptr, kAIApplicationStartedNotifier), kNoErr);
    EXPECT_TRUE(qxh::panels().empty());
}

TEST_F(PanelLifeTest, NothingReadsTheGlobalsOnceTheyAreGone) {
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"after shut-down",
         [] {
             ASSERT_EQ(qxt::startPanel(), kNoErr);
             ASSERT_EQ(qxt::sendInterface(kSPInterfaceShutdownSelector), kNoErr);
         }},
        {"after a failed allocation",
         [] {
             qxh::watch().faults.failNth("Basic.AllocateBlock", 1);
             ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kFaultInjectedErr);
             EXPECT_TRUE(qxh::menuItems().empty());
             EXPECT_TRUE(qxh::notifiers().empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxt::beginSession();
        c.arrange();
        // Each arrangement must leave the globals pointer null; the messages that follow must then
        // answer 0 without reading it.
        ASSERT_EQ(g, nullptr);
        qxh::watch().clearLog();
        int any = 0;
        EXPECT_EQ(sendNotify(nullptr), kNoErr);
        EXPECT_EQ(sendNotify(reinterpret_cast<AINotifierHandle>(&any)), kNoErr);
        EXPECT_EQ(sendMenu(kSelectorAIGoMenuItem, nullptr), kNoErr);
        EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, reinterpret_cast<AIMenuItemHandle>(&any)),
                  kNoErr);
        EXPECT_EQ(qxt::sendInterface(kSPInterfaceShutdownSelector), kNoErr);
        EXPECT_EQ(Calls("Panel.Create") + Calls("Menu.CheckItem") + Calls("Basic.FreeBlock"), 0);
        // After a shutdown the window can outlive the plug-in; a message sent to it must run with
        // the host's procedure only.
        if (HWND w = qxh::panelWindow()) SendMessageW(w, WM_SIZE, 0, 0);
    }
}

TEST_F(PanelLifeTest, TheMenuShowsAndHidesThePanelAndFollowsItWithTheMark) {
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    const AIMenuItemHandle item = g->menuItem;
    // Starting hidden, each AI Go toggles the panel: shown, hidden, shown again. Each AI Update
    // then sets the mark to match.
    const bool expected[] = {true, false, true};
    EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, item), kNoErr);
    EXPECT_FALSE(qxh::menuItems()[0].checked);
    for (bool shown : expected) {
        EXPECT_EQ(sendMenu(kSelectorAIGoMenuItem, item), kNoErr);
        EXPECT_EQ(qxt::hostPanel()->shown, shown);
        EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, item), kNoErr);
        EXPECT_EQ(qxh::menuItems()[0].checked, shown);
    }
    // The mark's own failure is the answer; showing and hiding answer 0 regardless.
    qxh::watch().faults.failNth("Menu.CheckItem", 1, 0x4D41524B);
    EXPECT_EQ(sendMenu(kSelectorAIUpdateMenuItem, item), 0x4D41524B);
    qxh::watch().faults.failNth("Panel.Show", 1);
    EXPECT_EQ(sendMenu(kSelectorAIGoMenuItem, item), kNoErr);
    EXPECT_EQ(qxt::stopPanel(), kNoErr);
}

// ---- icons -------------------------------------------------------------------------

TEST_F(PanelLifeTest, TheIconAsThisHostGenerationTakesIt) {
#if QX_BUILD >= QX_BUILD_CC2014
    // Only a brightness of exactly 0 picks icon 240; 100, 1 and -1 all pick 220. Layout 3 gives
    // the same single id for the normal and rollover lists.
    const struct {
        std::int32_t brightness, icon;
    } cases[] = {{100, 220}, {0, 240}, {1, 220}, {-1, 220}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness);
        qxt::beginSession();
        qxh::setBrightness(c.brightness);
        ASSERT_EQ(qxt::startPanel(), kNoErr);
        const qxh::PanelIcons& icons = qxt::hostPanel()->icons;
        EXPECT_EQ(icons.layout, 3);
        EXPECT_EQ(icons.setCount, 1);
        EXPECT_EQ(icons.normalIds, std::vector<std::int32_t>{c.icon});
        EXPECT_EQ(icons.rolloverIds, std::vector<std::int32_t>{c.icon});
        // Building the id lists must give back every SP block it took.
        EXPECT_EQ(qxh::watch().open["spblock"], 0);
    }
#else
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    const qxh::PanelIcons& icons = qxt::hostPanel()->icons;
    // The PNG builds read four pictures from PNGI resources, which must all exist for the
    // comparisons below to mean anything.
    const auto w = Resource("PNGI", "QXLogoW"), w2 = Resource("PNGI", "QXLogoW_at_2x");
    const auto d = Resource("PNGI", "QXLogoD"), d2 = Resource("PNGI", "QXLogoD_at_2x");
    ASSERT_FALSE(w.empty() || w2.empty() || d.empty() || d2.empty());
    EXPECT_EQ(icons.setCount, 1);
#if QX_BUILD == QX_BUILD_CS6
    // One picture per interface: the dark one first.
    EXPECT_EQ(icons.layout, 1);
    EXPECT_EQ(icons.darkPngs, (std::vector<std::vector<std::uint8_t>>{d}));
    EXPECT_EQ(icons.darkSizes, std::vector<std::uint32_t>{std::uint32_t(d.size())});
    EXPECT_EQ(icons.lightPngs, (std::vector<std::vector<std::uint8_t>>{w}));
    EXPECT_EQ(icons.lightSizes, std::vector<std::uint32_t>{std::uint32_t(w.size())});
#else
    // Four lists, each size the picture's own.
    EXPECT_EQ(icons.layout, 2);
    EXPECT_EQ(icons.darkPngs, (std::vector<std::vector<std::uint8_t>>{d, d2}));
    EXPECT_EQ(icons.darkSizes,
              (std::vector<std::uint32_t>{std::uint32_t(d.size()), std::uint32_t(d2.size())}));
    EXPECT_EQ(icons.lightPngs, (std::vector<std::vector<std::uint8_t>>{w, w2}));
    EXPECT_EQ(icons.lightSizes,
              (std::vector<std::uint32_t>{std::uint32_t(w.size()), std::uint32_t(w2.size())}));
#endif
#endif
}

// The icon reader on pictures of more than one 1024-byte block and of
// exactly one block (its next read gives nothing): each arrives whole.
TEST_F(PanelLifeTest, TheIconReaderTakesWholeBlocksAndTheRest) {
#if QX_BUILD <= QX_BUILD_CC17_1
    // Filler bytes k*7+seed, cut to 8 bits, so a block read out of place shows up as different
    // content. For example, k=37 with seed 1 gives 260, stored as 4.
    auto bytes = [](size_t n, int seed) {
        std::vector<std::uint8_t> b(n);
        for (size_t k = 0; k < n; ++k) b[k] = std::uint8_t(k * 7 + size_t(seed));
        return b;
    };
    // Sizes chosen around the 1024-byte block: exactly one block, two blocks plus 452 bytes,
    // exactly two blocks, and one byte short of a block.
    const auto w = bytes(1024, 1), d = bytes(2500, 2), w2 = bytes(2048, 3), d2 = bytes(1023, 4);
    qxh::setResource("PNGI", "QXLogoW", w);
    qxh::setResource("PNGI", "QXLogoD", d);
    qxh::setResource("PNGI", "QXLogoW_at_2x", w2);
    qxh::setResource("PNGI", "QXLogoD_at_2x", d2);
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    const qxh::PanelIcons& icons = qxt::hostPanel()->icons;
    EXPECT_EQ(icons.setCount, 1);
#if QX_BUILD == QX_BUILD_CS6
    EXPECT_EQ(icons.darkPngs, (std::vector<std::vector<std::uint8_t>>{d}));
    EXPECT_EQ(icons.darkSizes, std::vector<std::uint32_t>{2500});
    EXPECT_EQ(icons.lightPngs, (std::vector<std::vector<std::uint8_t>>{w}));
    EXPECT_EQ(icons.lightSizes, std::vector<std::uint32_t>{1024});
#else
    EXPECT_EQ(icons.darkPngs, (std::vector<std::vector<std::uint8_t>>{d, d2}));
    EXPECT_EQ(icons.darkSizes, (std::vector<std::uint32_t>{2500, 1023}));
    EXPECT_EQ(icons.lightPngs, (std::vector<std::vector<std::uint8_t>>{w, w2}));
    EXPECT_EQ(icons.lightSizes, (std::vector<std::uint32_t>{1024, 2048}));
#endif
    EXPECT_EQ(qxt::stopPanel(), kNoErr);
#else
    GTEST_SKIP() << "this build gives its icons by resource number";
#endif
}

TEST_F(PanelLifeTest, BrightnessChangesReachTheIconOnlyWhereTheHostWantsThem) {
    ASSERT_EQ(qxt::startPanel(), kNoErr);
    // The count after start is the base; the expectations below are relative to it.
    const int first = qxt::hostPanel()->icons.setCount;
    EXPECT_EQ(Brightness(), kNoErr);
    EXPECT_EQ(Brightness(), kNoErr);
    qxh::setBrightness(0);
    EXPECT_EQ(Brightness(), kNoErr);
    const qxh::PanelIcons& icons = qxt::hostPanel()->icons;
#if QX_BUILD == QX_BUILD_CC2014 || QX_BUILD == QX_BUILD_CC2014_1
    // The first notification sets the icon again; the same value then does nothing.
    EXPECT_EQ(icons.setCount, first + 2);
    EXPECT_EQ(icons.normalIds, std::vector<std::int32_t>{240});
    EXPECT_EQ(gLastUIThemeValue, 0);
    qxh::setBrightness(50);
    // A refused id call during a brightness change gives the handler's answer as the injected
    // code.
    qxh::watch().faults.failNth("Panel.SetIconsById", 1, 0x49434F4E);
    EXPECT_EQ(Brightness(), 0x49434F4E);
#else
    // The other generations ignore brightness changes for the icon.
    EXPECT_EQ(icons.setCount, first);
#endif
    EXPECT_EQ(qxt::stopPanel(), kNoErr);
}

TEST_F(PanelLifeTest, AFailedIconLeavesAWorkingPanel) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        // Cases marked false involve PNG resources and are skipped on id-based builds, where no
        // pictures are read.
        bool everyBuild;  // else only where PNG pictures are read
    } cases[] = {
        {"the last picture missing", [] { qxh::removeResource("PNGI", "QXLogoD_at_2x"); }, false},
        {"the first picture missing", [] { qxh::removeResource("PNGI", "QXLogoW"); }, false},
        {"the icon call refused",
         [] {
             qxh::watch().faults.failNth("Panel.SetIcon", 1);
             qxh::watch().faults.failNth("Panel.SetIconsPNG", 1);
             qxh::watch().faults.failNth("Panel.SetIconsById", 1);
         },
         true},
        // The last block of the step: any taken before it are given back.
        {"the block allocator failing",
         [] {
             // The block allocation to fail is the first on id-based builds and the fourth on PNG
             // builds.
             qxh::watch().faults.failNth("Blocks.AllocateBlock",
                                         QX_BUILD >= QX_BUILD_CC2014 ? 1 : 4);
         },
         true},
    };
    for (const auto& c : cases) {
        if (!c.everyBuild && QX_BUILD >= QX_BUILD_CC2014) continue;
        SCOPED_TRACE(c.what);
        qxt::beginSession();
        ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
        c.arrange();
        // An icon failure must not fail the start: the panel is still made, subclassed and holding
        // its reference, with no filter or block left open.
        EXPECT_EQ(Started(), kNoErr);
        EXPECT_EQ(qxh::accessCount(), 1);
        EXPECT_EQ(ProcOf(qxt::hostPanel()->window), NewWindowProc);
        EXPECT_EQ(qxh::watch().open["filter"], 0);
        EXPECT_EQ(qxh::watch().open["spblock"], 0);
    }
}

// Every resource call of the panel's making failed in turn: the filters the
// plug-in made are all closed, and the panel is made all the same.
TEST_F(PanelLifeTest, EveryFailedResourceCallClosesItsFilters) {
    for (const char* fn : {"DataFilter.NewResourceDataFilter", "DataFilter.LinkDataFilter",
                           "DataFilter.ReadDataFilter"}) {
        // Fails the n-th call of each filter function, for n rising from 1, until a run reaches no
        // n-th call. The loop has then covered every call of that function, and the bound of 400
        // stops a runaway loop.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(fn) + " #" + std::to_string(n));
            qxt::beginSession();
            ASSERT_EQ(qxt::sendInterface(kSPInterfaceStartupSelector), kNoErr);
            qxh::watch().faults.failNth(fn, n);
            EXPECT_EQ(Started(), kNoErr);
            // No injected fault means the function was called fewer than n times, so every earlier
            // position has been tried.
            if (qxh::watch().faults.injected == 0) break;
            EXPECT_EQ(qxh::watch().open["filter"], 0);
            EXPECT_EQ(qxh::accessCount(), 1);
            EXPECT_TRUE(qxh::watch().misuse.empty());
            ASSERT_LT(n, 400);
        }
    }
}

// A panel suite like the host's whose icon call throws, as a failing
// wrapper inside the host could.
AIPanelSuite gThrowingPanel;

TEST_F(PanelLifeTest, AnExceptionInTheIconStepIsCaughtThere) {
    // Version 1 of the panel suite on CS6, 2 elsewhere; the copy keeps every entry of the offered
    // table except the one replaced below.
    const qxh::OfferedSuite* offered =
        qxh::findSuite(kAIPanelSuite, QX_BUILD == QX_BUILD_CS6 ? 1 : 2);
    ASSERT_NE(offered, nullptr);
    gThrowingPanel = *static_cast<const AIPanelSuite*>(offered->table);
#if QX_BUILD == QX_BUILD_CS6
    // Each build replaces only the icon entry it calls; a lambda without captures converts to the
    // plain function pointer the suite's field holds.
    gThrowingPanel.SetIcon = [](AIPanelRef, const ai::uint8*, ai::uint32, const ai::uint8*,
                                ai::uint32) -> AIErr { throw std::runtime_error("icon"); };
#elif QX_BUILD <= QX_BUILD_CC17_1
    gThrowingPanel.SetIconsPNG = [](AIPanelRef, const AIPanelPngList&, const AIPanelSizeList&,
                                    const AIPanelPngList&, const AIPanelSizeList&) -> AIErr {
        throw std::runtime_error("icon");
    };
#else
    gThrowingPanel.SetIconsById = [](AIPanelRef, const AIPanelIdList&,
                                     const AIPanelIdList&) -> AIErr {
        throw std::runtime_error("icon");
    };
#endif
    // The override hands out the throwing copy for the panel suite and null for any other name.
    qxt::suiteOverride() = [](const char* name, ai::int32) -> const void* {
        return std::string(name) == kAIPanelSuite ? &gThrowingPanel : nullptr;
    };
    // The throw is caught inside the icon step: the start still succeeds, the panel is subclassed,
    // no SP block is left open, and gAcquireCount reads 0.
    EXPECT_EQ(qxt::startPanel(), kNoErr);
    EXPECT_EQ(qxh::accessCount(), 1);
    EXPECT_EQ(qxh::watch().open["spblock"], 0);
    EXPECT_EQ(gAcquireCount, 0);
    EXPECT_EQ(ProcOf(qxt::hostPanel()->window), NewWindowProc);
    EXPECT_EQ(qxt::stopPanel(), kNoErr);
}

// ---- the size the host gives ----------------------------------------------------

TEST_F(PanelLifeTest, ASizeWrittenBackIsTakenOnlyWhenItIsSane) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double w, h;
        int usedW, usedH;
    } cases[] = {
        {300, 500, 300, 500}, {240.7, 420.2, 240, 420}, {0, 0, 227, 414},      {-5, 100, 227, 414},
        {nan, nan, 227, 414}, {100, 0.5, 227, 414},     {9000, 100, 227, 414},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        qxt::beginSession();
        qxh::setPanelSizeOverride(AISize{AIReal(c.w), AIReal(c.h)});
        ASSERT_EQ(qxt::startPanel(), kNoErr);
        // The override is cleared right after the start, so only the size read while the panel is
        // made is affected.
        qxh::setPanelSizeOverride(std::nullopt);
        // The back buffer, printed: exactly the size taken.
        HDC dc = QxCreateMemoryDC(c.usedW + 1, c.usedH + 1);
        qxh::panelPrint(dc);
        QxSurfaceView v;
        ASSERT_TRUE(QxGetDCSurface(dc, &v));
        // stride counts pixels, not bytes; the mask drops the top byte, leaving only the colour
        // for comparison.
        auto px = [&](int x, int y) { return v.pixels[size_t(y) * v.stride + x] & 0xFFFFFF; };
        // The last painted pixel has the panel colour while both of its outside neighbours are
        // white, which pins the printed area to exactly the size taken.
        EXPECT_EQ(px(c.usedW - 1, c.usedH - 1), 0xD0D0D0u);
        EXPECT_EQ(px(c.usedW, c.usedH - 1), 0xFFFFFFu);
        EXPECT_EQ(px(c.usedW - 1, c.usedH), 0xFFFFFFu);
        QxDeleteMemoryDC(dc);
        EXPECT_EQ(qxt::stopPanel(), kNoErr);
    }
}

}  // namespace
