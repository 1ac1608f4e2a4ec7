#include "Knots.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "../mesh/MeshBackup.h"
#include "../mesh/MeshLine.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"

using namespace qx::s;

namespace {

// Anchor kinds along a grid line.
enum AnchorKind { kNodeAnchor = 0, kVertexAnchor = 1, kKnotAnchor = 2 };

bool EndSelected(AIMeshSelection selection, AIMeshSegmentIterator segment, bool start) {
    CVertexHold end;
    Check(start ? sMeshSegmentIterator->GetStart(segment, &end.v)
                : sMeshSegmentIterator->GetEnd(segment, &end.v));
    return sMeshSelection->ContainsVertex(selection, end.v) != 0;
}

// Whether both ends of a segment are selected.
bool BothEndsSelected(AIMeshSelection selection, AIMeshSegmentIterator segment) {
    return EndSelected(selection, segment, true) && EndSelected(selection, segment, false);
}

bool EndIsNode(AIMeshSegmentIterator segment) {
    CVertexHold end;
    Check(sMeshSegmentIterator->GetEnd(segment, &end.v));
    return sMeshVertexIterator->IsNode(end.v) != 0;
}

// ---- pieces: the run of segments from one node to the next along a line ----

// A piece leaving node (i, j) by its segment `segment`, with what lies on it.
struct Piece {
    ai::int32 i, j, segment;
    std::vector<char> kind;      // AnchorKind of every anchor, both nodes included
    std::vector<char> selected;  // per anchor; knots are never selected
    bool anySelectedVertex = false;
};

struct NodeRecord {
    ai::int32 i, j;
    bool selected;
};

// Records every node's selection and every piece that leaves a node along
// I or J in the increasing sense, anchor by anchor. The walk stops at the
// next node, or where a step fails.
void RecordPieces(ArtObject* mesh, std::vector<NodeRecord>& nodes, std::vector<Piece>& pieces) {
    CSelectionHold held;
    held.Get(mesh);
    const AIMeshSelection selection = held.s;
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    for (ai::int32 j = 0; j <= cellsJ; ++j) {
        for (ai::int32 i = 0; i <= cellsI; ++i) {
            CVertexHold node;
            Check(sMesh->GetNode(mesh, i, j, &node.v));
            const bool nodeSelected = sMeshSelection->ContainsVertex(selection, node.v) != 0;
            nodes.push_back({i, j, nodeSelected});
            for (AIMeshAxis axis : {kAIMeshIAxis, kAIMeshJAxis}) {
                const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node.v, axis, kAIMeshAxisIncreasing);
                if (k < 0) continue;
                Piece piece{i, j, k, {kNodeAnchor}, {char(nodeSelected)}, false};
                CSegmentHold segment;
                segment.FromVertex(node.v, k);
                for (;;) {
                    const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
                    for (ai::int32 n = 0; n < knots; ++n) {
                        piece.kind.push_back(kKnotAnchor);
                        piece.selected.push_back(0);
                    }
                    CVertexHold end;
                    Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
                    const bool isNode = sMeshVertexIterator->IsNode(end.v) != 0;
                    const bool isSelected = sMeshSelection->ContainsVertex(selection, end.v) != 0;
                    piece.kind.push_back(isNode ? kNodeAnchor : kVertexAnchor);
                    piece.selected.push_back(isSelected ? 1 : 0);
                    if (isNode) break;
                    piece.anySelectedVertex = piece.anySelectedVertex || isSelected;
                    Check(sMeshSegmentIterator->NextOnAxis(segment.s));
                }
                pieces.push_back(std::move(piece));
            }
        }
    }
}

void SelectNodesAgain(ArtObject* mesh, const std::vector<NodeRecord>& nodes) {
    CSelectionHold selection;
    selection.Get(mesh);
    for (const NodeRecord& n : nodes) {
        if (!n.selected) continue;
        CVertexHold node;
        Check(sMesh->GetNode(mesh, n.i, n.j, &node.v));
        Check(sMeshSelection->SelectVertex(selection.s, node.v, true));
    }
}

