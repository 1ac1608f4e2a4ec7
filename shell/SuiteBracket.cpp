// The shell's suite bracket: the nine shell suites and the panel's two,
// acquired by the outermost opening and released by the outermost closing.
#include "../mesh/Suites.h"
#include "../panel/PanelSuites.h"
#include "Shell.h"

SPBasicSuite* gsSPBasic = nullptr;
SPPluginRef gPluginRef = nullptr;
Globals* g = nullptr;
ai::uint16 gAcquireCount = 0;

AINotifierSuite* sAINotifier = nullptr;
AIMenuSuite* sAIMenu = nullptr;
AIUserSuite* sAIUser = nullptr;
SPPluginsSuite* sSPPlugins = nullptr;
AIAppContextSuite* sAIAppContext = nullptr;
SPAccessSuite* sSPAccess = nullptr;
AIDataFilterSuite* sAIDataFilter = nullptr;
AIPanelSuite* sAIPanel = nullptr;
AIUIThemeSuite* sAIUITheme = nullptr;

namespace {

// The version a row requests in this build: CS6, CC 17.0, and every later host.
constexpr ai::int32 ByBuild(ai::int32 cs6, ai::int32 cc17_0, ai::int32 later) {
    return QX_BUILD == QX_BUILD_CS6 ? cs6 : QX_BUILD == QX_BUILD_CC17_0 ? cc17_0 : later;
}

// Acquires the rows in order; the first refusal ends the walk.
ASErr AcquireTable(const SSuiteInit* table, unsigned int count) {
    for (unsigned int k = 0; k < count; ++k) {
        const SSuiteInit& row = table[k];
        if (!row.suite) continue;
        ASErr e = gsSPBasic->AcquireSuite(row.name, row.version, SuiteSlot(row));
        if (e != kNoErr) return e;
    }
    return kNoErr;
}

}  // namespace

const SSuiteInit gSuites[] = {
    {kAINotifierSuite, ByBuild(3, 4, 4), &sAINotifier},
    {kSPBlocksSuite, 2, &sSPBlocks},
    {kAIUnicodeStringSuite, ByBuild(7, 8, 8), &sAIUnicodeString},
    {kAIMenuSuite, ByBuild(10, 11, 11), &sAIMenu},
    {kAIUserSuite, kQxUserSuiteVersion, &sAIUser},
    {kSPPluginsSuite, ByBuild(4, 4, 6), &sSPPlugins},
    {kAIAppContextSuite, ByBuild(6, 7, 7), &sAIAppContext},
    {kSPAccessSuite, 3, &sSPAccess},
    {kAIDataFilterSuite, ByBuild(7, 8, 8), &sAIDataFilter},
};
const unsigned int gSuitesCount = sizeof(gSuites) / sizeof(gSuites[0]);

ASErr AcquireSuites() {
    if (gAcquireCount != 0) {
        ++gAcquireCount;
        return kNoErr;
    }
    gAcquireCount = 1;
    if (!gsSPBasic) return kCantHappenErr;
    ASErr e = AcquireTable(gSuites, gSuitesCount);
    if (e == kNoErr) {
        const SSuiteInit* panelTable = nullptr;
        unsigned int panelCount = 0;
        PanelGetSuites(&panelTable, &panelCount);
        e = AcquireTable(panelTable, panelCount);
    }
    return e;
}

ASErr _ReleaseSuites(const SSuiteInit* table, unsigned int count) {
    for (unsigned int k = 0; k < count; ++k) {
        const SSuiteInit& row = table[k];
        if (!row.suite || !*SuiteSlot(row)) continue;
        if (!gsSPBasic) return kCantHappenErr;
        ASErr e = gsSPBasic->ReleaseSuite(row.name, row.version);
        if (e != kNoErr) return e;  // the global stays: the suite is still held
        *SuiteSlot(row) = nullptr;
    }
    return kNoErr;
}

ASErr ReleaseSuites() {
    // A close without an open changes nothing (the count must not wrap).
    if (gAcquireCount == 0) return kNoErr;
    if (gAcquireCount != 1) {
        --gAcquireCount;
        return kNoErr;
    }
    // A failure in one table does not keep the other's suites held.
    ASErr first = _ReleaseSuites(gSuites, gSuitesCount);
    const SSuiteInit* panelTable = nullptr;
    unsigned int panelCount = 0;
    PanelGetSuites(&panelTable, &panelCount);
    ASErr panel = _ReleaseSuites(panelTable, panelCount);
    --gAcquireCount;
    return first != kNoErr ? first : panel;
}

SBracketDepths BracketDepthsNow() { return SBracketDepths{gAcquireCount, qx::s::sAcquireCount}; }

void SBracketDepths::CloseDown() const {
    while (gAcquireCount > shell) ReleaseSuites();
    while (qx::s::sAcquireCount > operations) qx::s::ReleaseSuites();
}
