#include "Split.h"

#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/MeshBackup.h"
#include "../mesh/MeshLine.h"
#include "../mesh/MeshPart.h"
#include "../mesh/PlainSegment.h"
#include "../mesh/SelectedArt.h"

using namespace qx::s;

namespace {

// What became of one mesh: cut or bridged, left alone with nothing to do,
// or left as it was after a failure.
enum class Outcome { kDone, kRefused, kFailed };

// ---- the cut --------------------------------------------------------------

bool NodeSelected(ArtObject* mesh, AIMeshSelection selection, ai::int32 i, ai::int32 j) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    return sMeshSelection->ContainsVertex(selection, node.v) != 0;
}

// ---- the bridge -----------------------------------------------------------

// What an anchor of a recorded side is.
enum AnchorMark { kEndOrBridge = 0, kBetween = 1, kKnot = 2 };

// One anchor of a long side as it was read before the change: its Bezier
// points, and for a vertex its look, smooth flags and selection.
struct Anchor {
    AIRealPoint p{0, 0}, in{0, 0}, out{0, 0};
    int mark = kKnot;
    HostColor color{kHostGrayColor, {0, 0, 0, 0}};
    AIReal opacity = 1;
    AIBoolean smooth[2] = {false, false};
    bool selected = false;
};

// A long side of the chosen cell, from its first node to its second: the
// anchors and where the bridge point lies among them (-1 for none).
struct Side {
    ai::int32 i = 0, j = 0;  // the first node
    AIMeshAxis axis = kAIMeshIAxis;
    std::vector<Anchor> anchors;
    int bridge = -1;
};

void ReadLook(AIMeshVertexIterator v, AIMeshSelection selection, Anchor& a) {
    Check(sMeshVertexIterator->GetColor(v, &a.color));
    Check(sMeshVertexIterator->GetOpacity(v, &a.opacity));
    a.selected = sMeshSelection->ContainsVertex(selection, v) != 0;
}

// Puts a vertex between nodes back as it was read: look, flags, selection.
void WriteLook(AIMeshVertexIterator v, AIMeshSelection selection, const Anchor& a) {
    Check(sMeshVertexIterator->SetColor(v, &a.color));
    Check(sMeshVertexIterator->SetOpacity(v, a.opacity));
    for (ai::int32 k = 0; k < 2; ++k) Check(sMeshVertexIterator->SetSmooth(v, k, a.smooth[k]));
    if (a.selected) Check(sMeshSelection->SelectVertex(selection, v, true));
}

// Reads the side from node (i, j) along `axis` to the next node. The walk
// stops at that node or throws at a failed step or a line that ends first.
Side ReadSide(ArtObject* mesh, AIMeshSelection selection, ai::int32 i, ai::int32 j, AIMeshAxis axis) {
    Side side;
    side.i = i, side.j = j, side.axis = axis;
    CVertexHold first;
    Check(sMesh->GetNode(mesh, i, j, &first.v));
    Anchor start;
    start.mark = kEndOrBridge;
    Check(sMeshVertexIterator->GetPoint(first.v, &start.p));
    start.in = start.p;
    side.anchors.push_back(start);
    CSegmentHold segment;
    segment.FromVertex(first.v, SegmentIndexOf(first.v, axis, kAIMeshAxisIncreasing));
    for (;;) {
        const ai::int32 count = sMeshSegmentIterator->CountPoints(segment.s);
        const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
        if (knots < 0 || knots > kMaxKnotsPerSegment || count != 3 * knots + 4) throw ASErr(kBadParameterErr);
        std::vector<AIRealPoint> pts(size_t(count), AIRealPoint{0, 0});
        for (ai::int32 n = 0; n < count; ++n) Check(sMeshSegmentIterator->GetPoints(segment.s, n, &pts[size_t(n)]));
        side.anchors.back().out = pts[1];
        for (ai::int32 m = 0; m < knots; ++m) {
            Anchor knot;
            knot.in = pts[size_t(3 * m + 2)];
            knot.p = pts[size_t(3 * m + 3)];
            knot.out = pts[size_t(3 * m + 4)];
            side.anchors.push_back(knot);
        }
        Anchor end;
        end.in = pts[size_t(count - 2)];
        end.p = pts[size_t(count - 1)];
        end.out = end.p;
        CVertexHold endVertex;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &endVertex.v));
        const bool node = sMeshVertexIterator->IsNode(endVertex.v) != 0;
        ReadLook(endVertex.v, selection, end);
        if (node) {
            end.mark = kEndOrBridge;
            side.anchors.push_back(end);
            return side;
        }
        for (ai::int32 f = 0; f < 2; ++f) end.smooth[f] = sMeshVertexIterator->GetSmooth(endVertex.v, f);
        end.mark = kBetween;
        if (side.bridge < 0 && end.selected) {
            end.mark = kEndOrBridge;
            side.bridge = int(side.anchors.size());
        }
        side.anchors.push_back(end);
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
        if (sMeshSegmentIterator->AtEnd(segment.s)) throw ASErr(kBadParameterErr);
    }
}

