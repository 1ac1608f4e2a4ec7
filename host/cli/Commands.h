// Panel commands as the command line and the tests give them: a function id,
// the [Alt] and [Ctrl] states and the two check boxes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/AITypes.h"

namespace qxh {

struct PanelCommand {
    int funcId = 0;
    bool alt = false, ctrl = false;
    bool useColor = true, useOpacity = true;
};

// "150", "134:alt", "136:ctrl", "136:alt+ctrl" (also "ctrl+alt").
std::optional<PanelCommand> parsePanelCommand(const std::string& text, bool useColor, bool useOpacity,
                                              std::string* error);
std::string describePanelCommand(const PanelCommand& cmd);  // "134 [Alt]"

// Runs the command in the loaded plug-in as a click on its button would, and
// gives the plug-in's answer in *result. False (with a reason) when the
// plug-in cannot be reached.
bool runPanelCommand(const PanelCommand& cmd, ASErr* result, std::string* error);

// One step of a panel script: what a user does to the panel window.
struct PanelStep {
    enum Kind { Show, Hide, Menu, Move, Down, Up, Click, Leave, Paint, Png, Brightness } kind = Paint;
    int x = 0, y = 0;  // panel window pixels; Brightness: the value in x
    bool alt = false, ctrl = false, shift = false;  // held during the step
    std::string path;  // Png
    std::string text;  // the step as written
};

// Steps separated by ';', e.g. "show; button 1,2 ctrl; check color; png a.png":
//   show | hide          choose the plug-in's menu item when the panel is not
//                        in that state already, then update the item
//   menu                 choose the menu item and update it, whatever the state
//   move X,Y             the pointer moves to pixel (X, Y)
//   down X,Y | up X,Y    the left button goes down or up there
//   click X,Y            move, down and up there
//   button ROW,COL       a click in the middle of the push button at that grid
//                        place (37 pixels apart, the first at (3, 3), 36 wide)
//   check color|opacity  a click on that check box
//   leave                the pointer leaves the panel
//   paint                the whole panel is repainted
//   png FILE             the panel window's picture
//   brightness N         the interface brightness becomes N and the plug-in
//                        is sent the brightness-changed notification
// Pointer steps take modifiers after the place: alt, ctrl, shift, or joined
// with '+' ("alt+ctrl"); the keys are held for that step only.
std::optional<std::vector<PanelStep>> parsePanelScript(const std::string& script, std::string* error);
// Runs one step; *report says what happened. False, with a reason, when the
// step cannot be done (no plug-in menu item, no panel window, a hidden panel).
bool runPanelStep(const PanelStep& step, std::string* report, std::string* error);

}  // namespace qxh
