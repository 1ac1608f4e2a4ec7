#include "Selection.h"

#include <vector>

#include "MeshLine.h"
#include "MeshRegion.h"
#include "SelectedArt.h"
#include "Suites.h"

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

// The region of what is selected and then a clean slate to select on: what
// is selected is kept in `keep`, the mesh is deselected as a whole and its
// selection taken again. When the region cannot be had, or the mesh not be
// deselected, the mesh is left as it was and the host's failure thrown, so
// that the box {0, 0, 0, 0} is never taken for a selection and the old
// selection never merged with the new one. A failure after the clear puts
// the kept selection back when `keep` goes, unless the caller said Done.
void RegionAndClearedSelection(ArtObject* mesh, bool nodesOnly, CMeshRegion& region,
                               CSelectionHold& selection, CSelectionKeep& keep,
                               int* iLineFlags = nullptr, int* jLineFlags = nullptr) {
    if (region.GetMeshRegIncVert(mesh, nodesOnly ? 1 : 0, iLineFlags, jLineFlags) != 0)
        throw ASErr(kCantHappenErr);
    keep.Record(mesh, selection.s);
    Check(sArt->SetArtUserAttr(mesh, kArtSelected, 0));
    selection.Get(mesh);
}

// Keep nodes, keep other vertices, or invert, on one mesh.
void _Nodes(ArtObject* mesh, long mode) {
    CSelectionHold selection;
    selection.Get(mesh);
    CVertexHold vertex;
    if (ASErr e = sMesh->GetStartVertex(mesh, &vertex.v)) throw e;
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        const bool selected = sMeshSelection->ContainsVertex(selection.s, vertex.v) != 0;
        if (mode == 2) {
            sMeshSelection->SelectVertex(selection.s, vertex.v, !selected);
        } else if (selected) {
            const bool node = sMeshVertexIterator->IsNode(vertex.v) != 0;
            if (node == (mode == 1)) sMeshSelection->SelectVertex(selection.s, vertex.v, false);
        }
        if (ASErr e = sMeshVertexIterator->Next(vertex.v)) throw e;
    }
}

void _Perim(ArtObject* mesh, long alongI, long alongJ, long nodesOnly) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    CSelectionHold selection;
    selection.Get(mesh);
    CMeshRegion r;
    CSelectionKeep keep;
    RegionAndClearedSelection(mesh, nodesOnly != 0, r, selection, keep);
    if (alongJ && r.i0 <= r.i1) {
        SelectLine(mesh, selection.s, nodesOnly != 0, r.i0, r.j0, r.i0, r.j1);
        if (r.i1 != r.i0) SelectLine(mesh, selection.s, nodesOnly != 0, r.i1, r.j0, r.i1, r.j1);
    }
    if (alongI && r.j0 <= r.j1) {
        SelectLine(mesh, selection.s, nodesOnly != 0, r.i0, r.j0, r.i1, r.j0);
        if (r.j1 != r.j0) SelectLine(mesh, selection.s, nodesOnly != 0, r.i0, r.j1, r.i1, r.j1);
    }
    keep.Done();
}

void _Cross(ArtObject* mesh, long alongI, long alongJ, long nodesOnly) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    CSelectionHold selection;
    selection.Get(mesh);
    std::vector<int> iLineFlags(cellsI + 1, 0), jLineFlags(cellsJ + 1, 0);
    CMeshRegion r;
    CSelectionKeep keep;
    RegionAndClearedSelection(mesh, nodesOnly != 0, r, selection, keep, iLineFlags.data(),
                              jLineFlags.data());
    if (alongJ)
        for (ai::int32 i = r.i0; i <= r.i1; ++i)
            if (iLineFlags[i]) SelectLine(mesh, selection.s, nodesOnly != 0, i, 0, i, cellsJ);
    if (alongI)
        for (ai::int32 j = r.j0; j <= r.j1; ++j)
            if (jLineFlags[j]) SelectLine(mesh, selection.s, nodesOnly != 0, 0, j, cellsI, j);
    keep.Done();
}

// Moves the node states of one line by one node, cyclically: every node
// takes the state its neighbour had before the shift (`step` 1: the one
// before it, -1: the one after it). The whole line is read before any node
// is written, so no state is read after it was overwritten.
void ShiftLine(ArtObject* mesh, AIMeshSelection selection, bool alongI, ai::int32 line,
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
        if (now != was[n]) sMeshSelection->SelectVertex(selection, nodes[n].v, now);
    }
}

void _Shift(ArtObject* mesh, long di, long dj) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    CSelectionHold selection;
    selection.Get(mesh);
    if (di == 1 || di == -1)
        for (ai::int32 j = 0; j <= cellsJ; ++j)
            ShiftLine(mesh, selection.s, true, j, cellsI + 1, di);
    if (dj == 1 || dj == -1)
        for (ai::int32 i = 0; i <= cellsI; ++i)
            ShiftLine(mesh, selection.s, false, i, cellsJ + 1, dj);
}

}  // namespace

int _Full(ArtObject* mesh, bool nodesOnly) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        CSelectionHold selection;
        selection.Get(mesh);
        CMeshRegion r;
        CSelectionKeep keep;
        RegionAndClearedSelection(mesh, nodesOnly, r, selection, keep);
        for (ai::int32 i = r.i0; i <= r.i1; ++i)
            SelectLine(mesh, selection.s, nodesOnly, i, r.j0, i, r.j1);
        for (ai::int32 j = r.j0; j <= r.j1; ++j)
            SelectLine(mesh, selection.s, nodesOnly, r.i0, j, r.i1, j);
        keep.Done();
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
