// The window stand-in: procedures, chaining, properties and destruction, in
// the Windows semantics the panel relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/QxWindowsHost.h"

namespace {

struct Seen {
    char who;
    UINT msg;
    bool windowValid;
};
std::vector<Seen> gSeen;

LRESULT CALLBACK baseProc(HWND w, UINT msg, WPARAM, LPARAM) {
    gSeen.push_back({'b', msg, IsWindow(w) != 0});
    return 10;
}

WNDPROC gPrev = nullptr;
LRESULT CALLBACK subProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    gSeen.push_back({'s', msg, IsWindow(w) != 0});
    if (msg == WM_PAINT) return 20;
    return CallWindowProcW(gPrev, w, msg, wp, lp) + 1;
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        w = QxCreateWindow(baseProc, 200, 120);
    }
    void TearDown() override { QxDiscardWindow(w); }
    HWND w = nullptr;
};

}  // namespace

TEST_F(WindowsTest, ReplacingTheProcedureAnswersThePreviousOne) {
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), LONG_PTR(baseProc));
    gPrev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(subProc)));
    EXPECT_EQ(gPrev, baseProc);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), LONG_PTR(subProc));

    EXPECT_EQ(SendMessageW(w, WM_PAINT, 0, 0), 20);
    EXPECT_EQ(SendMessageA(w, WM_MOUSEMOVE, 0, 0), 11);  // chained to the base
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[1].who, 's');
    EXPECT_EQ(gSeen[2].who, 'b');
    EXPECT_EQ(CallWindowProcA(baseProc, w, WM_MOUSELEAVE, 0, 0), 10);

    // Putting the old procedure back answers ours.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_WNDPROC, LONG_PTR(gPrev)), LONG_PTR(subProc));
    EXPECT_EQ(SendMessageW(w, WM_PAINT, 0, 0), 10);
}

TEST_F(WindowsTest, PropertiesCompareNamesAsText) {
    int a = 0, b = 0;
    std::u16string name = QX_W("QxPanel");  // another copy of the same text
    EXPECT_TRUE(SetPropW(w, QX_W("QxPanel"), &a));
    EXPECT_EQ(GetPropW(w, name.c_str()), &a);
    EXPECT_EQ(GetPropA(w, "QxPanel"), &a);  // ANSI and wide names meet
    EXPECT_EQ(GetPropW(w, QX_W("qxpanel")), nullptr);
    EXPECT_TRUE(SetPropA(w, "QxPanel", &b));  // replaces
    EXPECT_EQ(GetPropW(w, QX_W("QxPanel")), &b);
    EXPECT_EQ(RemovePropA(w, "QxPanel"), &b);
    EXPECT_EQ(GetPropW(w, QX_W("QxPanel")), nullptr);
    EXPECT_EQ(RemovePropW(w, QX_W("QxPanel")), nullptr);
}

TEST_F(WindowsTest, DestroySendsDestroyThenInvalidates) {
    gPrev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(subProc)));
    int a = 0;
    SetPropW(w, QX_W("QxPanel"), &a);
    gSeen.clear();
    EXPECT_TRUE(DestroyWindow(w));
    ASSERT_EQ(gSeen.size(), 2u);  // the current procedure, chained to the base
    EXPECT_EQ(gSeen[0].who, 's');
    EXPECT_EQ(gSeen[0].msg, UINT(WM_DESTROY));
    EXPECT_TRUE(gSeen[0].windowValid);
    EXPECT_FALSE(IsWindow(w));

    // Everything on a destroyed handle fails quietly.
    gSeen.clear();
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(SendMessageW(w, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), 0);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(baseProc)), 0);
    EXPECT_EQ(GetPropW(w, QX_W("QxPanel")), nullptr);
    EXPECT_FALSE(SetPropW(w, QX_W("QxPanel"), &a));
    EXPECT_TRUE(gSeen.empty());
    EXPECT_FALSE(IsWindow(nullptr));

    // A new window never takes over the old handle.
    HWND other = QxCreateWindow(baseProc, 1, 1);
    EXPECT_NE(other, w);
    EXPECT_FALSE(IsWindow(w));
    QxDiscardWindow(other);
}

TEST_F(WindowsTest, DiscardSendsNothing) {
    int before = QxWindowCount();
    QxDiscardWindow(w);
    EXPECT_TRUE(gSeen.empty());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(QxWindowCount(), before - 1);
}

TEST_F(WindowsTest, SizeIsKept) {
    int width = 0, height = 0;
    ASSERT_TRUE(QxGetWindowSize(w, &width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 120);
    EXPECT_TRUE(QxSetWindowSize(w, 240, 610));
    ASSERT_TRUE(QxGetWindowSize(w, &width, &height));
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 610);
}

// A destroyed or discarded window gives its pixels back (its handle stays
// known as invalid): a panel session after another holds no more than the
// first.
TEST_F(WindowsTest, GoneWindowsGiveTheirPixelsBack) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "discarded");
        const size_t before = QxWindowPixelBytes();
        HWND big = QxCreateWindow(baseProc, 300, 200);
        ASSERT_NE(big, nullptr);
        EXPECT_TRUE(QxSetWindowSize(big, 320, 240));
        EXPECT_GE(QxWindowPixelBytes(), before + 320 * 240 * 4);
        if (destroy)
            EXPECT_TRUE(DestroyWindow(big));
        else
            QxDiscardWindow(big);
        EXPECT_EQ(QxWindowPixelBytes(), before);
        EXPECT_FALSE(IsWindow(big));
        EXPECT_FALSE(QxSetWindowSize(big, 10, 10));  // nor does it come back
        EXPECT_EQ(QxWindowPixelBytes(), before);
    }
}

// A window holds at most what a screen does, 16384 pixels a side: larger
// sizes are refused before anything is allocated, and the window keeps its
// size.
TEST_F(WindowsTest, SizesPastAScreenAreRefused) {
    const size_t before = QxWindowPixelBytes();
    const int count = QxWindowCount();
    struct Size {
        int width, height;
        bool fits;
    } sizes[] = {{16384, 1, true}, {1, 16384, true}, {16385, 1, false}, {1, 16385, false}, {100000, 100000, false}};
    for (const Size& z : sizes) {
        SCOPED_TRACE(testing::Message() << z.width << " x " << z.height);
        HWND made = QxCreateWindow(baseProc, z.width, z.height);
        EXPECT_EQ(made != nullptr, z.fits);
        if (made) QxDiscardWindow(made);
        EXPECT_EQ(QxWindowCount(), count);
        EXPECT_EQ(QxSetWindowSize(w, z.width, z.height), z.fits);
        int width = 0, height = 0;
        ASSERT_TRUE(QxGetWindowSize(w, &width, &height));
        EXPECT_EQ(width, z.fits ? z.width : 200);
        EXPECT_EQ(height, z.fits ? z.height : 120);
        EXPECT_TRUE(QxSetWindowSize(w, 200, 120));
        EXPECT_EQ(QxWindowPixelBytes(), before);
    }
}
