#include "Helpers.h"

#include <vector>

#include "MeshLine.h"
#include "Suites.h"

using namespace qx::s;

namespace {

const double kPi = 3.141592653589793;

// The host's single-precision third: handles at one third use this weight in
// every build.
const AIReal kOneThird = static_cast<float>(1.0 / 3.0);

// Whether two directions in (-pi, pi] agree within `tol`. A pair pointing
// along -x can come back as pi and -pi + e, so the difference is taken round
// the circle before the host's tolerance test.
bool SameDirection(AIReal a, AIReal b, AIReal tol) {
    double d = double(a) - double(b);
    while (d > kPi) d -= 2 * kPi;
    while (d <= -kPi) d += 2 * kPi;
    return sMath->AIRealClose(static_cast<AIReal>(d), 0, tol) != 0;
}

// Retracted handles of the piece from anchor a to anchor b become thirds.
void ThirdsIfRetracted(AIPathSegment& a, AIPathSegment& b) {
    if (sMath->AIRealPointEqual(&b.in, &b.p) && sMath->AIRealPointEqual(&a.out, &a.p)) {
        sMath->AIRealPointInterpolate(&b.p, &a.p, kOneThird, &a.out);
        sMath->AIRealPointInterpolate(&a.p, &b.p, kOneThird, &b.in);
    }
}

// The smooth flag of one direction pair of a vertex, recorded on its
// increasing segment.
// The host's code when a call failed (the flag is then left as it was).
ASErr CheckPair(AIMeshVertexIterator vertex, const AIRealPoint& at, ai::int32 plus,
                ai::int32 minus) {
    if (plus < 0 || minus < 0) return kNoErr;
    AIRealPoint hPlus = at, hMinus = at;
    if (ASErr e = sMeshVertexIterator->GetTangent(vertex, plus, &hPlus)) return e;
    if (ASErr e = sMeshVertexIterator->GetTangent(vertex, minus, &hMinus)) return e;
    const AIReal a = sMath->AIRealPointAngle(&at, &hPlus);
    const AIReal b = sMath->AIRealPointAngle(&hMinus, &hPlus);
    return sMeshVertexIterator->SetSmooth(vertex, plus, SameDirection(a, b, 1.52587890625e-04) ? 1 : 0);
}

// Whether a vertex strictly between the two ends of the grid line from node
// (fromI, fromJ) to node (toI, toJ) is selected. The walk stops at the
// target, at the end of the line or at a failed step.
bool SelectedBetween(ArtObject* mesh, AIMeshSelection selection, ai::int32 fromI, ai::int32 fromJ,
                     ai::int32 toI, ai::int32 toJ) {
    int seen = 0;
    bool previous = false, found = false;  // previous: the last vertex visited is selected
    ZF_MeshLineWalk(mesh, fromI, fromJ, toI, toJ, [&](AIMeshVertexIterator v) {
        if (seen++ >= 2 && previous) found = true;  // the one before was not the first
        previous = sMeshSelection->ContainsVertex(selection, v) != 0;
    });
    return found;
}

}  // namespace

ASErr ZF_SetPixelPerfect(ArtObject** art, int on) {
    if (!art) return kBadParameterErr;
    return sArt->SetArtPixelPerfect(*art, on != 0);
}

void ZF_AIPathSegment_0h_to_0p33h(AIPathSegment* segments, int count, int closed) {
    if (!segments || count <= 0) return;
    for (int k = 0; k + 1 < count; ++k) ThirdsIfRetracted(segments[k], segments[k + 1]);
    if (closed) ThirdsIfRetracted(segments[count - 1], segments[0]);
}

void ZF_AIPathSegment_check_smooth(AIPathSegment* segments, int count) {
    if (!segments) return;
    for (int k = 0; k < count; ++k) {
        AIPathSegment& s = segments[k];
        const AIReal a = sMath->AIRealPointAngle(&s.p, &s.in);
        const AIReal b = sMath->AIRealPointAngle(&s.out, &s.in);
        s.corner = SameDirection(a, b, 1.52587890625e-05) ? 0 : 1;
    }
}

int ZF_MeshVertex_CheckSmooth(_AIMeshVertexIterator* vertex, int doI, int doJ) {
    auto index = [vertex](AIMeshAxis axis, AIMeshAxisSense sense) {
        return sMeshVertexIterator->GetSegmentIndex(vertex, axis, sense);
    };
    const ai::int32 iPlus = index(kAIMeshIAxis, kAIMeshAxisIncreasing);
    const ai::int32 iMinus = index(kAIMeshIAxis, kAIMeshAxisDecreasing);
    const ai::int32 jPlus = index(kAIMeshJAxis, kAIMeshAxisIncreasing);
    const ai::int32 jMinus = index(kAIMeshJAxis, kAIMeshAxisDecreasing);
    AIRealPoint at{0, 0};
    if (ASErr e = sMeshVertexIterator->GetPoint(vertex, &at)) return e;
    if (doI)
        if (ASErr e = CheckPair(vertex, at, iPlus, iMinus)) return e;
    if (doJ)
        if (ASErr e = CheckPair(vertex, at, jPlus, jMinus)) return e;
    return 0;
}

