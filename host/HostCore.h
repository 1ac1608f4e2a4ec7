// The simulated host's common core: which host generation it plays, the
// suites it offers, and what tests need to watch it (call log, fault
// injection, open-handle counters, misuse log).
//
// Suite functions are plain C function pointers without a context argument,
// so the host's state is process-wide, as a real host's is for its plug-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/AITypes.h"

namespace qxh {

enum class HostVersion { CS6, CC17_0, CC17_1, CC2014, CC2014_1, CC2015 };

// "CS6", "CC17.0", "CC17.1", "CC2014", "CC2014.1", "CC2015"
const char* versionName(HostVersion v);
std::optional<HostVersion> parseVersion(const std::string& name);
// The host generation this build's plug-in targets.
HostVersion buildVersion();
// Whether a host of this generation can run in this build (same real width).
bool versionRunsInThisBuild(HostVersion v);

// ---- suites ----------------------------------------------------------------
struct OfferedSuite {
    std::string name;
    ai::int32 version;
    const void* table;
    int refs = 0;  // acquisitions not yet released
};

// Adds a suite to what the basic suite hands out in this session.
void offerSuite(const char* name, ai::int32 version, const void* table);
// The offered suite of that name and version, or null.
OfferedSuite* findSuite(const char* name, ai::int32 version);
std::vector<OfferedSuite>& offeredSuites();

// ---- test support ----------------------------------------------------------
struct Call {
    std::string fn;  // "Suite.Function", e.g. "Art.Duplicate"
    ASErr result;    // 0, or the injected code
    std::string detail = {};  // what the call was about, where the host says (e.g. "AI Art Suite 17")
};

struct Faults {
    // Fail the n-th call (1-based, counted from now) of a function.
    void failNth(const std::string& fn, int n, ASErr code = kFaultInjectedErr);
    // Fail every call of a function from now on.
    void failAlways(const std::string& fn, ASErr code = kFaultInjectedErr);
    // Refuse a whole suite, or one version of it, at acquisition.
    void refuseSuite(const std::string& name);
    void refuseSuiteVersion(const std::string& name, ai::int32 version);
    void clear();

    // Used by the host itself; costs one test when no fault is armed.
    ASErr check(const char* fn);
    bool suiteRefused(const std::string& name, ai::int32 version) const;
    int injected = 0;  // how many calls were failed on purpose

private:
    struct Rule {
        std::string fn;
        int remaining;  // calls still to let through; -1: fail always
        ASErr code;
    };
    std::vector<Rule> rules_;
    std::vector<std::pair<std::string, ai::int32>> refused_;  // version -1: every version
};

struct Misuse {
    std::string fn;
    std::string what;
};

// Everything a test may want to look at or change.
struct Watch {
    bool logCalls = false;  // see setCallLog
    std::vector<Call> calls;
    Faults faults;
    std::vector<Misuse> misuse;
    // Open host objects by kind: "block", "spblock", "string", "iterator",
    // "selection", "list", "filter", "context", "access", "dc".
    std::map<std::string, int, std::less<>> open;

    void clearLog() { calls.clear(); }
    // Names of the logged calls, in order, whose name starts with `prefix`.
    std::vector<std::string> callNames(const std::string& prefix = "") const;
    int countCalls(const std::string& fn) const;
};

Watch& watch();

// Turns the call log on or off for this session and the ones after it. It
// starts off: it grows with every call, so tests that read it and
// `qxhost --log` turn it on.
void setCallLog(bool on);

// The first thing every host function does: logs the call and answers the
// injected fault, if any (the caller then returns it, changing nothing).
ASErr gate(const char* fn, std::string detail = {});

// Records a misuse (a disposed handle, a released iterator) and answers the
// code the host returns for it.
ASErr misuse(const char* fn, const std::string& what);

void countOpen(const char* kind, int delta);

// ---- session ---------------------------------------------------------------
// Starts a fresh host of a generation: no plug-in, an empty document, the
// generation's suites, a clean watch. Registered modules reset their state.
void startSession(HostVersion v);
HostVersion sessionVersion();

// Host modules register a reset hook (clears their state) and an offer hook
// (offers their suites for a generation); startSession calls them in order.
void registerModule(const char* name, std::function<void()> reset,
                    std::function<void(HostVersion)> offer);

// Host reals cross into shared records rounded once to the build's AIReal.
inline AIReal toReal(double x) { return static_cast<AIReal>(x); }

}  // namespace qxh