// The segment that leaves a piece's start node.
void PieceStart(ArtObject* mesh, const Piece& piece, CSegmentHold& segment) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, piece.i, piece.j, &node.v));
    segment.FromVertex(node.v, piece.segment);
}

// The next anchor after `at` that ends a segment (a node or a vertex).
size_t NextSegmentEnd(const std::vector<char>& kind, size_t at) {
    for (size_t k = at + 1; k < kind.size(); ++k)
        if (kind[k] != kKnotAnchor) return k;
    throw ASErr(kBadParameterErr);
}

// Whether the segment's end is the anchor the record expects; a piece that
// differs from its record stops the work.
bool RecordedEndIsNode(AIMeshSegmentIterator segment, char kind) {
    const bool node = EndIsNode(segment);
    if (node != (kind == kNodeAnchor)) throw ASErr(kBadParameterErr);
    return node;
}

// ---- the corner move ---------------------------------------------------------

// For corner c (0 (0,0), 1 (I,0), 2 (I,J), 3 (0,J)): the segment of a vertex
// between nodes that continues a walk along the corner's segment 0 away from
// the corner, along that side towards the corner, and along the corner's
// segment 1 away from it.
const ai::int32 kCornerWalk[4][3] = {{1, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 1, 1}};
enum { kAwayOnSide0 = 0, kTowardsOnSide0 = 1, kAwayOnSide1 = 2 };

// One anchor of the boundary from node A (the end of the corner's segment 0)
// to node B (the end of its segment 1), with what the move must keep.
struct BoundaryAnchor {
    AIRealPoint in{0, 0}, p{0, 0}, out{0, 0};  // in: control on A's side; out: on B's side
    char kind = kKnotAnchor;                   // as it was: node, vertex or knot
    HostColor color{kHostGrayColor, {0, 0, 0, 0}};  // vertices and the corner
    AIReal opacity = 1;
    AIBoolean flagIn = 0;   // smooth flag of the handle `in` belongs to (on A's side)
    AIBoolean flagOut = 0;  // and of the one on B's side
};

// What the move works on, found before anything changes.
struct CornerPlan {
    ArtObject* mesh = nullptr;
    int c = 0;                                  // corner number
    CVertexHold corner, nodeA, nodeB;
    std::vector<BoundaryAnchor> anchors;        // A .. corner .. B
    size_t cornerAt = 0, vertexAt = 0;          // indices of the corner and the selected vertex
};

// A vertex's or the corner's colour, opacity and smooth flags. Each flag
// belongs to one handle: `inSegment` is the vertex's segment that runs
// towards A's side of the boundary (the corner's segment 0), the other one
// runs towards B's.
void ReadLook(AIMeshVertexIterator v, ai::int32 inSegment, BoundaryAnchor& a) {
    Check(sMeshVertexIterator->GetColor(v, &a.color));
    Check(sMeshVertexIterator->GetOpacity(v, &a.opacity));
    a.flagIn = sMeshVertexIterator->GetSmooth(v, inSegment);
    a.flagOut = sMeshVertexIterator->GetSmooth(v, 1 - inSegment);
}

void WriteLook(AIMeshVertexIterator v, ai::int32 inSegment, const BoundaryAnchor& a) {
    Check(sMeshVertexIterator->SetColor(v, &a.color));
    Check(sMeshVertexIterator->SetOpacity(v, a.opacity));
    Check(sMeshVertexIterator->SetSmooth(v, inSegment, a.flagIn));
    Check(sMeshVertexIterator->SetSmooth(v, 1 - inSegment, a.flagOut));
}

// The segment of a vertex between nodes on the corner's side `side` that runs
// towards A: away from the corner on side 0, towards it on side 1.
ai::int32 SegmentTowardsA(int c, int side) {
    return side == 0 ? kCornerWalk[c][kAwayOnSide0] : 1 - kCornerWalk[c][kAwayOnSide1];
}

