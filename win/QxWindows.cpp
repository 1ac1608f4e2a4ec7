// The window half of the Windows stand-in: windows are plain objects with a
// procedure, properties, a client surface and an update region; the pointer,
// the capture, leave tracking, key states and posted messages are the
// system's. This library is shared so that the host and the plug-in see the
// same windows.
#include "QxWindows.h"

#ifndef _WIN32

#include <algorithm>
#include <deque>
#include <memory>

#include "QxWinInternal.h"

namespace {

// Destroyed windows stay allocated so that a stale handle is recognised as
// invalid instead of aliasing a newer window; their pixels and properties
// are given back (release).
std::vector<std::unique_ptr<HWND__>>& allWindows() {
    // Owns every window ever created. Nothing here erases an entry, so a handle's address is not
    // handed to a newer window, and live() scans them all, destroyed ones included.
    static std::vector<std::unique_ptr<HWND__>> w;
    return w;
}

// A message queued by post(). QxDispatchMessages delivers these first-in first-out, and forget()
// drops the ones aimed at a window that goes away.
struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Pointer, capture, leave-tracking, key and queue state shared by every window. QxResetInput
// replaces it all at once.
struct Input {
    HWND pointerWindow = nullptr;  // the window whose coordinates the pointer was last given in
    int x = 0, y = 0;
    bool pointerKnown = false;
    HWND over = nullptr;  // the window under the pointer
    HWND capture = nullptr;
    HWND trackLeave = nullptr;
    bool keys[256] = {};
    // Grows by one entry per GetKeyState call until QxResetInput empties it; the host reads it
    // through QxKeyStateReads.
    std::vector<int> keyReads;  // GetKeyState's questions, in order
    std::deque<Posted> posted;
};

Input& input() {
    static Input in;
    return in;
}

// Both hooks stay empty until QxSetHostHooks runs, which is why reportMisuse and count test each
// one before calling it.
QxHostHooks& hooks() {
    static QxHostHooks h;
    return h;
}

bool isAtom(const void* name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Builds the key for an atom as U+FFFF followed by its decimal digits, so atom 42 gives U+FFFF '4'
// '2'. It can only meet a string name that itself starts with U+FFFF.
std::u16string atomKey(const void* name) {
    std::u16string key(1, char16_t(0xFFFF));
    for (char c : std::to_string(reinterpret_cast<std::uintptr_t>(name))) key.push_back(char16_t(c));
    return key;
}

std::u16string propKey(LPCWSTR name) { return isAtom(name) ? atomKey(name) : std::u16string(name); }

// Widens a narrow name byte by byte as Latin-1. A property set with SetPropA("Foo") is then found
// by GetPropW(L"Foo").
std::u16string propKey(LPCSTR name) {
    if (isAtom(name)) return atomKey(name);
    std::u16string out;
    for (const char* p = name; *p; ++p) out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

// Only GWLP_WNDPROC is kept. Any other index, or a dead handle, reads as 0.
LONG_PTR getLong(HWND hwnd, int index) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || index != GWLP_WNDPROC) return 0;
    return reinterpret_cast<LONG_PTR>(w->proc);
}

// Returns the previous procedure so a caller can chain to it through CallWindowProc. Other indexes
// change nothing and return 0.
LONG_PTR setLong(HWND hwnd, int index, LONG_PTR value) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || index != GWLP_WNDPROC) return 0;
    LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
    w->proc = reinterpret_cast<WNDPROC>(value);
    return old;
}

// Synchronous: the procedure runs before this returns. A dead window or one with no procedure
// gives 0, the same as a procedure answering 0.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

// Only queues the message; it reaches the procedure at the next QxDispatchMessages.
BOOL post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!qxwin::live(hwnd)) return FALSE;
    input().posted.push_back(Posted{hwnd, msg, wParam, lParam});
    return TRUE;
}

// Replaces the value of an existing key, so each key occurs at most once per window.
BOOL setProp(HWND hwnd, const std::u16string& key, HANDLE data) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return FALSE;
    for (auto& p : w->props)
        if (p.first == key) {
            p.second = data;
            return TRUE;
        }
    w->props.emplace_back(key, data);
    return TRUE;
}

