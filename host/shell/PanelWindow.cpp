// The host's side of the panel window: pointer and keys as the system gives
// them, paints, and the pictures and text that tests read back. Messages go
// through the window stand-in, so they reach whatever procedure the window
// runs at that moment.
#include <cairo.h>

#include <cstring>
#include <vector>

#include "host/io/DocumentIO.h"
#include "host/shell/Shell.h"
#include "host/shell/ShellInternal.h"

namespace qxh {

namespace {

// Messages a plug-in posted, and paints it asked for, come before the next
// input, as the system's queue would have them.
template <class Input>
bool withInput(Input input) {
    HWND w = panelWindow();
    if (!w) return false;
    QxDispatchMessages();
    input(w);
    QxDispatchMessages();
    return true;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void shell_detail::panelWindowReset() {
    QxResetInput();
    QxHostHooks hooks;
    hooks.count = [](const char* kind, int delta) { countOpen(kind, delta); };
    hooks.misuse = [](const char* fn, const char* what) { misuse(fn, what); };
    QxSetHostHooks(hooks);
}

HWND panelWindow() {
    const auto& all = panels();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!it->destroyed && IsWindow(it->window)) return it->window;
    return nullptr;
}

bool panelMouseMove(int x, int y) {
    return withInput([&](HWND w) { QxMouseMove(w, x, y); });
}

bool panelMouseDown(int x, int y) {
    return withInput([&](HWND w) { QxMouseButton(w, x, y, true); });
}

bool panelMouseUp(int x, int y) {
    return withInput([&](HWND w) { QxMouseButton(w, x, y, false); });
}

bool panelClick(int x, int y) {
    return panelMouseMove(x, y) && panelMouseDown(x, y) && panelMouseUp(x, y);
}

bool panelMouseOut() { return panelMouseMove(-20, -20); }

bool panelPaint() {
    return withInput([](HWND w) { InvalidateRect(w, nullptr, TRUE); });
}

LRESULT panelPrint(HDC hdc, LPARAM flags) {
    HWND w = panelWindow();
    return w ? SendMessageW(w, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags) : 0;
}

void dispatchMessages() { QxDispatchMessages(); }

void setKeyDown(int virtKey, bool down) { QxSetKeyDown(virtKey, down); }

std::vector<int>& keyStateReads() { return QxKeyStateReads(); }

COLORREF panelPixel(int x, int y) {
    QxSurfaceView v;
    if (!QxGetWindowSurface(panelWindow(), &v) || x < 0 || y < 0 || x >= v.width || y >= v.height)
        return CLR_INVALID;
    std::uint32_t p = v.pixels[size_t(y) * v.stride + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool writePanelPNG(const std::string& path, std::string* error) {
    QxSurfaceView v;
    if (!QxGetWindowSurface(panelWindow(), &v)) {
        *error = path + ": there is no panel window";
        return false;
    }
    if (v.width <= 0 || v.height <= 0) {
        *error = path + ": the panel window is empty";
        return false;
    }
    // cairo wants its own stride and writes nothing back; a copy keeps the surface const.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, v.width);
    std::vector<unsigned char> copy(size_t(stride) * v.height);
    for (int y = 0; y < v.height; ++y)
        std::memcpy(&copy[size_t(y) * stride], v.pixels + size_t(y) * v.stride, size_t(v.width) * 4);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(copy.data(), CAIRO_FORMAT_RGB24, v.width, v.height, stride);
    std::string bytes;
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &bytes);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

std::vector<QxDrawTextCall>& drawTextCalls() { return QxDrawTextLog(); }

}  // namespace qxh
