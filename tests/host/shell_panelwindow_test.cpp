// The host's side of the panel window: pointer, keys, paints, prints and
// pictures reach the window's current procedure as the system would give
// them; here a test procedure subclasses the window as the plug-in does.
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "host/shell/Shell.h"
#include "sdk/ShellSuites.h"
#include "shell_support.h"

using namespace qxh;

namespace {

// testProc paints kRed and prints kBlue, so a pixel's colour tells which message drew it.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// One record per message reaching testProc, taken before the message is handled or passed on.
struct Seen {
    UINT msg;
    int x, y;
    WPARAM wParam;
    LPARAM lParam;
    bool ctrl;  // bit 7 of GetKeyState(VK_CONTROL) at the time
};
std::vector<Seen> gSeen;
WNDPROC gOld = nullptr;
bool gTracking = false;
bool gLeakDC = false;

void fillWith(HDC dc, HWND w, COLORREF c) {
    RECT r;
    GetClientRect(w, &r);
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Paints red, prints blue, captures from press to release, tracks leaving.
LRESULT CALLBACK testProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Ctrl is read here, during dispatch, so it reflects the key state the host reports while
    // delivering the message.
    gSeen.push_back(Seen{msg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), wp, lp, (GetKeyState(VK_CONTROL) & 0x80) != 0});
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint sends WM_ERASEBKGND while WM_PAINT is being handled, which is why
            // WM_PAINT is recorded first; EndPaint closes the DC again.
            HDC dc = BeginPaint(w, &ps);
            fillWith(dc, w, kRed);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_PRINT: fillWith(reinterpret_cast<HDC>(wp), w, kBlue); return 0;
        // Capture keeps mouse messages coming to this window even at points outside it; releasing
        // it makes the host send WM_CAPTURECHANGED.
        case WM_LBUTTONDOWN: SetCapture(w); return 0;
        case WM_LBUTTONUP: ReleaseCapture(); return 0;
        case WM_MOUSEMOVE:
            // Leave tracking is asked for once per entry; WM_MOUSELEAVE clears gTracking, so the
            // next move asks again.
            if (!gTracking) {
                TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, w, 0};
                gTracking = TrackMouseEvent(&t) != 0;
            }
            // Takes a DC without releasing it, for OpenDCsAreCounted.
            if (gLeakDC) GetDC(w);
            return 0;
        case WM_MOUSELEAVE: gTracking = false; return 0;
        // Unhandled messages, such as WM_ERASEBKGND and WM_CAPTURECHANGED, reach the host's
        // procedure, which defaultProcMessages records.
        default: return CallWindowProcA(gOld, w, msg, wp, lp);
    }
}

std::vector<UINT> seenIds() {
    std::vector<UINT> ids;
    for (const auto& s : gSeen) ids.push_back(s.msg);
    return ids;
}

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        startSession(HostVersion::CC2015);
        // ai::UnicodeString calls go through this global, so it must be set before makePanel
        // builds its id and title.
        sAIUnicodeString = const_cast<AIUnicodeStringSuite*>(acquire<AIUnicodeStringSuite>(kAIUnicodeStringSuite, 8));
        ps = acquire<AIPanelSuite2_CC2014>(kAIPanelSuite, 2);
        gSeen.clear();
        gTracking = false;
        gLeakDC = false;
    }
    void TearDown() override {
        sAIUnicodeString = nullptr;
        // gtest builds the message only when the check fails, so front() is read only when the
        // list has an entry.
        EXPECT_TRUE(watch().misuse.empty()) << watch().misuse.front().fn << ": " << watch().misuse.front().what;
    }
    // A panel of 60 x 50 pixels whose window runs testProc.
    HWND makePanel(bool shown) {
        ai::UnicodeString id("Quiltrix"), title("Quiltrix");
        // 60 x 50 makes the valid pixels (0,0) through (59,49).
        EXPECT_EQ(ps->Create(pluginRef(), id, title, 1, AISize{60, 50}, 0, nullptr, nullptr, &panel), kNoErr);
        HWND w = nullptr;
        EXPECT_EQ(ps->GetPlatformWindow(panel, &w), kNoErr);
        // The returned procedure is the host's, kept for chaining and for putting back later.
        gOld = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(testProc)));
        if (shown) {
            EXPECT_EQ(ps->Show(panel, true), kNoErr);
            // Show only makes the first paint pending; dispatching delivers it before the record
            // is cleared.
            dispatchMessages();  // its first paint
            gSeen.clear();
        }
        return w;
    }

    const AIPanelSuite2_CC2014* ps = nullptr;
    AIPanelRef panel = nullptr;
};

}  // namespace

