// The diagnostic overlays on small meshes: the exact group trees and names,
// the anchors, corner flags, colours, widths and caps of their paths, the
// graphic styles found by name with their fallbacks, and a host that fails:
// an overlay is made whole or not at all, and nothing is left open.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MeshLines.h"
#include "edit/HandleOverlay.h"
#include "edit/Overlay.h"

namespace {

using qx::s::sArt;
using qx::s::sMesh;
using qxt::Labels;

typedef std::vector<std::pair<double, double>> Points;

// The overlays name their art through host strings.
class OverlayTest : public qxt::NamingMeshLinesTest {
protected:

    // The first layer of the host document; every test here expects it in the tree as "Layer 1",
    // holding both the meshes and the overlays made over them.
    ArtObject* Layer() { return qxh::document().layers.front(); }

    // The art under `root` as text: names, a group's children in braces,
    // "!" before hidden art, "<mesh>" for a mesh.
    static std::string Tree(const ArtObject* a) {
        // The "!" goes before the name, so a hidden group reads "!WithControls{...}". A mesh
        // prints as "<mesh>" whatever its name, and children are joined by bare commas, so node
        // names such as "0,0" run into their neighbours in the text.
        std::string s = a->hidden ? "!" : "";
        s += a->type == kMeshArt ? "<mesh>" : a->name;
        if (a->type == kGroupArt) {
            s += "{";
            for (size_t k = 0; k < a->children.size(); ++k) s += (k ? "," : "") + Tree(a->children[k]);
            s += "}";
        }
        return s;
    }

    // The child of `group` named `name` (the first one). A missing child
    // ends the test (gtest reports the exception) rather than handing its
    // caller a null to follow.
    static ArtObject* Child(const ArtObject* group, const std::string& name) {
        // The first match wins. In the Ctrl and Alt cases a "J=0" group holds children that are
        // also named "J=0", and a path {"MeshGrid", "I-axis", "J=0"} stops at the outer group.
        for (ArtObject* c : group->children)
            if (c->name == name) return c;
        throw std::runtime_error("no child " + name + " in " + Tree(group));
    }
    // The art at a path of names from `root`; never null.
    static ArtObject* At(const ArtObject* root, const std::vector<std::string>& names) {
        const ArtObject* a = root;
        for (const std::string& n : names) a = Child(a, n);
        // The cast lets tests hold document art through a non-const pointer; the walk itself only
        // reads.
        return const_cast<ArtObject*>(a);
    }

    static Points Anchors(const ArtObject* path) {
        Points out;
        // Only the anchor (h, v) of each segment is kept; control points are checked through
        // segments[k].in and out where a test needs them.
        for (const auto& s : path->segments) out.emplace_back(s.p.h, s.p.v);
        return out;
    }
    static std::string Corners(const ArtObject* path) {
        std::string out;
        // One character per segment in path order, so a three-node open line that is a corner only
        // at its start reads "100".
        for (const auto& s : path->segments) out += s.corner ? '1' : '0';
        return out;
    }

    // An overlay path's look: unfilled, stroked in (r, g, b) three-colour
    // light of `width`, with `cap`; pixel-perfect off.
    static void ExpectStroke(const ArtObject* path, double r, double g, double b, double width, int cap) {
        // ASSERT in a void helper returns from the helper only: the remaining checks on a non-path
        // are skipped, but the calling test goes on.
        ASSERT_EQ(path->type, kPathArt);
        EXPECT_FALSE(path->style.fill);
        EXPECT_TRUE(path->style.stroke);
        EXPECT_EQ(path->style.strokeColor.kind, kHostThreeColor);
        EXPECT_EQ(path->style.strokeColor.c[0], r);
        EXPECT_EQ(path->style.strokeColor.c[1], g);
        EXPECT_EQ(path->style.strokeColor.c[2], b);
        EXPECT_EQ(path->style.strokeWidth, width);
        EXPECT_EQ(path->style.lineCap, cap);
        EXPECT_FALSE(path->pixelPerfect);
    }

    // Width 7 marks a style, so a path that took a style can be told from the plain default width
    // of 1. The document owns the style through the unique_ptr.
    static void AddStyle(const std::string& name) {
        auto style = std::make_unique<qxh::GraphicStyle>();
        style->name = name;
        style->style.strokeWidth = 7;
        qxh::document().styles.push_back(std::move(style));
    }

