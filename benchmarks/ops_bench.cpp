// Every operation of the panel on square meshes of 16 .. 256 cells a side,
// run as a click runs it (the shell's bracket, the application context, the
// dispatcher and the operations' bracket), and the joiner on strips and
// grids of 4 .. 64 meshes. Each iteration starts from a fresh document (made
// with the clock stopped). Work linear in
// the points an operation touches grows about 4x when the side doubles (2x
// for the work along one row); the tables at the end show the growth.
//
// Run a Release build: qx_ops_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "Growth.h"
#include "host/HostCore.h"
#include "host/document/Document.h"
#include "host/io/DocumentIO.h"
#include "host/shell/Shell.h"
#include "mesh/Suites.h"
#include "panel/Dispatcher.h"
#include "shell/Shell.h"

namespace {

using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSelection;
using qx::s::sMeshVertexIterator;

// A fresh session without the call log, the plug-in's basic suite in place
// and the operations' suites held for building the document.
bool freshHost() {
    qxh::startSession(qxh::buildVersion());
    qxh::watch().logCalls = false;
    gsSPBasic = qxh::basicSuite();
    gPluginRef = qxh::pluginRef();
    qx::s::sAcquireCount = 0;
    return qx::s::AcquireSuites() == kNoErr;
}

// An n x n mesh, every node its own colour.
AIArtHandle paintedMesh(int n) {
    AIArtHandle art = nullptr;
    if (sArt->NewArt(kMeshArt, kPlaceAboveAll, nullptr, &art) != kNoErr || sMesh->InitCartesian(art, n, n) != kNoErr)
        return nullptr;
    AIMeshVertexIterator v = nullptr;
    sMesh->GetStartVertex(art, &v);
    for (; !sMeshVertexIterator->AtEnd(v); sMeshVertexIterator->Next(v)) {
        AIRealPoint p;
        sMeshVertexIterator->GetPoint(v, &p);
        const HostColor c{kHostThreeColor, {qxh::toReal(p.h / n), qxh::toReal(p.v / n), qxh::toReal(0.5), 0}};
        sMeshVertexIterator->SetColor(v, &c);
    }
    sMeshVertexIterator->Release(v);
    return art;
}

void selectNodes(AIArtHandle art, const std::vector<std::pair<int, int>>& nodes) {
    AIMeshSelection sel = nullptr;
    sMesh->GetSelection(art, &sel);
    for (const auto& ij : nodes) {
        AIMeshVertexIterator v = nullptr;
        if (sMesh->GetNode(art, ij.first, ij.second, &v) == kNoErr) {
            sMeshSelection->SelectVertex(sel, v, 1);
            sMeshVertexIterator->Release(v);
        }
    }
    sMeshSelection->Release(sel);
}

// Selected straight meshes of `cells` x `cells`, one per (column, row), in
// the document's file format.
void loadMeshes(int cells, const std::vector<std::pair<int, int>>& at) {
    std::string doc = R"({"version": 1, "layers": [{"name": "L", "children": [)";
    for (size_t k = 0; k < at.size(); ++k) {
        doc += (k ? ", " : "") + std::string(R"({"type": "mesh", "selected": true, "grid": {"I": )") +
               std::to_string(cells) + R"(, "J": )" + std::to_string(cells) + R"(, "origin": [)" +
               std::to_string(at[k].first * cells) + ", " + std::to_string(at[k].second * cells) +
               R"(], "cell": [1, 1]}})";
    }
    qxh::loadDocumentText(doc + "]}]}");
}

// The mesh art and every point of it selected.
void selectWhole(AIArtHandle art) {
    sArt->SetArtUserAttr(art, kArtSelected, kArtSelected);
    AIMeshSelection sel = nullptr;
    sMesh->GetSelection(art, &sel);
    AIMeshVertexIterator v = nullptr;
    sMesh->GetStartVertex(art, &v);
    for (; !sMeshVertexIterator->AtEnd(v); sMeshVertexIterator->Next(v)) sMeshSelection->SelectVertex(sel, v, 1);
    sMeshVertexIterator->Release(v);
    sMeshSelection->Release(sel);
}

// An open path below the mesh, selected.
void pathBelow(int n) {
    AIArtHandle path = nullptr;
    sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path);
    AIPathSegment s[3] = {};
    const AIReal xs[3] = {0, AIReal(n) / 2, AIReal(n)}, ys[3] = {-1, -2, -1};
    for (int k = 0; k < 3; ++k) s[k].p = s[k].in = s[k].out = AIRealPoint{xs[k], ys[k]};
    qx::s::sPath->SetPathSegmentCount(path, 3);
    qx::s::sPath->SetPathSegments(path, 0, 3, s);
    sArt->SetArtUserAttr(path, kArtSelected, kArtSelected);
}

