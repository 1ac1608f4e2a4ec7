#include "UVDirection.h"

#include <algorithm>

#include "../mesh/ArtHold.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/MeshPart.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"

using namespace qx::s;

namespace {

// Lengths and shares below this count as nothing: the single-precision 1e-5
// in every build, so both builds floor alike.
const AIReal kLengthFloor = AIReal(1e-5f);

// ---- line positions ---------------------------------------------------------

// Positions of lines 1 .. cells-1 of one direction of a mesh, as the host
// reports them.
std::vector<AIReal> LinePositions(ArtObject* mesh, AIMeshAxis axis, ai::int32 cells) {
    std::vector<AIReal> out;
    out.reserve(size_t(std::max(cells - 1, 0)));
    for (ai::int32 n = 1; n < cells; ++n) {
        AIReal at = 0;
        Check(axis == kAIMeshIAxis ? sMesh->GetU(mesh, n, &at) : sMesh->GetV(mesh, n, &at));
        out.push_back(at);
    }
    return out;
}

// The same lines seen from the other end: 1 - position, in increasing order.
std::vector<AIReal> Mirrored(const std::vector<AIReal>& positions) {
    std::vector<AIReal> out;
    out.reserve(positions.size());
    for (auto p = positions.rbegin(); p != positions.rend(); ++p) out.push_back(AIReal(1) - *p);
    return out;
}

// Inserts lines along `axis` into a mesh that has one cell that way, at the
// target positions, which must increase strictly inside (0, 1). Line k goes
// into the new mesh's last cell k, which spans the rest of the range from the
// previous target p to 1, at the share (t - p) / (1 - p) of it. Equal
// positions or one at 1 would put no line there (or divide by zero): they
// are refused.
void InsertLines(ArtObject* mesh, AIMeshAxis axis, const std::vector<AIReal>& targets) {
    AIReal previous = 0;
    for (size_t k = 0; k < targets.size(); ++k) {
        const AIReal t = targets[k];
        if (!(t > previous && t < AIReal(1))) throw ASErr(kBadParameterErr);
        const AIReal at = AIReal(k) + (t - previous) / (AIReal(1) - previous);
        ai::int32 index = 0;
        Check(axis == kAIMeshIAxis ? sMesh->InsertU(mesh, at, &index) : sMesh->InsertV(mesh, at, &index));
        previous = t;
    }
}

// ---- replacing a mesh ---------------------------------------------------------

// Builds the mesh that takes `old`'s place: a grid of gridI x gridJ cells
// directly above it, given its lines by `insertLines`, filled from `old`
// (identity record over its cellsI x cellsJ) under `toMap`, with `old`'s
// opacity and blending mode, and selected. Only then is `old` disposed of.
// Any failure before that removes the new mesh again, so `old` stays as it
// was, with its selection.
template <class InsertLinesInto>
void Replace(ArtObject* old, ai::int32 cellsI, ai::int32 cellsJ, ai::int32 gridI, ai::int32 gridJ,
             InsertLinesInto insertLines, ZS_RestoreMeshData toMap) {
    CNewArtHold made;
    Check(sArt->NewArt(kMeshArt, kPlaceAbove, old, &made.art));
    Check(sMesh->InitCartesian(made.art, gridI, gridJ));
    insertLines(made.art);
    ZS_RestoreMeshData fromMap = {0, 0, 0, 1, 0, 0, cellsI, cellsJ};
    if (RestoreMeshPart(old, made.art, &fromMap, &toMap) != 0) throw ASErr(kBadParameterErr);
    ZF_TakeOpacityAndBlending(made.art, old);
    // Selected before the old one goes: a failure here still leaves the
    // user's mesh in place.
    Check(sArt->SetArtUserAttr(made.art, kArtSelected, 0));
    Check(sArt->SetArtUserAttr(made.art, kArtSelected, kArtSelected));
    Check(sArt->DisposeArt(old));
    made.Keep();
}

// ---- arc lengths --------------------------------------------------------------

// How many segments the mesh has: no walk along its lines can take more
// steps than that.
ai::int64 CountMeshSegments(ArtObject* mesh) {
    CSegmentHold segment;
    Check(sMesh->GetStartSegment(mesh, &segment.s));
    ai::int64 count = 0;
    while (!sMeshSegmentIterator->AtEnd(segment.s)) {
        ++count;
        Check(sMeshSegmentIterator->Next(segment.s));
    }
    return count;
}

// The length of a segment: the sum of its Bezier pieces' lengths, each
// measured by the host with flatness 1.
AIReal SegmentLength(AIMeshSegmentIterator segment) {
    const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment);
    if (knots < 0 || sMeshSegmentIterator->CountPoints(segment) != 3 * knots + 4)
        throw ASErr(kBadParameterErr);
    AIReal length = 0;
    for (ai::int32 piece = 0; piece <= knots; ++piece) {
        AIRealBezier b{};
        AIRealPoint* points[4] = {&b.p0, &b.p1, &b.p2, &b.p3};
        for (ai::int32 p = 0; p < 4; ++p) Check(sMeshSegmentIterator->GetPoints(segment, 3 * piece + p, points[p]));
        length += sBezier->AIRealBezierLength(&b, AIReal(1));
    }
    return length;
}

