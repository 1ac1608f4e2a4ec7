// The mesh suites. Mesh, Mesh Selection, Mesh Vertex and Mesh Segment are
// offered with their full layouts but answer kNotImplementedErr until the mesh
// model lands (direct answers: 0, false, -1 for "no segment", and "at end" so
// that no walk can loop). Mesh Hit and Mesh Patch are held by the plug-in and
// never called; the host hands out no hit data or patch iterators.
#include "DocInternal.h"

namespace qxh {

namespace {

// After gate lets a call through, each unimplemented entry answers this code. A test can therefore
// tell an injected fault, which gate returns, from the not-yet-built answer.
constexpr ASErr kLater = kNotImplementedErr;

// ---- Mesh --------------------------------------------------------------------
AIErr InitCartesian(AIArtHandle, ai::int32, ai::int32) {
    // gate comes first in every entry, so an armed fault for "Mesh.InitCartesian" is returned and
    // logged instead of kLater. None of these functions writes its out-parameters, so a caller
    // must not read them after either error.
    if (ASErr e = gate("Mesh.InitCartesian")) return e;
    return kLater;
}
AIErr GetSize(AIArtHandle, ai::int32*, ai::int32*) {
    if (ASErr e = gate("Mesh.GetSize")) return e;
    return kLater;
}
// No selection handle is made, so nothing here is ever counted open or needs a matching
// SelectionRelease.
AIErr GetSelection(AIArtHandle, AIMeshSelection*) {
    if (ASErr e = gate("Mesh.GetSelection")) return e;
    return kLater;
}
AIErr GetNode(AIArtHandle, ai::int32, ai::int32, AIMeshVertexIterator*) {
    if (ASErr e = gate("Mesh.GetNode")) return e;
    return kLater;
}
AIErr GetStartVertex(AIArtHandle, AIMeshVertexIterator*) {
    if (ASErr e = gate("Mesh.GetStartVertex")) return e;
    return kLater;
}
AIErr GetStartSegment(AIArtHandle, AIMeshSegmentIterator*) {
    if (ASErr e = gate("Mesh.GetStartSegment")) return e;
    return kLater;
}
// FindUV returns a boolean, so gate's code is dropped. The call is still logged, and a failNth
// rule on it still counts down and is consumed, raising injected. An injected fault never changes
// the answer 0, "not found".
AIBoolean FindUV(AIArtHandle, AIRealPoint, AIReal*, AIReal*) {
    gate("Mesh.FindUV");
    return 0;
}
AIErr EvalPoint(AIArtHandle, AIReal, AIReal, AIRealPoint*) {
    if (ASErr e = gate("Mesh.EvalPoint")) return e;
    return kLater;
}
AIErr EvalColor(AIArtHandle, AIReal, AIReal, HostColor*) {
    if (ASErr e = gate("Mesh.EvalColor")) return e;
    return kLater;
}
AIErr EvalOpacity(AIArtHandle, AIReal, AIReal, AIReal*) {
    if (ASErr e = gate("Mesh.EvalOpacity")) return e;
    return kLater;
}
AIErr InsertU(AIArtHandle, AIReal, ai::int32*) {
    if (ASErr e = gate("Mesh.InsertU")) return e;
    return kLater;
}
AIErr InsertV(AIArtHandle, AIReal, ai::int32*) {
    if (ASErr e = gate("Mesh.InsertV")) return e;
    return kLater;
}
AIErr DeleteGridLine(AIArtHandle, AIReal, AIReal) {
    if (ASErr e = gate("Mesh.DeleteGridLine")) return e;
    return kLater;
}
AIErr GetU(AIArtHandle, ai::int32, AIReal*) {
    if (ASErr e = gate("Mesh.GetU")) return e;
    return kLater;
}
AIErr GetV(AIArtHandle, ai::int32, AIReal*) {
    if (ASErr e = gate("Mesh.GetV")) return e;
    return kLater;
}

// ---- Mesh Selection ----------------------------------------------------------
AIErr SelectionRelease(AIMeshSelection) {
    // Releasing answers kLater like every other entry. Since no selection is ever handed out, no
    // plug-in handle is lost by it.
    if (ASErr e = gate("MeshSelection.Release")) return e;
    return kLater;
}
// IsEmpty and IsFull both answer 0 (false), like the other boolean queries here, whatever handle
// they get.
AIBoolean SelectionIsEmpty(AIMeshSelection) {
    gate("MeshSelection.IsEmpty");
    return 0;
}
AIBoolean SelectionIsFull(AIMeshSelection) {
    gate("MeshSelection.IsFull");
    return 0;
}
AIBoolean SelectionContainsVertex(AIMeshSelection, AIMeshVertexIterator) {
    gate("MeshSelection.ContainsVertex");
    return 0;
}
AIErr SelectionSelectVertex(AIMeshSelection, AIMeshVertexIterator, AIBoolean) {
    if (ASErr e = gate("MeshSelection.SelectVertex")) return e;
    return kLater;
}

// ---- Mesh Vertex -------------------------------------------------------------
AIErr VertexRelease(AIMeshVertexIterator) {
    if (ASErr e = gate("MeshVertex.Release")) return e;
    return kLater;
}
AIErr VertexCopy(AIMeshVertexIterator, AIMeshVertexIterator*) {
    if (ASErr e = gate("MeshVertex.Copy")) return e;
    return kLater;
}
AIBoolean VertexIsEqual(AIMeshVertexIterator, AIMeshVertexIterator) {
    gate("MeshVertex.IsEqual");
    return 0;
}
// Answering 1, "at end", makes any loop that walks vertices until AtEnd stop before its first
// Next.
AIBoolean VertexAtEnd(AIMeshVertexIterator) {
    gate("MeshVertex.AtEnd");
    return 1;
}
AIErr VertexNext(AIMeshVertexIterator) {
    if (ASErr e = gate("MeshVertex.Next")) return e;
    return kLater;
}
AIErr VertexNextI(AIMeshVertexIterator) {
    if (ASErr e = gate("MeshVertex.NextI")) return e;
    return kLater;
}
AIErr VertexNextJ(AIMeshVertexIterator) {
    if (ASErr e = gate("MeshVertex.NextJ")) return e;
    return kLater;
}
// A count of 0 makes a loop over a vertex's segments run no times.
ai::int32 VertexCountSegments(AIMeshVertexIterator) {
    gate("MeshVertex.CountSegments");
    return 0;
}
AIBoolean VertexIsNode(AIMeshVertexIterator) {
    gate("MeshVertex.IsNode");
    return 0;
}
// -1 is the "no segment" answer, so a caller finds no neighbour in any direction or sense.
ai::int32 VertexGetSegmentIndex(AIMeshVertexIterator, AIMeshAxis, AIMeshAxisSense) {
    gate("MeshVertex.GetSegmentIndex");
    return -1;
}
AIErr VertexGetSegment(AIMeshVertexIterator, ai::int32, AIMeshSegmentIterator*) {
    if (ASErr e = gate("MeshVertex.GetSegment")) return e;
    return kLater;
}
AIErr VertexGetPoint(AIMeshVertexIterator, AIRealPoint*) {
    if (ASErr e = gate("MeshVertex.GetPoint")) return e;
    return kLater;
}
AIErr VertexSetPoint(AIMeshVertexIterator, const AIRealPoint*) {
    if (ASErr e = gate("MeshVertex.SetPoint")) return e;
    return kLater;
}
AIErr VertexGetColor(AIMeshVertexIterator, HostColor*) {
    if (ASErr e = gate("MeshVertex.GetColor")) return e;
    return kLater;
}
AIErr VertexSetColor(AIMeshVertexIterator, const HostColor*) {
    if (ASErr e = gate("MeshVertex.SetColor")) return e;
    return kLater;
}
AIErr VertexGetOpacity(AIMeshVertexIterator, AIReal*) {
    if (ASErr e = gate("MeshVertex.GetOpacity")) return e;
    return kLater;
}
AIErr VertexSetOpacity(AIMeshVertexIterator, AIReal) {
    if (ASErr e = gate("MeshVertex.SetOpacity")) return e;
    return kLater;
}
AIErr VertexGetTangent(AIMeshVertexIterator, ai::int32, AIRealPoint*) {
    if (ASErr e = gate("MeshVertex.GetTangent")) return e;
    return kLater;
}
AIErr VertexSetTangent(AIMeshVertexIterator, ai::int32, const AIRealPoint*) {
    if (ASErr e = gate("MeshVertex.SetTangent")) return e;
    return kLater;
}
// Smoothness reads as 0 (not smooth) for every tangent index.
AIBoolean VertexGetSmooth(AIMeshVertexIterator, ai::int32) {
    gate("MeshVertex.GetSmooth");
    return 0;
}
AIErr VertexSetSmooth(AIMeshVertexIterator, ai::int32, AIBoolean) {
    if (ASErr e = gate("MeshVertex.SetSmooth")) return e;
    return kLater;
}
AIErr VertexGetUV(AIMeshVertexIterator, AIReal*, AIReal*) {
    if (ASErr e = gate("MeshVertex.GetUV")) return e;
    return kLater;
}

// ---- Mesh Segment ------------------------------------------------------------
AIErr SegmentRelease(AIMeshSegmentIterator) {
    if (ASErr e = gate("MeshSegment.Release")) return e;
    return kLater;
}
AIErr SegmentCopy(AIMeshSegmentIterator, AIMeshSegmentIterator*) {
    if (ASErr e = gate("MeshSegment.Copy")) return e;
    return kLater;
}
// Answering 1 ends any segment walk at once, as VertexAtEnd does for vertices.
AIBoolean SegmentAtEnd(AIMeshSegmentIterator) {
    gate("MeshSegment.AtEnd");
    return 1;
}
AIErr SegmentNext(AIMeshSegmentIterator) {
    if (ASErr e = gate("MeshSegment.Next")) return e;
    return kLater;
}
AIErr SegmentNextOnAxis(AIMeshSegmentIterator) {
    if (ASErr e = gate("MeshSegment.NextOnAxis")) return e;
    return kLater;
}
AIErr SegmentReverse(AIMeshSegmentIterator) {
    if (ASErr e = gate("MeshSegment.Reverse")) return e;
    return kLater;
}
// Zero knots and zero points (below) make loops over a segment's contents do nothing.
ai::int32 SegmentCountKnots(AIMeshSegmentIterator) {
    gate("MeshSegment.CountKnots");
    return 0;
}
AIErr SegmentInsertKnots(AIMeshSegmentIterator, ai::int32, ai::int32) {
    if (ASErr e = gate("MeshSegment.InsertKnots")) return e;
    return kLater;
}
AIErr SegmentDeleteKnots(AIMeshSegmentIterator, ai::int32, ai::int32) {
    if (ASErr e = gate("MeshSegment.DeleteKnots")) return e;
    return kLater;
}
ai::int32 SegmentCountPoints(AIMeshSegmentIterator) {
    gate("MeshSegment.CountPoints");
    return 0;
}
AIErr SegmentGetPoints(AIMeshSegmentIterator, ai::int32, AIRealPoint*) {
    if (ASErr e = gate("MeshSegment.GetPoints")) return e;
    return kLater;
}
AIErr SegmentSetPoints(AIMeshSegmentIterator, ai::int32, const AIRealPoint*) {
    if (ASErr e = gate("MeshSegment.SetPoints")) return e;
    return kLater;
}
AIErr SegmentGetStart(AIMeshSegmentIterator, AIMeshVertexIterator*) {
    if (ASErr e = gate("MeshSegment.GetStart")) return e;
    return kLater;
}
AIErr SegmentGetEnd(AIMeshSegmentIterator, AIMeshVertexIterator*) {
    if (ASErr e = gate("MeshSegment.GetEnd")) return e;
    return kLater;
}
AIErr SegmentSplit(AIMeshSegmentIterator, ai::int32) {
    if (ASErr e = gate("MeshSegment.Split")) return e;
    return kLater;
}
AIErr SegmentJoin(AIMeshSegmentIterator, ai::int32*) {
    if (ASErr e = gate("MeshSegment.Join")) return e;
    return kLater;
}
AIErr SegmentGetStartControl(AIMeshSegmentIterator, AIRealPoint*) {
    if (ASErr e = gate("MeshSegment.GetStartControl")) return e;
    return kLater;
}
AIErr SegmentSetStartControl(AIMeshSegmentIterator, const AIRealPoint*, const AIRealPoint*) {
    if (ASErr e = gate("MeshSegment.SetStartControl")) return e;
    return kLater;
}

// ---- Mesh Hit and Mesh Patch -------------------------------------------------
AIErr GetHitData(void*, void*) {
    // This entry answers kBadParameterErr rather than kLater: the host never hands out hit data,
    // so any record passed here cannot be one of its own.
    if (ASErr e = gate("MeshHit.GetHitData")) return e;
    return kBadParameterErr;  // the host never hands out hit data
}

// A null patch answers kBadParameterErr and records nothing. Any other value is logged as misuse
// and answers kCantHappenErr, because the host never creates a patch iterator.
AIErr PatchRelease(AIMeshPatchIterator patch) {
    const char* fn = "MeshPatch.Release";
    if (ASErr e = gate(fn)) return e;
    if (!patch) return kBadParameterErr;
    return misuse(fn, "unknown patch iterator");  // the host never hands one out
}

}  // namespace

// Aggregate initialisation fills the suite's fields positionally, so this order must follow the
// struct's declaration order. A swap between two entries of the same signature would still compile
// and call the wrong function.
const AIMeshSuite kMeshSuite = {
    InitCartesian, GetSize,   GetSelection, GetNode,   GetStartVertex,
    GetStartSegment, FindUV,  EvalPoint,    EvalColor, EvalOpacity,
    InsertU,       InsertV,   DeleteGridLine, GetU,    GetV,
};

// Five entries, in the Mesh Selection suite's field order.
const AIMeshSelectionSuite kMeshSelectionSuite = {
    SelectionRelease, SelectionIsEmpty, SelectionIsFull, SelectionContainsVertex, SelectionSelectVertex,
};

// Twenty-two vertex entries in field order. Several share a signature, such as Next, NextI and
// NextJ, so a misplaced one would go unnoticed by the compiler.
const AIMeshVertexIteratorSuite kMeshVertexSuite = {
    VertexRelease,    VertexCopy,       VertexIsEqual,         VertexAtEnd,      VertexNext,
    VertexNextI,      VertexNextJ,      VertexCountSegments,   VertexIsNode,     VertexGetSegmentIndex,
    VertexGetSegment, VertexGetPoint,   VertexSetPoint,        VertexGetColor,   VertexSetColor,
    VertexGetOpacity, VertexSetOpacity, VertexGetTangent,      VertexSetTangent, VertexGetSmooth,
    VertexSetSmooth,  VertexGetUV,
};

// Eighteen segment entries in field order. The Copy, Reverse and Split groups share shapes with
// neighbours, so ordering mistakes compile.
const AIMeshSegmentIteratorSuite kMeshSegmentSuite = {
    SegmentRelease,     SegmentCopy,        SegmentAtEnd,     SegmentNext,      SegmentNextOnAxis,
    SegmentReverse,     SegmentCountKnots,  SegmentInsertKnots, SegmentDeleteKnots, SegmentCountPoints,
    SegmentGetPoints,   SegmentSetPoints,   SegmentGetStart,  SegmentGetEnd,    SegmentSplit,
    SegmentJoin,        SegmentGetStartControl, SegmentSetStartControl,
};

// Each suite holds one entry, which the plug-in acquires but never calls.
const AIMeshHitSuite kMeshHitSuite = {GetHitData};
const AIMeshPatchIteratorSuite kMeshPatchSuite = {PatchRelease};

}  // namespace qxh
