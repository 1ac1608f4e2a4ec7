// Every cell of the panel's dispatch table under host faults: each cell runs
// as a click runs it (the shell's bracket, the application context, the
// dispatcher, the operations' bracket) on a document that gives it real
// work, once cleanly and then once for every host call of that clean run,
// failing the n-th call (n = 1, 2, ...). The run after the last call fails
// nothing: it is the clean run. After every run nothing is open or misused,
// every mesh is sound, and the document is either as it was before the
// click or exactly the clean run's result (for the colour commands, which
// give back one mesh at a time, each art object on its own). A failed call that answers as a
// normal one would (a yes/no question, a piece of arithmetic) may steer the
// work elsewhere; then every mesh must still be sound, no art of the user's
// may be lost unless the clean run also consumed it, and an operation that
// edits the user's mesh in place may change only values the clean run
// changes too (`kSteering` names the answers that may steer further).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../plugin/ColorFixture.h"
#include "../plugin/JoinFixture.h"
#include "host/mesh/Mesh.h"
#include "host/shell/Shell.h"

namespace {

// The documents a cell starts from.
enum class Fx {
    Points,     // a painted 3 x 3 mesh: a block of nodes and a vertex selected, knots on two chains
    Rings,      // a painted 4 x 4 mesh, three nodes off the grid: a 4 x 4 block of nodes (two rings)
                // and two vertices selected, knots on two chains, a vertex outside the block
    Corner,     // a corner node and the vertex next to it selected
    Sparse,     // a 3 x 3 mesh with nodes and a vertex selected far apart
    Row,        // three nodes of one row selected
    TwoPainted, // two painted 3 x 3 meshes, a region selected in each
    Spread,     // a row of nodes with a vertex and knots between, an open path below
    Capture,    // a small mesh over a painted mesh over a raster (examples/capture.json)
    TwoMeshes,  // two 2 x 2 meshes side by side
    Docked,     // two one-cell meshes sharing a side
    SplitI,     // a 4 x 3 mesh with node (2, 0) selected: a cut across I
    SplitJ,     // the same with node (0, 1) selected: a cut across J
    Corners43,  // a 4 x 3 mesh with two opposite corners selected
    Edge43,     // a 4 x 3 mesh with node (1, 0) selected
    ZeroRow,    // the same with its first row of cells collapsed to zero width
    Closed,     // a closed four-anchor path
    MeshPath,   // a 3 x 2 mesh and an open path beside it
    TwoPaths,   // two open paths whose nearest ends face each other
    BrushMesh,  // a selected 2 x 2 mesh with a vertex and knots on one chain
    BrushGrid,  // that mesh made into its brush grid (the [] cell of 142)
    Pending,    // the operation is not built yet: nothing to sweep
};

// One row per function id, cells in the order [], [Alt], [Ctrl], [Ctrl]+[Alt].
// A cell the dispatcher leaves empty still runs its brackets: it is swept on
// the points fixture.
struct Row {
    int id;
    Fx fx[4];
};

constexpr Fx P = Fx::Points;
constexpr Fx R = Fx::Rings;
const Row kTable[] = {
    {131, {P, P, P, P}},
    {132, {P, P, P, P}},
    {133, {Fx::Corner, Fx::Corner, Fx::Corner, Fx::Corner}},
    {134, {P, P, P, P}},
    {135, {P, P, P, P}},
    {136, {P, P, P, P}},
    {137, {P, P, P, P}},
    {138, {R, R, P, P}},
    {139, {Fx::TwoPainted, Fx::TwoPainted, Fx::TwoPainted, Fx::TwoPainted}},
    {140, {Fx::SplitI, Fx::SplitI, Fx::SplitJ, Fx::SplitJ}},
    {141, {Fx::Closed, Fx::Closed, Fx::Closed, Fx::Closed}},
    {142, {Fx::BrushMesh, Fx::BrushMesh, Fx::BrushMesh, Fx::BrushMesh}},
    {143, {Fx::BrushGrid, Fx::BrushGrid, Fx::BrushGrid, Fx::BrushGrid}},
    {144, {P, P, P, Fx::Corner}},
    {145, {R, R, R, R}},
    {146, {R, R, R, R}},
    {147, {R, R, R, P}},
    {148, {R, R, R, P}},
    {149, {P, P, P, P}},
    {150, {Fx::Sparse, Fx::Sparse, Fx::Sparse, Fx::Sparse}},
    {151, {Fx::Sparse, Fx::Sparse, Fx::Sparse, Fx::Sparse}},
    {152, {Fx::TwoMeshes, Fx::TwoMeshes, Fx::TwoMeshes, Fx::TwoMeshes}},
    {153, {Fx::TwoMeshes, Fx::TwoMeshes, Fx::TwoMeshes, Fx::TwoMeshes}},
    {154, {P, P, P, P}},
    {155, {P, P, P, P}},
    {156, {P, P, P, P}},
    {157, {Fx::Spread, Fx::Spread, Fx::Spread, Fx::Spread}},
    {158, {Fx::Capture, Fx::Capture, Fx::Capture, Fx::Capture}},
    {159, {P, P, P, Fx::Row}},
    {160, {P, P, P, P}},
    {161, {Fx::Docked, Fx::Docked, Fx::Docked, Fx::Docked}},
    {162, {Fx::Corners43, Fx::Corners43, Fx::Corners43, Fx::Corners43}},
    {163, {Fx::Corners43, Fx::Corners43, Fx::Corners43, Fx::Corners43}},
    {164, {Fx::MeshPath, Fx::MeshPath, Fx::MeshPath, Fx::MeshPath}},
    {165, {Fx::Edge43, Fx::Edge43, Fx::ZeroRow, Fx::ZeroRow}},
    {166, {P, P, P, P}},
    {167, {P, P, P, P}},
    {168, {P, P, P, P}},
    {169, {P, P, P, P}},
    {170, {Fx::TwoPaths, Fx::TwoPaths, Fx::TwoPaths, Fx::TwoPaths}},
};

// Cells whose clean run rightly changes nothing: the empty cells and the
// read-outs that only show an alert.
bool ChangesNothing(int id, int combination) {
    if (id == 168 || id == 169 || id == 170) return true;
    return (combination == 3 && (id == 134 || id == 135 || id == 147 || id == 148 || id == 160 ||
                                 id == 162 || id == 163)) ||
           (combination >= 2 && id == 138) || (combination == 1 && id == 165);
}


// The operations that edit the user's mesh in place: a failed answer that
// reads as a normal one may steer them only among the values the clean run
// changes. (The others build new art, whose values have no counterpart in
// the document before.)
bool InPlace(int id) {
    return (id >= 133 && id <= 139) || (id >= 144 && id <= 151) || (id >= 154 && id <= 156) ||
           (id >= 158 && id <= 160);
}

// Answers that cannot report a failure and that may steer an in-place edit
// to change a value the clean run keeps, per id, with the reason.
const std::map<int, std::set<std::string>> kSteering = {
    // A failed length or angle answers 0, a number the work cannot tell
    // from a true one: a handle the clean run writes back as it was (a pair
    // already in line, a third already at its place, a turn already at 90
    // degrees) comes out retracted or turned.
    {144, {"Math.AIRealPointAngle", "Math.AIRealPointLength"}},
    {145, {"Math.AIRealPointAngle", "Math.AIRealPointLength"}},
    {159, {"Math.AIRealPointAngle", "Math.AIRealPointLength"}},
    // A failed "holds" reads a selected node as unselected, and the shift
    // carries that state on to its neighbour.
    {156, {"MeshSelection.ContainsVertex"}},
    // The knot conversion's counts and its "holds" and "at the end"
    // answers decide which knots become vertices: a failed one reads as no
    // knot, an unselected end or a line that ends, and the mesh comes out
    // sound with another set of vertices.
    {134, {"MeshSegment.AtEnd", "MeshSegment.CountKnots", "MeshSelection.ContainsVertex"}},
    // A failed "holds" reads a selected node as unselected, which moves the
    // end of the run the spread fills.
    {149, {"MeshSelection.ContainsVertex"}},
    // The capture: a failed "holds" leaves a selected node unpainted, a
    // failed transform answers the point unmoved so the node samples another
    // pixel, and a failed "on the surface" (which answers a code) reads as
    // "no", so the node is deselected unpainted.
    {158, {"Math.AIRealMatrixXformPoint", "MeshSelection.ContainsVertex", "Mesh.FindUV"}},
};

bool Steers(int id, const std::string& fn) {
    const auto row = kSteering.find(id);
    return row != kSteering.end() && row->second.count(fn) != 0;
}

// The first value (a word of the canonical dump) that `got` changed from
// `before` where the clean run kept it, with its line; empty when there is
// none. Documents of another shape (other lines, or lines of another
// length) cannot be compared value by value and are named as a whole.
std::string ChangedOutsideTheCleanRun(const std::string& before, const std::string& clean, const std::string& got) {
    auto split = [](const std::string& text, char at) {
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t to; (to = text.find(at, from)) != std::string::npos; from = to + 1)
            if (to > from || at == '\n') out.push_back(text.substr(from, to - from));
        if (from < text.size()) out.push_back(text.substr(from));
        return out;
    };
    const std::vector<std::string> b = split(before, '\n'), c = split(clean, '\n'), g = split(got, '\n');
    if (g.size() != b.size() || c.size() != b.size()) return "a document of another shape:\n" + got;
    for (size_t k = 0; k < g.size(); ++k) {
        if (g[k] == b[k]) continue;
        const std::vector<std::string> bw = split(b[k], ' '), cw = split(c[k], ' '), gw = split(g[k], ' ');
        if (gw.size() != bw.size() || cw.size() != bw.size()) return "a line of another shape: " + g[k];
        for (size_t w = 0; w < gw.size(); ++w)
            if (gw[w] != bw[w] && cw[w] == bw[w])
                return "value " + std::to_string(w) + " of " + g[k] + "\n  was " + b[k];
    }
    return "";
}

