// The modal alert through which the debug read-outs show their text. Inside
// a bracket the shell already holds both suites; outside one the alert takes
// them for the moment.
#include "Shell.h"

namespace {

// Acquires a suite that is not held; answers whether this call acquired it.
template <class Suite>
bool AcquireIfMissing(Suite*& global, const char* name, ai::int32 version) {
    if (global || !gsSPBasic) return false;
    const void* suite = nullptr;
    if (gsSPBasic->AcquireSuite(name, version, &suite) != kNoErr || !suite) return false;
    global = static_cast<Suite*>(const_cast<void*>(suite));
    return true;
}

template <class Suite>
void ReleaseIfOwned(bool owned, Suite*& global, const char* name, ai::int32 version) {
    if (!owned) return;
    gsSPBasic->ReleaseSuite(name, version);
    global = nullptr;
}

}  // namespace

void PluginAlert(const char* text) {
    const bool ownUser = AcquireIfMissing(sAIUser, kAIUserSuite, kQxUserSuiteVersion);
    const bool ownString =
        AcquireIfMissing(sAIUnicodeString, kAIUnicodeStringSuite, kQxUnicodeStringSuiteVersion);
    auto release = [&] {
        ReleaseIfOwned(ownUser, sAIUser, kAIUserSuite, kQxUserSuiteVersion);
        ReleaseIfOwned(ownString, sAIUnicodeString, kAIUnicodeStringSuite,
                       kQxUnicodeStringSuiteVersion);
    };
    try {
        // Without either suite there is nothing to show the text with.
        if (sAIUser && sAIUnicodeString) {
            const ai::UnicodeString message(text);
            sAIUser->MessageAlert(message);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
}
