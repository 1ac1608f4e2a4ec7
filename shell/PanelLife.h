// The host panel's life: created when the host has started, shown and hidden
// from the menu item, removed at the host's shut-down; and its icon, which
// each host generation takes differently.
#pragma once

#include "../sdk/QxBuild.h"
#include "../sdk/SPBasic.h"

// Creates the panel and its widgets and gives it its icon; 0 when the panel
// and its widgets exist (also when they existed already). A failed icon is
// silent.
ASErr PanelAdd();
ASErr PanelRemove();  // the destroy's code; 0 when there was no panel
bool PanelIsVisible();  // false without a panel
void PanelShowHide();   // nothing without a panel
// Registers "AI UI Brightness Changed Notifier" into g->notifierUIBrightness.
ASErr PanelSetUIThemeNotifier(SPInterfaceMessage* message);
// The brightness notification's handler: CC 2014 and CC 2014.1 give the panel
// the icon for a new brightness; the other builds answer 0.
ASErr PanelChangeUITheme();

#if QX_BUILD == QX_BUILD_CC2014 || QX_BUILD == QX_BUILD_CC2014_1
extern ai::int32 gLastUIThemeValue;  // brightness last given to the panel; -1 at load
#endif
