// The window part of the Windows stand-in: windows are plain objects with a
// procedure, a client size and properties. This library is shared so that the
// host and the plug-in see the same windows.
#include "QxWindows.h"

#ifndef _WIN32

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QxWindowsHost.h"

struct HWND__ {
    WNDPROC proc = nullptr;
    int width = 0, height = 0;
    bool alive = true;
    bool destroying = false;
    // Keyed by the wide name; an atom (a "name" below 0x10000) by its number.
    std::vector<std::pair<std::wstring, HANDLE>> props;
};

namespace {

// Destroyed windows stay allocated so that a stale handle is recognised as
// invalid instead of aliasing a newer window.
std::vector<std::unique_ptr<HWND__>>& allWindows() {
    static std::vector<std::unique_ptr<HWND__>> w;
    return w;
}

HWND__* live(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (const auto& w : allWindows())
        if (w.get() == hwnd) return w->alive ? w.get() : nullptr;
    return nullptr;
}

bool isAtom(const void* name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

std::wstring atomKey(const void* name) {
    return std::wstring(1, wchar_t(0xFFFF)) + std::to_wstring(reinterpret_cast<std::uintptr_t>(name));
}

std::wstring propKey(LPCWSTR name) { return isAtom(name) ? atomKey(name) : std::wstring(name); }

std::wstring propKey(LPCSTR name) {
    if (isAtom(name)) return atomKey(name);
    std::wstring out;
    for (const char* p = name; *p; ++p) out.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return out;
}

LONG_PTR getLong(HWND hwnd, int index) {
    HWND__* w = live(hwnd);
    if (!w || index != GWLP_WNDPROC) return 0;
    return reinterpret_cast<LONG_PTR>(w->proc);
}

LONG_PTR setLong(HWND hwnd, int index, LONG_PTR value) {
    HWND__* w = live(hwnd);
    if (!w || index != GWLP_WNDPROC) return 0;
    LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
    w->proc = reinterpret_cast<WNDPROC>(value);
    return old;
}

LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = live(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

BOOL setProp(HWND hwnd, const std::wstring& key, HANDLE data) {
    HWND__* w = live(hwnd);
    if (!w) return FALSE;
    for (auto& p : w->props)
        if (p.first == key) {
            p.second = data;
            return TRUE;
        }
    w->props.emplace_back(key, data);
    return TRUE;
}

HANDLE getProp(HWND hwnd, const std::wstring& key) {
    HWND__* w = live(hwnd);
    if (!w) return nullptr;
    for (const auto& p : w->props)
        if (p.first == key) return p.second;
    return nullptr;
}

HANDLE removeProp(HWND hwnd, const std::wstring& key) {
    HWND__* w = live(hwnd);
    if (!w) return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (it->first == key) {
            HANDLE data = it->second;
            w->props.erase(it);
            return data;
        }
    return nullptr;
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return getLong(hwnd, index); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return getLong(hwnd, index); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value); }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(proc, hwnd, msg, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return send(hwnd, msg, wParam, lParam);
}
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return send(hwnd, msg, wParam, lParam);
}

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

BOOL DestroyWindow(HWND hwnd) {
    HWND__* w = live(hwnd);
    if (!w || w->destroying) return FALSE;
    // The window is still valid while its procedure handles WM_DESTROY.
    w->destroying = true;
    if (w->proc) w->proc(hwnd, WM_DESTROY, 0, 0);
    w->alive = false;
    w->props.clear();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return live(hwnd) ? TRUE : FALSE; }

HWND QxCreateWindow(WNDPROC defaultProc, int width, int height) {
    auto w = std::make_unique<HWND__>();
    w->proc = defaultProc;
    w->width = width;
    w->height = height;
    allWindows().push_back(std::move(w));
    return allWindows().back().get();
}

bool QxGetWindowSize(HWND hwnd, int* width, int* height) {
    HWND__* w = live(hwnd);
    if (!w) return false;
    if (width) *width = w->width;
    if (height) *height = w->height;
    return true;
}

void QxSetWindowSize(HWND hwnd, int width, int height) {
    if (HWND__* w = live(hwnd)) {
        w->width = width;
        w->height = height;
    }
}

void QxDiscardWindow(HWND hwnd) {
    if (HWND__* w = live(hwnd)) {
        w->alive = false;
        w->props.clear();
    }
}

int QxWindowCount() {
    int n = 0;
    for (const auto& w : allWindows())
        if (w->alive) ++n;
    return n;
}

#endif  // _WIN32