TEST_F(PanelWindowTest, WithoutAPanelWindowNothingHappens) {
    EXPECT_EQ(panelWindow(), nullptr);
    EXPECT_FALSE(panelMouseMove(1, 1));
    EXPECT_FALSE(panelClick(1, 1));
    EXPECT_FALSE(panelPaint());
    EXPECT_EQ(panelPixel(0, 0), CLR_INVALID);
    std::string error;
    // The missing window is reported rather than the unwritable path.
    EXPECT_FALSE(writePanelPNG("/nonexistent/panel.png", &error));
    EXPECT_NE(error.find("no panel window"), std::string::npos);
}

TEST_F(PanelWindowTest, AHiddenPanelGetsNoInput) {
    HWND w = makePanel(false);
    EXPECT_EQ(panelWindow(), w);
    // True because the window exists, yet a hidden window receives neither message.
    EXPECT_TRUE(panelClick(5, 5));
    EXPECT_TRUE(panelPaint());
    EXPECT_TRUE(gSeen.empty());
    // Shown, it is painted before the next input reaches it.
    ps->Show(panel, true);
    panelMouseMove(5, 6);
    // The paint made pending by Show is delivered before the move, with BeginPaint's erase in
    // between.
    EXPECT_EQ(seenIds(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND, WM_MOUSEMOVE}));
    EXPECT_EQ(panelPixel(0, 0), kRed);
    EXPECT_EQ(panelPixel(59, 49), kRed);
}

TEST_F(PanelWindowTest, AClickReadsTheKeysAndReleasesTheCapture) {
    HWND w = makePanel(true);
    setKeyDown(VK_CONTROL, true);
    ASSERT_TRUE(panelClick(20, 30));
    setKeyDown(VK_CONTROL, false);
    // ReleaseCapture in the release handler adds WM_CAPTURECHANGED after the press and release.
    EXPECT_EQ(seenIds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CAPTURECHANGED}));
    // Only the first three carry the point; for WM_CAPTURECHANGED lParam names the window gaining
    // capture.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gSeen[i].x, 20);
        EXPECT_EQ(gSeen[i].y, 30);
        EXPECT_TRUE(gSeen[i].ctrl);
    }
    EXPECT_EQ(gSeen[1].wParam, WPARAM(MK_LBUTTON | MK_CONTROL));
    // The button is up by the release, so only MK_CONTROL remains.
    EXPECT_EQ(gSeen[2].wParam, WPARAM(MK_CONTROL));
    EXPECT_EQ(GetCapture(), nullptr);
    // What the procedure passed on reached the host's own.
    ASSERT_FALSE(defaultProcMessages().empty());
    EXPECT_EQ(defaultProcMessages().back().msg, UINT(WM_CAPTURECHANGED));
    EXPECT_EQ(defaultProcMessages().back().window, w);
}

TEST_F(PanelWindowTest, ACapturedDragOutsideLeavesAfterTheRelease) {
    makePanel(true);
    panelMouseDown(5, 5);
    gSeen.clear();
    // Under capture, a point outside the 60 x 50 panel is delivered as is, negative x included.
    panelMouseMove(-5, 500);
    panelMouseUp(-5, 500);
    // The leave follows the capture change, since the pointer is outside once capture ends.
    EXPECT_EQ(seenIds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED, WM_MOUSELEAVE}));
    EXPECT_EQ(gSeen[0].x, -5);
    EXPECT_EQ(gSeen[0].y, 500);
    EXPECT_FALSE(gTracking);

    // Back in and out: one more leave, as the procedure asked again.
    gSeen.clear();
    panelMouseMove(10, 10);
    panelMouseOut();
    // The first mouse-out used up the tracking the move asked for, so this one sends nothing.
    panelMouseOut();
    EXPECT_EQ(seenIds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSELEAVE}));
}

