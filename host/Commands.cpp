/*
 * Turns command-line text into a PanelCommand, turns one back into a short label, and runs one
 * inside the loaded plug-in. Parsing and describing touch no state. Running needs a plug-in
 * already loaded, because pluginMain's entry address is what dladdr maps to the plug-in's file.
 * That file is then searched for the button entry.
 */
#include "Commands.h"

#include <dlfcn.h>

#include <stdexcept>

#include "Probe.h"
#include "Shell.h"

namespace qxh {

// The text is split at the first colon. "134:" has empty modifiers and parses as plain 134.
// Modifiers are split on '+', and each name may appear once, so "alt+alt" fails. "136:ctrl+alt"
// gives funcId 136 with both flags set.
std::optional<PanelCommand> parsePanelCommand(const std::string& text, bool useColor, bool useOpacity,
                                              std::string* error) {
    PanelCommand cmd;
    cmd.useColor = useColor;
    cmd.useOpacity = useOpacity;
    std::string id = text, mods;
    if (auto colon = text.find(':'); colon != std::string::npos) {
        id = text.substr(0, colon);
        mods = text.substr(colon + 1);
    }
    try {
        size_t used = 0;
        cmd.funcId = std::stoi(id, &used);
        // std::stoi accepts a leading number and ignores the rest, so comparing the used length
        // rejects "12x" and the like.
        if (used != id.size()) throw std::invalid_argument(id);
    } catch (const std::exception&) {
        *error = "expected a function id, got '" + id + "'";
        return std::nullopt;
    }
    if (!mods.empty()) {
        size_t start = 0;
        // Using <= lets the empty piece after a trailing '+' be checked, so "134:alt+" is rejected
        // as an unknown modifier.
        while (start <= mods.size()) {
            size_t plus = mods.find('+', start);
            std::string m = mods.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            if (m == "alt" && !cmd.alt) {
                cmd.alt = true;
            } else if (m == "ctrl" && !cmd.ctrl) {
                cmd.ctrl = true;
            } else {
                *error = "unknown modifier '" + m + "' (alt, ctrl or alt+ctrl)";
                return std::nullopt;
            }
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
    }
    return cmd;
}

// Both flags always print as Ctrl then Alt, whichever order the text gave them in.
std::string describePanelCommand(const PanelCommand& cmd) {
    std::string s = std::to_string(cmd.funcId);
    if (cmd.ctrl && cmd.alt)
        s += " [Ctrl]+[Alt]";
    else if (cmd.alt)
        s += " [Alt]";
    else if (cmd.ctrl)
        s += " [Ctrl]";
    return s;
}

bool runPanelCommand(const PanelCommand& cmd, ASErr* result, std::string* error) {
    PluginMainProc main = pluginMain();
    if (!main) {
        *error = "no plug-in is loaded";
        return false;
    }
    Dl_info info{};
    // dladdr maps the entry address to the file it was loaded from. findLocalSymbol gets that path
    // and the address to look up the command entry by its symbol name.
    if (!dladdr(reinterpret_cast<void*>(main), &info) || !info.dli_fname) {
        *error = "cannot locate the plug-in's file";
        return false;
    }
    // ASErr BtnsRunQxFunc(int funcId, bool alt, bool ctrl, bool useColor, bool useOpacity)
    using RunProc = ASErr (*)(int, bool, bool, bool, bool);
    auto run = reinterpret_cast<RunProc>(
        findLocalSymbol(info.dli_fname, reinterpret_cast<void*>(main), "_Z13BtnsRunQxFuncibbbb"));
    if (!run) {
        *error = std::string("the plug-in's command entry was not found in ") + info.dli_fname;
        return false;
    }
    *result = run(cmd.funcId, cmd.alt, cmd.ctrl, cmd.useColor, cmd.useOpacity);
    return true;
}

}  // namespace qxh
