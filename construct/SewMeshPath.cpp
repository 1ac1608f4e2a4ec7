/*
 * Grows the one selected mesh by a row or column of cells from a selected path. Grow finds the
 * mesh side nearest the path's ends, using the mesh's selection, and works on a duplicate. On it,
 * PrepareGrownCopy inserts a line half a cell inside that side and _CopyMeshIntoGrownMesh gives
 * that line the old side's colours and segments. _SetRowColorFromPath then colours the outer side
 * from the path, and the nodes are spread along the path. Only then does the duplicate replace the
 * mesh and the path get disposed.
 */
#include "SewMeshPath.h"

#include "../edit/Align.h"
#include "../edit/SpreadAlongPath.h"
#include "../mesh/ArtHold.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/MeshPart.h"
#include "../mesh/FromPath.h"
#include "../mesh/PlainSegment.h"
#include "../mesh/SelectedArt.h"
#include "SewPaths.h"

using namespace qx::s;

namespace {

// How the old side line lies in the grown mesh, per side.
struct GrowSide {
    bool alongI;                // the side line runs along I (sides 0 and 2)
    ai::int32 di, dj;           // old node (i, j) is grown node (i + di, j + dj)
    AIMeshAxis crossAxis;       // the direction into the mesh from the side
    AIMeshAxisSense crossSense;
    AIMeshAxisSense mirrorSense;
};

// Sides 0 and 3 get their line inserted near index 0, so old side nodes at j = 0 or i = 0 land on
// the inserted line at index 1. Sides 1 and 2 get it below the last index, which the inserted line
// then takes over, so no shift is needed.
const GrowSide kGrowSides[4] = {
    {true, 0, 1, kAIMeshJAxis, kAIMeshAxisIncreasing, kAIMeshAxisDecreasing},
    {false, 0, 0, kAIMeshIAxis, kAIMeshAxisDecreasing, kAIMeshAxisIncreasing},
    {true, 0, 0, kAIMeshJAxis, kAIMeshAxisDecreasing, kAIMeshAxisIncreasing},
    {false, 1, 0, kAIMeshIAxis, kAIMeshAxisIncreasing, kAIMeshAxisDecreasing},
};

// Reads the anchor position of node (i, j); a failing call is thrown by Check.
AIRealPoint NodePosition(ArtObject* mesh, ai::int32 i, ai::int32 j) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    AIRealPoint p{};
    Check(sMeshVertexIterator->GetPoint(node.v, &p));
    return p;
}

// Sets the handle of the node's segment (axis, sense) to the node's own
// position.
void RetractHandle(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, AIMeshAxisSense sense) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    AIRealPoint p{};
    Check(sMeshVertexIterator->GetPoint(node.v, &p));
    Check(sMeshVertexIterator->SetTangent(node.v, SegmentIndexOf(node.v, axis, sense), &p));
}