// One run from the corner along its segment `side` to the node `end`, as
// anchors from the corner outwards: `in` holds the control towards the
// corner and `out` the one away from it. Answers the corner's control on
// this side and writes the corner's position; vertexAt becomes the index of
// `vertex` when the run holds it.
// Nodes are told by the host's answer and by the expected node together, so
// that one wrong answer stops the move instead of misreading the outline.
AIRealPoint RecordRun(const CornerPlan& plan, int side, AIMeshVertexIterator end,
                      AIMeshVertexIterator vertex, std::vector<BoundaryAnchor>& run,
                      long& vertexAt, AIRealPoint& cornerPoint) {
    const ai::int32 column = kCornerWalk[plan.c][side == 0 ? kAwayOnSide0 : kAwayOnSide1];
    AIRealPoint cornerControl{0, 0};
    CSegmentHold segment;
    segment.FromVertex(plan.corner.v, side);
    for (bool first = true;; first = false) {
        const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
        const ai::int32 count = sMeshSegmentIterator->CountPoints(segment.s);
        if (knots < 0 || count != 3 * knots + 4) throw 0;
        std::vector<AIRealPoint> pts(static_cast<size_t>(count));
        for (ai::int32 p = 0; p < count; ++p) Check(sMeshSegmentIterator->GetPoints(segment.s, p, &pts[p]));
        if (first) {
            cornerPoint = pts[0];
            cornerControl = pts[1];
        } else {
            run.back().out = pts[1];
        }
        for (ai::int32 k = 0; k < knots; ++k) {
            BoundaryAnchor knot;
            knot.in = pts[3 * k + 2];
            knot.p = pts[3 * k + 3];
            knot.out = pts[3 * k + 4];
            run.push_back(knot);
        }
        CVertexHold next;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &next.v));
        const bool isNode = sMeshVertexIterator->IsNode(next.v) != 0;
        if (isNode != (sMeshVertexIterator->IsEqual(next.v, end) != 0)) throw 0;
        BoundaryAnchor a;
        a.in = pts[count - 2];
        a.p = pts[count - 1];
        a.kind = isNode ? kNodeAnchor : kVertexAnchor;
        if (!isNode) {
            // Read from the corner outwards: `in` faces the corner for now.
            ReadLook(next.v, 1 - column, a);
            if (sMeshVertexIterator->IsEqual(next.v, vertex)) vertexAt = long(run.size());
        }
        run.push_back(a);
        if (isNode) return cornerControl;
        segment.FromVertex(next.v, column);
    }
}

