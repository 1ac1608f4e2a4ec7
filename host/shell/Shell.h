// The host's shell side: loading the plug-in, sending it messages, and what
// the shell suites keep (menus, notifiers, contexts, access references,
// resources, panels, the interface brightness, alerts).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/AIWrappers.h"
#include "sdk/SPBasic.h"
#include "win/QxWindows.h"
#include "win/QxWindowsHost.h"
#include "host/HostCore.h"

namespace qxh {

// ---- the plug-in -----------------------------------------------------------
// One resource as the plug-in's table carries it (off Windows).
struct Resource {
    std::uint32_t type;  // four-character code
    std::string name;
    std::vector<std::uint8_t> data;
};

// Loads the plug-in's shared library, finds PluginMain and the resource
// table. Answers false with a reason in *error.
bool loadPlugin(const std::string& path, std::string* error);
bool pluginLoaded();
// Sends "SP Access"/"Unload", unloads the library keeping the globals slot,
// loads it again and sends "SP Access"/"Reload". Answers the reload's code.
ASErr reloadPlugin();
// Sends nothing; closes the library (end of session).
void unloadPlugin();

// Messages. Each answers the plug-in's code.
ASErr sendStartup();
ASErr sendShutdown();
ASErr sendAbout();
ASErr sendMessage(const char* caller, const char* selector);  // any pair, a plain record
ASErr sendMenuGo(AIMenuItemHandle item);
ASErr sendMenuUpdate(AIMenuItemHandle item);
// Notifies every registration of `type`; answers the last code (0 when none).
ASErr sendNotify(const char* type);
// Notifies one registration handle directly.
ASErr sendNotifyHandle(AINotifierHandle notifier, const char* type);
// The usual start of a session: Startup, then the application-started notification.
ASErr startPlugin();
// The usual end: the application-shutdown notification, then Shutdown.
ASErr stopPlugin();

// The plug-in's PluginMain, for tests that call it with their own records.
PluginMainProc pluginMain();
SPBasicSuite* basicSuite();
SPPluginRef pluginRef();
void* globalsSlot();  // what the host keeps for the plug-in

// ---- what the shell suites keep ------------------------------------------
struct MenuItem {
    std::string group;
    std::string title;
    std::int32_t options;
    bool checked = false;
    AIMenuItemHandle handle;
};
struct Notifier {
    std::string name;
    std::string type;
    AINotifierHandle handle;
};
struct Alert {
    std::string kind;  // "message" or "warning"
    std::string text;
};
struct PanelIcons {
    int layout = 0;  // 0: none set; 1: one PNG per interface; 2: PNG lists; 3: id lists
    std::vector<std::vector<std::uint8_t>> darkPngs, lightPngs;
    std::vector<std::uint32_t> darkSizes, lightSizes;
    std::vector<std::int32_t> normalIds, rolloverIds;
    int setCount = 0;  // how many times icons were set
};
struct Panel {
    AIPanelRef handle;
    std::string id, title;
    std::int32_t stateCount, options;
    AISize minSize;
    AISize size{0, 0};
    bool shown = false;
    HWND window;
    bool destroyed = false;
    PanelIcons icons;
};

std::vector<MenuItem>& menuItems();
std::vector<Notifier>& notifiers();
std::vector<Alert>& alerts();
std::vector<Panel>& panels();  // destroyed ones stay, flagged
Panel* findPanel(AIPanelRef handle);
int contextDepth();  // pushes not yet popped
int accessCount();   // access references held

// The interface brightness value and the colour derived from it.
void setBrightness(std::int32_t value);
std::int32_t brightness();
// Makes the panel suite's SetSize write this size back instead of the one passed.
void setPanelSizeOverride(std::optional<AISize> size);

// Resources: the plug-in's table as loaded; tests may replace or remove any
// entry, and make the n-th read fail.
std::vector<Resource>& resources();
void setResource(const char* fourcc, const std::string& name, std::vector<std::uint8_t> data);
void removeResource(const char* fourcc, const std::string& name);

// Host strings (the Unicode String suite): the UTF-8 text of a handle.
std::string stringText(AIUnicodeStringRef s);
std::string stringText(const ai::UnicodeString& s);

// Messages that reached a panel window's default procedure.
struct WindowMessage {
    HWND window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<WindowMessage>& defaultProcMessages();

// ---- the panel window: pointer, keys, paints and pictures (PanelWindow.cpp)
// The window of the newest panel not destroyed, or null.
HWND panelWindow();
// Pointer input at the panel window's client pixels, as the system gives it:
// the message goes through the window's current procedure (or to the
// capture window), and posted messages and pending paints are dispatched
// before and after. A hidden panel gets no input. False without a panel
// window.
bool panelMouseMove(int x, int y);
bool panelMouseDown(int x, int y);
bool panelMouseUp(int x, int y);
// A move to the point, a press and a release there.
bool panelClick(int x, int y);
// The pointer moves off the panel (to a point left of and above it).
bool panelMouseOut();
// Invalidates the whole window and dispatches: the procedure gets WM_PAINT
// (nothing while the panel is hidden).
bool panelPaint();
// Sends WM_PRINT with the DC in wParam and the flags in lParam through the
// current procedure; answers its result (0 without a panel window).
LRESULT panelPrint(HDC hdc, LPARAM flags = PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
// Posted messages (WM_MOUSELEAVE) and paints of invalid windows.
void dispatchMessages();
// Key states as GetKeyState reports them (VK_CONTROL, VK_MENU, VK_SHIFT).
void setKeyDown(int virtKey, bool down);
// The virtual keys GetKeyState was asked about since the session started, in order.
std::vector<int>& keyStateReads();
// A pixel of the panel window's surface, CLR_INVALID outside it or
// without a panel window.
COLORREF panelPixel(int x, int y);
// The panel window's surface as a PNG, written through a temporary file.
bool writePanelPNG(const std::string& path, std::string* error);
// Every DrawText call, oldest first (cleared when a session starts).
std::vector<QxDrawTextCall>& drawTextCalls();

}  // namespace qxh
