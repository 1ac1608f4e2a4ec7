#include "MeshFromPath.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/FromPath.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/SelectedArt.h"

using namespace qx::s;

namespace {

constexpr AIReal kPi = AIReal(3.141592653589793);
constexpr AIReal kTwoPi = AIReal(6.283185307179586);
constexpr AIReal kShortDirection = AIReal(0.1);

// How sharp the anchor is: 0 for a cusp whose handles point the same way,
// pi for a smooth point or a direction too short to tell.
AIReal Sharpness(const std::vector<AIPathSegment>& s, size_t k) {
    const size_t n = s.size();
    const AIPathSegment& a = s[k];
    AIReal aIn = sMath->AIRealPointAngle(&a.p, &a.in), aOut = sMath->AIRealPointAngle(&a.p, &a.out);
    AIReal lIn = 1, lOut = 1;
    if (sMath->AIRealPointEqual(&a.in, &a.p)) {
        const AIRealPoint& q = s[(k + n - 1) % n].out;
        aIn = sMath->AIRealPointAngle(&a.p, &q);
        lIn = sMath->AIRealPointLength(&a.p, &q);
    }
    if (sMath->AIRealPointEqual(&a.out, &a.p)) {
        const AIRealPoint& q = s[(k + 1) % n].in;
        aOut = sMath->AIRealPointAngle(&a.p, &q);
        lOut = sMath->AIRealPointLength(&a.p, &q);
    }
    if (lIn < kShortDirection || lOut < kShortDirection) return kPi;
    AIReal x = aIn - aOut;
    do {
        if (x < 0) x = -x;
        if (x > kPi) x = kTwoPi - x;
    } while (x < 0);
    return x;
}

// One side of the cell from the node along its segment k: the corner entry
// `from`, the `count` entries after it as knots, and the corner entry after
// them; every point of the side is written once the knots are in.
void LaySide(ArtObject* mesh, ai::int32 i, ai::int32 j, ai::int32 k, const std::vector<AIPathSegment>& s,
             size_t from, size_t count) {
    const size_t n = s.size();
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    CSegmentHold segment;
    segment.FromVertex(node.v, k);
    if (count > 0) Check(sMeshSegmentIterator->InsertKnots(segment.s, 0, ai::int32(count)));
    const AIPathSegment& first = s[from];
    const AIPathSegment& last = s[(from + count + 1) % n];
    Check(sMeshSegmentIterator->SetPoints(segment.s, 0, &first.p));
    Check(sMeshSegmentIterator->SetPoints(segment.s, 1, &first.out));
    for (size_t m = 1; m <= count; ++m) {
        const AIPathSegment& e = s[(from + m) % n];
        const ai::int32 at = ai::int32(3 * m);
        Check(sMeshSegmentIterator->SetPoints(segment.s, at - 1, &e.in));
        Check(sMeshSegmentIterator->SetPoints(segment.s, at, &e.p));
        Check(sMeshSegmentIterator->SetPoints(segment.s, at + 1, &e.out));
    }
    const ai::int32 end = ai::int32(3 * count + 3);
    Check(sMeshSegmentIterator->SetPoints(segment.s, end - 1, &last.in));
    Check(sMeshSegmentIterator->SetPoints(segment.s, end, &last.p));
}

// Places node (i, j) on the anchor with its two handles.
void PlaceCorner(ArtObject* mesh, ai::int32 i, ai::int32 j, const AIPathSegment& a, const AIRealPoint& h0,
                 const AIRealPoint& h1) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    Check(sMeshVertexIterator->SetPoint(node.v, &a.p));
    Check(sMeshVertexIterator->SetTangent(node.v, 0, &h0));
    Check(sMeshVertexIterator->SetTangent(node.v, 1, &h1));
}