// 0 when the path gives nothing to do (fewer than two anchors, or no usable corner) or the grow
// finished. A failing step throws.
int Grow(ArtObject* mesh, ArtObject* path, long reverse, int changeSide) {
    // The analysis reads the mesh and the path only.
    ai::int16 n = 0;
    Check(sPath->GetPathSegmentCount(path, &n));
    if (n < 2) return 0;  // a path of one anchor lays no side
    AIPathSegment ends[2];
    Check(sPath->GetPathSegments(path, 0, 1, &ends[0]));
    Check(sPath->GetPathSegments(path, ai::int16(n - 1), 1, &ends[1]));
    ai::int16 sel[2] = {0, 0};
    Check(sPath->GetPathSegmentSelected(path, 0, &sel[0]));
    Check(sPath->GetPathSegmentSelected(path, ai::int16(n - 1), &sel[1]));
    bool counts[2] = {true, true};
    // When exactly one end is selected, only that end may match a corner; e.g. only the last
    // anchor selected gives counts {false, true}. Both or neither selected lets both ends count.
    if ((sel[0] == 1) != (sel[1] == 1)) counts[0] = sel[0] == 1, counts[1] = sel[1] == 1;

    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    // Corner c and corner c + 1 bound side c, so side 0 is j = 0, side 1 is i = cellsI, side 2 is
    // j = cellsJ and side 3 is i = 0.
    const ai::int32 cornerI[4] = {0, cellsI, cellsI, 0}, cornerJ[4] = {0, 0, cellsJ, cellsJ};
    AIReal d[4][2];
    for (int c = 0; c < 4; ++c) {
        const AIRealPoint p = NodePosition(mesh, cornerI[c], cornerJ[c]);
        for (int e = 0; e < 2; ++e) d[c][e] = sMath->AIRealPointLength(&p, &ends[e].p);
    }

    int allowed[4] = {1, 1, 1, 1}, sides[4] = {0, 0, 0, 0}, nodes[4] = {0, 0, 0, 0};
    {
        CSelectionHold selection;
        selection.Get(mesh);
        if (!sMeshSelection->IsEmpty(selection.s)) {
            if (ZF_GetSelSidesAndNodes(mesh, sides, nodes)) throw ASErr(kBadParameterErr);
            const bool anySide = sides[0] || sides[1] || sides[2] || sides[3];
            const bool anyNode = nodes[0] || nodes[1] || nodes[2] || nodes[3];
            if (anySide) {
                bool any = false;
                for (int c = 0; c < 4; ++c) {
                    // A corner qualifies only as a selected node on a selected side next to it;
                    // e.g. nodes[1] and sides[0] selected allow corner 1. If no corner qualifies,
                    // both ends of every selected side are allowed instead.
                    allowed[c] = nodes[c] && (sides[(c + 3) % 4] || sides[c]);
                    any = any || allowed[c];
                }
                if (!any)
                    for (int s = 0; s < 4; ++s)
                        if (sides[s]) allowed[s] = allowed[(s + 1) % 4] = 1;
            } else {
                for (int c = 0; c < 4; ++c) allowed[c] = nodes[c];
            }
            // A fully selected mesh, or a selection with no side or corner node in it, leaves
            // every corner allowed.
            if (sMeshSelection->IsFull(selection.s) || (!anySide && !anyNode))
                for (int c = 0; c < 4; ++c) allowed[c] = 1;
        }
    }

    int start = -1, matched = 0;
    for (int c = 0; c < 4; ++c)
        for (int e = 0; e < 2; ++e)
            if (allowed[c] && counts[e] && (start < 0 || d[c][e] < d[start][matched])) start = c, matched = e;
    if (start < 0) return 0;
    const int other = 1 - matched;
    const int next = (start + 1) % 4, prev = (start + 3) % 4;
    int second = prev;
    // The second corner lies along a selected side when only one of the two sides at start is
    // selected; e.g. start 1 with only sides[1] selected gives second 2. Otherwise an allowed
    // neighbour wins, and last the one closer to the path's other end.
    if (sides[prev] != sides[start])
        second = sides[start] ? next : prev;
    else if (allowed[next] != allowed[prev])
        second = allowed[next] ? next : prev;
    else
        second = d[next][other] < d[prev][other] ? next : prev;
    // The side between start and second is numbered by whichever of the two comes first
    // cyclically, e.g. corners 3 and 0 give side 3.
    const int side = second == next ? start : prev;

    // Everything from here works on a copy, which replaces the mesh only
    // when it is complete.
    CNewArtHold copy;
    Check(sArt->DuplicateArt(mesh, kPlaceAbove, mesh, &copy.art));
    PrepareGrownCopy(copy.art, side, 1);
    Check(_CopyMeshIntoGrownMesh(copy.art, mesh, side, 0));
    Check(_SetRowColorFromPath(copy.art, path, side));
    if (qx::align::_NodesSpreadAlongPathForAddRowFromPath(copy.art, path, reverse, start, second, matched,
                                                          other))
        throw ASErr(kBadParameterErr);
    // The only selected points of the copy are now its outer side's nodes.
    if (changeSide) qx::align::Turn180OnMesh(copy.art);
    Check(sArt->SetArtUserAttr(copy.art, kArtSelected, 0));
    Check(sArt->SetArtUserAttr(copy.art, kArtSelected, kArtSelected));
    // The old mesh goes before the copy is kept; a failure to dispose of the path throws after the
    // grown mesh already stands.
    Check(sArt->DisposeArt(mesh));
    copy.Keep();
    Check(sArt->DisposeArt(path));
    return 0;
}

}  // namespace