    // Selects the mesh as a whole through the art attribute, rather than point by point as Select
    // does.
    void SelectWhole(ArtObject* mesh) { ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr); }
};

// ---- grid lines ----------------------------------------------------------------------

TEST_F(OverlayTest, AWholeMeshGivesOnePathPerLine) {
    ArtObject* mesh = NewMesh(2, 1);
    SelectWhole(mesh);
    // A snapshot taken before the overlay, so that removing the overlay can be checked to give
    // back exactly this document.
    const std::string before = qxh::dumpDocument();
    MakeMeshGrid(0, 0);
    // The grid group is placed above its mesh. I-axis holds one line per j (J=0, J=1) and J-axis
    // one line per i (I=0..2) of the 2 x 1 mesh.
    EXPECT_EQ(Tree(Layer()), "Layer 1{MeshGrid{I-axis{J=0,J=1},J-axis{I=0,I=1,I=2}},<mesh>}");
    const ArtObject* j0 = At(Layer(), {"MeshGrid", "I-axis", "J=0"});
    ASSERT_TRUE(j0);
    EXPECT_EQ(Anchors(j0), (Points{{0, 0}, {1, 0}, {2, 0}}));
    // The controls come from the segments' Bezier points.
    EXPECT_EQ(j0->segments[0].in.h, 0);
    // On a straight unit side the controls sit at thirds: node 0 goes out at 1/3, node 1 comes in
    // at 2/3 and goes out at 4/3.
    EXPECT_DOUBLE_EQ(j0->segments[0].out.h, AIReal(1.0 / 3));
    EXPECT_DOUBLE_EQ(j0->segments[1].in.h, AIReal(2.0 / 3));
    EXPECT_DOUBLE_EQ(j0->segments[1].out.h, AIReal(4.0 / 3));
    EXPECT_EQ(j0->segments[2].out.h, 2);
    // Smooth where the in and out controls line up: the middle node and the
    // end, whose out control lies on its anchor.
    EXPECT_EQ(Corners(j0), "100");
    EXPECT_FALSE(j0->closed);
    EXPECT_EQ(j0->graphicStyle, "");
    // Plain grid lines are black, width 1, cap 1.
    ExpectStroke(j0, 0, 0, 0, 1, 1);
    EXPECT_EQ(Anchors(At(Layer(), {"MeshGrid", "J-axis", "I=2"})), (Points{{2, 0}, {2, 1}}));
    ExpectClean();
    // The mesh itself is untouched.
    qxh::disposeArt(Layer()->children.front());
    EXPECT_EQ(qxh::dumpDocument(), before);
}

