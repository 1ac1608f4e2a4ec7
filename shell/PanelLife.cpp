#include "PanelLife.h"

#include "Shell.h"

ASErr PanelSetUIThemeNotifier(SPInterfaceMessage* message) {
    if (!sAINotifier || !g) return kCantHappenErr;
    return sAINotifier->AddNotifier(message->d.self, "Quiltrix", kAIUIBrightnessChangedNotifier,
                                    &g->notifierUIBrightness);
}

// The panel arrives with the panel work; until then there is none.
ASErr PanelAdd() { return kNoErr; }
ASErr PanelRemove() { return kNoErr; }
bool PanelIsVisible() { return false; }
void PanelShowHide() {}
ASErr PanelChangeUITheme() { return kNoErr; }
