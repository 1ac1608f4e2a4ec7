#include "SpreadAlongPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "../mesh/Helpers.h"
#include "../mesh/MeshBackup.h"
#include "../mesh/MeshLine.h"
#include "../mesh/NodeHandles.h"
#include "../mesh/PointSelection.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Selection.h"
#include "../mesh/Suites.h"
#include "Align.h"
#include "Handles.h"

using namespace qx::s;

namespace qx {
namespace align {

namespace {

// ---- the path, fitted to the run in memory ---------------------------------
// The path itself is never written: the work needs only its anchors, and a
// failure then leaves it exactly as it was.

bool Finite(const AIRealPoint& p) { return std::isfinite(double(p.h)) && std::isfinite(double(p.v)); }

// Piece s divided at t through the host; a result the host did not write is
// thrown.
void Divide(const AIRealBezier& piece, AIReal t, AIRealBezier& first, AIRealBezier& second) {
    const AIReal nan = AIReal(std::numeric_limits<double>::quiet_NaN());
    const AIRealPoint unwritten{nan, nan};
    first = second = AIRealBezier{unwritten, unwritten, unwritten, unwritten};
    sBezier->AIRealBezierDivide(&piece, t, &first, &second);
    for (const AIRealPoint* p : {&first.p0, &first.p1, &first.p2, &first.p3, &second.p0, &second.p1,
                                 &second.p2, &second.p3})
        if (!Finite(*p)) throw ASErr(kBadParameterErr);
}

// Divides the pieces of the open path `a` so that it has `count` anchors:
// every piece gets (count - 1) div (n - 1) parts and the remainder goes, one
// part each, to the pieces (k (n - 1)) div (r + 1), k = 1 .. r. A piece of p
// parts is cut at t = (p - 1)/p, then its first part again, so the new
// anchors lie at equal steps of the piece's parameter.
std::vector<AIPathSegment> Subdivided(std::vector<AIPathSegment> a, int count) {
    const int pieces = int(a.size()) - 1;
    std::vector<int> parts(static_cast<size_t>(pieces), (count - 1) / pieces);
    const int rest = (count - 1) % pieces;
    for (int k = 1; k <= rest; ++k) ++parts[size_t(k * pieces / (rest + 1))];
    // Per piece the anchors it gains, the last one first.
    std::vector<std::vector<AIPathSegment>> gained(static_cast<size_t>(pieces));
    for (int s = pieces - 1; s >= 0; --s) {
        AIPathSegment& from = a[size_t(s)];
        std::vector<AIPathSegment>& added = gained[size_t(s)];
        added.reserve(size_t(parts[size_t(s)]));
        AIPathSegment* next = &a[size_t(s) + 1];
        for (int p = parts[size_t(s)]; p > 1; --p) {
            const AIRealBezier piece{from.p, from.out, next->in, next->p};
            AIRealBezier left, right;
            Divide(piece, AIReal(p - 1) / AIReal(p), left, right);
            from.out = left.p1;
            next->in = right.p2;
            added.push_back(AIPathSegment{left.p3, left.p2, right.p1, 0});
            next = &added.back();
        }
    }
    std::vector<AIPathSegment> out;
    out.reserve(size_t(count));
    for (int s = 0; s < pieces; ++s) {
        out.push_back(a[size_t(s)]);
        const auto& added = gained[size_t(s)];
        out.insert(out.end(), added.rbegin(), added.rend());
    }
    out.push_back(a.back());
    if (int(out.size()) != count) throw ASErr(kBadParameterErr);
    return out;
}

// The path's anchors as an open path, retracted facing handles at thirds,
// divided when the run has more nodes than the path has anchors. A path of
// fewer than two anchors is refused.
std::vector<AIPathSegment> PreparedPath(ArtObject* path, int count) {
    ai::int16 n = 0;
    Check(sPath->GetPathSegmentCount(path, &n));
    if (n < 2) throw ASErr(kBadParameterErr);
    std::vector<AIPathSegment> segments(static_cast<size_t>(n));
    Check(sPath->GetPathSegments(path, 0, n, segments.data()));
    ZF_AIPathSegment_0h_to_0p33h(segments.data(), n, 0);
    if (count <= n) return segments;
    return Subdivided(std::move(segments), count);
}

// The anchor each run node goes to, in run order: ((n - 1) k)/(count - 1) in
// single precision, rounded to the nearest whole anchor by the host. It must
// start at 0, end at n - 1 and rise strictly, or no stretch could be built.
std::vector<int> AnchorMap(int anchors, int count) {
    std::vector<int> map(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const float v = float(std::int64_t(anchors - 1) * k) / float(count - 1);
        map[size_t(k)] = int(sMath->AIRealMultiple(AIReal(v), 1, 1));
        if (k > 0 && map[size_t(k)] <= map[size_t(k) - 1]) throw ASErr(kBadParameterErr);
    }
    if (map.front() != 0 || map.back() != anchors - 1) throw ASErr(kBadParameterErr);
    return map;
}

// ---- the run ------------------------------------------------------------------

// A run of nodes on one grid line, from index lo to hi along it.
struct Run {
    bool alongI;
    int dir;            // +1: run order starts at lo, -1 at hi
    ai::int32 lo, hi;   // along the line
    ai::int32 line;     // j of a run along I, i of a run along J
    int count;