// Finds the corner, the vertex and both runs, and records the boundary.
// Thrown when the selection does not allow the move; nothing is changed.
void PlanCornerMove(ArtObject* mesh, CornerPlan& plan) {
    plan.mesh = mesh;
    CSelectionHold selection;
    selection.Get(mesh);
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);

    // Exactly a corner node and one vertex between nodes.
    CVertexHold vertex;
    {
        CVertexHold walk;
        Check(sMesh->GetStartVertex(mesh, &walk.v));
        int selected = 0;
        while (!sMeshVertexIterator->AtEnd(walk.v)) {
            if (sMeshSelection->ContainsVertex(selection.s, walk.v)) {
                if (++selected > 2) throw 0;
                if (sMeshVertexIterator->IsNode(walk.v)) {
                    if (plan.corner.v || sMeshVertexIterator->CountSegments(walk.v) != 2) throw 0;
                    Check(sMeshVertexIterator->Copy(walk.v, &plan.corner.v));
                } else {
                    if (vertex.v) throw 0;
                    Check(sMeshVertexIterator->Copy(walk.v, &vertex.v));
                }
            }
            Check(sMeshVertexIterator->Next(walk.v));
        }
    }
    if (!plan.corner.v || !vertex.v) throw 0;

    // Which corner it is, and the nodes that end its two sides (segment 0
    // runs along I at corners 0, 1, 2 and along J at corner 3).
    const ai::int32 at[4][2] = {{0, 0}, {cellsI, 0}, {cellsI, cellsJ}, {0, cellsJ}};
    const ai::int32 ends[4][4] = {{1, 0, 0, 1},
                                  {cellsI - 1, 0, cellsI, 1},
                                  {cellsI - 1, cellsJ, cellsI, cellsJ - 1},
                                  {0, cellsJ - 1, 1, cellsJ}};
    plan.c = -1;
    for (int k = 0; k < 4; ++k) {
        CVertexHold node;
        Check(sMesh->GetNode(mesh, at[k][0], at[k][1], &node.v));
        if (sMeshVertexIterator->IsEqual(node.v, plan.corner.v)) {
            if (plan.c >= 0) throw 0;
            plan.c = k;
        }
    }
    if (plan.c < 0) throw 0;
    Check(sMesh->GetNode(mesh, ends[plan.c][0], ends[plan.c][1], &plan.nodeA.v));
    Check(sMesh->GetNode(mesh, ends[plan.c][2], ends[plan.c][3], &plan.nodeB.v));

    // Both runs, then the boundary from A through the corner to B.
    std::vector<BoundaryAnchor> runA, runB;
    long vertexOnA = -1, vertexOnB = -1;
    AIRealPoint cornerPoint{0, 0};
    BoundaryAnchor corner;
    corner.kind = kNodeAnchor;
    corner.in = RecordRun(plan, 0, plan.nodeA.v, vertex.v, runA, vertexOnA, cornerPoint);
    corner.out = RecordRun(plan, 1, plan.nodeB.v, vertex.v, runB, vertexOnB, cornerPoint);
    corner.p = cornerPoint;
    ReadLook(plan.corner.v, 0, corner);
    if (vertexOnA < 0 && vertexOnB < 0) throw 0;  // the vertex lies beyond the first node

    // Run A turned round: its controls towards the corner face B.
    for (auto a = runA.rbegin(); a != runA.rend(); ++a) {
        BoundaryAnchor b = *a;
        std::swap(b.in, b.out);
        std::swap(b.flagIn, b.flagOut);
        plan.anchors.push_back(b);
    }
    plan.cornerAt = plan.anchors.size();
    plan.anchors.push_back(corner);
    plan.anchors.insert(plan.anchors.end(), runB.begin(), runB.end());
    plan.vertexAt = vertexOnA >= 0 ? runA.size() - 1 - size_t(vertexOnA)
                                   : plan.cornerAt + 1 + size_t(vertexOnB);
}

// Whether the host can take both sides as the move leaves them: each is
// written as one segment before its vertices are split out, so its anchors
// other than the two ends must fit as knots, and every recorded point must
// be one the host takes back. Checked before anything changes, so that a
// move the host would refuse half-way is never started.
bool MoveFits(const CornerPlan& plan) {
    const size_t last = plan.anchors.size() - 1;
    if (plan.vertexAt - 1 > size_t(kMaxKnotsPerSegment) ||
        last - plan.vertexAt - 1 > size_t(kMaxKnotsPerSegment))
        return false;
    for (const BoundaryAnchor& a : plan.anchors)
        if (!Representable(a.in) || !Representable(a.p) || !Representable(a.out)) return false;
    return true;
}

