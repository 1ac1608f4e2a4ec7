#include "BrushGrid.h"

#include <cstdint>
#include <set>
#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/ColorOpacity.h"
#include "../mesh/FromPath.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"

using namespace qx::s;

// A brush mesh grid is a group "MeshGrid" of plain paths standing in for a
// mesh: a group whose path count is I, one whose path count is J, one open
// path per node-to-node run of the mesh (in the host's segment walk order),
// one filled patch per node carrying its colour and opacity (j outer, i
// inner), and an invisible rectangle on the mesh's bounds.

namespace {

// A path holds at most this many anchors (the host's 16-bit count).
const size_t kMostAnchors = 32767;

// Bound of a walk over one group's children.
const std::int64_t kMostChildren = std::int64_t(1) << 24;

// Where the host's answers do not add up to the grid the work expects.
void Require(bool ok) {
    if (!ok) throw ASErr(kBadParameterErr);
}

// ---- writing ----------------------------------------------------------------

// The points of a run, 3k + 1 for k Bezier pieces, as the anchors of an open
// path: the first anchor's in handle and the last one's out handle lie on
// their anchors.
std::vector<AIPathSegment> OpenAnchors(const std::vector<AIRealPoint>& points) {
    Require(points.size() % 3 == 1);
    const size_t n = (points.size() + 2) / 3;
    Require(n >= 2 && n <= kMostAnchors);
    std::vector<AIPathSegment> anchors(n);
    for (size_t a = 0; a < n; ++a) {
        const AIRealPoint& p = points[3 * a];
        anchors[a] = AIPathSegment{p, a > 0 ? points[3 * a - 1] : p, a + 1 < n ? points[3 * a + 1] : p, 1};
    }
    return anchors;
}

// The points round a closed outline, 3k of them for k pieces, as the anchors
// of a closed path: anchor 0's in handle is the last point.
std::vector<AIPathSegment> ClosedAnchors(const std::vector<AIRealPoint>& points) {
    const size_t v = points.size();
    Require(v >= 3 && v % 3 == 0 && v / 3 <= kMostAnchors);
    std::vector<AIPathSegment> anchors(v / 3);
    for (size_t a = 0; a < v / 3; ++a)
        anchors[a] = AIPathSegment{points[3 * a], points[(3 * a + v - 1) % v], points[3 * a + 1], 1};
    return anchors;
}

// A new path at the bottom of `group` with the anchors, open or closed, its
// pixel-perfect setting off and its style as `style` leaves it. Unselected.
template <class Style>
ArtObject* AddPath(ArtObject* group, const std::vector<AIPathSegment>& anchors, AIBoolean closed, Style style) {
    ArtObject* path = nullptr;
    Check(sArt->NewArt(kPathArt, kPlaceInsideOnBottom, group, &path));
    Check(ZF_SetPixelPerfect(&path, 0));
    const ai::int16 count = ai::int16(anchors.size());
    Check(sPath->SetPathSegmentCount(path, count));
    Check(sPath->SetPathSegments(path, 0, count, anchors.data()));
    Check(sPath->SetPathClosed(path, closed));
    HostPathStyle paint{};
    Check(sPathStyle->GetPathStyle(path, &paint));
    style(paint);
    Check(sPathStyle->SetPathStyle(path, &paint));
    return path;
}

void Select(ArtObject* art, bool on) { Check(sArt->SetArtUserAttr(art, kArtSelected, on ? kArtSelected : 0)); }

// The last step of a conversion, once its result stands: the source goes,
// or with `keep` stays deselected, and the result is the document's.
void HandOver(CNewArtHold& result, ArtObject* source, int keep) {
    if (keep)
        Select(source, false);
    else
        Check(sArt->DisposeArt(source));
    result.Keep();
}

// Appends a segment's points to `points`: all of them, or all but the first
// when `skipFirst` (it is the last point already there).
void AppendPoints(AIMeshSegmentIterator segment, bool skipFirst, std::vector<AIRealPoint>& points) {
    const ai::int32 m = sMeshSegmentIterator->CountPoints(segment);
    Require(m >= 4 && (m - 1) % 3 == 0);
    for (ai::int32 p = skipFirst ? 1 : 0; p < m; ++p) {
        AIRealPoint at{};
        Check(sMeshSegmentIterator->GetPoints(segment, p, &at));
        points.push_back(at);
    }
}

// One open black path per node-to-node run of the mesh, in the host's
// segment walk order, each at the bottom of `group`; the runs must number
// `expected`.
void WriteSegmentPaths(ArtObject* mesh, ArtObject* group, std::int64_t expected) {
    CSegmentHold segment;
    Check(sMesh->GetStartSegment(mesh, &segment.s));
    std::vector<AIRealPoint> run;  // empty when a run begins
    std::int64_t made = 0;
    while (!sMeshSegmentIterator->AtEnd(segment.s)) {
        AppendPoints(segment.s, !run.empty(), run);
        Require(run.size() <= 3 * (kMostAnchors - 1) + 1);  // a path could not carry more
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (sMeshVertexIterator->IsNode(end.v)) {
            Require(made < expected);
            ArtObject* path = AddPath(group, OpenAnchors(run), 0, [](HostPathStyle& paint) {
                paint.fillPaint = 0;
                paint.strokePaint = 1;
                paint.strokeColor = HostColor{kHostThreeColor, {0, 0, 0, 0}};
                paint.strokeWidth = AIReal(0.5);
                paint.lineCap = 1;
            });
            Select(path, true);
            ++made;
            run.clear();
        }
        Check(sMeshSegmentIterator->Next(segment.s));
    }
    Require(made == expected && run.empty());
}

// Turns the working copy of an I x J mesh into one of (I + 1) x (J + 1)
// cells whose cell (i, j) surrounds node (i, j) of the source: grid lines
// half-way between the source's lines, the source's inner lines removed,
// and every vertex left between nodes joined into a knot.
void MakePatchCells(ArtObject* copy, ai::int32 cellsI, ai::int32 cellsJ) {
    ai::int32 index = 0;
    for (ai::int32 n = cellsI - 1; n >= 0; --n) Check(sMesh->InsertU(copy, AIReal(float(n) + 0.5f), &index));
    for (ai::int32 n = cellsJ - 1; n >= 0; --n) Check(sMesh->InsertV(copy, AIReal(float(n) + 0.5f), &index));
    for (ai::int32 n = cellsI - 1; n >= 1; --n) Check(sMesh->DeleteGridLine(copy, AIReal(float(2 * n)), AIReal(0.5)));
    for (ai::int32 n = cellsJ - 1; n >= 1; --n) Check(sMesh->DeleteGridLine(copy, AIReal(0.5), AIReal(float(2 * n))));
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(copy, &vertex.v));
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        if (!sMeshVertexIterator->IsNode(vertex.v)) {
            // Its decreasing segment, turned to end at it, takes it in.
            CSegmentHold segment;
            segment.FromVertex(vertex.v, 0);
            Check(sMeshSegmentIterator->Reverse(segment.s));
            ai::int32 knot = 0;
            Check(sMeshSegmentIterator->Join(segment.s, &knot));
        }
        Check(sMeshVertexIterator->Next(vertex.v));
    }
    ai::int32 madeI = 0, madeJ = 0;
    ReadMeshSize(copy, madeI, madeJ);
    Require(madeI == cellsI + 1 && madeJ == cellsJ + 1);
}

