// How a whole host session grows with the document: reading and writing the
// document file, and a session as qxhost runs it (read, one operation, write
// the document, its dump and both pictures), on a straight N x N mesh in the
// short grid form with one knot on every segment, N = 64 .. 512. Linear work
// grows about 4x when the side doubles; the table at the end shows each
// figure's growth per doubling. WriteNested writes groups nested N / 2 deep.
//
// Run a Release build: qx_session_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Growth.h"
#include "host/HostCore.h"
#include "host/cli/Commands.h"
#include "host/cli/Results.h"
#include "host/io/DocumentIO.h"
#include "host/shell/Shell.h"

namespace fs = std::filesystem;

namespace {

// Units per cell: a mesh of 512 cells a side is a page of about 2,200 pixels.
constexpr int kCell = 4;

// The document: one selected mesh, every chain changed to carry one knot.
std::string documentText(int side) {
    std::string chains;
    chains.reserve(size_t(side + 1) * size_t(side) * 2 * 48);
    auto chain = [&](int i, int j, int i2, int j2) {
        if (!chains.empty()) chains += ",\n";
        chains += "{\"from\": [" + std::to_string(i) + ", " + std::to_string(j) + "], \"to\": [" +
                  std::to_string(i2) + ", " + std::to_string(j2) + "], \"knots\": [1]}";
    };
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i < side; ++i) chain(i, j, i + 1, j);
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j < side; ++j) chain(i, j, i, j + 1);
    const std::string n = std::to_string(side), cell = std::to_string(kCell);
    return "{\"version\": 1, \"layers\": [{\"name\": \"Layer 1\", \"children\": [\n"
           "{\"type\": \"mesh\", \"selected\": true, \"grid\": {\"I\": " +
           n + ", \"J\": " + n + ", \"origin\": [0, 0], \"cell\": [" + cell + ", " + cell + "], \"chains\": [\n" +
           chains + "]}}]}]}\n";
}

std::string scratch(const std::string& name) {
    return (fs::temp_directory_path() / ("qx-session-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

void load(benchmark::State& state, const std::string& text) {
    if (auto error = qxh::loadDocumentText(text)) state.SkipWithError(error->c_str());
}

void ReadDocument(benchmark::State& state) {
    qxh::startSession(qxh::buildVersion());
    const std::string text = documentText(int(state.range(0)));
    for (auto _ : state) load(state, text);
    state.counters["bytes"] = double(text.size());
}

void WriteDocument(benchmark::State& state) {
    qxh::startSession(qxh::buildVersion());
    load(state, documentText(int(state.range(0))));
    const std::string file = scratch("document.json");
    for (auto _ : state) {
        std::string error;
        if (!qxh::writeDocumentFile(file, &error)) state.SkipWithError(error.c_str());
    }
    fs::remove(file);
}

// The same document's text alone, without the file system: what the writer
// itself costs.
void WriteText(benchmark::State& state) {
    qxh::startSession(qxh::buildVersion());
    load(state, documentText(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(qxh::saveDocumentText());
}

// Groups nested N / 2 deep (32 .. 256, the deepest a file may hold), each
// with a path beside the next group: writing grows linearly with the depth,
// about 2x per doubling.
void WriteNested(benchmark::State& state) {
    qxh::startSession(qxh::buildVersion());
    const int depth = int(state.range(0)) / 2;
    std::string open, close;
    for (int k = 0; k < depth - 1; ++k) {
        open += R"({"type": "group", "name": "level", "children": [{"type": "path", "segments": [{"p": [1, 2]}]}, )";
        close += "]}";
    }
    load(state, R"({"layers": [{"children": [)" + open + R"({"type": "path"})" + close + "]}]}");
    for (auto _ : state) benchmark::DoNotOptimize(qxh::saveDocumentText());
}

// As qxhost --document FILE --run 150 --out FOLDER: every iteration is a new
// session with the plug-in loaded and started, one operation on the whole
// mesh, and every result made and moved into place.
void Session(benchmark::State& state) {
    const std::string document = scratch("input.json"), out = scratch("out");
    {
        std::string error;
        if (!qxh::writeFileAtomically(document, documentText(int(state.range(0))), &error))
            state.SkipWithError(error.c_str());
    }
    for (auto _ : state) {
        std::string error;
        qxh::startSession(qxh::buildVersion());
        qxh::StagedResults results;
        bool ok = qxh::readDocumentFile(document, &error) && results.begin(out, &error) &&
                  qxh::loadPlugin(QX_PLUGIN_PATH, &error);
        if (ok) {
            qxh::startPlugin();
            qxh::PanelCommand select;
            select.funcId = 150;  // select the whole mesh
            ASErr result = 0;
            ok = qxh::runPanelCommand(select, &result, &error);
            qxh::stopPlugin();
            qxh::unloadPlugin();
            ok = ok && qxh::writeDocumentResults(results.path(""), false, &error) &&
                 qxh::writeFileAtomically(results.path("session.log"), "", &error) && results.commit(&error);
        }
        if (!ok) state.SkipWithError(error.c_str());
    }
    fs::remove(document);
    fs::remove_all(out);
}

void sides(benchmark::internal::Benchmark* b) {
    for (int side = 64; side <= 512; side *= 2) b->Arg(side);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ReadDocument)->Apply(sides);
BENCHMARK(WriteDocument)->Apply(sides);
BENCHMARK(WriteText)->Apply(sides);
BENCHMARK(WriteNested)->Apply(sides);
BENCHMARK(Session)->Apply(sides)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return qxbench::runAndTabulate(argc, argv, 64, 512); }