// Makes one side of the corner a single plain segment to its node. The knots
// of every segment go first and the vertices are joined after, one plain
// piece to the next, so that no segment ever holds more knots than it had.
void StripSide(const CornerPlan& plan, int side, AIMeshVertexIterator end) {
    CSegmentHold segment;
    segment.FromVertex(plan.corner.v, side);
    for (;;) {
        Check(sMeshSegmentIterator->DeleteKnots(segment.s, 0, sMeshSegmentIterator->CountKnots(segment.s)));
        if (EndIsNode(segment.s)) break;
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
    }
    segment.FromVertex(plan.corner.v, side);
    for (;;) {
        CVertexHold next;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &next.v));
        if (sMeshVertexIterator->IsNode(next.v)) {
            if (!sMeshVertexIterator->IsEqual(next.v, end)) throw ASErr(kBadParameterErr);
            break;
        }
        ai::int32 knot = 0;
        Check(sMeshSegmentIterator->Join(segment.s, &knot));
        Check(sMeshSegmentIterator->DeleteKnots(segment.s, knot, 1));
    }
    if (sMeshSegmentIterator->CountPoints(segment.s) != 4) throw ASErr(kBadParameterErr);
}

// Gives the segment `knots` knots and writes its points 1, 2, ... in order.
void WriteSegment(AIMeshSegmentIterator segment, ai::int32 knots, const std::vector<AIRealPoint>& points) {
    if (sMeshSegmentIterator->CountPoints(segment) != 3 * knots + 4) throw ASErr(kBadParameterErr);
    for (size_t p = 0; p < points.size(); ++p)
        Check(sMeshSegmentIterator->SetPoints(segment, ai::int32(p + 1), &points[p]));
}

// Points 1 .. last of the stretch of the boundary from anchor `from` to
// anchor `to`, written from `from`'s side.
std::vector<AIRealPoint> StretchPoints(const std::vector<BoundaryAnchor>& anchors, size_t from, size_t to) {
    std::vector<AIRealPoint> points{anchors[from].out};
    for (size_t r = from + 1; r < to; ++r) {
        points.push_back(anchors[r].in);
        points.push_back(anchors[r].p);
        points.push_back(anchors[r].out);
    }
    points.push_back(anchors[to].in);
    points.push_back(anchors[to].p);
    return points;
}

// Builds the stretch of records from..to on `segment`, a plain segment from
// the place of record `from` to that of `to`, with vertices where `kind`
// says so; each vertex gets the colour, opacity and flags recorded at its
// place (`side`: the corner's side it lies on). The stretch is written whole
// (MoveFits saw that it fits into one segment) and its vertices split out of
// their knots, so that each vertex's place in the line follows its anchor's.
void BuildStretch(const CornerPlan& plan, CSegmentHold& segment, const std::vector<char>& kind, size_t from,
                  size_t to, int side) {
    const std::vector<BoundaryAnchor>& anchors = plan.anchors;
    const ai::int32 column =
        side == 0 ? kCornerWalk[plan.c][kTowardsOnSide0] : kCornerWalk[plan.c][kAwayOnSide1];
    const ai::int32 knots = ai::int32(to - from - 1);
    Check(sMeshSegmentIterator->InsertKnots(segment.s, 0, knots));
    WriteSegment(segment.s, knots, StretchPoints(anchors, from, to));
    size_t start = from;
    for (size_t r = from + 1; r < to; ++r) {
        if (kind[r] != kVertexAnchor) continue;
        Check(sMeshSegmentIterator->Split(segment.s, ai::int32(r - start - 1)));
        CVertexHold made;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &made.v));
        WriteLook(made.v, SegmentTowardsA(plan.c, side), anchors[r]);
        segment.FromVertex(made.v, column);
        start = r;
    }
}

// Builds both sides of the corner from the record, with the corner node at
// anchor `cornerAt`: side 0 written from A (the corner's anchor lands on
// anchor cornerAt), side 1 from the corner to B.
void BuildSides(const CornerPlan& plan, const std::vector<char>& kind, size_t cornerAt) {
    StripSide(plan, 0, plan.nodeA.v);
    StripSide(plan, 1, plan.nodeB.v);
    CSegmentHold segment;
    segment.FromVertex(plan.corner.v, 0);
    Check(sMeshSegmentIterator->Reverse(segment.s));
    BuildStretch(plan, segment, kind, 0, cornerAt, 0);
    segment.FromVertex(plan.corner.v, 1);
    BuildStretch(plan, segment, kind, cornerAt, plan.anchors.size() - 1, 1);
    WriteLook(plan.corner.v, 0, plan.anchors[cornerAt]);
}

}  // namespace