    ai::int32 I(ai::int32 along) const { return alongI ? along : line; }
    ai::int32 J(ai::int32 along) const { return alongI ? line : along; }
    AIMeshAxis Axis() const { return alongI ? kAIMeshIAxis : kAIMeshJAxis; }
    AIMeshAxis Cross() const { return alongI ? kAIMeshJAxis : kAIMeshIAxis; }
    AIMeshAxisSense Sense() const { return dir > 0 ? kAIMeshAxisIncreasing : kAIMeshAxisDecreasing; }
    // Position in increasing index order of the node k-th in run order.
    size_t Increasing(int k) const { return size_t(dir > 0 ? k : count - 1 - k); }
};

// The segment that leaves `node` in the walk's direction.
void WalkSegment(const Run& run, AIMeshVertexIterator node, CSegmentHold& segment) {
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, run.Axis(), run.Sense());
    if (k < 0) throw ASErr(kBadParameterErr);
    segment.FromVertex(node, k);
}

// How many vertices lie between run node k and run node k + 1 (run order).
// The walk stops at the next node, at the line's end or at a failed step.
int VerticesBetween(const Run& run, AIMeshVertexIterator from, AIMeshVertexIterator to) {
    CSegmentHold segment;
    WalkSegment(run, from, segment);
    for (int between = 0;; ++between) {
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (sMeshVertexIterator->IsEqual(end.v, to)) return between;
        if (sMeshVertexIterator->IsNode(end.v)) throw ASErr(kBadParameterErr);
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
    }
}

void Select(ArtObject* mesh, const std::vector<AIMeshVertexIterator>& vertices) {
    CSelectionHold selection;
    selection.Get(mesh);
    for (AIMeshVertexIterator v : vertices) Check(sMeshSelection->SelectVertex(selection.s, v, true));
}

void SelectNode(ArtObject* mesh, ai::int32 i, ai::int32 j) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    Select(mesh, {node.v});
}

bool JClockwiseFromI(AIMeshVertexIterator vertex) {
    SNodeHandles n;
    ZF_ReadNodeHandles(vertex, n);
    AIReal aI = 0, aJ = 0;
    ZF_NodeAxisAngles(vertex, n, aI, aJ);
    return ZF_WrapAngle(aJ - aI) < 0;
}

// The sum of the distances from a node to its cross handles.
AIReal CrossReach(const Run& run, AIMeshVertexIterator node) {
    SNodeHandles n;
    ZF_ReadNodeHandles(node, n);
    const int plus = run.alongI ? kJPlus : kIPlus, minus = run.alongI ? kJMinus : kIMinus;
    AIReal sum = 0;
    for (int d : {plus, minus})
        if (n.k[d] >= 0) sum += sMath->AIRealPointLength(&n.p, &n.h[d]);
    return sum;
}

// The cross handles: at 90 degrees to the run, at one third of the way to
// the neighbouring lines, and all on the side most of the run's nodes have
// them.
void SetCrossHandles(ArtObject* mesh, const Run& run, const std::vector<CVertexHold>& nodes,
                     ai::int32 cellsI, ai::int32 cellsJ) {
    qx::handles::Angle90DegOnMesh(mesh, run.alongI ? 1 : 0, run.alongI ? 0 : 1);
    // The band from the neighbouring line on one side to the one on the
    // other, over the run's length.
    const ai::int32 last = run.alongI ? cellsJ : cellsI;
    for (ai::int32 side : {run.line - 1, run.line + 1}) {
        if (side < 0 || side > last) continue;
        SelectNode(mesh, run.alongI ? run.lo : side, run.alongI ? side : run.lo);
    }
    if (qx::sel::_Full(mesh, false) != 0) throw ASErr(kCantHappenErr);
    // A cross handle the turn left retracted (a node placed onto it) continues
    // its partner, so that the two stay opposite.
    qx::handles::Nodes13OnMesh(mesh, 1, run.alongI ? 0 : 1, run.alongI ? 1 : 0, true);

    std::vector<int> clockwise(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) clockwise[k] = JClockwiseFromI(nodes[k].v) ? 1 : 0;

    // The run alone selected again.
    Check(sArt->SetArtUserAttr(mesh, kArtSelected, 0));
    Select(mesh, {nodes.front().v, nodes.back().v});
    if (qx::sel::_Full(mesh, false) != 0) throw ASErr(kCantHappenErr);

    size_t ones = 0;
    for (int f : clockwise) ones += size_t(f);
    int majority = ones > nodes.size() - ones ? 1 : 0;
    if (nodes.size() == 2) {
        // Two nodes: the one with the longer cross handles (the lower one on
        // equal reach) sets the side.
        const size_t reference = CrossReach(run, nodes[0].v) > CrossReach(run, nodes[1].v) ? 0 : 1;
        if (clockwise[reference] != majority)
            for (int& f : clockwise) f = 1 - f;
    }
    for (size_t k = 0; k < nodes.size(); ++k) {
        if (clockwise[k] == majority) continue;
        AIRealPoint p{0, 0};
        Check(sMeshVertexIterator->GetPoint(nodes[k].v, &p));
        ZF_ReflectHandle(nodes[k].v, p, run.Cross(), kAIMeshAxisIncreasing);
        ZF_ReflectHandle(nodes[k].v, p, run.Cross(), kAIMeshAxisDecreasing);
    }
}

// Lays the run along the prepared anchors.
void SpreadRun(ArtObject* mesh, ArtObject* path, long withHandles, const Run& run, ai::int32 cellsI,
               ai::int32 cellsJ) {
    // Everything is read and checked first; the document changes after.
    const std::vector<AIPathSegment> anchors = PreparedPath(path, run.count);
    const std::vector<int> map = AnchorMap(int(anchors.size()), run.count);
    std::vector<CVertexHold> nodes(static_cast<size_t>(run.count));  // increasing index order
    for (int k = 0; k < run.count; ++k)
        Check(sMesh->GetNode(mesh, run.I(run.lo + k), run.J(run.lo + k), &nodes[size_t(k)].v));
    auto node = [&](int k) { return nodes[run.Increasing(k)].v; };  // k in run order
    std::vector<int> between(static_cast<size_t>(run.count - 1));
    for (int k = 0; k + 1 < run.count; ++k) between[size_t(k)] = VerticesBetween(run, node(k), node(k + 1));

    // Each stretch from run node k to k + 1 becomes one segment holding the
    // path's curve between their anchors, the anchors between them as knots.
    Check(sMeshVertexIterator->SetPoint(node(0), &anchors[size_t(map[0])].p));
    for (int k = 0; k + 1 < run.count; ++k) {
        CSegmentHold segment;
        WalkSegment(run, node(k), segment);
        for (int n = 0; n < between[size_t(k)]; ++n) Check(sMeshSegmentIterator->Join(segment.s, nullptr));
        {
            CVertexHold end;
            Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
            if (!sMeshVertexIterator->IsEqual(end.v, node(k + 1))) throw ASErr(kCantHappenErr);
        }
        Check(sMeshSegmentIterator->DeleteKnots(segment.s, 0, sMeshSegmentIterator->CountKnots(segment.s)));
        const int a = map[size_t(k)], b = map[size_t(k) + 1], gap = b - a;
        Check(sMeshVertexIterator->SetPoint(node(k + 1), &anchors[size_t(b)].p));
        if (gap > 1) Check(sMeshSegmentIterator->InsertKnots(segment.s, 0, gap - 1));
        Check(sMeshSegmentIterator->SetPoints(segment.s, 1, &anchors[size_t(a)].out));
        for (int inner = a + 1; inner < b; ++inner) {
            const AIPathSegment& s = anchors[size_t(inner)];
            const ai::int32 at = 3 * (inner - a);
            Check(sMeshSegmentIterator->SetPoints(segment.s, at - 1, &s.in));
            Check(sMeshSegmentIterator->SetPoints(segment.s, at, &s.p));
            Check(sMeshSegmentIterator->SetPoints(segment.s, at + 1, &s.out));
        }
        Check(sMeshSegmentIterator->SetPoints(segment.s, 3 * gap - 1, &anchors[size_t(b)].in));
    }

    std::vector<AIMeshVertexIterator> all;
    for (const CVertexHold& n : nodes) all.push_back(n.v);
    Select(mesh, all);
    if (withHandles) SetCrossHandles(mesh, run, nodes, cellsI, cellsJ);
    for (const CVertexHold& n : nodes) Check(ZF_MeshVertex_CheckSmooth(n.v, run.alongI ? 1 : 0, run.alongI ? 0 : 1));
}

// ---- the panel operation ----------------------------------------------------

// The selected-node box of a mesh; it starts inverted and counts the nodes.
struct NodeBox {
    ai::int32 i0, i1, j0, j1;
    size_t nodes = 0;
};

NodeBox SelectedNodeBox(ArtObject* mesh, AIMeshSelection selection, ai::int32 cellsI, ai::int32 cellsJ) {
    if (sMeshSelection->IsFull(selection))
        return NodeBox{0, cellsI, 0, cellsJ, size_t(cellsI + 1) * size_t(cellsJ + 1)};
    NodeBox box{cellsI, 0, cellsJ, 0};
    for (ai::int32 i = 0; i <= cellsI; ++i) {
        for (ai::int32 j = 0; j <= cellsJ; ++j) {
            CVertexHold node;
            Check(sMesh->GetNode(mesh, i, j, &node.v));
            if (!sMeshSelection->ContainsVertex(selection, node.v)) continue;
            box.i0 = std::min(box.i0, i);
            box.i1 = std::max(box.i1, i);
            box.j0 = std::min(box.j0, j);
            box.j1 = std::max(box.j1, j);
            ++box.nodes;
        }
    }
    return box;
}

AIReal Distance(const AIRealPoint& a, const AIRealPoint& b) { return sMath->AIRealPointLength(&a, &b); }

// A block of selected nodes collapses to the side that runs from the corner
// nearest a path end towards the other end. Answers whether it collapsed.
bool CollapseBlock(ArtObject* mesh, NodeBox& box, const AIRealPoint& a, const AIRealPoint& b) {
    if (!(box.i1 > box.i0 && box.j1 > box.j0)) return false;
    const ai::int32 at[4][2] = {{box.i0, box.j0}, {box.i1, box.j0}, {box.i1, box.j1}, {box.i0, box.j1}};
    AIRealPoint corner[4];
    for (int c = 0; c < 4; ++c) corner[c] = ZF_NodePosition(mesh, at[c][0], at[c][1]);
    int c = 0, end = 0;
    AIReal best = Distance(corner[0], a);
    for (int k = 1; k < 8; ++k) {
        const AIReal d = Distance(corner[k / 2], k % 2 ? b : a);
        if (d < best) {
            best = d;
            c = k / 2;
            end = k % 2;
        }
    }
    const AIRealPoint& other = end ? a : b;
    const int prev = (c + 3) % 4, next = (c + 1) % 4;
    // Side s of the block joins corners s and s + 1.
    const int side = Distance(corner[next], other) < Distance(corner[prev], other) ? c : prev;
    switch (side) {
        case 0: box.j1 = box.j0; break;  // corners 0 and 1
        case 1: box.i0 = box.i1; break;  // corners 1 and 2
        case 2: box.j0 = box.j1; break;  // corners 2 and 3
        default: box.i1 = box.i0; break; // corners 3 and 0
    }
    return true;
}

}  // namespace

