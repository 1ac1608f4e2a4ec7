#include "HandleOverlay.h"

#include <string>
#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/MeshLine.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"
#include "Overlay.h"

using namespace qx::s;

namespace {

// The graphic styles, in the order they are looked up.
enum Style {
    kNodeStyle,
    kVertexStyle,
    kKnotStyle,
    kControl,
    kLineToControl,
    kControlI,
    kControlJ,
    kLineI,
    kLineJ,
    kControlIPlus,
    kControlJPlus,
    kControlIMinus,
    kControlJMinus,
    kLineIPlus,
    kLineJPlus,
    kLineIMinus,
    kLineJMinus,
    kStyleCount
};

const char* const kStyleNames[kStyleCount] = {
    "[QX][Node]",           "[QX][Vertex]",          "[QX][Knot]",
    "[QX][Control]",        "[QX][LineToControl]",   "[QX][Control][I]",
    "[QX][Control][J]",     "[QX][LineToControl][I]", "[QX][LineToControl][J]",
    "[QX][Control][I][+]",  "[QX][Control][J][+]",   "[QX][Control][I][-]",
    "[QX][Control][J][-]",  "[QX][LineToControl][I][+]", "[QX][LineToControl][J][+]",
    "[QX][LineToControl][I][-]", "[QX][LineToControl][J][-]",
};

// A missing style takes the next coarser one, settled in this order.
const Style kFallbacks[][2] = {
    {kControlI, kControl},      {kControlJ, kControl},      {kLineI, kLineToControl},
    {kLineJ, kLineToControl},   {kControlIPlus, kControlI}, {kControlIMinus, kControlI},
    {kControlJPlus, kControlJ}, {kControlJMinus, kControlJ}, {kLineIPlus, kLineI},
    {kLineIMinus, kLineI},      {kLineJPlus, kLineJ},       {kLineJMinus, kLineJ},
};

// The direction a control belongs to: its label and styles. Looked up in
// this order; a later match wins.
struct Direction {
    AIMeshAxis axis;
    AIMeshAxisSense sense;
    const char* label;
    Style dot, line;
};

const Direction kDirections[4] = {
    {kAIMeshIAxis, kAIMeshAxisIncreasing, "+I", kControlIPlus, kLineIPlus},
    {kAIMeshIAxis, kAIMeshAxisDecreasing, "-I", kControlIMinus, kLineIMinus},
    {kAIMeshJAxis, kAIMeshAxisIncreasing, "+J", kControlJPlus, kLineJPlus},
    {kAIMeshJAxis, kAIMeshAxisDecreasing, "-J", kControlJMinus, kLineJMinus},
};

// What one handle of a selected point draws: the end of the handle as the
// host reports it, the segment's own first control, and its direction (-1:
// no label, the plain control styles).
struct Handle {
    AIRealPoint control, trueControl;
    int direction;
};

// The Bezier points of a knotted segment that leaves a selected point for
// another selected point along `axis`.
struct KnotRun {
    AIMeshAxis axis;
    std::vector<AIRealPoint> points;
};

// A selected node or vertex between nodes, with its handles and knots.
struct Point {
    bool node;
    std::string name;  // "i,j" for a node, "qxVertex" for the others
    AIRealPoint at;
    std::vector<Handle> handles;
    std::vector<KnotRun> knots;
};

// ---- reading the mesh -------------------------------------------------------------

void ReadHandles(AIMeshVertexIterator vertex, Point& point) {
    ai::int32 index[4];
    for (int d = 0; d < 4; ++d)
        index[d] = sMeshVertexIterator->GetSegmentIndex(vertex, kDirections[d].axis, kDirections[d].sense);
    int direction = -1;
    const ai::int32 count = sMeshVertexIterator->CountSegments(vertex);
    for (ai::int32 k = 0; k < count; ++k) {
        // A segment that matches no direction keeps the one before it.
        for (int d = 0; d < 4; ++d)
            if (index[d] == k) direction = d;
        CSegmentHold segment;
        segment.FromVertex(vertex, k);
        Handle h{{0, 0}, {0, 0}, direction};
        Check(sMeshSegmentIterator->GetStartControl(segment.s, &h.control));
        Check(sMeshSegmentIterator->GetPoints(segment.s, 1, &h.trueControl));
        point.handles.push_back(h);
    }
}

// The segments that leave the point along I and J in the increasing sense
// for another selected point and carry knots. Each segment is so read once,
// from the point at its start.
void ReadKnots(AIMeshVertexIterator vertex, AIMeshSelection selection, Point& point) {
    for (AIMeshAxis axis : {kAIMeshIAxis, kAIMeshJAxis}) {
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(vertex, axis, kAIMeshAxisIncreasing);
        if (k < 0) continue;
        CSegmentHold segment;
        segment.FromVertex(vertex, k);
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (!sMeshSelection->ContainsVertex(selection, end.v)) continue;
        const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
        if (knots <= 0) continue;
        const ai::int32 count = sMeshSegmentIterator->CountPoints(segment.s);
        if (count != 3 * knots + 4) throw ASErr(kBadParameterErr);
        KnotRun run{axis, std::vector<AIRealPoint>(size_t(count))};
        for (ai::int32 p = 0; p < count; ++p) Check(sMeshSegmentIterator->GetPoints(segment.s, p, &run.points[size_t(p)]));
        point.knots.push_back(std::move(run));
    }
}

Point ReadPoint(AIMeshVertexIterator vertex, AIMeshSelection selection, bool node, std::string name) {
    Point point{node, std::move(name), {0, 0}, {}, {}};
    Check(sMeshVertexIterator->GetPoint(vertex, &point.at));
    ReadHandles(vertex, point);
    ReadKnots(vertex, selection, point);
    return point;
}

// The selected points: the nodes row by row, named by their place in the
// grid, then the selected vertices between nodes in the host's order.
std::vector<Point> ReadSelectedPoints(ArtObject* mesh) {
    CSelectionHold selection;
    selection.Get(mesh);
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    std::vector<Point> points;
    for (ai::int32 j = 0; j <= cellsJ; ++j) {
        for (ai::int32 i = 0; i <= cellsI; ++i) {
            CVertexHold node;
            Check(sMesh->GetNode(mesh, i, j, &node.v));
            if (sMeshSelection->ContainsVertex(selection.s, node.v))
                points.push_back(ReadPoint(node.v, selection.s, true, MakeNodeName(i, j)));
        }
    }
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(mesh, &vertex.v));
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        if (!sMeshVertexIterator->IsNode(vertex.v) && sMeshSelection->ContainsVertex(selection.s, vertex.v))
            points.push_back(ReadPoint(vertex.v, selection.s, false, "qxVertex"));
        Check(sMeshVertexIterator->Next(vertex.v));
    }
    return points;
}

