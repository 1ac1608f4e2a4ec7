#include "Overlay.h"

#include <new>
#include <utility>
#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/NodeHandles.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"
#include "../sdk/AIWrappers.h"

using namespace qx::s;

namespace {

// How an overlay path is stroked; it is never filled.
struct Stroke {
    AIReal red, green, blue, width;
    bool roundCap;  // grid lines and axes; marks keep the host's cap
};

const Stroke kBlackMark = {0, 0, 0, 1, false};
const Stroke kGridLine = {0, 0, 0, 1, true};
const Stroke kIAxis = {1, 0, 0, 3, true};
const Stroke kJAxis = {0, 0, 1, 3, true};

const AIReal kCornerHalfSize = 4;

AIPathSegment CornerAnchor(const AIRealPoint& p) { return AIPathSegment{p, p, p, 1}; }

// One path with the records as its anchors, stroked, named and styled as
// given. The path is disposed of again when any step fails.
ASErr MakeOverlayPath(ArtObject* reference, ai::int16 order, const std::vector<AIPathSegment>& anchors,
                      bool closed, const Stroke& stroke, const char* name, AIArtStyleHandle style) noexcept {
    try {
        if (anchors.empty() || anchors.size() > 0x7FFF) return kBadParameterErr;
        const ai::int16 count = ai::int16(anchors.size());
        CNewArtHold path;
        Check(sArt->NewArt(kPathArt, order, reference, &path.art));
        Check(ZF_SetPixelPerfect(&path.art, 0));
        Check(sPath->SetPathSegmentCount(path.art, count));
        Check(sPath->SetPathSegments(path.art, 0, count, anchors.data()));
        Check(sPath->SetPathClosed(path.art, closed ? 1 : 0));
        HostPathStyle look{};
        Check(sPathStyle->GetPathStyle(path.art, &look));
        look.fillPaint = 0;
        look.strokePaint = 1;
        look.strokeColor = HostColor{kHostThreeColor, {stroke.red, stroke.green, stroke.blue, 0}};
        look.strokeWidth = stroke.width;
        if (stroke.roundCap) look.lineCap = 1;
        Check(sPathStyle->SetPathStyle(path.art, &look));
        if (style) Check(sArtStyle->SetArtStyle(path.art, style));
        if (name) Check(sArt->SetArtName(path.art, ai::UnicodeString(name)));
        path.Keep();
    } catch (ASErr e) {
        return e;
    } catch (const ai::Error& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryErr;
    } catch (...) {
        return kCantHappenErr;
    }
    return kNoErr;
}

ai::int16 OrderIn(ArtObject* reference) { return reference ? kPlaceInsideOnBottom : kPlaceAboveAll; }

// ---- runs of Bezier points along a grid line --------------------------------------

// Appends the segment's Bezier points; `skipFirst` leaves out point 0, which
// repeats the last point of the segment before.
void AppendPoints(AIMeshSegmentIterator segment, bool skipFirst, std::vector<AIRealPoint>& run) {
    const ai::int32 count = sMeshSegmentIterator->CountPoints(segment);
    if (count < 4) throw ASErr(kBadParameterErr);
    for (ai::int32 p = skipFirst ? 1 : 0; p < count; ++p) {
        AIRealPoint at{0, 0};
        Check(sMeshSegmentIterator->GetPoints(segment, p, &at));
        run.push_back(at);
    }
}

// The anchors of a path through a run: point 3m is anchor m, with point
// 3m - 1 as its in control and 3m + 1 as its out control (the end anchors'
// outer controls on themselves); every anchor a corner.
std::vector<AIPathSegment> AnchorsOfRun(const std::vector<AIRealPoint>& run) {
    const size_t count = (run.size() + 2) / 3;
    std::vector<AIPathSegment> anchors;
    anchors.reserve(count);
    for (size_t m = 0; m < count; ++m) {
        AIPathSegment a = CornerAnchor(run[3 * m]);
        if (m > 0) a.in = run[3 * m - 1];
        if (m + 1 < count && 3 * m + 1 < run.size()) a.out = run[3 * m + 1];
        anchors.push_back(a);
    }
    return anchors;
}

// ---- grid lines -----------------------------------------------------------------

// The paths one grid line yields, each as its run of Bezier points.
struct LinePaths {
    std::string name;
    std::vector<std::vector<AIRealPoint>> runs;
};

// Walks the line from node `from` to node `to` along `axis`, segment by
// segment on the same line, and cuts it into runs of segments whose two
// ends are selected; a run also ends at every node (breakAtNodes) or after
// every segment (breakAfterEachSegment). The walk ends at `to`; a line that
// ends before it, or a failed step, is thrown.
LinePaths ReadGridLine(ArtObject* mesh, AIMeshSelection selection, ai::int32 fromI, ai::int32 fromJ, ai::int32 toI,
                       ai::int32 toJ, AIMeshAxis axis, bool breakAtNodes, bool breakAfterEachSegment,
                       std::string name) {
    LinePaths line{std::move(name), {}};
    CVertexHold start, lineEnd;
    Check(sMesh->GetNode(mesh, fromI, fromJ, &start.v));
    Check(sMesh->GetNode(mesh, toI, toJ, &lineEnd.v));
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(start.v, axis, kAIMeshAxisIncreasing);
    if (k < 0) throw ASErr(kBadParameterErr);
    CSegmentHold segment;
    segment.FromVertex(start.v, k);
    start.Release();
    std::vector<AIRealPoint> run;
    bool runOpen = false;  // the segment before belongs to the current run
    for (;;) {
        CVertexHold a, b;
        Check(sMeshSegmentIterator->GetStart(segment.s, &a.v));
        Check(sMeshSegmentIterator->GetEnd(segment.s, &b.v));
        const bool inRun = sMeshSelection->ContainsVertex(selection, a.v) &&
                           sMeshSelection->ContainsVertex(selection, b.v);
        const bool endIsNode = sMeshVertexIterator->IsNode(b.v) != 0;
        const bool last = sMeshVertexIterator->IsEqual(b.v, lineEnd.v) != 0;
        if (inRun) AppendPoints(segment.s, runOpen, run);
        if ((last && inRun) || (runOpen && !inRun) || (breakAtNodes && endIsNode && inRun) ||
            (breakAfterEachSegment && inRun)) {
            line.runs.push_back(std::move(run));
            run.clear();
            runOpen = false;
        } else {
            runOpen = inRun;
        }
        if (last) break;
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
    }
    return line;
}

bool AnyPath(const std::vector<LinePaths>& lines) {
    for (const LinePaths& l : lines)
        if (!l.runs.empty()) return true;
    return false;
}

// One grid-line path: anchors smooth where their controls line up.
void MakeGridPath(ArtObject* into, const std::vector<AIRealPoint>& run, const std::string& name,
                  AIArtStyleHandle style) {
    std::vector<AIPathSegment> anchors = AnchorsOfRun(run);
    ZF_AIPathSegment_check_smooth(anchors.data(), int(anchors.size()));
    Check(MakeOverlayPath(into, kPlaceInsideOnBottom, anchors, false, kGridLine, name.c_str(), style));
}

// The axis group of one pass: a line of one path stands in it directly, a
// line of several is a group of its own. Nothing is made for a pass without
// paths.
void MakeGridPass(ArtObject* root, const char* name, const std::vector<LinePaths>& lines, AIArtStyleHandle style) {
    if (!AnyPath(lines)) return;
    ArtObject* group = NewOverlayGroup(root, kPlaceInsideOnBottom, name);
    for (const LinePaths& line : lines) {
        if (line.runs.empty()) continue;
        ArtObject* into = line.runs.size() == 1
                              ? group
                              : NewOverlayGroup(group, kPlaceInsideOnBottom, line.name.c_str());
        for (const auto& run : line.runs) MakeGridPath(into, run, line.name, style);
    }
}

// ---- axes and corners -------------------------------------------------------------

// From node (0, 0) along `axis` until `nodes` nodes are passed.
std::vector<AIRealPoint> AxisRun(ArtObject* mesh, AIMeshAxis axis, ai::int32 nodes) {
    CVertexHold origin;
    Check(sMesh->GetNode(mesh, 0, 0, &origin.v));
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(origin.v, axis, kAIMeshAxisIncreasing);
    if (k < 0) throw ASErr(kBadParameterErr);
    CSegmentHold segment;
    segment.FromVertex(origin.v, k);
    std::vector<AIRealPoint> run;
    ai::int32 passed = 0;
    for (bool first = true;; first = false) {
        AppendPoints(segment.s, !first, run);
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (sMeshVertexIterator->IsNode(end.v)) ++passed;
        if (passed >= nodes) return run;
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));  // the line's end stops the walk
    }
}

}  // namespace

