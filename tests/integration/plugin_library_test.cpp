// The built plug-in as the host sees it: a shared library that exports only
// its entry point and resource table, loaded, started, driven and stopped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/cli/Commands.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "sdk/QxBuild.h"
#include "LoadedPlugin.h"
#include "sdk/ShellSuites.h"

namespace {

std::string runCommand(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// The eleven shell suites in acquisition order with this build's versions.
std::vector<std::string> shellSuiteAcquisitions() {
    const char* names[] = {kAINotifierSuite, kSPBlocksSuite,   kAIUnicodeStringSuite, kAIMenuSuite,
                           kAIUserSuite,     kSPPluginsSuite,  kAIAppContextSuite,    kSPAccessSuite,
                           kAIDataFilterSuite, kAIPanelSuite, kAIUIThemeSuite};
#if QX_BUILD == QX_BUILD_CS6
    int versions[] = {3, 2, 7, 10, 10, 4, 6, 3, 7, 1, 1};
#elif QX_BUILD == QX_BUILD_CC17_0
    int versions[] = {4, 2, 8, 11, 11, 4, 7, 3, 8, 2, 2};
#else
    int versions[] = {4, 2, 8, 11, 12, 6, 7, 3, 8, 2, 2};
#endif
    std::vector<std::string> out;
    for (int k = 0; k < 11; ++k) out.push_back(std::string(names[k]) + " " + std::to_string(versions[k]));
    return out;
}

class PluginLibrary : public LoadedPlugin {
protected:
    // "name version" of every suite acquisition and release the host saw, in order.
    static std::vector<std::string> suiteTraffic(const char* fn) {
        std::vector<std::string> out;
        for (const auto& c : qxh::watch().calls)
            if (c.fn == fn) out.push_back(c.detail);
        return out;
    }
};

TEST(PluginExports, OnlyTheEntryPointAndTheResourceTable) {
    int status = 0;
    std::string out = runCommand(std::string("nm -D --defined-only ") + QX_PLUGIN_PATH, &status);
    ASSERT_EQ(status, 0) << out;
    std::set<std::string> functionsAndData;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        // "<address> <type> <name>"; linker markers (_edata, _end, __bss_start) are not code or data.
        auto sp = line.rfind(' ');
        if (sp == std::string::npos || sp < 2) continue;
        char type = line[sp - 1];
        std::string name = line.substr(sp + 1);
        if (name == "_edata" || name == "_end" || name == "__bss_start" || name == "_init" || name == "_fini")
            continue;
        if (type == 'T' || type == 'D' || type == 'R' || type == 'B' || type == 'W' || type == 'V' ||
            type == 'u')
            functionsAndData.insert(name);
    }
    EXPECT_EQ(functionsAndData, (std::set<std::string>{"PluginMain", "QxResources", "QxResourceCount"}));
}

TEST_F(PluginLibrary, UnknownMessageBracketsTheShellSuitesOnce) {
    ASSERT_EQ(qxh::sendStartup(), 0);
    qxh::watch().clearLog();
    EXPECT_EQ(qxh::sendMessage("Some Caller", "Some Selector"), 0);
    auto expected = shellSuiteAcquisitions();
    EXPECT_EQ(suiteTraffic("Basic.AcquireSuite"), expected);
    EXPECT_EQ(suiteTraffic("Basic.ReleaseSuite"), expected);
    for (const auto& s : qxh::offeredSuites()) EXPECT_EQ(s.refs, 0) << s.name;
    EXPECT_EQ(qxh::sendShutdown(), 0);
}

TEST_F(PluginLibrary, StartUpAllocatesTheGlobalsAndReloadKeepsThem) {
    ASSERT_EQ(qxh::sendStartup(), 0);
    void* block = qxh::globalsSlot();
    // The slot is written on unload only; a started plug-in holds its block itself.
    EXPECT_EQ(qxh::watch().open["block"], 1);
    ASSERT_EQ(qxh::reloadPlugin(), 0);
    void* kept = qxh::globalsSlot();
    EXPECT_NE(kept, nullptr);
    (void)block;
    EXPECT_EQ(qxh::sendMessage("Some Caller", "Some Selector"), 0);
    for (const auto& s : qxh::offeredSuites()) EXPECT_EQ(s.refs, 0) << s.name;
    EXPECT_EQ(qxh::sendShutdown(), 0);
    EXPECT_EQ(qxh::watch().open["block"], 0);
    EXPECT_EQ(qxh::globalsSlot(), nullptr);
}

TEST_F(PluginLibrary, PanelCommandOpensAndClosesEveryBracket) {
    ASSERT_EQ(qxh::startPlugin(), 0);
    qxh::watch().clearLog();
    std::string error;
    ASErr result = -1;
    qxh::PanelCommand cmd;
    cmd.funcId = 168;  // runs nothing
    ASSERT_TRUE(qxh::runPanelCommand(cmd, &result, &error)) << error;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(qxh::contextDepth(), 0);
    EXPECT_EQ(qxh::watch().countCalls("Context.PushAppContext"), 1);
    EXPECT_EQ(qxh::watch().countCalls("Context.PopAppContext"), 1);
    // 11 shell suites and 18 operation suites, each acquired and released once.
    EXPECT_EQ(suiteTraffic("Basic.AcquireSuite").size(), 29u);
    EXPECT_EQ(suiteTraffic("Basic.ReleaseSuite").size(), 29u);
    for (const auto& s : qxh::offeredSuites()) EXPECT_EQ(s.refs, 0) << s.name;
    EXPECT_EQ(qxh::stopPlugin(), 0);
}

// ---- the command line ------------------------------------------------------
class CommandLine : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qxcliXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { runCommand("rm -rf " + dir); }
    std::string cli(const std::string& args, int* status) {
        return runCommand(std::string(QX_CLI_PATH) + " --plugin " + QX_PLUGIN_PATH + " " + args + " 2>&1", status);
    }
    bool exists(const std::string& name) {
        FILE* f = fopen((dir + "/" + name).c_str(), "rb");
        if (f) fclose(f);
        return f != nullptr;
    }
};

