// The colour operations on square meshes, run as a command runs them: the
// plug-in's code linked in, the operations' suites held, every node selected.
// Each should grow about 4x when the side doubles: linear in the nodes it
// touches. The capture from a mesh underneath finds each node's place on the
// bottom mesh through the host's (u, v) search, which must cost a cell per
// node, not a whole mesh.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "edit/ColorCapture.h"
#include "edit/ColorMove.h"
#include "host/document/Document.h"
#include "host/HostCore.h"
#include "host/mesh/Mesh.h"
#include "host/shell/Shell.h"
#include "mesh/ColorOpacity.h"
#include "mesh/Suites.h"
#include "shell/Shell.h"

namespace {

// A fresh session without the call log, and the plug-in's side of a command:
// the basic suite in place and the operations' suites held.
class Command {
public:
    Command() {
        qxh::startSession(qxh::buildVersion());
        qxh::watch().logCalls = false;
        gsSPBasic = qxh::basicSuite();
        gPluginRef = qxh::pluginRef();
        qx::s::sAcquireCount = 0;
        ok = qx::s::AcquireSuites() == kNoErr;
        CColorOpacity::sm_bUseColor = 1;
        CColorOpacity::sm_bUseOpacity = 1;
    }
    ~Command() { qx::s::ReleaseSuites(); }
    bool ok = false;
};

// An N x N mesh on top, every node coloured by its place and every vertex
// selected.
AIArtHandle paintedMesh(int side, benchmark::State& state) {
    AIArtHandle art = nullptr;
    if (qx::s::sArt->NewArt(kMeshArt, kPlaceAboveAll, nullptr, &art) != kNoErr ||
        qx::s::sMesh->InitCartesian(art, side, side) != kNoErr) {
        state.SkipWithError("no mesh");
        return nullptr;
    }
    AIMeshVertexIterator v = nullptr;
    qx::s::sMesh->GetStartVertex(art, &v);
    for (; !qx::s::sMeshVertexIterator->AtEnd(v); qx::s::sMeshVertexIterator->Next(v)) {
        AIRealPoint p;
        qx::s::sMeshVertexIterator->GetPoint(v, &p);
        const HostColor c{kHostThreeColor, {qxh::toReal(p.h / side), qxh::toReal(p.v / side), qxh::toReal(0.5), 0}};
        qx::s::sMeshVertexIterator->SetColor(v, &c);
    }
    qx::s::sMeshVertexIterator->Release(v);
    qx::s::sArt->SetArtUserAttr(art, kArtSelected, kArtSelected);
    return art;
}

// `op` on `meshes` painted meshes, after `setup` made what else it needs.
void run(benchmark::State& state, const std::function<void()>& op, int meshes = 1,
         const std::function<void(int)>& setup = nullptr) {
    Command command;
    if (!command.ok) return state.SkipWithError("the suites are not there");
    if (setup) setup(int(state.range(0)));
    for (int k = 0; k < meshes; ++k) paintedMesh(int(state.range(0)), state);
    for (auto _ : state) op();
    state.counters["nodes"] = double((state.range(0) + 1) * (state.range(0) + 1));
}

void ColorShift(benchmark::State& state) {
    run(state, [] { qx::color::Shift(kAIMeshIAxis, kAIMeshAxisIncreasing); });
}
void ColorReflect(benchmark::State& state) {
    run(state, [] { qx::color::Flip(kAIMeshJAxis); });
}
void ColorRotate(benchmark::State& state) {
    run(state, [] { qx::color::Rotate(1); });
}
void ColorSpread(benchmark::State& state) {
    run(state, [] { qx::color::Spread(kAIMeshIAxis, kAIMeshAxisDecreasing); });
}
// A tile of the first two by two nodes repeated over the mesh.
void ColorPattern(benchmark::State& state) {
    Command command;
    if (!command.ok) return state.SkipWithError("the suites are not there");
    AIArtHandle art = paintedMesh(int(state.range(0)), state);
    qx::s::sArt->SetArtUserAttr(art, kArtSelected, 0);
    for (auto _ : state) {
        state.PauseTiming();
        qx::s::sArt->SetArtUserAttr(art, kArtSelected, 0);
        AIMeshSelection sel = nullptr;
        qx::s::sMesh->GetSelection(art, &sel);
        for (int k = 0; k < 2; ++k) {
            AIMeshVertexIterator v = nullptr;
            qx::s::sMesh->GetNode(art, k, k, &v);
            qx::s::sMeshSelection->SelectVertex(sel, v, 1);
            qx::s::sMeshVertexIterator->Release(v);
        }
        qx::s::sMeshSelection->Release(sel);
        state.ResumeTiming();
        qx::color::Pattern(0, 0);
    }
}
// The whole of the top mesh into the one below it.
void ColorClone(benchmark::State& state) {
    run(state, [] { qx::color::Copy(0, 0); }, 2);
}

// The bottom mesh a little larger than the top one, so that every node of
// the top one lies inside one of its cells, away from the lines: each
// capture searches every node's (u, v). The bottom mesh's search index is
// dropped before each run, so that its making is timed too.
void CaptureFromMeshBelow(benchmark::State& state) {
    Command command;
    if (!command.ok) return state.SkipWithError("the suites are not there");
    const int side = int(state.range(0));
    AIArtHandle surface = paintedMesh(side, state);
    // Stretched about its centre by (side + 1) / side: nodes fall mid-cell.
    qxh::Mesh& m = *surface->mesh;
    const double f = double(side + 1) / side, c = side / 2.0;
    for (qxh::MeshSegment& s : m.segs)
        for (qxh::Pt& p : s.pts) p = qxh::Pt{c + (p.h - c) * f, c + (p.v - c) * f};
    for (qxh::MeshVertex& x : m.verts) x.p = qxh::Pt{c + (x.p.h - c) * f, c + (x.p.v - c) * f};
    qxh::shapeChanged(m);
    AIArtHandle top = paintedMesh(side, state);
    for (auto _ : state) {
        qxh::shapeChanged(*surface->mesh);
        qx::color::CatchFromMeshSurface(0);
        state.PauseTiming();
        AIMeshSelection sel = nullptr;
        qx::s::sMesh->GetSelection(top, &sel);
        if (!qx::s::sMeshSelection->IsFull(sel)) state.SkipWithError("a node was not found on the mesh below");
        qx::s::sMeshSelection->Release(sel);
        state.ResumeTiming();
    }
    state.counters["nodes"] = double((side + 1) * (side + 1));
}

// An RGB image of one pixel per unit under an N x N mesh.
void CaptureFromRaster(benchmark::State& state) {
    run(state, [] { qx::color::CatchFromRaster(0); }, 1, [](int side) {
        ArtObject* raster = qxh::makeArt(kRasterArt);
        raster->image.width = raster->image.height = side + 2;
        raster->image.colorSpace = kRasterRGBColorSpace;
        raster->image.pixels.assign(size_t(side + 2) * size_t(side + 2) * 3, 128);
        raster->image.matrix = qxh::Matrix{1, 0, 0, 1, -1.5, side + 1.5};
        qxh::placeArt(raster, kPlaceAboveAll, nullptr);
        qxh::setSelected(raster, true);
    });
}

void moveSides(benchmark::internal::Benchmark* b) {
    for (int side = 16; side <= 256; side *= 2) b->Arg(side);
    b->Unit(benchmark::kMicrosecond);
}
void captureSides(benchmark::internal::Benchmark* b) {
    for (int side = 16; side <= 128; side *= 2) b->Arg(side);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ColorShift)->Apply(moveSides);
BENCHMARK(ColorReflect)->Apply(moveSides);
BENCHMARK(ColorRotate)->Apply(moveSides);
BENCHMARK(ColorSpread)->Apply(moveSides);
BENCHMARK(ColorPattern)->Apply(moveSides);
BENCHMARK(ColorClone)->Apply(moveSides);
BENCHMARK(CaptureFromMeshBelow)->Apply(captureSides);
BENCHMARK(CaptureFromRaster)->Apply(captureSides);

}  // namespace