HANDLE getProp(HWND hwnd, const std::u16string& key) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return nullptr;
    for (const auto& p : w->props)
        if (p.first == key) return p.second;
    return nullptr;
}

// A missing key and a stored nullptr both come back as nullptr.
HANDLE removeProp(HWND hwnd, const std::u16string& key) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (it->first == key) {
            HANDLE data = it->second;
            w->props.erase(it);
            return data;
        }
    return nullptr;
}

RECT clientRect(const HWND__* w) { return RECT{0, 0, w->surface.width, w->surface.height}; }

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Clips to the client area, then widens the single bounding box. For example, {-5,-5,3,3} becomes
// {0,0,3,3}. An update of {0,0,10,10} plus {20,5,30,15} becomes {0,0,30,15}. The erase flag only
// ever turns on here; ValidateRect clears it.
void invalidate(HWND__* w, const RECT* rect, bool erase) {
    RECT r = rect ? *rect : clientRect(w);
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, w->surface.width);
    r.bottom = std::min<LONG>(r.bottom, w->surface.height);
    if (empty(r)) return;
    if (!w->invalid) {
        w->update = r;
    } else {
        w->update.left = std::min(w->update.left, r.left);
        w->update.top = std::min(w->update.top, r.top);
        w->update.right = std::max(w->update.right, r.right);
        w->update.bottom = std::max(w->update.bottom, r.bottom);
    }
    w->invalid = true;
    w->eraseNeeded = w->eraseNeeded || erase;
}

// The window under the pointer, given in hwnd's client coordinates.
HWND windowAt(HWND hwnd, int x, int y) {
    // Windows have no children and no overlap here, so the answer is hwnd itself or nothing. The
    // right and bottom edges are exclusive.
    HWND__* w = qxwin::live(hwnd);
    if (!w || !w->visible) return nullptr;
    return (x >= 0 && y >= 0 && x < w->surface.width && y < w->surface.height) ? hwnd : nullptr;
}

bool keyDown(int vk) { return vk >= 0 && vk < 256 && input().keys[vk]; }

WPARAM mouseKeys() {
    WPARAM k = 0;
    if (keyDown(VK_LBUTTON)) k |= MK_LBUTTON;
    if (keyDown(VK_RBUTTON)) k |= MK_RBUTTON;
    if (keyDown(VK_MBUTTON)) k |= MK_MBUTTON;
    if (keyDown(VK_SHIFT)) k |= MK_SHIFT;
    if (keyDown(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

// Coordinates travel as two sign-extended 16-bit halves, as on Windows.
LPARAM pointLParam(int x, int y) { return MAKELPARAM(x, y); }

// A tracked window that the pointer left gets one WM_MOUSELEAVE. While it
// holds the capture it keeps the pointer, so the leave waits for the release.
void checkLeave() {
    // Runs after every change to over, capture or trackLeave. Tracking is one-shot, so a window
    // must call TrackMouseEvent again after a leave. The leave is posted, so it arrives at the
    // next dispatch, not at once.
    Input& in = input();
    if (in.trackLeave && in.trackLeave != in.over && in.trackLeave != in.capture) {
        post(in.trackLeave, WM_MOUSELEAVE, 0, 0);
        in.trackLeave = nullptr;
    }
}

}  // namespace

// ---- shared with QxGdi.cpp -------------------------------------------------------
void QxSurface::resize(int w, int h) {
    // Negative sizes clamp to 0.
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Copies the overlap row by row into a white buffer. Going from 4x3 to 2x5 keeps columns 0-1
    // of rows 0-2, and rows 3-4 come out white.
    std::vector<std::uint32_t> next(size_t(w) * size_t(h), 0xFFFFFF);
    for (int y = 0; y < std::min(h, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x) next[size_t(y) * w + x] = px[size_t(y) * width + x];
    px.swap(next);
    width = w;
    height = h;
}

// A destroyed window is still found in the list, but it yields nullptr because it is no longer
// alive.
HWND__* qxwin::live(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (const auto& w : allWindows())
        if (w.get() == hwnd) return w->alive ? w.get() : nullptr;
    return nullptr;
}

void qxwin::reportMisuse(const char* fn, const char* what) {
    if (hooks().misuse) hooks().misuse(fn, what);
}

void qxwin::count(const char* kind, int delta) {
    if (hooks().count) hooks().count(kind, delta);
}

// ---- procedures, messages, properties ---------------------------------------------
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return getLong(hwnd, index); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return getLong(hwnd, index); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value); }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
// Forwards to the wide version unchanged; no text in the message is converted.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(proc, hwnd, msg, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return send(hwnd, msg, wParam, lParam);
}
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return send(hwnd, msg, wParam, lParam);
}
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return post(hwnd, msg, wParam, lParam); }
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return post(hwnd, msg, wParam, lParam); }

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
    return name ? setProp(hwnd, propKey(name), data) : FALSE;
}
HANDLE GetPropW(HWND hwnd, LPCWSTR name) { return name ? getProp(hwnd, propKey(name)) : nullptr; }
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
    return name ? removeProp(hwnd, propKey(name)) : nullptr;
}
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    return name ? setProp(hwnd, propKey(name), data) : FALSE;
}
HANDLE GetPropA(HWND hwnd, LPCSTR name) { return name ? getProp(hwnd, propKey(name)) : nullptr; }
HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
    return name ? removeProp(hwnd, propKey(name)) : nullptr;
}