int _IsVertexJClockwiseFromI(_AIMeshVertexIterator* vertex) {
    try {
        return JClockwiseFromI(vertex) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int _NodesSpreadAlongPath(ArtObject* mesh, ArtObject* path, long reverse, long withHandles, int i0, int i1,
                          int j0, int j1, int dirI, int dirJ, int fixI, int fixJ, int count) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        if (reverse) {
            dirI = -dirI;
            dirJ = -dirJ;
        }
        const bool alongI = dirI != 0;
        const Run run{alongI, alongI ? dirI : dirJ, alongI ? i0 : j0, alongI ? i1 : j1, alongI ? fixJ : fixI, count};
        // A run the mesh does not hold is refused before anything is read.
        const bool sound = (dirI == 0) != (dirJ == 0) && (run.dir == 1 || run.dir == -1) && 0 <= i0 &&
                           i0 <= i1 && i1 <= cellsI && 0 <= j0 && j0 <= j1 && j1 <= cellsJ && count >= 2 &&
                           count == run.hi - run.lo + 1 &&
                           (alongI ? j0 == fixJ && j1 == fixJ : i0 == fixI && i1 == fixI);
        if (!sound) return 1;
        SpreadRun(mesh, path, withHandles, run, cellsI, cellsJ);
    } catch (...) {
        return 1;
    }
    return 0;
}

