// Node colours moved inside the selection region of each mesh (reflect,
// rotate, shift, spread, pattern fill) or from one mesh into others (clone).
// What a move carries, colour, opacity or both, is the panel's check boxes'
// business (CColorOpacity); every worker leaves the nodes it touched
// selected and touches nothing but nodes.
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
// read comes before the first write, and all the nodes end selected. A node
// that the host does not hand out, or whose record it does not give whole,
// leaves the whole step undone, so no colour is lost on the way.
template <std::size_t N>
void Exchange(const CMeshNodes& g, const std::array<NodeAt, N>& at, const std::array<int, N>& from) {
    CVertexHold node[N];
    for (std::size_t k = 0; k < N; ++k)
        if (!g.Node(at[k].i, at[k].j, node[k])) return;
    bool any = false;
    for (std::size_t k = 0; k < N && !any; ++k) any = g.Selected(node[k].v);
    if (!any) return;
    CColorOpacity record[N];
    for (std::size_t k = 0; k < N; ++k)
        if (!ReadNode(node[k].v, record[k])) return;
    for (std::size_t k = 0; k < N; ++k) record[from[k]].Write(node[k].v);
    for (std::size_t k = 0; k < N; ++k) g.Select(node[k].v, true);
}

// Exchanges two nodes' records when either is selected.
void SwapPair(const CMeshNodes& g, NodeAt p, NodeAt q) {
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

// Writes `record` into each node of a whole mesh line through (i, j) and
// selects it: the column (fixed i) when alongJ, else the row.
void FillMeshLine(const CMeshNodes& g, ai::int32 i, ai::int32 j, bool alongJ,
                  const CColorOpacity& record) {
    const ai::int32 last = alongJ ? g.J : g.I;
    CVertexHold node;
    for (ai::int32 k = 0; k <= last; ++k) {
        if (!g.Node(alongJ ? i : k, alongJ ? k : j, node)) continue;
        g.Select(node.v, true);
        record.Write(node.v);
    }
}

// The whole-mesh spread of one line of nodes: each selected node of the
// region's nodes on the line (i0, j0) .. (i1, j1) gives its record to its whole
// mesh column (spreadAlongJ) or row.
void SpreadFromLine(const CMeshNodes& g, bool lineAlongI, bool spreadAlongJ) {
    const CMeshRegion& r = g.reg;
    const ai::int32 from = lineAlongI ? r.i0 : r.j0, to = lineAlongI ? r.i1 : r.j1;
    CVertexHold node;
    for (ai::int32 k = from; k <= to; ++k) {
        const ai::int32 i = lineAlongI ? k : r.i0, j = lineAlongI ? r.j0 : k;
        CColorOpacity record;
        if (!g.Node(i, j, node) || !g.Selected(node.v) || !ReadNode(node.v, record)) continue;
        node.Release();
        FillMeshLine(g, i, j, spreadAlongJ, record);
    }
}

// Runs a worker on each selected mesh; its answer is not looked at.
template <class Worker>
int ForEachMesh(Worker worker) {
    ForEachSelectedMesh([&](ArtObject* mesh) { worker(mesh); });
    return 0;
}

}  // namespace

int _Flip(ArtObject* mesh, AIMeshAxis axis) {
    try {
        CMeshNodes g(mesh);
        g.Open();
        if (g.Inverted()) return 0;
        const RegionLines lines = LinesOf(g, axis);
        const ai::int32 n = lines.end - lines.start;  // cells along each line
        for (ai::int32 line = lines.first; line <= lines.last; ++line)
            for (ai::int32 a = lines.start, b = lines.end; a <= lines.start + (n - 1) / 2; ++a, --b)
                SwapPair(g, lines.At(line, a), lines.At(line, b));
    } catch (...) {
        return 1;
    }
    return 0;
}

int _Rotate(ArtObject* mesh, long clockwise) {
    try {
        CMeshNodes g(mesh);
        g.Open();
        if (g.Inverted()) return 0;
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
    } catch (...) {
        return 1;
    }
    return 0;
}

