// The host's shell side, first half: the basic suite, host memory blocks,
// host strings, the plug-in's library and its resources, and the messages.
// The other shell suites (menus, notifiers, panels ...) are in ShellSuites.cpp.
#include "host/shell/Shell.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "sdk/QxResources.h"
#include "sdk/ShellSuites.h"
#include "win/QxWindowsHost.h"
#include "host/Modules.h"
#include "host/shell/ShellInternal.h"

namespace qxh {

using shell_detail::logOnly;
using shell_detail::newToken;

namespace shell_detail {

// Opaque handles are addresses of tokens that are never reused, so a stale
// handle from an earlier object or session never matches a live one.
void* newToken() {
    // A std::deque never moves its elements when it grows at the back, so every address handed out
    // stays valid and distinct; tokens are never removed, so the store only grows for the life of
    // the process.
    static std::deque<char> tokens;
    tokens.push_back(0);
    return &tokens.back();
}

// Functions that answer directly cannot fail: they are logged, never gated.
void logOnly(const char* fn, std::string detail) {
    Watch& w = watch();
    // The call is recorded with kNoErr whatever the function answers, and only while the watch is
    // logging calls; the detail is moved into the record.
    if (w.logCalls) w.calls.push_back(Call{fn, kNoErr, std::move(detail)});
}

}  // namespace shell_detail

namespace {

// State for the single plug-in the shell can hold, reached only through S().
struct ShellState {
    std::map<void*, const char*> blocks;  // live block -> its counter, "block" or "spblock"
    // Keyed by the token handed out as the handle. A handle missing from the map was disposed or
    // never issued. The null handle stands for the empty string and is never stored.
    std::map<AIUnicodeStringRef, std::string> strings;

