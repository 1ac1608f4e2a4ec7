// Node colours moved inside the selection region of each mesh (reflect,
// rotate, shift, spread, pattern fill) or from one mesh into others (clone).
// What a move carries, colour, opacity or both, is the panel's check boxes'
// business (CColorOpacity); every worker leaves the nodes it touched
// selected and touches nothing but nodes. Each mesh (each clone target) is
// an edit of its own: when the host fails a call in its work, every node of
// it that the work changed gets its colour, opacity and selection back, the
// command goes on with the next mesh, and answers 1 at the end.
#include "ColorMove.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "../mesh/SelectedArt.h"
#include "ColorNodes.h"

using namespace qx::s;

namespace qx {
namespace color {

namespace {

struct NodeAt {
    ai::int32 i, j;
};

// One step of a rearrangement: node k takes the record that node from[k]
// had. It runs when any of the nodes, tested in order, is selected; every
// read comes before the first write, and all the nodes end selected.
template <std::size_t N>
void Exchange(CMeshNodes& g, const std::array<NodeAt, N>& at, const std::array<int, N>& from) {
    CVertexHold node[N];
    for (std::size_t k = 0; k < N; ++k) g.Node(at[k].i, at[k].j, node[k]);
    bool any = false;
    for (std::size_t k = 0; k < N && !any; ++k) any = g.Selected(node[k].v);
    if (!any) return;
    CColorOpacity record[N];
    for (std::size_t k = 0; k < N; ++k) record[k] = ReadNode(node[k].v);
    for (std::size_t k = 0; k < N; ++k) g.Write(node[k].v, record[from[k]]);
    for (std::size_t k = 0; k < N; ++k) g.Select(node[k].v, true);
}

// Exchanges two nodes' records when either is selected.
void SwapPair(CMeshNodes& g, NodeAt p, NodeAt q) {
    Exchange<2>(g, {{p, q}}, {{1, 0}});
}

// A line of the region: rows (fixed j) for axis I, columns for any other.
struct RegionLines {
    bool alongI;
    ai::int32 first, last;  // the lines
    ai::int32 start, end;   // positions along each line
    NodeAt At(ai::int32 line, ai::int32 pos) const {
        return alongI ? NodeAt{pos, line} : NodeAt{line, pos};
    }
};

RegionLines LinesOf(const CMeshNodes& g, AIMeshAxis axis) {
    const CMeshRegion& r = g.reg;
    if (axis == kAIMeshIAxis) return RegionLines{true, r.j0, r.j1, r.i0, r.i1};
    return RegionLines{false, r.i0, r.i1, r.j0, r.j1};
}

// Node `pos` of region line `line`.
void LineNode(CMeshNodes& g, const RegionLines& lines, ai::int32 line, ai::int32 pos, CVertexHold& node) {
    const NodeAt at = lines.At(line, pos);
    g.Node(at.i, at.j, node);
}

// Writes `record` into each node of a whole mesh line through (i, j) and
// selects it: the column (fixed i) when alongJ, else the row.
void FillMeshLine(CMeshNodes& g, ai::int32 i, ai::int32 j, bool alongJ, const CColorOpacity& record) {
    const ai::int32 last = alongJ ? g.J : g.I;
    CVertexHold node;
    for (ai::int32 k = 0; k <= last; ++k) {
        g.Node(alongJ ? i : k, alongJ ? k : j, node);
        g.Select(node.v, true);
        g.Write(node.v, record);
    }
}

// The whole-mesh spread of one line of nodes: each selected node of the
// region's nodes on the line (i0, j0) .. (i1, j1) gives its record to its whole
// mesh column (spreadAlongJ) or row.
void SpreadFromLine(CMeshNodes& g, bool lineAlongI, bool spreadAlongJ) {
    const CMeshRegion& r = g.reg;
    const ai::int32 from = lineAlongI ? r.i0 : r.j0, to = lineAlongI ? r.i1 : r.j1;
    CVertexHold node;
    for (ai::int32 k = from; k <= to; ++k) {
        const ai::int32 i = lineAlongI ? k : r.i0, j = lineAlongI ? r.j0 : k;
        g.Node(i, j, node);
        if (!g.Selected(node.v)) continue;
        const CColorOpacity record = ReadNode(node.v);
        node.Release();
        FillMeshLine(g, i, j, spreadAlongJ, record);
    }
}

void FlipMesh(CColorEdit& edit, ArtObject* mesh, AIMeshAxis axis) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.Open();
    if (g.Inverted()) return;
    const RegionLines lines = LinesOf(g, axis);
    const ai::int32 n = lines.end - lines.start;  // cells along each line
    for (ai::int32 line = lines.first; line <= lines.last; ++line)
        for (ai::int32 a = lines.start, b = lines.end; a <= lines.start + (n - 1) / 2; ++a, --b)
            SwapPair(g, lines.At(line, a), lines.At(line, b));
}

void RotateMesh(CColorEdit& edit, ArtObject* mesh, long clockwise) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.Open();
    if (g.Inverted()) return;
    const CMeshRegion& r = g.reg;
    const ai::int32 w = g.W(), h = g.H();
    if (w == h) {
        // Quarter turns by rings of four nodes.
        const std::array<int, 4> from =
            clockwise == 1 ? std::array<int, 4>{{1, 2, 3, 0}} : std::array<int, 4>{{3, 0, 1, 2}};
        for (ai::int32 b = 0; b <= (w - 1) / 2; ++b)
            for (ai::int32 a = 0; a <= w / 2; ++a)
                Exchange<4>(g,
                            {{{r.i0 + a, r.j0 + b},
                              {r.i1 - b, r.j0 + a},
                              {r.i1 - a, r.j1 - b},
                              {r.i0 + b, r.j1 - a}}},
                            from);
    } else {
        // A half turn whatever the direction; the middle column of an
        // even width is paired only up to its middle, so no pair runs twice.
        for (ai::int32 b = 0; b <= h; ++b)
            for (ai::int32 a = 0; a <= w / 2; ++a) {
                if (w % 2 == 0 && a == w / 2 && b > h / 2) continue;
                SwapPair(g, {r.i0 + a, r.j0 + b}, {r.i1 - a, r.j1 - b});
            }
    }
}

void ShiftMesh(CColorEdit& edit, ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.Open();
    if (g.Inverted()) return;
    const RegionLines lines = LinesOf(g, axis);
    CVertexHold node, other;
    // A line that holds a selected node gets both its ends selected; the
    // second pass shifts the lines whose end it starts from is selected.
    for (ai::int32 line = lines.first; line <= lines.last; ++line)
        for (ai::int32 pos = lines.start; pos <= lines.end; ++pos) {
            LineNode(g, lines, line, pos, node);
            if (!g.Selected(node.v)) continue;
            for (ai::int32 end : {lines.start, lines.end}) {
                LineNode(g, lines, line, end, other);
                g.Select(other.v, true);
            }
            break;
        }
    if (sense != kAIMeshAxisIncreasing && sense != kAIMeshAxisDecreasing) return;
    const bool up = sense == kAIMeshAxisIncreasing;
    const ai::int32 from = up ? lines.start : lines.end, to = up ? lines.end : lines.start;
    const ai::int32 step = up ? 1 : -1;
    for (ai::int32 line = lines.first; line <= lines.last; ++line) {
        // The far end's record goes round to the near end; every other
        // node takes its predecessor's.
        LineNode(g, lines, line, from, node);
        if (!g.Selected(node.v)) continue;
        LineNode(g, lines, line, to, other);
        CColorOpacity carry = ReadNode(other.v);
        other.Release();
        for (ai::int32 pos = from;; pos += step) {
            LineNode(g, lines, line, pos, node);
            g.Select(node.v, true);
            const CColorOpacity own = ReadNode(node.v);
            g.Write(node.v, carry);
            carry = own;
            if (pos == to) break;
        }
    }
}

void SpreadMesh(CColorEdit& edit, ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.Open();
    if (g.Inverted()) return;
    const CMeshRegion& r = g.reg;
    const bool oneRow = r.j0 == r.j1, oneColumn = r.i0 == r.i1;
    if (oneRow && !oneColumn) {
        SpreadFromLine(g, true, true);  // each selected node fills its column
    } else if (oneColumn && !oneRow) {
        SpreadFromLine(g, false, false);  // each one fills its row
    } else if (oneRow && oneColumn) {
        if (axis == kAIMeshIAxis) SpreadFromLine(g, true, false);
        else if (axis == kAIMeshJAxis) SpreadFromLine(g, true, true);
    } else {
        if (axis != kAIMeshIAxis && axis != kAIMeshJAxis) return;
        if (sense != kAIMeshAxisIncreasing && sense != kAIMeshAxisDecreasing) return;
        const RegionLines lines = LinesOf(g, axis);
        const bool up = sense == kAIMeshAxisIncreasing;
        const ai::int32 from = up ? lines.start : lines.end, to = up ? lines.end : lines.start;
        const ai::int32 step = up ? 1 : -1;
        CVertexHold node;
        for (ai::int32 line = lines.first; line <= lines.last; ++line) {
            LineNode(g, lines, line, from, node);
            const bool source = g.Selected(node.v);
            CColorOpacity record;
            if (source) record = ReadNode(node.v);
            // A line whose source is not selected is deselected and keeps
            // its colours.
            for (ai::int32 pos = from;; pos += step) {
                LineNode(g, lines, line, pos, node);
                g.Select(node.v, source);
                if (source) g.Write(node.v, record);
                if (pos == to) break;
            }
        }
    }
}

void CopyMesh(CColorEdit& edit, ArtObject* source, ArtObject* target, int swapIJ, int exactlyTwo) {
    CMeshNodes& s = edit.Mesh(source);
    CMeshNodes& t = edit.Mesh(target);
    s.TakeSelection();
    t.TakeSelection();
    s.ReadSize();
    t.ReadSize();
    s.ReadRegion();
    t.ReadRegion();
    // The block in cells: as much of the source region as the target's
    // takes, turned a quarter with the IJ exchange. An inverted region
    // gives a negative extent, and nothing is copied.
    const ai::int32 a = std::min(s.W(), swapIJ ? t.H() : t.W());
    const ai::int32 b = std::min(s.H(), swapIJ ? t.W() : t.H());
    const ai::int32 ta = swapIJ ? b : a, tb = swapIJ ? a : b;  // the target block's extents
    // Selections narrowed to the blocks, inside each region.
    auto narrow = [](CMeshNodes& g, ai::int32 bi, ai::int32 bj) {
        const CMeshRegion& r = g.reg;
        CVertexHold node;
        for (ai::int32 i = r.i0; i <= r.i1; ++i)
            for (ai::int32 j = r.j0; j <= r.j1; ++j) {
                g.Node(i, j, node);
                g.Select(node.v, i - r.i0 <= bi && j - r.j0 <= bj && bi >= 0 && bj >= 0);
            }
    };
    if (exactlyTwo) narrow(s, a, b);
    narrow(t, ta, tb);
    CVertexHold from, to;
    for (ai::int32 x = 0; x <= a; ++x)
        for (ai::int32 y = 0; y <= b; ++y) {
            s.Node(s.reg.i0 + x, s.reg.j0 + y, from);
            t.Node(t.reg.i0 + (swapIJ ? y : x), t.reg.j0 + (swapIJ ? x : y), to);
            t.Write(to.v, ReadNode(from.v));
            if (exactlyTwo) s.Select(from.v, true);
            t.Select(to.v, true);
        }
}

void PatternMesh(CColorEdit& edit, ArtObject* mesh, int onlyI, int onlyJ) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.Open();
    if (g.Inverted()) return;  // no tile: also no division by a zero tile size
    const CMeshRegion& r = g.reg;
    if (g.W() >= g.I && g.H() >= g.J) return;  // the tile is the whole mesh
    const ai::int32 w = g.W() + 1, h = g.H() + 1;
    const ai::int32 oi = r.i0 % w == 0 ? 0 : w - r.i0 % w;
    const ai::int32 oj = r.j0 % h == 0 ? 0 : h - r.j0 % h;
    CVertexHold source, node;
    for (ai::int32 j = 0; j <= g.J; ++j) {
        if (onlyI && (j < r.j0 || j > r.j1)) continue;
        for (ai::int32 i = 0; i <= g.I; ++i) {
            if (onlyJ && (i < r.i0 || i > r.i1)) continue;
            g.Node(r.i0 + ((i % w) + oi) % w, r.j0 + ((j % h) + oj) % h, source);
            const CColorOpacity record = ReadNode(source.v);
            source.Release();
            g.Node(i, j, node);
            g.Write(node.v, record);
            g.Select(node.v, true);
        }
    }
}