// Adds to lengths[k] the length of cell side k (node k to node k + 1) of the
// line that starts at node `start` and runs along `axis`. Each segment
// walked uses up one step of `steps`; running out, or a line that ends
// early, is thrown.
void MeasureLine(ArtObject* mesh, ai::int32 startI, ai::int32 startJ, AIMeshAxis axis,
                 std::vector<AIReal>& lengths, ai::int64& steps) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, startI, startJ, &node.v));
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node.v, axis, kAIMeshAxisIncreasing);
    if (k < 0) throw ASErr(kBadParameterErr);
    CSegmentHold segment;
    segment.FromVertex(node.v, k);
    for (size_t cell = 0;;) {
        if (--steps < 0) throw ASErr(kBadParameterErr);
        lengths[cell] += SegmentLength(segment.s);
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (sMeshVertexIterator->IsNode(end.v) && ++cell == lengths.size()) return;
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
    }
}

// ---- the two operations' per-mesh work ----------------------------------------

void ResetRelativeMesh(ArtObject* mesh) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    std::vector<AIReal> alongI, alongJ;
    if (qx::uv::CalcRelativeLinePositions(mesh, 0, alongI) != 0 ||
        qx::uv::CalcRelativeLinePositions(mesh, 1, alongJ) != 0)
        throw ASErr(kBadParameterErr);
    // The first entry of each list is line 0, which every grid has.
    alongI.erase(alongI.begin());
    alongJ.erase(alongJ.begin());
    Replace(mesh, cellsI, cellsJ, 1, 1,
            [&](ArtObject* made) {
                InsertLines(made, kAIMeshIAxis, alongI);
                InsertLines(made, kAIMeshJAxis, alongJ);
            },
            {0, 0, 0, 1, 0, 0, cellsI, cellsJ});
}

void ResetLinearMesh(ArtObject* mesh) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    Replace(mesh, cellsI, cellsJ, cellsI, cellsJ, [](ArtObject*) {}, {0, 0, 0, 1, 0, 0, cellsI, cellsJ});
}

}  // namespace

namespace qx {
namespace uv {

int CalcRelativeLinePositions(ArtObject* mesh, int direction, std::vector<AIReal>& positions) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const AIMeshAxis axis = direction == 0 ? kAIMeshIAxis : kAIMeshJAxis;
        const ai::int32 cells = axis == kAIMeshIAxis ? cellsI : cellsJ;
        const ai::int32 lines = axis == kAIMeshIAxis ? cellsJ : cellsI;
        if (cells < 1) throw ASErr(kBadParameterErr);