// The colour moves, clone and capture: each mesh (each clone target) is an
// edit of its own.
bool ColourCommand(int id) {
    return id == 136 || id == 137 || id == 138 || id == 139 || id == 149 || id == 154 || id == 158;
}

const char* const kKeys[] = {"[]", "[Alt]", "[Ctrl]", "[Ctrl]+[Alt]"};

// Where this source tree's examples are.
std::string ExamplesDir() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/")) + "/examples/";
}

// The totals of one test program's run, printed at its end.
struct Totals {
    int cells = 0, runs = 0, faults = 0, silent = 0, kept = 0, partial = 0;
    ~Totals() {
        if (cells)
            std::printf("panel fault sweep: %d cells, %d runs, %d faults injected; %d answered as normal, "
                        "%d sources kept, %d named answers\n",
                        cells, runs, faults, silent, kept, partial);
    }
};
Totals totals;

class PanelFaultSweep : public qxt::JoinTest, public ::testing::WithParamInterface<int> {
protected:
    // The nodes of a painted n x n mesh of 10-unit cells, each its own
    // colour and opacity, those inside [i0, i1] x [j0, j1] selected, those
    // named in `moved` at the place given there.
    static std::string PaintedNodes(int n, int i0, int i1, int j0, int j1,
                                    const std::map<std::pair<int, int>, std::pair<double, double>>& moved = {}) {
        std::string nodes;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                char buf[300];
                const bool selected = i >= i0 && i <= i1 && j >= j0 && j <= j1;
                const auto at = moved.find({i, j});
                const std::pair<double, double> p = at != moved.end() ? at->second : std::make_pair(10.0 * i, 10.0 * j);
                std::snprintf(buf, sizeof buf,
                              R"(%s{"node": [%d, %d], "p": [%g, %g], "color": {"kind": "rgb", "values": [%.2f, %.2f, %.2f]}, "opacity": %.2f, "selected": %s})",
                              nodes.empty() ? "" : ", ", i, j, p.first, p.second, double(i) / n, double(j) / n,
                              (i + j) / (2.0 * n), 1 - (i * 4 + j) / 40.0, selected ? "true" : "false");
                nodes += buf;
            }
        return nodes;
    }

    static std::string PaintedMesh(const std::string& id, double x, int i0, int i1, int j0, int j1) {
        char head[200];
        std::snprintf(head, sizeof head,
                      R"({"type": "mesh", "id": "%s", "selected": true, "grid": {"I": 3, "J": 3, "origin": [%g, 0], "cell": [10, 10], "nodes": [)",
                      id.c_str(), x);
        return head + PaintedNodes(3, i0, i1, j0, j1) + "]}}";
    }

    void Build(Fx fx) {
        switch (fx) {
            case Fx::Points: {
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 3, "J": 3, "origin": [0, 0], "cell": [10, 10], "nodes": [)" +
                     PaintedNodes(3, 1, 2, 1, 2) +
                     R"(], "chains": [{"from": [1, 1], "to": [1, 2], "vertices": [{"at": 0.5, "selected": true}], "knots": [1, 1]},)"
                     R"( {"from": [0, 0], "to": [1, 0], "knots": [2]}, {"from": [0, 2], "to": [1, 2], "vertices": [{"at": 0.4}]}]}})");
                break;
            }
            case Fx::Rings:
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 4, "J": 4, "origin": [0, 0], "cell": [10, 10], "nodes": [)" +
                     PaintedNodes(4, 0, 3, 0, 3, {{{1, 1}, {11, 12}}, {{2, 2}, {19, 21.5}}, {{3, 1}, {31, 9}}}) +
                     R"(], "chains": [{"from": [1, 1], "to": [1, 2], "vertices": [{"at": 0.5, "selected": true}], "knots": [1, 1]},)"
                     R"( {"from": [0, 1], "to": [0, 2], "vertices": [{"at": 0.5, "selected": true}]},)"
                     R"( {"from": [2, 3], "to": [3, 3], "knots": [2]}, {"from": [3, 2], "to": [4, 2], "vertices": [{"at": 0.4}]}]}})");
                break;
            case Fx::Corner:
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 2, "J": 2, "origin": [0, 0], "cell": [10, 10],)"
                     R"( "nodes": [{"node": [0, 0], "p": [-2, 1], "selected": true}],)"
                     R"( "chains": [{"from": [0, 0], "to": [1, 0], "vertices": [{"at": 0.5, "selected": true}], "knots": [1, 1]}]}})");
                break;
            case Fx::Sparse:
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 3, "J": 3, "origin": [0, 0], "cell": [10, 10],)"
                     R"( "nodes": [{"node": [0, 0], "selected": true}, {"node": [2, 2], "selected": true}, {"node": [3, 1], "selected": true}],)"
                     R"( "chains": [{"from": [1, 1], "to": [1, 2], "vertices": [{"at": 0.5, "selected": true}]}, {"from": [0, 2], "to": [1, 2], "vertices": [{"at": 0.5}]}]}})");
                break;
            case Fx::Row:
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 3, "J": 2, "origin": [0, 0], "cell": [10, 10],)"
                     R"( "nodes": [{"node": [0, 1], "selected": true}, {"node": [2, 1], "selected": true}, {"node": [3, 1], "selected": true}, {"node": [1, 1], "p": [11, 13]}]}})");
                break;
            case Fx::TwoPainted:
                Load(PaintedMesh("top", 0, 0, 1, 0, 2) + ", " + PaintedMesh("bottom", 40, 1, 3, 1, 3));
                break;
            case Fx::Spread:
                Load(Path("p", {{0, -1}, {2, -2}, {4, -1}}) +
                     R"(, {"type": "mesh", "id": "m", "selected": true, "grid": {"I": 3, "J": 1, "origin": [0, 0], "cell": [1, 1],)"
                     R"( "nodes": [{"node": [0, 0], "selected": true}, {"node": [3, 0], "selected": true}],)"
                     R"( "chains": [{"from": [1, 0], "to": [2, 0], "vertices": [{"at": 0.5}], "knots": [0, 2]},)"
                     R"( {"from": [0, 0], "to": [0, 1], "vertices": [{"at": 0.5, "selected": true}]}]}})");
                break;
            case Fx::Capture: {
                std::string error;
                ASSERT_TRUE(qxh::readDocumentFile(ExamplesDir() + "capture.json", &error)) << error;
                break;
            }
            case Fx::TwoMeshes:
                Load(Grid("a", 2, 2, 0, 0) + ", " + Grid("b", 2, 2, 2, 0));
                break;
            case Fx::Docked:
                Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1, 0));
                break;
            case Fx::SplitI:
            case Fx::SplitJ:
            case Fx::Corners43:
            case Fx::Edge43:
            case Fx::ZeroRow: {
                const char* nodes = fx == Fx::SplitI    ? R"({"node": [2, 0], "selected": true})"
                                    : fx == Fx::SplitJ  ? R"({"node": [0, 1], "selected": true})"
                                    : fx == Fx::Edge43  ? R"({"node": [1, 0], "selected": true})"
                                    : fx == Fx::ZeroRow ? R"({"node": [0, 0], "p": [0, 1]}, {"node": [1, 0], "p": [1, 1], "selected": true}, )"
                                                          R"({"node": [2, 0], "p": [2, 1]}, {"node": [3, 0], "p": [3, 1]}, {"node": [4, 0], "p": [4, 1]})"
                                                        : R"({"node": [0, 0], "selected": true}, {"node": [4, 3], "selected": true})";
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 4, "J": 3, "origin": [0, 0], "cell": [1, 1], "nodes": [)" +
                     std::string(nodes) + "]}}");
                break;
            }
            case Fx::Closed:
                Load(Path("r", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true));
                break;
            case Fx::MeshPath:
                Load(Path("p", {{4, 0}, {4.5, 2.5}}) + ", " + Grid("m", 3, 2, 0, 0));
                break;
            case Fx::TwoPaths:
                Load(Path("a", {{0, 0}, {10, 0}}) + ", " + Path("b", {{11, 5}, {0, 6}}));
                break;
            case Fx::BrushMesh:
            case Fx::BrushGrid:
                Load(R"({"type": "mesh", "id": "m", "selected": true, "grid": {"I": 2, "J": 2, "origin": [0, 0], "cell": [10, 10],)"
                     R"( "nodes": [{"node": [1, 1], "p": [11, 12]}],)"
                     R"( "chains": [{"from": [0, 0], "to": [1, 0], "vertices": [{"at": 0.5}], "knots": [1, 2]}]}})");
                if (fx == Fx::BrushGrid) {
                    ASSERT_EQ(Click(142, 0), kNoErr);
                }
                break;
            case Fx::Pending:
                break;
        }
    }

    // Every art object of the document in tree order.
    static std::vector<ArtObject*> AllArt() {
        std::vector<ArtObject*> out;
        qxh::forEachArt([&](ArtObject* a) { out.push_back(a); });
        return out;
    }

    static std::vector<bool> Alive(const std::vector<ArtObject*>& art) {
        std::vector<bool> out;
        for (ArtObject* a : art) out.push_back(qxh::isLive(a));
        return out;
    }

    // A failed release, disposal or pop keeps what it would have closed.
    static bool KeepsOneOpen(const std::string& fn) {
        for (const char* word : {"Release", "Dispose", "Pop", "Free", "Delete", "Unlock", "End"})
            if (fn.find(word) != std::string::npos) return true;
        return false;
    }

    struct Outcome {
        std::string dump;
        std::vector<bool> alive;  // of the art the fixture made
        size_t alerts = 0;
        int injected = 0;
    };

    // One click of the cell on a fresh fixture, with `arm` setting the fault.
    Outcome Run(Fx fx, int id, int combination, const std::function<void()>& arm, const std::string& faulted) {
        StartSession();
        Build(fx);
        const std::vector<ArtObject*> art = AllArt();
        const std::map<std::string, int, std::less<>> open = qxh::watch().open;
        const size_t alertsBefore = qxh::alerts().size();
        qxh::watch().clearLog();
        arm();
        Click(id, combination);
        const int injected = qxh::watch().faults.injected;
        qxh::watch().faults.clear();

        int extra = 0;
        for (const auto& kind : qxh::watch().open) {
            const auto was = open.find(kind.first);
            const int before = was == open.end() ? 0 : was->second;
            EXPECT_GE(kind.second, before) << kind.first << " closed once too often";
            extra += kind.second - before;
        }
        EXPECT_LE(extra, KeepsOneOpen(faulted) ? 1 : 0) << "left open";
        EXPECT_TRUE(qxh::watch().misuse.empty())
            << qxh::watch().misuse.front().fn << ": " << qxh::watch().misuse.front().what;
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 0);
        EXPECT_EQ(qxh::contextDepth(), faulted == "Context.PopAppContext" ? 1 : 0);
        for (ArtObject* m : Meshes()) {
            std::string why;
            EXPECT_TRUE(qxh::checkMeshInvariants(*m->mesh, &why)) << why;
        }
        return Outcome{qxt::DumpAtRealPrecision(), Alive(art), qxh::alerts().size() - alertsBefore, injected};
    }
};

