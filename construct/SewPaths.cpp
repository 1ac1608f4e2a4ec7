/*
 * Builds a one-cell mesh between two selected paths, and reports where the ends of selected paths
 * meet. Sew2Pathes asks ChooseSewEnds which anchor of each path to join. It then reads both paths
 * and lays them along the mesh's two sides with LaySide, and straightens the two joining sides
 * with JoinSide. After that it sets handle angles and corner colours, and disposes of the paths.
 * SewPathesNew groups the end anchors of every selected path into shared places with SearchPoint
 * and only shows that grouping as text.
 */
#include "SewPaths.h"

#include <cstdio>
#include <string>

#include "../edit/Handles.h"
#include "../mesh/ArtHold.h"
#include "../mesh/Debug.h"
#include "../mesh/FromPath.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/SelectedArt.h"

using namespace qx::s;

namespace {

// Two points closer than this count as one place in SearchPoint.
constexpr AIReal kSamePlace = AIReal(1e-4);

// Appends one printf-formatted item, however long it comes out.
template <class... Args>
void AppendFormat(std::string& text, const char* format, Args... args) {
    // With a null buffer snprintf only measures; a negative length is a formatting error and zero
    // leaves nothing to add, so both return early.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return;
    std::string item(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&item[0], item.size(), format, args...);
    item.resize(static_cast<size_t>(length));
    text += item;
}

// Lays the path's open chain along the mesh side j: its chosen end on node
// (0, j), every point of the side written after the knots are in.
void LaySide(ArtObject* mesh, ai::int32 j, ai::int32 end, const std::vector<AIPathSegment>& s) {
    CSegmentHold segment;
    // With end 1 the walk starts at node (1, j) and runs backwards, so the path's last anchor
    // lands on node (0, j).
    segment.FromNode(mesh, end == 0 ? 0 : 1, j, kAIMeshIAxis, end == 0 ? kAIMeshAxisIncreasing : kAIMeshAxisDecreasing);
    const ai::int32 n = ai::int32(s.size());
    // n anchors make n - 1 pieces, so n - 2 knots: five anchors give three knots and 13 points.
    if (n > 2) Check(sMeshSegmentIterator->InsertKnots(segment.s, 0, n - 2));
    for (ai::int32 a = 0; a < n; ++a) {
        // Point 3a is anchor a; points 3a + 1 and 3a + 2 are its outgoing handle and the next
        // anchor's incoming one, so the last anchor writes only its point.
        Check(sMeshSegmentIterator->SetPoints(segment.s, 3 * a, &s[size_t(a)].p));
        if (a + 1 < n) {
            Check(sMeshSegmentIterator->SetPoints(segment.s, 3 * a + 1, &s[size_t(a)].out));
            Check(sMeshSegmentIterator->SetPoints(segment.s, 3 * a + 2, &s[size_t(a) + 1].in));
        }
    }
}

// The J side at i: each handle a third of the way to the other node.
void JoinSide(ArtObject* mesh, ai::int32 i) {
    CVertexHold n0, n1;
    Check(sMesh->GetNode(mesh, i, 0, &n0.v));
    Check(sMesh->GetNode(mesh, i, 1, &n1.v));
    AIRealPoint p0{}, p1{}, h0{}, h1{};
    Check(sMeshVertexIterator->GetPoint(n0.v, &p0));
    Check(sMeshVertexIterator->GetPoint(n1.v, &p1));
    sMath->AIRealPointInterpolate(&p1, &p0, kOneThirdReal, &h0);
    sMath->AIRealPointInterpolate(&p0, &p1, kOneThirdReal, &h1);
    // Each tangent goes on the segment that leaves its node towards the other node: increasing J
    // from (i, 0), decreasing from (i, 1).
    Check(sMeshVertexIterator->SetTangent(n0.v, SegmentIndexOf(n0.v, kAIMeshJAxis, kAIMeshAxisIncreasing), &h0));
    Check(sMeshVertexIterator->SetTangent(n1.v, SegmentIndexOf(n1.v, kAIMeshJAxis, kAIMeshAxisDecreasing), &h1));
}

void SelectNode(ArtObject* mesh, AIMeshSelection selection, ai::int32 i, ai::int32 j, bool on) {
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    Check(sMeshSelection->SelectVertex(selection, node.v, on));
}

}  // namespace

