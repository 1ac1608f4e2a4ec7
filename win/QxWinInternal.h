// What the window half (QxWindows.cpp) and the drawing half (QxGdi.cpp) of
// the stand-in share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QxWindowsHost.h"

// 24 bits per pixel, held as cairo's RGB24 (0x..RRGGBB) so that text can be
// drawn straight onto it.
struct QxSurface {
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;

    void resize(int w, int h);  // keeps the overlap; new pixels white
};

struct HWND__ {
    WNDPROC proc = nullptr;
    bool alive = true;
    bool destroying = false;
    bool visible = false;
    // Keyed by the wide name; an atom (a "name" below 0x10000) by its number.
    std::vector<std::pair<std::u16string, HANDLE>> props;
    QxSurface surface;
    // The update region, kept as its bounding rectangle.
    bool invalid = false;
    bool eraseNeeded = false;
    RECT update{0, 0, 0, 0};
};

namespace qxwin {

HWND__* live(HWND hwnd);
void reportMisuse(const char* fn, const char* what);
void count(const char* kind, int delta);
// 0x00BBGGRR to 0x00RRGGBB and back.
inline std::uint32_t toXrgb(COLORREF c) {
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF fromXrgb(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// QxGdi.cpp: paint DCs and what a window leaves behind.
HDC openPaintDC(HWND hwnd, const RECT& clip);
void forgetWindowDCs(HWND hwnd);
void clearTextLog();

}  // namespace qxwin