int _Shift(ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense) {
    try {
        CMeshNodes g(mesh);
        g.Open();
        if (g.Inverted()) return 0;
        const RegionLines lines = LinesOf(g, axis);
        CVertexHold node, other;
        // A line that holds a selected node gets both its ends selected; the
        // second pass shifts the lines whose end it starts from is selected.
        for (ai::int32 line = lines.first; line <= lines.last; ++line)
            for (ai::int32 pos = lines.start; pos <= lines.end; ++pos) {
                if (!g.Node(lines.At(line, pos).i, lines.At(line, pos).j, node) ||
                    !g.Selected(node.v))
                    continue;
                for (ai::int32 end : {lines.start, lines.end})
                    if (g.Node(lines.At(line, end).i, lines.At(line, end).j, other))
                        g.Select(other.v, true);
                break;
            }
        if (sense != kAIMeshAxisIncreasing && sense != kAIMeshAxisDecreasing) return 0;
        const bool up = sense == kAIMeshAxisIncreasing;
        const ai::int32 from = up ? lines.start : lines.end, to = up ? lines.end : lines.start;
        const ai::int32 step = up ? 1 : -1;
        for (ai::int32 line = lines.first; line <= lines.last; ++line) {
            // The far end's record goes round to the near end; every other
            // node takes its predecessor's. A node the host does not hand
            // out, or does not read whole, keeps its own and the carry passes
            // it by.
            if (!g.Node(lines.At(line, from).i, lines.At(line, from).j, node) || !g.Selected(node.v))
                continue;
            CColorOpacity carry, own;
            if (!g.Node(lines.At(line, to).i, lines.At(line, to).j, other) || !ReadNode(other.v, carry))
                continue;
            other.Release();
            for (ai::int32 pos = from;; pos += step) {
                if (g.Node(lines.At(line, pos).i, lines.At(line, pos).j, node)) {
                    g.Select(node.v, true);
                    if (ReadNode(node.v, own)) {
                        carry.Write(node.v);
                        carry = own;
                    }
                }
                if (pos == to) break;
            }
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

int _Spread(ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense) {
    try {
        CMeshNodes g(mesh);
        g.Open();
        if (g.Inverted()) return 0;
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
            if (axis != kAIMeshIAxis && axis != kAIMeshJAxis) return 0;
            if (sense != kAIMeshAxisIncreasing && sense != kAIMeshAxisDecreasing) return 0;
            const RegionLines lines = LinesOf(g, axis);
            const bool up = sense == kAIMeshAxisIncreasing;
            const ai::int32 from = up ? lines.start : lines.end, to = up ? lines.end : lines.start;
            const ai::int32 step = up ? 1 : -1;
            CVertexHold node;
            for (ai::int32 line = lines.first; line <= lines.last; ++line) {
                if (!g.Node(lines.At(line, from).i, lines.At(line, from).j, node)) continue;
                CColorOpacity record;
                const bool source = g.Selected(node.v);
                if (source && !ReadNode(node.v, record)) continue;
                // A line whose source is not selected is deselected and keeps
                // its colours.
                for (ai::int32 pos = from;; pos += step) {
                    if (g.Node(lines.At(line, pos).i, lines.At(line, pos).j, node)) {
                        g.Select(node.v, source);
                        if (source) record.Write(node.v);
                    }
                    if (pos == to) break;
                }
            }
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

int _Copy(ArtObject* source, ArtObject* target, int swapIJ, int exactlyTwo) {
    try {
        CMeshNodes s(source), t(target);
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
        auto narrow = [](const CMeshNodes& g, ai::int32 bi, ai::int32 bj) {
            const CMeshRegion& r = g.reg;
            CVertexHold node;
            for (ai::int32 i = r.i0; i <= r.i1; ++i)
                for (ai::int32 j = r.j0; j <= r.j1; ++j)
                    if (g.Node(i, j, node))
                        g.Select(node.v, i - r.i0 <= bi && j - r.j0 <= bj && bi >= 0 && bj >= 0);
        };
        if (exactlyTwo) narrow(s, a, b);
        narrow(t, ta, tb);
        CVertexHold from, to;
        for (ai::int32 x = 0; x <= a; ++x)
            for (ai::int32 y = 0; y <= b; ++y) {
                if (!s.Node(s.reg.i0 + x, s.reg.j0 + y, from)) continue;
                if (!t.Node(t.reg.i0 + (swapIJ ? y : x), t.reg.j0 + (swapIJ ? x : y), to)) continue;
                CColorOpacity record;
                if (!ReadNode(from.v, record)) continue;
                record.Write(to.v);
                if (exactlyTwo) s.Select(from.v, true);
                t.Select(to.v, true);
            }
    } catch (...) {
        return 1;
    }
    return 0;
}

int Shift(AIMeshAxis axis, AIMeshAxisSense sense) {
    return ForEachMesh([&](ArtObject* mesh) { _Shift(mesh, axis, sense); });
}

int Flip(AIMeshAxis axis) {
    return ForEachMesh([&](ArtObject* mesh) { _Flip(mesh, axis); });
}

int Rotate(long clockwise) {
    return ForEachMesh([&](ArtObject* mesh) { _Rotate(mesh, clockwise); });
}

int Spread(AIMeshAxis axis, AIMeshAxisSense sense) {
    return ForEachMesh([&](ArtObject* mesh) { _Spread(mesh, axis, sense); });
}

int Pattern(int onlyI, int onlyJ) {
    // A failure in one mesh is caught per mesh and the next one goes on.
    ForEachSelectedMesh([&](ArtObject* mesh) {
        CMeshNodes g(mesh);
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
                CColorOpacity record;
                if (!g.Node(r.i0 + ((i % w) + oi) % w, r.j0 + ((j % h) + oj) % h, source) ||
                    !ReadNode(source.v, record))
                    continue;
                source.Release();
                if (!g.Node(i, j, node)) continue;
                record.Write(node.v);
                g.Select(node.v, true);
            }
        }
    });
    return 0;
}

int Copy(int fromBottom, int swapIJ) {
    CSelectedArt meshes(kMeshArt);
    const ai::int32 count = meshes.Count();
    if (count < 2) return 0;
    // The key object is the source when it is one of the selected meshes.
    ai::int32 src = fromBottom ? count - 1 : 0;
    AIArtHandle key = nullptr;
    ai::int16 type = 0;
    if (sArt->GetKeyArt(&key) == kNoErr && key && sArt->GetArtType(key, &type) == kNoErr &&
        type == kMeshArt)
        for (ai::int32 k = 0; k < count; ++k)
            if (meshes[k] == key) src = k;
    for (ai::int32 k = 0; k < count; ++k)
        if (k != src) _Copy(meshes[src], meshes[k], swapIJ, count == 2);
    return 0;
}

}  // namespace color
}  // namespace qx
