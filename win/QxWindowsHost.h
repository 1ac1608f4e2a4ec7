// What the simulated host needs of the window stand-in beyond the Windows
// names: making panel windows, driving the pointer and the keys as the system
// would, dispatching posted messages and paints, reading back the pixels and
// the text drawn, and counting device contexts. Off Windows only; the
// plug-in never includes this.
#pragma once

#include "QxWindows.h"

#ifndef _WIN32

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- windows -----------------------------------------------------------------
// The most pixels a side that a screen holds, and so a window's surface.
constexpr int kQxMaxScreenPixels = 16384;
// Whether a screen holds a window of that client size (negative sides count
// as 0).
bool QxScreenHolds(int width, int height);
// Makes a hidden window of the given client size whose procedure is
// `defaultProc`. Its surface (24 bits, white at first) has the client size.
// Null, with nothing allocated, for a size past kQxMaxScreenPixels a side.
HWND QxCreateWindow(WNDPROC defaultProc, int width, int height);
// The client size; false for an invalid handle.
bool QxGetWindowSize(HWND hwnd, int* width, int* height);
// Resizes the client area and its surface (the overlap keeps its pixels, new
// parts are white) and invalidates the whole window. Sends nothing. False,
// changing nothing, for an invalid handle or a size past kQxMaxScreenPixels.
bool QxSetWindowSize(HWND hwnd, int width, int height);
// Showing invalidates the whole window. A hidden window gets no pointer
// input and no WM_PAINT.
void QxShowWindow(HWND hwnd, bool show);
bool QxIsWindowVisible(HWND hwnd);
// Invalidates the handle without sending anything (its procedure may live in
// a library that is about to be unloaded); its open DCs are forgotten. Like
// DestroyWindow, it gives back the window's pixels and properties.
void QxDiscardWindow(HWND hwnd);
// How many windows are valid.
int QxWindowCount();
// The bytes that window surfaces hold, destroyed windows' included.
size_t QxWindowPixelBytes();

// ---- input -------------------------------------------------------------------
// The pointer moves to (x, y), given in hwnd's client coordinates; it is over
// the window when the window is visible and the point lies in its client
// area. The window under the pointer, or the capture window wherever the
// pointer is, gets WM_MOUSEMOVE; a window tracked for leaving that the
// pointer left (and that does not hold the capture) gets WM_MOUSELEAVE
// posted.
void QxMouseMove(HWND hwnd, int x, int y);
// The left button goes down or up at (x, y); a pointer elsewhere moves there
// first. The message goes to the capture window, else to the window under
// the pointer, else nowhere.
void QxMouseButton(HWND hwnd, int x, int y, bool down);
// Keys as GetKeyState reports them. VK_SHIFT, VK_CONTROL and VK_MENU also
// set their left-hand key; the left and right keys set the generic one.
void QxSetKeyDown(int virtKey, bool down);
// The virtual keys GetKeyState was asked about, in call order.
std::vector<int>& QxKeyStateReads();
// Delivers the posted messages in order, then WM_PAINT to every visible
// window with a non-empty update region (a window whose procedure does not
// validate it is validated, as DefWindowProc would), until nothing is left.
void QxDispatchMessages();
// Forgets the pointer, the capture, leave tracking, posted messages, key
// states and the DrawText log (a new session).
void QxResetInput();

// ---- pixels --------------------------------------------------------------------
// A surface as cairo's RGB24 values (0x..RRGGBB, the top byte unused), rows
// top-down, `stride` values apart.
struct QxSurfaceView {
    int width = 0, height = 0, stride = 0;
    const std::uint32_t* pixels = nullptr;
};
bool QxGetWindowSurface(HWND hwnd, QxSurfaceView* view);
bool QxGetDCSurface(HDC hdc, QxSurfaceView* view);
// A memory DC with its own white 24-bit surface of that size (a host's
// bitmap for WM_PRINT). Not counted with the window DCs.
HDC QxCreateMemoryDC(int width, int height);
void QxDeleteMemoryDC(HDC hdc);

// ---- text ------------------------------------------------------------------------
// One DrawTextW or DrawTextA call as it was made. `font` is the stock object
// index of the selected font (DEFAULT_GUI_FONT, SYSTEM_FONT, ...).
struct QxDrawTextCall {
    HWND window;  // the DC's window; null for a memory DC
    std::u16string text;  // the characters passed (count applied), before prefix processing
    RECT rect;  // as passed in
    UINT format;
    int font;
    COLORREF bkColor;
    int bkMode;
    COLORREF textColor;
};
std::vector<QxDrawTextCall>& QxDrawTextLog();
// UTF-8 of UTF-16 text, for messages and tests.
std::string QxToUtf8(const std::u16string& text);

// ---- counting and misuse -------------------------------------------------------
// Open DCs (GetDC not yet released, BeginPaint not yet ended) and created
// pens and brushes not yet deleted.
int QxOpenDCCount();
int QxGdiObjectCount();
// The host's counters and misuse log: `count(kind, delta)` with kind "dc" or
// "gdi"; `misuse(fn, what)` for a DC released twice, an object deleted while
// selected, a stale handle and the like. Either may be null.
struct QxHostHooks {
    void (*count)(const char* kind, int delta) = nullptr;
    void (*misuse)(const char* fn, const char* what) = nullptr;
};
void QxSetHostHooks(const QxHostHooks& hooks);

#endif  // _WIN32