// ---- the tree ---------------------------------------------------------------------

// The twenty groups, in the order they are made.
enum Group {
    kRoot,
    kNodes,
    kVertices,
    kWithTrue,
    kWithControls,
    kTrueKnots,
    kConcrols,
    kTrueLines,
    kControls,
    kHostLines,
    kConcrolsNodes,
    kConcrolsVertices,
    kConcrolsKnots,
    kTrueLinesNodes,
    kTrueLinesVertices,
    kTrueLinesKnots,
    kControlsNodes,
    kControlsVertices,
    kHostLinesNodes,
    kHostLinesVertices,
    kGroupCount
};

struct GroupSpec {
    Group parent;
    const char* name;
};

const GroupSpec kTree[kGroupCount] = {
    {kRoot, "MeshPoints"},     {kRoot, "Nodes"},           {kRoot, "Vertices"},       {kRoot, "WithTrueControls"},
    {kRoot, "WithControls"},   {kWithTrue, "Knots"},       {kWithTrue, "Concrols"},   {kWithTrue, "LinesToControls"},
    {kWithControls, "Controls"}, {kWithControls, "LinesToControls"}, {kConcrols, "Nodes"}, {kConcrols, "Vertices"},
    {kConcrols, "Knots"},      {kTrueLines, "Nodes"},      {kTrueLines, "Vertices"},  {kTrueLines, "Knots"},
    {kControls, "Nodes"},      {kControls, "Vertices"},    {kHostLines, "Nodes"},     {kHostLines, "Vertices"},
};

// Empty groups go, leaves first, in this order.
const Group kRemovalOrder[] = {
    kNodes,         kVertices,         kTrueKnots,      kConcrolsNodes,    kConcrolsVertices,
    kConcrolsKnots, kConcrols,         kControlsNodes,  kControlsVertices, kControls,
    kTrueLinesNodes, kTrueLinesVertices, kTrueLinesKnots, kTrueLines,      kHostLinesNodes,
    kHostLinesVertices, kHostLines,    kWithTrue,       kWithControls,     kRoot,
};

struct Tree {
    ArtObject* group[kGroupCount] = {};
    AIArtStyleHandle style[kStyleCount] = {};
};

// A dot and a line per handle of a point: into `dots` and `lines`.
void DrawHandles(const Tree& tree, const Point& point, bool trueControls, ArtObject* dots, ArtObject* lines) {
    for (const Handle& h : point.handles) {
        const Direction* d = h.direction >= 0 ? &kDirections[h.direction] : nullptr;
        const char* label = d ? d->label : nullptr;
        AIArtStyleHandle dotStyle = tree.style[d ? d->dot : kControl];
        AIArtStyleHandle lineStyle = tree.style[d ? d->line : kLineToControl];
        AIRealPoint at = point.at, c = trueControls ? h.trueControl : h.control;
        Check(MakePoint(&c, dots, label, dotStyle));
        Check(MakeSimpleLine(&at, &c, lines, label, lineStyle));
    }
}