namespace {
// What a window that goes away gives back: its pixels and properties. The
// handle stays known as invalid.
void release(HWND__* w) {
    // Clearing alive first makes every later live() reject the handle. Assigning fresh empty
    // objects gives back the property and pixel storage.
    w->alive = false;
    w->props = {};
    w->surface = QxSurface{};
    w->invalid = false;
}

// What a window that goes away leaves to the system.
void forget(HWND hwnd) {
    // Clears every reference the shared input state holds to the window. Leave tracking is dropped
    // here without a WM_MOUSELEAVE.
    Input& in = input();
    if (in.capture == hwnd) in.capture = nullptr;
    if (in.trackLeave == hwnd) in.trackLeave = nullptr;
    if (in.over == hwnd) in.over = nullptr;
    if (in.pointerWindow == hwnd) in.pointerWindow = nullptr;
    in.posted.erase(std::remove_if(in.posted.begin(), in.posted.end(), [&](const Posted& p) { return p.hwnd == hwnd; }),
                    in.posted.end());
}
}  // namespace

BOOL DestroyWindow(HWND hwnd) {
    HWND__* w = qxwin::live(hwnd);
    // The destroying flag makes a DestroyWindow call from inside WM_DESTROY return FALSE instead
    // of running again.
    if (!w || w->destroying) return FALSE;
    // The window is still valid while its procedure handles WM_DESTROY.
    w->destroying = true;
    if (w->proc) w->proc(hwnd, WM_DESTROY, 0, 0);
    release(w);
    forget(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return qxwin::live(hwnd) ? TRUE : FALSE; }

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || !rect) return FALSE;
    *rect = clientRect(w);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return FALSE;
    invalidate(w, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return FALSE;
    // The region is one rectangle: validating a part that leaves a
    // non-rectangular rest keeps the whole bounding rectangle.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                  rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        // For example, an update of {10,10,40,40} is cleared by {0,0,50,50} but not by
        // {0,0,30,50}.
        w->invalid = false;
        w->eraseNeeded = false;
        w->update = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return FALSE;
    // Sends WM_PAINT but does not clear the region itself. If the procedure does not validate,
    // QxDispatchMessages paints the window again later.
    if (w->visible && w->invalid) send(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
// Negative amounts shrink the rectangle. Nothing stops it from turning inside out.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->top += dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}
BOOL PtInRect(const RECT* rect, POINT pt) {
    // Right and bottom edges are exclusive, so {0,0,10,10} holds (9,9) but not (10,0).
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

// ---- mouse and keyboard ---------------------------------------------------------------
HWND SetCapture(HWND hwnd) {
    Input& in = input();
    if (!qxwin::live(hwnd)) return nullptr;
    HWND previous = in.capture;
    // The new capture is stored before WM_CAPTURECHANGED goes out, so the losing window sees the
    // new owner in GetCapture. Capturing the same window again sends nothing.
    in.capture = hwnd;
    if (previous && previous != hwnd) send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture() {
    Input& in = input();
    HWND previous = in.capture;
    in.capture = nullptr;
    if (previous) {
        send(previous, WM_CAPTURECHANGED, 0, 0);
        // A tracked window the pointer left while it held the capture gets its leave queued now.
        checkLeave();
    }
    return TRUE;
}

HWND GetCapture() { return input().capture; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    Input& in = input();
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    if (track->dwFlags & TME_QUERY) {
        // Only one window is tracked at a time. A new TME_LEAVE replaces the old window without a
        // leave message, and a cancel only clears the tracking if it names the tracked window.
        track->dwFlags = in.trackLeave ? TME_LEAVE : 0;
        track->hwndTrack = in.trackLeave;
        track->dwHoverTime = 0;
        return TRUE;
    }
    if (!qxwin::live(track->hwndTrack)) return FALSE;
    if (track->dwFlags & TME_CANCEL) {
        if ((track->dwFlags & TME_LEAVE) && in.trackLeave == track->hwndTrack) in.trackLeave = nullptr;
        return TRUE;
    }
    // Hover tracking is accepted; the stand-in has no clock, so it never fires.
    if (track->dwFlags & TME_LEAVE) {
        in.trackLeave = track->hwndTrack;
        checkLeave();  // a pointer that is not over the window leaves at once
    }
    return TRUE;
}

SHORT GetKeyState(int virtKey) {
    input().keyReads.push_back(virtKey);
    // 0xFF80 makes the result negative when the key is down. The toggle bit is never set.
    // GetAsyncKeyState reports the same key table but is not logged.
    return keyDown(virtKey) ? SHORT(0xFF80) : SHORT(0);
}
SHORT GetAsyncKeyState(int virtKey) { return keyDown(virtKey) ? SHORT(0x8000) : SHORT(0); }

// ---- QxWindowsHost.h ---------------------------------------------------------------------
HWND QxCreateWindow(WNDPROC defaultProc, int width, int height) {
    // The new window starts hidden, with its whole client area invalid and an erase pending, so
    // the first show leads to a full paint. unique_ptr keeps the handle's address stable as the
    // list grows.
    if (!QxScreenHolds(width, height)) return nullptr;
    auto w = std::make_unique<HWND__>();
    w->proc = defaultProc;
    w->surface.resize(width, height);
    invalidate(w.get(), nullptr, true);
    allWindows().push_back(std::move(w));
    return allWindows().back().get();
}

bool QxGetWindowSize(HWND hwnd, int* width, int* height) {
    HWND__* w = qxwin::live(hwnd);
    if (!w) return false;
    if (width) *width = w->surface.width;
    if (height) *height = w->surface.height;
    return true;
}

bool QxSetWindowSize(HWND hwnd, int width, int height) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || !QxScreenHolds(width, height)) return false;
    w->surface.resize(width, height);
    // Resetting invalid first makes invalidate start over at the new full client area. Otherwise
    // it would widen old bounds that can lie outside a window that shrank.
    w->invalid = false;
    invalidate(w, nullptr, true);
    return true;
}

// Only the upper bound is checked. Negative sizes pass, and resize clamps them to 0.
bool QxScreenHolds(int width, int height) { return width <= kQxMaxScreenPixels && height <= kQxMaxScreenPixels; }

size_t QxWindowPixelBytes() {
    size_t n = 0;
    // Counts capacity, not size. Released windows hold an empty surface.
    for (const auto& w : allWindows()) n += w->surface.px.capacity() * sizeof w->surface.px[0];
    return n;
}

void QxShowWindow(HWND hwnd, bool show) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || w->visible == show) return;
    w->visible = show;
    if (show) invalidate(w, nullptr, true);
    Input& in = input();
    // Hiding the window under the pointer counts as the pointer leaving it, so a tracked window
    // gets WM_MOUSELEAVE.
    if (!show && in.over == hwnd) {
        in.over = nullptr;
        checkLeave();
    }
}