// ---- knots ---------------------------------------------------------------------

int __SegControlsToPoints(_AIMeshSegmentIterator* segment) {
    const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment);
    AIRealPoint startControl{0, 0}, endControl{0, 0};
    Check(sMeshSegmentIterator->GetStartControl(segment, &startControl));
    Check(sMeshSegmentIterator->Reverse(segment));
    const ASErr read = sMeshSegmentIterator->GetStartControl(segment, &endControl);
    Check(sMeshSegmentIterator->Reverse(segment));  // the caller's orientation first
    Check(read);
    Check(sMeshSegmentIterator->DeleteKnots(segment, 0, knots));
    if (sMeshSegmentIterator->CountPoints(segment) != 4) throw ASErr(kBadParameterErr);
    Check(sMeshSegmentIterator->SetPoints(segment, 1, &startControl));
    Check(sMeshSegmentIterator->SetPoints(segment, 2, &endControl));
    return 0;
}

int _KnotsDel(ArtObject* mesh, int keepHandles) {
    try {
        CSelectionHold selection;
        selection.Get(mesh);
        const bool whole = sMeshSelection->IsFull(selection.s) != 0;
        std::vector<char> vertexSelected, qualifies;
        if (!whole) {
            vertexSelected = ZF_ReadVertexSelection(mesh, selection.s);
            CSegmentHold segment;
            Check(sMesh->GetStartSegment(mesh, &segment.s));
            while (!sMeshSegmentIterator->AtEnd(segment.s)) {
                qualifies.push_back(BothEndsSelected(selection.s, segment.s) ? 1 : 0);
                Check(sMeshSegmentIterator->Next(segment.s));
            }
        }
        selection.Release();

        CMeshBackup backup;
        CSegmentHold segment;
        if (sMesh->GetStartSegment(mesh, &segment.s) != kNoErr) return 1;
        for (size_t k = 0; !sMeshSegmentIterator->AtEnd(segment.s); ++k) {
            const bool chosen = whole || (k < qualifies.size() && qualifies[k]);
            const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
            if (chosen && knots > 0) {
                backup.Make(mesh);
                if (keepHandles)
                    __SegControlsToPoints(segment.s);
                else
                    Check(sMeshSegmentIterator->DeleteKnots(segment.s, 0, knots));
            }
            Check(sMeshSegmentIterator->Next(segment.s));
        }
        segment.Release();

        selection.Get(mesh);
        if (whole)
            Check(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected));
        else
            ZF_WriteVertexSelection(mesh, selection.s, vertexSelected, true);  // knot deletion keeps the vertices
        selection.Release();
        backup.Commit();
    } catch (...) {
        return 1;
    }
    return 0;
}

int KnotsDel(int keepHandles) {
    ForEachSelectedMesh([keepHandles](ArtObject* mesh) { _KnotsDel(mesh, keepHandles); });
    return 0;
}

// The host's walk visits the second half of a split segment right after
// the first. Its start is the new, unselected vertex, so with part of the
// mesh selected only the first knot of a segment is split; with the whole
// mesh selected the walk goes on splitting until no knot is left.
int _KnotsSplit(ArtObject* mesh) {
    try {
        CSelectionHold selection;
        selection.Get(mesh);
        const bool whole = sMeshSelection->IsFull(selection.s) != 0;
        CMeshBackup backup;
        CSegmentHold segment;
        if (sMesh->GetStartSegment(mesh, &segment.s) != kNoErr) return 1;
        while (!sMeshSegmentIterator->AtEnd(segment.s)) {
            if (sMeshSegmentIterator->CountKnots(segment.s) > 0 &&
                (whole || BothEndsSelected(selection.s, segment.s))) {
                backup.Make(mesh);
                Check(sMeshSegmentIterator->Split(segment.s, 0));
            }
            Check(sMeshSegmentIterator->Next(segment.s));
        }
        segment.Release();
        selection.Release();
        backup.Commit();
    } catch (...) {
        return 1;
    }
    return 0;
}

