/*
 * Turns command-line text into actions on the loaded plug-in's panel and carries them out. A panel
 * command such as "id" or "id:mods" is parsed into a PanelCommand. It is then run through the
 * plug-in's unexported command entry, which is found with findLocalSymbol and cached until the
 * library or the session changes. A panel script is split on ';' into PanelSteps, whose window
 * pixel coordinates come from the panel's grid constants. runPanelStep then drives the menu item,
 * the brightness notifier, a PNG capture, or synthetic pointer input with the chosen modifier keys
 * held for that step only.
 */
#include "host/cli/Commands.h"

#include <dlfcn.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "host/HostCore.h"
#include "host/cli/Probe.h"
#include "host/shell/Shell.h"

namespace qxh {

std::optional<PanelCommand> parsePanelCommand(const std::string& text, bool useColor, bool useOpacity,
                                              std::string* error) {
    PanelCommand cmd;
    cmd.useColor = useColor;
    cmd.useOpacity = useOpacity;
    std::string id = text, mods;
    // Text before the first colon is the id and everything after it is the modifiers; without a
    // colon the whole text is the id, so "136:alt+ctrl" gives id "136" and mods "alt+ctrl".
    if (auto colon = text.find(':'); colon != std::string::npos) {
        id = text.substr(0, colon);
        mods = text.substr(colon + 1);
    }
    try {
        size_t used = 0;
        cmd.funcId = std::stoi(id, &used);
        // stoi stops at the first non-digit, so "12x" (2 of 3 characters used) is turned into the
        // same error as text with no number; an out-of-range id also ends in the catch.
        if (used != id.size()) throw std::invalid_argument(id);
    } catch (const std::exception&) {
        *error = "expected a function id, got '" + id + "'";
        return std::nullopt;
    }
    if (!mods.empty()) {
        size_t start = 0;
        // Splits on '+'. The loop still runs when start equals the size, so a trailing '+' yields
        // an empty word and "alt+" is rejected rather than ignored.
        while (start <= mods.size()) {
            size_t plus = mods.find('+', start);
            std::string m = mods.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            // The !cmd.alt and !cmd.ctrl tests make a repeated modifier such as "alt+alt" an
            // error, while both orders of alt and ctrl are accepted.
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

// With both modifiers set, Ctrl is always written first, so "136:alt+ctrl" and "136:ctrl+alt" both
// read "136 [Ctrl]+[Alt]".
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

namespace {

// ASErr BtnsRunQxFunc(int funcId, bool alt, bool ctrl, bool useColor, bool useOpacity)
using RunProc = ASErr (*)(int, bool, bool, bool, bool);

// The command entry of the loaded library, looked up in its file once: reading
// the whole file again for every command would cost more than most commands.
// It is kept for the library it was found in and forgotten with each session.
struct CommandEntry {
    PluginMainProc main = nullptr;
    void* base = nullptr;
    std::string file;
    RunProc run = nullptr;
};

CommandEntry& commandEntry() {
    static CommandEntry entry;
    // The immediately invoked lambda runs only on the first call, so the reset callback is
    // registered once; the callback empties the cache so that the next command looks the entry up
    // again.
    static const bool registered = [] {
        registerModule(
            "command entry", [] { entry = CommandEntry{}; }, nullptr);
        return true;
    }();
    (void)registered;
    return entry;
}

}  // namespace

bool runPanelCommand(const PanelCommand& cmd, ASErr* result, std::string* error) {
    PluginMainProc main = pluginMain();
    if (!main) {
        *error = "no plug-in is loaded";
        return false;
    }
    Dl_info info{};
    // dladdr maps the plug-in's main function to the file and load base of the library that holds
    // it; the file is needed to read the symbol table and the base to turn a symbol's value into
    // an address.
    if (!dladdr(reinterpret_cast<void*>(main), &info) || !info.dli_fname) {
        *error = "cannot locate the plug-in's file";
        return false;
    }
    CommandEntry& entry = commandEntry();
    // The cache is used only while main, base and file all match; a plug-in loaded from another
    // file or at another address gets a fresh lookup.
    if (!entry.run || entry.main != main || entry.base != info.dli_fbase || entry.file != info.dli_fname) {
        // The entry is cleared before the lookup so that a failed lookup leaves no stale entry
        // behind for later commands.
        entry = CommandEntry{};
        auto run = reinterpret_cast<RunProc>(
            findLocalSymbol(info.dli_fname, reinterpret_cast<void*>(main), "_Z13BtnsRunQxFuncibbbb"));
        if (!run) {
            *error = std::string("the plug-in's command entry was not found in ") + info.dli_fname;
            return false;
        }
        entry = CommandEntry{main, info.dli_fbase, info.dli_fname, run};
    }
    *result = entry.run(cmd.funcId, cmd.alt, cmd.ctrl, cmd.useColor, cmd.useOpacity);
    return true;
}

// ---- panel scripts ---------------------------------------------------------

namespace {

// The panel's grid: buttons of 36 pixels, 37 apart, the first at (3, 3);
// the check boxes are 15 pixels square at (189, 4) and (189, 22).
constexpr int kGridPitch = 37, kGridMargin = 3, kButtonSize = 36;
constexpr int kCheckX = 189, kColorCheckY = 4, kOpacityCheckY = 22, kCheckSize = 15;

// Returns an empty string for all-blank input; otherwise returns the text between the first and
// last non-blank characters.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool parseInt(const std::string& s, int* out) {
    try {
        size_t used = 0;
        *out = std::stoi(s, &used);
        // True only when the whole string is the number, so "3a" fails even though stoi read the
        // 3.
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool parsePair(const std::string& s, int* a, int* b) {
    size_t comma = s.find(',');
    // Splits at the first comma, so "1,2,3" fails because "2,3" is not a whole number; text
    // without a comma fails too.
    return comma != std::string::npos && parseInt(s.substr(0, comma), a) && parseInt(s.substr(comma + 1), b);
}

// Each word from index `from` onward may join several modifiers with '+'; unlike
// parsePanelCommand, a repeat here just sets the flag again.
bool parseModifiers(const std::vector<std::string>& words, size_t from, PanelStep* step, std::string* error) {
    for (size_t i = from; i < words.size(); ++i) {
        std::stringstream parts(words[i]);
        std::string m;
        while (std::getline(parts, m, '+')) {
            if (m == "alt")
                step->alt = true;
            else if (m == "ctrl")
                step->ctrl = true;
            else if (m == "shift")
                step->shift = true;
            else {
                *error = "unknown modifier '" + m + "' (alt, ctrl, shift)";
                return false;
            }
        }
    }
    return true;
}

std::optional<PanelStep> parseStep(const std::string& text, std::string* error) {
    PanelStep step;
    step.text = text;
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    // Indexing words[0] needs non-blank text; parsePanelScript trims each part and skips empty
    // ones before calling this.
    const std::string& verb = words[0];
    const struct {
        const char* word;
        PanelStep::Kind kind;
    } plain[] = {{"show", PanelStep::Show},   {"hide", PanelStep::Hide},   {"menu", PanelStep::Menu},
                 {"leave", PanelStep::Leave}, {"paint", PanelStep::Paint}};
    for (const auto& p : plain)
        if (verb == p.word) {
            // Verbs that take no place reject any extra word, so "show now" is an error.
            if (words.size() > 1) {
                *error = "'" + verb + "' takes nothing after it";
                return std::nullopt;
            }
            step.kind = p.kind;
            return step;
        }
    if (verb == "brightness") {
        step.kind = PanelStep::Brightness;
        size_t used = 0;
        try {
            if (words.size() != 2) throw std::invalid_argument(verb);
            step.x = std::stoi(words[1], &used);
            if (used != words[1].size()) throw std::invalid_argument(words[1]);
        } catch (const std::exception&) {
            *error = "'brightness' needs one whole number";
            return std::nullopt;
        }
        return step;
    }
    if (verb == "png") {
        step.kind = PanelStep::Png;
        // The file name is everything after the verb, trimmed, so it may contain spaces; find hits
        // the verb itself because the trimmed text starts with it.
        step.path = trim(text.substr(text.find("png") + 3));
        if (step.path.empty()) {
            *error = "'png' needs a file name";
            return std::nullopt;
        }
        return step;
    }
    const struct {
        const char* word;
        PanelStep::Kind kind;
    } pointer[] = {{"move", PanelStep::Move}, {"down", PanelStep::Down}, {"up", PanelStep::Up},
                   {"click", PanelStep::Click}, {"button", PanelStep::Click}, {"check", PanelStep::Click}};
    // "button" and "check" are clicks at places computed from the layout constants; the other
    // pointer verbs take X,Y directly.
    for (const auto& p : pointer) {
        if (verb != p.word) continue;
        step.kind = p.kind;
        if (words.size() < 2) {
            *error = "'" + verb + "' needs a place";
            return std::nullopt;
        }
        if (verb == "check") {
            if (words[1] != "color" && words[1] != "opacity") {
                *error = "'check' takes color or opacity, not '" + words[1] + "'";
                return std::nullopt;
            }
            // The centre of the 15-pixel box: kCheckSize / 2 is 7, so color lands at (196, 11) and
            // opacity at (196, 29).
            step.x = kCheckX + kCheckSize / 2;
            step.y = (words[1] == "color" ? kColorCheckY : kOpacityCheckY) + kCheckSize / 2;
        } else if (verb == "button") {
            int row = 0, column = 0;
            if (!parsePair(words[1], &row, &column) || row < 0 || column < 0) {
                *error = "expected ROW,COLUMN, got '" + words[1] + "'";
                return std::nullopt;
            }
            // The centre of the button: for "button 1,2", x = 3 + 2*37 + 18 = 95 and y = 3 + 1*37
            // + 18 = 58.
            step.x = kGridMargin + column * kGridPitch + kButtonSize / 2;
            step.y = kGridMargin + row * kGridPitch + kButtonSize / 2;
        } else if (!parsePair(words[1], &step.x, &step.y)) {
            *error = "expected X,Y, got '" + words[1] + "'";
            return std::nullopt;
        }
        // Words after the place are modifiers, so "click 5,5 alt ctrl" and "click 5,5 alt+ctrl"
        // set the same flags.
        if (!parseModifiers(words, 2, &step, error)) return std::nullopt;
        return step;
    }
    *error = "unknown panel step '" + verb + "'";
    return std::nullopt;
}

const MenuItem* pluginMenuItem() {
    for (const MenuItem& m : menuItems())
        if (m.group == "Tool Palettes") return &m;
    return nullptr;
}

bool panelShown() {
    // Walks the panels from the last one back and answers for the first that is not destroyed, so
    // the newest live panel decides; when there is none, the panel counts as hidden.
    for (auto it = panels().rbegin(); it != panels().rend(); ++it)
        if (!it->destroyed) return it->shown;
    return false;
}

}  // namespace

std::optional<std::vector<PanelStep>> parsePanelScript(const std::string& script, std::string* error) {
    std::vector<PanelStep> steps;
    std::stringstream in(script);
    // Empty parts, as from ";;" or a trailing ';', are skipped; the first bad step stops the
    // parse, and that step's text is put in front of its error.
    for (std::string part; std::getline(in, part, ';');) {
        std::string text = trim(part);
        if (text.empty()) continue;
        auto step = parseStep(text, error);
        if (!step) {
            *error = "'" + text + "': " + *error;
            return std::nullopt;
        }
        steps.push_back(*step);
    }
    return steps;
}

bool runPanelStep(const PanelStep& step, std::string* report, std::string* error) {
    *report = "panel " + step.text;
    if (step.kind == PanelStep::Show || step.kind == PanelStep::Hide || step.kind == PanelStep::Menu) {
        const MenuItem* item = pluginMenuItem();
        if (!item) {
            *error = "the plug-in has no menu item in \"Tool Palettes\"";
            return false;
        }
        AIMenuItemHandle handle = item->handle;
        const bool want = step.kind == PanelStep::Show;
        // Menu always sends go; show and hide send it only when the state differs; update is sent
        // in every case.
        if (step.kind == PanelStep::Menu || panelShown() != want)
            *report += ": go " + std::to_string(sendMenuGo(handle));
        else
            *report += ": already " + std::string(want ? "shown" : "hidden");
        *report += ", update " + std::to_string(sendMenuUpdate(handle));
        // Messages are processed so that the menu action takes effect before the state is checked
        // again.
        dispatchMessages();
        // Only show and hide are checked afterwards; menu acts whatever the state was.
        if (step.kind != PanelStep::Menu && panelShown() != want) {
            *error = std::string("the panel did not ") + (want ? "show" : "hide");
            return false;
        }
        return true;
    }
    if (step.kind == PanelStep::Png) return writePanelPNG(step.path, error);
    if (step.kind == PanelStep::Brightness) {
        setBrightness(step.x);
        *report += ": notified " + std::to_string(sendNotify(kAIUIBrightnessChangedNotifier));
        dispatchMessages();
        return true;
    }
    HWND w = panelWindow();
    if (!w) {
        *error = "there is no panel window";
        return false;
    }
    // Paint is allowed on a hidden window; every other step that gets here needs the window
    // visible.
    if (!QxIsWindowVisible(w) && step.kind != PanelStep::Paint) {
        *error = "the panel is hidden";
        return false;
    }
    // Keys are pressed before the pointer event and released after it, so they are held for this
    // step only.
    const std::pair<int, bool> keys[] = {{VK_MENU, step.alt}, {VK_CONTROL, step.ctrl}, {VK_SHIFT, step.shift}};
    for (const auto& k : keys)
        if (k.second) setKeyDown(k.first, true);
    switch (step.kind) {
        case PanelStep::Move: panelMouseMove(step.x, step.y); break;
        case PanelStep::Down: panelMouseDown(step.x, step.y); break;
        case PanelStep::Up: panelMouseUp(step.x, step.y); break;
        case PanelStep::Click: panelClick(step.x, step.y); break;
        case PanelStep::Leave: panelMouseOut(); break;
        // The default case is Paint; every other kind has already returned above.
        default: panelPaint(); break;
    }
    for (const auto& k : keys)
        if (k.second) setKeyDown(k.first, false);
    return true;
}

}  // namespace qxh
