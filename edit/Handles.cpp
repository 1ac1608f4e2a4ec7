#include "Handles.h"

#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/NodeHandles.h"
#include "../mesh/PointSelection.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"
#include "../mesh/VertexUndo.h"

using namespace qx::s;

namespace qx {
namespace handles {

namespace {

// Which of a vertex's segments the "between selected" modes leave alone:
// those whose far vertex is not selected and, with one axis only, those of
// the other axis.
struct BetweenSelected {
    // onlyI and onlyJ are set only when one axis is asked for alone; with both axes or neither, no
    // segment is skipped for its axis.
    bool on, onlyI, onlyJ;
    BetweenSelected(int betweenSelected, int alongI, int alongJ)
        : on(betweenSelected != 0), onlyI(alongI && !alongJ), onlyJ(alongJ && !alongI) {}

    // With the rule off, nothing is skipped. With it on, a segment is skipped when its far end is
    // unselected, or when its index k matches neither segment of the axis asked for.
    bool Skip(AIMeshSelection selection, const SNodeHandles& n, ai::int32 k,
              AIMeshVertexIterator far) const {
        if (!on) return false;
        if (!sMeshSelection->ContainsVertex(selection, far)) return true;
        if (onlyI && k != n.k[kIPlus] && k != n.k[kIMinus]) return true;
        if (onlyJ && k != n.k[kJPlus] && k != n.k[kJMinus]) return true;
        return false;
    }
};

// `set` (handles, vertex, k, segment k, its far vertex) on every segment of
// every selected vertex that the rule leaves to the operation, then `after`
// on the vertex. Each vertex is recorded in `undo` before either writes.
template <class Set, class After>
void ForEachHandleToSet(ArtObject* mesh, const BetweenSelected& rule, CVertexUndo& undo, Set set, After after) {
    CSelectionHold selection;
    // With no point selection in this mesh, nothing is recorded or changed.
    if (!ZF_TakePointSelection(mesh, selection)) return;
    ZF_ForEachSelectedVertex(mesh, selection.s, [&](AIMeshVertexIterator vertex) {
        // The vertex is recorded before any of its segments is set, so the record holds its state
        // from before the operation.
        undo.RecordGeometry(vertex);
        SNodeHandles n;
        // Handles are read once per vertex, so every call of set sees the vertex as it was before
        // any of its segments changed.
        ZF_ReadNodeHandles(vertex, n);
        const ai::int32 count = sMeshVertexIterator->CountSegments(vertex);
        for (ai::int32 k = 0; k < count; ++k) {
            CSegmentHold segment;
            segment.FromVertex(vertex, k);
            CVertexHold far;
            Check(sMeshSegmentIterator->GetEnd(segment.s, &far.v));
            if (!rule.Skip(selection.s, n, k, far.v)) set(n, vertex, k, segment.s, far.v);
        }
        after(vertex);
    });
}

// Makes the pair (plus, minus) of a vertex opposite and marks it smooth.
void SmoothPair(AIMeshVertexIterator vertex, SNodeHandles& n, int plus, int minus) {
    // A missing segment on either side (index below 0) leaves the pair and its smooth flag
    // untouched.
    if (n.k[plus] < 0 || n.k[minus] < 0) return;
    MakeHandlesOpposite(n.p, n.h[plus], n.h[minus]);
    Check(sMeshVertexIterator->SetTangent(vertex, n.k[plus], &n.h[plus]));
    Check(sMeshVertexIterator->SetTangent(vertex, n.k[minus], &n.h[minus]));
    // The smooth flag is set through the plus segment only.
    Check(sMeshVertexIterator->SetSmooth(vertex, n.k[plus], 1));
}

void SmoothCorner(ArtObject* mesh, AIMeshSelection selection, CVertexUndo& undo, ai::int32 i, ai::int32 j) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    if (!sMeshSelection->ContainsVertex(selection, node.v)) return;
    // A corner with fewer than two segments has no pair to align. Tangents 0 and 1 are taken by
    // segment index, not by direction.
    if (sMeshVertexIterator->CountSegments(node.v) < 2) return;
    undo.RecordGeometry(node.v);
    AIRealPoint p{0, 0}, h0{0, 0}, h1{0, 0};
    Check(sMeshVertexIterator->GetPoint(node.v, &p));
    Check(sMeshVertexIterator->GetTangent(node.v, 0, &h0));
    Check(sMeshVertexIterator->GetTangent(node.v, 1, &h1));
    MakeHandlesOpposite(p, h0, h1);
    Check(sMeshVertexIterator->SetTangent(node.v, 0, &h0));
    Check(sMeshVertexIterator->SetTangent(node.v, 1, &h1));
    Check(sMeshVertexIterator->SetSmooth(node.v, 0, 1));
}

// One selected node of "Handles 90 deg".
void TurnNode(AIMeshVertexIterator node, bool turnJ, bool turnI) {
    SNodeHandles n;
    ZF_ReadNodeHandles(node, n);
    AIReal length[4];
    // Lengths come from the handles as read, so each turned handle keeps its own length.
    for (int d = 0; d < 4; ++d) length[d] = sMath->AIRealPointLength(&n.p, &n.h[d]);
    // The directions come from opposite-made copies; only turned handles
    // are stored from them.
    SNodeHandles copy = n;
    if (copy.k[kIPlus] >= 0 && copy.k[kIMinus] >= 0)
        MakeHandlesOpposite(copy.p, copy.h[kIPlus], copy.h[kIMinus]);
    if (copy.k[kJPlus] >= 0 && copy.k[kJMinus] >= 0)
        MakeHandlesOpposite(copy.p, copy.h[kJPlus], copy.h[kJMinus]);
    AIReal aI = 0, aJ = 0;
    ZF_NodeAxisAngles(node, copy, aI, aJ);
    const AIReal h = ZF_WrapAngle(aJ - aI);
    const bool neg = h < 0;
    const AIReal gap = neg ? -h : h;
    if (turnJ && turnI) {
        // Both turn by the same amount, keeping their bisector.
        const AIReal x = ZF_WrapAngle(kQxHalfPi - gap) * AIReal(0.5);
        aI += neg ? x : -x;
        aJ += neg ? -x : x;
    } else if (turnJ) {
        aJ = neg ? aI - kQxHalfPi : aI + kQxHalfPi;
    } else {
        aI = neg ? aJ + kQxHalfPi : aJ - kQxHalfPi;
    }
    // A missing handle (index below 0) is not placed. Each minus handle points opposite its plus
    // handle.
    auto place = [&](int d, AIReal angle) {
        if (n.k[d] >= 0) n.h[d] = ZF_PointAtAngle(n.p, length[d], angle);
    };
    if (turnI) {
        place(kIPlus, aI);
        place(kIMinus, aI - kQxPi);
    }
    if (turnJ) {
        place(kJPlus, aJ);
        place(kJMinus, aJ - kQxPi);
    }
    // Every existing handle is written back, though only the turned axes differ from what was
    // read.
    for (int d = 0; d < 4; ++d)
        if (n.k[d] >= 0) Check(sMeshVertexIterator->SetTangent(node, n.k[d], &n.h[d]));
    if (turnJ && n.k[kJPlus] >= 0) Check(sMeshVertexIterator->SetSmooth(node, n.k[kJPlus], 1));
    if (turnI && n.k[kIPlus] >= 0) Check(sMeshVertexIterator->SetSmooth(node, n.k[kIPlus], 1));
}

// Runs a worker's body; whatever the host fails ends the work on this mesh,
// whose record the body has written back on its way out: 1.
template <class Body>
int Guarded(Body body) {
    try {
        body();
    } catch (...) {
        return 1;
    }
    return 0;
}

}  // namespace

void MakeHandlesOpposite(const _t_AIRealPoint& p, _t_AIRealPoint& h1, _t_AIRealPoint& h2) {
    // A retracted handle (equal to p) has no angle, so both handles stay as they are.
    if (sMath->AIRealPointEqual(&p, &h1) || sMath->AIRealPointEqual(&p, &h2)) return;
    const AIReal d1 = sMath->AIRealPointLength(&p, &h1);
    const AIReal d2 = sMath->AIRealPointLength(&p, &h2);
    const AIReal a1 = sMath->AIRealPointAngle(&p, &h1);
    const AIReal a2 = sMath->AIRealPointAngle(&p, &h2);
    // Both handles end up perpendicular to the mean angle m, on opposite sides, with their lengths
    // kept. Example: a1 = 0.2 and a2 = -3.0 give m = -1.4, b1 ≈ 0.17 and b2 ≈ -2.97, exactly pi
    // apart and each near its old direction.
    const AIReal m = (a1 + a2) * AIReal(0.5);
    const AIReal b1 = a1 > a2 ? m + kQxHalfPi : m - kQxHalfPi;
    const AIReal b2 = a1 > a2 ? m - kQxHalfPi : m + kQxHalfPi;
    // The new h1 is held in n1 and stored last, so h2 is still built from an unchanged p even if p
    // refers to h1.
    const AIRealPoint n1 = ZF_PointAtAngle(p, d1, b1);
    h2 = ZF_PointAtAngle(p, d2, b2);
    h1 = n1;
}

// The along-axis pass and the corner pass share one selection and one undo record. Corners run
// second, so their tangents 0 and 1 end up opposite whatever the first pass produced.
int _SmoothNodes(ArtObject* mesh, int alongI, int alongJ, int corners) {
    return Guarded([&] {
        CSelectionHold selection;
        if (!ZF_TakePointSelection(mesh, selection)) return;
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        CVertexUndo undo;
        if (alongI || alongJ) {
            ZF_ForEachSelectedVertex(mesh, selection.s, [&](AIMeshVertexIterator vertex) {
                undo.RecordGeometry(vertex);
                SNodeHandles n;
                ZF_ReadNodeHandles(vertex, n);
                if (alongI) SmoothPair(vertex, n, kIPlus, kIMinus);
                if (alongJ) SmoothPair(vertex, n, kJPlus, kJMinus);
            });
        }
        if (corners) {
            // These are the four corner nodes by grid index; a mesh one cell wide or high lists
            // some corners twice.
            const ai::int32 at[4][2] = {{0, 0}, {0, cellsJ}, {cellsI, 0}, {cellsI, cellsJ}};
            for (const auto& c : at) SmoothCorner(mesh, selection.s, undo, c[0], c[1]);
        }
        // Done is reached only after every vertex is written; a throw skips it, and Guarded
        // answers 1.
        undo.Done();
    });
}

// Sets each segment's start handle to one third of the straight distance to its far vertex,
// keeping the handle's direction when it has one.
void Nodes13OnMesh(ArtObject* mesh, int betweenSelected, int alongI, int alongJ, bool partnerRule) {
    const BetweenSelected rule(betweenSelected, alongI, alongJ);
    CVertexUndo undo;
    ForEachHandleToSet(
        mesh, rule, undo,
        [partnerRule](const SNodeHandles& n, AIMeshVertexIterator, ai::int32 k, AIMeshSegmentIterator segment,
                      AIMeshVertexIterator far) {
            AIRealPoint c{0, 0}, q{0, 0};
            Check(sMeshSegmentIterator->GetStartControl(segment, &c));
            Check(sMeshVertexIterator->GetPoint(far, &q));
            // A handle within 0.5 of its vertex has no direction worth
            // keeping: it is pointed at the neighbour, or by the retracted-
            // handle rule continues its partner (read before any handle of
            // the vertex was set).
            AIReal angle = sMath->AIRealPointAngle(&n.p, &c);
            if (sMath->AIRealPointClose(&n.p, &c, AIReal(0.5))) {
                angle = sMath->AIRealPointAngle(&n.p, &q);
                int partner = -1;
                for (int d = 0; d < 4; ++d)
                    if (n.k[d] == k) partner = d ^ 1;  // I+ with I-, J+ with J-
                if (partnerRule && partner >= 0 && n.k[partner] >= 0 &&
                    !sMath->AIRealPointClose(&n.p, &n.h[partner], AIReal(0.5)))
                    angle = sMath->AIRealPointAngle(&n.h[partner], &n.p);
            }
            // Example: a vertex at (0, 0) whose neighbour is at (90, 0) gets a handle 30 long.
            const AIReal length = sMath->AIRealPointLength(&n.p, &q) / AIReal(3.0);
            const AIRealPoint handle = ZF_PointAtAngle(n.p, length, angle);
            Check(sMeshSegmentIterator->SetStartControl(segment, &n.p, &handle));
        },
        [&](AIMeshVertexIterator vertex) {
            // With the rule on, the smoothness check covers only the axes asked for; otherwise
            // both axes are checked.
            if (rule.on)
                Check(ZF_MeshVertex_CheckSmooth(vertex, alongI, alongJ));
            else
                Check(ZF_MeshVertex_CheckSmooth(vertex, 1, 1));
        });
    undo.Done();
}

int _Nodes13(ArtObject* mesh, int betweenSelected, int alongI, int alongJ) {
    return Guarded([&] { Nodes13OnMesh(mesh, betweenSelected, alongI, alongJ); });
}

int _Nodes0(ArtObject* mesh, int betweenSelected, int alongI, int alongJ) {
    const BetweenSelected rule(betweenSelected, alongI, alongJ);
    return Guarded([&] {
        CVertexUndo undo;
        ForEachHandleToSet(
            mesh, rule, undo,
            [](const SNodeHandles& n, AIMeshVertexIterator vertex, ai::int32 k, AIMeshSegmentIterator segment,
               AIMeshVertexIterator) {
                // Putting the start control on the vertex point retracts the handle; the segment's
                // smooth flag is then cleared.
                Check(sMeshSegmentIterator->SetStartControl(segment, &n.p, &n.p));
                Check(sMeshVertexIterator->SetSmooth(vertex, k, 0));
            },
            [](AIMeshVertexIterator) {});
        undo.Done();
    });
}

void Angle90DegOnMesh(ArtObject* mesh, int turnJ, int turnI) {
    CSelectionHold selection;
    if (!ZF_TakePointSelection(mesh, selection)) return;
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    // The size is read before the flags are checked, so a size failure throws even when nothing
    // would turn.
    if (!turnJ && !turnI) return;
    CVertexUndo undo;
    // Only grid nodes are visited, not the vertices between nodes.
    for (ai::int32 i = 0; i <= cellsI; ++i) {
        for (ai::int32 j = 0; j <= cellsJ; ++j) {
            CVertexHold node;
            Check(sMesh->GetNode(mesh, i, j, &node.v));
            if (!sMeshSelection->ContainsVertex(selection.s, node.v)) continue;
            undo.RecordGeometry(node.v);
            TurnNode(node.v, turnJ != 0, turnI != 0);
        }
    }
    undo.Done();
}

int _Angle90Deg(ArtObject* mesh, int turnJ, int turnI) {
    return Guarded([&] { Angle90DegOnMesh(mesh, turnJ, turnI); });
}

int SmoothNodes(int alongI, int alongJ, int corners) {
    ForEachSelectedMesh([=](ArtObject* mesh) { _SmoothNodes(mesh, alongI, alongJ, corners); });
    return 0;
}

int Nodes13or0(int mode, int betweenSelected, int alongI, int alongJ) {
    // Mode 0 runs the one-third handles and mode 1 the retracted ones; any other mode does nothing
    // and answers 0.
    if (mode != 0 && mode != 1) return 0;
    ForEachSelectedMesh([=](ArtObject* mesh) {
        if (mode == 0)
            _Nodes13(mesh, betweenSelected, alongI, alongJ);
        else
            _Nodes0(mesh, betweenSelected, alongI, alongJ);
    });
    return 0;
}

int Angle90Deg(int turnJ, int turnI) {
    ForEachSelectedMesh([=](ArtObject* mesh) { _Angle90Deg(mesh, turnJ, turnI); });
    return 0;
}

}  // namespace handles
}  // namespace qx