// ---- shared by the overlays ---------------------------------------------------------

AIArtStyleHandle FindGraphicStyle(const char* name) {
    AIArtStyleHandle style = nullptr;
    if (sArtStyle->GetArtStyleByName(&style, ai::UnicodeString(name), 0) != kNoErr) return nullptr;
    return style;
}

ArtObject* NewOverlayGroup(ArtObject* reference, ai::int16 order, const char* name) {
    CNewArtHold group;
    Check(sArt->NewArt(kGroupArt, order, reference, &group.art));
    Check(sArt->SetArtName(group.art, ai::UnicodeString(name)));
    return group.Keep();
}

std::string MakeNodeName(ai::int32 i, ai::int32 j) { return std::to_string(i) + "," + std::to_string(j); }

std::string MakeAxisName(int axis, ai::int32 n) { return (axis ? "J=" : "I=") + std::to_string(n); }

// ---- marks -----------------------------------------------------------------------

ASErr MakePoint(AIRealPoint* point, ArtObject* reference, const char* name, AIArtStyleHandle style) {
    if (!point) return kBadParameterErr;
    return MakeOverlayPath(reference, OrderIn(reference), {CornerAnchor(*point)}, false, kBlackMark, name, style);
}

ASErr MakeSimpleLine(AIRealPoint* a, AIRealPoint* b, ArtObject* reference, const char* name,
                     AIArtStyleHandle style) {
    return MakeLine(a, b, reference, name, style, 0, 0, 0, 1);
}