// Works on the copy's size before the insert, so the second loop's shifted indices address the
// inserted line.
void PrepareGrownCopy(ArtObject* copy, int side, int plainSide) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(copy, cellsI, cellsJ);
    const GrowSide& g = kGrowSides[side];
    const ai::int32 last = g.alongI ? cellsI : cellsJ;
    const AIMeshAxis along = g.alongI ? kAIMeshIAxis : kAIMeshJAxis;
    for (ai::int32 k = 0; k <= last; ++k) {
        ai::int32 i = 0, j = 0;
        ZF_SideNode(side, cellsI, cellsJ, k, i, j);
        ZF_MakeSegmentPlain(copy, i, j, g.crossAxis, g.crossSense);
        if (plainSide && k < last) ZF_MakeSegmentPlain(copy, i, j, along, kAIMeshAxisIncreasing);
    }
    ai::int32 line = 0;
    switch (side) {
        case 0: Check(sMesh->InsertV(copy, AIReal(0.5), &line)); break;
        // With cellsI = 3 the U line goes in at 2.5, becoming i = 3, and the old side moves to i =
        // 4, the new outer side.
        case 1: Check(sMesh->InsertU(copy, AIReal(float(cellsI) - 0.5f), &line)); break;
        case 2: Check(sMesh->InsertV(copy, AIReal(float(cellsJ) - 0.5f), &line)); break;
        default: Check(sMesh->InsertU(copy, AIReal(0.5), &line)); break;
    }
    // The new line's own segments, on the grown numbering.
    for (ai::int32 k = 0; k < last; ++k) {
        ai::int32 i = 0, j = 0;
        ZF_SideNode(side, cellsI, cellsJ, k, i, j);
        ZF_MakeSegmentPlain(copy, i + g.di, j + g.dj, along, kAIMeshAxisIncreasing);
    }
}

