// Runs under Wine: loads each Windows DLL with the real loader, finds its
// resources the way the host does (FindResource by the listed type and name),
// and sends its entry point "SP Interface"/"About" through a basic suite that
// records the shell's suite bracket.
//   qx_wine_smoke.exe LIST BUILD_DIR FLAVOUR...
// (BUILD_DIR: build/windows, as a Windows path such as Z:/.../build/windows)
// Prints one line per failed check and "wine: N passed, N failed", counting
// cases (groups of checks) per DLL: loading, resources, the entry point, a
// refused suite, unloading.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../sdk/SPBasic.h"
#include "../tests/ResourceList.h"

namespace {

// Checks are grouped in cases, counted like test cases: a case passes when
// all its checks do.
int gPassed = 0;
int gFailed = 0;
int gChecks = 0;
bool gCaseOpen = false;
bool gCaseFailed = false;

void EndCase() {
    if (!gCaseOpen) return;
    ++(gCaseFailed ? gFailed : gPassed);
    gCaseOpen = false;
}

void Case() {
    EndCase();
    gCaseOpen = true;
    gCaseFailed = false;
}

void Check(bool ok, const std::string& what) {
    if (!gCaseOpen) Case();
    ++gChecks;
    if (!ok) {
        gCaseFailed = true;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// The shell's suites in bracket order, with the version each build asks for
// (CS6, CC 17.0, later builds).
struct Row {
    const char* name;
    int cs6, cc17_0, later;
};
const Row kShellSuites[] = {
    {"AI Notifier Suite", 3, 4, 4},       {"SP Blocks Suite", 2, 2, 2},
    {"AI Unicode String Suite", 7, 8, 8}, {"AI Menu Suite", 10, 11, 11},
    {"AI User Suite", 10, 11, 12},        {"SP Plug-ins Suite", 4, 4, 6},
    {"AI Context Suite", 6, 7, 7},        {"SP Access Suite", 3, 3, 3},
    {"AI Data Filter Suite", 7, 8, 8},    {"AI Panel Suite", 1, 2, 2},
    {"AI User Interface Theme Suite", 1, 2, 2},
};
constexpr int kShellSuiteCount = sizeof(kShellSuites) / sizeof(kShellSuites[0]);

int VersionFor(const Row& r, const std::string& flavour) {
    return flavour == "CS6" ? r.cs6 : flavour == "CC17.0" ? r.cc17_0 : r.later;
}

// The basic suite: grants every suite as a table of null functions (the
// "About" message calls none) unless told to refuse the n-th acquisition.
std::vector<std::string> gAcquired, gReleased;
int gRefuseAt = -1;  // 0-based acquisition to refuse; -1: none
const SPErr kRefused = 0x53214664;
void* gSuiteTable[256];

SPErr Acquire(const char* name, ai::int32 version, const void** suite) {
    if (int(gAcquired.size()) == gRefuseAt) return kRefused;
    gAcquired.push_back(std::string(name) + " " + std::to_string(version));
    *suite = gSuiteTable;
    return 0;
}
SPErr Release(const char* name, ai::int32 version) {
    gReleased.push_back(std::string(name) + " " + std::to_string(version));
    return 0;
}
SPBoolean IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
SPErr Allocate(size_t, void**) { return kRefused; }
SPErr Free(void*) { return 0; }
SPErr Reallocate(void*, size_t, void**) { return kRefused; }
SPErr Undefined() { return kRefused; }
SPBasicSuite gBasic = {Acquire, Release, IsEqual, Allocate, Free, Reallocate, Undefined};

std::vector<std::string> Expected(const std::string& flavour, int count) {
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k)
        out.push_back(std::string(kShellSuites[k].name) + " " +
                      std::to_string(VersionFor(kShellSuites[k], flavour)));
    return out;
}

void CheckDll(const std::string& list, const std::string& buildDir, const std::string& flavour) {
    const std::string tag = flavour + ": ";
    const std::string path = buildDir + "/" + flavour + "/Quiltrix_" + flavour + "_x64.aip";
    Case();  // loading
    HMODULE dll = LoadLibraryA(path.c_str());
    Check(dll != nullptr, tag + "LoadLibrary " + path + " (error " + std::to_string(GetLastError()) + ")");
    if (!dll) return;

    Case();  // resources
    for (const qxcheck::Listed& l : qxcheck::ReadResourceList(list, flavour, buildDir + "/" + flavour + "/resources")) {
        const std::string what = tag + "resource " + l.type + " " + l.name;
        HRSRC found = l.id != 0 ? FindResourceA(dll, MAKEINTRESOURCEA(l.id), l.type.c_str())
                                : FindResourceA(dll, l.name.c_str(), l.type.c_str());
        Check(found != nullptr, what + " found");
        if (!found) continue;
        const DWORD size = SizeofResource(dll, found);
        const void* bytes = LockResource(LoadResource(dll, found));
        if (l.type == "PiPL") {
            Check(bytes && size == 104, what + ": 104 bytes");
        } else {
            const std::vector<unsigned char> want = qxcheck::ReadBytes(l.file);
            Check(bytes && size == want.size() && std::memcmp(bytes, want.data(), size) == 0,
                  what + ": the file's bytes");
        }
    }

    Case();  // the entry point
    auto entry = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(dll, "PluginMain")));
    Check(entry != nullptr, tag + "PluginMain exported");
    if (entry) {
        SPInterfaceMessage message = {};
        message.d.SPCheck = kSPValidSPMessageData;
        message.d.basic = &gBasic;

        // "About": one bracket of all eleven suites around nothing.
        gAcquired.clear();
        gReleased.clear();
        gRefuseAt = -1;
        const ASErr about = entry("SP Interface", "About", &message);
        Check(about == 0, tag + "About answers 0");
        Check(gAcquired == Expected(flavour, kShellSuiteCount), tag + "About acquires the eleven suites");
        Check(gReleased == gAcquired, tag + "About releases them in the same order");

        // A host without the fifth suite: the message answers its code and
        // the four acquired are released.
        Case();
        gAcquired.clear();
        gReleased.clear();
        gRefuseAt = 4;
        const ASErr refused = entry("SP Interface", "About", &message);
        Check(refused == kRefused, tag + "a missing suite's code is the answer");
        Check(gReleased == Expected(flavour, 4), tag + "the suites acquired before it are released");
    }
    Case();  // unloading
    Check(FreeLibrary(dll) != 0, tag + "FreeLibrary");
    EndCase();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::printf("usage: %s LIST BUILD_DIR FLAVOUR...\n", argv[0]);
        return 2;
    }
    for (int k = 3; k < argc; ++k) {
        try {
            CheckDll(argv[1], argv[2], argv[k]);
        } catch (const std::exception& e) {
            Check(false, std::string(argv[k]) + ": " + e.what());
        }
        EndCase();
    }
    std::printf("wine: %d checks\n", gChecks);
    std::printf("wine: %d passed, %d failed\n", gPassed, gFailed);
    return gFailed == 0 ? 0 : 1;
}
