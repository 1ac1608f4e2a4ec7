// Shared by the window stand-in's tests: a shown window with a recording
// procedure, a DC on it and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/QxWindowsHost.h"

struct WinMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What reached the test window's procedure, oldest first.
inline std::vector<WinMessage>& winMessages() {
    static std::vector<WinMessage> m;
    return m;
}

inline LRESULT CALLBACK recordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    winMessages().push_back(WinMessage{msg, wParam, lParam});
    return 0;
}

inline std::vector<UINT> messageIds() {
    std::vector<UINT> ids;
    for (const auto& m : winMessages()) ids.push_back(m.msg);
    return ids;
}

// A misuse the stand-in reported, as "fn: what".
inline std::vector<std::string>& winMisuse() {
    static std::vector<std::string> m;
    return m;
}

class WinTest : public ::testing::Test {
protected:
    static constexpr COLORREF kWhite = RGB(255, 255, 255);

    void SetUp() override {
        QxResetInput();
        winMessages().clear();
        winMisuse().clear();
        QxHostHooks hooks;
        hooks.misuse = [](const char* fn, const char* what) { winMisuse().push_back(std::string(fn) + ": " + what); };
        QxSetHostHooks(hooks);
        w = QxCreateWindow(recordingProc, 40, 30);
        QxShowWindow(w, true);
        QxDispatchMessages();  // the first paint of a shown window
        winMessages().clear();
        dc = GetDC(w);
    }
    void TearDown() override {
        if (dc) ReleaseDC(w, dc);
        QxDiscardWindow(w);
        QxSetHostHooks(QxHostHooks{});
        QxResetInput();
    }

    COLORREF pixel(int x, int y) const {
        QxSurfaceView v;
        if (!QxGetWindowSurface(w, &v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return CLR_INVALID;
        std::uint32_t p = v.pixels[size_t(y) * v.stride + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // The pixels of [left, right) x [top, bottom) that have colour c.
    int countColour(int left, int top, int right, int bottom, COLORREF c) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += pixel(x, y) == c;
        return n;
    }

    HWND w = nullptr;
    HDC dc = nullptr;
};
