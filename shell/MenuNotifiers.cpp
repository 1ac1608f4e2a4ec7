#include "MenuNotifiers.h"

#include "PanelLife.h"
#include "Shell.h"

SPAccessRef gPluginAccess = nullptr;

namespace {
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

ASErr GoNotifier(AINotifierMessage* message) {
    // After shut-down, or when start-up could not allocate the globals,
    // nothing is registered to match.
    if (!g || !message) return kNoErr;
    const AINotifierHandle n = message->notifier;
    if (!n) return kNoErr;  // a word whose registration failed is null too
    ASErr answer = kNoErr;
    if (n == g->notifierStarted) {
        answer = PanelAdd();
        // One reference keeps the plug-in loaded, however often the host starts.
        if (answer == kNoErr && !gPluginAccess && sSPAccess)
            sSPAccess->AcquirePlugin(gPluginRef, &gPluginAccess);
    }
    if (n == g->notifierShutdown) {
        answer = PanelRemove();
        // Given back once, and only when one was taken.
        if (gPluginAccess && sSPAccess) {
            sSPAccess->ReleasePlugin(gPluginAccess);
            gPluginAccess = nullptr;
        }
    }
    if (n == g->notifierUIBrightness) return PanelChangeUITheme();
    return answer;
}

namespace {
// Whether a menu message is about our item.
bool IsOurItem(const AIMenuMessage* message) {
    return g && message && message->menuItem && message->menuItem == g->menuItem;
}
}  // namespace

ASErr GoMenuItem(AIMenuMessage* message) {
    if (IsOurItem(message)) PanelShowHide();
    return kNoErr;
}

ASErr UpdateMenuItem(AIMenuMessage* message) {
    if (!IsOurItem(message) || !sAIMenu) return kNoErr;
    return sAIMenu->CheckItem(g->menuItem, PanelIsVisible() ? 1 : 0);
}
