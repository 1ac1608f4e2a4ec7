// The host panel's life: created when the host has started, shown and hidden
// from the menu item, removed at the host's shut-down.
#pragma once

#include "../sdk/SPBasic.h"

ASErr PanelAdd();     // 0 when the panel and its widgets exist
ASErr PanelRemove();  // the destroy's code; 0 when there was no panel
bool PanelIsVisible();
void PanelShowHide();
// Registers "AI UI Brightness Changed Notifier" into g->notifierUIBrightness.
ASErr PanelSetUIThemeNotifier(SPInterfaceMessage* message);
ASErr PanelChangeUITheme();  // the brightness notification's handler
