// How the simulated host's mesh work grows with the mesh: square meshes of
// 16 .. 256 cells a side, driven through the suites as the plug-in drives
// them. Whole-mesh work should grow about 4x when the side doubles; the
// table at the end shows each figure's growth per doubling.
//
// Run a Release build: qx_mesh_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Growth.h"
#include "host/document/Document.h"
#include "host/HostCore.h"
#include "host/io/Render.h"
#include "sdk/DocSuites.h"

namespace {

struct Suites {
    const AIArtSuite* art = nullptr;
    const AIMeshSuite* mesh = nullptr;
    const AIMeshVertexIteratorSuite* vertex = nullptr;
    const AIMeshSelectionSuite* selection = nullptr;
};

template <class S>
const S* suite(const char* name, ai::int32 cs6Version, ai::int32 ccVersion) {
    bool cs6 = qxh::buildVersion() == qxh::HostVersion::CS6;
    qxh::OfferedSuite* s = qxh::findSuite(name, cs6 ? cs6Version : ccVersion);
    if (!s) {
        std::fprintf(stderr, "the host does not offer %s\n", name);
        std::exit(2);
    }
    return static_cast<const S*>(s->table);
}

// A fresh session without the call log (a test aid that would grow with
// every call and distort the figures).
Suites startHost() {
    qxh::startSession(qxh::buildVersion());
    qxh::watch().logCalls = false;
    Suites s;
    s.art = suite<AIArtSuite>(kAIArtSuite, 16, 17);
    s.mesh = suite<AIMeshSuite>(kAIMeshSuite, 5, 6);
    s.vertex = suite<AIMeshVertexIteratorSuite>(kAIMeshVertexIteratorSuite, 3, 4);
    s.selection = suite<AIMeshSelectionSuite>(kAIMeshSelectionSuite, 2, 3);
    return s;
}

void check(benchmark::State& state, AIErr e, const char* what) {
    if (e != 0) state.SkipWithError((std::string(what) + " failed with " + std::to_string(e)).c_str());
}

AIArtHandle newMesh(const Suites& s, int side, benchmark::State& state) {
    AIArtHandle art = nullptr;
    check(state, s.art->NewArt(kMeshArt, kPlaceAboveAll, nullptr, &art), "NewArt");
    check(state, s.mesh->InitCartesian(art, side, side), "InitCartesian");
    return art;
}

// Disposed art stays allocated until the session ends; its grid need not.
void disposeMesh(const Suites& s, AIArtHandle art) {
    s.art->DisposeArt(art);
    art->mesh.reset();
}

void MakeGrid(benchmark::State& state) {
    Suites s = startHost();
    int side = int(state.range(0));
    for (auto _ : state) {
        AIArtHandle art = newMesh(s, side, state);
        state.PauseTiming();
        disposeMesh(s, art);
        state.ResumeTiming();
    }
}

void VertexWalk(benchmark::State& state) {
    Suites s = startHost();
    AIArtHandle art = newMesh(s, int(state.range(0)), state);
    long visited = 0;
    for (auto _ : state) {
        AIMeshVertexIterator v = nullptr;
        check(state, s.mesh->GetStartVertex(art, &v), "GetStartVertex");
        for (; !s.vertex->AtEnd(v); s.vertex->Next(v)) {
            AIRealPoint p;
            s.vertex->GetPoint(v, &p);
            benchmark::DoNotOptimize(p);
            ++visited;
        }
        s.vertex->Release(v);
    }
    state.counters["vertices"] = double(visited) / double(state.iterations());
}

// Selects every vertex through a selection handle, or deselects every one on
// the next pass, so that each pass changes every vertex.
void SelectionPass(benchmark::State& state) {
    Suites s = startHost();
    AIArtHandle art = newMesh(s, int(state.range(0)), state);
    AIBoolean on = 1;
    for (auto _ : state) {
        AIMeshSelection sel = nullptr;
        check(state, s.mesh->GetSelection(art, &sel), "GetSelection");
        AIMeshVertexIterator v = nullptr;
        check(state, s.mesh->GetStartVertex(art, &v), "GetStartVertex");
        for (; !s.vertex->AtEnd(v); s.vertex->Next(v)) s.selection->SelectVertex(sel, v, on);
        s.vertex->Release(v);
        if (s.selection->IsFull(sel) != on) state.SkipWithError("the pass did not reach every vertex");
        s.selection->Release(sel);
        on = !on;
    }
}

// One I line through the middle of a fresh grid.
void InsertLine(benchmark::State& state) {
    Suites s = startHost();
    int side = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        AIArtHandle art = newMesh(s, side, state);
        ai::int32 index = -1;
        state.ResumeTiming();
        check(state, s.mesh->InsertU(art, qxh::toReal(side / 2 + 0.5), &index), "InsertU");
        state.PauseTiming();
        disposeMesh(s, art);
        state.ResumeTiming();
    }
}

// The document's PNG at 4 pixels per cell, every node of its own colour.
void RenderPNG(benchmark::State& state) {
    Suites s = startHost();
    int side = int(state.range(0));
    AIArtHandle art = newMesh(s, side, state);
    AIMeshVertexIterator v = nullptr;
    check(state, s.mesh->GetStartVertex(art, &v), "GetStartVertex");
    for (; !s.vertex->AtEnd(v); s.vertex->Next(v)) {
        AIRealPoint p;
        s.vertex->GetPoint(v, &p);
        HostColor c{kHostThreeColor, {qxh::toReal(p.h / side), qxh::toReal(p.v / side), qxh::toReal(0.5), 0}};
        s.vertex->SetColor(v, &c);
    }
    s.vertex->Release(v);
    std::string file = (std::filesystem::temp_directory_path() /
                        ("qx-mesh-bench-" + std::to_string(getpid()) + ".png"))
                           .string();
    for (auto _ : state) {
        std::string error;
        if (!qxh::renderPNG(file, &error, 4.0)) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove(file);
}

void sides(benchmark::internal::Benchmark* b) {
    for (int side = 16; side <= 256; side *= 2) b->Arg(side);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MakeGrid)->Apply(sides);
BENCHMARK(VertexWalk)->Apply(sides);
BENCHMARK(SelectionPass)->Apply(sides);
BENCHMARK(InsertLine)->Apply(sides);
BENCHMARK(RenderPNG)->Apply(sides);

}  // namespace

int main(int argc, char** argv) { return qxbench::runAndTabulate(argc, argv, 16, 256); }