// A linear scan where the first close match wins, so an end near two groups joins the one found
// earlier.
ai::int32 SearchPoint(const AIRealPoint& point, const std::vector<CCommonPoint>& common) {
    for (size_t k = 0; k < common.size(); ++k)
        if (sMath->AIRealPointClose(&point, &common[k].point, kSamePlace)) return ai::int32(k);
    return -1;
}

int ChooseSewEnds(ArtObject* a, ArtObject* b, ai::int32& endA, ai::int32& endB) {
    try {
        ArtObject* const paths[2] = {a, b};
        AIRealPoint ends[2][2];
        bool eligible[2][2];
        for (int p = 0; p < 2; ++p) {
            ai::int16 n = 0;
            Check(sPath->GetPathSegmentCount(paths[p], &n));
            // Fewer than two anchors give no two ends; endA and endB stay as they were.
            if (n < 2) return 1;
            const ai::int16 at[2] = {0, ai::int16(n - 1)};
            for (int e = 0; e < 2; ++e) {
                AIPathSegment s{};
                Check(sPath->GetPathSegments(paths[p], at[e], 1, &s));
                ends[p][e] = s.p;
                ai::int16 selected = 0;
                Check(sPath->GetPathSegmentSelected(paths[p], at[e], &selected));
                eligible[p][e] = selected == 1;
            }
            // When neither end is selected, both ends compete.
            if (!eligible[p][0] && !eligible[p][1]) eligible[p][0] = eligible[p][1] = true;
        }
        int bestA = -1, bestB = -1;
        AIReal best = 0;
        for (int ea = 0; ea < 2; ++ea)
            for (int eb = 0; eb < 2; ++eb) {
                if (!eligible[0][ea] || !eligible[1][eb]) continue;
                const AIReal d = sMath->AIRealPointLength(&ends[0][ea], &ends[1][eb]);
                // The first eligible pair is taken and only a strictly shorter one replaces it, so
                // ties keep the earlier pair. Every path has at least one eligible end, so some
                // pair is always found.
                if (bestA < 0 || d < best) bestA = ea, bestB = eb, best = d;
            }
        endA = bestA;
        endB = bestB;
        return 0;
    } catch (ASErr) {
        return 1;
    }
}

int SetSewMeshCornerColors(ArtObject* mesh, ArtObject* a, ArtObject* b) {
    try {
        // Both records are read before any write, so a failed read leaves the mesh's nodes
        // untouched.
        const CColorOpacity ra = ZF_PathNodeRecord(a, 1), rb = ZF_PathNodeRecord(b, 1);
        ZF_WriteNodeRecord(mesh, 0, 0, ra);
        ZF_WriteNodeRecord(mesh, 1, 0, ra);
        ZF_WriteNodeRecord(mesh, 0, 1, rb);
        ZF_WriteNodeRecord(mesh, 1, 1, rb);
        return 0;
    } catch (ASErr e) {
        // A thrown zero code still reports failure, as 1.
        return e ? e : 1;
    }
}