ASErr MakeLine(AIRealPoint* a, AIRealPoint* b, ArtObject* reference, const char* name, AIArtStyleHandle style,
               AIReal red, AIReal green, AIReal blue, AIReal width) {
    if (!a || !b) return kBadParameterErr;
    return MakeOverlayPath(reference, OrderIn(reference), {CornerAnchor(*a), CornerAnchor(*b)}, false,
                           Stroke{red, green, blue, width, false}, name, style);
}

ASErr MakeSquare(AIReal x, AIReal y, AIReal h, ArtObject* reference, const char* name, AIReal red, AIReal green,
                 AIReal blue, AIReal width) {
    const std::vector<AIPathSegment> anchors = {
        CornerAnchor({x - h, y - h}), CornerAnchor({x - h, y + h}), CornerAnchor({x + h, y + h}),
        CornerAnchor({x + h, y - h})};
    return MakeOverlayPath(reference, OrderIn(reference), anchors, true, Stroke{red, green, blue, width, false},
                           name, nullptr);
}

ASErr MakeSquareMark(AIReal x, AIReal y, ai::int32 h, const char* name, ArtObject* reference) {
    const AIReal r = AIReal(h);
    const std::vector<AIPathSegment> anchors = {
        CornerAnchor({x + r, y + r}), CornerAnchor({x + r, y - r}), CornerAnchor({x - r, y - r}),
        CornerAnchor({x - r, y + r})};
    return MakeOverlayPath(reference, OrderIn(reference), anchors, true, kBlackMark, name, nullptr);
}

// ---- the overlays -------------------------------------------------------------------

