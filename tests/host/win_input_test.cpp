// The stand-in's input as the system gives it: key states, coordinates in
// lParam, capture, leave tracking, and posted messages and paints.
#include "win_support.h"

namespace {

using InputTest = WinTest;

std::vector<WinMessage> only(UINT msg) {
    std::vector<WinMessage> out;
    for (const auto& m : winMessages())
        if (m.msg == msg) out.push_back(m);
    return out;
}

TRACKMOUSEEVENT leaveRequest(HWND w) {
    TRACKMOUSEEVENT t{};
    t.cbSize = sizeof t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = w;
    return t;
}

}  // namespace

TEST_F(InputTest, KeyStatesHaveTheHighBitSetWhileDown) {
    struct Case {
        int set;       // the key pressed
        int asked;     // the key read
        bool down;
    };
    const Case cases[] = {
        {VK_CONTROL, VK_CONTROL, true}, {VK_MENU, VK_MENU, true},   {VK_CONTROL, VK_MENU, false},
        {VK_CONTROL, VK_LCONTROL, true}, {VK_RMENU, VK_MENU, true}, {VK_LSHIFT, VK_SHIFT, true},
        {VK_SHIFT, VK_CONTROL, false},
    };
    for (const Case& c : cases) {
        QxResetInput();
        EXPECT_EQ(GetKeyState(c.asked), 0);
        QxSetKeyDown(c.set, true);
        const SHORT state = GetKeyState(c.asked);
        if (c.down) {
            // What the panel tests (bit 7) and what the usual `< 0` test sees.
            EXPECT_EQ(state, SHORT(0xFF80)) << c.set << " " << c.asked;
            EXPECT_NE(state & 0x80, 0);
            EXPECT_LT(state, 0);
        } else {
            EXPECT_EQ(state, 0) << c.set << " " << c.asked;
        }
        QxSetKeyDown(c.set, false);
        EXPECT_EQ(GetKeyState(c.asked), 0);
        EXPECT_EQ(QxKeyStateReads(), (std::vector<int>{c.asked, c.asked, c.asked}));
    }
}

TEST(PackedCoordinates, AreSignExtendedSixteenBitHalves) {
    const struct {
        int x, y;
    } cases[] = {{0, 0}, {7, 5}, {-1, -1}, {-3, 200}, {32767, -32768}, {226, 413}};
    for (auto c : cases) {
        LPARAM lp = MAKELPARAM(c.x, c.y);
        EXPECT_EQ(GET_X_LPARAM(lp), c.x);
        EXPECT_EQ(GET_Y_LPARAM(lp), c.y);
    }
    // The halves as WORDs are not sign-extended.
    EXPECT_EQ(LOWORD(MAKELPARAM(-1, 0)), 0xFFFF);
    EXPECT_EQ(MAKELPARAM(7, 5), LPARAM(0x00050007));
}

