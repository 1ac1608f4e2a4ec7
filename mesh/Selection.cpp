#include "Selection.h"

#include <vector>

#include "MeshLine.h"
#include "MeshRegion.h"
#include "SelectedArt.h"
#include "Suites.h"
#include "VertexUndo.h"

using namespace qx::s;

namespace qx {
namespace sel {

namespace {

// Selects every vertex of the line from node (fromI, fromJ) to node
// (toI, toJ); with nodesOnly only its nodes. A refused selection, or a line
// that ends before its target, is thrown.
void SelectLine(ArtObject* mesh, AIMeshSelection selection, bool nodesOnly, ai::int32 fromI,
                ai::int32 fromJ, ai::int32 toI, ai::int32 toJ) {
    const bool whole = ZF_MeshLineWalk(mesh, fromI, fromJ, toI, toJ, [&](AIMeshVertexIterator v) {
        if (!nodesOnly || sMeshVertexIterator->IsNode(v))
            Check(sMeshSelection->SelectVertex(selection, v, true));
    });
    if (!whole) throw ASErr(kCantHappenErr);
}

// What the region operations start from: the mesh's size, the region of
// what is selected (and, when asked, the lines that hold selected points),
// and then a clean slate to select on: what is selected is kept, the mesh is
// deselected as a whole and its selection taken again. When the size, the
// selection or the region cannot be had, or the mesh not be deselected, the
// mesh is left as it was and the host's failure thrown, so that the box
// {0, 0, 0, 0} is never taken for a selection and the old selection never
// merged with the new one. A failure after the clear puts the kept selection
// back when this goes, unless Done was said.
struct SClearedRegion {
    ai::int32 cellsI = 0, cellsJ = 0;
    CMeshRegion r;
    std::vector<int> iLineFlags, jLineFlags;  // empty unless asked for
    CSelectionHold selection;
    CSelectionKeep keep;

