/*
 * Reads a mesh vertex's position and its four handles, finds the direction of each axis through
 * the vertex from those handles, and builds new handle positions through the host's point math.
 * kDirection ties each index d of SNodeHandles to one axis and sense, so the reader and the angle
 * code agree on which record is which. Host calls that return a code go through Check, and the
 * point builders throw rather than hand back a point the host left unwritten.
 */
#include "NodeHandles.h"

#include <cmath>
#include <limits>

#include "MeshLine.h"
#include "Suites.h"

using namespace qx::s;

namespace {

// Rows follow NodeDirection (kIPlus, kIMinus, kJPlus, kJMinus), so row d gives the axis and sense
// of direction d.
const struct {
    AIMeshAxis axis;
    AIMeshAxisSense sense;
} kDirection[4] = {{kAIMeshIAxis, kAIMeshAxisIncreasing},
                   {kAIMeshIAxis, kAIMeshAxisDecreasing},
                   {kAIMeshJAxis, kAIMeshAxisIncreasing},
                   {kAIMeshJAxis, kAIMeshAxisDecreasing}};

// The position of the far vertex of the vertex's segment k.
AIRealPoint FarVertex(AIMeshVertexIterator vertex, ai::int32 k) {
    CSegmentHold segment;
    segment.FromVertex(vertex, k);
    CVertexHold end;
    Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
    AIRealPoint at{0, 0};
    Check(sMeshVertexIterator->GetPoint(end.v, &at));
    return at;
}

}  // namespace

AIRealPoint ZF_NodePosition(ArtObject* mesh, ai::int32 i, ai::int32 j) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    AIRealPoint at{0, 0};
    Check(sMeshVertexIterator->GetPoint(node.v, &at));
    return at;
}

void ZF_ReadNodeHandles(AIMeshVertexIterator vertex, SNodeHandles& out) {
    // Filled in a local copy and assigned only at the end, so a thrown read leaves `out` as it
    // was.
    SNodeHandles n;
    Check(sMeshVertexIterator->GetPoint(vertex, &n.p));
    for (int d = 0; d < 4; ++d) {
        n.k[d] = sMeshVertexIterator->GetSegmentIndex(vertex, kDirection[d].axis, kDirection[d].sense);
        // Starts at the position, which is what a direction without a segment keeps.
        n.h[d] = n.p;
        if (n.k[d] >= 0) Check(sMeshVertexIterator->GetTangent(vertex, n.k[d], &n.h[d]));
    }
    out = n;
}

AIReal ZF_AxisAngle(AIMeshVertexIterator vertex, const SNodeHandles& n, bool doI) {
    const int plus = doI ? kIPlus : kJPlus, minus = doI ? kIMinus : kJMinus;
    auto extended = [&](int d) { return n.k[d] >= 0 && !sMath->AIRealPointEqual(&n.h[d], &n.p); };
    const int own = n.k[plus] >= 0 ? plus : minus;
    const int partner = own == plus ? minus : plus;
    // Which handle gives the direction, and whether it points the other way.
    AIRealPoint towards = n.h[own];
    bool reversed = own == minus;
    if (!extended(own)) {
        if (extended(partner)) {
            towards = n.h[partner];
            // The partner points against `own`, so taking it flips the reversal.
            reversed = !reversed;
        } else if (n.k[own] >= 0) {
            towards = FarVertex(vertex, n.k[own]);
        }
    }
    const AIReal a = sMath->AIRealPointAngle(&n.p, &towards);
    // The reversed sum is not wrapped here; ZF_NodeAxisAngles and ZF_WrapAngle bring it into
    // range.
    return reversed ? AIReal(kQxPi + a) : a;
}

void ZF_NodeAxisAngles(AIMeshVertexIterator vertex, const SNodeHandles& n, AIReal& aI, AIReal& aJ) {
    aI = ZF_AxisAngle(vertex, n, true);
    aJ = ZF_AxisAngle(vertex, n, false);
    // For example, pi plus 0.5 is about 3.64 and becomes about -2.64.
    if (aI > kQxPi) aI -= kQxTwoPi;
    if (aJ > kQxPi) aJ -= kQxTwoPi;
}

AIReal ZF_WrapAngle(AIReal d) {
    if (d >= kQxTwoPi) d -= kQxTwoPi;
    if (d <= -kQxTwoPi) d += kQxTwoPi;
    // For example, 4.0 is below 2 pi but above pi, so it becomes about -2.28; exactly pi stays,
    // since the test is strict.
    if (d > kQxPi) d -= kQxTwoPi;
    if (d < -kQxPi) d += kQxTwoPi;
    return d;
}

namespace {

// A point the host did not write keeps this value.
const AIRealPoint kUnwritten = {AIReal(std::numeric_limits<double>::quiet_NaN()),
                                AIReal(std::numeric_limits<double>::quiet_NaN())};

AIRealPoint Written(const AIRealPoint& q) {
    // NaN seeds make a skipped write visible; infinite results are refused the same way.
    if (!std::isfinite(double(q.h)) || !std::isfinite(double(q.v))) throw ASErr(kBadParameterErr);
    return q;
}

}  // namespace

AIRealPoint ZF_PointAtAngle(const AIRealPoint& p, AIReal length, AIReal angle) {
    AIRealPoint offset = kUnwritten, out = kUnwritten;
    sMath->AIRealPointLengthAngle(length, angle, &offset);
    Written(offset);
    sMath->AIRealPointAdd(&p, &offset, &out);
    return Written(out);
}

AIRealPoint ZF_ReflectPoint(const AIRealPoint& p, const AIRealPoint& h) {
    AIRealPoint offset = kUnwritten, out = kUnwritten;
    // offset is p - h, and p + offset is 2p - h; for p (1, 1) and h (3, 2) the result is (-1, 0).
    sMath->AIRealPointSubtract(&p, &h, &offset);
    Written(offset);
    sMath->AIRealPointAdd(&p, &offset, &out);
    return Written(out);
}

void ZF_ReflectHandle(AIMeshVertexIterator vertex, const AIRealPoint& p, AIMeshAxis axis,
                      AIMeshAxisSense sense) {
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(vertex, axis, sense);
    // No segment that way means nothing to reflect, and the call returns without a host step.
    if (k < 0) return;
    AIRealPoint h{0, 0};
    Check(sMeshVertexIterator->GetTangent(vertex, k, &h));
    const AIRealPoint turned = ZF_ReflectPoint(p, h);
    Check(sMeshVertexIterator->SetTangent(vertex, k, &turned));
}