int KnotsSplit() {
    ForEachSelectedMesh([](ArtObject* mesh) { _KnotsSplit(mesh); });
    return 0;
}

// ---- vertices --------------------------------------------------------------------

int MeshSegmentsJoin() {
    ForEachSelectedMesh([](ArtObject* mesh) {
        try {
            CSelectionHold selection;
            selection.Get(mesh);
            if (sMeshSelection->IsEmpty(selection.s)) return;
            const bool whole = sMeshSelection->IsFull(selection.s) != 0;
            // Collect first: a join removes the vertex, so no walk may step
            // on from it.
            CVertexList chosen;
            {
                CVertexHold vertex;
                Check(sMesh->GetStartVertex(mesh, &vertex.v));
                while (!sMeshVertexIterator->AtEnd(vertex.v)) {
                    if (!sMeshVertexIterator->IsNode(vertex.v) &&
                        (whole || sMeshSelection->ContainsVertex(selection.s, vertex.v)))
                        chosen.Add(vertex.v);
                    Check(sMeshVertexIterator->Next(vertex.v));
                }
            }
            selection.Release();
            CMeshBackup backup;
            for (AIMeshVertexIterator vertex : chosen.v) {
                backup.Make(mesh);
                // Segment 0 turned round so that the vertex is its end.
                CSegmentHold segment;
                segment.FromVertex(vertex, 0);
                Check(sMeshSegmentIterator->Reverse(segment.s));
                ai::int32 knot = 0;
                Check(sMeshSegmentIterator->Join(segment.s, &knot));
            }
            backup.Commit();
        } catch (...) {
        }
    });
    return 0;
}

int _VerticesDel(ArtObject* mesh) {
    try {
        std::vector<NodeRecord> nodes;
        std::vector<Piece> pieces;
        RecordPieces(mesh, nodes, pieces);
        CMeshBackup backup;
        for (const Piece& piece : pieces) {
            if (!piece.anySelectedVertex) continue;
            backup.Make(mesh);
            CSegmentHold segment;
            PieceStart(mesh, piece, segment);
            size_t end = NextSegmentEnd(piece.kind, 0);
            for (;;) {
                if (RecordedEndIsNode(segment.s, piece.kind[end])) break;
                if (piece.selected[end]) {
                    // The vertex becomes a knot of the merged segment, then goes.
                    ai::int32 knot = 0;
                    Check(sMeshSegmentIterator->Join(segment.s, &knot));
                    Check(sMeshSegmentIterator->DeleteKnots(segment.s, knot, 1));
                } else {
                    Check(sMeshSegmentIterator->NextOnAxis(segment.s));
                }
                end = NextSegmentEnd(piece.kind, end);
            }
        }
        SelectNodesAgain(mesh, nodes);
        backup.Commit();
    } catch (...) {
        return 1;
    }
    return 0;
}