int _NodesSpreadAlongPathForAddRowFromPath(ArtObject* mesh, ArtObject* path, long reverse, int fromCorner,
                                           int toCorner, int flip, int noFlip) {
    ai::int32 cellsI = 0, cellsJ = 0;
    try {
        ReadMeshSize(mesh, cellsI, cellsJ);
    } catch (...) {
        return 1;
    }
    // The side between two adjacent corners, in the corners' order.
    const struct {
        int from, to;
        bool alongI;
        int dir;
        bool far;  // the line j = J (along I) or i = I (along J)
    } kSides[] = {{0, 1, true, 1, false},  {1, 0, true, -1, false}, {3, 2, true, 1, true},
                  {2, 3, true, -1, true},  {0, 3, false, 1, false}, {3, 0, false, -1, false},
                  {1, 2, false, 1, true},  {2, 1, false, -1, true}};
    for (const auto& s : kSides) {
        if (s.from != fromCorner || s.to != toCorner) continue;
        if (flip == noFlip) return 1;
        const int dir = flip == 1 ? -s.dir : s.dir;
        const int fixI = !s.alongI && s.far ? cellsI : 0, fixJ = s.alongI && s.far ? cellsJ : 0;
        if (s.alongI)
            return _NodesSpreadAlongPath(mesh, path, reverse, 1, 0, cellsI, fixJ, fixJ, dir, 0, fixI, fixJ,
                                         cellsI + 1);
        return _NodesSpreadAlongPath(mesh, path, reverse, 1, fixI, fixI, 0, cellsJ, 0, dir, fixI, fixJ, cellsJ + 1);
    }
    return 1;  // corners that are not neighbours name no side
}

