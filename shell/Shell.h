// The plug-in's entry point, its globals, and the shell's suite bracket.
#pragma once

#include "../sdk/QxExport.h"
#include "../sdk/SPBasic.h"
#include "../sdk/ShellSuites.h"
#include "SuiteTable.h"

// The globals block: six pointer-size words that the host keeps for the
// plug-in while it is unloaded. Allocated at start-up, freed at shut-down.
struct Globals {
    AINotifierHandle notifierStarted;       // "AI Application Started Notifier"
    AINotifierHandle notifierShutdown;      // "AI Application Shutdown Notifier"
    AINotifierHandle notifierUIBrightness;  // "AI UI Brightness Changed Notifier"
    AIPanelRef panel;                       // the tool panel, null while it does not exist
    AIMenuItemHandle menuItem;              // the "Quiltrix" item in "Tool Palettes"
    WNDPROC oldWndProc;                     // the panel window's procedure before ours
};
static_assert(sizeof(Globals) == 6 * sizeof(void*), "the host keeps six words");

// The User and Panel suites changed their layouts between host generations.
#if QX_BUILD <= QX_BUILD_CC17_0
typedef AIUserSuite10 AIUserSuite;  // versions 10 (CS6) and 11 (CC 17.0) share it
#else
typedef AIUserSuite12 AIUserSuite;
#endif
#if QX_BUILD == QX_BUILD_CS6
typedef AIPanelSuite1 AIPanelSuite;
#elif QX_BUILD <= QX_BUILD_CC17_1
typedef AIPanelSuite2_CC17 AIPanelSuite;
#else
typedef AIPanelSuite2_CC2014 AIPanelSuite;
#endif

// Versions of the two suites PluginAlert may acquire on its own.
constexpr ai::int32 kQxUserSuiteVersion =
    QX_BUILD == QX_BUILD_CS6 ? 10 : QX_BUILD == QX_BUILD_CC17_0 ? 11 : 12;
constexpr ai::int32 kQxUnicodeStringSuiteVersion = QX_BUILD == QX_BUILD_CS6 ? 7 : 8;

// The plug-in's name: its menu item's title, its notifiers' name, and its
// panel's id and title.
constexpr const char* kQxName = "Quiltrix";

extern SPBasicSuite* gsSPBasic;  // the basic suite of the latest message
extern SPPluginRef gPluginRef;   // the plug-in reference of the latest message
extern Globals* g;               // the globals block, null before start-up and after shut-down
extern ai::uint16 gAcquireCount; // nesting depth of the shell's suite bracket

// The shell's suites: null while not held. sSPBlocks and sAIUnicodeString are
// declared with the SDK wrappers that sit on them.
extern AINotifierSuite* sAINotifier;
extern AIMenuSuite* sAIMenu;
extern AIUserSuite* sAIUser;
extern SPPluginsSuite* sSPPlugins;
extern AIAppContextSuite* sAIAppContext;
extern SPAccessSuite* sSPAccess;
extern AIDataFilterSuite* sAIDataFilter;
extern AIPanelSuite* sAIPanel;
extern AIUIThemeSuite* sAIUITheme;

extern const SSuiteInit gSuites[];
extern const unsigned int gSuitesCount;  // 9

extern "C" QX_EXPORT ASErr PluginMain(const char* caller, const char* selector, void* message);

// Opens the shell's suite bracket: only the outermost opening reaches the
// host. The count is raised even on failure, so every call is closed by
// ReleaseSuites.
ASErr AcquireSuites();
// Closes it; the outermost closing releases what is held.
ASErr ReleaseSuites();
// Releases the held rows of one table, stopping at the first failure.
ASErr _ReleaseSuites(const SSuiteInit* table, unsigned int count);

// The depths of the shell's and the operations' suite brackets where the host
// called in (the entry point, the panel window, a panel command). After an
// exception, CloseDown closes what code below opened and could not close.
struct SBracketDepths {
    ai::uint16 shell;
    ai::int32 operations;
    void CloseDown() const;
};
SBracketDepths BracketDepthsNow();

// Shows the text in the host's modal alert, acquiring the two suites it needs
// for the moment when no bracket holds them.
void PluginAlert(const char* text);