    SClearedRegion(ArtObject* mesh, bool nodesOnly, bool lineFlags) {
        ReadMeshSize(mesh, cellsI, cellsJ);
        selection.Get(mesh);
        if (lineFlags) {
            iLineFlags.assign(size_t(cellsI) + 1, 0);
            jLineFlags.assign(size_t(cellsJ) + 1, 0);
        }
        if (r.GetMeshRegIncVert(mesh, nodesOnly ? 1 : 0, lineFlags ? iLineFlags.data() : nullptr,
                                lineFlags ? jLineFlags.data() : nullptr) != 0)
            throw ASErr(kCantHappenErr);
        keep.Record(mesh, selection.s);
        Check(sArt->SetArtUserAttr(mesh, kArtSelected, 0));
        selection.Get(mesh);
    }
    void Done() { keep.Done(); }
};

// Whether the vertex has a segment along each axis, as only a node has: the
// second opinion before a vertex the host calls no node is deselected, so
// that a failed "is node" (which answers no) cannot deselect a node.
bool HasBothAxes(AIMeshVertexIterator v) {
    auto along = [v](AIMeshAxis axis) {
        return sMeshVertexIterator->GetSegmentIndex(v, axis, kAIMeshAxisIncreasing) >= 0 ||
               sMeshVertexIterator->GetSegmentIndex(v, axis, kAIMeshAxisDecreasing) >= 0;
    };
    return along(kAIMeshIAxis) && along(kAIMeshJAxis);
}

// Keep nodes, keep other vertices, or invert, on one mesh. A failure
// half-way puts back the state of every vertex changed so far.
void _Nodes(ArtObject* mesh, long mode) {
    CSelectionHold selection;
    selection.Get(mesh);
    CVertexUndo undo;
    auto select = [&](AIMeshVertexIterator v, bool on) {
        undo.RecordSelection(v, selection.s);
        Check(sMeshSelection->SelectVertex(selection.s, v, on));
    };
    CVertexHold vertex;
    if (ASErr e = sMesh->GetStartVertex(mesh, &vertex.v)) throw e;
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        const bool selected = sMeshSelection->ContainsVertex(selection.s, vertex.v) != 0;
        if (mode == 2) {
            select(vertex.v, !selected);
        } else if (selected) {
            const bool node = sMeshVertexIterator->IsNode(vertex.v) != 0;
            if (mode == 1 && node) select(vertex.v, false);
            if (mode == 0 && !node && !HasBothAxes(vertex.v)) select(vertex.v, false);
        }
        if (ASErr e = sMeshVertexIterator->Next(vertex.v)) throw e;
    }
    undo.Done();
}

void _Perim(ArtObject* mesh, long alongI, long alongJ, long nodesOnly) {
    SClearedRegion c(mesh, nodesOnly != 0, false);
    const CMeshRegion& r = c.r;
    if (alongJ && r.i0 <= r.i1) {
        SelectLine(mesh, c.selection.s, nodesOnly != 0, r.i0, r.j0, r.i0, r.j1);
        if (r.i1 != r.i0) SelectLine(mesh, c.selection.s, nodesOnly != 0, r.i1, r.j0, r.i1, r.j1);
    }
    if (alongI && r.j0 <= r.j1) {
        SelectLine(mesh, c.selection.s, nodesOnly != 0, r.i0, r.j0, r.i1, r.j0);
        if (r.j1 != r.j0) SelectLine(mesh, c.selection.s, nodesOnly != 0, r.i0, r.j1, r.i1, r.j1);
    }
    c.Done();
}

void _Cross(ArtObject* mesh, long alongI, long alongJ, long nodesOnly) {
    SClearedRegion c(mesh, nodesOnly != 0, true);
    const CMeshRegion& r = c.r;
    if (alongJ)
        for (ai::int32 i = r.i0; i <= r.i1; ++i)
            if (c.iLineFlags[size_t(i)]) SelectLine(mesh, c.selection.s, nodesOnly != 0, i, 0, i, c.cellsJ);
    if (alongI)
        for (ai::int32 j = r.j0; j <= r.j1; ++j)
            if (c.jLineFlags[size_t(j)]) SelectLine(mesh, c.selection.s, nodesOnly != 0, 0, j, c.cellsI, j);
    c.Done();
}

// Moves the node states of one line by one node, cyclically: every node
// takes the state its neighbour had before the shift (`step` 1: the one
// before it, -1: the one after it). The whole line is read before any node
// is written, so no state is read after it was overwritten. Each node is
// recorded in `undo` before it changes.
void ShiftLine(ArtObject* mesh, AIMeshSelection selection, CVertexUndo& undo, bool alongI, ai::int32 line,
               ai::int32 count, long step) {
    std::vector<CVertexHold> nodes(count);
    std::vector<bool> was(count);
    for (ai::int32 n = 0; n < count; ++n) {
        const ai::int32 i = alongI ? n : line, j = alongI ? line : n;
        if (ASErr e = sMesh->GetNode(mesh, i, j, &nodes[n].v)) throw e;
        was[n] = sMeshSelection->ContainsVertex(selection, nodes[n].v) != 0;
    }
    for (ai::int32 n = 0; n < count; ++n) {
        const bool now = was[(n - step + count) % count];
        if (now == was[n]) continue;
        undo.RecordSelection(nodes[n].v, selection);
        Check(sMeshSelection->SelectVertex(selection, nodes[n].v, now));
    }
}

void _Shift(ArtObject* mesh, long di, long dj) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    CSelectionHold selection;
    selection.Get(mesh);
    CVertexUndo undo;
    if (di == 1 || di == -1)
        for (ai::int32 j = 0; j <= cellsJ; ++j)
            ShiftLine(mesh, selection.s, undo, true, j, cellsI + 1, di);
    if (dj == 1 || dj == -1)
        for (ai::int32 i = 0; i <= cellsI; ++i)
            ShiftLine(mesh, selection.s, undo, false, i, cellsJ + 1, dj);
    undo.Done();
}

}  // namespace

int _Full(ArtObject* mesh, bool nodesOnly) {
    try {
        SClearedRegion c(mesh, nodesOnly, false);
        const CMeshRegion& r = c.r;
        for (ai::int32 i = r.i0; i <= r.i1; ++i)
            SelectLine(mesh, c.selection.s, nodesOnly, i, r.j0, i, r.j1);
        for (ai::int32 j = r.j0; j <= r.j1; ++j)
            SelectLine(mesh, c.selection.s, nodesOnly, r.i0, j, r.i1, j);
        c.Done();
    } catch (...) {
        return 1;
    }
    return 0;
}

int Nodes(long mode) {
    if (mode < 0 || mode > 2) return 0;
    ForEachSelectedMesh([mode](ArtObject* mesh) { _Nodes(mesh, mode); });
    return 0;
}

int Full(bool nodesOnly) {
    ForEachSelectedMesh([nodesOnly](ArtObject* mesh) { _Full(mesh, nodesOnly); });
    return 0;
}

int Perim(long alongI, long alongJ, long nodesOnly) {
    ForEachSelectedMesh(
        [=](ArtObject* mesh) { _Perim(mesh, alongI, alongJ, nodesOnly); });
    return 0;
}

int Cross(long alongI, long alongJ, long nodesOnly) {
    ForEachSelectedMesh(
        [=](ArtObject* mesh) { _Cross(mesh, alongI, alongJ, nodesOnly); });
    return 0;
}

int Shift(long di, long dj) {
    ForEachSelectedMesh([=](ArtObject* mesh) { _Shift(mesh, di, dj); });
    return 0;
}

}  // namespace sel
}  // namespace qx
