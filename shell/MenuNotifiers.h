// The menu item that shows and hides the panel, and the notifiers that create
// and remove it.
#pragma once

#include "../sdk/SPBasic.h"
#include "../sdk/ShellSuites.h"

// Keeps the plug-in loaded while the panel lives; null while none is held.
extern SPAccessRef gPluginAccess;

// Start-up: the item "Quiltrix" in "Tool Palettes" (unchecked) and the three notifiers.
ASErr AddMenu(SPInterfaceMessage* message);
ASErr AddNotifiers(SPInterfaceMessage* message);

// Host messages passed on by PluginMain.
ASErr GoNotifier(AINotifierMessage* message);
ASErr GoMenuItem(AIMenuMessage* message);
ASErr UpdateMenuItem(AIMenuMessage* message);
