// Runs under Wine: plays a small host in-process for one Windows DLL and
// drives the panel through the real USER32 and GDI32. The panel suite makes
// a real popup window; the plug-in subclasses it at the application-started
// notification, paints it, and is pressed and clicked with real window
// messages. What the window shows is read back from its device context, and
// what WM_PRINT gives from a DIB section.
//   qx_wine_panel_<flavour>.exe DLL [IMAGE_FOLDER]
// Built once per flavour (QX_BUILD), against the same suite layouts and real
// type as the DLL. Prints one line per failed check and, last,
// "wine-panel: N passed, N failed", counting cases (groups of checks).
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../panel/ButtonTable.h"
#include "../../sdk/DocSuites.h"
#include "../../shell/Shell.h"

namespace {

// The order matches the DLL tests. QX_BUILD counts from 1, so QX_BUILD 1 selects "CS6".
const char* const kFlavours[] = {"CS6", "CC17.0", "CC17.1", "CC2014", "CC2014.1", "CC2015"};
// kFlavour prefixes every failure line, the summary and each image file name.
const char* const kFlavour = kFlavours[QX_BUILD - 1];

// Checks are grouped in cases, counted like test cases: a case passes when
// all its checks do.
int gPassed = 0;
// gFailed counts failed cases, not failed checks. gChecks counts every check.
int gFailed = 0;
int gChecks = 0;
std::string gCase;  // empty: none open
// Any failed check in the open case sets this, and opening a new case resets it.
bool gCaseFailed = false;

// The open case is counted once, as passed or failed. With no case open this does nothing, so main
// may call it after RunPanel returns early.
void EndCase() {
    if (gCase.empty()) return;
    ++(gCaseFailed ? gFailed : gPassed);
    gCase.clear();
}

// Opening a case first closes the previous one, so every case is counted exactly once.
void Case(const char* name) {
    EndCase();
    gCase = name;
    gCaseFailed = false;
}

// A check made with no case open opens one named "outside the cases", so it is still counted.
// Check returns ok so that RunPanel can stop after a failed precondition.
bool Check(bool ok, const std::string& what) {
    if (gCase.empty()) Case("outside the cases");
    ++gChecks;
    if (!ok) {
        gCaseFailed = true;
        std::printf("FAILED: %s: %s: %s\n", kFlavour, gCase.c_str(), what.c_str());
    }
    return ok;
}

// Every call this host refuses answers with this one code.
const ASErr kRefused = kSuiteNotFoundErr;

// ---- what the host saw ------------------------------------------------------

std::vector<std::string> gLog;           // suite bracket and context: "+name v", "-name v", "push", "pop"
// An entry rises on Acquire and falls on Release. Zero means that suite is balanced.
std::map<std::string, int> gHeld;        // suite name -> references held
std::vector<std::string> gStrayCalls;    // operation suite calls other than the matching request
// This counts GetMatchingArt calls and is reset just before the Ctrl-click.
int gMatchingRequests = 0;
int gBasicBlocks = 0;   // basic suite blocks not yet freed (the globals)
int gSdkBlocks = 0;     // blocks suite blocks not yet freed
int gLiveStrings = 0;   // host strings not yet disposed
int gOpenFilters = 0;   // resource filters not yet closed
std::vector<std::string> gMissingResources;
std::vector<std::string> gAlerts;
// PushAppContext sets this from the thread's key state at the moment it runs.
bool gCtrlSeenAtPush = false;

// True when every suite acquired so far has been released as often as it was acquired.
bool NothingHeld() {
    for (const auto& h : gHeld)
        if (h.second != 0) return false;
    return true;
}

// ---- the shell suites ---------------------------------------------------------

HMODULE gDll = nullptr;
// Only the addresses of these tokens are used, as opaque handles. Their values are never read.
int gPluginToken, gMenuToken, gAccessToken, gContextToken;
// The plug-in reference is the address of a token. Every suite function compares against it and
// refuses any other plug-in.
const SPPluginRef kPlugin = reinterpret_cast<SPPluginRef>(&gPluginToken);

// Notifier: each registration gets its own handle.
std::map<std::string, AINotifierHandle> gNotifiers;  // type -> handle
// There are eight handle slots, so a ninth distinct registration is refused by the size check.
int gNotifierTokens[8];
// Only this plug-in registering under the name "Quiltrix" is accepted. A handle is the token slot
// at the map's current size. Registering a type again replaces its entry without growing the map.
AIErr AddNotifier(SPPluginRef plugin, const char* name, const char* type, AINotifierHandle* n) {
    if (plugin != kPlugin || std::strcmp(name, "Quiltrix") != 0 || gNotifiers.size() >= 8)
        return kBadParameterErr;
    *n = reinterpret_cast<AINotifierHandle>(&gNotifierTokens[gNotifiers.size()]);
    gNotifiers[type] = *n;
    return kNoErr;
}
AINotifierSuite gNotifierSuite = {AddNotifier};

// A zero-byte request still gets one byte, so a non-null block comes back. gSdkBlocks is what
// CheckIcon expects back at zero.
SPErr BlocksAllocate(size_t size, const char*, void** block) {
    *block = std::malloc(size ? size : 1);
    if (!*block) return kOutOfMemoryErr;
    ++gSdkBlocks;
    return kNoErr;
}
// A null block is refused and leaves the count unchanged.
SPErr BlocksFree(void* block) {
    if (!block) return kBadParameterErr;
    std::free(block);
    --gSdkBlocks;
    return kNoErr;
}
// Reallocation is always refused.
SPErr BlocksReallocate(void*, size_t, const char*, void**) { return kRefused; }
SPBlocksSuite gBlocksSuite = {BlocksAllocate, BlocksFree, BlocksReallocate};

// Host strings are std::strings holding the text as given.
std::string& Text(AIUnicodeStringRef s) { return *reinterpret_cast<std::string*>(s); }
// A string whose implementation is null reads as empty text.
std::string TextOf(const ai::UnicodeString& s) { return s.GetImpl() ? Text(s.GetImpl()) : ""; }
// Each host string is a heap std::string built from exactly `length` bytes, so the text need not
// end in a zero. The final argument is ignored. gLiveStrings must be back at zero after every
// message Send delivers.
AIErr StringInitialize(AIUnicodeStringRef* out, const char* text, size_t length, ai::int32) {
    *out = reinterpret_cast<AIUnicodeStringRef>(new std::string(text, length));
    ++gLiveStrings;
    return kNoErr;
}
// A copy is a new counted string, and it needs its own dispose.
AIErr StringCopy(AIUnicodeStringRef src, AIUnicodeStringRef* out) {
    *out = reinterpret_cast<AIUnicodeStringRef>(new std::string(Text(src)));
    ++gLiveStrings;
    return kNoErr;
}
// Disposing deletes the std::string behind the reference and lowers the live count.
AIErr StringDispose(AIUnicodeStringRef s) {
    delete &Text(s);
    --gLiveStrings;
    return kNoErr;
}
// At most `capacity` bytes are copied, but the full length is reported, so a caller can tell that
// its buffer was too small. No terminating zero is written.
AIErr StringGetUTF8(AIUnicodeStringRef s, char* buffer, size_t capacity, size_t* length) {
    *length = Text(s).size();
    std::memcpy(buffer, Text(s).data(), std::min(capacity, Text(s).size()));
    return kNoErr;
}
AIUnicodeStringSuite gStringSuite = {StringInitialize, StringCopy, StringDispose, StringGetUTF8};

// These are set by the most recent AddMenuItem call.
std::string gMenuGroup, gMenuTitle;
// There is one entry per CheckItem call, in call order. The cases index it by call number: 0 at
// start-up, 1 while shown, 2 while hidden.
std::vector<int> gCheckMarks;
// The group name and item text are recorded. The handle given back is the menu token, which Menu()
// places in every menu message.
AIErr AddMenuItem(SPPluginRef plugin, const char*, const AIPlatformAddMenuItemDataUS* data,
                  AIMenuItemOption, AIMenuItemHandle* item) {
    if (plugin != kPlugin) return kBadParameterErr;
    gMenuGroup = data->groupName;
    gMenuTitle = TextOf(data->itemText);
    *item = reinterpret_cast<AIMenuItemHandle>(&gMenuToken);
    return kNoErr;
}
AIErr CheckItem(AIMenuItemHandle, AIBoolean checked) {
    gCheckMarks.push_back(checked);
    return kNoErr;
}
AIMenuSuite gMenuSuite = {AddMenuItem, CheckItem};

// This serves as both MessageAlert and WarningAlert. The shut-down case expects no alert at all.
AIErr MessageAlert(const ai::UnicodeString& text) {
    gAlerts.push_back(TextOf(text));
    return kNoErr;
}
AIUserSuite gUserSuite;

// The answer is "Quiltrix" whichever plug-in reference is passed.
SPErr GetPluginName(SPPluginRef, const char** name) {
    *name = "Quiltrix";
    return kNoErr;
}
SPPluginsSuite gPluginsSuite = {GetPluginName};

// This logs "push" into the bracket log and samples whether Ctrl is down on this thread right now,
// using the high bit of GetKeyState. The Ctrl-click case reads that sample.
AIErr PushAppContext(SPPluginRef plugin, AIAppContextHandle* context) {
    if (plugin != kPlugin) return kBadParameterErr;
    gLog.push_back("push");
    gCtrlSeenAtPush = (GetKeyState(VK_CONTROL) & 0x80) != 0;
    *context = reinterpret_cast<AIAppContextHandle>(&gContextToken);
    return kNoErr;
}
// "pop" is logged even for a foreign handle, which is then refused.
AIErr PopAppContext(AIAppContextHandle context) {
    gLog.push_back("pop");
    return context == reinterpret_cast<AIAppContextHandle>(&gContextToken) ? kNoErr : kBadParameterErr;
}
AIAppContextSuite gContextSuite = {PushAppContext, PopAppContext};

// The panel case expects one reference, and the removal case expects zero.
int gAccessHeld = 0;
SPErr AcquirePlugin(SPPluginRef plugin, SPAccessRef* access) {
    if (plugin != kPlugin) return kBadParameterErr;
    ++gAccessHeld;
    *access = reinterpret_cast<SPAccessRef>(&gAccessToken);
    return kNoErr;
}
SPErr ReleasePlugin(SPAccessRef access) {
    // A foreign handle is refused, and so is a release with nothing held, so the count never goes
    // negative.
    if (access != reinterpret_cast<SPAccessRef>(&gAccessToken) || gAccessHeld == 0)
        return kBadParameterErr;
    --gAccessHeld;
    return kNoErr;
}
SPAccessSuite gAccessSuite = {AcquirePlugin, ReleasePlugin};

// Data filters read the loaded DLL's own resources, found the way the host
// finds them: by type and name in the module.
}  // namespace
// A filter points into the loaded module's resource memory, with its size and a read position. It
// is set open only once linked.
struct AIDataFilter {  // declared by the host interface
    const char* bytes;
    DWORD size, at;
    bool open;
};
namespace {
// A four-character code becomes a type name, high byte first, dropping spaces and zero bytes.
// 'PNGI' gives "PNGI", and a code whose last byte is a space comes out three characters long.
std::string TypeName(ai::int32 type) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        if (char c = char((type >> shift) & 0xFF); c != ' ' && c != 0) s += c;
    return s;
}
// The name is looked up in the DLL under that type, the way FindResourceA finds it. When there is
// no such resource, it is noted in gMissingResources and answered with kNoResourceErr. The third
// argument is ignored.
AIErr NewResourceDataFilter(SPPluginRef plugin, ai::int32 type, ai::int32, const char* name,
                            AIDataFilter** filter) {
    if (plugin != kPlugin) return kBadParameterErr;
    HRSRC found = FindResourceA(gDll, name, TypeName(type).c_str());
    if (!found) {
        gMissingResources.push_back(TypeName(type) + " " + name);
        return kNoResourceErr;
    }
    *filter = new AIDataFilter{static_cast<const char*>(LockResource(LoadResource(gDll, found))),
                               SizeofResource(gDll, found), 0, false};
    // The filter stays counted until UnlinkDataFilter deletes it, and Send expects the count at
    // zero after each message.
    ++gOpenFilters;
    return kNoErr;
}
// Only the second filter is used: linking marks it open. Reading an unlinked filter fails.
AIErr LinkDataFilter(AIDataFilter*, AIDataFilter* next) {
    if (!next) return kBadParameterErr;
    next->open = true;
    return kNoErr;
}
// At most the remaining bytes are copied. With size 100, position 90 and *count 16, it copies 10
// and sets *count to 10. At the end it copies 0.
AIErr ReadDataFilter(AIDataFilter* f, char* store, size_t* count) {
    if (!f || !f->open) return kCantHappenErr;
    const size_t n = std::min<size_t>(*count, f->size - f->at);
    std::memcpy(store, f->bytes + f->at, n);
    f->at += DWORD(n);
    *count = n;
    return kNoErr;
}
// Unlinking deletes the filter and lowers the open count.
AIErr UnlinkDataFilter(AIDataFilter* next, AIDataFilter**) {
    if (!next) return kBadParameterErr;
    delete next;
    --gOpenFilters;
    return kNoErr;
}
AIDataFilterSuite gDataFilterSuite = {NewResourceDataFilter, LinkDataFilter, ReadDataFilter,
                                      UnlinkDataFilter};