        ai::int64 steps = CountMeshSegments(mesh);
        // Each line's sides as shares of the line, summed over the lines.
        std::vector<AIReal> share(size_t(cells), AIReal(0));
        std::vector<AIReal> lengths(size_t(cells), AIReal(0));
        for (ai::int32 r = 0; r <= lines; ++r) {
            std::fill(lengths.begin(), lengths.end(), AIReal(0));
            MeasureLine(mesh, axis == kAIMeshIAxis ? 0 : r, axis == kAIMeshIAxis ? r : 0, axis, lengths, steps);
            AIReal total = 0;
            for (AIReal l : lengths) total += l;
            // A line of (almost) no length shares less than its whole.
            const AIReal divisor = std::max(total, kLengthFloor);
            for (size_t k = 0; k < lengths.size(); ++k) share[k] += lengths[k] / divisor;
        }
        AIReal sum = 0;
        for (AIReal& a : share) {
            a = std::max(a / AIReal(lines + 1), kLengthFloor);
            sum += a;
        }
        std::vector<AIReal> out;
        out.reserve(share.size());
        AIReal p = 0;
        out.push_back(p);
        for (size_t k = 1; k < share.size(); ++k) {
            p += share[k - 1] / sum;
            out.push_back(p);
        }
        positions.insert(positions.end(), out.begin(), out.end());
    } catch (...) {
        return 1;
    }
    return 0;
}

int ResetRelative() {
    ForEachSelectedMesh(ResetRelativeMesh);
    return 0;
}

int ResetLinear() {
    ForEachSelectedMesh(ResetLinearMesh);
    return 0;
}

}  // namespace uv

namespace dir {

int Rotate(int clockwise) {
    ForEachSelectedMesh([clockwise](ArtObject* mesh) { _MeshDirectionRotate(mesh, clockwise); });
    return 0;
}

int Flip(AIMeshAxis axis) {
    ForEachSelectedMesh([axis](ArtObject* mesh) { _MeshDirectionFlip(mesh, axis); });
    return 0;
}

}  // namespace dir
}  // namespace qx

// A reflection keeps the grid's size; the reversed direction's lines are
// mirrored and its node numbering runs the other way: old node (i, j) lands
// on (I - i, j) in I, on (i, J - j) in J.
int _MeshDirectionFlip(ArtObject* mesh, AIMeshAxis axis) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const std::vector<AIReal> u = LinePositions(mesh, kAIMeshIAxis, cellsI);
        const std::vector<AIReal> v = LinePositions(mesh, kAIMeshJAxis, cellsJ);
        const bool inI = axis == kAIMeshIAxis;
        const ZS_RestoreMeshData toMap = inI ? ZS_RestoreMeshData{cellsI, 0, 0, 1, 1, 0, cellsI, cellsJ}
                                             : ZS_RestoreMeshData{0, cellsJ, 0, 1, 0, 1, cellsI, cellsJ};
        Replace(mesh, cellsI, cellsJ, 1, 1,
                [&](ArtObject* made) {
                    InsertLines(made, kAIMeshIAxis, inI ? Mirrored(u) : u);
                    InsertLines(made, kAIMeshJAxis, inI ? v : Mirrored(v));
                },
                toMap);
    } catch (...) {
        return 1;
    }
    return 0;
}

// A quarter turn exchanges I and J: an I x J mesh becomes J x I. Clockwise,
// old node (i, j) lands on (J - j, i); counterclockwise on (j, I - i). The
// new J lines come from the old I lines, the new I lines from the old J
// lines, the turned-over direction mirrored.
int _MeshDirectionRotate(ArtObject* mesh, int clockwise) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const std::vector<AIReal> u = LinePositions(mesh, kAIMeshIAxis, cellsI);
        const std::vector<AIReal> v = LinePositions(mesh, kAIMeshJAxis, cellsJ);
        const bool cw = clockwise != 0;
        const ZS_RestoreMeshData toMap = cw ? ZS_RestoreMeshData{cellsJ, 0, 1, 0, 0, 1, cellsJ, cellsI}
                                            : ZS_RestoreMeshData{0, cellsI, 1, 0, 1, 0, cellsJ, cellsI};
        Replace(mesh, cellsI, cellsJ, 1, 1,
                [&](ArtObject* made) {
                    InsertLines(made, kAIMeshJAxis, cw ? u : Mirrored(u));
                    InsertLines(made, kAIMeshIAxis, cw ? Mirrored(v) : v);
                },
                toMap);
    } catch (...) {
        return 1;
    }
    return 0;
}
