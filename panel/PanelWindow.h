// The tool panel drawn into the host's panel window: 37 push buttons, two
// check boxes and a tooltip area. AddWidgets builds them and subclasses the
// window; RemoveWidgets gives the window its procedure back and destroys it.
#pragma once

#include "../sdk/AITypes.h"
#include "../win/QxWindows.h"

// Builds the widgets, takes the panel's window from the host and installs
// NewWindowProc; the host's code of the get-window call.
ASErr AddWidgets();
// Restores the window's procedure and destroys the window; the get-window
// call's code (0 when there is no panel).
ASErr RemoveWidgets();
// Puts the panel window's previous procedure back when ours is installed, so
// that nothing of the plug-in runs in the window from then on. Used before
// the globals block goes away.
void RestorePanelWindowProc();
// Repaints the back buffer in the host's interface colour. Nothing calls it:
// the panel keeps its own grey whatever the theme.
ASErr WidgetsChangeUITheme();

// The panel's own messages: paint, print, mouse move, left button down and
// up, mouse leave. True when handled; never writes `result`.
bool PanelWindowProc(LRESULT& result, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure installed on the panel window: ours first, then the previous one.
LRESULT CALLBACK NewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The previous procedure alone; 0 when there is none.
LRESULT CallDefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
