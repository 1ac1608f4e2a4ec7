// The panel suite in its three layouts: life of a panel, its window, sizes
// and the icons each layout records.
#include <gtest/gtest.h>

#include "host/shell/Shell.h"
#include "shell_support.h"
#include "sdk/ShellSuites.h"

using namespace qxh;

namespace {

// Filters the host's message record down to the messages one window received.
std::vector<WindowMessage> messagesOf(HWND w) {
    std::vector<WindowMessage> out;
    for (const WindowMessage& m : defaultProcMessages())
        if (m.window == w) out.push_back(m);
    return out;
}

// A plug-in's window procedure that handles paint itself and chains the rest.
WNDPROC gChained = nullptr;
// Counts the WM_PAINT messages the subclass procedure handled itself.
int gPaints = 0;
// Paint is consumed here and never chained, so the host's procedure never records it. Every other
// message goes to the procedure that was replaced.
LRESULT CALLBACK subclassProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        ++gPaints;
        return 0;
    }
    return CallWindowProcA(gChained, w, msg, wp, lp);
}

class PanelTest : public ::testing::Test {
protected:
    void start(HostVersion v) {
        startSession(v);
        // The Unicode string suite version follows the generation: 7 on CS6 and 8 on the later
        // ones.
        sAIUnicodeString = const_cast<AIUnicodeStringSuite*>(
            acquire<AIUnicodeStringSuite>(kAIUnicodeStringSuite, v == HostVersion::CS6 ? 7 : 8));
    }
    void TearDown() override {
        sAIUnicodeString = nullptr;
        // Any misuse left at the end fails the test. checkCommon clears the misuse it causes on
        // purpose.
        EXPECT_TRUE(watch().misuse.empty()) << watch().misuse.front().fn << ": " << watch().misuse.front().what;
    }

    template <class T>
    AIPanelRef create(const T* ps) {
        AIPanelRef panel = nullptr;
        ai::UnicodeString id("Quiltrix"), title("Quiltrix");
        EXPECT_EQ(ps->Create(pluginRef(), id, title, 1, AISize{200, 200}, 0, nullptr, nullptr, &panel), kNoErr);
        return panel;
    }

    // What every layout shares.
    template <class T>
    void checkCommon(const T* ps) {
        AIPanelRef panel = create(ps);
        ASSERT_NE(panel, nullptr);
        Panel* p = findPanel(panel);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, "Quiltrix");
        EXPECT_EQ(p->title, "Quiltrix");
        EXPECT_EQ(p->stateCount, 1);
        EXPECT_EQ(p->size.width, 200);
        // Layout stays 0 until an icon call is made. After that it becomes 1, 2 or 3 according to
        // the suite layout used.
        EXPECT_EQ(p->icons.layout, 0);

        // Hidden at first; shown and hidden on request.
        ai::int32 shown = 7;
        EXPECT_EQ(ps->IsShown(panel, &shown), kNoErr);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(ps->Show(panel, true), kNoErr);
        EXPECT_EQ(ps->IsShown(panel, &shown), kNoErr);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(ps->Show(panel, false), kNoErr);
        EXPECT_EQ(ps->IsShown(panel, &shown), kNoErr);
        EXPECT_EQ(shown, 0);

        // The window runs the host's procedure, which records what reaches it.
        HWND w = nullptr;
        ASSERT_EQ(ps->GetPlatformWindow(panel, &w), kNoErr);
        EXPECT_EQ(w, p->window);
        EXPECT_TRUE(IsWindow(w));
        defaultProcMessages().clear();
        // In this mouse message the low word of lParam is x = 7 and the high word is y = 5. The
        // test checks that the value arrives unchanged.
        SendMessageW(w, WM_MOUSEMOVE, 0, 0x00050007);
        ASSERT_EQ(messagesOf(w).size(), 1u);
        EXPECT_EQ(messagesOf(w)[0].msg, UINT(WM_MOUSEMOVE));
        EXPECT_EQ(messagesOf(w)[0].lParam, 0x00050007);

        // Sizes: applied as passed; the caller's record stays unless the host overrides.
        AISize size{240, 610};
        EXPECT_EQ(ps->SetSize(panel, size), kNoErr);
        EXPECT_EQ(size.width, 240);
        EXPECT_EQ(findPanel(panel)->size.height, 610);
        // While an override is set, SetSize stores the override and writes it back into both
        // fields of the caller's AISize.
        setPanelSizeOverride(AISize{300, 500});
        EXPECT_EQ(ps->SetSize(panel, size), kNoErr);
        EXPECT_EQ(size.width, 300);
        EXPECT_EQ(size.height, 500);
        EXPECT_EQ(findPanel(panel)->size.width, 300);
        setPanelSizeOverride(std::nullopt);

