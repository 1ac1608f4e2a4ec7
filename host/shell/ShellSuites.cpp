// The host's shell side, second half: the suites that keep shell objects
// (notifiers, menu items, alerts, application contexts, access references,
// resource filters, panels and the interface theme), in each host
// generation's versions and layouts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "sdk/ShellSuites.h"
#include "win/QxWindowsHost.h"
#include "host/shell/Shell.h"
#include "host/shell/ShellInternal.h"

namespace qxh {

using shell_detail::logOnly;
using shell_detail::newToken;

namespace {

// A light interface unless a test says otherwise (0 is the darkest).
constexpr std::int32_t kDefaultBrightness = 100;

// A filter is readable only once linked. pos counts the bytes already read and never passes
// data.size(), because each read takes at most what is left.
struct Filter {
    std::vector<std::uint8_t> data;  // the resource as it was when the filter was made
    size_t pos = 0;
    bool linked = false;
};

// One session's state in a single value, so suitesReset can replace all of it at once. Destroyed
// panels stay in panels with their flag set, so later calls can tell a destroyed handle from an
// unknown one.
struct SuitesState {
    std::vector<MenuItem> menus;
    std::vector<Notifier> notifiers;
    std::vector<Alert> alerts;
    std::vector<Panel> panels;
    std::vector<AIAppContextHandle> contexts;  // innermost last
    std::set<SPAccessRef> access;
    std::map<AIDataFilter*, Filter> filters;
    std::int32_t brightness = kDefaultBrightness;
    std::optional<AISize> sizeOverride;
    std::vector<WindowMessage> defaultProcMessages;
};

// Built on first use and never rebuilt: a reset assigns over it, so references handed out earlier
// keep pointing at the live vectors.
SuitesState& S() {
    static SuitesState s;
    return s;
}

// A null plugin never matches, even if pluginRef() were null.
bool isPlugin(SPPluginRef plugin) { return plugin && plugin == pluginRef(); }

// ---- "AI Notifier Suite" ---------------------------------------------------
AIErr AddNotifier(SPPluginRef plugin, const char* name, const char* type, AINotifierHandle* notifier) {
    // Each call passes gate first. Its non-zero code is returned as is, before any argument is
    // looked at.
    if (ASErr e = gate("Notifier.AddNotifier")) return e;
    // An empty type is refused, but an empty name is accepted.
    if (!isPlugin(plugin) || !name || !type || !*type || !notifier) return kBadParameterErr;
    auto h = static_cast<AINotifierHandle>(newToken());
    // Notifiers are never removed. The same name and type may be added twice, and each gets its
    // own handle.
    S().notifiers.push_back(Notifier{name, type, h});
    *notifier = h;
    return kNoErr;
}

const AINotifierSuite kNotifier = {AddNotifier};

// ---- "AI Menu Suite" -------------------------------------------------------
// The only menu group this host has.
constexpr const char* kToolPalettesGroup = "Tool Palettes";

AIErr AddMenuItem(SPPluginRef plugin, const char*, const AIPlatformAddMenuItemDataUS* data,
                  AIMenuItemOption options, AIMenuItemHandle* menuItem) {
    if (ASErr e = gate("Menu.AddMenuItem")) return e;
    if (!isPlugin(plugin) || !data || !data->groupName || !menuItem) return kBadParameterErr;
    // The match is exact: "tool palettes" or any other group is refused. The unnamed second
    // argument is never read.
    if (std::strcmp(data->groupName, kToolPalettesGroup) != 0) return kBadParameterErr;
    auto h = static_cast<AIMenuItemHandle>(newToken());
    // A new item starts unchecked.
    S().menus.push_back(MenuItem{data->groupName, stringText(data->itemText), options, false, h});
    *menuItem = h;
    return kNoErr;
}

AIErr CheckItem(AIMenuItemHandle menuItem, AIBoolean checked) {
    if (ASErr e = gate("Menu.CheckItem")) return e;
    // A handle no item holds, null included, is refused rather than treated as misuse.
    for (MenuItem& m : S().menus)
        if (m.handle == menuItem) {
            // Any non-zero value counts as checked. For example, 2 is stored as true.
            m.checked = checked != 0;
            return kNoErr;
        }
    return kBadParameterErr;
}

const AIMenuSuite kMenu = {AddMenuItem, CheckItem};

// ---- "AI User Suite" -------------------------------------------------------
AIErr MessageAlert(const ai::UnicodeString& text) {
    if (ASErr e = gate("User.MessageAlert")) return e;
    S().alerts.push_back(Alert{"message", stringText(text)});
    return kNoErr;
}

AIErr WarningAlert(const ai::UnicodeString& text) {
    if (ASErr e = gate("User.WarningAlert")) return e;
    S().alerts.push_back(Alert{"warning", stringText(text)});
    return kNoErr;
}

const AIUserSuite10 kUser10 = {MessageAlert, WarningAlert};
// The same two functions in swapped slots: version 12 lists them in the opposite order from
// version 10.
const AIUserSuite12 kUser12 = {WarningAlert, MessageAlert};

// ---- "AI Context Suite" ----------------------------------------------------
AIErr PushAppContext(SPPluginRef plugin, AIAppContextHandle* context) {
    if (ASErr e = gate("Context.PushAppContext")) return e;
    if (!isPlugin(plugin) || !context) return kBadParameterErr;
    auto h = static_cast<AIAppContextHandle>(newToken());
    S().contexts.push_back(h);
    // Paired with the -1 in PopAppContext, so the open count matches the stack depth.
    countOpen("context", +1);
    *context = h;
    return kNoErr;
}

AIErr PopAppContext(AIAppContextHandle context) {
    if (ASErr e = gate("Context.PopAppContext")) return e;
    auto& cs = S().contexts;
    // Contexts nest: only the innermost one may be popped.
    if (cs.empty() || cs.back() != context)
        return misuse("Context.PopAppContext", "not the innermost pushed context");
    // An out-of-order pop changes nothing. For example, push A, push B, pop A is misuse and the
    // depth stays 2.
    cs.pop_back();
    countOpen("context", -1);
    return kNoErr;
}

const AIAppContextSuite kContext = {PushAppContext, PopAppContext};

// ---- "SP Access Suite" -----------------------------------------------------
SPErr AcquirePlugin(SPPluginRef plugin, SPAccessRef* access) {
    if (ASErr e = gate("Access.AcquirePlugin")) return e;
    if (!isPlugin(plugin) || !access) return kBadParameterErr;
    auto h = static_cast<SPAccessRef>(newToken());
    // Each token is new, so the insert always adds and accessCount() rises by one.
    S().access.insert(h);
    countOpen("access", +1);
    *access = h;
    return kNoErr;
}

SPErr ReleasePlugin(SPAccessRef access) {
    if (ASErr e = gate("Access.ReleasePlugin")) return e;
    // A null or no longer held reference is refused, not misuse.
    if (!access || !S().access.erase(access)) return kBadParameterErr;
    countOpen("access", -1);
    return kNoErr;
}

const SPAccessSuite kAccess = {AcquirePlugin, ReleasePlugin};

// ---- "AI Data Filter Suite" ------------------------------------------------
// A resource filter is made closed, opened by linking it as the start of a
// chain, read, and unlinked, which frees it. It counts as open ("filter")
// from making to unlinking.
AIErr NewResourceDataFilter(SPPluginRef plugin, ai::int32 type, ai::int32, const char* name,
                            AIDataFilter** filter) {
    if (ASErr e = gate("DataFilter.NewResourceDataFilter")) return e;
    if (!isPlugin(plugin) || !name || !filter) return kBadParameterErr;
    // The type is read as unsigned and the unnamed third argument is ignored. A missing resource
    // returns kNoResourceErr with nothing counted open.
    const Resource* r = shell_detail::findResource(static_cast<std::uint32_t>(type), name);
    if (!r) return kNoResourceErr;
    auto h = static_cast<AIDataFilter*>(newToken());
    // Starts unread and unlinked, so it must be linked before any read.
    S().filters[h] = Filter{r->data, 0, false};
    countOpen("filter", +1);
    *filter = h;
    return kNoErr;
}

// A pointer into the map stays valid until that filter's entry is erased, because std::map never
// moves its nodes.
Filter* liveFilter(AIDataFilter* f) {
    auto it = S().filters.find(f);
    return it == S().filters.end() ? nullptr : &it->second;
}

AIErr LinkDataFilter(AIDataFilter* prev, AIDataFilter* next) {
    if (ASErr e = gate("DataFilter.LinkDataFilter")) return e;
    if (!next) return kBadParameterErr;
    Filter* f = liveFilter(next);
    if (!f) return misuse("DataFilter.LinkDataFilter", "unlinked or unknown filter");
    // A resource filter is a source: it starts a chain.
    if (prev || f->linked) return kBadParameterErr;
    // A second link of the same filter is refused, so each filter starts only one chain.
    f->linked = true;
    return kNoErr;
}

AIErr ReadDataFilter(AIDataFilter* filter, char* store, size_t* count) {
    if (ASErr e = gate("DataFilter.ReadDataFilter")) return e;
    // A null store is allowed only for a zero-byte read.
    if (!filter || !count || (!store && *count)) return kBadParameterErr;
    Filter* f = liveFilter(filter);
    if (!f) return misuse("DataFilter.ReadDataFilter", "unlinked or unknown filter");
    // A filter that was made but not yet linked is refused, not treated as misuse.
    if (!f->linked) return kBadParameterErr;
    // For example, 10 bytes with pos 8 and a request for 5 give n 2 and pos 10. The next read
    // returns a count of 0, which marks the end.
    size_t n = std::min(*count, f->data.size() - f->pos);
    if (n) std::memcpy(store, f->data.data() + f->pos, n);
    f->pos += n;
    *count = n;
    return kNoErr;
}

AIErr UnlinkDataFilter(AIDataFilter* next, AIDataFilter** prev) {
    if (ASErr e = gate("DataFilter.UnlinkDataFilter")) return e;
    if (!next) return kBadParameterErr;  // refused, not misuse
    // Unlinking frees the filter whether or not it was ever linked. A second unlink finds nothing
    // and is misuse.
    if (!S().filters.erase(next)) return misuse("DataFilter.UnlinkDataFilter", "unlinked or unknown filter");
    countOpen("filter", -1);
    // prev is optional. When given, it is cleared because a resource filter has nothing before it.
    if (prev) *prev = nullptr;
    return kNoErr;
}

const AIDataFilterSuite kDataFilter = {NewResourceDataFilter, LinkDataFilter, ReadDataFilter,
                                       UnlinkDataFilter};

// ---- "AI Panel Suite" ------------------------------------------------------
// The panel window's own procedure: what reaches it is recorded, and it
// handles nothing.
LRESULT CALLBACK hostPanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Every message is answered 0, whatever it is.
    S().defaultProcMessages.push_back(WindowMessage{hwnd, msg, wParam, lParam});
    return 0;
}

// A window holds at most what a screen can: sizes below 0, above the
// largest screen, infinite or not a number are cut to 0..kMaxWindowPixels.
constexpr int kMaxWindowPixels = 4096;
int pixels(AIReal x) {
    const double v = static_cast<double>(x);
    if (!(v > 0)) return 0;
    if (v >= kMaxWindowPixels) return kMaxWindowPixels;
    return static_cast<int>(std::lround(v));
}

// The live panel of a handle; destroyed and unknown handles are misuse.
ASErr livePanel(const char* fn, AIPanelRef handle, Panel** out) {
    // A null handle is refused, while unknown and destroyed handles are misuse.
    if (!handle) return kBadParameterErr;
    Panel* p = findPanel(handle);
    if (!p) return misuse(fn, "unknown panel");
    if (p->destroyed) return misuse(fn, "destroyed panel");
    *out = p;
    return kNoErr;
}

AIErr PanelCreate(SPPluginRef plugin, const ai::UnicodeString& id, const ai::UnicodeString& title,
                  ai::int32 stateCount, const AISize& minSize, ai::int32 options, AIPanelFlyoutMenuRef,
                  AIPanelUserData, AIPanelRef* panel) {
    if (ASErr e = gate("Panel.Create")) return e;
    if (!isPlugin(plugin) || !panel) return kBadParameterErr;
    Panel p;
    p.handle = static_cast<AIPanelRef>(newToken());
    p.id = stringText(id);
    p.title = stringText(title);
    p.stateCount = stateCount;
    p.options = options;
    p.minSize = minSize;
    p.size = minSize;  // a new panel opens at its minimum size
    // The window is made at the clamped pixel size, while the panel keeps the unclamped AISize.
    p.window = QxCreateWindow(hostPanelProc, pixels(minSize.width), pixels(minSize.height));
    // A copy goes into the list. Growing the list can move the panels, so a Panel* from findPanel
    // is only good until the next create.
    S().panels.push_back(p);
    *panel = p.handle;
    return kNoErr;
}

AIErr PanelDestroy(AIPanelRef panel) {
    if (ASErr e = gate("Panel.Destroy")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.Destroy", panel, &p)) return e;
    // The plug-in may have destroyed the window already; that is fine.
    if (IsWindow(p->window)) DestroyWindow(p->window);
    // The entry stays in the list, so any later call on this handle reports a destroyed panel.
    p->destroyed = true;
    p->shown = false;
    return kNoErr;
}

AIErr PanelGetPlatformWindow(AIPanelRef panel, AIPanelPlatformWindow* window) {
    if (ASErr e = gate("Panel.GetPlatformWindow")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.GetPlatformWindow", panel, &p)) return e;
    // Liveness is checked first: a destroyed panel with a null output is misuse, not a refusal.
    if (!window) return kBadParameterErr;
    *window = p->window;
    return kNoErr;
}

AIErr PanelShow(AIPanelRef panel, bool show) {
    if (ASErr e = gate("Panel.Show")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.Show", panel, &p)) return e;
    // shown records what was asked for, not what the window reports.
    p->shown = show;
    QxShowWindow(p->window, show);
    return kNoErr;
}

AIErr PanelIsShown(AIPanelRef panel, ai::int32* shown) {
    if (ASErr e = gate("Panel.IsShown")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.IsShown", panel, &p)) return e;
    if (!shown) return kBadParameterErr;
    *shown = p->shown ? 1 : 0;
    return kNoErr;
}

AIErr PanelSetSize(AIPanelRef panel, AISize& size) {
    if (ASErr e = gate("Panel.SetSize")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.SetSize", panel, &p)) return e;
    // The override is written back through the reference, so the caller sees the size it actually
    // got.
    if (S().sizeOverride) size = *S().sizeOverride;
    p->size = size;
    QxSetWindowSize(p->window, pixels(size.width), pixels(size.height));
    return kNoErr;
}

std::vector<std::uint8_t> bytes(const ai::uint8* data, ai::uint32 size) {
    // Null data gives an empty picture. Callers refuse null with a non-zero size before they get
    // here.
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

AIErr PanelSetIcon(AIPanelRef panel, const ai::uint8* darkPng, ai::uint32 darkSize,
                   const ai::uint8* lightPng, ai::uint32 lightSize) {
    if (ASErr e = gate("Panel.SetIcon")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.SetIcon", panel, &p)) return e;
    // Null with a zero size is accepted and stored as an empty picture.
    if ((!darkPng && darkSize) || (!lightPng && lightSize)) return kBadParameterErr;
    PanelIcons icons;
    // layout records which setter filled the icons: 1 here, 2 for the PNG lists and 3 for the ids.
    icons.layout = 1;
    icons.darkPngs = {bytes(darkPng, darkSize)};
    icons.darkSizes = {darkSize};
    icons.lightPngs = {bytes(lightPng, lightSize)};
    icons.lightSizes = {lightSize};
    // Every setter replaces the icons whole but carries the count on. For example, SetIcon then
    // SetIconsById leaves setCount 2 with layout 3.
    icons.setCount = p->icons.setCount + 1;
    p->icons = std::move(icons);
    return kNoErr;
}

// Copies a list of PNG pictures, each with the size its own size list gives.
bool copyPngs(const AIPanelPngList& pngs, const AIPanelSizeList& sizes,
              std::vector<std::vector<std::uint8_t>>* outPngs, std::vector<std::uint32_t>* outSizes) {
    // The two lists must have equal counts, and a non-zero count needs both arrays.
    if (pngs.count != sizes.count || (pngs.count && (!pngs.items || !sizes.items))) return false;
    // Every picture is checked before any is copied, so a bad entry copies nothing.
    for (ai::uint64 i = 0; i < pngs.count; ++i)
        if (!pngs.items[i] && sizes.items[i]) return false;
    for (ai::uint64 i = 0; i < pngs.count; ++i) {
        outPngs->push_back(bytes(pngs.items[i], sizes.items[i]));
        outSizes->push_back(sizes.items[i]);
    }
    return true;
}

AIErr PanelSetIconsPNG(AIPanelRef panel, const AIPanelPngList& darkPngs, const AIPanelSizeList& darkSizes,
                       const AIPanelPngList& lightPngs, const AIPanelSizeList& lightSizes) {
    if (ASErr e = gate("Panel.SetIconsPNG")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.SetIconsPNG", panel, &p)) return e;
    PanelIcons icons;
    icons.layout = 2;
    // If the light list fails after the dark one was copied, the local icons are dropped and the
    // panel keeps its old ones.
    if (!copyPngs(darkPngs, darkSizes, &icons.darkPngs, &icons.darkSizes) ||
        !copyPngs(lightPngs, lightSizes, &icons.lightPngs, &icons.lightSizes))
        return kBadParameterErr;
    icons.setCount = p->icons.setCount + 1;
    p->icons = std::move(icons);
    return kNoErr;
}

bool copyIds(const AIPanelIdList& ids, std::vector<std::int32_t>* out) {
    // A zero count with null items assigns an empty range.
    if (ids.count && !ids.items) return false;
    out->assign(ids.items, ids.items + ids.count);
    return true;
}

AIErr PanelSetIconsById(AIPanelRef panel, const AIPanelIdList& normal, const AIPanelIdList& rollover) {
    if (ASErr e = gate("Panel.SetIconsById")) return e;
    Panel* p = nullptr;
    if (ASErr e = livePanel("Panel.SetIconsById", panel, &p)) return e;
    PanelIcons icons;
    icons.layout = 3;
    if (!copyIds(normal, &icons.normalIds) || !copyIds(rollover, &icons.rolloverIds))
        return kBadParameterErr;
    icons.setCount = p->icons.setCount + 1;
    p->icons = std::move(icons);
    return kNoErr;
}

// The three panel tables share these six entries and differ only in their icon setter.
#define QX_PANEL_COMMON PanelCreate, PanelDestroy, PanelGetPlatformWindow, PanelShow, PanelIsShown, PanelSetSize
const AIPanelSuite1 kPanel1 = {QX_PANEL_COMMON, PanelSetIcon};
const AIPanelSuite2_CC17 kPanel2CC17 = {QX_PANEL_COMMON, PanelSetIconsPNG};
const AIPanelSuite2_CC2014 kPanel2CC2014 = {QX_PANEL_COMMON, PanelSetIconsById};
#undef QX_PANEL_COMMON

// ---- "AI User Interface Theme Suite" ---------------------------------------
ai::int32 GetUIBrightness() {
    // Only logged, never gated: this call returns the brightness rather than an error code.
    logOnly("UITheme.GetUIBrightness");
    return S().brightness;
}

// Every interface colour is the same gray: 0.2 at brightness 0 rising
// linearly to 0.95 at 100 (values outside 0..100 are clamped).
AIErr GetUIColor(ai::int32, ai::int32, AIUIColor* color) {
    if (ASErr e = gate("UITheme.GetUIColor")) return e;
    if (!color) return kBadParameterErr;
    // For example, brightness 100 gives 0.95, brightness 50 gives 0.575, and brightness 150 is
    // clamped to 100, giving 0.95.
    double level = std::clamp(S().brightness, 0, 100) / 100.0;
    const AIReal gray = toReal(0.2 + 0.75 * level);
    *color = AIUIColor{1, gray, gray, gray};
    return kNoErr;
}

const AIUIThemeSuite kUITheme = {GetUIBrightness, GetUIColor};

}  // namespace

// ---- Shell.h ---------------------------------------------------------------
std::vector<MenuItem>& menuItems() { return S().menus; }
std::vector<Notifier>& notifiers() { return S().notifiers; }
std::vector<Alert>& alerts() { return S().alerts; }
std::vector<Panel>& panels() { return S().panels; }

// Destroyed panels are returned too. Callers that must refuse them go through livePanel.
Panel* findPanel(AIPanelRef handle) {
    for (Panel& p : S().panels)
        if (p.handle == handle) return &p;
    return nullptr;
}

int contextDepth() { return static_cast<int>(S().contexts.size()); }
int accessCount() { return static_cast<int>(S().access.size()); }

void setBrightness(std::int32_t value) { S().brightness = value; }
std::int32_t brightness() { return S().brightness; }
// Passing nullopt turns the override off, so PanelSetSize keeps the caller's size again.
void setPanelSizeOverride(std::optional<AISize> size) { S().sizeOverride = size; }

std::vector<WindowMessage>& defaultProcMessages() { return S().defaultProcMessages; }

// ---- shared with Shell.cpp -------------------------------------------------
bool shell_detail::isHostPanelProc(WNDPROC proc) { return proc == hostPanelProc; }

// The windows are discarded before the state is replaced, because the assignment drops the only
// record of their handles.
void shell_detail::suitesReset() {
    // The windows of an earlier session may carry a procedure of a plug-in
    // that is gone: throw them away without a message.
    for (const Panel& p : S().panels) QxDiscardWindow(p.window);
    S() = SuitesState{};
    // The panel window's input state is reset after the suites' own, so a new session starts with
    // both empty.
    shell_detail::panelWindowReset();
}

void shell_detail::suitesOffer(HostVersion v) {
    const bool cs6 = v == HostVersion::CS6;
    const bool cc17 = v == HostVersion::CC17_0 || v == HostVersion::CC17_1;
    offerSuite(kAINotifierSuite, cs6 ? 3 : 4, &kNotifier);
    offerSuite(kAIMenuSuite, cs6 ? 10 : 11, &kMenu);
    // CS6 gets version 10. CC17_0 announces version 11 with the version 10 order. Every later
    // generation gets version 12 with the swapped order.
    if (cs6)
        offerSuite(kAIUserSuite, 10, &kUser10);
    else if (v == HostVersion::CC17_0)
        offerSuite(kAIUserSuite, 11, &kUser10);
    else
        offerSuite(kAIUserSuite, 12, &kUser12);
    offerSuite(kAIAppContextSuite, cs6 ? 6 : 7, &kContext);
    // The access suite is version 3 in every generation.
    offerSuite(kSPAccessSuite, 3, &kAccess);
    offerSuite(kAIDataFilterSuite, cs6 ? 7 : 8, &kDataFilter);
    // CS6 gets version 1 with a single icon pair. CC17_0 and CC17_1 get version 2 with PNG lists.
    // Every other generation gets version 2 with resource ids.
    if (cs6)
        offerSuite(kAIPanelSuite, 1, &kPanel1);
    else if (cc17)
        offerSuite(kAIPanelSuite, 2, &kPanel2CC17);
    else
        offerSuite(kAIPanelSuite, 2, &kPanel2CC2014);
    offerSuite(kAIUIThemeSuite, cs6 ? 1 : 2, &kUITheme);
}

}  // namespace qxh