// The outline of cell (i, j) of the working copy, from node (i, j) round
// through (i + 1, j), (i + 1, j + 1) and (i, j + 1): each side is the node's
// segment that the host's numbering (I-, J-, I+, J+ of those it has) gives
// that direction, without its last point, which begins the next side.
std::vector<AIRealPoint> CellOutline(ArtObject* copy, ai::int32 i, ai::int32 j) {
    struct Side {
        ai::int32 i, j;
        int fromEnd;  // the segment's number counted back from the node's count; -1: counted from 0
        ai::int32 number;
    };
    const Side sides[4] = {{i, j, 2, 0},            // I+: the second last
                           {i + 1, j, 1, 0},        // J+: the last
                           {i + 1, j + 1, -1, 0},   // I-: the first
                           {i, j + 1, -1, i ? 1 : 0}};  // J-: after I- when there is one
    std::vector<AIRealPoint> outline;
    for (const Side& side : sides) {
        CVertexHold node;
        Check(sMesh->GetNode(copy, side.i, side.j, &node.v));
        const ai::int32 count = sMeshVertexIterator->CountSegments(node.v);
        const ai::int32 k = side.fromEnd > 0 ? count - side.fromEnd : side.number;
        Require(k >= 0 && k < count);
        CSegmentHold segment;
        segment.FromVertex(node.v, k);
        AppendPoints(segment.s, false, outline);
        outline.pop_back();
        // A side that stops short of the next corner would give a wrong
        // outline: the walk that joined the cells' vertices ended early.
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        Require(sMeshVertexIterator->IsNode(end.v) != 0);
    }
    return outline;
}