// ---- the panel: a real window ---------------------------------------------------

std::vector<UINT> gHostMessages;  // messages that reached the host's own procedure
// This is set once WM_DESTROY arrives at HostWindowProc.
bool gDestroyReachedHost = false;
// It starts true, so a WM_DESTROY that never reaches the host also fails the check that the
// property was gone.
bool gDestroyFoundProperty = true;

// This is the class's own procedure. Every message that lands here, because the plug-in's
// procedure passed it on or is no longer installed, is logged. At WM_DESTROY it records whether
// the "TPNL" property is still on the window.
LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    gHostMessages.push_back(message);
    if (message == WM_DESTROY) {
        gDestroyReachedHost = true;
        gDestroyFoundProperty = GetPropA(hwnd, "TPNL") != nullptr;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// This counts arrivals of one message since gHostMessages was last cleared.
int HostSaw(UINT message) {
    return int(std::count(gHostMessages.begin(), gHostMessages.end(), message));
}

// This is the host's record of its one panel, with the id, title and minimum size it was created
// with.
struct HostPanel {
    HWND window;
    std::string id, title;
    AIReal minWidth, minHeight;
};
// There is at most one panel, and PanelCreate refuses another while this is set.
HostPanel* gPanel = nullptr;
int gPanelsDestroyed = 0;
const char* const kPanelClass = "QxWinePanel";
HBRUSH gMagenta = nullptr;  // the host's ground: any pixel the plug-in leaves shows it

// The popup is made at the minimum size passed. The class is registered on the first call, with a
// magenta background so that any pixel the plug-in leaves unpainted stands out.
AIErr PanelCreate(SPPluginRef plugin, const ai::UnicodeString& id, const ai::UnicodeString& title,
                  ai::int32, const AISize& minSize, ai::int32, AIPanelFlyoutMenuRef, AIPanelUserData,
                  AIPanelRef* panel) {
    if (plugin != kPlugin || gPanel) return kBadParameterErr;
    // If RegisterClassA fails, `registered` stays false and the next call tries again.
    static bool registered = false;
    if (!registered) {
        gMagenta = CreateSolidBrush(RGB(255, 0, 255));
        WNDCLASSA c = {};
        c.lpfnWndProc = HostWindowProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hbrBackground = gMagenta;
        c.lpszClassName = kPanelClass;
        c.hCursor = LoadCursor(nullptr, IDC_ARROW);
        registered = RegisterClassA(&c) != 0;
    }
    // A popup has no frame: its window size is its client size.
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, kPanelClass, TextOf(title).c_str(), WS_POPUP, 0, 0,
                             int(minSize.width), int(minSize.height), nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // When the window cannot be made, the call answers kCantHappenErr and gPanel stays null.
    if (!w) return kCantHappenErr;
    gPanel = new HostPanel{w, TextOf(id), TextOf(title), minSize.width, minSize.height};
    *panel = reinterpret_cast<AIPanelRef>(gPanel);
    return kNoErr;
}
// Only the panel currently held is accepted. Any other or stale reference gives null, which every
// panel call turns into kBadParameterErr.
HostPanel* Panel(AIPanelRef p) {
    HostPanel* panel = reinterpret_cast<HostPanel*>(p);
    return panel && panel == gPanel ? panel : nullptr;
}
// The window is destroyed only if it still exists, then the record is freed. The removal case
// expects gPanelsDestroyed to be exactly one.
AIErr PanelDestroy(AIPanelRef p) {
    HostPanel* panel = Panel(p);
    if (!panel) return kBadParameterErr;
    if (IsWindow(panel->window)) DestroyWindow(panel->window);
    delete panel;
    gPanel = nullptr;
    ++gPanelsDestroyed;
    return kNoErr;
}
AIErr PanelGetPlatformWindow(AIPanelRef p, AIPanelPlatformWindow* window) {
    HostPanel* panel = Panel(p);
    if (!panel) return kBadParameterErr;
    *window = panel->window;
    return kNoErr;
}
// SW_SHOWNA shows the window without activating it.
AIErr PanelShow(AIPanelRef p, bool show) {
    HostPanel* panel = Panel(p);
    if (!panel) return kBadParameterErr;
    ShowWindow(panel->window, show ? SW_SHOWNA : SW_HIDE);
    return kNoErr;
}
// The answer is 1 when the window is visible, else 0.
AIErr PanelIsShown(AIPanelRef p, ai::int32* shown) {
    HostPanel* panel = Panel(p);
    if (!panel) return kBadParameterErr;
    *shown = IsWindowVisible(panel->window) ? 1 : 0;
    return kNoErr;
}
// The window takes the size asked for; the client size it got is written back.
AIErr PanelSetSize(AIPanelRef p, AISize& size) {
    HostPanel* panel = Panel(p);
    if (!panel) return kBadParameterErr;
    // The flags keep the position, the z-order and the current activation, so only the size
    // changes.
    SetWindowPos(panel->window, nullptr, 0, 0, int(size.width), int(size.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Because a popup has no frame, asking for 227 × 414 reads back 227 × 414, which is the size
    // the panel case expects.
    RECT r;
    GetClientRect(panel->window, &r);
    size.width = AIReal(r.right - r.left);
    size.height = AIReal(r.bottom - r.top);
    return kNoErr;
}

// The icon the plug-in gave, as the flavour's call passes it.
struct IconCall {
    // CheckIcon expects exactly one icon call.
    int calls = 0;
    // Pictures as (bytes, size given), copied at the call: the plug-in frees them after it.
    std::vector<std::pair<std::vector<unsigned char>, ai::uint32>> dark, light;
    std::vector<ai::int32> normal, rollover;                      // icon numbers
} gIcon;
#if QX_BUILD <= QX_BUILD_CC17_1
// A null picture becomes empty bytes but keeps the size given, so SamePicture compares both.
std::pair<std::vector<unsigned char>, ai::uint32> Picture(const ai::uint8* png, ai::uint32 size) {
    return {png ? std::vector<unsigned char>(png, png + size) : std::vector<unsigned char>(), size};
}
#endif
#if QX_BUILD == QX_BUILD_CS6
// In the CS6 form, one dark and one light picture are passed, and each replaces what was kept
// before.
AIErr PanelSetIcon(AIPanelRef p, const ai::uint8* darkPng, ai::uint32 darkSize,
                   const ai::uint8* lightPng, ai::uint32 lightSize) {
    if (!Panel(p)) return kBadParameterErr;
    ++gIcon.calls;
    gIcon.dark = {Picture(darkPng, darkSize)};
    gIcon.light = {Picture(lightPng, lightSize)};
    return kNoErr;
}
#elif QX_BUILD <= QX_BUILD_CC17_1
// Lists whose picture count differs from their size count are refused. Otherwise every picture is
// copied in order.
AIErr PanelSetIconsPNG(AIPanelRef p, const AIPanelPngList& darkPngs, const AIPanelSizeList& darkSizes,
                       const AIPanelPngList& lightPngs, const AIPanelSizeList& lightSizes) {
    if (!Panel(p) || darkPngs.count != darkSizes.count || lightPngs.count != lightSizes.count)
        return kBadParameterErr;
    ++gIcon.calls;
    gIcon.dark.clear();
    gIcon.light.clear();
    for (ai::uint64 k = 0; k < darkPngs.count; ++k)
        gIcon.dark.push_back(Picture(darkPngs.items[k], darkSizes.items[k]));
    for (ai::uint64 k = 0; k < lightPngs.count; ++k)
        gIcon.light.push_back(Picture(lightPngs.items[k], lightSizes.items[k]));
    return kNoErr;
}
#else
// The later flavours pass icon numbers, and both lists are copied whole.
AIErr PanelSetIconsById(AIPanelRef p, const AIPanelIdList& normal, const AIPanelIdList& rollover) {
    if (!Panel(p)) return kBadParameterErr;
    ++gIcon.calls;
    gIcon.normal.assign(normal.items, normal.items + normal.count);
    gIcon.rollover.assign(rollover.items, rollover.items + rollover.count);
    return kNoErr;
}
#endif
// OfferSuites fills in the calls this flavour's panel suite has.
AIPanelSuite gPanelSuite;

// The brightness stays 0 in this run. CheckIcon expects icon number 240 at 0 and 220 at any other
// value.
ai::int32 gBrightness = 0;
ai::int32 GetUIBrightness() { return gBrightness; }
// Every colour request is refused.
AIErr GetUIColor(ai::int32, ai::int32, AIUIColor*) { return kRefused; }
AIUIThemeSuite gThemeSuite = {GetUIBrightness, GetUIColor};

// ---- the operation suites: a document with nothing selected ---------------------

constexpr int kOperationSuites = 18;
constexpr int kSlots = 32;  // more than any of the operation suites has
// This keeps the mesh vertex iterator suite's table within the 32 slots each row has.
static_assert(sizeof(AIMeshVertexIteratorSuite) <= kSlots * sizeof(void*), "table too small");
// There is one row of function pointers per operation suite, and the row's address is handed out
// as that suite.
void* gOperationTables[kOperationSuites][kSlots];

// cc17 is the version offered to every flavour but CS6. For example, the art suite is offered at
// 17, or 16 on CS6.
const struct {
    const char* name;
    int cc17;  // CS6 hosts offer one version less
} kOperationSuiteRows[kOperationSuites] = {
    {kAIRealMathSuite, 3},           {kAIArtSuite, 17},
    {kAIPathSuite, 11},              {kAIPathStyleSuite, 13},
    {kAIArtStyleSuite, 7},           {kAIBlendStyleSuite, 5},
    {kAIMeshSuite, 6},               {kAIMeshHitSuite, 3},
    {kAIMeshSelectionSuite, 3},      {kAIMeshPatchIteratorSuite, 3},
    {kAIMeshVertexIteratorSuite, 4}, {kAIMeshSegmentIteratorSuite, 3},
    {kAIRealBezierSuite, 4},         {kAIRandomSuite, 5},
    {kAIRasterSuite, 10},            {kAIPlacedSuite, 8},
    {kAIMdMemorySuite, 3},           {kAIMatchingArtSuite, 7},
};

// Every other call is refused and noted. It is reached through the suite's
// own pointer type; on x64 the arguments are simply ignored, and a call that
// answers a value directly gets a meaningless one (none is expected with
// nothing selected).
template <int S, int K>
SPErr StrayCall() {
    // The call is logged with the suite's name and slot number, and the command's notes print
    // these after the click.
    gStrayCalls.push_back(std::string(kOperationSuiteRows[S].name) + " #" + std::to_string(K));
    return kRefused;
}
// Slot K of table S gets its own instantiation, so each stray call reports exactly which slot was
// reached.
template <int S, size_t... K>
void FillTable(std::index_sequence<K...>) {
    ((gOperationTables[S][K] = reinterpret_cast<void*>(&StrayCall<S, int(K)>)), ...);
}
// This expands over all eighteen suites with 32 slots each, giving 576 distinct functions.
template <size_t... S>
void FillTables(std::index_sequence<S...>) {
    (FillTable<int(S)>(std::make_index_sequence<kSlots>()), ...);
}

// This is the one answered operation. It gives a null list and a count of 0, as a document with
// nothing selected would.
AIErr GetMatchingArt(const AIMatchingArtSpec*, ai::int16, AIArtHandle*** matches, ai::int32* count) {
    ++gMatchingRequests;
    *matches = nullptr;
    *count = 0;
    return kNoErr;
}
// Disposing of the empty match is recorded among the stray calls under its own text.
AIErr DisposeHandle(void*) {
    gStrayCalls.push_back("MdMemoryDisposeHandle of an empty match");
    return kNoErr;
}

// ---- the basic suite ------------------------------------------------------------

struct Offered {
    std::string name;
    int version;
    const void* table;
};
// The first eleven rows are the shell suites, followed by the operation suites.
// ExpectedClickBracket depends on this order.
std::vector<Offered> gOffered;

// This picks a value for CS6, for CC17.0, or for any later flavour. For example, ByBuild(10, 11,
// 12) gives 12 for CC2014.
int ByBuild(int cs6, int cc17_0, int later) {
    return QX_BUILD == QX_BUILD_CS6 ? cs6 : QX_BUILD == QX_BUILD_CC17_0 ? cc17_0 : later;
}

// The eleven shell suites in bracket order at this flavour's versions, then
// the eighteen operation suites.
void OfferSuites() {
    // The suite tables are filled here, before the first message, because the plug-in acquires
    // them as soon as it starts.
    gUserSuite.MessageAlert = MessageAlert;
    gUserSuite.WarningAlert = MessageAlert;
    gPanelSuite.Create = PanelCreate;
    gPanelSuite.Destroy = PanelDestroy;
    gPanelSuite.GetPlatformWindow = PanelGetPlatformWindow;
    gPanelSuite.Show = PanelShow;
    gPanelSuite.IsShown = PanelIsShown;
    gPanelSuite.SetSize = PanelSetSize;
#if QX_BUILD == QX_BUILD_CS6
    gPanelSuite.SetIcon = PanelSetIcon;
#elif QX_BUILD <= QX_BUILD_CC17_1
    gPanelSuite.SetIconsPNG = PanelSetIconsPNG;
#else
    gPanelSuite.SetIconsById = PanelSetIconsById;
#endif
    // Acquire hands out a suite only at exactly the version listed here. Any other version asked
    // for is refused and logged.
    gOffered = {
        {kAINotifierSuite, ByBuild(3, 4, 4), &gNotifierSuite},
        {kSPBlocksSuite, 2, &gBlocksSuite},
        {kAIUnicodeStringSuite, ByBuild(7, 8, 8), &gStringSuite},
        {kAIMenuSuite, ByBuild(10, 11, 11), &gMenuSuite},
        {kAIUserSuite, ByBuild(10, 11, 12), &gUserSuite},
        {kSPPluginsSuite, ByBuild(4, 4, 6), &gPluginsSuite},
        {kAIAppContextSuite, ByBuild(6, 7, 7), &gContextSuite},
        {kSPAccessSuite, 3, &gAccessSuite},
        {kAIDataFilterSuite, ByBuild(7, 8, 8), &gDataFilterSuite},
        {kAIPanelSuite, ByBuild(1, 2, 2), &gPanelSuite},
        {kAIUIThemeSuite, ByBuild(1, 2, 2), &gThemeSuite},
    };
    // Every operation slot first gets a stray handler. Slot 0 of row 16 (the memory suite) and row
    // 17 (matching art) are then replaced by the two real answers.
    FillTables(std::make_index_sequence<kOperationSuites>());
    gOperationTables[16][0] = reinterpret_cast<void*>(&DisposeHandle);
    gOperationTables[17][0] = reinterpret_cast<void*>(&GetMatchingArt);
    // The operation suites are appended at their cc17 version, or one less on CS6.
    for (int s = 0; s < kOperationSuites; ++s)
        gOffered.push_back({kOperationSuiteRows[s].name,
                            kOperationSuiteRows[s].cc17 - (QX_BUILD == QX_BUILD_CS6 ? 1 : 0),
                            gOperationTables[s]});
}

// This formats row k the way the Acquire and Release log shows it, as "name version".
std::string Row(size_t k) { return gOffered[k].name + " " + std::to_string(gOffered[k].version); }

// Both name and exact version must match. A hit raises the hold count, logs "+name v" and hands
// out the table. A miss logs "refused name v" and leaves *suite untouched.
SPErr Acquire(const char* name, ai::int32 version, const void** suite) {
    for (const Offered& o : gOffered)
        if (o.name == name && o.version == version) {
            ++gHeld[name];
            gLog.push_back("+" + o.name + " " + std::to_string(version));
            *suite = o.table;
            return kNoErr;
        }
    gLog.push_back(std::string("refused ") + name + " " + std::to_string(version));
    return kRefused;
}
// Only the name is checked, not the version. Releasing a suite with no hold is logged as "released
// unheld" and refused, so the count never goes negative.
SPErr Release(const char* name, ai::int32 version) {
    if (gHeld[name] <= 0) {
        gLog.push_back(std::string("released unheld ") + name);
        return kRefused;
    }
    --gHeld[name];
    gLog.push_back(std::string("-") + name + " " + std::to_string(version));
    return kNoErr;
}
// Names are compared by content, not by pointer.
SPBoolean IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// This works like BlocksAllocate but is counted in gBasicBlocks. Start-up expects exactly one
// block, the globals, and shut-down expects none.
SPErr Allocate(size_t size, void** block) {
    *block = std::malloc(size ? size : 1);
    if (!*block) return kOutOfMemoryErr;
    ++gBasicBlocks;
    return kNoErr;
}
SPErr Free(void* block) {
    if (!block) return kBadParameterErr;
    std::free(block);
    --gBasicBlocks;
    return kNoErr;
}
// Reallocation is always refused.
SPErr Reallocate(void*, size_t, void**) { return kRefused; }
// Undefined is always refused.
SPErr Undefined() { return kRefused; }
// Send puts this suite's address into every message, and it is the plug-in's only way to reach the
// others.
SPBasicSuite gBasic = {Acquire, Release, IsEqual, Allocate, Free, Reallocate, Undefined};

// ---- reading pixels back ----------------------------------------------------------

// A top-down 32-bit DIB section in a memory DC, filled with one colour.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* bits = nullptr;
    int w = 0, h = 0;

    // The negative height makes rows top-down, so pixel (x, y) is bits[y * w + x]. The fill turns
    // a COLORREF (0x00BBGGRR) into the DIB's 0x00RRGGBB order: RGB(255, 255, 225) becomes
    // 0xFFFFE1.
    Canvas(int width, int height, COLORREF fill) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
        // The bitmap is selected only when both objects exist. Otherwise `old` stays null, and
        // Ok() reports the canvas unusable.
        if (dc && bitmap) old = SelectObject(dc, bitmap);
        const DWORD px = (DWORD(GetRValue(fill)) << 16) | (DWORD(GetGValue(fill)) << 8) | GetBValue(fill);
        if (bits) std::fill(bits, bits + size_t(w) * h, px);
    }
    // The old object is selected back first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    ~Canvas() {
        if (old) SelectObject(dc, old);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    // Copying is deleted because each Canvas owns its DC and bitmap and frees them in its
    // destructor.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool Ok() const { return bits != nullptr && old != nullptr; }
};

struct Image {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    // A point outside the image gives CLR_INVALID, which never equals a wanted colour and which
    // Rgb prints as "outside".
    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
        const DWORD p = px[size_t(y) * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// GdiFlush makes pending GDI drawing land in the DIB bits before they are read. An unusable canvas
// gives an empty image of 0 × 0.
Image Copy(const Canvas& c) {
    GdiFlush();
    Image img;
    if (!c.Ok()) return img;
    img.w = c.w;
    img.h = c.h;
    img.px.assign(c.bits, c.bits + size_t(c.w) * c.h);
    return img;
}

SIZE ClientSize(HWND w) {
    RECT r = {};
    GetClientRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// What the window shows: its client area copied from its own device context.
Image Shown(HWND w) {
    // The canvas starts in RGB(1, 2, 3) and is overwritten by the copy. A failed GetDC or BitBlt
    // gives an empty image, which the size checks catch.
    const SIZE s = ClientSize(w);
    Canvas c(s.cx, s.cy, RGB(1, 2, 3));
    GdiFlush();
    HDC dc = GetDC(w);
    const BOOL copied = dc && c.Ok() && BitBlt(c.dc, 0, 0, s.cx, s.cy, dc, 0, 0, SRCCOPY);
    if (dc) ReleaseDC(w, dc);
    return copied ? Copy(c) : Image();
}

// What the window draws for WM_PRINT or WM_PRINTCLIENT into a DIB section
// that starts out in `ground`.
Image Printed(HWND w, UINT message, COLORREF ground) {
    // The memory DC goes in wParam with PRF_CLIENT. The starting `ground` shows wherever the
    // window draws nothing, which the WM_PRINTCLIENT check relies on.
    const SIZE s = ClientSize(w);
    Canvas c(s.cx, s.cy, ground);
    if (!c.Ok()) return Image();
    SendMessageA(w, message, reinterpret_cast<WPARAM>(c.dc), PRF_CLIENT);
    return Copy(c);
}

// With a folder named on the command line, the images are kept there as
// 32-bit BMP files for a look when a check fails.
std::string gDumpDir;
// This writes the "BM" file header, a top-down 32-bit info header and the pixels as they are. A
// 227 × 414 image makes 14 + 40 + 93,978 × 4 = 375,966 bytes.
void Dump(const Image& img, const char* name) {
    if (gDumpDir.empty() || img.px.empty()) return;
    BITMAPFILEHEADER f = {};
    BITMAPINFOHEADER i = {};
    i.biSize = sizeof(i);
    i.biWidth = img.w;
    i.biHeight = -img.h;
    i.biPlanes = 1;
    i.biBitCount = 32;
    f.bfType = 0x4D42;
    f.bfOffBits = sizeof(f) + sizeof(i);
    f.bfSize = DWORD(f.bfOffBits + img.px.size() * 4);
    // The file name joins the flavour and the image name, for example "CS6-painted.bmp" inside the
    // named folder.
    const std::string path = gDumpDir + "\\" + kFlavour + "-" + name + ".bmp";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&f, sizeof(f), 1, out);
        std::fwrite(&i, sizeof(i), 1, out);
        std::fwrite(img.px.data(), 4, img.px.size(), out);
        std::fclose(out);
    }
}

// A colour prints as "(r, g, b)", and CLR_INVALID prints as "outside".
std::string Rgb(COLORREF c) {
    if (c == CLR_INVALID) return "outside";
    return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

// A failure names the pixel, the colour found and the colour expected.
void CheckPixel(const Image& img, int x, int y, COLORREF want, const std::string& what) {
    const COLORREF got = img.At(x, y);
    Check(got == want, what + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           Rgb(got) + ", expected " + Rgb(want));
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Pixels in the gaps, and everything WM_PRINT leaves blank, are expected in this colour rather
// than the host's magenta.
constexpr COLORREF kGround = RGB(208, 208, 208);
constexpr COLORREF kTooltip = RGB(255, 255, 225);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The tooltip area, inclusive; the text is drawn 2 pixels inside it.
constexpr int kTipLeft = 3, kTipTop = 267, kTipRight = 222, kTipBottom = 409;
// The colour check box's tick: its top-right pixel, black while checked.
constexpr int kTickX = 199, kTickY = 8;

// Where the ink of the text in the tooltip area lies.
struct Ink {
    // The bounds start inverted, so the first ink pixel sets all four. An area with no ink leaves
    // right below left, which the centring check tests.
    int count = 0, left = 1000, right = -1, top = 1000, bottom = -1;
};
// Every pixel in the inclusive tooltip area that is not the tooltip colour counts as ink.
Ink InkIn(const Image& img) {
    Ink ink;
    for (int y = kTipTop; y <= kTipBottom; ++y)
        for (int x = kTipLeft; x <= kTipRight; ++x)
            if (img.At(x, y) != kTooltip) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// This gives the top-left corner of button k. Only x and y are asked of BtnGetDimentions.
std::pair<int, int> Corner(unsigned k) {
    int x = 0, y = 0;
    BtnGetDimentions(k, &x, &y, nullptr, nullptr);
    return {x, y};
}

// Whether (x, y) lies on the border lines of a push button, which the
// window shows and WM_PRINT leaves out.
bool OnBorder(int x, int y) {
    // For each button, the left and right columns are checked over its rows, and the top and
    // bottom rows over columns bx - 1 to bx + bw - 1. A button at (3, 3), 36 wide and tall, would
    // give columns 3 and 38 for y 3..38, and rows 3 and 38 for x 2..38.
    for (unsigned k = 0; k < BtnsGetCount(); ++k) {
        int bx = 0, by = 0, bw = 0, bh = 0;
        BtnGetDimentions(k, &bx, &by, &bw, &bh);
        const bool rows = y >= by && y <= by + bh - 1, cols = x >= bx - 1 && x <= bx + bw - 1;
        if ((x == bx || x == bx + bw - 1) && rows) return true;
        if ((y == by || y == by + bh - 1) && cols) return true;
    }
    return false;
}

// ---- the messages -------------------------------------------------------------------

PluginMainProc gEntry = nullptr;

// This fills the common header of every message (check value, self reference and basic suite),
// then calls PluginMain. After each message it checks that suites, strings and filters were all
// given back, and it returns the plug-in's own answer.
ASErr Send(const char* caller, const char* selector, void* message) {
    auto* d = static_cast<SPMessageData*>(message);
    d->SPCheck = kSPValidSPMessageData;
    d->self = kPlugin;
    d->basic = &gBasic;
    const ASErr e = gEntry(caller, selector, message);
    Check(NothingHeld(), std::string(caller) + "/" + selector + " releases every suite it acquired");
    Check(gLiveStrings == 0, std::string(caller) + "/" + selector + " disposes of its strings");
    Check(gOpenFilters == 0, std::string(caller) + "/" + selector + " closes its filters");
    return e;
}

// The handle is that of the notifier registered for this type, or null if none was, so an
// unregistered type is still delivered.
ASErr Notify(const char* type) {
    AINotifierMessage m = {};
    m.notifier = gNotifiers.count(type) ? gNotifiers[type] : nullptr;
    m.type = type;
    return Send(kCallerAINotify, kSelectorAINotify, &m);
}

// Every menu message names the single item handle that AddMenuItem gave out.
ASErr Menu(const char* selector) {
    AIMenuMessage m = {};
    m.menuItem = reinterpret_cast<AIMenuItemHandle>(&gMenuToken);
    return Send(kCallerAIMenu, selector, &m);
}

// This packs client coordinates into lParam the way mouse messages carry them.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// GetKeyState reads this thread's keyboard state, which a sent message's MK_CONTROL does not
// change. So both VK_CONTROL and VK_LCONTROL are set here, with 0x80 meaning down.
void SetCtrl(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    keys[VK_LCONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Handles whatever the window system queued (showing the window queues a paint).
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The rectangle is invalidated without erasing (FALSE). UpdateWindow then sends WM_PAINT straight
// to the window rather than through the queue.
void Paint(HWND w) {
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
}

// The suite bracket a click runs: the shell's suites, the context, the
// operations' suites inside it, and everything given back in order.
std::vector<std::string> ExpectedClickBracket() {
    // With 11 shell suites and 18 operation suites this makes 11 + 1 + 18 + 18 + 1 + 11 = 60
    // entries. Each group is released in the order it was acquired, not reversed.
    std::vector<std::string> out;
    for (size_t k = 0; k < 11; ++k) out.push_back("+" + Row(k));
    out.push_back("push");
    for (size_t k = 11; k < gOffered.size(); ++k) out.push_back("+" + Row(k));
    for (size_t k = 11; k < gOffered.size(); ++k) out.push_back("-" + Row(k));
    out.push_back("pop");
    for (size_t k = 0; k < 11; ++k) out.push_back("-" + Row(k));
    return out;
}

#if QX_BUILD <= QX_BUILD_CC17_1
// This is empty when the DLL has no such resource.
std::vector<unsigned char> ResourceBytes(const char* type, const char* name) {
    HRSRC r = FindResourceA(gDll, name, type);
    if (!r) return {};
    const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(gDll, r)));
    return std::vector<unsigned char>(p, p + SizeofResource(gDll, r));
}
#endif

#if QX_BUILD <= QX_BUILD_CC17_1
// The picture passes only if the resource exists, the size given equals its length and the copied
// bytes are identical.
bool SamePicture(const std::pair<std::vector<unsigned char>, ai::uint32>& given, const char* name) {
    const std::vector<unsigned char> want = ResourceBytes("PNGI", name);
    return !want.empty() && given.second == want.size() && given.first == want;
}
#endif

void CheckIcon() {
    // More than one call would make the kept pictures show only the last one.
    Check(gIcon.calls == 1, "the panel gets its icon once (" + std::to_string(gIcon.calls) + " calls)");
#if QX_BUILD == QX_BUILD_CS6
    Check(gIcon.dark.size() == 1 && SamePicture(gIcon.dark[0], "QXLogoD"),
          "the dark icon is QXLogoD with its own size");
    Check(gIcon.light.size() == 1 && SamePicture(gIcon.light[0], "QXLogoW"),
          "the light icon is QXLogoW with its own size");
#elif QX_BUILD <= QX_BUILD_CC17_1
    Check(gIcon.dark.size() == 2 && SamePicture(gIcon.dark[0], "QXLogoD") &&
              SamePicture(gIcon.dark[1], "QXLogoD_at_2x"),
          "the dark icons are QXLogoD and QXLogoD_at_2x with their own sizes");
    Check(gIcon.light.size() == 2 && SamePicture(gIcon.light[0], "QXLogoW") &&
              SamePicture(gIcon.light[1], "QXLogoW_at_2x"),
          "the light icons are QXLogoW and QXLogoW_at_2x with their own sizes");
#else
    // At brightness 0 the single expected number is 240, otherwise 220.
    const std::vector<ai::int32> want = {gBrightness == 0 ? 240 : 220};
    Check(gIcon.normal == want && gIcon.rollover == want,
          "the icon number for the brightness is both lists' only element");
#endif
    // Any list the plug-in built through the blocks suite must have been freed by now.
    Check(gSdkBlocks == 0, "the icon lists' blocks are freed");
}

// The cases run in order, and later cases rely on state the earlier ones leave: the window, the
// first image and the check-mark history. A failed precondition returns early, and main still
// closes the open case.
void RunPanel(const std::string& dllPath) {
    Case("start-up");
    // GetLastError is read while the message is built, right after the failed LoadLibraryA.
    gDll = LoadLibraryA(dllPath.c_str());
    if (!Check(gDll != nullptr, "LoadLibrary " + dllPath + " (error " + std::to_string(GetLastError()) + ")"))
        return;
    // The cast passes through void* to turn the FARPROC into the entry point's type.
    gEntry = reinterpret_cast<PluginMainProc>(reinterpret_cast<void*>(GetProcAddress(gDll, "PluginMain")));
    if (!Check(gEntry != nullptr, "PluginMain exported")) return;
    // Acquire searches gOffered, so it must be filled before the first message.
    OfferSuites();

    // Start-up: the menu item, three notifiers, one globals block.
    SPInterfaceMessage start = {};
    // Start-up must add the menu item, register the notifiers and allocate exactly one basic
    // block.
    Check(Send(kSPInterfaceCaller, kSPInterfaceStartupSelector, &start) == kNoErr, "Startup answers 0");
    Check(gBasicBlocks == 1, "Startup allocates the globals block");
    Check(gMenuGroup == "Tool Palettes" && gMenuTitle == "Quiltrix",
          "the menu item \"Quiltrix\" goes into \"Tool Palettes\"");
    Check(gNotifiers.count(kAIApplicationStartedNotifier) && gNotifiers.count(kAIApplicationShutdownNotifier) &&
              gNotifiers.count(kAIUIBrightnessChangedNotifier) && gNotifiers.size() == 3,
          "the three notifiers are registered");
    // One update before the panel exists must give exactly one CheckItem call, unchecked.
    Menu(kSelectorAIUpdateMenuItem);
    Check(gCheckMarks == std::vector<int>{0}, "before the panel exists the menu item is unchecked");

    // Application started: the panel window is made, sized, subclassed.
    Case("the panel is made");
    // The panel is expected to be made, sized, subclassed and given its icon during this
    // notification.
    Check(Notify(kAIApplicationStartedNotifier) == kNoErr, "the started notification answers 0");
    if (!Check(gPanel != nullptr && IsWindow(gPanel->window), "the panel's window exists")) return;
    const HWND w = gPanel->window;
    Check(gPanel->id == "Quiltrix" && gPanel->title == "Quiltrix", "the panel is \"Quiltrix\"");
    Check(gPanel->minWidth == 200 && gPanel->minHeight == 200, "the panel is created at 200 x 200");
    const SIZE size = ClientSize(w);
    // The panel is created at 200 × 200, so this size must come from the plug-in's own SetSize
    // call.
    Check(size.cx == 227 && size.cy == 414, "the window is sized to 227 x 414, not " +
                                                std::to_string(size.cx) + " x " + std::to_string(size.cy));
    // The current procedure's address is looked up to find the module that holds it.
    // UNCHANGED_REFCOUNT leaves the DLL's load count as it was for the FreeLibrary at the end.
    const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
    HMODULE owner = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(proc), &owner);
    Check(proc != HostWindowProc && owner == gDll, "the window procedure is the plug-in's");
    Check(GetPropA(w, "TPNL") != nullptr, "the window carries the property \"TPNL\"");
    Check(gAccessHeld == 1, "the plug-in holds one access reference");
    Check(gMissingResources.empty(), "every picture is found in the DLL" +
                                         (gMissingResources.empty() ? "" : " (missing " + gMissingResources[0] + ")"));
    Case("the panel's icon");
    CheckIcon();

    // The menu shows it.
    Case("the menu shows the panel");
    // Each AIGoMenuItem toggles the panel: this first one shows it.
    Menu(kSelectorAIGoMenuItem);
    Check(IsWindowVisible(w) != 0, "the menu item shows the panel");
    Menu(kSelectorAIUpdateMenuItem);
    // The second CheckItem call must be a check.
    Check(gCheckMarks.size() == 2 && gCheckMarks[1] == 1, "the menu item is checked while it shows");
    // Showing the window queued a paint, which is handled here before the paint case starts.
    Pump();

    // The first paint.
    Case("the first paint");
    // The log is cleared so that only this paint's messages count.
    gHostMessages.clear();
    Paint(w);
    Check(HostSaw(WM_PAINT) == 0, "WM_PAINT stays with the plug-in");
    const Image first = Shown(w);
    Dump(first, "painted");
    // The pixel checks below need the full 227 × 414 image, so a failed read ends the run.
    if (!Check(first.w == 227 && first.h == 414, "the window's pixels can be read")) return;
    // Button 0's raised edge is white along its top and left and grey along its bottom and right.
    CheckPixel(first, 3, 3, kWhite, "first paint, button 0 raised");
    CheckPixel(first, 37, 3, kWhite, "first paint, button 0 raised");
    CheckPixel(first, 38, 3, kGrey, "first paint, button 0 raised");
    CheckPixel(first, 3, 38, kGrey, "first paint, button 0 raised");
    CheckPixel(first, 38, 38, kGrey, "first paint, button 0 raised");
    CheckPixel(first, 39, 20, kGround, "first paint, the gap");
    CheckPixel(first, kTipLeft, kTipTop, kTooltip, "first paint, tooltip area");
    CheckPixel(first, kTipRight, kTipBottom, kTooltip, "first paint, tooltip area");
    CheckPixel(first, kTipLeft, kTipTop - 1, kGround, "first paint, above the tooltip area");
    CheckPixel(first, kTipRight + 1, kTipBottom, kGround, "first paint, right of the tooltip area");
    CheckPixel(first, kTipRight, kTipBottom + 1, kGround, "first paint, below the tooltip area");
    CheckPixel(first, kTickX, kTickY, kBlack, "first paint, the colour box is checked");
    CheckPixel(first, 189, 10, kGrey, "first paint, the colour box's frame");
    // Font metrics differ from the stand-in's: the text is only located.
    const Ink version = InkIn(first);
    // More than 20 ink pixels count as drawn text.
    Check(version.count > 20, "the version text is drawn (" + std::to_string(version.count) + " pixels)");
    // The ink is centred when left + right lies within 20 of 5 + 222 = 227, so its midpoint is
    // within 10 pixels of 113.5.
    Check(version.right >= version.left && std::abs((version.left + version.right) - (5 + 222)) <= 20,
          "the version text is centred (ink " + std::to_string(version.left) + ".." +
              std::to_string(version.right) + ")");
    // Ink taller than 14 pixels, starting at least 2 pixels inside the top, counts as two lines.
    Check(version.top >= kTipTop + 2 && version.bottom - version.top > 14,
          "the version text stands on two lines from the top");

    Case("WM_PRINT and WM_PRINTCLIENT");
    // WM_PRINT: the back buffer alone, no borders, no tooltip; WM_PRINTCLIENT
    // is not the plug-in's and reaches the host's procedure.
    gHostMessages.clear();
    // The RGB(1, 2, 3) ground would show any pixel the plug-in leaves undrawn, so the kGround
    // checks prove it drew the background.
    const Image printed = Printed(w, WM_PRINT, RGB(1, 2, 3));
    Dump(printed, "printed");
    Check(HostSaw(WM_PRINT) == 0, "WM_PRINT stays with the plug-in");
    if (Check(printed.w == 227 && printed.h == 414, "WM_PRINT can be read back")) {
        CheckPixel(printed, 3, 3, kGround, "WM_PRINT, no border");
        CheckPixel(printed, 38, 38, kGround, "WM_PRINT, no border");
        CheckPixel(printed, kTipLeft, kTipTop, kGround, "WM_PRINT, no tooltip area");
        CheckPixel(printed, 113, 300, kGround, "WM_PRINT, no tooltip text");
        CheckPixel(printed, kTickX, kTickY, kBlack, "WM_PRINT, the check mark");
        CheckPixel(printed, 226, 413, kGround, "WM_PRINT, the last pixel");
        // The print is compared with the first paint pixel by pixel, skipping the tooltip area and
        // the button borders, which only the window shows.
        int differ = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < 414; ++y)
            for (int x = 0; x < 227; ++x) {
                const bool tip = x >= kTipLeft && x <= kTipRight && y >= kTipTop && y <= kTipBottom;
                if (tip || OnBorder(x, y) || printed.At(x, y) == first.At(x, y)) continue;
                // Only the first differing pixel's position is kept, for the message.
                if (differ++ == 0) firstX = x, firstY = y;
            }
        Check(differ == 0, "WM_PRINT shows what the window shows, borders and tooltip aside (" +
                               std::to_string(differ) + " pixels differ, first at (" + std::to_string(firstX) +
                               ", " + std::to_string(firstY) + "))");
    }
    // The plug-in does not draw for WM_PRINTCLIENT, so the canvas must keep its starting colour.
    const Image client = Printed(w, WM_PRINTCLIENT, RGB(1, 2, 3));
    Check(HostSaw(WM_PRINTCLIENT) == 1, "WM_PRINTCLIENT goes on to the host's procedure");
    CheckPixel(client, 3, 3, RGB(1, 2, 3), "WM_PRINTCLIENT, the plug-in draws nothing");

    Case("pointing at the colour box");
    // Pointing at the colour box: the eight buttons it affects turn blue, the
    // tooltip shows its text from the left.
    SendMessageA(w, WM_MOUSEMOVE, 0, At(195, 10));
    // These are the button indexes the colour box must light.
    const std::vector<unsigned> colourList = {5, 6, 7, 8, 10, 18, 23, 27};
    Image over = Shown(w);
    Dump(over, "colour-box");
    int wrong = 0;
    for (unsigned k = 0; k < BtnsGetCount(); ++k) {
        const bool lit = std::find(colourList.begin(), colourList.end(), k) != colourList.end();
        const auto [x, y] = Corner(k);
        // A lit button must be blue at both its corner and the pixel 35 down and right of it. An
        // unlit one must be white and grey there.
        if (over.At(x, y) != (lit ? kBlue : kWhite) || over.At(x + 35, y + 35) != (lit ? kBlue : kGrey))
            ++wrong;
    }
    Check(wrong == 0, "over the colour box exactly its eight buttons are blue (" + std::to_string(wrong) +
                          " buttons wrong)");
    const Ink boxText = InkIn(over);
    // Text drawn from the left starts near kTipLeft + 2 = 5, so ink beginning at x 12 or less
    // passes.
    Check(boxText.count > 20 && boxText.left <= 12, "the colour box's tooltip is drawn from the left (ink from x " +
                                                        std::to_string(boxText.left) + ")");
    // (150, 250) lies off every widget, so the highlight must go and the version text must return.
    SendMessageA(w, WM_MOUSEMOVE, 0, At(150, 250));
    over = Shown(w);
    CheckPixel(over, Corner(5).first, Corner(5).second, kWhite, "off the box the highlight goes");
    const Ink back = InkIn(over);
    // The version text's ink must be centred within 2 of where the first paint had it.
    Check(std::abs((back.left + back.right) - (version.left + version.right)) <= 2,
          "off every widget the version text is back");

    // A press on button 0 sinks it.
    Case("a press sinks the button");
    // The pointer is moved first, so the press lands on a button that is already pointed at.
    SendMessageA(w, WM_MOUSEMOVE, 0, At(21, 21));
    gLog.clear();
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(21, 21));
    Check(GetCapture() == w, "a press captures the mouse");
    const Image pressed = Shown(w);
    Dump(pressed, "pressed");
    CheckPixel(pressed, 3, 3, kGrey, "pressed, button 0 sunken");
    CheckPixel(pressed, 38, 38, kWhite, "pressed, button 0 sunken");
    // With the log cleared just before, a press must acquire no suite at all.
    Check(gLog.empty(), "a press runs nothing");

    // Released there with [Ctrl] down: the command runs in the brackets.
    Case("a click with [Ctrl] runs the command");
    // Ctrl is set in the keyboard state before the release and cleared right after it, so only the
    // command run inside this message can see it.
    SetCtrl(true);
    Check((GetKeyState(VK_CONTROL) & 0x80) != 0, "[Ctrl] reads as down on this thread");
    gStrayCalls.clear();
    gMatchingRequests = 0;
    SendMessageA(w, WM_LBUTTONUP, MK_CONTROL, At(21, 21));
    SetCtrl(false);
    const std::vector<std::string> want = ExpectedClickBracket();
    // The whole bracket must match ExpectedClickBracket entry for entry, and the failure message
    // gives the sizes and the first entry.
    Check(gLog == want, "the click runs the command inside the shell's and the operations' brackets (" +
                            std::to_string(gLog.size()) + " entries, " + std::to_string(want.size()) +
                            " expected" + (gLog.empty() ? "" : ", first \"" + gLog.front() + "\"") + ")");
    Check(gCtrlSeenAtPush, "[Ctrl] is down while the command runs");
    Check(NothingHeld(), "after the click every suite is released");
    Check(GetCapture() == nullptr, "the release ends the capture");
    // Stray calls are printed as notes and do not fail the case.
    for (const std::string& s : gStrayCalls) std::printf("note: %s: the command called %s\n", kFlavour, s.c_str());
    const Image released = Shown(w);
    CheckPixel(released, 3, 3, kWhite, "released, button 0 raised again");
    CheckPixel(released, 38, 38, kGrey, "released, button 0 raised again");

    // A press on the colour box toggles its mark at once; its release runs nothing.
    Case("a press toggles the check box");
    SendMessageA(w, WM_MOUSEMOVE, 0, At(195, 10));
    gLog.clear();
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(195, 10));
    // Each Shown call reads the window afresh. The press alone must have changed the mark.
    CheckPixel(Shown(w), kTickX, kTickY, kWhite, "a press unchecks the colour box");
    CheckPixel(Shown(w), kTickX, kTickY + 18, kBlack, "the opacity box stays checked");
    CheckPixel(Shown(w), 189, 10, kGrey, "the box's frame stays");
    SendMessageA(w, WM_LBUTTONUP, 0, At(195, 10));
    Check(gLog.empty(), "a click on a check box runs nothing");
    // WM_PRINT copies the back buffer, so the cleared mark showing there proves it was drawn into
    // it.
    CheckPixel(Printed(w, WM_PRINT, RGB(1, 2, 3)), kTickX, kTickY, kWhite, "the mark lives in the back buffer");
    Paint(w);
    CheckPixel(Shown(w), kTickX, kTickY, kWhite, "a paint keeps the mark");
    // A second press and release toggles the mark back.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(195, 10));
    SendMessageA(w, WM_LBUTTONUP, 0, At(195, 10));
    CheckPixel(Shown(w), kTickX, kTickY, kBlack, "a second press checks it again");

    // The menu hides and shows it; the check mark follows.
    Case("the menu hides and shows the panel");
    // The second AIGoMenuItem hides the panel.
    Menu(kSelectorAIGoMenuItem);
    Check(!IsWindowVisible(w), "the menu item hides the panel");
    Menu(kSelectorAIUpdateMenuItem);
    // The third CheckItem call must be an uncheck.
    Check(gCheckMarks.size() == 3 && gCheckMarks[2] == 0, "the menu item is unchecked while it is hidden");
    Menu(kSelectorAIGoMenuItem);
    Check(IsWindowVisible(w) != 0, "the menu item shows it again");

    // Application shut down: the old procedure comes back before the window goes.
    Case("the panel is removed");
    gHostMessages.clear();
    // The plug-in must put the host's procedure back and remove "TPNL" before the window is
    // destroyed, which the next checks read from HostWindowProc's record.
    Check(Notify(kAIApplicationShutdownNotifier) == kNoErr, "the shutdown notification answers 0");
    Check(!IsWindow(w), "the panel's window is destroyed");
    Check(gDestroyReachedHost, "WM_DESTROY reaches the host's own procedure");
    Check(!gDestroyFoundProperty, "the property is gone before the window");
    Check(gPanel == nullptr && gPanelsDestroyed == 1, "the panel is destroyed");
    Check(gAccessHeld == 0, "the access reference is given back");

    Case("shut-down");
    SPInterfaceMessage stop = {};
    // Shut-down must free the globals block that start-up allocated.
    Check(Send(kSPInterfaceCaller, kSPInterfaceShutdownSelector, &stop) == kNoErr, "Shutdown answers 0");
    Check(gBasicBlocks == 0, "Shutdown frees the globals block");
    Check(gAlerts.empty(), "no alert was shown");
    // The DLL must unload cleanly after all of its windows and blocks are gone.
    Check(FreeLibrary(gDll) != 0, "FreeLibrary");
}

}  // namespace

// With one argument it runs the checks, and with two it also writes images into the named folder.
// Any other count prints the usage and exits with 2.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::printf("usage: %s DLL [IMAGE_FOLDER]\n", argv[0]);
        return 2;
    }
    if (argc == 3) gDumpDir = argv[2];
    // This keeps Windows from waiting on an error dialog if the DLL faults or a drive is
    // unreadable.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    RunPanel(argv[1]);
    // This closes the last case, including when RunPanel returned early.
    EndCase();
    // The brush exists only if PanelCreate ran.
    if (gMagenta) DeleteObject(gMagenta);
    std::printf("wine-panel: %s, %d checks\n", kFlavour, gChecks);
    std::printf("wine-panel: %d passed, %d failed\n", gPassed, gFailed);
    // The exit code is 1 when any case failed, otherwise 0.
    return gFailed == 0 ? 0 : 1;
}