int ZF_PathIntoMeshSegment(ArtObject* path, AIMeshSegmentIterator segment, int reversed) {
    ai::int16 anchors = 0;
    if (sPath->GetPathSegmentCount(path, &anchors) != kNoErr || anchors < 2) return 1;
    const int n = anchors;
    std::vector<AIPathSegment> s(static_cast<size_t>(n));
    if (sPath->GetPathSegments(path, 0, anchors, s.data()) != kNoErr) return 1;
    ZF_AIPathSegment_0h_to_0p33h(s.data(), n, 0);
    if (sMeshSegmentIterator->InsertKnots(segment, 0, n - 2) != kNoErr) return 1;
    if (sMeshSegmentIterator->CountPoints(segment) != 3 * (n - 1) + 1) return 1;
    for (int k = 0; k < n; ++k) {
        const int r = reversed ? 3 * (n - 1 - k) : 3 * k;
        const int back = reversed ? 1 : -1;  // towards the anchor before, along the path
        if (sMeshSegmentIterator->SetPoints(segment, r, &s[size_t(k)].p) != kNoErr) return 1;
        if (k > 0 && sMeshSegmentIterator->SetPoints(segment, r + back, &s[size_t(k)].in) != kNoErr) return 1;
        if (k < n - 1 && sMeshSegmentIterator->SetPoints(segment, r - back, &s[size_t(k)].out) != kNoErr) return 1;
    }
    return 0;
}

int ZF_MeshNodes_CheckSmooth(ArtObject* mesh) {
    ai::int32 cellsI = 0, cellsJ = 0;
    // A mesh that cannot be read keeps flags the pass never set: the code
    // lets a construction roll back.
    if (ASErr e = sMesh->GetSize(mesh, &cellsI, &cellsJ)) return e;
    for (ai::int32 j = 0; j <= cellsJ; ++j) {
        for (ai::int32 i = 0; i <= cellsI; ++i) {
            CVertexHold node;  // released before the next node is taken
            if (ASErr e = sMesh->GetNode(mesh, i, j, &node.v)) return e;
            if (ASErr e = ZF_MeshVertex_CheckSmooth(node.v, 1, 1)) return e;
        }
    }
    return 0;
}

int ZF_GetSelSidesAndNodes(ArtObject* mesh, int* sidesOut, int* nodesOut) {
    // Sides by the walk along their grid line: from corner `from` to corner
    // `to`, in the increasing sense of the axis.
    static const struct {
        int from, to;
    } kSideWalk[4] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    try {
        int sides[4] = {0, 0, 0, 0};
        int nodes[4] = {0, 0, 0, 0};
        CSelectionHold selection;
        selection.Get(mesh);
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const ai::int32 at[4][2] = {{0, 0}, {cellsI, 0}, {cellsI, cellsJ}, {0, cellsJ}};
        for (int k = 0; k < 4; ++k) {
            CVertexHold corner;
            Check(sMesh->GetNode(mesh, at[k][0], at[k][1], &corner.v));
            nodes[k] = sMeshSelection->ContainsVertex(selection.s, corner.v) ? 1 : 0;
        }
        for (int s = 0; s < 4; ++s) {
            const int from = kSideWalk[s].from, to = kSideWalk[s].to;
            if (SelectedBetween(mesh, selection.s, at[from][0], at[from][1], at[to][0], at[to][1]))
                sides[s] = 1;
        }
        // On a side one cell long, both corners selected mark the side too.
        if (cellsI == 1) {
            if (nodes[0] && nodes[1]) sides[0] = 1;
            if (nodes[2] && nodes[3]) sides[2] = 1;
        }
        if (cellsJ == 1) {
            if (nodes[1] && nodes[2]) sides[1] = 1;
            if (nodes[3] && nodes[0]) sides[3] = 1;
        }
        for (int k = 0; k < 4; ++k) {
            if (sidesOut) sidesOut[k] = sides[k];
            if (nodesOut) nodesOut[k] = nodes[k];
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

void ZF_TakeOpacityAndBlending(ArtObject* to, ArtObject* from) {
    Check(sBlendStyle->SetOpacity(to, sBlendStyle->GetOpacity(from)));
    Check(sBlendStyle->SetBlendingMode(to, sBlendStyle->GetBlendingMode(from)));
}