// 0 on success, otherwise an error code or 1. Takes zeroRow as non-zero to straighten the new
// cells' cross handles.
int _CopyMeshIntoGrownMesh(ArtObject* grown, ArtObject* old, int side, int zeroRow) {
    try {
        if (side < 0 || side > 3) return 1;
        ai::int32 oldI = 0, oldJ = 0, newI = 0, newJ = 0;
        ReadMeshSize(old, oldI, oldJ);
        ReadMeshSize(grown, newI, newJ);
        const GrowSide& g = kGrowSides[side];
        if (g.alongI ? (newI != oldI || newJ != oldJ + 1) : (newI != oldI + 1 || newJ != oldJ)) return 1;
        const ai::int32 last = g.alongI ? oldI : oldJ;
        const AIMeshAxis along = g.alongI ? kAIMeshIAxis : kAIMeshJAxis;

        for (ai::int32 k = 0; k <= last; ++k) {
            ai::int32 i = 0, j = 0;
            ZF_SideNode(side, oldI, oldJ, k, i, j);
            CVertexHold from, to;
            Check(sMesh->GetNode(old, i, j, &from.v));
            Check(sMesh->GetNode(grown, i + g.di, j + g.dj, &to.v));
            {
                CUseAllScope all;
                CColorOpacity record;
                // The old side node's colour and opacity move to the inserted line; failing to
                // read or write throws kBadParameterErr, which is returned as its code.
                if (!record.Read(from.v) || !record.Write(to.v)) throw ASErr(kBadParameterErr);
            }
            const ai::int32 crossTo = SegmentIndexOf(to.v, g.crossAxis, g.crossSense);
            Check(ZF_MeshChainCopy(to.v, crossTo, from.v, SegmentIndexOf(from.v, g.crossAxis, g.crossSense)));
            // The handle behind the node continues the curve straight through it.
            AIRealPoint p{}, h{}, back{}, mirrored{};
            Check(sMeshVertexIterator->GetPoint(to.v, &p));
            Check(sMeshVertexIterator->GetTangent(to.v, crossTo, &h));
            sMath->AIRealPointSubtract(&p, &h, &back);
            // Mirrored is 2p - h: node (10, 0) with handle (10, 5) gets (10, -5) on the other
            // side.
            sMath->AIRealPointAdd(&p, &back, &mirrored);
            Check(sMeshVertexIterator->SetTangent(to.v, SegmentIndexOf(to.v, g.crossAxis, g.mirrorSense),
                                                  &mirrored));
        }
        // Retracts both handles of the cross segment joining the inserted line and the outer side,
        // at the inserted node and at the outer node.
        if (zeroRow) {
            for (ai::int32 k = 0; k <= last; ++k) {
                ai::int32 i = 0, j = 0, oi = 0, oj = 0;
                ZF_SideNode(side, oldI, oldJ, k, i, j);
                ZF_SideNode(side, newI, newJ, k, oi, oj);
                RetractHandle(grown, i + g.di, j + g.dj, g.crossAxis, g.mirrorSense);
                RetractHandle(grown, oi, oj, g.crossAxis, g.crossSense);
            }
        }
        for (ai::int32 k = 0; k < last; ++k) {
            ai::int32 i = 0, j = 0;
            ZF_SideNode(side, oldI, oldJ, k, i, j);
            CVertexHold from, to;
            Check(sMesh->GetNode(old, i, j, &from.v));
            Check(sMesh->GetNode(grown, i + g.di, j + g.dj, &to.v));
            const ai::int32 a = SegmentIndexOf(from.v, along, kAIMeshAxisIncreasing);
            const ai::int32 b = SegmentIndexOf(to.v, along, kAIMeshAxisIncreasing);
            // The smooth flag of each along segment is copied before its points, segment by
            // segment.
            Check(sMeshVertexIterator->SetSmooth(to.v, b, sMeshVertexIterator->GetSmooth(from.v, a)));
            Check(ZF_MeshChainCopy(to.v, b, from.v, a));
        }
        return 0;
    } catch (ASErr e) {
        // An ASErr of 0 would read as success, so it is reported as 1.
        return e ? e : 1;
    } catch (...) {
        return 1;
    }
}

int _SetRowColorFromPath(ArtObject* mesh, ArtObject* path, int side) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const CColorOpacity record = ZF_PathNodeRecord(path, 1);
        // Each side collapses one range to a single index, e.g. side 1 on a grown mesh with cellsI
        // = 4 writes i = 4 for every j. A side outside 0 to 3 writes every node.
        ai::int32 i0 = 0, i1 = cellsI, j0 = 0, j1 = cellsJ;
        switch (side) {
            case 0: j1 = 0; break;
            case 1: i0 = cellsI; break;
            case 2: j0 = cellsJ; break;
            case 3: i1 = 0; break;
            default: break;
        }
        for (ai::int32 i = i0; i <= i1; ++i)
            for (ai::int32 j = j0; j <= j1; ++j) ZF_WriteNodeRecord(mesh, i, j, record);
        return 0;
    } catch (ASErr e) {
        return e ? e : 1;
    }
}

// 0 when nothing was grown, including the sewing branch whose result is not returned; 1 when Grow
// throws.
int AddRowFromPath(long reverse, int changeSide) {
    CSelectedArt paths(kPathArt), meshes(kMeshArt);
    if (paths.Count() < 1 || meshes.Count() != 1) {
        // Two or more paths with no mesh are sewn instead; one or more paths with more than one
        // mesh do nothing.
        if (paths.Count() >= 2 && meshes.Count() == 0) Sew2Pathes(reverse);
        return 0;
    }
    try {
        // Only the first selected path and the mesh are used; other selected paths stay as they
        // are.
        return Grow(meshes[0], paths[0], reverse, changeSide);
    } catch (...) {
        return 1;
    }
}