// The counters: I paths at the bottom of `groupI` and J at the bottom of
// `groupJ`, copies of the first patch with opacity 0, each selected.
void WriteCounters(ArtObject* patch, ai::int32 cellsI, ai::int32 cellsJ, ArtObject* groupI, ArtObject* groupJ) {
    ArtObject* latest = nullptr;
    Check(sArt->DuplicateArt(patch, kPlaceInsideOnBottom, groupI, &latest));
    Select(latest, true);
    Check(sBlendStyle->SetOpacity(latest, 0));
    ArtObject* source = latest;
    Check(sArt->DuplicateArt(source, kPlaceInsideOnBottom, groupJ, &latest));
    Select(latest, true);
    for (ai::int32 n = 1; n < cellsI; ++n) {
        source = latest;
        Check(sArt->DuplicateArt(source, kPlaceInsideOnBottom, groupI, &latest));
        Select(latest, true);
    }
    for (ai::int32 n = 1; n < cellsJ; ++n) {
        source = latest;
        Check(sArt->DuplicateArt(source, kPlaceInsideOnBottom, groupJ, &latest));
        Select(latest, true);
    }
}

// One filled patch per node of the source, j outer and i inner, at the
// bottom of `patches`, with the node's colour and opacity; the counters come
// from the first.
void WritePatches(ArtObject* mesh, ArtObject* copy, ai::int32 cellsI, ai::int32 cellsJ, ArtObject* const groups[4]) {
    CUseAllScope all;
    for (ai::int32 j = 0; j <= cellsJ; ++j)
        for (ai::int32 i = 0; i <= cellsI; ++i) {
            CColorOpacity node;
            {
                CVertexHold vertex;
                Check(sMesh->GetNode(mesh, i, j, &vertex.v));
                Require(node.Read(vertex.v));
            }
            ArtObject* patch = AddPath(groups[3], ClosedAnchors(CellOutline(copy, i, j)), 1,
                                       [&node](HostPathStyle& paint) {
                                           paint.fillPaint = 1;
                                           paint.fillColor = node.color;
                                           paint.strokePaint = 0;
                                       });
            Check(sBlendStyle->SetOpacity(patch, node.opacity));
            Select(patch, true);
            if (i == 0 && j == 0) WriteCounters(patch, cellsI, cellsJ, groups[0], groups[1]);
        }
}

// The invisible rectangle on the mesh's bounds, at the bottom of the root.
void WriteBounds(ArtObject* mesh, ArtObject* root) {
    AIRealRect box{};
    Check(sArt->GetArtBounds(mesh, &box));
    const AIRealPoint corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                    {box.left, box.bottom}};
    std::vector<AIPathSegment> anchors;
    for (const AIRealPoint& p : corners) anchors.push_back(AIPathSegment{p, p, p, 1});
    ArtObject* path = AddPath(root, anchors, 1, [](HostPathStyle& paint) {
        paint.fillPaint = 0;
        paint.strokePaint = 0;
    });
    Select(path, true);
}