enum class Doc { BrushGrid, Whole, TwoNodes, Row, Corner, TwoMeshes, Strip, Grid, Middle, Corners, Edge, PathBeside };

void build(Doc doc, int n) {
    switch (doc) {
        case Doc::Whole:
            selectWhole(paintedMesh(n));
            break;
        case Doc::BrushGrid:  // the whole mesh made into its brush grid
            selectWhole(paintedMesh(n));
            BtnsRunQxFunc(142, false, false, true, true);
            break;
        case Doc::Middle:  // a node in the middle of the first row: a cut there
            selectNodes(paintedMesh(n), {{n / 2, 0}});
            break;
        case Doc::Corners:  // two opposite corners: the whole mesh
            selectNodes(paintedMesh(n), {{0, 0}, {n, n}});
            break;
        case Doc::Edge:  // a node of the first row: that side
            selectNodes(paintedMesh(n), {{1, 0}});
            break;
        case Doc::PathBeside: {  // an open path beside the mesh's last column
            selectWhole(paintedMesh(n));
            AIArtHandle path = nullptr;
            sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path);
            AIPathSegment s[2] = {};
            s[0].p = s[0].in = s[0].out = AIRealPoint{AIReal(n + 1), 0};
            s[1].p = s[1].in = s[1].out = AIRealPoint{AIReal(n + 1.5), AIReal(n)};
            qx::s::sPath->SetPathSegmentCount(path, 2);
            qx::s::sPath->SetPathSegments(path, 0, 2, s);
            sArt->SetArtUserAttr(path, kArtSelected, kArtSelected);
            break;
        }
        case Doc::TwoNodes:  // two nodes far apart: the selections widen them
            selectNodes(paintedMesh(n), {{1, 1}, {n - 1, n - 1}});
            break;
        case Doc::Row:  // the whole middle row's ends, and a path under it
            selectNodes(paintedMesh(n), {{0, n / 2}, {n, n / 2}});
            pathBelow(n);
            break;
        case Doc::Corner: {  // a corner node and the vertex after it along I
            AIArtHandle art = paintedMesh(n);
            AIMeshVertexIterator node = nullptr;
            AIMeshSegmentIterator seg = nullptr;
            sMesh->GetNode(art, 0, 0, &node);
            sMeshVertexIterator->GetSegment(
                node, sMeshVertexIterator->GetSegmentIndex(node, kAIMeshIAxis, kAIMeshAxisIncreasing), &seg);
            qx::s::sMeshSegmentIterator->InsertKnots(seg, 0, 1);
            qx::s::sMeshSegmentIterator->Split(seg, 0);
            qx::s::sMeshSegmentIterator->Release(seg);
            sMeshVertexIterator->Release(node);
            selectNodes(art, {{0, 0}});
            AIMeshSelection sel = nullptr;
            sMesh->GetSelection(art, &sel);
            AIMeshVertexIterator v = nullptr;
            sMesh->GetNode(art, 0, 0, &v);
            sMeshVertexIterator->NextI(v);
            sMeshSelection->SelectVertex(sel, v, 1);
            sMeshVertexIterator->Release(v);
            sMeshSelection->Release(sel);
            break;
        }
        case Doc::TwoMeshes:  // side by side, sharing a side
            loadMeshes(n, {{0, 0}, {1, 0}});
            break;
        case Doc::Strip: {  // n meshes of 4 x 4 cells in a row
            std::vector<std::pair<int, int>> at;
            for (int k = 0; k < n; ++k) at.push_back({k, 0});
            loadMeshes(4, at);
            break;
        }
        case Doc::Grid: {  // n meshes of 4 x 4 cells, as square as n allows
            int cols = 1;
            while (cols * cols < n) cols *= 2;
            std::vector<std::pair<int, int>> at;
            for (int r = 0; r < n / cols; ++r)
                for (int c = 0; c < cols; ++c) at.push_back({c, r});
            loadMeshes(4, at);
            break;
        }
    }
}

struct Op {
    const char* name;
    int id, combination;
    Doc doc;
};

