// A basic suite for tests that passes every call on to the simulated host's
// and records which suites were acquired and released, by name and version.
// Hooks let a test substitute a suite table or act inside a string compare.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "sdk/SPBasic.h"

namespace qxt {

struct SuiteEvent {
    std::string op;  // "acquire" or "release"
    std::string name;
    ai::int32 version;
    ASErr result;

    bool operator==(const SuiteEvent& o) const {
        return op == o.op && name == o.name && version == o.version && result == o.result;
    }
};

inline std::vector<SuiteEvent>& suiteEvents() {
    static std::vector<SuiteEvent> events;
    return events;
}

// Called with both strings before every compare; may throw.
inline std::function<void(const char*, const char*)>& isEqualHook() {
    static std::function<void(const char*, const char*)> hook;
    return hook;
}

// Asked before every successful acquisition; a non-null answer is handed to
// the plug-in in place of the host's table.
inline std::function<const void*(const char*, ai::int32)>& suiteOverride() {
    static std::function<const void*(const char*, ai::int32)> hook;
    return hook;
}

// Fills every block the host hands out with this byte before the plug-in sees it.
inline int& blockFill() {
    static int fill = -1;
    return fill;
}

inline SPBasicSuite* recordingBasic() {
    static SPBasicSuite suite = {
        [](const char* name, ai::int32 version, const void** out) -> SPErr {
            SPErr e = qxh::basicSuite()->AcquireSuite(name, version, out);
            suiteEvents().push_back(SuiteEvent{"acquire", name, version, e});
            if (e == kNoErr && suiteOverride())
                if (const void* table = suiteOverride()(name, version)) *out = table;
            return e;
        },
        [](const char* name, ai::int32 version) -> SPErr {
            SPErr e = qxh::basicSuite()->ReleaseSuite(name, version);
            suiteEvents().push_back(SuiteEvent{"release", name, version, e});
            return e;
        },
        [](const char* a, const char* b) -> SPBoolean {
            if (isEqualHook()) isEqualHook()(a, b);
            return qxh::basicSuite()->IsEqual(a, b);
        },
        [](size_t size, void** block) -> SPErr {
            SPErr e = qxh::basicSuite()->AllocateBlock(size, block);
            if (e == kNoErr && blockFill() >= 0) std::memset(*block, blockFill(), size);
            return e;
        },
        [](void* block) { return qxh::basicSuite()->FreeBlock(block); },
        [](void* block, size_t size, void** out) {
            return qxh::basicSuite()->ReallocateBlock(block, size, out);
        },
        []() { return qxh::basicSuite()->Undefined(); },
    };
    return &suite;
}

// Clears the records and hooks.
inline void resetRecording() {
    suiteEvents().clear();
    isEqualHook() = nullptr;
    suiteOverride() = nullptr;
    blockFill() = -1;
}

// The acquisitions (or releases) recorded, as "name version" strings.
inline std::vector<std::string> suiteCalls(const std::string& op) {
    std::vector<std::string> out;
    for (const SuiteEvent& e : suiteEvents())
        if (e.op == op) out.push_back(e.name + " " + std::to_string(e.version));
    return out;
}

// Whether every offered suite has been released as often as it was acquired.
inline bool noSuiteHeld() {
    for (const qxh::OfferedSuite& s : qxh::offeredSuites())
        if (s.refs != 0) return false;
    return true;
}

}  // namespace qxt