// Builds the brush mesh grid of `mesh` directly above it and then disposes
// of the mesh, or with `keep` deselects it. Nothing of the mesh changes and
// nothing is left behind until the whole grid stands: 0, or 1 when a step
// failed.
int _MakeMeshGridForBrush(ArtObject* mesh, int keep) {
    try {
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        Require(cellsI >= 1 && cellsJ >= 1);
        CNewArtHold root;
        Check(sArt->NewArt(kGroupArt, kPlaceAbove, mesh, &root.art));
        Check(sArt->SetArtName(root.art, ai::UnicodeString("MeshGrid")));
        ArtObject* groups[4] = {};  // BmgICounter, BmgJCounter, BmgSegments, BmgVertexPatches
        for (ArtObject*& group : groups) Check(sArt->NewArt(kGroupArt, kPlaceInsideOnBottom, root.art, &group));
        const std::int64_t I = cellsI, J = cellsJ;
        WriteSegmentPaths(mesh, groups[2], I + 2 * I * J + J);
        CNewArtHold copy;
        Check(sArt->DuplicateArt(mesh, kPlaceAbove, mesh, &copy.art));
        MakePatchCells(copy.art, cellsI, cellsJ);
        WritePatches(mesh, copy.art, cellsI, cellsJ, groups);
        ZF_TakeOpacityAndBlending(root.art, mesh);
        Check(sArt->DisposeArt(copy.art));
        copy.Keep();
        WriteBounds(mesh, root.art);
        HandOver(root, mesh, keep);
        return 0;
    } catch (...) {
        return 1;
    }
}

// ---- reading ----------------------------------------------------------------

// The number of children of `group`, each a path with at least `minAnchors`
// anchors; -1 when there is none, one is something else or a step fails.
std::int64_t CountPaths(ArtObject* group, ai::int16 minAnchors) {
    ArtObject* child = nullptr;
    if (sArt->GetArtFirstChild(group, &child) != kNoErr) return -1;
    std::int64_t count = 0;
    for (; child; ++count) {
        ai::int16 type = 0, anchors = 0;
        if (count >= kMostChildren || sArt->GetArtType(child, &type) != kNoErr || type != kPathArt) return -1;
        if (minAnchors > 0 &&
            (sPath->GetPathSegmentCount(child, &anchors) != kNoErr || anchors < minAnchors))
            return -1;
        if (sArt->GetArtSibling(child, &child) != kNoErr) return -1;
    }
    return count > 0 ? count : -1;
}

// A brush mesh grid's parts as the reader finds them.
struct CBrushGridParts {
    ArtObject* child[5] = {};  // counters I and J, segments, patches, bounds (or null)
    ai::int32 cellsI = 0, cellsJ = 0;
};

// Whether `group` has the structure of a brush mesh grid: two counters
// (groups of paths, or single paths), a group of I + 2IJ + J segment paths
// of two anchors or more, a group of (I + 1)(J + 1) patch paths and at most
// one path after them.
bool IsBrushGrid(ArtObject* group, CBrushGridParts& parts) {
    ai::int16 type[5] = {};
    for (int k = 0; k < 5; ++k) {
        const ASErr e = k ? sArt->GetArtSibling(parts.child[k - 1], &parts.child[k])
                          : sArt->GetArtFirstChild(group, &parts.child[k]);
        if (e != kNoErr) return false;
        if (!parts.child[k]) {
            if (k < 4) return false;
            break;
        }
        if (sArt->GetArtType(parts.child[k], &type[k]) != kNoErr) return false;
        const bool counter = k < 2 && (type[k] == kGroupArt || type[k] == kPathArt);
        if (!(counter || ((k == 2 || k == 3) && type[k] == kGroupArt) || (k == 4 && type[k] == kPathArt)))
            return false;
    }
    if (parts.child[4]) {
        ArtObject* after = nullptr;
        if (sArt->GetArtSibling(parts.child[4], &after) != kNoErr || after) return false;
    }
    const std::int64_t I = type[0] == kPathArt ? 1 : CountPaths(parts.child[0], 0);
    const std::int64_t J = type[1] == kPathArt ? 1 : CountPaths(parts.child[1], 0);
    if (I < 1 || J < 1) return false;
    const std::int64_t C = CountPaths(parts.child[2], 2);
    const std::int64_t D = CountPaths(parts.child[3], 0);
    if (C != I + 2 * I * J + J || D != (I + 1) * (J + 1)) return false;
    parts.cellsI = ai::int32(I);
    parts.cellsJ = ai::int32(J);
    return true;
}