int NodesSpreadAlongPath(long reverse, long withHandles, int changeSide) {
    CSelectedArt paths(kPathArt), meshes(kMeshArt);
    if (paths.Count() != 1 || meshes.Count() != 1) return 0;
    ArtObject* const mesh = meshes[0];
    ArtObject* const path = paths[0];
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        NodeBox box;
        {
            CSelectionHold selection;
            selection.Get(mesh);
            box = SelectedNodeBox(mesh, selection.s, cellsI, cellsJ);
            if (box.nodes == 0) return 1;
        }
        ai::int16 n = 0;
        Check(sPath->GetPathSegmentCount(path, &n));
        if (n < 2) return 1;
        AIPathSegment first, last;
        Check(sPath->GetPathSegments(path, 0, 1, &first));
        Check(sPath->GetPathSegments(path, ai::int16(n - 1), 1, &last));
        const bool collapsed = CollapseBlock(mesh, box, first.p, last.p);
        if (box.i0 == box.i1 && box.j0 == box.j1) return 1;

        const bool alongI = box.j0 == box.j1;
        const ai::int32 lo = alongI ? box.i0 : box.j0, hi = alongI ? box.i1 : box.j1;
        const AIRealPoint p0 = alongI ? ZF_NodePosition(mesh, lo, box.j0) : ZF_NodePosition(mesh, box.i0, lo);
        const AIRealPoint p1 = alongI ? ZF_NodePosition(mesh, hi, box.j0) : ZF_NodePosition(mesh, box.i0, hi);
        const int dir = Distance(p0, first.p) + Distance(p1, last.p) <= Distance(p0, last.p) + Distance(p1, first.p)
                            ? 1
                            : -1;
        const int count = hi - lo + 1;

        // The work is done on the user's mesh; a copy stands by for a failure.
        CMeshBackup backup;
        backup.Make(mesh);
        if (collapsed) {
            Check(sArt->SetArtUserAttr(mesh, kArtSelected, 0));
            std::vector<CVertexHold> run(static_cast<size_t>(count));
            std::vector<AIMeshVertexIterator> vertices;
            for (int k = 0; k < count; ++k) {
                Check(sMesh->GetNode(mesh, alongI ? lo + k : box.i0, alongI ? box.j0 : lo + k, &run[size_t(k)].v));
                vertices.push_back(run[size_t(k)].v);
            }
            Select(mesh, vertices);
        }
        const int result = alongI ? _NodesSpreadAlongPath(mesh, path, reverse, withHandles, box.i0, box.i1, box.j0,
                                                          box.j1, dir, 0, 0, box.j0, count)
                                  : _NodesSpreadAlongPath(mesh, path, reverse, withHandles, box.i0, box.i1, box.j0,
                                                          box.j1, 0, dir, box.i0, 0, count);
        if (result != 0) return 1;
        if (changeSide) Turn180OnMesh(mesh);
        backup.Commit();
    } catch (...) {
        return 1;
    }
    // The mesh is laid; a path the host will not dispose of stays beside it.
    return sArt->DisposeArt(path) == kNoErr ? 0 : 1;
}

}  // namespace align
}  // namespace qx