// The knots of a run with their two controls: for each knot a dot group and
// a line group named "knot", the knot's own dot in "Knots".
void DrawKnots(const Tree& tree, const KnotRun& run) {
    const Direction& decreasing = kDirections[run.axis == kAIMeshIAxis ? 1 : 3];
    const Direction& increasing = kDirections[run.axis == kAIMeshIAxis ? 0 : 2];
    std::vector<AIRealPoint> p = run.points;
    ArtObject* dots = nullptr;
    ArtObject* lines = nullptr;
    for (size_t n = 2; n + 3 <= p.size(); ++n) {
        switch (n % 3) {
            case 2:  // the control before a knot
                dots = NewOverlayGroup(tree.group[kConcrolsKnots], kPlaceInsideOnBottom, "knot");
                lines = NewOverlayGroup(tree.group[kTrueLinesKnots], kPlaceInsideOnBottom, "knot");
                Check(MakeSimpleLine(&p[n + 1], &p[n], lines, decreasing.label, tree.style[decreasing.line]));
                Check(MakePoint(&p[n], dots, decreasing.label, tree.style[decreasing.dot]));
                break;
            case 0:  // the knot
                Check(MakePoint(&p[n], tree.group[kTrueKnots], "knot", tree.style[kKnotStyle]));
                break;
            default:  // the control after it
                Check(MakeSimpleLine(&p[n - 1], &p[n], lines, increasing.label, tree.style[increasing.line]));
                Check(MakePoint(&p[n], dots, increasing.label, tree.style[increasing.dot]));
                break;
        }
    }
}

bool HasChild(ArtObject* group) {
    ArtObject* child = nullptr;
    Check(sArt->GetArtFirstChild(group, &child));
    return child != nullptr;
}

}  // namespace

int _MakeMeshDotsGroup(ArtObject* mesh) {
    try {
        Tree tree;
        for (int s = 0; s < kStyleCount; ++s) tree.style[s] = FindGraphicStyle(kStyleNames[s]);
        for (const auto& f : kFallbacks)
            if (!tree.style[f[0]]) tree.style[f[0]] = tree.style[f[1]];

        // Everything is read before any art is made.
        AIArtStyleHandle* const style = tree.style;
        const std::vector<Point> points = ReadSelectedPoints(mesh);
        if (points.empty()) return 0;
        bool knotted = false;
        for (const Point& p : points) knotted = knotted || !p.knots.empty();

        CNewArtHold root;
        root.art = NewOverlayGroup(mesh, kPlaceAbove, kTree[kRoot].name);
        tree.group[kRoot] = root.art;
        for (int g = 1; g < kGroupCount; ++g)
            tree.group[g] = NewOverlayGroup(tree.group[kTree[g].parent], kPlaceInsideOnBottom, kTree[g].name);

        // The handles as the host reports them.
        for (const Point& p : points) {
            AIRealPoint at = p.at;
            const char* name = p.name.c_str();
            Check(MakePoint(&at, tree.group[p.node ? kNodes : kVertices], name, style[p.node ? kNodeStyle : kVertexStyle]));
            ArtObject* dots = NewOverlayGroup(tree.group[p.node ? kControlsNodes : kControlsVertices], kPlaceInsideOnBottom, name);
            ArtObject* lines = NewOverlayGroup(tree.group[p.node ? kHostLinesNodes : kHostLinesVertices], kPlaceInsideOnBottom, name);
            DrawHandles(tree, p, false, dots, lines);
        }
        // The controls stored in the segments, and the knots, when a selected
        // segment has knots.
        if (knotted) {
            for (const Point& p : points) {
                const char* name = p.name.c_str();
                ArtObject* dots = NewOverlayGroup(tree.group[p.node ? kConcrolsNodes : kConcrolsVertices], kPlaceInsideOnBottom, name);
                ArtObject* lines = NewOverlayGroup(tree.group[p.node ? kTrueLinesNodes : kTrueLinesVertices], kPlaceInsideOnBottom, name);
                DrawHandles(tree, p, true, dots, lines);
                for (const KnotRun& run : p.knots) DrawKnots(tree, run);
            }
        }

        bool gone[kGroupCount] = {};
        for (Group g : kRemovalOrder) {
            if (HasChild(tree.group[g])) continue;
            Check(sArt->DisposeArt(tree.group[g]));
            gone[g] = true;
        }
        if (gone[kRoot]) {
            root.Keep();
            return 0;
        }
        if (!gone[kWithControls] && !gone[kWithTrue])
            Check(sArt->SetArtUserAttr(tree.group[kWithControls], kArtHidden, kArtHidden));
        root.Keep();
    } catch (...) {
        return 1;
    }
    return 0;
}

int MakeMeshDotsGroup() {
    ForEachSelectedMesh(_MakeMeshDotsGroup);
    return 0;
}