bool QxIsWindowVisible(HWND hwnd) {
    HWND__* w = qxwin::live(hwnd);
    return w && w->visible;
}

void QxDiscardWindow(HWND hwnd) {
    // Unlike DestroyWindow, sends no WM_DESTROY, and it also drops the window's device contexts in
    // the drawing half.
    if (HWND__* w = qxwin::live(hwnd)) {
        release(w);
        forget(hwnd);
        qxwin::forgetWindowDCs(hwnd);
    }
}

int QxWindowCount() {
    int n = 0;
    // Released windows stay in the list but are not counted.
    for (const auto& w : allWindows())
        if (w->alive) ++n;
    return n;
}

void QxMouseMove(HWND hwnd, int x, int y) {
    Input& in = input();
    in.pointerWindow = hwnd;
    in.x = x;
    in.y = y;
    in.pointerKnown = true;
    in.over = windowAt(hwnd, x, y);
    checkLeave();
    // While a window holds the capture it receives moves even when the pointer is outside it.
    // Coordinates are relative to hwnd.
    if (HWND target = in.capture ? in.capture : in.over) send(target, WM_MOUSEMOVE, mouseKeys(), pointLParam(x, y));
}

void QxMouseButton(HWND hwnd, int x, int y, bool down) {
    Input& in = input();
    // A click at a new spot first produces a move, so over and leave state are current. The window
    // sees WM_MOUSEMOVE, then WM_LBUTTONDOWN.
    if (!in.pointerKnown || in.pointerWindow != hwnd || in.x != x || in.y != y) QxMouseMove(hwnd, x, y);
    // The button state is set before sending, so mouseKeys includes MK_LBUTTON on the press and
    // leaves it out on the release.
    in.keys[VK_LBUTTON] = down;
    if (HWND target = in.capture ? in.capture : in.over)
        send(target, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, mouseKeys(), pointLParam(x, y));
}