        // A subclassed window: WM_DESTROY reaches the plug-in's procedure and,
        // chained, the host's; destroying the panel afterwards answers 0.
        gChained = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(subclassProc)));
        defaultProcMessages().clear();
        gPaints = 0;
        SendMessageW(w, WM_PAINT, 0, 0);
        EXPECT_EQ(gPaints, 1);
        // Paint was handled by subclassProc and not chained, so the host's procedure recorded
        // nothing.
        EXPECT_TRUE(messagesOf(w).empty());
        EXPECT_TRUE(DestroyWindow(w));
        ASSERT_EQ(messagesOf(w).size(), 1u);
        EXPECT_EQ(messagesOf(w)[0].msg, UINT(WM_DESTROY));
        // The window is already gone, yet Destroy still succeeds. The panel record remains
        // findable and is marked destroyed.
        EXPECT_EQ(ps->Destroy(panel), kNoErr);
        EXPECT_TRUE(findPanel(panel)->destroyed);

        // A second panel whose window the host destroys itself.
        AIPanelRef second = create(ps);
        HWND w2 = findPanel(second)->window;
        defaultProcMessages().clear();
        // This window was never subclassed, so Destroy removes it and the host's procedure sees
        // exactly one WM_DESTROY.
        EXPECT_EQ(ps->Destroy(second), kNoErr);
        EXPECT_FALSE(IsWindow(w2));
        ASSERT_EQ(messagesOf(w2).size(), 1u);
        EXPECT_EQ(messagesOf(w2)[0].msg, UINT(WM_DESTROY));

        // Calls on a destroyed panel are misuse; a null panel is refused.
        EXPECT_NE(ps->Destroy(second), kNoErr);
        EXPECT_NE(ps->Show(second, true), kNoErr);
        EXPECT_EQ(watch().misuse.size(), 2u);
        watch().misuse.clear();
        EXPECT_NE(ps->Show(nullptr, true), kNoErr);
        EXPECT_TRUE(watch().misuse.empty());
    }
};

// The four pictures differ in length (7, 9, 5 and 6 bytes), so both the recorded bytes and the
// recorded sizes tell them apart.
const ai::uint8 kDark1[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
const ai::uint8 kDark2[] = {0x89, 'P', 'N', 'G', 4, 5, 6, 7, 8};
const ai::uint8 kLight1[] = {0x89, 'P', 'N', 'G', 9};
const ai::uint8 kLight2[] = {0x89, 'P', 'N', 'G', 10, 11};

std::vector<std::uint8_t> vec(const ai::uint8* p, size_t n) { return std::vector<std::uint8_t>(p, p + n); }

}  // namespace

// The version 1 SetIcon takes one dark and one light picture. They are recorded as one-element
// lists with their sizes, and the layout becomes 1.
TEST_F(PanelTest, VersionOneTakesOnePicturePerInterface) {
    start(HostVersion::CS6);
    auto* ps = acquire<AIPanelSuite1>(kAIPanelSuite, 1);
    checkCommon(ps);
    AIPanelRef panel = create(ps);
    EXPECT_EQ(ps->SetIcon(panel, kDark1, sizeof kDark1, kLight1, sizeof kLight1), kNoErr);
    const PanelIcons& icons = findPanel(panel)->icons;
    EXPECT_EQ(icons.layout, 1);
    EXPECT_EQ(icons.setCount, 1);
    ASSERT_EQ(icons.darkPngs.size(), 1u);
    EXPECT_EQ(icons.darkPngs[0], vec(kDark1, sizeof kDark1));
    EXPECT_EQ(icons.lightPngs[0], vec(kLight1, sizeof kLight1));
    EXPECT_EQ(icons.darkSizes, std::vector<std::uint32_t>{sizeof kDark1});
    EXPECT_EQ(icons.lightSizes, std::vector<std::uint32_t>{sizeof kLight1});
}