int _VerticesDelCorr(ArtObject* mesh) {
    try {
        std::vector<NodeRecord> nodes;
        std::vector<Piece> pieces;
        RecordPieces(mesh, nodes, pieces);
        CMeshBackup backup;
        for (const Piece& piece : pieces) {
            if (!piece.anySelectedVertex) continue;
            backup.Make(mesh);
            const std::vector<char>& kind = piece.kind;
            auto deleted = [&](size_t k) { return kind[k] == kVertexAnchor && piece.selected[k]; };

            // Each run of selected vertices goes; the curve across it becomes
            // one cubic between the anchors around the run. Knots beside the
            // run are split out as vertices so that they keep their place.
            CSegmentHold segment;
            PieceStart(mesh, piece, segment);
            size_t end = NextSegmentEnd(kind, 0);
            bool inRun = false;  // the segment's knots so far are all deleted vertices
            for (;;) {
                if (RecordedEndIsNode(segment.s, kind[end])) break;
                if (!deleted(end)) {
                    Check(sMeshSegmentIterator->NextOnAxis(segment.s));
                    inRun = false;
                    end = NextSegmentEnd(kind, end);
                    continue;
                }
                const size_t gone = end;
                ai::int32 k = 0;
                Check(sMeshSegmentIterator->Join(segment.s, &k));
                end = NextSegmentEnd(kind, gone);
                if (k > 0 && !inRun) {
                    Check(sMeshSegmentIterator->Split(segment.s, k - 1));
                    Check(sMeshSegmentIterator->NextOnAxis(segment.s));
                    k = 0;
                }
                if (sMeshSegmentIterator->CountKnots(segment.s) - k >= 2) {
                    // Knot k + 1 (the anchor after the run) ends the cubic.
                    Check(sMeshSegmentIterator->Split(segment.s, k + 1));
                    __SegControlsToPoints(segment.s);
                    Check(sMeshSegmentIterator->NextOnAxis(segment.s));
                    inRun = false;
                } else {
                    if (!deleted(end)) __SegControlsToPoints(segment.s);
                    inRun = true;
                }
            }

            // Knots that the splits turned into vertices become knots again.
            std::vector<char> kept;
            for (size_t k = 0; k < kind.size(); ++k)
                if (!deleted(k)) kept.push_back(kind[k]);
            PieceStart(mesh, piece, segment);
            size_t start = 0;
            for (;;) {
                const size_t at = start + size_t(sMeshSegmentIterator->CountKnots(segment.s)) + 1;
                if (at >= kept.size()) throw ASErr(kBadParameterErr);
                if (RecordedEndIsNode(segment.s, kept[at] == kNodeAnchor ? kNodeAnchor : kVertexAnchor))
                    break;
                if (kept[at] == kKnotAnchor) {
                    ai::int32 knot = 0;
                    Check(sMeshSegmentIterator->Join(segment.s, &knot));
                } else {
                    Check(sMeshSegmentIterator->NextOnAxis(segment.s));
                    start = at;
                }
            }
        }
        SelectNodesAgain(mesh, nodes);
        backup.Commit();
    } catch (...) {
        return 1;
    }
    return 0;
}

int VerticesDel(int correct) {
    ForEachSelectedMesh([correct](ArtObject* mesh) {
        if (correct)
            _VerticesDelCorr(mesh);
        else
            _VerticesDel(mesh);
    });
    return 0;
}

// ---- the corner move -----------------------------------------------------------

int MeshSwapCornerNodeAndVertex() {
    CSelectedArt meshes(kMeshArt);
    if (meshes.Count() != 1) return 1;
    CornerPlan plan;
    try {
        PlanCornerMove(meshes[0], plan);
    } catch (...) {
        return 1;  // nothing was changed
    }
    if (!MoveFits(plan)) return 1;

    std::vector<char> moved;
    for (const BoundaryAnchor& a : plan.anchors) moved.push_back(a.kind);
    moved[plan.cornerAt] = kVertexAnchor;
    moved[plan.vertexAt] = kNodeAnchor;
    try {
        // The sides cannot be rebuilt as they were: split vertices would
        // take the host's (u, v). A copy stands by for a failure instead.
        CMeshBackup backup;
        backup.Make(plan.mesh);
        BuildSides(plan, moved, plan.vertexAt);
        {
            CSelectionHold selection;
            selection.Get(plan.mesh);
            Check(sMeshSelection->SelectVertex(selection.s, plan.corner.v, true));
        }
        backup.Commit();
    } catch (...) {
        return 1;
    }
    return 0;
}