// Runs a worker on each selected mesh, each mesh its own edit: a failure in
// one gives that mesh back what the worker changed, and the next is worked
// on; the command answers it at the end.
template <class Worker>
int ForEachMesh(Worker worker) {
    return RunCommand([&](auto each) {
        CSelectedArt meshes(kMeshArt);
        Check(meshes.Result());  // no mesh to work on, and a failure all the same
        for (ai::int32 k = 0; k < meshes.Count(); ++k) each([&](CColorEdit& edit) { worker(edit, meshes[k]); });
    });
}

}  // namespace

int _Flip(ArtObject* mesh, AIMeshAxis axis) {
    return RunEdit([&](CColorEdit& edit) { FlipMesh(edit, mesh, axis); });
}

int _Rotate(ArtObject* mesh, long clockwise) {
    return RunEdit([&](CColorEdit& edit) { RotateMesh(edit, mesh, clockwise); });
}

int _Shift(ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense) {
    return RunEdit([&](CColorEdit& edit) { ShiftMesh(edit, mesh, axis, sense); });
}

int _Spread(ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense) {
    return RunEdit([&](CColorEdit& edit) { SpreadMesh(edit, mesh, axis, sense); });
}

int _Copy(ArtObject* source, ArtObject* target, int swapIJ, int exactlyTwo) {
    return RunEdit([&](CColorEdit& edit) { CopyMesh(edit, source, target, swapIJ, exactlyTwo); });
}

