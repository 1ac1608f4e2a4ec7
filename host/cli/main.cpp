// qxhost: a session of the simulated host. Starts the host as one host
// generation, loads the matching plug-in, reads a document, runs panel
// commands, prints the alerts, and writes the document, its dump and pictures.
#include <CLI/CLI.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "host/cli/Commands.h"
#include "host/cli/Results.h"
#include "host/io/DocumentIO.h"
#include "host/HostCore.h"
#include "host/io/ImageImport.h"
#include "host/io/Render.h"
#include "host/shell/Shell.h"

namespace fs = std::filesystem;

namespace {

// Builds the plug-in path from the running executable's own path, read through /proc/self/exe, so
// that the library next to the executable is found by default. readlink writes no terminating
// zero, so one byte is kept free and the zero is set by hand. When the link cannot be read, only
// the bare library name is returned.
std::string defaultPluginPath() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return QX_PLUGIN_NAME ".so";
    self[n] = 0;
    return (fs::path(self).parent_path() / (QX_PLUGIN_NAME ".so")).string();
}

// `shown` is a cursor into the session's alert list that the caller keeps across calls, so each
// alert is printed once, to standard output and to the log, however often this runs.
void printAlerts(size_t& shown, std::ostream& log) {
    const auto& alerts = qxh::alerts();
    for (; shown < alerts.size(); ++shown) {
        std::string line = "alert (" + alerts[shown].kind + "):\n" + alerts[shown].text + "\n";
        std::cout << line;
        log << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Simulated host session for the Quiltrix plug-in"};
    std::string versionName = qxh::versionName(qxh::buildVersion());
    std::string pluginPath = defaultPluginPath();
    std::string documentPath;
    std::string rasterPath, placedPath;
    std::string outDir;
    std::vector<std::string> commands;
    std::vector<std::string> panelScripts;
    std::string panelPng;
    bool useColor = true, useOpacity = true;
    // INT_MIN marks that no --brightness was given; only another value is passed on to the host.
    int brightness = INT_MIN;
    bool meshGrid = false;

    app.add_option("--host-version", versionName, "host generation: CS6, CC17.0, CC17.1, CC2014, CC2014.1, CC2015")
        ->capture_default_str();
    app.add_option("--plugin", pluginPath, "the plug-in's shared library")->capture_default_str();
    app.add_option("--document", documentPath, "document to open (JSON); an empty one when left out");
    app.add_option("--raster", rasterPath,
                   "PNG picture to add as a selected raster image under the first layer's art, stretched "
                   "over the selected meshes (for capturing colours, 158)");
    app.add_option("--placed", placedPath, "PNG picture to add the same way as a selected placed image");
    CLI::Option* runOption =
        app.add_option("--run", commands,
                       "panel command: function id with modifiers, e.g. 150, 134:alt, 136:ctrl, 136:alt+ctrl; "
                       "repeatable, run in order")
            ->allow_extra_args(false);
    CLI::Option* panelOption =
        app.add_option("--panel", panelScripts,
                       "what a user does to the panel window, steps separated by ';': show, hide, menu, "
                       "move X,Y, down X,Y, up X,Y, click X,Y, button ROW,COL, check color|opacity, leave, "
                       "paint, png FILE; pointer steps may add alt, ctrl, shift; repeatable, run in order "
                       "with --run")
            ->allow_extra_args(false);
    app.add_option("--panel-png", panelPng, "picture of the panel window at the end of the session (PNG)");
    app.add_option("--color", useColor, "state of the \"Affect the color of nodes\" check box (1/0)")
        ->capture_default_str();
    app.add_option("--opacity", useOpacity, "state of the \"Affect the opacity of nodes\" check box (1/0)")
        ->capture_default_str();
    app.add_option("--brightness", brightness, "interface brightness value (0 is the darkest)");
    app.add_flag("--grid", meshGrid, "draw each mesh's grid, vertices and selected handles over the pictures");
    double scale = 1;
    app.add_option("--scale", scale,
                   "pixels per document unit of document.png; smaller when the picture would pass 16384 pixels "
                   "a side or 2^26 pixels with the layers it composes aside")
        ->capture_default_str()
        ->check([](const std::string& text) {
            // An empty string accepts the value. Text that is not a number is refused, and so are
            // "0", "-1", "nan" and "inf", since a scale must be finite and above zero.
            double value = 0;
            return CLI::detail::lexical_cast(text, value) && value > 0 && std::isfinite(value)
                       ? std::string()
                       : "the scale must be a positive number, not " + text;
        });
    std::string callLog;
    app.add_option("--log", callLog,
                   "write the host's call log to this file: every suite call, its result and what it was about");
    app.add_option("--out", outDir,
                   "folder for the results: document.json, dump.txt, document.svg, document.png, panel.png "
                   "(when the plug-in made a panel), session.log");
    // On a parse error or --help, this returns from main with CLI11's exit code before any session
    // state is touched.
    CLI11_PARSE(app, argc, argv);

    // Usage errors exit with 2; status 1 is kept for a session that ran but went wrong.
    auto version = qxh::parseVersion(versionName);
    if (!version) {
        std::cerr << "error: unknown host version '" << versionName << "'\n";
        return 2;
    }
    if (!qxh::versionRunsInThisBuild(*version)) {
        std::cerr << "error: host version " << versionName << " needs the "
                  << (*version == qxh::HostVersion::CS6 ? "CS6" : "CC") << " build of the host\n";
        return 2;
    }
    // --run commands and --panel steps, in the order given.
    struct Action {
        // Only the member chosen by isStep is used; the other stays default-built.
        bool isStep;
        qxh::PanelCommand cmd;
        qxh::PanelStep step;
    };
    // parse_order lists each option once per occurrence, in command-line order. Because every
    // occurrence takes exactly one value, the two counters walk the vectors in step. For example,
    // --run 150 --panel show --run 134 becomes command 150, step show, command 134.
    std::vector<Action> parsed;
    size_t nextRun = 0, nextScript = 0;
    for (const CLI::Option* o : app.parse_order()) {
        std::string error;
        if (o == runOption && nextRun < commands.size()) {
            const std::string& c = commands[nextRun++];
            // Every option is parsed before this loop runs, so each command sees the final --color
            // and --opacity states, wherever they stood on the line.
            auto cmd = qxh::parsePanelCommand(c, useColor, useOpacity, &error);
            if (!cmd) {
                std::cerr << "error: --run " << c << ": " << error << "\n";
                return 2;
            }
            parsed.push_back(Action{false, *cmd, {}});
        } else if (o == panelOption && nextScript < panelScripts.size()) {
            // One --panel value may expand into several steps, and each becomes its own action.
            auto steps = qxh::parsePanelScript(panelScripts[nextScript++], &error);
            if (!steps) {
                std::cerr << "error: --panel " << error << "\n";
                return 2;
            }
            for (const auto& step : *steps) parsed.push_back(Action{true, {}, step});
        }
    }

    // Call logging is switched on before the session starts, so the start-up calls are recorded
    // too.
    qxh::setCallLog(!callLog.empty());
    qxh::startSession(*version);
    if (brightness != INT_MIN) qxh::setBrightness(brightness);

    std::string error;
    // Without --document, the document that startSession set up is kept.
    if (!documentPath.empty() && !qxh::readDocumentFile(documentPath, &error)) {
        std::cerr << "error: " << documentPath << ": " << error << "\n";
        return 2;
    }
    // The raster picture is added first, then the placed one, and either is skipped when its path
    // is empty. Both go into the document read above.
    for (const auto& [path, type] : {std::make_pair(rasterPath, kRasterArt), std::make_pair(placedPath, kPlacedArt)})
        if (!path.empty() && !qxh::addPNGArt(path, type, &error)) {
            std::cerr << "error: " << error << "\n";
            return 2;
        }
    // Results are made aside and moved into --out only when all are made.
    qxh::StagedResults results;
    // The staging folder is made before the plug-in loads, so a bad --out fails before anything
    // runs. On every later early return, the destructor abandons what was staged.
    if (!outDir.empty() && !results.begin(outDir, &error)) {
        std::cerr << "error: " << error << "\n";
        return 2;
    }
    // Errors name the files where they are meant to end up.
    auto inTarget = [&](std::string text) {
        // Every occurrence of the staging folder's path is replaced by --out with a trailing
        // separator, so that an error about the staged document.png names document.png inside
        // --out.
        const std::string staged = results.path("");
        if (!outDir.empty())
            for (size_t at; (at = text.find(staged)) != std::string::npos;)
                text.replace(at, staged.size(), (fs::path(outDir) / "").string());
        return text;
    };
    if (!qxh::loadPlugin(pluginPath, &error)) {
        std::cerr << "error: " << error << "\n";
        return 2;
    }

    std::ostringstream log;
    log << "host " << qxh::versionName(*version) << ", plug-in " << pluginPath << "\n";
    size_t alertsShown = 0;
    // Status 0 means all went well. Status 1 means actions, the panel picture, misuse or the call
    // log failed, but the results are still written.
    int status = 0;

    ASErr code = qxh::startPlugin();
    log << "start-up: " << code << "\n";
    // A non-zero start-up answer is only reported, and the commands still run.
    if (code != 0) std::cout << "start-up answered " << code << "\n";

    for (const auto& action : parsed) {
        ASErr result = 0;
        std::string line;
        // The first failing action stops the remaining ones, but shut-down and result writing
        // still happen.
        if (action.isStep ? !qxh::runPanelStep(action.step, &line, &error)
                          : !qxh::runPanelCommand(action.cmd, &result, &error)) {
            std::cerr << "error: " << (action.isStep ? "panel " + action.step.text + ": " : "") << error << "\n";
            status = 1;
            break;
        }
        // Panel steps fill `line` themselves; for commands, the line is built here from the
        // command and its result code.
        if (!action.isStep)
            line = "command " + qxh::describePanelCommand(action.cmd) + ": " + std::to_string(result);
        line += "\n";
        std::cout << line;
        log << line;
        printAlerts(alertsShown, log);
    }

    // The panel's picture before the plug-in shuts down and takes its window along.
    const bool panelPicture = qxh::panelWindow() != nullptr;
    if (!panelPng.empty() && !qxh::writePanelPNG(panelPng, &error)) {
        std::cerr << "error: " << error << "\n";
        status = 1;
    }
    std::string resultsError;
    // This runs only when the plug-in had a panel window. A failure is kept in resultsError, and
    // that later blocks the whole result set with exit 2.
    if (!outDir.empty() && panelPicture) qxh::writePanelPNG(results.path("panel.png"), &resultsError);

    // Alerts raised during shut-down are printed after it, and the library is unloaded only once
    // the plug-in has stopped.
    code = qxh::stopPlugin();
    log << "shut-down: " << code << "\n";
    printAlerts(alertsShown, log);
    qxh::unloadPlugin();

    // Each misuse the host recorded during the session is printed, logged and sets status 1.
    for (const auto& m : qxh::watch().misuse) {
        std::string line = "host: misuse in " + m.fn + ": " + m.what + "\n";
        std::cerr << line;
        log << line;
        status = 1;
    }
    if (!callLog.empty()) {
        std::string text;
        // Each call becomes one line: function name, result code and, when present, its detail.
        for (const auto& c : qxh::watch().calls)
            text += c.fn + " " + std::to_string(c.result) + (c.detail.empty() ? "" : " " + c.detail) + "\n";
        if (!qxh::writeFileAtomically(callLog, text, &error)) {
            std::cerr << "error: " << error << "\n";
            status = 1;
        }
    }

    if (!outDir.empty()) {
        // The && chain stops at the first failure, and commit runs last, so --out changes only
        // when every file is made. session.log is written after the misuse lines, so it includes
        // them.
        bool ok = resultsError.empty() && qxh::writeDocumentResults(results.path(""), meshGrid, &resultsError, scale) &&
                  qxh::writeFileAtomically(results.path("session.log"), log.str(), &resultsError) &&
                  results.commit(&resultsError);
        if (!ok) {
            std::cerr << "error: " << inTarget(resultsError) << "\n";
            return 2;
        }
        std::cout << "results written to " << outDir << "\n";
    }
    return status;
}