TEST_F(CommandLine, SessionOnTheSampleWritesEveryResult) {
    int status = -1;
    std::string out = cli(std::string("--document ") + QX_SOURCE_DIR + "/examples/sample.json --run 168 --run 150:alt --out " +
                              dir + "/out",
                          &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("command 168: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("command 150 [Alt]: 0"), std::string::npos) << out;
    for (const char* f : {"out/document.json", "out/dump.txt", "out/document.svg", "out/document.png", "out/session.log"})
        EXPECT_TRUE(exists(f)) << f;
    // The written document reads back to the same dump.
    std::string again = cli("--document " + dir + "/out/document.json --out " + dir + "/again", &status);
    EXPECT_EQ(status, 0) << again;
    EXPECT_EQ(runCommand("cmp " + dir + "/out/dump.txt " + dir + "/again/dump.txt && echo same"), "same\n");
}

TEST_F(CommandLine, CallLogIsWrittenWhenAsked) {
    int status = -1;
    std::string out = cli("--run 168 --log " + dir + "/calls.log", &status);
    EXPECT_EQ(status, 0) << out;
    const std::string calls = runCommand("cat " + dir + "/calls.log");
    EXPECT_NE(calls.find("Basic.AcquireSuite 0 AI Art Suite"), std::string::npos) << calls.substr(0, 400);
    EXPECT_NE(calls.find("\nContext.PushAppContext 0\n"), std::string::npos) << calls.substr(0, 400);
}

// The capture examples, and a picture file brought in from the command line:
// each session changes the document's nodes, and the example files are kept
// in the written form.
TEST_F(CommandLine, CaptureExamplesPaintTheirMeshes) {
    const std::string ex = std::string(QX_SOURCE_DIR) + "/examples/";
    const struct {
        const char* document;
        const char* more;
        const char* run;
    } cases[] = {
        {"capture.json", "", "158"},
        {"capture.json", "", "158:alt"},
        {"capture-placed.json", "", "158:ctrl"},
        {"sample.json", "--raster EX/gradient.png", "158"},
        {"sample.json", "--placed EX/gradient.png", "158:ctrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " " + c.more + " " + c.run);
        std::string more = c.more;
        if (auto at = more.find("EX/"); at != std::string::npos) more.replace(at, 3, ex);
        int status = -1;
        std::string out = cli("--document " + ex + c.document + " " + more + " --out " + dir + "/before", &status);
        ASSERT_EQ(status, 0) << out;
        out = cli("--document " + ex + c.document + " " + more + " --run " + c.run + " --out " + dir + "/after", &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("command 158"), std::string::npos) << out;
        EXPECT_EQ(runCommand("cmp -s " + dir + "/before/dump.txt " + dir + "/after/dump.txt || echo differ"), "differ\n");
        if (more.empty()) {
            EXPECT_EQ(runCommand("cmp " + ex + c.document + " " + dir + "/before/document.json && echo same"), "same\n");
        } else {
            // The picture came in as selected art of its own kind.
            const std::string kind = more.find("--raster") != std::string::npos ? "raster" : "placed";
            EXPECT_EQ(runCommand("grep -c '^  " + kind + " \"\" selected 1' " + dir + "/before/dump.txt"), "1\n");
        }
    }
}

TEST_F(CommandLine, BadInputIsNamedAndWritesNothing) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--document DIR/bad.json", "bad.json"},
        {"--host-version CC2099", "unknown host version"},
        {"--run 13x", "function id"},
        {"--run 134:shift", "unknown modifier"},
        {"--raster DIR/missing.png", "missing.png"},
        {"--placed DIR/bad.json", "bad.json"},
        {"--scale 0", "positive number"},
        {"--scale -2", "positive number"},
        {"--scale nan", "positive number"},
        {"--scale inf", "positive number"},
    };
    {
        FILE* f = fopen((dir + "/bad.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("{\"layers\": [ {\"name\": \"L\", \"children\": [ {\"type\": \"teapot\"} ] } ] }", f);
        fclose(f);
    }
    for (const auto& c : cases) {
        std::string args = c.args;
        if (auto at = args.find("DIR"); at != std::string::npos) args.replace(at, 3, dir);
        int status = 0;
        std::string out = cli(args + " --out " + dir + "/out", &status);
        EXPECT_NE(status, 0) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
        EXPECT_FALSE(exists("out/document.json")) << c.args;
    }
}

// The brush grid on the sample, whose node at opacity 0.5 makes translucent
// groups in the pictures: in the sanitized build the leak check at exit
// counts here too (cairo's known loss per group is kept out of it).
TEST_F(CommandLine, BrushGridOfATranslucentNodeEndsCleanly) {
    int status = -1;
    std::string out = cli(std::string("--document ") + QX_SOURCE_DIR + "/examples/sample.json --run 142 --out " + dir +
                              "/out",
                          &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("command 142: 0"), std::string::npos) << out;
    EXPECT_TRUE(exists("out/document.svg"));
}

// A mesh at the deepest level a document holds, under 255 selected groups:
// the operations that would make art one level deeper (131, 132 and the
// brush grid, 142) are refused that art by the host, fail without changing
// the document, and the session writes every result.
TEST_F(CommandLine, OperationsOnTheDeepestMeshLeaveADocumentThatIsWritten) {
    std::string text = R"({"version": 1, "layers": [{"children": [)";
    for (int k = 0; k < 255; ++k) text += R"({"type": "group", "selected": true, "children": [)";
    text += R"({"type": "mesh", "selected": true, "grid": {"I": 2, "J": 2, "origin": [0, 0], "cell": [10, 10],
        "nodes": [{"node": [1, 1], "selected": true, "color": {"kind": "rgb", "values": [0.5, 0, 0.5]}, "opacity": 0.5},
                  {"node": [0, 0], "selected": true}, {"node": [2, 2], "selected": true}]}})";
    for (int k = 0; k < 255; ++k) text += "]}";
    text += "]}]}";
    const std::string doc = dir + "/deep.json";
    FILE* f = fopen(doc.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
    int status = -1;
    std::string out = cli("--document " + doc + " --out " + dir + "/as-read", &status);
    ASSERT_EQ(status, 0) << out;
    for (const char* id : {"131", "132", "142"}) {
        SCOPED_TRACE(id);
        const std::string target = dir + "/run-" + id;
        out = cli("--document " + doc + " --run " + id + " --out " + target, &status);
        EXPECT_EQ(status, 0) << out.substr(0, 400);
        EXPECT_NE(out.find(std::string("command ") + id + ":"), std::string::npos) << out.substr(0, 400);
        EXPECT_TRUE(exists(std::string("run-") + id + "/document.json"));
        EXPECT_EQ(runCommand("cmp " + dir + "/as-read/dump.txt " + target + "/dump.txt && echo same"), "same\n");
    }
}

// Width and height of a PNG file, from its header; 0 x 0 when it is none.
std::pair<long, long> pngSize(const std::string& path) {
    unsigned char head[24] = {};
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return {0, 0};
    const size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    if (n < sizeof head || std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR") return {0, 0};
    auto word = [&](int at) { return long(head[at]) << 24 | long(head[at + 1]) << 16 | long(head[at + 2]) << 8 | head[at + 3]; };
    return {word(16), word(20)};
}

// Pages of any size whose edges are finite numbers give every result, the
// PNG at the largest scale that fits; --scale sets the PNG's pixels per unit.
TEST_F(CommandLine, PagesOfAnySizeWriteEveryResult) {
    // The mesh's cells across, its origin and cell, and the path's side. In
    // the last page the mesh and the path together span more than the
    // largest double, though every point is a finite number.
    const std::tuple<const char*, const char*, const char*, const char*> pages[] = {
        {"2", "0", "20000", "20000"}, {"2", "0", "2e39", "2e39"}, {"1", "-5e307", "5e307", "1.7e308"}};
    for (const auto& [across, origin, cell, side] : pages) {
        SCOPED_TRACE(side);
        const std::string s = side, o = origin, c = cell, doc = dir + "/page.json", out = dir + "/out-" + o + s;
        FILE* f = fopen(doc.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(("{\"layers\": [{\"name\": \"L\", \"children\": ["
               "{\"type\": \"mesh\", \"id\": \"m\", \"grid\": {\"I\": " + std::string(across) + ", \"J\": 1, \"origin\": [" + o + ", " + o + "], "
               "\"cell\": [" + c + ", " + c + "]}},"
               "{\"type\": \"path\", \"closed\": true, \"segments\": "
               "[{\"p\": [0, 0]}, {\"p\": [" + s + ", 0]}, {\"p\": [" + s + ", " + s + "]}]}]}]}")
                  .c_str(),
              f);
        fclose(f);
        int status = -1;
        std::string text = cli("--document " + doc + " --run 168 --out " + out, &status);
        EXPECT_EQ(status, 0) << text;
        for (const char* name : {"document.json", "dump.txt", "document.svg", "document.png", "session.log"})
            EXPECT_TRUE(exists("out-" + o + s + "/" + name)) << name;
        const auto size = pngSize(out + "/document.png");
        EXPECT_GT(size.first, 1000) << size.first << " x " << size.second;
        EXPECT_LE(size.first, 16384);
        EXPECT_LE(size.second, 16384);
    }
    // The sample at 3 pixels per unit is three times as wide as at 1.
    int status = -1;
    const std::string sample = std::string(QX_SOURCE_DIR) + "/examples/sample.json";
    std::string text = cli("--document " + sample + " --out " + dir + "/one", &status);
    ASSERT_EQ(status, 0) << text;
    text = cli("--document " + sample + " --scale 3 --out " + dir + "/three", &status);
    ASSERT_EQ(status, 0) << text;
    const auto one = pngSize(dir + "/one/document.png"), three = pngSize(dir + "/three/document.png");
    EXPECT_GT(one.first, 100);
    EXPECT_NEAR(three.first, 3 * one.first, 2) << one.first;
    EXPECT_NEAR(three.second, 3 * one.second, 2) << one.second;
}

}  // namespace

// The command entry is looked up in the plug-in's file once per session: the
// file may even be gone by the next command (it is read again for none).
TEST(PluginCommandEntry, FoundOncePerSession) {
    char tmpl[] = "/tmp/qxentryXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string copy = std::string(tmpl) + "/plugin.so";
    ASSERT_EQ(runCommand(std::string("cp ") + QX_PLUGIN_PATH + " " + copy + " && echo ok"), "ok\n");
    qxh::startSession(qxh::buildVersion());
    std::string error;
    ASSERT_TRUE(qxh::loadPlugin(copy, &error)) << error;
    ASSERT_EQ(qxh::startPlugin(), 0);
    qxh::PanelCommand cmd;
    cmd.funcId = 168;  // runs nothing
    ASErr result = -1;
    EXPECT_TRUE(qxh::runPanelCommand(cmd, &result, &error)) << error;
    ASSERT_EQ(std::remove(copy.c_str()), 0);
    result = -1;
    EXPECT_TRUE(qxh::runPanelCommand(cmd, &result, &error)) << error;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(qxh::stopPlugin(), 0);
    qxh::unloadPlugin();
    runCommand(std::string("rm -rf ") + tmpl);
}

// ---- a session's results: all or nothing ------------------------------------

std::string fileText(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        fclose(f);
    }
    return text;
}

// The results of a session on the sample in `dir`/out with a file of the
// user's beside them: each file's bytes, and the listing of `dir` and out.
struct EarlierResults {
    std::string listing;
    std::map<std::string, std::string> files;
};

EarlierResults earlierResults(const std::string& dir, const std::string& sample) {
    int status = -1;
    const std::string out = runCommand(std::string(QX_CLI_PATH) + " --plugin " + QX_PLUGIN_PATH + " --document " +
                                           sample + " --out " + dir + "/out 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << out;
    runCommand("echo mine > " + dir + "/out/notes.txt");
    EarlierResults earlier;
    earlier.listing = runCommand("ls -A " + dir + " " + dir + "/out");
    for (const char* f :
         {"document.json", "dump.txt", "document.svg", "document.png", "panel.png", "session.log", "notes.txt"})
        earlier.files[f] = fileText(dir + "/out/" + f);
    return earlier;
}

TEST_F(CommandLine, ResultsThatCannotAllBeMadeLeaveTheFolderAsItWas) {
    int status = -1;
    const std::string sample = std::string(QX_SOURCE_DIR) + "/examples/sample.json";
    const EarlierResults earlier = earlierResults(dir, sample);
    const std::string& listing = earlier.listing;

    // Every document can be written and drawn, so the file system refuses
    // instead: past a few kilobytes a file is too large (a limit that holds
    // for every user), part-way through the results.
    std::string out = runCommand("trap '' XFSZ; ulimit -f 8; " + std::string(QX_CLI_PATH) + " --plugin " + QX_PLUGIN_PATH +
                         " --document " + sample + " --run 168 --out " + dir + "/out 2>&1",
                     &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("cannot write " + dir + "/out/"), std::string::npos) << out;
    for (const auto& [name, text] : earlier.files) EXPECT_EQ(fileText(dir + "/out/" + name), text) << name;
    EXPECT_EQ(runCommand("ls -A " + dir + " " + dir + "/out"), listing) << "nothing new is left behind";

    // A session that succeeds replaces the results and keeps other files.
    out = cli("--document " + sample + " --run 150 --out " + dir + "/out", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(fileText(dir + "/out/notes.txt"), "mine\n");
    EXPECT_NE(fileText(dir + "/out/session.log").find("command 150: 0"), std::string::npos);
    EXPECT_EQ(runCommand("ls -A " + dir + " " + dir + "/out"), listing);
}

// The names in `folder` that begin with `prefix`, sorted.
std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string howItEnded(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

TEST_F(CommandLine, InterruptedSessionLeavesTheFolderAsItWas) {
    int status = -1;
    // A 512 x 512 mesh takes a second or more to write, long enough to be
    // interrupted while its results are being made.
    const std::string large = dir + "/large.json";
    {
        FILE* f = fopen(large.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(R"({"layers": [{"name": "L", "children": [{"type": "mesh", "id": "m",
              "grid": {"I": 512, "J": 512, "origin": [0, 0], "cell": [1, 1]}}]}]})",
              f);
        fclose(f);
    }
    const EarlierResults before = earlierResults(dir, std::string(QX_SOURCE_DIR) + "/examples/sample.json");

    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        std::vector<std::string> args = {QX_CLI_PATH, "--plugin", QX_PLUGIN_PATH, "--document", large,
                                         "--out",     dir + "/out"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The child handles both signals as a foreground program would, even
        // when this test runs where they are ignored or held.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attr, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &signals);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        const std::vector<std::string> earlier = namesStartingWith(dir, ".out.new.");
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, QX_CLI_PATH, &quiet, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);

        // Waits until this session's new folder beside out holds a file: the
        // results are being made.
        bool making = false, ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!making && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : namesStartingWith(dir, ".out.new."))
                if (std::find(earlier.begin(), earlier.end(), name) == earlier.end())
                    making = making || namesStartingWith(dir + "/" + name, "").size() > 2;  // past . and ..
            if (making) break;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            usleep(1000);
        }
        if (!ended) {
            kill(pid, sig);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
        }
        ASSERT_TRUE(making) << "no results were seen being made before the session " << howItEnded(status)
                            << "; a larger document gives more time";
        const bool bySignal = WIFSIGNALED(status) && WTERMSIG(status) == sig;
        EXPECT_TRUE(bySignal) << "an interrupted session ends by the signal itself, but it " << howItEnded(status);
        EXPECT_EQ(namesStartingWith(dir, ".out."), std::vector<std::string>())
            << "an interrupted session leaves no new or set-aside folder beside its results";
        EXPECT_EQ(namesStartingWith(dir + "/out", ".out."), std::vector<std::string>())
            << "an interrupted session leaves no new or set-aside folder inside its results";
        for (const auto& [name, text] : before.files)
            EXPECT_EQ(fileText(dir + "/out/" + name), text) << "an interrupted session leaves " << name << " as it was";
        EXPECT_EQ(runCommand("ls -A " + dir + " " + dir + "/out"), before.listing)
            << "an interrupted session leaves the results folder as it was";
    }
}

TEST_F(CommandLine, FailedPluginLoadMakesNoFolder) {
    int status = 0;
    std::string out = runCommand(std::string(QX_CLI_PATH) + " --plugin " + dir + "/missing.so --out " + dir +
                                     "/new/results 2>&1",
                                 &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_EQ(runCommand("ls -A " + dir), "") << out;
}