TEST_F(InputTest, TheWindowUnderThePointerGetsTheMessages) {
    QxSetKeyDown(VK_CONTROL, true);
    QxMouseMove(w, 7, 5);
    QxMouseButton(w, 7, 5, true);
    QxMouseButton(w, 7, 5, false);
    ASSERT_EQ(messageIds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(winMessages()[0].lParam, MAKELPARAM(7, 5));
    EXPECT_EQ(winMessages()[0].wParam, WPARAM(MK_CONTROL));
    EXPECT_EQ(winMessages()[1].wParam, WPARAM(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(winMessages()[2].wParam, WPARAM(MK_CONTROL));

    // A press elsewhere moves the pointer there first; outside the window
    // nothing arrives.
    winMessages().clear();
    QxMouseButton(w, 12, 3, true);
    EXPECT_EQ(messageIds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN}));
    winMessages().clear();
    QxMouseMove(w, 40, 3);
    QxMouseButton(w, 40, 3, false);
    QxMouseMove(w, -1, 3);
    EXPECT_TRUE(winMessages().empty());
}

TEST_F(InputTest, CaptureRoutesThePointerWhereverItIs) {
    QxMouseButton(w, 5, 5, true);
    EXPECT_EQ(SetCapture(w), nullptr);
    EXPECT_EQ(GetCapture(), w);
    winMessages().clear();
    QxMouseMove(w, -3, 200);
    QxMouseButton(w, -3, 200, false);
    ASSERT_EQ(messageIds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(GET_X_LPARAM(winMessages()[0].lParam), -3);
    EXPECT_EQ(GET_Y_LPARAM(winMessages()[0].lParam), 200);

    winMessages().clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(messageIds(), (std::vector<UINT>{WM_CAPTURECHANGED}));
    winMessages().clear();
    QxMouseMove(w, -4, 200);
    EXPECT_TRUE(winMessages().empty());

    // A new capture tells the old capture window.
    HWND other = QxCreateWindow(recordingProc, 5, 5);
    SetCapture(w);
    winMessages().clear();
    EXPECT_EQ(SetCapture(other), w);
    ASSERT_EQ(messageIds(), (std::vector<UINT>{WM_CAPTURECHANGED}));
    EXPECT_EQ(winMessages()[0].lParam, reinterpret_cast<LPARAM>(other));
    QxDiscardWindow(other);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, LeaveTrackingGivesOneLeave) {
    QxMouseMove(w, 5, 5);
    TRACKMOUSEEVENT t = leaveRequest(w);
    ASSERT_TRUE(TrackMouseEvent(&t));
    TRACKMOUSEEVENT query{};
    query.cbSize = sizeof query;
    query.dwFlags = TME_QUERY;
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags, DWORD(TME_LEAVE));
    EXPECT_EQ(query.hwndTrack, w);

    QxMouseMove(w, 6, 5);
    QxDispatchMessages();
    EXPECT_TRUE(only(WM_MOUSELEAVE).empty());
    QxMouseMove(w, 50, 5);  // off the window: posted, then dispatched
    EXPECT_TRUE(only(WM_MOUSELEAVE).empty());
    QxDispatchMessages();
    EXPECT_EQ(only(WM_MOUSELEAVE).size(), 1u);

    // Tracking ended with it: in and out again gives nothing more.
    QxMouseMove(w, 5, 5);
    QxMouseMove(w, 50, 5);
    QxDispatchMessages();
    EXPECT_EQ(only(WM_MOUSELEAVE).size(), 1u);

    // Asked while the pointer is elsewhere, the leave comes at once.
    winMessages().clear();
    ASSERT_TRUE(TrackMouseEvent(&t));
    QxDispatchMessages();
    EXPECT_EQ(only(WM_MOUSELEAVE).size(), 1u);

    // A bad size, a dead window and a cancelled request.
    t.cbSize = 3;
    EXPECT_FALSE(TrackMouseEvent(&t));
    t = leaveRequest(nullptr);
    EXPECT_FALSE(TrackMouseEvent(&t));
    winMessages().clear();
    QxMouseMove(w, 5, 5);
    t = leaveRequest(w);
    TrackMouseEvent(&t);
    t.dwFlags = TME_LEAVE | TME_CANCEL;
    TrackMouseEvent(&t);
    QxMouseMove(w, 50, 5);
    QxDispatchMessages();
    EXPECT_TRUE(only(WM_MOUSELEAVE).empty());
}

TEST_F(InputTest, TheCaptureHoldsTheLeaveBackUntilReleased) {
    QxMouseButton(w, 5, 5, true);
    SetCapture(w);
    TRACKMOUSEEVENT t = leaveRequest(w);
    TrackMouseEvent(&t);
    QxMouseMove(w, 60, 5);
    QxDispatchMessages();
    EXPECT_TRUE(only(WM_MOUSELEAVE).empty());
    ReleaseCapture();
    QxDispatchMessages();
    EXPECT_EQ(only(WM_MOUSELEAVE).size(), 1u);
    // The leave was posted, so it came after the capture change.
    EXPECT_EQ(messageIds().back(), UINT(WM_MOUSELEAVE));
}

TEST_F(InputTest, InvalidWindowsArePaintedWhenMessagesAreDispatched) {
    InvalidateRect(w, nullptr, TRUE);
    PostMessageW(w, WM_USER, 1, 2);
    EXPECT_TRUE(winMessages().empty());
    QxDispatchMessages();
    // Posted messages first, then one paint; the recording procedure does not
    // validate, so the dispatcher does (as DefWindowProc would).
    EXPECT_EQ(messageIds(), (std::vector<UINT>{WM_USER, WM_PAINT}));
    QxDispatchMessages();
    EXPECT_EQ(messageIds().size(), 2u);

    // Hidden windows get no paint and no pointer.
    winMessages().clear();
    QxShowWindow(w, false);
    InvalidateRect(w, nullptr, FALSE);
    QxMouseMove(w, 5, 5);
    QxDispatchMessages();
    EXPECT_TRUE(winMessages().empty());
    QxShowWindow(w, true);
    QxDispatchMessages();
    EXPECT_EQ(messageIds(), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(InputTest, BeginPaintErasesWhenAsked) {
    ReleaseDC(w, dc);
    dc = nullptr;
    InvalidateRect(w, nullptr, TRUE);
    PAINTSTRUCT ps;
    HDC paint = BeginPaint(w, &ps);
    ASSERT_EQ(messageIds(), (std::vector<UINT>{WM_ERASEBKGND}));
    EXPECT_EQ(winMessages()[0].wParam, reinterpret_cast<WPARAM>(paint));
    EXPECT_TRUE(ps.fErase);  // the procedure answered 0: not erased
    EXPECT_EQ(ps.rcPaint.right, 40);
    EXPECT_EQ(ps.rcPaint.bottom, 30);
    EndPaint(w, &ps);
    EXPECT_TRUE(winMisuse().empty());
}

TEST_F(InputTest, DestroyingAWindowEndsItsCaptureAndTracking) {
    HWND other = QxCreateWindow(recordingProc, 10, 10);
    QxShowWindow(other, true);
    QxMouseMove(other, 3, 3);
    SetCapture(other);
    TRACKMOUSEEVENT t = leaveRequest(other);
    TrackMouseEvent(&t);
    DestroyWindow(other);
    EXPECT_EQ(GetCapture(), nullptr);
    winMessages().clear();
    QxMouseMove(w, 5, 5);
    QxDispatchMessages();
    EXPECT_EQ(messageIds(), (std::vector<UINT>{WM_MOUSEMOVE}));
}
