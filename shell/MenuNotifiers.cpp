#include "MenuNotifiers.h"

#include "PanelLife.h"
#include "Shell.h"

SPAccessRef gPluginAccess = nullptr;

namespace {
const char* const kQxName = "Quiltrix";  // menu title and notifier name
const char* const kQxMenuGroup = "Tool Palettes";
}  // namespace

ASErr AddMenu(SPInterfaceMessage* message) {
    if (!sAIMenu || !g) return kCantHappenErr;
    // Building the title may throw; PluginMain answers start-up then.
    AIPlatformAddMenuItemDataUS data{kQxMenuGroup, ai::UnicodeString(kQxName)};
    return sAIMenu->AddMenuItem(message->d.self, nullptr, &data, 1, &g->menuItem);
}

ASErr AddNotifiers(SPInterfaceMessage* message) {
    if (!sAINotifier || !g) return kCantHappenErr;
    // The panel can live without these two; only the brightness one is answered.
    sAINotifier->AddNotifier(message->d.self, kQxName, kAIApplicationStartedNotifier,
                             &g->notifierStarted);
    sAINotifier->AddNotifier(message->d.self, kQxName, kAIApplicationShutdownNotifier,
                             &g->notifierShutdown);
    return PanelSetUIThemeNotifier(message);
}

// The panel arrives with the panel work; until then the notifications and
// the menu item answer 0 and do nothing.
ASErr GoNotifier(AINotifierMessage*) { return kNoErr; }
ASErr GoMenuItem(AIMenuMessage*) { return kNoErr; }
ASErr UpdateMenuItem(AIMenuMessage*) { return kNoErr; }