int Sew2Pathes(long reverse) {
    CSelectedArt paths(kPathArt);
    // Only the first two selected paths are used; any further ones stay.
    if (paths.Count() < 2) return 1;
    ArtObject* const a = paths[0];
    ArtObject* const b = paths[1];
    ai::int32 endA = 0, endB = 0;
    if (ChooseSewEnds(a, b, endA, endB)) return 1;
    // A nonzero reverse turns end 0 into 1 and 1 into 0.
    if (reverse) endB = 1 - endB;
    try {
        std::vector<AIPathSegment> sa = ZF_ReadPathSegments(a, 2), sb = ZF_ReadPathSegments(b, 2);
        ZF_AIPathSegment_0h_to_0p33h(sa.data(), int(sa.size()), 0);
        ZF_AIPathSegment_0h_to_0p33h(sb.data(), int(sb.size()), 0);

        CNewArtHold mesh;
        Check(sArt->NewArt(kMeshArt, kPlaceAbove, ZF_MeshPlaceReference(a), &mesh.art));
        // One cell: nodes (0, 0), (1, 0), (0, 1) and (1, 1).
        Check(sMesh->InitCartesian(mesh.art, 1, 1));
        LaySide(mesh.art, 0, endA, sa);
        LaySide(mesh.art, 1, endB, sb);
        JoinSide(mesh.art, 0);
        JoinSide(mesh.art, 1);
        {
            CSelectionHold selection;
            selection.Get(mesh.art);
            // All four nodes are selected while Angle90DegOnMesh runs, then A's two nodes are
            // deselected.
            SelectNode(mesh.art, selection.s, 0, 0, true);
            SelectNode(mesh.art, selection.s, 0, 1, true);
            SelectNode(mesh.art, selection.s, 1, 0, true);
            SelectNode(mesh.art, selection.s, 1, 1, true);
            qx::handles::Angle90DegOnMesh(mesh.art, 1, 0);
            // B's side stays selected.
            SelectNode(mesh.art, selection.s, 0, 0, false);
            SelectNode(mesh.art, selection.s, 1, 0, false);
        }
        Check(SetSewMeshCornerColors(mesh.art, a, b));
        // A is disposed of before the mesh is kept, and B only after.
        Check(sArt->DisposeArt(a));
        mesh.Keep();
        Check(sArt->DisposeArt(b));
        return 0;
    } catch (...) {
        return 1;
    }
}

int SewPathesNew() {
    std::string text;
    try {
        CSelectedArt paths(kPathArt);
        std::vector<SPathEnds> ends;
        for (ai::int32 k = 0; k < paths.Count(); ++k) {
            ai::int16 n = 0;
            // A path with no anchors, or one that cannot be read, is skipped.
            if (sPath->GetPathSegmentCount(paths[k], &n) != kNoErr || n < 1) continue;
            AIPathSegment first{}, last{};
            if (sPath->GetPathSegments(paths[k], 0, 1, &first) != kNoErr ||
                sPath->GetPathSegments(paths[k], ai::int16(n - 1), 1, &last) != kNoErr)
                continue;
            ends.push_back(SPathEnds{paths[k], first.p, last.p});
        }
        std::vector<CCommonPoint> common;
        for (const SPathEnds& e : ends) {
            ai::int32 at = SearchPoint(e.first, common);
            if (at >= 0)
                common[size_t(at)].paths.push_back({e.path, 0});
            else
                common.push_back(CCommonPoint{e.first, {{e.path, 0}}});
            at = SearchPoint(e.last, common);
            if (at < 0) {
                common.push_back(CCommonPoint{e.last, {{e.path, 1}}});
            } else {
                // Only the group's last entry is checked. If that entry is this path's first end,
                // just added, the path starts and ends here and the entry becomes dir 2.
                CCommonPoint::SPathAndDir& back = common[size_t(at)].paths.back();
                if (back.path == e.path)
                    back.dir = 2;
                else
                    common[size_t(at)].paths.push_back({e.path, 1});
            }
        }
        for (size_t i = 0; i < common.size(); ++i) {
            // Each group prints its index, its point and how many ends met there, then a line with
            // each end's dir.
            AppendFormat(text, "%u [%f, %f] - %u\n", unsigned(i), double(common[i].point.h),
                         double(common[i].point.v), unsigned(common[i].paths.size()));
            for (const CCommonPoint::SPathAndDir& p : common[i].paths) AppendFormat(text, "%i ", int(p.dir));
            text += "\n";
        }
    } catch (...) {
        // After any throw the alert shows an empty text instead of a partial list.
        text.clear();
    }
    qx::debug::Alert(text.c_str());
    return 0;
}