void QxSetKeyDown(int virtKey, bool down) {
    if (virtKey < 0 || virtKey >= 256) return;
    bool* k = input().keys;
    k[virtKey] = down;
    const int pairs[3][3] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                             {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                             {VK_MENU, VK_LMENU, VK_RMENU}};
    // A generic key mirrors onto its left key. A side key sets the generic one to the OR of both
    // sides. With LSHIFT and RSHIFT down, releasing LSHIFT keeps SHIFT down. Releasing VK_SHIFT
    // itself clears LSHIFT but leaves RSHIFT as it was.
    for (const auto& p : pairs) {
        if (virtKey == p[0]) k[p[1]] = down;
        if (virtKey == p[1] || virtKey == p[2]) k[p[0]] = k[p[1]] || k[p[2]];
    }
}

std::vector<int>& QxKeyStateReads() { return input().keyReads; }

void QxDispatchMessages() {
    Input& in = input();
    // A procedure that keeps posting or invalidating would never let go;
    // a real message loop would spin too, the stand-in gives up instead.
    for (int round = 0; round < 1000; ++round) {
        if (!in.posted.empty()) {
            Posted p = in.posted.front();
            in.posted.pop_front();
            send(p.hwnd, p.msg, p.wParam, p.lParam);
            continue;
        }
        HWND dirty = nullptr;
        // Paints the first dirty window in creation order.
        for (const auto& w : allWindows())
            if (w->alive && w->visible && w->invalid) {
                dirty = w.get();
                break;
            }
        if (!dirty) return;
        send(dirty, WM_PAINT, 0, 0);
        // Clears the whole region after the paint, so a procedure that does not validate is not
        // painted forever. An invalidation made during its own WM_PAINT is cleared as well.
        ValidateRect(dirty, nullptr);
    }
}

void QxResetInput() {
    Input& in = input();
    in = Input{};
    qxwin::clearTextLog();
}

// Replaces both hooks together; a member left empty turns that report off.
void QxSetHostHooks(const QxHostHooks& h) { hooks() = h; }

#endif  // _WIN32