// Gives the chain from node (i, j) along the side's axis, up to the next
// node, the shape of anchors lo..hi of the record: the chain is made one
// cubic (its vertices joined into knots, the knots deleted), gets the
// recorded anchors as knots with every Bezier point, and each anchor that
// was a vertex between nodes is a vertex again with its look. A failed step
// is thrown.
void RebuildChain(ArtObject* mesh, AIMeshSelection selection, const Side& side, ai::int32 i, ai::int32 j,
                  int lo, int hi) {
    const std::vector<Anchor>& a = side.anchors;
    ZF_MakeSegmentPlain(mesh, i, j, side.axis, kAIMeshAxisIncreasing);
    CSegmentHold segment;
    segment.FromNode(mesh, i, j, side.axis, kAIMeshAxisIncreasing);
    const ai::int32 inner = hi - lo - 1;
    if (inner > 0) Check(sMeshSegmentIterator->InsertKnots(segment.s, 0, inner));
    std::vector<AIRealPoint> pts;
    pts.push_back(a[size_t(lo)].p);
    pts.push_back(a[size_t(lo)].out);
    for (int m = lo + 1; m < hi; ++m) {
        pts.push_back(a[size_t(m)].in);
        pts.push_back(a[size_t(m)].p);
        pts.push_back(a[size_t(m)].out);
    }
    pts.push_back(a[size_t(hi)].in);
    pts.push_back(a[size_t(hi)].p);
    for (size_t n = 0; n < pts.size(); ++n) Check(sMeshSegmentIterator->SetPoints(segment.s, ai::int32(n), &pts[n]));
    // Vertices again, front to back: after a split the iterator holds the
    // first part, and the walk goes on along the part beyond the vertex.
    int base = 0;
    for (int m = 0; m < inner; ++m) {
        const Anchor& at = a[size_t(lo + 1 + m)];
        if (at.mark != kBetween) continue;
        Check(sMeshSegmentIterator->Split(segment.s, m - base));
        CVertexHold made;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &made.v));
        WriteLook(made.v, selection, at);
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
        base = m + 1;
    }
}

// The first cell along `alongI` whose long sides both hold a selected vertex
// between their nodes, with both sides recorded; false when there is none.
bool ChooseCell(ArtObject* mesh, AIMeshSelection selection, bool alongI, ai::int32 cells, ai::int32& cell,
                Side& a, Side& b) {
    for (ai::int32 c = 0; c < cells; ++c) {
        const AIMeshAxis axis = alongI ? kAIMeshIAxis : kAIMeshJAxis;
        a = alongI ? ReadSide(mesh, selection, c, 0, axis) : ReadSide(mesh, selection, 0, c, axis);
        if (a.bridge < 0) continue;
        b = alongI ? ReadSide(mesh, selection, c, 1, axis) : ReadSide(mesh, selection, 1, c, axis);
        if (b.bridge < 0) continue;
        cell = c;
        return true;
    }
    return false;
}

