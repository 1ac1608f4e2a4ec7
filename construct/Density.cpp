#include "Density.h"

#include <vector>

#include "../mesh/ColorOpacity.h"
#include "../mesh/MeshBackup.h"
#include "../mesh/MeshLine.h"
#include "../mesh/SelectedArt.h"
#include "ZeroRows.h"

using namespace qx::s;

namespace qx {
namespace dens {
namespace {

// The node box the work covers. `full` keeps the bounds before zero-width
// rows were taken out; when only one axis can be worked, the other axis
// goes back to them and only bounds the final selection.
struct WorkRegion {
    ai::int32 i0, i1, j0, j1;
    bool workI, workJ;
};

// The box around the selected nodes (vertices between nodes do not count),
// the whole node range when every vertex is selected, inverted when no node
// is; then the zero-width rows at its sides are left out. A failed node
// query is thrown: it would decide what changes.
WorkRegion FindRegion(ArtObject* mesh, AIMeshSelection selection, ai::int32 cellsI, ai::int32 cellsJ) {
    WorkRegion r{cellsI, 0, cellsJ, 0, false, false};
    if (sMeshSelection->IsFull(selection)) {
        r = WorkRegion{0, cellsI, 0, cellsJ, false, false};
    } else {
        for (ai::int32 i = 0; i <= cellsI; ++i)
            for (ai::int32 j = 0; j <= cellsJ; ++j) {
                CVertexHold node;
                Check(sMesh->GetNode(mesh, i, j, &node.v));
                if (!sMeshSelection->ContainsVertex(selection, node.v)) continue;
                if (i < r.i0) r.i0 = i;
                if (i > r.i1) r.i1 = i;
                if (j < r.j0) r.j0 = j;
                if (j > r.j1) r.j1 = j;
            }
    }
    const WorkRegion full = r;
    if (r.i0 == 0 && ZF_SideIsZeroRow(mesh, 3)) r.i0 = 1;
    if (r.j0 == 0 && ZF_SideIsZeroRow(mesh, 0)) r.j0 = 1;
    if (r.i1 == cellsI && ZF_SideIsZeroRow(mesh, 1)) r.i1 = cellsI - 1;
    if (r.j1 == cellsJ && ZF_SideIsZeroRow(mesh, 2)) r.j1 = cellsJ - 1;
    r.workI = r.i1 - r.i0 >= 1;
    r.workJ = r.j1 - r.j0 >= 1;
    if (r.workI && !r.workJ) {
        r.j0 = full.j0;
        r.j1 = full.j1;
    }
    if (r.workJ && !r.workI) {
        r.i0 = full.i0;
        r.i1 = full.i1;
    }
    return r;
}

// Selects every node of the box (none is deselected).
void SelectRegion(ArtObject* mesh, AIMeshSelection selection, const WorkRegion& r) {
    for (ai::int32 i = r.i0; i <= r.i1; ++i)
        for (ai::int32 j = r.j0; j <= r.j1; ++j) {
            CVertexHold node;
            Check(sMesh->GetNode(mesh, i, j, &node.v));
            Check(sMeshSelection->SelectVertex(selection, node.v, true));
        }
}

// The work is done on the mesh itself, so that its art object stays; a copy
// made before the first line changes takes its place when the work fails
// half-way. `work` changes the mesh; `selection` is the mesh's, released
// before the copy goes.
template <class Work>
void InPlace(ArtObject* mesh, CSelectionHold& selection, Work work) {
    CMeshBackup backup;
    backup.Make(mesh);
    work();
    selection.Release();
    backup.Commit();
}

// Mean opacity of the two vertices, each read as a point record reads it.
AIReal MeanOpacity(AIMeshVertexIterator a, AIMeshVertexIterator b) {
    CColorOpacity x, y;
    if (!x.Read(a) || !y.Read(b)) throw ASErr(kBadParameterErr);
    return (x.opacity + y.opacity) * AIReal(0.5);
}

// Splits every cell between lines lo and hi of one axis in two, the highest
// first so that the lines still to be split keep their indices; each new
// node takes the mean opacity of its neighbours across the new line.
void DoubleAxis(ArtObject* mesh, bool alongI, ai::int32 lo, ai::int32 hi) {
    for (ai::int32 k = hi - 1; k >= lo; --k) {
        const AIReal at = AIReal(float(k) + 0.5f);
        ai::int32 n = -1;
        Check(alongI ? sMesh->InsertU(mesh, at, &n) : sMesh->InsertV(mesh, at, &n));
        // The new line lies between lines k and k + 1; any other index the
        // host gives would send the writes to the wrong nodes.
        if (n != k + 1) throw ASErr(kBadParameterErr);
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const ai::int32 across = alongI ? cellsJ : cellsI;
        for (ai::int32 m = 0; m <= across; ++m) {
            CVertexHold before, node, after;
            Check(alongI ? sMesh->GetNode(mesh, n - 1, m, &before.v) : sMesh->GetNode(mesh, m, n - 1, &before.v));
            Check(alongI ? sMesh->GetNode(mesh, n, m, &node.v) : sMesh->GetNode(mesh, m, n, &node.v));
            Check(alongI ? sMesh->GetNode(mesh, n + 1, m, &after.v) : sMesh->GetNode(mesh, m, n + 1, &after.v));
            Check(sMeshVertexIterator->SetOpacity(node.v, MeanOpacity(before.v, after.v)));
        }
    }
}

// Removes every second grid line between lines lo and lo + extent of one
// axis: lines lo + 1, lo + 3, ... as numbered before; each removal moves the
// later lines down by one, so the next to go is always the next index.
void HalveAxis(ArtObject* mesh, bool alongI, ai::int32 lo, ai::int32 extent) {
    for (ai::int32 k = 1; k <= extent / 2; ++k) {
        const AIReal line = AIReal(lo + k);
        Check(alongI ? sMesh->DeleteGridLine(mesh, line, AIReal(0.5))
                     : sMesh->DeleteGridLine(mesh, AIReal(0.5), line));
    }
}

// The region of a mesh, or a throw when it has no workable axis or the
// query failed; nothing has changed then.
WorkRegion ReadRegion(ArtObject* mesh, CSelectionHold& selection) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    selection.Get(mesh);
    const WorkRegion r = FindRegion(mesh, selection.s, cellsI, cellsJ);
    if (!r.workI && !r.workJ) throw 0;
    return r;
}

}  // namespace

int _Mul(ArtObject* mesh, int alongI, int alongJ) {
    try {
        CSelectionHold selection;
        WorkRegion r = ReadRegion(mesh, selection);
        // New nodes take opacity only; the flags come back when the work ends.
        CFlagScope noColor(CColorOpacity::sm_bUseColor, 0);
        CFlagScope opacity(CColorOpacity::sm_bUseOpacity, 1);
        InPlace(mesh, selection, [&] {
            if (alongI && r.workI) {
                DoubleAxis(mesh, true, r.i0, r.i1);
                r.i1 = r.i0 + 2 * (r.i1 - r.i0);
            }
            if (alongJ && r.workJ) {
                DoubleAxis(mesh, false, r.j0, r.j1);
                r.j1 = r.j0 + 2 * (r.j1 - r.j0);
            }
            SelectRegion(mesh, selection.s, r);
        });
        return 0;
    } catch (...) {
        return 1;
    }
}

int Mul(int alongI, int alongJ) {
    ForEachSelectedMesh([&](ArtObject* mesh) { _Mul(mesh, alongI, alongJ); });
    return 0;
}

int Div(int alongI, int alongJ) {
    ForEachSelectedMesh([&](ArtObject* mesh) {
        CSelectionHold selection;
        WorkRegion r = ReadRegion(mesh, selection);
        InPlace(mesh, selection, [&] {
            if (alongI && r.workI) {
                const ai::int32 w = r.i1 - r.i0;
                HalveAxis(mesh, true, r.i0, w);
                r.i1 = r.i0 + w / 2 + w % 2;
            }
            if (alongJ && r.workJ) {
                const ai::int32 h = r.j1 - r.j0;
                HalveAxis(mesh, false, r.j0, h);
                r.j1 = r.j0 + h / 2 + h % 2;
            }
            SelectRegion(mesh, selection.s, r);
        });
    });
    return 0;
}

}  // namespace dens
}  // namespace qx