// The mesh for the path, held until the caller hands it over; 1 when the
// path does not qualify (nothing made). A failing step is thrown.
int BuildMesh(ArtObject* path, int nodesOpacity, CNewArtHold& mesh) {
    std::vector<AIPathSegment> s;
    try {
        s = ZF_ReadPathSegments(path, 1);
    } catch (ASErr) {
        return 1;
    }
    const size_t n = s.size();
    ZF_AIPathSegment_0h_to_0p33h(s.data(), int(n), 1);
    if (n == 4) s = {s[1], s[2], s[3], s[0]};

    std::vector<AIReal> score(n, kTwoPi);
    size_t selected = 0;
    for (size_t k = 0; k < n; ++k) {
        ai::int16 on = 0;
        Check(sPath->GetPathSegmentSelected(path, ai::int16(k), &on));
        if (on != 1) continue;
        ++selected;
        score[k] = Sharpness(s, k);
    }
    if (selected <= 3) return 1;
    size_t pick[4];
    for (size_t& p : pick) {
        AIReal best = kTwoPi;
        p = n;
        for (size_t k = 0; k < n; ++k)
            if (score[k] < best) best = score[k], p = k;
        if (p == n) return 1;
        score[p] = kTwoPi;
    }
    std::sort(pick, pick + 4);

    Check(sArt->NewArt(kMeshArt, kPlaceAbove, ZF_MeshPlaceReference(path), &mesh.art));
    Check(sMesh->InitCartesian(mesh.art, 1, 1));
    const AIPathSegment &s0 = s[pick[0]], &s1 = s[pick[1]], &s2 = s[pick[2]], &s3 = s[pick[3]];
    PlaceCorner(mesh.art, 0, 0, s0, s0.in, s0.out);
    PlaceCorner(mesh.art, 0, 1, s1, s1.in, s1.out);
    PlaceCorner(mesh.art, 1, 1, s2, s2.in, s2.out);
    PlaceCorner(mesh.art, 1, 0, s3, s3.out, s3.in);

    CColorOpacity record;
    record.color = ZF_PathNodeColor(path, 0);
    const AIReal opacity = sBlendStyle->GetOpacity(path);
    if (nodesOpacity) {
        record.opacity = opacity;
    } else {
        Check(sBlendStyle->SetOpacity(mesh.art, opacity));
        record.opacity = 1.0;
    }
    Check(sBlendStyle->SetBlendingMode(mesh.art, sBlendStyle->GetBlendingMode(path)));

    ZF_WriteNodeRecord(mesh.art, 0, 0, record);
    LaySide(mesh.art, 0, 0, 1, s, pick[0], pick[1] - pick[0] - 1);
    ZF_WriteNodeRecord(mesh.art, 0, 1, record);
    LaySide(mesh.art, 0, 1, 1, s, pick[1], pick[2] - pick[1] - 1);
    ZF_WriteNodeRecord(mesh.art, 1, 1, record);
    LaySide(mesh.art, 1, 1, 1, s, pick[2], pick[3] - pick[2] - 1);
    ZF_WriteNodeRecord(mesh.art, 1, 0, record);
    LaySide(mesh.art, 1, 0, 0, s, pick[3], n + pick[0] - pick[3] - 1);
    Check(sArt->SetArtUserAttr(mesh.art, kArtSelected, kArtSelected));
    return 0;
}

// The art directly above `art` among its siblings (where a mesh made from
// the path went); null when it is the first or the host will not say.
ArtObject* ArtDirectlyAbove(ArtObject* art) {
    ArtObject* parent = nullptr;
    ArtObject* above = nullptr;
    if (sArt->GetArtParent(art, &parent) != kNoErr || !parent ||
        sArt->GetArtFirstChild(parent, &above) != kNoErr)
        return nullptr;
    while (above && above != art) {
        ArtObject* next = nullptr;
        if (sArt->GetArtSibling(above, &next) != kNoErr) return nullptr;
        if (next == art) return above;
        above = next;
    }
    return nullptr;
}

}  // namespace

int _MakeMeshFromPath(ArtObject** path, int nodesOpacity) {
    try {
        CNewArtHold mesh;
        if (BuildMesh(*path, nodesOpacity, mesh)) return 1;
        mesh.Keep();
        return 0;
    } catch (...) {
        return 1;
    }
}

int MakeMeshFromPath(int nodesOpacity) {
    int result = 0;
    CSelectedArt paths(kPathArt);
    for (ai::int32 k = 0; k < paths.Count(); ++k) {
        ArtObject* path = paths[k];
        // The path goes only with its mesh made; the mesh stays only with
        // the path gone.
        try {
            result = _MakeMeshFromPath(&path, nodesOpacity);
            if (result == 0 && sArt->DisposeArt(path) != kNoErr) {
                result = 1;
                if (ArtObject* mesh = ArtDirectlyAbove(ZF_MeshPlaceReference(path))) Check(sArt->DisposeArt(mesh));
            }
        } catch (...) {
            result = 1;
        }
    }
    return result;
}
