// Panel commands as the command line and the tests give them: a function id,
// the [Alt] and [Ctrl] states and the two check boxes.
#pragma once

#include <optional>
#include <string>

#include "../sdk/AITypes.h"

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

}  // namespace qxh
