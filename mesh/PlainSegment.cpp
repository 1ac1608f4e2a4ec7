#include "PlainSegment.h"

#include "MeshLine.h"

using namespace qx::s;

void ZF_MakeSegmentPlain(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis,
                         AIMeshAxisSense sense) {
    CSegmentHold segment;
    segment.FromNode(mesh, i, j, axis, sense);
    // Every join turns one vertex into a knot of the merged segment, and a
    // segment holds at most kMaxKnotsPerSegment knots: past that the host has
    // stopped merging, so the walk ends there instead of looping.
    for (ai::int32 joins = 0;; ++joins) {
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (sMeshVertexIterator->IsNode(end.v)) break;
        if (joins >= kMaxKnotsPerSegment) throw ASErr(kBadParameterErr);
        ai::int32 knot = 0;
        Check(sMeshSegmentIterator->Join(segment.s, &knot));
    }
    const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
    if (knots > 0) Check(sMeshSegmentIterator->DeleteKnots(segment.s, 0, knots));
}