// Lays the segment paths, first child first, along the segments of a fresh
// grid in the host's walk order: anchors become the segment's vertices and
// knots; facing handles both retracted come back at one third.
void ReadSegmentPaths(ArtObject* mesh, ArtObject* group) {
    CSegmentHold segment;
    Check(sMesh->GetStartSegment(mesh, &segment.s));
    ArtObject* path = nullptr;
    Check(sArt->GetArtFirstChild(group, &path));
    while (!sMeshSegmentIterator->AtEnd(segment.s)) {
        Require(path != nullptr && ZF_PathIntoMeshSegment(path, segment.s, 0) == 0);
        Check(sMeshSegmentIterator->Next(segment.s));
        Check(sArt->GetArtSibling(path, &path));
    }
    Require(path == nullptr);
}

// The colour a patch gives its node: its fill when filled, else its stroke,
// else the grey.
HostColor PatchColor(const HostPathStyle& paint) {
    if (paint.fillPaint) return paint.fillColor;
    if (paint.strokePaint) return paint.strokeColor;
    return ZF_DefaultNodeColor();
}

// Node colours and opacities from the patches, j outer and i inner.
void ReadPatches(ArtObject* mesh, ArtObject* group, ai::int32 cellsI, ai::int32 cellsJ) {
    CUseAllScope all;
    ArtObject* patch = nullptr;
    Check(sArt->GetArtFirstChild(group, &patch));
    for (ai::int32 j = 0; j <= cellsJ; ++j)
        for (ai::int32 i = 0; i <= cellsI; ++i) {
            Require(patch != nullptr);
            HostPathStyle paint{};
            Check(sPathStyle->GetPathStyle(patch, &paint));
            CColorOpacity node;
            node.color = PatchColor(paint);
            node.opacity = sBlendStyle->GetOpacity(patch);
            CVertexHold vertex;
            Check(sMesh->GetNode(mesh, i, j, &vertex.v));
            Require(node.Write(vertex.v));
            Check(sArt->GetArtSibling(patch, &patch));
        }
}

// Builds the mesh of a recognised brush mesh grid directly above it, selects
// it, and then disposes of the grid, or with `keep` deselects it. Nothing of
// the grid changes and no mesh is left until the mesh is complete: 0, or 1
// when a step failed.
int _MakeMeshFromBrushGrid(ArtObject* bmg, const CBrushGridParts& parts, int keep) {
    try {
        CNewArtHold mesh;
        Check(sArt->NewArt(kMeshArt, kPlaceAbove, bmg, &mesh.art));
        Check(sMesh->InitCartesian(mesh.art, parts.cellsI, parts.cellsJ));
        ReadSegmentPaths(mesh.art, parts.child[2]);
        ReadPatches(mesh.art, parts.child[3], parts.cellsI, parts.cellsJ);
        Check(ZF_MeshNodes_CheckSmooth(mesh.art));
        ZF_TakeOpacityAndBlending(mesh.art, bmg);
        Select(mesh.art, true);
        HandOver(mesh, bmg, keep);
        return 0;
    } catch (...) {
        return 1;
    }
}

}  // namespace

int MakeMeshGridForBrush(int keep) {
    ForEachSelectedMesh([keep](ArtObject* mesh) { _MakeMeshGridForBrush(mesh, keep); });
    return 0;
}

int MakeMeshFromBrushGrid(int keep) {
    CSelectedArt groups(kGroupArt);
    // The groups inside a grid taken in hand: the list has them after their
    // grid, which may be gone by then.
    std::set<ArtObject*> inside;
    for (ai::int32 k = 0; k < groups.Count(); ++k) {
        ArtObject* group = groups[k];
        CBrushGridParts parts;
        if (inside.count(group) || !IsBrushGrid(group, parts)) continue;
        for (ArtObject* child : parts.child)
            if (child) inside.insert(child);
        _MakeMeshFromBrushGrid(group, parts, keep);
    }
    return 0;
}