int Shift(AIMeshAxis axis, AIMeshAxisSense sense) {
    return ForEachMesh([&](CColorEdit& edit, ArtObject* mesh) { ShiftMesh(edit, mesh, axis, sense); });
}

int Flip(AIMeshAxis axis) {
    return ForEachMesh([&](CColorEdit& edit, ArtObject* mesh) { FlipMesh(edit, mesh, axis); });
}

int Rotate(long clockwise) {
    return ForEachMesh([&](CColorEdit& edit, ArtObject* mesh) { RotateMesh(edit, mesh, clockwise); });
}

int Spread(AIMeshAxis axis, AIMeshAxisSense sense) {
    return ForEachMesh([&](CColorEdit& edit, ArtObject* mesh) { SpreadMesh(edit, mesh, axis, sense); });
}

int Pattern(int onlyI, int onlyJ) {
    return ForEachMesh([&](CColorEdit& edit, ArtObject* mesh) { PatternMesh(edit, mesh, onlyI, onlyJ); });
}

int Copy(int fromBottom, int swapIJ) {
    return RunCommand([&](auto each) {
        CSelectedArt meshes(kMeshArt);
        Check(meshes.Result());
        const ai::int32 count = meshes.Count();
        if (count < 2) return;
        // The key object is the source when it is one of the selected
        // meshes; a key the host will not name decides nothing.
        ai::int32 src = fromBottom ? count - 1 : 0;
        AIArtHandle key = nullptr;
        Check(sArt->GetKeyArt(&key));
        ai::int16 type = 0;
        if (key) Check(sArt->GetArtType(key, &type));
        if (key && type == kMeshArt)
            for (ai::int32 k = 0; k < count; ++k)
                if (meshes[k] == key) src = k;
        // Each target is an edit of its own, with the source when the
        // clone narrows the source's selection too (exactly two meshes).
        for (ai::int32 k = 0; k < count; ++k)
            if (k != src)
                each([&](CColorEdit& edit) { CopyMesh(edit, meshes[src], meshes[k], swapIJ, count == 2); });
    });
}

}  // namespace color
}  // namespace qx