    // lib and main are set together by openLibrary and cleared together by closeLibrary. globals
    // and libPath outlive closeLibrary so that reloadPlugin can reopen the same file with the same
    // globals.
    void* lib = nullptr;
    std::string libPath;
    PluginMainProc main = nullptr;
    void* globals = nullptr;
    std::vector<Resource> resources;
};

ShellState& S() {
    static ShellState s;
    return s;
}

// One token for the whole process, so every message head carries the same plug-in reference, and
// GetPluginName refuses any other.
SPPluginRef thePlugin() {
    static const SPPluginRef ref = static_cast<SPPluginRef>(newToken());
    return ref;
}

// ---- blocks ----------------------------------------------------------------
SPErr allocate(const char* kind, size_t size, void** block) {
    if (!block) return kBadParameterErr;
    // A zero size is raised to one byte so that even an empty request gets a distinct, freeable
    // pointer that can be tracked; a null answer from malloc then can only mean out of memory.
    void* mem = std::malloc(size ? size : 1);
    if (!mem) return kOutOfMemoryErr;
    // The kind is stored so that release decrements the same counter allocate raised, whichever
    // suite frees the block.
    S().blocks[mem] = kind;
    countOpen(kind, +1);
    *block = mem;
    return kNoErr;
}

SPErr release(const char* fn, void* block) {
    if (!block) return kNoErr;  // like free(): nothing to do
    auto it = S().blocks.find(block);
    // An unknown pointer, including a second free, is reported as misuse, and the memory is left
    // alone.
    if (it == S().blocks.end()) return misuse(fn, "block not allocated or already freed");
    countOpen(it->second, -1);
    S().blocks.erase(it);
    std::free(block);
    return kNoErr;
}

SPErr reallocate(const char* fn, const char* kind, void* block, size_t size, void** newBlock) {
    if (!newBlock) return kBadParameterErr;
    // A null block behaves like a fresh allocation of the given kind.
    if (!block) return allocate(kind, size, newBlock);
    auto it = S().blocks.find(block);
    if (it == S().blocks.end()) return misuse(fn, "block not allocated or already freed");
    const char* owner = it->second;
    void* mem = std::realloc(block, size ? size : 1);
    // When realloc fails, the old block stays live and stays registered.
    if (!mem) return kOutOfMemoryErr;
    // The entry moves to the new address with its original owner, and the open count is left
    // unchanged because one block replaces one block. A Basic reallocation of an "spblock"
    // therefore stays "spblock".
    S().blocks.erase(it);
    S().blocks[mem] = owner;
    *newBlock = mem;
    return kNoErr;
}

// ---- the basic suite --------------------------------------------------------
// "AI Menu Suite 11": which suite an acquire or release was about.
std::string suiteDetail(const char* name, ai::int32 version) {
    // A null name prints as "(null)", so the log still shows which faulty call was made.
    return std::string(name ? name : "(null)") + " " + std::to_string(version);
}

SPErr AcquireSuite(const char* name, ai::int32 version, const void** suite) {
    // gate answers first, before any parameter is checked, and any nonzero code it gives is
    // returned unchanged.
    if (ASErr e = gate("Basic.AcquireSuite", suiteDetail(name, version))) return e;
    if (!name || !suite) return kBadParameterErr;
    OfferedSuite* s = findSuite(name, version);
    // A suite that is offered but refused by the faults answers the same code as one never
    // offered, and its reference count is not raised.
    if (!s || watch().faults.suiteRefused(name, version)) return kSuiteNotFoundErr;
    ++s->refs;
    *suite = s->table;
    return kNoErr;
}

SPErr ReleaseSuite(const char* name, ai::int32 version) {
    if (ASErr e = gate("Basic.ReleaseSuite", suiteDetail(name, version))) return e;
    if (!name) return kBadParameterErr;
    OfferedSuite* s = findSuite(name, version);
    if (!s) return kSuiteNotFoundErr;
    // Releasing more often than acquiring is a bad parameter, so refs never drops below zero.
    if (s->refs <= 0) return kBadParameterErr;
    --s->refs;
    return kNoErr;
}

SPBoolean IsEqual(const char* a, const char* b) {
    logOnly("Basic.IsEqual");
    // Two nulls are equal, and a null never equals a string: (nullptr, nullptr) gives true and
    // (nullptr, "a") gives false.
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

SPErr BasicAllocateBlock(size_t size, void** block) {
    if (ASErr e = gate("Basic.AllocateBlock")) return e;
    // Basic blocks count under "block" and Blocks-suite blocks under "spblock", so leaks from the
    // two suites are told apart.
    return allocate("block", size, block);
}

SPErr BasicFreeBlock(void* block) {
    if (ASErr e = gate("Basic.FreeBlock")) return e;
    return release("Basic.FreeBlock", block);
}

SPErr BasicReallocateBlock(void* block, size_t newSize, void** newBlock) {
    if (ASErr e = gate("Basic.ReallocateBlock")) return e;
    return reallocate("Basic.ReallocateBlock", "block", block, newSize, newBlock);
}

SPErr BasicUndefined() {
    if (ASErr e = gate("Basic.Undefined")) return e;
    return kNotImplementedErr;
}

// Aggregate initialisation is positional, so this order must match the field order of
// SPBasicSuite.
SPBasicSuite gBasic = {AcquireSuite,   ReleaseSuite,         IsEqual,       BasicAllocateBlock,
                       BasicFreeBlock, BasicReallocateBlock, BasicUndefined};

// ---- "SP Blocks Suite" -----------------------------------------------------
SPErr BlocksAllocateBlock(size_t size, const char*, void** block) {
    if (ASErr e = gate("Blocks.AllocateBlock")) return e;
    // The name argument is ignored.
    return allocate("spblock", size, block);
}

SPErr BlocksFreeBlock(void* block) {
    if (ASErr e = gate("Blocks.FreeBlock")) return e;
    return release("Blocks.FreeBlock", block);
}

SPErr BlocksReallocateBlock(void* block, size_t newSize, const char*, void** newBlock) {
    if (ASErr e = gate("Blocks.ReallocateBlock")) return e;
    return reallocate("Blocks.ReallocateBlock", "spblock", block, newSize, newBlock);
}

const SPBlocksSuite kBlocks = {BlocksAllocateBlock, BlocksFreeBlock, BlocksReallocateBlock};

// ---- "AI Unicode String Suite" ---------------------------------------------
// A host string is a token mapped to its UTF-8 text. Off Windows the platform
// encoding is UTF-8, so both encodings take the bytes as they are.
AIErr StrInitialize(AIUnicodeStringRef* out, const char* text, size_t length, ai::int32 encoding) {
    if (ASErr e = gate("UnicodeString.Initialize")) return e;
    // Text may be null only with a zero length. Any encoding other than the two listed is refused.
    if (!out || (!text && length) ||
        (encoding != kAIPlatformCharacterEncoding && encoding != kAIUTF8CharacterEncoding))
        return kBadParameterErr;
    auto ref = static_cast<AIUnicodeStringRef>(newToken());
    // Exactly length bytes are kept, embedded NULs included, and nothing is checked as UTF-8. For
    // example, ("abc", 2) stores "ab".
    S().strings[ref] = text ? std::string(text, length) : std::string();
    countOpen("string", +1);
    *out = ref;
    return kNoErr;
}

AIErr StrCopy(AIUnicodeStringRef src, AIUnicodeStringRef* out) {
    if (ASErr e = gate("UnicodeString.Copy")) return e;
    if (!out) return kBadParameterErr;
    if (!src) {  // the empty string owns nothing
        *out = nullptr;
        return kNoErr;
    }
    auto it = S().strings.find(src);
    if (it == S().strings.end()) return misuse("UnicodeString.Copy", "disposed or unknown string");
    // The copy gets its own token and its own text, so disposing either string leaves the other
    // intact.
    auto ref = static_cast<AIUnicodeStringRef>(newToken());
    S().strings[ref] = it->second;
    countOpen("string", +1);
    *out = ref;
    return kNoErr;
}

AIErr StrDispose(AIUnicodeStringRef str) {
    if (ASErr e = gate("UnicodeString.Dispose")) return e;
    // Disposing the null, empty string succeeds and does nothing.
    if (!str) return kNoErr;
    auto it = S().strings.find(str);
    if (it == S().strings.end()) return misuse("UnicodeString.Dispose", "disposed or unknown string");
    S().strings.erase(it);
    countOpen("string", -1);
    return kNoErr;
}

AIErr StrGetUTF8(AIUnicodeStringRef str, char* buffer, size_t capacity, size_t* length) {
    if (ASErr e = gate("UnicodeString.GetUTF8")) return e;
    // A null buffer is allowed only with a zero capacity, which makes the call a pure length
    // query.
    if (!length || (!buffer && capacity)) return kBadParameterErr;
    const std::string* text = nullptr;
    // Static, so the pointer taken from it stays valid after this branch.
    static const std::string empty;
    if (!str) {
        text = &empty;
    } else {
        auto it = S().strings.find(str);
        if (it == S().strings.end())
            return misuse("UnicodeString.GetUTF8", "disposed or unknown string");
        text = &it->second;
    }
    // At most capacity bytes are copied and no terminator is written, while *length always gets
    // the full size. For "hello" with capacity 3, the buffer holds "hel" and *length is 5, which
    // shows the text was cut short.
    if (capacity) std::memcpy(buffer, text->data(), std::min(capacity, text->size()));
    *length = text->size();
    return kNoErr;
}

const AIUnicodeStringSuite kUnicodeString = {StrInitialize, StrCopy, StrDispose, StrGetUTF8};

// ---- "SP Plug-ins Suite" ---------------------------------------------------
std::string& pluginName() {
    static std::string name;
    return name;
}

SPErr GetPluginName(SPPluginRef plugin, const char** name) {
    if (ASErr e = gate("Plugins.GetPluginName")) return e;
    // The returned pointer points into the static name and stays valid until the next load or
    // unload changes it.
    if (plugin != thePlugin() || !name) return kBadParameterErr;
    *name = pluginName().c_str();
    return kNoErr;
}

const SPPluginsSuite kPlugins = {GetPluginName};

// ---- the library -----------------------------------------------------------
bool openLibrary(const std::string& path, std::string* error) {
    ShellState& s = S();
    // RTLD_NOW resolves every symbol while loading, so a missing import fails here rather than in
    // the middle of a message. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        if (error) *error = dlerror();
        return false;
    }
    auto main = reinterpret_cast<PluginMainProc>(dlsym(lib, "PluginMain"));
    if (!main) {
        if (error) *error = "no PluginMain in " + path;
        // A library without PluginMain is closed again, and the shell state is not touched.
        dlclose(lib);
        return false;
    }
    // State is written only after PluginMain is found, so a failed open leaves the earlier fields
    // as they were.
    s.lib = lib;
    s.main = main;
    // A library without a resource table simply has no resources.
    s.resources.clear();
    auto table = static_cast<const QxResourceEntry*>(dlsym(lib, QX_RESOURCE_TABLE_SYMBOL));
    auto count = static_cast<const ai::uint32*>(dlsym(lib, QX_RESOURCE_COUNT_SYMBOL));
    // Both symbols are needed; with either one absent, the resource list stays empty.
    if (table && count)
        for (ai::uint32 i = 0; i < *count; ++i) {
            const QxResourceEntry& r = table[i];
            // The bytes are copied into the entry, so resources stay readable after dlclose. A
            // null name becomes the empty string.
            s.resources.push_back(Resource{r.type, r.name ? r.name : "",
                                           std::vector<std::uint8_t>(r.data, r.data + r.size)});
        }
    // The part after the last slash, up to its last dot: "/p/Foo.plugin.so" gives "Foo.plugin".
    // With no slash, npos + 1 is 0 and the whole path is kept; with no dot, the whole base is
    // kept.
    std::string base = path.substr(path.find_last_of('/') + 1);
    pluginName() = base.substr(0, base.find_last_of('.'));
    return true;
}

// A window whose procedure is the plug-in's cannot outlive the plug-in's code.
void discardPluginWindows() {
    // Destroyed panels stay in the list, and IsWindow skips those whose window is already gone.
    for (const Panel& p : panels())
        if (IsWindow(p.window) &&
            !shell_detail::isHostPanelProc(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(p.window, GWLP_WNDPROC))))
            QxDiscardWindow(p.window);
}

void closeLibrary() {
    ShellState& s = S();
    if (!s.lib) return;
    // Windows must go before dlclose, while their procedures still point at mapped code.
    discardPluginWindows();
    dlclose(s.lib);
    // globals is kept on purpose for reloadPlugin.
    s.lib = nullptr;
    s.main = nullptr;
}

// Sends one message with a fresh head; the plug-in's globals slot is kept
// from whatever the plug-in left in the record.
template <class M>
ASErr deliver(const char* caller, const char* selector, M& msg) {
    ShellState& s = S();
    // Without a loaded library nothing is sent.
    if (!s.main) return kBadParameterErr;
    // The head is rebuilt for every message, so anything the plug-in wrote to the other head
    // fields is not carried over.
    msg.d = SPMessageData{kSPValidSPMessageData, thePlugin(), s.globals, &gBasic, nullptr};
    ASErr e = s.main(caller, selector, &msg);
    // The globals are taken back even when the plug-in answers an error.
    s.globals = msg.d.globals;
    return e;
}

// The first character lands in the high byte: "PNG" becomes 0x504E4720. A null code gives four
// spaces, and only the first four characters of a longer code count.
std::uint32_t fourCC(const char* code) {
    // Shorter codes ("PNG", "TXT") are padded with spaces.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        char c = code && i < int(std::strlen(code)) ? code[i] : ' ';
        v = (v << 8) | std::uint8_t(c);
    }
    return v;
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// ---- Shell.h: the plug-in ---------------------------------------------------
bool loadPlugin(const std::string& path, std::string* error) {
    // Only one plug-in at a time; loading again is refused instead of replacing the loaded one.
    if (S().lib) {
        if (error) *error = "a plug-in is already loaded";
        return false;
    }
    // On failure, libPath and globals keep their earlier values.
    if (!openLibrary(path, error)) return false;
    S().libPath = path;
    // A newly loaded plug-in starts with null globals.
    S().globals = nullptr;
    return true;
}

bool pluginLoaded() { return S().lib != nullptr; }

ASErr reloadPlugin() {
    ShellState& s = S();
    // A real host never unloads a plug-in that holds an access reference on itself.
    if (!s.lib || accessCount() > 0) return kBadParameterErr;
    SPAccessMessage unload{};
    ASErr e = deliver(kSPAccessCaller, kSPAccessUnloadSelector, unload);
    // When Unload fails, the library stays loaded and Reload is not sent.
    if (e) return e;
    closeLibrary();
    std::string error;
    // When the file cannot be opened again, the plug-in stays unloaded and the dlerror text is
    // dropped.
    if (!openLibrary(s.libPath, &error)) return kCantHappenErr;
    SPAccessMessage reload{};
    return deliver(kSPAccessCaller, kSPAccessReloadSelector, reload);
}

void unloadPlugin() {
    // Blocks and strings are not freed here; shellReset does that.
    closeLibrary();
    ShellState& s = S();
    s.resources.clear();
    s.globals = nullptr;
    s.libPath.clear();
    pluginName().clear();
}

ASErr sendStartup() {
    SPInterfaceMessage m{};
    return deliver(kSPInterfaceCaller, kSPInterfaceStartupSelector, m);
}

ASErr sendShutdown() {
    SPInterfaceMessage m{};
    return deliver(kSPInterfaceCaller, kSPInterfaceShutdownSelector, m);
}

ASErr sendAbout() {
    SPInterfaceMessage m{};
    return deliver(kSPInterfaceCaller, kSPInterfaceAboutSelector, m);
}

ASErr sendMessage(const char* caller, const char* selector) {
    // Room for the largest record, zeroed, so a plug-in that reads the record
    // its caller implies finds nulls rather than the stack.
    AINotifierMessage m{};
    return deliver(caller, selector, m);
}

ASErr sendMenuGo(AIMenuItemHandle item) {
    AIMenuMessage m{};
    m.menuItem = item;
    return deliver(kCallerAIMenu, kSelectorAIGoMenuItem, m);
}

ASErr sendMenuUpdate(AIMenuItemHandle item) {
    AIMenuMessage m{};
    m.menuItem = item;
    return deliver(kCallerAIMenu, kSelectorAIUpdateMenuItem, m);
}

ASErr sendNotifyHandle(AINotifierHandle notifier, const char* type) {
    AINotifierMessage m{};
    m.notifier = notifier;
    m.type = type;
    return deliver(kCallerAINotify, kSelectorAINotify, m);
}

ASErr sendNotify(const char* type) {
    // The plug-in may register more while it is notified; notify those
    // registered when the notification started.
    if (!type) return kBadParameterErr;
    std::vector<AINotifierHandle> targets;
    for (const Notifier& n : notifiers())
        if (n.type == type) targets.push_back(n.handle);
    const std::string kind = type;
    ASErr last = kNoErr;
    // Every target is notified even after an error, and only the last code is answered: codes 5
    // then 0 give 0.
    for (AINotifierHandle h : targets) last = sendNotifyHandle(h, kind.c_str());
    return last;
}

ASErr startPlugin() {
    if (ASErr e = sendStartup()) return e;
    // The started notification goes out only when Startup succeeds.
    return sendNotify(kAIApplicationStartedNotifier);
}

ASErr stopPlugin() {
    // Both messages are always sent; the notification's error takes precedence over Shutdown's.
    ASErr notified = sendNotify(kAIApplicationShutdownNotifier);
    ASErr shut = sendShutdown();
    return notified ? notified : shut;
}

PluginMainProc pluginMain() { return S().main; }
SPBasicSuite* basicSuite() { return &gBasic; }
SPPluginRef pluginRef() { return thePlugin(); }
void* globalsSlot() { return S().globals; }

// ---- Shell.h: resources and strings ------------------------------------------
std::vector<Resource>& resources() { return S().resources; }

void setResource(const char* fourcc, const std::string& name, std::vector<std::uint8_t> data) {
    std::uint32_t type = fourCC(fourcc);
    for (Resource& r : S().resources)
        if (r.type == type && sameName(r.name, name)) {
            r.data = std::move(data);
            return;
        }
    S().resources.push_back(Resource{type, name, std::move(data)});
}

void removeResource(const char* fourcc, const std::string& name) {
    std::uint32_t type = fourCC(fourcc);
    auto& rs = S().resources;
    // Every matching entry is removed, not only the first.
    rs.erase(std::remove_if(rs.begin(), rs.end(),
                            [&](const Resource& r) { return r.type == type && sameName(r.name, name); }),
             rs.end());
}

const Resource* shell_detail::findResource(std::uint32_t type, const char* name) {
    if (!name) return nullptr;
    for (const Resource& r : S().resources)
        if (r.type == type && sameName(r.name, name)) return &r;
    return nullptr;
}

std::string stringText(AIUnicodeStringRef s) {
    // Null and unknown handles both give the empty string, with no misuse reported.
    if (!s) return std::string();
    auto it = S().strings.find(s);
    return it == S().strings.end() ? std::string() : it->second;
}

std::string stringText(const ai::UnicodeString& s) { return stringText(s.GetImpl()); }

// ---- Modules.h -------------------------------------------------------------
void shellReset() {
    // Unloading comes first, so the plug-in's windows and library are gone before its blocks are
    // freed.
    unloadPlugin();
    ShellState& s = S();
    // Blocks and strings of an earlier session are the earlier plug-in's; the
    // counters restart with the watch.
    for (auto& b : s.blocks) std::free(b.first);
    s.blocks.clear();
    s.strings.clear();
    shell_detail::suitesReset();
}

void shellOffer(HostVersion v) {
    // The suite tables are the same for every version; only the versions offered differ. CS6 gets
    // Unicode String 7 and Plug-ins 4, CC17_0 gets 8 and 4, and any other version gets 8 and 6.
    const bool cs6 = v == HostVersion::CS6;
    offerSuite(kSPBlocksSuite, 2, &kBlocks);
    offerSuite(kAIUnicodeStringSuite, cs6 ? 7 : 8, &kUnicodeString);
    offerSuite(kSPPluginsSuite, (cs6 || v == HostVersion::CC17_0) ? 4 : 6, &kPlugins);
    shell_detail::suitesOffer(v);
}

}  // namespace qxh
