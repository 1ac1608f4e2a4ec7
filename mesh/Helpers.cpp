#include "Helpers.h"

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
void CheckPair(AIMeshVertexIterator vertex, const AIRealPoint& at, ai::int32 plus,
               ai::int32 minus) {
    if (plus < 0 || minus < 0) return;
    AIRealPoint hPlus = at, hMinus = at;
    sMeshVertexIterator->GetTangent(vertex, plus, &hPlus);
    sMeshVertexIterator->GetTangent(vertex, minus, &hMinus);
    const AIReal a = sMath->AIRealPointAngle(&at, &hPlus);
    const AIReal b = sMath->AIRealPointAngle(&hMinus, &hPlus);
    sMeshVertexIterator->SetSmooth(vertex, plus, SameDirection(a, b, 1.52587890625e-04) ? 1 : 0);
}

void ReleaseVertex(AIMeshVertexIterator& v) {
    if (v) sMeshVertexIterator->Release(v);
    v = nullptr;
}

// Whether a vertex strictly between `from` and `to` on their common line is
// selected. The walk also stops where the line ends or a step fails.
bool SelectedBetween(AIMeshSelection selection, AIMeshVertexIterator from,
                     AIMeshVertexIterator to, bool alongI, AIMeshVertexIterator& walker) {
    bool found = false;
    if (sMeshVertexIterator->Copy(from, &walker) == kNoErr) {
        for (;;) {
            const ASErr step = alongI ? sMeshVertexIterator->NextI(walker)
                                      : sMeshVertexIterator->NextJ(walker);
            if (step != kNoErr || sMeshVertexIterator->AtEnd(walker) ||
                sMeshVertexIterator->IsEqual(walker, to))
                break;
            if (sMeshSelection->ContainsVertex(selection, walker)) {
                found = true;
                break;
            }
        }
    }
    ReleaseVertex(walker);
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
    sMeshVertexIterator->GetPoint(vertex, &at);
    if (doI) CheckPair(vertex, at, iPlus, iMinus);
    if (doJ) CheckPair(vertex, at, jPlus, jMinus);
    return 0;
}

int ZF_MeshNodes_CheckSmooth(ArtObject* mesh) {
    ai::int32 cellsI = 0, cellsJ = 0;
    if (sMesh->GetSize(mesh, &cellsI, &cellsJ) != kNoErr) return 0;
    for (ai::int32 j = 0; j <= cellsJ; ++j) {
        for (ai::int32 i = 0; i <= cellsI; ++i) {
            AIMeshVertexIterator node = nullptr;
            if (sMesh->GetNode(mesh, i, j, &node) != kNoErr) return 0;  // no node to work on
            try {
                ZF_MeshVertex_CheckSmooth(node, 1, 1);
            } catch (...) {
                ReleaseVertex(node);
                throw;
            }
            ReleaseVertex(node);
        }
    }
    return 0;
}

int ZF_GetSelSidesAndNodes(ArtObject* mesh, int* sidesOut, int* nodesOut) {
    AIMeshSelection selection = nullptr;
    AIMeshVertexIterator corner[4] = {nullptr, nullptr, nullptr, nullptr};
    AIMeshVertexIterator walker = nullptr;
    auto release = [&] {
        ReleaseVertex(walker);
        for (auto& c : corner) ReleaseVertex(c);
        if (selection) sMeshSelection->Release(selection);
        selection = nullptr;
    };
    // Sides by the walk along their grid line: from corner `from` to corner
    // `to`, in the increasing sense of the axis.
    static const struct {
        int from, to;
        bool alongI;
    } kSideWalk[4] = {{0, 1, true}, {1, 2, false}, {3, 2, true}, {0, 3, false}};
    try {
        int sides[4] = {0, 0, 0, 0};
        int nodes[4] = {0, 0, 0, 0};
        if (sMesh->GetSelection(mesh, &selection) != kNoErr) throw 1;
        ai::int32 cellsI = 0, cellsJ = 0;
        if (sMesh->GetSize(mesh, &cellsI, &cellsJ) != kNoErr) throw 1;
        const ai::int32 at[4][2] = {{0, 0}, {cellsI, 0}, {cellsI, cellsJ}, {0, cellsJ}};
        for (int k = 0; k < 4; ++k) {
            if (sMesh->GetNode(mesh, at[k][0], at[k][1], &corner[k]) != kNoErr) throw 1;
            nodes[k] = sMeshSelection->ContainsVertex(selection, corner[k]) ? 1 : 0;
        }
        for (int s = 0; s < 4; ++s) {
            const auto& w = kSideWalk[s];
            if (SelectedBetween(selection, corner[w.from], corner[w.to], w.alongI, walker))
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
        release();
        return 1;
    }
    release();
    return 0;
}