// One cell of each operation that works on meshes of any size (the mesh from
// a closed path and the paths' read-out take a few paths, not a mesh); the
// colour moves and captures are timed cell by cell in color_bench.cpp too.
const Op kOps[] = {
    {"131_grid_lines", 131, 0, Doc::Whole},      {"131_dots", 131, 3, Doc::Whole},
    {"132_corners", 132, 0, Doc::Whole},         {"133_corner_swap", 133, 0, Doc::Corner},
    {"134_knots_split", 134, 0, Doc::Whole},     {"134_knots_del", 134, 2, Doc::Whole},
    {"135_join", 135, 0, Doc::Whole},            {"135_vertices_del", 135, 2, Doc::Whole},
    {"136_color_shift", 136, 0, Doc::Whole},     {"137_color_flip", 137, 0, Doc::Whole},
    {"138_color_rotate", 138, 0, Doc::Whole},    {"139_color_copy", 139, 0, Doc::TwoMeshes},
    {"144_smooth", 144, 0, Doc::Whole},          {"145_thirds", 145, 0, Doc::Whole},
    {"146_retract", 146, 0, Doc::Whole},         {"147_align_I", 147, 0, Doc::Whole},
    {"148_align_J", 148, 0, Doc::Whole},         {"149_color_spread", 149, 0, Doc::Whole},
    {"150_sel_full", 150, 0, Doc::TwoNodes},     {"151_sel_perim", 151, 0, Doc::TwoNodes},
    {"152_sew_two", 152, 0, Doc::TwoMeshes},     {"153_sew_two_row", 153, 0, Doc::TwoMeshes},
    {"154_pattern", 154, 0, Doc::TwoNodes},      {"155_sel_cross", 155, 0, Doc::TwoNodes},
    {"156_sel_shift", 156, 0, Doc::TwoNodes},    {"157_spread_path", 157, 0, Doc::Row},
    {"159_angle90", 159, 0, Doc::Whole},         {"159_turn180", 159, 3, Doc::Row},
    {"160_sel_nodes", 160, 0, Doc::TwoNodes},    {"161_join_two", 161, 0, Doc::TwoMeshes},
    {"166_uv_relative", 166, 0, Doc::Whole},     {"166_uv_linear", 166, 2, Doc::Whole},
    {"167_dir_rotate", 167, 0, Doc::Whole},      {"167_dir_flip", 167, 2, Doc::Whole},
    {"169_uv_readout", 169, 0, Doc::Whole},
    {"140_split", 140, 0, Doc::Middle},          {"162_density_mul", 162, 0, Doc::Corners},
    {"163_density_div", 163, 0, Doc::Corners},   {"164_row_from_path", 164, 0, Doc::PathBeside},
    {"165_zero_row_add", 165, 0, Doc::Edge},
    {"142_brush_grid", 142, 0, Doc::Whole},      {"143_from_brush_grid", 143, 0, Doc::BrushGrid},
};

// The click that is timed, apart from the document's set-up (which may click
// too): benchmarks/count-instructions.sh counts inside it.
__attribute__((noinline)) void timedClick(const Op& op) {
    BtnsRunQxFunc(op.id, (op.combination & 1) != 0, (op.combination & 2) != 0, true, true);
}

void runOp(benchmark::State& state, const Op& op) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshHost()) return state.SkipWithError("the suites are not there");
        build(op.doc, n);
        qxh::alerts().clear();
        state.ResumeTiming();
        timedClick(op);
        state.PauseTiming();
        qx::s::ReleaseSuites();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const Op& op : kOps) {
        auto* b = benchmark::RegisterBenchmark(op.name, [&op](benchmark::State& s) { runOp(s, op); });
        for (int side = 16; side <= 256; side *= 2) b->Arg(side);
        b->Unit(benchmark::kMicrosecond)->Iterations(8);
    }
    for (Doc doc : {Doc::Strip, Doc::Grid}) {
        static const Op strip{"161_strip", 161, 0, Doc::Strip}, grid{"161_grid", 161, 0, Doc::Grid};
        const Op& op = doc == Doc::Strip ? strip : grid;
        auto* b = benchmark::RegisterBenchmark(op.name, [&op](benchmark::State& s) { runOp(s, op); });
        for (int meshes = 4; meshes <= 64; meshes *= 2) b->Arg(meshes);
        b->Unit(benchmark::kMicrosecond)->Iterations(8);
    }
    return qxbench::runAndTabulate(argc, argv, 4, 256);
}