TEST_P(PanelFaultSweep, EveryFailedHostCallLeavesTheDocumentAsBeforeOrAsTheCleanRunLeftIt) {
    const Row& row = kTable[GetParam()];
    for (int combination = 0; combination < 4; ++combination) {
        const Fx fx = row.fx[combination];
        if (fx == Fx::Pending) {
            std::printf("cell %d %s: not built yet\n", row.id, kKeys[combination]);
            continue;
        }
        SCOPED_TRACE(testing::Message() << "cell " << row.id << " " << kKeys[combination]);
        StartSession();
        Build(fx);
        const std::string before = qxt::DumpAtRealPrecision();
        const Outcome clean = Run(fx, row.id, combination, [] {}, "");
        const std::vector<qxh::Call> calls = qxh::watch().calls;
        if (ChangesNothing(row.id, combination)) {
            EXPECT_EQ(clean.dump, before);
            if (row.id == 169 || row.id == 170) {
                EXPECT_EQ(clean.alerts, 1u) << "the read-out shows its alert";
            }
        } else {
            EXPECT_NE(clean.dump, before) << "the fixture gives the cell no work";
        }
        int faults = 0, silent = 0, kept = 0, partial = 0;
        for (size_t n = 1; n <= calls.size(); ++n) {
            const std::string& fn = calls[n - 1].fn;
            int nth = 0;
            for (size_t m = 0; m < n; ++m) nth += calls[m].fn == fn;
            SCOPED_TRACE(testing::Message() << "failing call " << n << " of " << calls.size() << ": " << fn
                                            << " #" << nth);
            const Outcome got = Run(fx, row.id, combination, [&] { qxh::watch().faults.failNth(fn, nth); }, fn);
            EXPECT_EQ(got.injected, 1);
            faults += got.injected;
            if (got.dump == before || got.dump == clean.dump) continue;
            // A colour command gives back the one mesh whose work failed and
            // goes on with the next: each art as before or as the clean run.
            if (ColourCommand(row.id) && qxt::EachArtBeforeOrClean(got.dump, before, clean.dump)) continue;
            // No art of the user's is lost unless the clean run consumed it too.
            for (size_t k = 0; k < got.alive.size(); ++k)
                EXPECT_TRUE(got.alive[k] || !clean.alive[k]) << "art " << k << " lost";
            if (qxt::AnswersDirectly(fn)) {
                // A failed answer that reads as a normal one may steer the
                // work elsewhere, but only among the values the clean run
                // changes; the meshes are still sound (checked in Run).
                if (InPlace(row.id) && !Steers(row.id, fn)) {
                    EXPECT_EQ(ChangedOutsideTheCleanRun(before, clean.dump, got.dump), "");
                }
                ++silent;
            } else if (fn == "Art.DisposeArt") {
                // The result stands complete and a source the host would not
                // dispose of stays beside it.
                ++kept;
            } else {
                if (!Steers(row.id, fn)) ADD_FAILURE() << "the document is neither as before nor the clean result";
                ++partial;
            }
        }
        std::printf("cell %d %s: %zu runs, %d faults injected; %d answered as normal, %d sources kept, %d named answers\n",
                    row.id, kKeys[combination], calls.size() + 1, faults, silent, kept, partial);
        ++totals.cells;
        totals.runs += int(calls.size()) + 1;
        totals.faults += faults;
        totals.silent += silent;
        totals.kept += kept;
        totals.partial += partial;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryId, PanelFaultSweep, ::testing::Range(0, int(sizeof kTable / sizeof kTable[0])),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Id" + std::to_string(kTable[info.param].id);
                         });

}  // namespace
