// How the simulated host's mesh work grows with the mesh: square meshes of
// 64 .. 512 cells a side, driven through the suites as the plug-in drives
// them, and the document's pictures. Whole-mesh work should grow about 4x
// when the side doubles; the tables at the end show each figure's growth per
// doubling and the pictures' peak memory.
//
// Run a Release build: qx_mesh_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
    const AIMeshSegmentIteratorSuite* segment = nullptr;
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

// A fresh session (the call log, a test aid that grows with every call, is
// off unless turned on).
Suites startHost() {
    qxh::startSession(qxh::buildVersion());
    Suites s;
    s.art = suite<AIArtSuite>(kAIArtSuite, 16, 17);
    s.mesh = suite<AIMeshSuite>(kAIMeshSuite, 5, 6);
    s.vertex = suite<AIMeshVertexIteratorSuite>(kAIMeshVertexIteratorSuite, 3, 4);
    s.selection = suite<AIMeshSelectionSuite>(kAIMeshSelectionSuite, 2, 3);
    s.segment = suite<AIMeshSegmentIteratorSuite>(kAIMeshSegmentIteratorSuite, 2, 3);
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

// What an operation on a whole-mesh selection asks of each vertex: a copy
// of the walk's iterator, its point and colour read and written back, and
// its first segment.
void VertexEdit(benchmark::State& state) {
    Suites s = startHost();
    AIArtHandle art = newMesh(s, int(state.range(0)), state);
    for (auto _ : state) {
        AIMeshVertexIterator v = nullptr;
        check(state, s.mesh->GetStartVertex(art, &v), "GetStartVertex");
        for (; !s.vertex->AtEnd(v); s.vertex->Next(v)) {
            AIMeshVertexIterator x = nullptr;
            check(state, s.vertex->Copy(v, &x), "Copy");
            AIRealPoint p;
            HostColor c;
            s.vertex->GetPoint(x, &p);
            s.vertex->SetPoint(x, &p);
            s.vertex->GetColor(x, &c);
            s.vertex->SetColor(x, &c);
            AIMeshSegmentIterator seg = nullptr;
            check(state, s.vertex->GetSegment(x, 0, &seg), "GetSegment");
            s.segment->Release(seg);
            s.vertex->Release(x);
        }
        s.vertex->Release(v);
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

// Peak memory of the process since the last resetPeak, in MB (Linux).
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double statusMB(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::atof(line + n);
    std::fclose(f);
    return kb / 1024;
}

// A mesh of the given side, every node of its own colour; with `knots`,
// one knot on every segment, so that every cell is sampled into patches.
AIArtHandle pictureMesh(const Suites& s, int side, bool knots, benchmark::State& state) {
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
    if (knots) {
        AIMeshSegmentIterator seg = nullptr;
        check(state, s.mesh->GetStartSegment(art, &seg), "GetStartSegment");
        for (; !s.segment->AtEnd(seg); s.segment->Next(seg)) s.segment->InsertKnots(seg, 0, 1);
        s.segment->Release(seg);
    }
    return art;
}

// The document's picture (PNG at 4 pixels per unit, a cell being a unit, or
// SVG), with the process's peak memory above what it held before, in MB.
void picture(benchmark::State& state, bool knots, bool svg) {
    Suites s = startHost();
    pictureMesh(s, int(state.range(0)), knots, state);
    std::string file = (std::filesystem::temp_directory_path() /
                        ("qx-mesh-bench-" + std::to_string(getpid()) + (svg ? ".svg" : ".png")))
                           .string();
    resetPeak();
    const double before = statusMB("VmRSS:");
    for (auto _ : state) {
        std::string error;
        if (!(svg ? qxh::renderSVG(file, &error) : qxh::renderPNG(file, &error, 4.0))) state.SkipWithError(error.c_str());
    }
    state.counters["peakMB"] = statusMB("VmHWM:") - before;
    std::filesystem::remove(file);
}

void RenderPNG(benchmark::State& state) { picture(state, false, false); }
void RenderKnotsPNG(benchmark::State& state) { picture(state, true, false); }
void RenderKnotsSVG(benchmark::State& state) { picture(state, true, true); }

const int kFirstSide = 64, kLastSide = 512;

void sides(benchmark::internal::Benchmark* b) {
    for (int side = kFirstSide; side <= kLastSide; side *= 2) b->Arg(side);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MakeGrid)->Apply(sides);
BENCHMARK(VertexWalk)->Apply(sides);
BENCHMARK(SelectionPass)->Apply(sides);
BENCHMARK(VertexEdit)->Apply(sides);
BENCHMARK(InsertLine)->Apply(sides);
BENCHMARK(RenderPNG)->Apply(sides);
BENCHMARK(RenderKnotsPNG)->Apply(sides);
BENCHMARK(RenderKnotsSVG)->Apply(sides);

}  // namespace

// The colour benchmarks linked in (color_bench.cpp) start at 16 a side.
int main(int argc, char** argv) { return qxbench::runAndTabulate(argc, argv, 16, kLastSide); }