// Both long sides with the new line through their bridge points: each side
// in two parts meeting at the new node, which takes the bridge point's look
// and selection, then the new line made straight with its handles at thirds.
void BuildBridge(ArtObject* mesh, AIMeshSelection selection, bool alongI, ai::int32 n, Side* sides[2]) {
    for (int s = 0; s < 2; ++s) {
        const Side& side = *sides[s];
        const ai::int32 ni = alongI ? n : side.i, nj = alongI ? side.j : n;
        RebuildChain(mesh, selection, side, side.i, side.j, 0, side.bridge);
        RebuildChain(mesh, selection, side, ni, nj, side.bridge, int(side.anchors.size()) - 1);
        CVertexHold node;
        Check(sMesh->GetNode(mesh, ni, nj, &node.v));
        const Anchor& bridge = side.anchors[size_t(side.bridge)];
        Check(sMeshVertexIterator->SetColor(node.v, &bridge.color));
        Check(sMeshVertexIterator->SetOpacity(node.v, bridge.opacity));
        if (bridge.selected) Check(sMeshSelection->SelectVertex(selection, node.v, true));
    }
    CSegmentHold line;
    line.FromNode(mesh, alongI ? n : 0, alongI ? 0 : n, alongI ? kAIMeshJAxis : kAIMeshIAxis,
                  kAIMeshAxisIncreasing);
    const ai::int32 knots = sMeshSegmentIterator->CountKnots(line.s);
    if (knots > 0) Check(sMeshSegmentIterator->DeleteKnots(line.s, 0, knots));
    AIRealPoint p0{0, 0}, p1{0, 0}, c1{0, 0}, c2{0, 0};
    Check(sMeshSegmentIterator->GetPoints(line.s, 0, &p0));
    Check(sMeshSegmentIterator->GetPoints(line.s, 3, &p1));
    const AIReal third = AIReal(0.3333333432674408);
    sMath->AIRealPointInterpolate(&p1, &p0, third, &c1);
    sMath->AIRealPointInterpolate(&p0, &p1, third, &c2);
    Check(sMeshSegmentIterator->SetPoints(line.s, 1, &c1));
    Check(sMeshSegmentIterator->SetPoints(line.s, 2, &c2));
}

// The grid line the selected side nodes mark: true with its index in cutI
// (a line of constant i) or cutJ (constant j), the other 0; false when they
// mark none or more than one. A failed query is thrown.
bool CutPos(ArtObject* mesh, int& cutI, int& cutJ) {
    CSelectionHold selection;
    selection.Get(mesh);
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    int ci = 0, cj = 0;
    if (cellsI > 1)
        for (ai::int32 i = 1; i < cellsI; ++i) {
            if (NodeSelected(mesh, selection.s, i, 0)) {
                if (ci) return false;
                ci = i;
            }
            if (NodeSelected(mesh, selection.s, i, cellsJ)) {
                if (ci && ci != i) return false;
                ci = i;
            }
        }
    if (cellsJ > 1)
        for (ai::int32 j = 1; j < cellsJ; ++j) {
            if (NodeSelected(mesh, selection.s, 0, j)) {
                if (ci || cj) return false;
                cj = j;
            }
            if (NodeSelected(mesh, selection.s, cellsI, j)) {
                if (ci || (cj && cj != j)) return false;
                cj = j;
            }
        }
    if (!ci && !cj) return false;
    cutI = ci;
    cutJ = cj;
    return true;
}