// Everything is read from the mesh first; only then is art made, so a failed
// read makes nothing and a failed make takes the whole overlay away again.
int _MakeMeshGridThroughLines(ArtObject* mesh, int breakAtNodes, int breakAfterEachSegment) {
    try {
        AIArtStyleHandle styleI = FindGraphicStyle("[QX][Axis][I]");
        AIArtStyleHandle styleJ = FindGraphicStyle("[QX][Axis][J]");
        const AIArtStyleHandle styleAny = FindGraphicStyle("[QX][Axis]");
        if (!styleI) styleI = styleAny;
        if (!styleJ) styleJ = styleAny;

        CSelectionHold selection;
        selection.Get(mesh);
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        const bool atNodes = breakAtNodes != 0, afterEach = breakAfterEachSegment != 0;
        std::vector<LinePaths> linesAlongI, linesAlongJ;
        for (ai::int32 j = 0; j <= cellsJ; ++j)
            linesAlongI.push_back(ReadGridLine(mesh, selection.s, 0, j, cellsI, j, kAIMeshIAxis, atNodes, afterEach,
                                               MakeAxisName(1, j)));
        for (ai::int32 i = 0; i <= cellsI; ++i)
            linesAlongJ.push_back(ReadGridLine(mesh, selection.s, i, 0, i, cellsJ, kAIMeshJAxis, atNodes, afterEach,
                                               MakeAxisName(0, i)));
        selection.Release();
        if (!AnyPath(linesAlongI) && !AnyPath(linesAlongJ)) return 0;

        CNewArtHold root;
        root.art = NewOverlayGroup(mesh, kPlaceAbove, "MeshGrid");
        MakeGridPass(root.art, "I-axis", linesAlongI, styleI);
        MakeGridPass(root.art, "J-axis", linesAlongJ, styleJ);
        root.Keep();
    } catch (...) {
        return 1;
    }
    return 0;
}

int _MakeMeshCornerNodesAndCoords(ArtObject* mesh, int mode) {
    try {
        const bool axes = mode == 0 || mode == 2, corners = mode == 0 || mode == 1;
        if (!axes && !corners) return 0;
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        // The axes run to the middle node, or just past the middle.
        std::vector<AIRealPoint> runI, runJ;
        if (axes) {
            runI = AxisRun(mesh, kAIMeshIAxis, cellsI / 2 + cellsI % 2);
            runJ = AxisRun(mesh, kAIMeshJAxis, cellsJ / 2 + cellsJ % 2);
        }
        const ai::int32 cornerNodes[4][2] = {{0, 0}, {cellsI, 0}, {0, cellsJ}, {cellsI, cellsJ}};
        AIRealPoint cornerAt[4] = {};
        if (corners)
            for (int k = 0; k < 4; ++k) cornerAt[k] = ZF_NodePosition(mesh, cornerNodes[k][0], cornerNodes[k][1]);

        CNewArtHold coords, cornerGroup;
        if (axes) {
            coords.art = NewOverlayGroup(mesh, kPlaceAbove, "Coords");
            Check(MakeOverlayPath(coords.art, kPlaceInsideOnBottom, AnchorsOfRun(runI), false, kIAxis, "I-axis",
                                  nullptr));
            Check(MakeOverlayPath(coords.art, kPlaceInsideOnBottom, AnchorsOfRun(runJ), false, kJAxis, "J-axis",
                                  nullptr));
        }
        if (corners) {
            cornerGroup.art = NewOverlayGroup(mesh, kPlaceAbove, "Corner Nodes");
            for (int k = 0; k < 4; ++k) {
                const std::string name = MakeNodeName(cornerNodes[k][0], cornerNodes[k][1]);
                Check(MakeSquare(cornerAt[k].h, cornerAt[k].v, kCornerHalfSize, cornerGroup.art, name.c_str(), 0, 0,
                                 0, 1));
            }
        }
        coords.Keep();
        cornerGroup.Keep();
    } catch (...) {
        return 1;
    }
    return 0;
}

int MakeMeshGrid(int breakAtNodes, int breakAfterEachSegment) {
    ForEachSelectedMesh([=](ArtObject* mesh) { _MakeMeshGridThroughLines(mesh, breakAtNodes, breakAfterEachSegment); });
    return 0;
}

int MakeMeshCornerNodesAndCoords(int mode) {
    ForEachSelectedMesh([mode](ArtObject* mesh) { _MakeMeshCornerNodesAndCoords(mesh, mode); });
    return 0;
}