TEST_F(OverlayTest, BreaksAtNodesAndAfterEachSegment) {
    // Each case gives the two break flags and the grid tree expected for them.
    const struct {
        const char* what;
        int atNodes, afterEach;
        const char* tree;
    } cases[] = {
        {"[]", 0, 0, "MeshGrid{I-axis{J=0,J=1},J-axis{I=0,I=1,I=2}}"},
        {"[Ctrl]", 1, 0, "MeshGrid{I-axis{J=0{J=0,J=0},J=1{J=1,J=1}},J-axis{I=0,I=1,I=2}}"},
        {"[Alt]", 0, 1, "MeshGrid{I-axis{J=0{J=0,J=0,J=0},J=1{J=1,J=1}},J-axis{I=0,I=1,I=2}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The check of exactly two layer children below relies on each case starting in its own
        // session.
        StartSession();
        // 2 x 1; a vertex on the side j = 0 in the first cell.
        ArtObject* mesh = NewMesh(2, 1);
        // The vertex halfway along side j = 0 of cell 0 puts an extra anchor at (0.5, 0). With
        // atNodes, J=0 splits into two node-to-node paths. With afterEach it splits into three, 0
        // to 0.5, 0.5 to 1 and 1 to 2, while J=1 has two. The single-segment J-axis lines stay
        // whole.
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
        SelectWhole(mesh);
        MakeMeshGrid(c.atNodes, c.afterEach);
        ASSERT_EQ(Layer()->children.size(), 2u);
        EXPECT_EQ(Tree(Layer()->children.front()), c.tree);
        if (c.atNodes) {
            // Node to node: the first path runs through the vertex.
            EXPECT_EQ(Anchors(At(Layer(), {"MeshGrid", "I-axis", "J=0"})->children[0]),
                      (Points{{0, 0}, {0.5, 0}, {1, 0}}));
        }
        if (c.afterEach) {
            const ArtObject* line = At(Layer(), {"MeshGrid", "I-axis", "J=0"});
            EXPECT_EQ(Anchors(line->children[0]), (Points{{0, 0}, {0.5, 0}}));
            EXPECT_EQ(Anchors(line->children[1]), (Points{{0.5, 0}, {1, 0}}));
        }
        ExpectClean();
    }
}

// Node 2,0 is left unselected, so segments 1-2 and 2-3 lack a selected end. J=0 then falls into
// the path 0 to 1 and the path 3 to 4. No J-axis group is made, because no vertical segment has
// both ends selected.
TEST_F(OverlayTest, AnUnselectedVertexCutsALineAndKnotsBecomeAnchors) {
    ArtObject* mesh = NewMesh(4, 1);
    AddKnots(mesh, 3, 0, kAIMeshIAxis, 2);
    Bend(mesh, 3, 0, kAIMeshIAxis, 0.25);
    Select(mesh, {"0,0", "1,0", "3,0", "4,0"});
    MakeMeshGrid(0, 0);
    EXPECT_EQ(Tree(Layer()->children.front()), "MeshGrid{I-axis{J=0{J=0,J=0}}}");
    const ArtObject* line = At(Layer(), {"MeshGrid", "I-axis", "J=0"});
    EXPECT_EQ(Anchors(line->children[0]), (Points{{0, 0}, {1, 0}}));
    const ArtObject* knotted = line->children[1];
    ASSERT_EQ(knotted->segments.size(), 4u);  // the two knots inside
    // The read line lists anchor, out control, in control, anchor and so on. For the segment with
    // two knots, that gives anchors at indices 0, 3, 6 and 9 of 10 points, with controls at 3m - 1
    // and 3m + 1.
    const qxt::LineRead read = ReadLine(mesh, 3, 0, kAIMeshIAxis);
    for (size_t m = 0; m < 4; ++m) {
        EXPECT_EQ(knotted->segments[m].p.h, read.points[3 * m].first);
        EXPECT_EQ(knotted->segments[m].p.v, read.points[3 * m].second);
        // The first anchor has no in control in the read points and the last has no out control,
        // so only the inner sides are compared.
        if (m > 0) {
            EXPECT_EQ(knotted->segments[m].in.v, read.points[3 * m - 1].second);
        }
        if (m < 3) {
            EXPECT_EQ(knotted->segments[m].out.v, read.points[3 * m + 1].second);
        }
    }
    ExpectClean();
}

TEST_F(OverlayTest, GridPathsTakeTheirAxisStyleOrTheCommonOne) {
    const struct {
        std::vector<std::string> styles;
        const char *underI, *underJ;
    } cases[] = {
        {{}, "", ""},
        {{"[QX][Axis]"}, "[QX][Axis]", "[QX][Axis]"},
        {{"[QX][Axis][J]"}, "", "[QX][Axis][J]"},
        {{"[QX][Axis][I]", "[QX][Axis]"}, "[QX][Axis][I]", "[QX][Axis]"},
        {{"[QX][Axis][I]", "[QX][Axis][J]", "[QX][Axis]"}, "[QX][Axis][I]", "[QX][Axis][J]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.styles.size() << " styles, " << c.underI << " " << c.underJ);
        StartSession();
        for (const auto& s : c.styles) AddStyle(s);
        SelectWhole(NewMesh(1, 1));
        MakeMeshGrid(0, 0);
        for (const char* line : {"J=0", "J=1"}) {
            const ArtObject* p = At(Layer(), {"MeshGrid", "I-axis", line});
            EXPECT_EQ(p->graphicStyle, c.underI);
            // Width 7 can only come from AddStyle, so it proves the style was applied and not just
            // named; unstyled lines keep width 1.
            EXPECT_EQ(p->style.strokeWidth, *c.underI ? 7 : 1);
        }
        for (const char* line : {"I=0", "I=1"}) EXPECT_EQ(At(Layer(), {"MeshGrid", "J-axis", line})->graphicStyle, c.underJ);
        // Lookups by name only find styles; the count shows none was created for a missing name.
        EXPECT_EQ(qxh::document().styles.size(), c.styles.size());  // none made
        ExpectClean();
    }
}

// A lookup that answers an error finds no style: a host may well answer one
// for a name it does not know. Every overlay is drawn all the same, each
// mark with its plain stroke, exactly as in a document without the styles.
TEST_F(OverlayTest, AFailingStyleLookupDrawsTheOverlaysUnstyled) {
    // The same two-cell mesh is built twice per case: once to record the plain output without
    // styles, then again with every style present but each lookup failing.
    const auto build = [&] {
        // 2 x 1: a vertex and, after it, a knotted segment between selected points.
        ArtObject* mesh = NewMesh(2, 1);
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 1, 1);
        Select(mesh, {"0,0", "0,0+I", "1,0", "1,1"});
    };
    // As the other tests here show, command 131 draws the grid with combinations 0 to 2 and the
    // handle overlay with 3, and command 132 draws axes and corner nodes.
    for (int id : {131, 132})
        for (int combination = 0; combination < 4; ++combination) {
            SCOPED_TRACE(testing::Message() << id << " combination " << combination);
            StartSession();
            build();
            const std::string before = qxh::dumpDocument();
            Click(id, combination);
            const std::string plain = qxh::dumpDocument();
            // Each command and combination must actually draw something on this mesh, or the later
            // equality would prove nothing.
            EXPECT_NE(plain, before);

            StartSession();
            build();
            for (const char* name : {"[QX][Axis]", "[QX][Node]", "[QX][Vertex]", "[QX][Knot]", "[QX][Control]",
                                     "[QX][LineToControl]"})
                AddStyle(name);
            // failAlways makes every call to the lookup fail for the whole click, not just the
            // first.
            qxh::watch().faults.failAlways("ArtStyle.GetArtStyleByName");
            Click(id, combination);
            qxh::watch().faults.clear();
            ExpectClean();
            // The plain run had no styles in the document, so they are removed before the dumps
            // are compared on art alone.
            qxh::document().styles.clear();
            EXPECT_EQ(qxh::dumpDocument(), plain);
        }
}

TEST_F(OverlayTest, NothingSelectedLeavesNothing) {
    ArtObject* mesh = NewMesh(2, 2);
    // The art flag alone gives no selected segment and no selected node, so it yields no overlay.
    mesh->selected = true;  // selected as art, but no point of it
    ArtObject* other = NewMesh(1, 1);
    Select(other, {"0,0"});  // a lone node: no segment with both ends selected
    const std::string before = qxh::dumpDocument();
    // Grid and axis drawing need selected segments or a wholly selected mesh; neither mesh has
    // one, so combinations 0 to 2 change nothing.
    for (int c : {0, 1, 2}) {
        EXPECT_EQ(Click(131, c), kNoErr);
        EXPECT_EQ(qxh::dumpDocument(), before);
    }
    EXPECT_EQ(Click(131, 3), kNoErr);
    // The handle overlay draws the lone node of the other mesh only.
    EXPECT_EQ(Tree(Layer()), "Layer 1{MeshPoints{Nodes{0,0},WithControls{Controls{Nodes{0,0{+I,+J}}},"
                             "LinesToControls{Nodes{0,0{+I,+J}}}}},<mesh>,<mesh>}");
    ExpectClean();
}

// Meshes made later sit higher. Each overlay is placed directly above its own mesh, giving
// grid(high), high, grid(low), low.
TEST_F(OverlayTest, EachSelectedMeshGetsItsOwnOverlayAboveIt) {
    ArtObject* low = NewMesh(1, 1);
    ArtObject* high = NewMesh(2, 1);
    SelectWhole(low);
    SelectWhole(high);
    EXPECT_EQ(Click(131, 0), kNoErr);
    ASSERT_EQ(Layer()->children.size(), 4u);
    EXPECT_EQ(Layer()->children[1], high);
    EXPECT_EQ(Layer()->children[3], low);
    // The 2 x 1 mesh has three J-axis lines, while the 1 x 1 mesh has two.
    EXPECT_EQ(Tree(Layer()->children[0]), "MeshGrid{I-axis{J=0,J=1},J-axis{I=0,I=1,I=2}}");
    EXPECT_EQ(Tree(Layer()->children[2]), "MeshGrid{I-axis{J=0,J=1},J-axis{I=0,I=1}}");
    ExpectClean();
}

// ---- axes and corner nodes -------------------------------------------------------------

TEST_F(OverlayTest, AxesAndCornerNodesByModifier) {
    const struct {
        // Combinations 0 and 3 draw both parts, 1 only the corner squares and 2 only the axes.
        int combination;
        const char* tree;
    } cases[] = {
        {0, "Coords{I-axis,J-axis},Corner Nodes{0,0,5,0,0,2,5,2},<mesh>"},
        {1, "Corner Nodes{0,0,5,0,0,2,5,2},<mesh>"},
        {2, "Coords{I-axis,J-axis},<mesh>"},
        {3, "Coords{I-axis,J-axis},Corner Nodes{0,0,5,0,0,2,5,2},<mesh>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combination);
        StartSession();
        SelectWhole(NewMesh(5, 2));
        EXPECT_EQ(Click(132, c.combination), kNoErr);
        EXPECT_EQ(Tree(Layer()), std::string("Layer 1{") + c.tree + "}");
        if (c.combination != 1) {
            // ceil(5 / 2) = 3 nodes along I, ceil(2 / 2) = 1 along J.
            const ArtObject* i = At(Layer(), {"Coords", "I-axis"});
            EXPECT_EQ(Anchors(i), (Points{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
            EXPECT_EQ(Corners(i), "1111");
            ExpectStroke(i, 1, 0, 0, 3, 1);
            const ArtObject* j = At(Layer(), {"Coords", "J-axis"});
            EXPECT_EQ(Anchors(j), (Points{{0, 0}, {0, 1}}));
            EXPECT_EQ(Corners(j), "11");
            ExpectStroke(j, 0, 0, 1, 3, 1);
            EXPECT_EQ(j->graphicStyle, "");
        }
        if (c.combination != 2) {
            const ArtObject* sq = At(Layer(), {"Corner Nodes", "5,2"});
            // The square around corner node 5,2 spans 1 to 9 by -2 to 6, a half-side of 4. It is
            // closed and wound from (-, -) through (-, +), (+, +) to (+, -).
            EXPECT_EQ(Anchors(sq), (Points{{1, -2}, {1, 6}, {9, 6}, {9, -2}}));
            EXPECT_EQ(Corners(sq), "1111");
            EXPECT_TRUE(sq->closed);
            ExpectStroke(sq, 0, 0, 0, 1, 0);
            // The controls lie on their anchors, so the sides are straight.
            EXPECT_EQ(sq->segments[0].in.h, 1);
            EXPECT_EQ(sq->segments[0].out.v, -2);
        }
        ExpectClean();
    }
}

TEST_F(OverlayTest, AOneCellMeshHasWholeSidesAsAxes) {
    // With only the common axis style present, the axes and squares still come out with no style
    // name.
    AddStyle("[QX][Axis]");  // the axes and squares take no style
    SelectWhole(NewMesh(1, 1));
    MakeMeshCornerNodesAndCoords(0);
    EXPECT_EQ(Tree(Layer()), "Layer 1{Coords{I-axis,J-axis},Corner Nodes{0,0,1,0,0,1,1,1},<mesh>}");
    EXPECT_EQ(Anchors(At(Layer(), {"Coords", "I-axis"})), (Points{{0, 0}, {1, 0}}));
    EXPECT_EQ(Anchors(At(Layer(), {"Coords", "J-axis"})), (Points{{0, 0}, {0, 1}}));
    for (const ArtObject* sq : At(Layer(), {"Corner Nodes"})->children) EXPECT_EQ(sq->graphicStyle, "");
    const std::string made = qxh::dumpDocument();
    // Mode 3 matches neither part, so the dump stays the same.
    MakeMeshCornerNodesAndCoords(3);  // no such mode: nothing
    EXPECT_EQ(qxh::dumpDocument(), made);
    ExpectClean();
}

// ---- the handle overlay --------------------------------------------------------------------

TEST_F(OverlayTest, NodesWithTheirHandles) {
    ArtObject* mesh = NewMesh(2, 1);
    SelectWhole(mesh);
    EXPECT_EQ(Click(131, 3), kNoErr);
    // The nodes are listed j row by j row. Each node shows only the handles pointing into the
    // mesh: a corner node has two, an edge node three.
    const char* nodes = "0,0,1,0,2,0,0,1,1,1,2,1";
    const std::string perNode = "0,0{+I,+J},1,0{-I,+I,+J},2,0{-I,+J},0,1{-J,+I},1,1{-I,-J,+I},2,1{-I,-J}";
    EXPECT_EQ(Tree(Layer()), std::string("Layer 1{MeshPoints{Nodes{") + nodes + "},WithControls{Controls{Nodes{" +
                                 perNode + "}},LinesToControls{Nodes{" + perNode + "}}}},<mesh>}");
    const ArtObject* dot = At(Layer(), {"MeshPoints", "Nodes", "1,0"});
    EXPECT_EQ(Anchors(dot), (Points{{1, 0}}));
    ExpectStroke(dot, 0, 0, 0, 1, 0);
    const ArtObject* handle = At(Layer(), {"MeshPoints", "WithControls", "Controls", "Nodes", "1,0", "+J"});
    // The +J handle of node 1,0 lies a third of the way up the unit side, at (1, 1/3).
    EXPECT_DOUBLE_EQ(handle->segments[0].p.v, AIReal(1.0 / 3));
    EXPECT_EQ(handle->segments[0].p.h, 1);
    const ArtObject* line = At(Layer(), {"MeshPoints", "WithControls", "LinesToControls", "Nodes", "1,0", "-I"});
    EXPECT_EQ(line->segments[0].p.h, 1);
    // The line to the -I control runs from the node at (1, 0) to (2/3, 0), a straight two-point
    // path with corners at both ends.
    EXPECT_DOUBLE_EQ(line->segments[1].p.h, AIReal(2.0 / 3));
    EXPECT_EQ(Corners(line), "11");
    ExpectClean();
}

TEST_F(OverlayTest, AVertexBetweenNodesIsAQxVertex) {
    ArtObject* mesh = NewMesh(1, 1);
    MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
    // The vertex is selected by its name "0,0+I". It appears under Vertices as qxVertex, with its
    // two handles along I.
    Select(mesh, {"0,0+I", "1,1"});
    MakeMeshDotsGroup();
    EXPECT_EQ(Tree(Layer()->children.front()),
              "MeshPoints{Nodes{1,1},Vertices{qxVertex},WithControls{Controls{Nodes{1,1{-I,-J}},Vertices{qxVertex{-I,+I}}},"
              "LinesToControls{Nodes{1,1{-I,-J}},Vertices{qxVertex{-I,+I}}}}}");
    ExpectClean();
}

TEST_F(OverlayTest, ASelectedKnottedSegmentShowsTheTrueControlsAndHidesTheHostHandles) {
    ArtObject* mesh = NewMesh(1, 1);
    AddKnots(mesh, 0, 0, kAIMeshIAxis, 2);
    Bend(mesh, 0, 0, kAIMeshIAxis, 0.3);
    Select(mesh, {"0,0", "1,0"});
    MakeMeshDotsGroup();
    // A selected knotted segment adds WithTrueControls with the knots, true controls and their
    // lines. The host's own handles stay under WithControls, which is marked hidden with "!".
    const std::string nodes = "Nodes{0,0{+I,+J},1,0{-I,+J}}";
    const std::string knots = "Knots{knot{-I,+I},knot{-I,+I}}";
    EXPECT_EQ(Tree(Layer()->children.front()),
              "MeshPoints{Nodes{0,0,1,0},WithTrueControls{Knots{knot,knot},Concrols{" + nodes + "," + knots +
                  "},LinesToControls{" + nodes + "," + knots + "}},!WithControls{Controls{" + nodes +
                  "},LinesToControls{" + nodes + "}}}");
    // Two knots make three segments, so anchors fall at 0, 3, 6 and 9 and the knots at 3 and 6.
    const qxt::LineRead read = ReadLine(mesh, 0, 0, kAIMeshIAxis);  // 10 points
    ASSERT_EQ(read.points.size(), 10u);
    const ArtObject* root = Layer()->children.front();
    const ArtObject* knotDots = At(root, {"WithTrueControls", "Knots"});
    EXPECT_EQ(Anchors(knotDots->children[0]), (Points{read.points[3]}));
    EXPECT_EQ(Anchors(knotDots->children[1]), (Points{read.points[6]}));
    // The second knot, at index 6, has its controls at 5 and 7.
    const ArtObject* second = At(root, {"WithTrueControls", "Concrols", "Knots"})->children[1];
    EXPECT_EQ(Anchors(second->children[0]), (Points{read.points[5]}));
    EXPECT_EQ(Anchors(second->children[1]), (Points{read.points[7]}));
    const ArtObject* lines = At(root, {"WithTrueControls", "LinesToControls", "Knots"})->children[0];
    // Each knot gets two lines, to its in control (index 2) and to its out control (index 4).
    EXPECT_EQ(Anchors(lines->children[0]), (Points{read.points[3], read.points[2]}));  // knot to its control
    EXPECT_EQ(Anchors(lines->children[1]), (Points{read.points[3], read.points[4]}));
    // The true controls of a node: point 1 of each of its segments.
    const ArtObject* trueDot = At(root, {"WithTrueControls", "Concrols", "Nodes", "0,0", "+I"});
    EXPECT_EQ(Anchors(trueDot), (Points{read.points[1]}));
    ExpectClean();
}

TEST_F(OverlayTest, AKnottedSegmentWithAnUnselectedEndShowsNoKnots) {
    ArtObject* mesh = NewMesh(1, 1);
    AddKnots(mesh, 0, 0, kAIMeshIAxis, 2);
    // With only one end selected, no knots or true controls are drawn and WithControls is not
    // hidden.
    Select(mesh, {"0,0"});
    MakeMeshDotsGroup();
    EXPECT_EQ(Tree(Layer()->children.front()),
              "MeshPoints{Nodes{0,0},WithControls{Controls{Nodes{0,0{+I,+J}}},LinesToControls{Nodes{0,0{+I,+J}}}}}");
    ExpectClean();
}

TEST_F(OverlayTest, HandleStylesFallBackToTheCoarserName) {
    // Handle styles go from most to least specific, axis and sign first, then axis, then the bare
    // name. Case 3 shows [QX][Control][J] reaching -J but not +I.
    const struct {
        std::vector<std::string> styles;
        const char *plusI, *minusJ, *lineI, *node;
    } cases[] = {
        {{}, "", "", "", ""},
        {{"[QX][Control]"}, "[QX][Control]", "[QX][Control]", "", ""},
        {{"[QX][Control][J]"}, "", "[QX][Control][J]", "", ""},
        {{"[QX][Control][I][+]", "[QX][Control]", "[QX][LineToControl][I]", "[QX][Node]"},
         "[QX][Control][I][+]", "[QX][Control]", "[QX][LineToControl][I]", "[QX][Node]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.styles.size());
        StartSession();
        for (const auto& s : c.styles) AddStyle(s);
        ArtObject* mesh = NewMesh(1, 1);
        Select(mesh, {"0,1"});  // handles -J and +I
        MakeMeshDotsGroup();
        const ArtObject* root = Layer()->children.front();
        EXPECT_EQ(At(root, {"WithControls", "Controls", "Nodes", "0,1", "+I"})->graphicStyle, c.plusI);
        EXPECT_EQ(At(root, {"WithControls", "Controls", "Nodes", "0,1", "-J"})->graphicStyle, c.minusJ);
        EXPECT_EQ(At(root, {"WithControls", "LinesToControls", "Nodes", "0,1", "+I"})->graphicStyle, c.lineI);
        EXPECT_EQ(At(root, {"WithControls", "LinesToControls", "Nodes", "0,1", "-J"})->graphicStyle, "");
        EXPECT_EQ(At(root, {"Nodes", "0,1"})->graphicStyle, c.node);
        ExpectClean();
    }
}

// ---- marks ---------------------------------------------------------------------------------

TEST_F(OverlayTest, MarksWithoutAGroupGoAboveAllArt) {
    NewMesh(1, 1);
    AIRealPoint a{1, 2}, b{3, 4};
    // With no group given, marks go to the top of the layer, so the later mark sits above the
    // earlier line. The line takes colour (0.5, 0.25, 1), width 2 and cap 0.
    EXPECT_EQ(MakeLine(&a, &b, nullptr, "line", nullptr, AIReal(0.5), AIReal(0.25), 1, 2), kNoErr);
    EXPECT_EQ(MakeSquareMark(10, 20, 3, "mark", nullptr), kNoErr);
    EXPECT_EQ(Tree(Layer()), "Layer 1{mark,line,<mesh>}");
    const ArtObject* line = Layer()->children[1];
    EXPECT_EQ(Anchors(line), (Points{{1, 2}, {3, 4}}));
    ExpectStroke(line, 0.5, 0.25, 1, 2, 0);
    const ArtObject* mark = Layer()->children[0];
    // A square mark at (10, 20) with half-side 3 runs from (+, +) through (+, -) and (-, -) to (-,
    // +).
    EXPECT_EQ(Anchors(mark), (Points{{13, 23}, {13, 17}, {7, 17}, {7, 23}}));
    EXPECT_TRUE(mark->closed);
    ExpectStroke(mark, 0, 0, 0, 1, 0);
    EXPECT_EQ(MakeNodeName(12, 0), "12,0");
    EXPECT_EQ(MakeAxisName(1, 2), "J=2");
    EXPECT_EQ(MakeAxisName(0, 10), "I=10");
    ExpectClean();
}

TEST_F(OverlayTest, AMarkThatFailsTakesItsPathAwayAndSaysSo) {
    NewMesh(1, 1);
    const std::string before = qxh::dumpDocument();
    for (const char* fn : {"Path.SetPathSegments", "PathStyle.SetPathStyle", "Art.SetArtName", "ArtStyle.SetArtStyle"}) {
        SCOPED_TRACE(fn);
        AddStyle("s");
        // failNth fails the first call to each host function in turn. MakePoint must then return
        // the injected error and leave no path behind.
        qxh::watch().faults.failNth(fn, 1);
        AIRealPoint p{1, 1};
        EXPECT_EQ(MakePoint(&p, nullptr, "dot", qxh::document().styles.back()->handle()), kFaultInjectedErr);
        qxh::watch().faults.clear();
        // The style is added and removed on each pass, so the dump compares art alone against the
        // snapshot.
        qxh::document().styles.clear();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

// ---- failures ---------------------------------------------------------------------------

TEST_F(OverlayTest, EveryFailedHostCallMakesTheWholeOverlayOrNothing) {
    const struct {
        const char* what;
        std::function<void()> run;
    } ops[] = {
        {"MakeMeshGrid(0, 0)", [] { MakeMeshGrid(0, 0); }},
        {"MakeMeshGrid(1, 0)", [] { MakeMeshGrid(1, 0); }},
        {"MakeMeshGrid(0, 1)", [] { MakeMeshGrid(0, 1); }},
        {"MakeMeshCornerNodesAndCoords(0)", [] { MakeMeshCornerNodesAndCoords(0); }},
        {"MakeMeshDotsGroup()", [] { MakeMeshDotsGroup(); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        std::string before, clean;
        // FaultSweep is given a reset, a setup, the operation and a check. The check receives the
        // name of the faulted call, which is empty for the run without a fault.
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            AddStyle("[QX][Axis]");
                            AddStyle("[QX][Control]");
                            // 2 x 1: a vertex and, after it, a knotted
                            // segment between selected points.
                            ArtObject* mesh = NewMesh(2, 1);
                            MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
                            AddKnots(mesh, 0, 0, kAIMeshIAxis, 1, 1);
                            Select(mesh, {"0,0", "0,0+I", "1,0", "1,1"});
                            before = qxh::dumpDocument();
                        },
                        op.run,
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            // A failed lookup draws the overlay unstyled, as
                            // AFailingStyleLookupDrawsTheOverlaysUnstyled shows.
                            if (faulted == "ArtStyle.GetArtStyleByName") return;
                            const std::string now = qxh::dumpDocument();
                            // The run without a fault records the full overlay as `clean`.
                            if (faulted.empty()) {
                                clean = now;
                                EXPECT_NE(now, before);
                            }
                            // Calls that qxt::AnswersDirectly names are left out of the
                            // all-or-nothing check.
                            if (qxt::AnswersDirectly(faulted)) return;
                            // Any other fault must leave the document either exactly as before or
                            // with the whole overlay.
                            EXPECT_TRUE(now == before || now == clean) << now;
                        });
    }
}

}  // namespace
