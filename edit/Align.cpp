#include "Align.h"

#include "../mesh/MeshLine.h"
#include "../mesh/MeshRegion.h"
#include "../mesh/NodeHandles.h"
#include "../mesh/PointSelection.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"
#include "../mesh/VertexUndo.h"

using namespace qx::s;

namespace qx {
namespace align {

namespace {

// The extremes of one coordinate over the selected points.
struct Extremes {
    bool any = false;
    AIReal largest = 0, smallest = 0;
    void Take(AIReal x) {
        if (!any || x > largest) largest = x;
        if (!any || x < smallest) smallest = x;
        any = true;
    }
};

// Sets the chosen coordinate of one vertex to `value`, its handles moving
// with it; the vertex is recorded in `undo` before it moves. A host failure
// is thrown.
void AlignVertex(AIMeshVertexIterator vertex, long coord, double value, CVertexUndo& undo) {
    undo.RecordGeometry(vertex);
    AIRealPoint old{0, 0};
    Check(sMeshVertexIterator->GetPoint(vertex, &old));
    AIRealPoint now = old;
    (coord == 0 ? now.h : now.v) = AIReal(value);
    Check(sMeshVertexIterator->SetPoint(vertex, &now));
    // Each handle keeps its offset from the point.
    const ai::int32 count = sMeshVertexIterator->CountSegments(vertex);
    for (ai::int32 k = 0; k < count; ++k) {
        CSegmentHold segment;
        segment.FromVertex(vertex, k);
        AIRealPoint c{0, 0};
        Check(sMeshSegmentIterator->GetStartControl(segment.s, &c));
        c.h += now.h - old.h;
        c.v += now.v - old.v;
        Check(sMeshSegmentIterator->SetStartControl(segment.s, &now, &c));
    }
}

}  // namespace

// A mesh whose region cannot be had is left alone; a failure half-way
// writes the turned handles back before it is thrown.
void Turn180OnMesh(ArtObject* mesh) {
    CSelectionHold selection;
    selection.Get(mesh);
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    CMeshRegion r;
    if (r.GetMeshReg(mesh) != 0) throw ASErr(kCantHappenErr);
    const bool runAlongI = r.i0 != r.i1 && r.j0 == r.j1;
    const bool runAlongJ = r.i0 == r.i1 && r.j0 != r.j1;
    if (!runAlongI && !runAlongJ) return;
    const ai::int32 last = runAlongI ? cellsI : cellsJ;
    const ai::int32 line = runAlongI ? r.j0 : r.i0;
    const ai::int32 lineLast = runAlongI ? cellsJ : cellsI;
    const AIMeshAxis cross = runAlongI ? kAIMeshJAxis : kAIMeshIAxis;
    CVertexUndo undo;
    for (ai::int32 k = 0; k <= last; ++k) {
        CVertexHold node;
        Check(sMesh->GetNode(mesh, runAlongI ? k : line, runAlongI ? line : k, &node.v));
        if (!sMeshSelection->ContainsVertex(selection.s, node.v)) continue;
        undo.RecordGeometry(node.v);
        AIRealPoint p{0, 0};
        Check(sMeshVertexIterator->GetPoint(node.v, &p));
        if (line != lineLast) ZF_ReflectHandle(node.v, p, cross, kAIMeshAxisIncreasing);
        if (line != 0) ZF_ReflectHandle(node.v, p, cross, kAIMeshAxisDecreasing);
    }
    undo.Done();
}

int _NodesAlign(ArtObject* mesh, long coord, double value) {
    CSelectionHold selection;
    if (!ZF_TakePointSelection(mesh, selection)) return 0;
    CVertexUndo undo;
    ZF_ForEachSelectedVertex(mesh, selection.s,
                             [&](AIMeshVertexIterator vertex) { AlignVertex(vertex, coord, value, undo); });
    undo.Done();
    return 0;
}

int NodesAlign(long coord, long mode) {
    try {
        CSelectedArt meshes(kMeshArt);
        if (meshes.Count() == 0) return 1;
        Extremes all;
        // The points the extremes come from are the points that move: a
        // selection question the host fails cannot move a point that was
        // not measured.
        CVertexList points;
        for (ai::int32 m = 0; m < meshes.Count(); ++m) {
            CSelectionHold selection;
            if (!ZF_TakePointSelection(meshes[m], selection)) continue;
            Extremes own;
            ZF_ForEachSelectedVertex(meshes[m], selection.s, [&](AIMeshVertexIterator vertex) {
                AIRealPoint at{0, 0};
                Check(sMeshVertexIterator->GetPoint(vertex, &at));
                own.Take(coord == 0 ? at.h : at.v);
                points.Add(vertex);
            });
            if (!own.any) continue;
            all.Take(own.largest);
            all.Take(own.smallest);
        }
        const double target = mode == 0   ? (double(all.largest) + double(all.smallest)) * 0.5
                              : mode == 1 ? double(all.largest)
                                          : double(all.smallest);
        // One record over all meshes: the points end on one line, or none
        // moves.
        CVertexUndo undo;
        for (AIMeshVertexIterator vertex : points.v) AlignVertex(vertex, coord, target, undo);
        undo.Done();
    } catch (...) {
        return 1;
    }
    return 0;
}

int Turn180() {
    ForEachSelectedMesh([](ArtObject* mesh) { Turn180OnMesh(mesh); });
    return 0;
}

int _Nodes180(ArtObject* mesh, long doI, long doJ) {
    const bool both = (doI != 0) == (doJ != 0);
    const bool turnI = both || doI, turnJ = both || doJ;
    try {
        CSelectionHold selection;
        selection.Get(mesh);
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        CVertexUndo undo;
        for (ai::int32 j = 0; j <= cellsJ; ++j) {
            for (ai::int32 i = 0; i <= cellsI; ++i) {
                CVertexHold node;
                Check(sMesh->GetNode(mesh, i, j, &node.v));
                if (!sMeshSelection->ContainsVertex(selection.s, node.v)) continue;
                undo.RecordGeometry(node.v);
                AIRealPoint p{0, 0};
                Check(sMeshVertexIterator->GetPoint(node.v, &p));
                for (AIMeshAxisSense sense : {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing}) {
                    if (turnI) ZF_ReflectHandle(node.v, p, kAIMeshIAxis, sense);
                    if (turnJ) ZF_ReflectHandle(node.v, p, kAIMeshJAxis, sense);
                }
            }
        }
        undo.Done();
    } catch (...) {
        return 1;
    }
    return 0;
}

}  // namespace align
}  // namespace qx