TEST_F(PanelTest, CC17LayoutTakesPictureLists) {
    for (HostVersion v : {HostVersion::CC17_0, HostVersion::CC17_1}) {
        SCOPED_TRACE(versionName(v));
        start(v);
        auto* ps = acquire<AIPanelSuite2_CC17>(kAIPanelSuite, 2);
        checkCommon(ps);
        AIPanelRef panel = create(ps);
        const ai::uint8* dark[] = {kDark1, kDark2};
        const ai::uint32 darkSizes[] = {sizeof kDark1, sizeof kDark2};
        const ai::uint8* light[] = {kLight1, kLight2};
        const ai::uint32 lightSizes[] = {sizeof kLight1, sizeof kLight2};
        EXPECT_EQ(ps->SetIconsPNG(panel, AIPanelPngList{2, dark}, AIPanelSizeList{2, darkSizes},
                                  AIPanelPngList{2, light}, AIPanelSizeList{2, lightSizes}),
                  kNoErr);
        const PanelIcons& icons = findPanel(panel)->icons;
        EXPECT_EQ(icons.layout, 2);
        ASSERT_EQ(icons.darkPngs.size(), 2u);
        EXPECT_EQ(icons.darkPngs[1], vec(kDark2, sizeof kDark2));
        EXPECT_EQ(icons.lightPngs[0], vec(kLight1, sizeof kLight1));
        EXPECT_EQ(icons.darkSizes, (std::vector<std::uint32_t>{sizeof kDark1, sizeof kDark2}));
        EXPECT_EQ(icons.lightSizes, (std::vector<std::uint32_t>{sizeof kLight1, sizeof kLight2}));

        // Lists of different lengths are refused and change nothing.
        EXPECT_NE(ps->SetIconsPNG(panel, AIPanelPngList{2, dark}, AIPanelSizeList{1, darkSizes},
                                  AIPanelPngList{2, light}, AIPanelSizeList{2, lightSizes}),
                  kNoErr);
        EXPECT_EQ(findPanel(panel)->icons.setCount, 1);
    }
}

TEST_F(PanelTest, CC2014LayoutTakesIconNumbers) {
    for (HostVersion v : {HostVersion::CC2014, HostVersion::CC2014_1, HostVersion::CC2015}) {
        SCOPED_TRACE(versionName(v));
        start(v);
        auto* ps = acquire<AIPanelSuite2_CC2014>(kAIPanelSuite, 2);
        checkCommon(ps);
        AIPanelRef panel = create(ps);
        const ai::int32 dark[] = {240};
        const ai::int32 light[] = {220};
        // The second SetIconsById replaces the first rather than adding to it, so both lists end
        // as {220} and setCount is 2.
        EXPECT_EQ(ps->SetIconsById(panel, AIPanelIdList{1, dark}, AIPanelIdList{1, dark}), kNoErr);
        EXPECT_EQ(ps->SetIconsById(panel, AIPanelIdList{1, light}, AIPanelIdList{1, light}), kNoErr);
        const PanelIcons& icons = findPanel(panel)->icons;
        EXPECT_EQ(icons.layout, 3);
        EXPECT_EQ(icons.setCount, 2);
        EXPECT_EQ(icons.normalIds, std::vector<std::int32_t>{220});
        EXPECT_EQ(icons.rolloverIds, std::vector<std::int32_t>{220});
    }
}

// Each failed call leaves things as they were. Create writes no panel and adds none, SetSize keeps
// the 200 from Create, and Show leaves the panel hidden.
TEST_F(PanelTest, FailedCallsChangeNothing) {
    start(HostVersion::CC2015);
    auto* ps = acquire<AIPanelSuite2_CC2014>(kAIPanelSuite, 2);
    watch().faults.failNth("Panel.Create", 1);
    AIPanelRef panel = nullptr;
    {
        ai::UnicodeString id("Quiltrix");
        EXPECT_EQ(ps->Create(pluginRef(), id, id, 1, AISize{200, 200}, 0, nullptr, nullptr, &panel),
                  kFaultInjectedErr);
    }
    EXPECT_EQ(panel, nullptr);
    EXPECT_TRUE(panels().empty());

    panel = create(ps);
    watch().faults.failNth("Panel.SetSize", 1);
    // The override is set so that a SetSize that went through would have written 1 x 1. Seeing 240
    // and 200 instead shows the failure came first.
    setPanelSizeOverride(AISize{1, 1});
    AISize size{240, 610};
    EXPECT_EQ(ps->SetSize(panel, size), kFaultInjectedErr);
    EXPECT_EQ(size.width, 240);
    EXPECT_EQ(findPanel(panel)->size.width, 200);

    watch().faults.failNth("Panel.Show", 1);
    EXPECT_EQ(ps->Show(panel, true), kFaultInjectedErr);
    EXPECT_FALSE(findPanel(panel)->shown);
}

// Starting a new session removes the subclassed window and every panel, and leaves the host's
// message record empty.
TEST_F(PanelTest, NewSessionDiscardsWindowsSilently) {
    start(HostVersion::CC2015);
    auto* ps = acquire<AIPanelSuite2_CC2014>(kAIPanelSuite, 2);
    HWND w = findPanel(create(ps))->window;
    gChained = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(subclassProc)));
    gPaints = 0;
    start(HostVersion::CC2015);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(panels().empty());
    EXPECT_TRUE(defaultProcMessages().empty());
}