// The bridge on one mesh. The new line cannot be taken out again exactly (a
// vertex split out anew gets the host's (u, v), not its own), so a copy made
// before the first change takes the mesh's place when a later step fails,
// and *meshRef then names it.
Outcome Bridge(ArtObject** meshRef) {
    ArtObject* mesh = *meshRef;
    CMeshBackup backup;
    try {
        CSelectionHold selection;
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        if (cellsI > 1 && cellsJ > 1) return Outcome::kRefused;
        selection.Get(mesh);
        if (sMeshSelection->IsFull(selection.s)) return Outcome::kRefused;
        Side sides[2];
        bool alongI = true;
        ai::int32 cell = 0;
        bool found = cellsJ == 1 && ChooseCell(mesh, selection.s, true, cellsI, cell, sides[0], sides[1]);
        if (!found && cellsI == 1) {
            alongI = false;
            found = ChooseCell(mesh, selection.s, false, cellsJ, cell, sides[0], sides[1]);
        }
        if (!found) return Outcome::kRefused;

        // The sides become one cubic each, so that the new line cuts them
        // cleanly; they are rebuilt from the record afterwards.
        backup.Make(mesh);
        for (const Side& side : sides) ZF_MakeSegmentPlain(mesh, side.i, side.j, side.axis, kAIMeshAxisIncreasing);
        const AIReal at = AIReal(float(cell) + 0.5f);
        ai::int32 n = -1;  // the new line, where the host put it
        Check(alongI ? sMesh->InsertU(mesh, at, &n) : sMesh->InsertV(mesh, at, &n));
        if (n != cell + 1) throw ASErr(kBadParameterErr);
        Side* both[2] = {&sides[0], &sides[1]};
        BuildBridge(mesh, selection.s, alongI, n, both);
        Check(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected));
        selection.Release();
        backup.Commit();
        return Outcome::kDone;
    } catch (...) {
    }
    if (ArtObject* standing = backup.Restore()) *meshRef = standing;
    return Outcome::kFailed;
}

}  // namespace

int GetCutPos(ArtObject* mesh, int* cutI, int* cutJ) {
    try {
        int ci = 0, cj = 0;
        if (!CutPos(mesh, ci, cj)) return 1;
        *cutI = ci;
        *cutJ = cj;
        return 0;
    } catch (...) {
        return 1;
    }
}

int BridgeTool(ArtObject** meshRef) {
    return Bridge(meshRef) == Outcome::kDone ? 0 : 1;
}

int MeshCutter() {
    // Each mesh on its own; a mesh whose work failed is left as it was and
    // the next one is handled, and the answer says that one failed.
    CSelectedArt meshes(kMeshArt);
    if (meshes.Result() != kNoErr) return 1;
    bool failed = false;
    for (ai::int32 k = 0; k < meshes.Count(); ++k) {
        ArtObject* mesh = meshes[k];
        try {
            int cutI = 0, cutJ = 0;
            if (!CutPos(mesh, cutI, cutJ)) {
                failed |= Bridge(&mesh) == Outcome::kFailed;
                continue;
            }
            ai::int32 cellsI = 0, cellsJ = 0;
            ReadMeshSize(mesh, cellsI, cellsJ);
            // Both halves are made directly above the mesh, the second after
            // the first, so the half with the lower indices lies above. A
            // failure disposes of whichever half exists and keeps the mesh.
            CNewArtHold first, second;
            const bool made =
                cutI ? !MakeMeshPart(mesh, &first.art, 0, cutI, 0, cellsJ) &&
                           !MakeMeshPart(mesh, &second.art, cutI, cellsI, 0, cellsJ)
                     : !MakeMeshPart(mesh, &first.art, 0, cellsI, 0, cutJ) &&
                           !MakeMeshPart(mesh, &second.art, 0, cellsI, cutJ, cellsJ);
            if (!made) throw ASErr(kBadParameterErr);
            // Disposing of the mesh takes its selection with it (its selected
            // attribute is not cleared first, which a refused disposal would
            // leave behind).
            Check(sArt->DisposeArt(mesh));
            first.Keep();
            second.Keep();
        } catch (...) {
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