TEST_F(PanelWindowTest, PaintsGoThroughTheCurrentProcedure) {
    HWND w = makePanel(true);
    ASSERT_TRUE(panelPaint());
    EXPECT_EQ(seenIds(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(watch().open["dc"], 0);

    // With the host's procedure back, the host's gets the paint.
    SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(gOld));
    // testProc is unhooked by now, so the host's procedure alone records the paint.
    defaultProcMessages().clear();
    gSeen.clear();
    panelPaint();
    EXPECT_TRUE(gSeen.empty());
    ASSERT_EQ(defaultProcMessages().size(), 1u);
    EXPECT_EQ(defaultProcMessages()[0].msg, UINT(WM_PAINT));
}

TEST_F(PanelWindowTest, PrintDrawsIntoTheDCGiven) {
    makePanel(true);
    // The surface is red after this, so blue in mem can come only from WM_PRINT.
    panelPaint();
    HDC mem = QxCreateMemoryDC(60, 50);
    EXPECT_EQ(panelPrint(mem), 0);
    ASSERT_EQ(gSeen.back().msg, UINT(WM_PRINT));
    EXPECT_EQ(gSeen.back().lParam, LPARAM(PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN));
    EXPECT_EQ(GetPixel(mem, 30, 30), kBlue);
    EXPECT_EQ(panelPixel(30, 30), kRed);
    QxDeleteMemoryDC(mem);
}

TEST_F(PanelWindowTest, ResizingResizesTheSurfaceAndRepaints) {
    makePanel(true);
    AISize size{80, 90};
    ASSERT_EQ(ps->SetSize(panel, size), kNoErr);
    // Growing to 80 x 90 leaves new pixels white until painted; x = 80 is one past the last
    // column.
    EXPECT_EQ(panelPixel(79, 89), RGB(255, 255, 255));  // new and not painted yet
    EXPECT_EQ(panelPixel(80, 0), CLR_INVALID);
    panelMouseMove(1, 1);
    // The resize leaves a paint pending, delivered ahead of the next input as after Show.
    EXPECT_EQ(seenIds().front(), UINT(WM_PAINT));
    EXPECT_EQ(panelPixel(79, 89), kRed);
}

TEST_F(PanelWindowTest, WindowsStayWithinAScreen) {
    HWND w = makePanel(true);
    const double inf = std::numeric_limits<double>::infinity();
    // Traced: infinity and 1e9 become 4096; -5 and NaN become 0; 227.4 gives 227 and 413.6 gives
    // 414, so sides are rounded to nearest.
    const struct {
        double width, height;
        int pixelsWide, pixelsHigh;
    } cases[] = {{inf, 1e9, 4096, 4096}, {-5, std::nan(""), 0, 0}, {227.4, 413.6, 227, 414}};
    for (const auto& c : cases) {
        // The override replaces the 60 x 50 passed to SetSize.
        setPanelSizeOverride(AISize{AIReal(c.width), AIReal(c.height)});
        AISize size{60, 50};
        EXPECT_EQ(ps->SetSize(panel, size), kNoErr);
        int width = -1, height = -1;
        ASSERT_TRUE(QxGetWindowSize(w, &width, &height));
        EXPECT_EQ(width, c.pixelsWide) << c.width;
        EXPECT_EQ(height, c.pixelsHigh) << c.height;
        // The override comes back unrounded and unclamped; height is not compared, as a NaN never
        // equals itself.
        EXPECT_EQ(double(size.width), double(AIReal(c.width)));  // written back as given
    }
    setPanelSizeOverride(std::nullopt);
}

TEST_F(PanelWindowTest, ThePictureIsThePanelsSurface) {
    makePanel(true);
    panelPaint();
    char path[] = "/tmp/qx-panelwindow-XXXXXX";
    // mkstemp makes a uniquely named empty file, closed at once so writePanelPNG writes the path
    // itself.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string error;
    ASSERT_TRUE(writePanelPNG(path, &error)) << error;
    cairo_surface_t* png = cairo_image_surface_create_from_png(path);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 60);
    EXPECT_EQ(cairo_image_surface_get_height(png), 50);
    // Cairo needs a flush before its pixel data is read directly.
    cairo_surface_flush(png);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(png));
    // Cairo's 32-bit pixels keep alpha in the top byte, so the mask leaves red, green and blue:
    // red is 0xFF0000.
    EXPECT_EQ(data[0] & 0xFFFFFF, 0xFF0000u);
    cairo_surface_destroy(png);
    std::remove(path);
}

TEST_F(PanelWindowTest, OpenDCsAreCounted) {
    makePanel(true);
    gLeakDC = true;
    // The leaked DC stays counted; TearDown checks only the misuse list.
    panelMouseMove(3, 3);
    EXPECT_EQ(watch().open["dc"], 1);
    gLeakDC = false;
    // A DC released twice is misuse.
    HDC dc = GetDC(panelWindow());
    ReleaseDC(panelWindow(), dc);
    // Releasing a DC already given back is logged as misuse; clearing the list lets TearDown pass.
    ReleaseDC(panelWindow(), dc);
    ASSERT_EQ(watch().misuse.size(), 1u);
    EXPECT_EQ(watch().misuse[0].fn, "ReleaseDC");
    watch().misuse.clear();
}

TEST_F(PanelWindowTest, ANewSessionForgetsKeysAndCapture) {
    HWND w = makePanel(true);
    setKeyDown(VK_MENU, true);
    panelMouseDown(5, 5);
    EXPECT_EQ(GetCapture(), w);
    // A new session in the same test clears key states, capture and drawText records.
    startSession(HostVersion::CC2015);
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(drawTextCalls().empty());
}
