/*
 * Holds the simulated host's process-wide state in one Core that is built on first use: the
 * session's generation, offered suites, the watch and the registered modules. Every host function
 * passes through gate, which asks Faults::check for an armed fault and logs the call when logging
 * is on. startSession rebuilds the state: it registers the shell and document modules once, clears
 * the suites and the watch, and runs every module's reset before any module's offer. Pointers from
 * findSuite point into the suites vector, so they stay valid only until the next offerSuite or
 * startSession.
 */
#include "host/HostCore.h"

#include <cstring>

#include "sdk/QxBuild.h"
#include "host/Modules.h"

namespace qxh {

namespace {

struct Module {
    std::string name;
    std::function<void()> reset;
    std::function<void(HostVersion)> offer;
};

// logCalls outlives sessions, while watch is replaced by each startSession.
struct Core {
    HostVersion version = buildVersion();
    std::vector<OfferedSuite> suites;
    Watch watch;
    bool logCalls = false;  // what each new session's watch starts with
    std::vector<Module> modules;
};

// A function-local static is built on first call, so it exists before any host function uses it,
// whatever the static initialisation order.
Core& core() {
    static Core c;
    return c;
}

// One table serves both directions, so every name stays paired with its version. Unknown input
// gives "?" or nullopt.
const struct {
    HostVersion v;
    const char* name;
} kVersionNames[] = {
    {HostVersion::CS6, "CS6"},         {HostVersion::CC17_0, "CC17.0"},
    {HostVersion::CC17_1, "CC17.1"},   {HostVersion::CC2014, "CC2014"},
    {HostVersion::CC2014_1, "CC2014.1"}, {HostVersion::CC2015, "CC2015"},
};

}  // namespace

const char* versionName(HostVersion v) {
    for (const auto& n : kVersionNames)
        if (n.v == v) return n.name;
    return "?";
}

std::optional<HostVersion> parseVersion(const std::string& name) {
    for (const auto& n : kVersionNames)
        if (name == n.name) return n.v;
    return std::nullopt;
}

// The enum follows build order: if QX_BUILD is QX_BUILD_CS6 + 3, the generation is CC2014.
HostVersion buildVersion() {
    return static_cast<HostVersion>(QX_BUILD - QX_BUILD_CS6);
}

// CS6 runs only in float builds, and every later generation only in builds where QX_REAL_IS_FLOAT
// is false.
bool versionRunsInThisBuild(HostVersion v) {
    return (v == HostVersion::CS6) == bool(QX_REAL_IS_FLOAT);
}

void offerSuite(const char* name, ai::int32 version, const void* table) {
    core().suites.push_back(OfferedSuite{name, version, table, 0});
}

// If a name and version were offered twice, the first offer wins.
OfferedSuite* findSuite(const char* name, ai::int32 version) {
    for (auto& s : core().suites)
        if (s.version == version && s.name == name) return &s;
    return nullptr;
}

std::vector<OfferedSuite>& offeredSuites() { return core().suites; }

// ---- faults ----------------------------------------------------------------
void Faults::failNth(const std::string& fn, int n, ASErr code) {
    // n is stored as the count of calls still to let through. With n = 3, two calls pass, the
    // third fails and the rule is removed.
    rules_.push_back(Rule{fn, n - 1, code});
}

void Faults::failAlways(const std::string& fn, ASErr code) { rules_.push_back(Rule{fn, -1, code}); }

void Faults::refuseSuite(const std::string& name) { refused_.emplace_back(name, -1); }

void Faults::refuseSuiteVersion(const std::string& name, ai::int32 version) {
    refused_.emplace_back(name, version);
}

void Faults::clear() {
    rules_.clear();
    refused_.clear();
    injected = 0;
}

// Every matching rule with calls left counts down on the same call, and the loop goes on. The
// first matching rule at 0 or -1 answers. Erasing is followed by an immediate return, so the
// invalid iterator is never used.
ASErr Faults::check(const char* fn) {
    if (rules_.empty()) return kNoErr;
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (it->fn != fn) continue;
        if (it->remaining < 0) {
            ++injected;
            return it->code;
        }
        if (it->remaining == 0) {
            ASErr code = it->code;
            rules_.erase(it);
            ++injected;
            return code;
        }
        --it->remaining;
    }
    return kNoErr;
}

bool Faults::suiteRefused(const std::string& name, ai::int32 version) const {
    for (const auto& r : refused_)
        if (r.first == name && (r.second == -1 || r.second == version)) return true;
    return false;
}

// An empty prefix matches every logged call.
std::vector<std::string> Watch::callNames(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.fn.compare(0, prefix.size(), prefix) == 0) out.push_back(c.fn);
    return out;
}

int Watch::countCalls(const std::string& fn) const {
    int n = 0;
    for (const auto& c : calls)
        if (c.fn == fn) ++n;
    return n;
}

Watch& watch() { return core().watch; }

// Sets both the default for later sessions and the current session's watch.
void setCallLog(bool on) {
    core().logCalls = on;
    core().watch.logCalls = on;
}

// Faults are checked even with logging off. The logged result is the injected code, or 0.
ASErr gate(const char* fn, std::string detail) {
    Watch& w = core().watch;
    ASErr e = w.faults.check(fn);
    if (w.logCalls) w.calls.push_back(Call{fn, e, std::move(detail)});
    return e;
}

ASErr misuse(const char* fn, const std::string& what) {
    core().watch.misuse.push_back(Misuse{fn, what});
    return kCantHappenErr;
}

// std::less<> lets find take the C string directly. An unknown kind starts at 0, and delta may be
// negative.
void countOpen(const char* kind, int delta) {
    auto& open = core().watch.open;
    auto it = open.find(kind);  // no string made once the kind is known
    if (it == open.end()) it = open.emplace(kind, 0).first;
    it->second += delta;
}

// Registering a name again replaces its hooks but keeps its place in the order.
void registerModule(const char* name, std::function<void()> reset,
                    std::function<void(HostVersion)> offer) {
    for (auto& m : core().modules)
        if (m.name == name) {
            m.reset = std::move(reset);
            m.offer = std::move(offer);
            return;
        }
    core().modules.push_back(Module{name, std::move(reset), std::move(offer)});
}

void startSession(HostVersion v) {
    Core& c = core();
    // Runs once per process, so shell and then document are always the first two modules in the
    // order.
    static const bool registered = [] {
        registerModule("shell", shellReset, shellOffer);
        registerModule("document", documentReset, documentOffer);
        return true;
    }();
    (void)registered;
    c.version = v;
    c.suites.clear();
    c.watch = Watch{};
    c.watch.logCalls = c.logCalls;
    // All resets finish before any offer, so every offer sees every module already cleared.
    for (auto& m : c.modules)
        if (m.reset) m.reset();
    for (auto& m : c.modules)
        if (m.offer) m.offer(v);
}

HostVersion sessionVersion() { return core().version; }

}  // namespace qxh
