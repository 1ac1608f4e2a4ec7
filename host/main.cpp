// qxhost: a session of the simulated host. Starts the host as one host
// generation, loads the matching plug-in, reads a document, runs panel
// commands, prints the alerts, and writes the document, its dump and pictures.
#include <CLI/CLI.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "DocumentIO.h"
#include "HostCore.h"
#include "Render.h"
#include "Shell.h"

namespace fs = std::filesystem;

namespace {

// Finds the plug-in next to the running executable by reading the /proc/self/exe link; when that
// link cannot be read it falls back to the bare file name QX_PLUGIN_NAME ".so".
std::string defaultPluginPath() {
    char self[PATH_MAX];
    // readlink does not add a terminator, so one byte is kept free for the one written just below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return QX_PLUGIN_NAME ".so";
    self[n] = 0;
    return (fs::path(self).parent_path() / (QX_PLUGIN_NAME ".so")).string();
}

// Prints the alerts from index `shown` on, to both stdout and the log, and leaves `shown` at the
// list's end. Calling it again after each command therefore prints only the alerts that command
// added.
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
    std::string outDir;
    std::vector<std::string> commands;
    bool useColor = true, useOpacity = true;
    // INT_MIN marks "not given", so setBrightness is called only when --brightness was passed.
    int brightness = INT_MIN;

    app.add_option("--host-version", versionName, "host generation: CS6, CC17.0, CC17.1, CC2014, CC2014.1, CC2015")
        ->capture_default_str();
    app.add_option("--plugin", pluginPath, "the plug-in's shared library")->capture_default_str();
    app.add_option("--document", documentPath, "document to open (JSON); an empty one when left out");
    app.add_option("--run", commands,
                   "panel command: function id with modifiers, e.g. 150, 134:alt, 136:ctrl, 136:alt+ctrl; "
                   "repeatable, run in order");
    app.add_option("--color", useColor, "state of the \"Affect the color of nodes\" check box (1/0)")
        ->capture_default_str();
    app.add_option("--opacity", useOpacity, "state of the \"Affect the opacity of nodes\" check box (1/0)")
        ->capture_default_str();
    app.add_option("--brightness", brightness, "interface brightness value (0 is the darkest)");
    app.add_option("--out", outDir,
                   "folder for the results: document.json, dump.txt, document.svg, document.png, session.log");
    CLI11_PARSE(app, argc, argv);

    // Set-up problems end the run with status 2, before the plug-in is loaded. Failures during the
    // session give status 1 instead.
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
    // Every --run is parsed before the session starts, so one malformed command stops the run
    // before anything has executed. The check-box states are fixed into each command at this
    // point.
    std::vector<qxh::PanelCommand> parsed;
    for (const std::string& c : commands) {
        std::string error;
        auto cmd = qxh::parsePanelCommand(c, useColor, useOpacity, &error);
        if (!cmd) {
            std::cerr << "error: --run " << c << ": " << error << "\n";
            return 2;
        }
        parsed.push_back(*cmd);
    }

    // Order of set-up: the session for the chosen generation, then brightness, then the document
    // read into it. The plug-in is loaded only after the output folder exists.
    qxh::startSession(*version);
    if (brightness != INT_MIN) qxh::setBrightness(brightness);

    std::string error;
    if (!documentPath.empty() && !qxh::readDocumentFile(documentPath, &error)) {
        std::cerr << "error: " << documentPath << ": " << error << "\n";
        return 2;
    }
    if (!outDir.empty()) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (ec) {
            std::cerr << "error: cannot make folder " << outDir << "\n";
            return 2;
        }
    }
    if (!qxh::loadPlugin(pluginPath, &error)) {
        std::cerr << "error: " << error << "\n";
        return 2;
    }

    std::ostringstream log;
    log << "host " << qxh::versionName(*version) << ", plug-in " << pluginPath << "\n";
    size_t alertsShown = 0;
    int status = 0;

    // A non-zero start-up answer is reported, but the commands still run.
    ASErr code = qxh::startPlugin();
    log << "start-up: " << code << "\n";
    if (code != 0) std::cout << "start-up answered " << code << "\n";

    for (const auto& cmd : parsed) {
        ASErr result = 0;
        // A command the host cannot run stops the remaining ones. Shut-down, the misuse report and
        // the outputs still follow, and the exit status becomes 1.
        if (!qxh::runPanelCommand(cmd, &result, &error)) {
            std::cerr << "error: " << error << "\n";
            status = 1;
            break;
        }
        std::string line = "command " + qxh::describePanelCommand(cmd) + ": " + std::to_string(result) + "\n";
        std::cout << line;
        log << line;
        printAlerts(alertsShown, log);
    }

    // Alerts raised while the plug-in shuts down are printed after stopPlugin returns.
    code = qxh::stopPlugin();
    log << "shut-down: " << code << "\n";
    printAlerts(alertsShown, log);
    qxh::unloadPlugin();

    // Each recorded host misuse is reported and sets the status to 1, but the outputs are still
    // written.
    for (const auto& m : qxh::watch().misuse) {
        std::string line = "host: misuse in " + m.fn + ": " + m.what + "\n";
        std::cerr << line;
        log << line;
        status = 1;
    }

    if (!outDir.empty()) {
        fs::path dir(outDir);
        // The writes stop at the first failure, so `error` describes that file and the later files
        // are not written. The session log goes last, holding everything logged above.
        bool ok = qxh::writeDocumentFile((dir / "document.json").string(), &error) &&
                  qxh::writeFileAtomically((dir / "dump.txt").string(), qxh::dumpDocument(), &error) &&
                  qxh::renderSVG((dir / "document.svg").string(), &error) &&
                  qxh::renderPNG((dir / "document.png").string(), &error) &&
                  qxh::writeFileAtomically((dir / "session.log").string(), log.str(), &error);
        if (!ok) {
            std::cerr << "error: " << error << "\n";
            return 2;
        }
        std::cout << "results written to " << dir.string() << "\n";
    }
    // 0 for a clean session; 1 when a command could not run or the plug-in misused the host.
    return status;
}
