// The brush mesh grid: the exact group a mesh becomes, the mesh that comes
// back from it, the structures the reader refuses, the colours patches give,
// the keep variants, and every host failure in either direction leaving the
// user's art as it was.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "MeshLines.h"
#include "construct/BrushGrid.h"

namespace {

using qx::s::sArt;
using qx::s::sBlendStyle;
using qx::s::sMesh;
using qx::s::sMeshVertexIterator;
using qx::s::sPath;
using qx::s::sPathStyle;
using qxt::Rgb;

typedef std::pair<double, double> Pt;

// Points the host computes (new grid lines) to within what a 32-bit real
// carries.
void ExpectNear(const std::vector<Pt>& got, const std::vector<Pt>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].first, want[k].first, 1e-5) << k;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-5) << k;
    }
}

// The grid names its root through a host string.
class BrushGridTest : public qxt::NamingMeshLinesTest {
public:
    // Walks from the first child through its siblings until none is left, giving the children in
    // the host's list order.
    std::vector<ArtObject*> Children(ArtObject* group) {
        std::vector<ArtObject*> out;
        ArtObject* child = nullptr;
        EXPECT_EQ(sArt->GetArtFirstChild(group, &child), kNoErr);
        while (child) {
            out.push_back(child);
            // A failed sibling read is reported, and the walk goes on with whatever value child
            // then holds.
            if (sArt->GetArtSibling(child, &child) != kNoErr) ADD_FAILURE() << "sibling";
        }
        return out;
    }
    // Records the parent before a command disposes of the art, so the layer can still be listed
    // afterwards.
    ArtObject* Layer(ArtObject* art) {
        ArtObject* parent = nullptr;
        EXPECT_EQ(sArt->GetArtParent(art, &parent), kNoErr);
        return parent;
    }
    ai::int16 Type(ArtObject* art) {
        ai::int16 type = 0;
        EXPECT_EQ(sArt->GetArtType(art, &type), kNoErr);
        return type;
    }
    std::vector<AIPathSegment> Anchors(ArtObject* path) {
        ai::int16 n = 0;
        EXPECT_EQ(sPath->GetPathSegmentCount(path, &n), kNoErr);
        // A zero or negative count gives an empty vector and skips the segment read.
        std::vector<AIPathSegment> s(size_t(n > 0 ? n : 0));
        if (n > 0) {
            EXPECT_EQ(sPath->GetPathSegments(path, 0, n, s.data()), kNoErr);
        }
        return s;
    }
    std::vector<Pt> AnchorPoints(ArtObject* path) {
        std::vector<Pt> out;
        for (const AIPathSegment& s : Anchors(path)) out.emplace_back(s.p.h, s.p.v);
        return out;
    }
    HostPathStyle Style(ArtObject* path) {
        HostPathStyle style{};
        EXPECT_EQ(sPathStyle->GetPathStyle(path, &style), kNoErr);
        return style;
    }
    bool Closed(ArtObject* path) {
        AIBoolean closed = 0;
        EXPECT_EQ(sPath->GetPathClosed(path, &closed), kNoErr);
        return closed != 0;
    }
    bool Selected(ArtObject* art) {
        ai::int32 attr = 0;
        EXPECT_EQ(sArt->GetArtUserAttr(art, kArtSelected, &attr), kNoErr);
        return (attr & kArtSelected) != 0;
    }
    void SelectArt(ArtObject* art, bool on) {
        ASSERT_EQ(sArt->SetArtUserAttr(art, kArtSelected, on ? kArtSelected : 0), kNoErr);
    }
    // A 2 x 2 mesh with knots and curved handles on several lines, its own
    // colour and opacity at every node, art opacity and a blending mode.
    ArtObject* CurvedMesh() {
        ArtObject* mesh = NewMesh(2, 2);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 2);
        AddKnots(mesh, 1, 1, kAIMeshJAxis, 1);
        AddKnots(mesh, 0, 2, kAIMeshIAxis, 1, 1);
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.25);
        Bend(mesh, 1, 0, kAIMeshJAxis, -0.125);
        Bend(mesh, 0, 1, kAIMeshIAxis, 0.375);
        Bend(mesh, 0, 0, kAIMeshJAxis, 0.0625);
        for (ai::int32 j = 0; j <= 2; ++j)
            for (ai::int32 i = 0; i <= 2; ++i)
                Paint(mesh, std::to_string(i) + "," + std::to_string(j), Rgb(0.125 * i, 0.25 * j, 0.5),
                      AIReal(1 - 0.125 * (i + 3 * j) / 2));
        EXPECT_EQ(sBlendStyle->SetOpacity(mesh, AIReal(0.75)), kNoErr);
        EXPECT_EQ(sBlendStyle->SetBlendingMode(mesh, 3), kNoErr);
        SelectArt(mesh, true);
        return mesh;
    }

    // Checks the grid made from an I x J mesh with nodes at (i, j) and no
    // knots: every group, path, anchor, style and opacity.
    void ExpectStraightGrid(ArtObject* root, ai::int32 I, ai::int32 J, const std::vector<HostColor>& colors,
                            const std::vector<AIReal>& opacities) {
        const std::vector<ArtObject*> parts = Children(root);
        ASSERT_EQ(parts.size(), 5u);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Type(parts[size_t(k)]), kGroupArt) << k;
        EXPECT_TRUE(qxh::isSelected(root));
        // The counters: copies of the first patch, invisible.
        for (int k = 0; k < 2; ++k) {
            const std::vector<ArtObject*> counter = Children(parts[size_t(k)]);
            EXPECT_EQ(counter.size(), size_t(k ? J : I));
            for (ArtObject* c : counter) {
                EXPECT_FALSE(c->pixelPerfect);
                EXPECT_EQ(sBlendStyle->GetOpacity(c), 0);
                EXPECT_EQ(AnchorPoints(c), AnchorPoints(Children(parts[3])[0]));
            }
        }
        // One open black path per node-to-node run, in the host's walk order.
        std::vector<std::pair<Pt, Pt>> runs;
        // All I-direction runs row by row, then all J-direction runs column by column: a 1 x 1
        // mesh gives four runs and a 3 x 2 mesh gives 3 * 3 + 4 * 2 = 17.
        for (ai::int32 j = 0; j <= J; ++j)
            for (ai::int32 i = 0; i < I; ++i) runs.push_back({Pt(i, j), Pt(i + 1, j)});
        for (ai::int32 i = 0; i <= I; ++i)
            for (ai::int32 j = 0; j < J; ++j) runs.push_back({Pt(i, j), Pt(i, j + 1)});
        const std::vector<ArtObject*> segments = Children(parts[2]);
        ASSERT_EQ(segments.size(), runs.size());
        for (size_t k = 0; k < runs.size(); ++k) {
            SCOPED_TRACE(k);
            const std::vector<AIPathSegment> a = Anchors(segments[k]);
            ASSERT_EQ(a.size(), 2u);
            EXPECT_EQ(Pt(a[0].p.h, a[0].p.v), runs[k].first);
            EXPECT_EQ(Pt(a[1].p.h, a[1].p.v), runs[k].second);
            // Handles at thirds; none before the first anchor or after the last.
            EXPECT_EQ(Pt(a[0].in.h, a[0].in.v), runs[k].first);
            EXPECT_EQ(Pt(a[1].out.h, a[1].out.v), runs[k].second);
            // For run (0, 0) to (1, 0), the first out handle sits at (1/3, 0).
            EXPECT_NEAR(a[0].out.h, (2 * runs[k].first.first + runs[k].second.first) / 3, 1e-6);
            EXPECT_NEAR(a[0].out.v, (2 * runs[k].first.second + runs[k].second.second) / 3, 1e-6);
            EXPECT_TRUE(a[0].corner && a[1].corner);
            EXPECT_FALSE(Closed(segments[k]));
            EXPECT_FALSE(segments[k]->pixelPerfect);
            const HostPathStyle s = Style(segments[k]);
            EXPECT_FALSE(s.fillPaint);
            EXPECT_TRUE(s.strokePaint);
            EXPECT_EQ(s.strokeColor.kind, kHostThreeColor);
            // The components summing to zero means black.
            EXPECT_EQ(s.strokeColor.c[0] + s.strokeColor.c[1] + s.strokeColor.c[2], 0);
            EXPECT_EQ(s.strokeWidth, AIReal(0.5));
            EXPECT_EQ(s.lineCap, 1);
            EXPECT_EQ(sBlendStyle->GetOpacity(segments[k]), 1);
        }
        // One patch per node, j outer: the part of the mesh within half a
        // cell of the node, with a knot where a grid line of the mesh
        // crosses its side.
        const std::vector<ArtObject*> patches = Children(parts[3]);
        // One patch per node: 4 for a 1 x 1 mesh, 12 for a 3 x 2 mesh.
        ASSERT_EQ(patches.size(), size_t((I + 1) * (J + 1)));
        for (ai::int32 j = 0; j <= J; ++j)
            for (ai::int32 i = 0; i <= I; ++i) {
                SCOPED_TRACE(testing::Message() << "patch " << i << "," << j);
                const size_t k = size_t(j * (I + 1) + i);
                // The extent is clipped to the mesh bounds: for I = 3, node 0 spans 0 to 0.5, node
                // 2 spans 1.5 to 2.5, and node 3 spans 2.5 to 3.
                const double x0 = i ? i - 0.5 : 0, x1 = i < I ? i + 0.5 : I;
                const double y0 = j ? j - 0.5 : 0, y1 = j < J ? j + 0.5 : J;
                // The anchors go round the patch from (x0, y0) and add a midpoint only where the
                // node is interior on that axis. In a 3 x 2 mesh, interior node 1,1 gets eight
                // anchors and a corner node gets four.
                std::vector<Pt> expected{{x0, y0}};
                if (i > 0 && i < I) expected.push_back({i, y0});
                expected.push_back({x1, y0});
                if (j > 0 && j < J) expected.push_back({x1, j});
                expected.push_back({x1, y1});
                if (i > 0 && i < I) expected.push_back({i, y1});
                expected.push_back({x0, y1});
                if (j > 0 && j < J) expected.push_back({x0, j});
                ExpectNear(AnchorPoints(patches[k]), expected);
                EXPECT_TRUE(Closed(patches[k]));
                EXPECT_FALSE(patches[k]->pixelPerfect);
                const HostPathStyle s = Style(patches[k]);
                EXPECT_TRUE(s.fillPaint);
                EXPECT_FALSE(s.strokePaint);
                // Colours are compared through their look text at opacity 1, so that only the
                // colour is checked here.
                EXPECT_EQ(qxt::LookText(s.fillColor, 1), qxt::LookText(colors[k], 1));
                EXPECT_EQ(sBlendStyle->GetOpacity(patches[k]), opacities[k]);
                for (const AIPathSegment& a : Anchors(patches[k])) EXPECT_TRUE(a.corner);
            }
        // The invisible rectangle on the mesh's bounds.
        EXPECT_EQ(Type(parts[4]), kPathArt);
        // The rectangle's anchors start at (0, J) and run round to (0, 0), each with its handles
        // retracted onto the anchor.
        EXPECT_EQ(AnchorPoints(parts[4]), (std::vector<Pt>{{0, J}, {I, J}, {I, 0}, {0, 0}}));
        for (const AIPathSegment& a : Anchors(parts[4])) {
            EXPECT_EQ(Pt(a.in.h, a.in.v), Pt(a.p.h, a.p.v));
            EXPECT_EQ(Pt(a.out.h, a.out.v), Pt(a.p.h, a.p.v));
        }
        EXPECT_TRUE(Closed(parts[4]));
        EXPECT_FALSE(parts[4]->pixelPerfect);
        EXPECT_FALSE(Style(parts[4]).fillPaint);
        EXPECT_FALSE(Style(parts[4]).strokePaint);
    }

    void CheckWriterOn(ai::int32 I, ai::int32 J) {
        ArtObject* mesh = NewMesh(I, J);
        std::vector<HostColor> colors;
        std::vector<AIReal> opacities;
        for (ai::int32 j = 0; j <= J; ++j)
            for (ai::int32 i = 0; i <= I; ++i) {
                // Colour (0.25 i, 0.5 j, 0.125) and opacity 0.5 + 0.0625 (i + j): node 3,2 of a 3
                // x 2 mesh gets 0.8125.
                colors.push_back(Rgb(0.25 * i, 0.5 * j, 0.125));
                opacities.push_back(AIReal(0.5 + 0.0625 * (i + j)));
                Paint(mesh, std::to_string(i) + "," + std::to_string(j), colors.back(), opacities.back());
            }
        ASSERT_EQ(sBlendStyle->SetOpacity(mesh, AIReal(0.625)), kNoErr);
        ASSERT_EQ(sBlendStyle->SetBlendingMode(mesh, 2), kNoErr);
        SelectArt(mesh, true);
        ArtObject* layer = Layer(mesh);
        // Useless check-box states: the grid carries colour and opacity all the same.
        CColorOpacity::sm_bUseColor = 0;
        CColorOpacity::sm_bUseOpacity = 0;
        // Keep 0 disposes of the source, which is why no mesh may be left.
        MakeMeshGridForBrush(0);
        ExpectClean();
        EXPECT_TRUE(Meshes().empty());
        const std::vector<ArtObject*> top = Children(layer);
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(Type(top[0]), kGroupArt);
        // The mesh's art opacity and blending mode are carried over to the grid's root group.
        EXPECT_EQ(sBlendStyle->GetOpacity(top[0]), AIReal(0.625));
        EXPECT_EQ(sBlendStyle->GetBlendingMode(top[0]), 2);
        ExpectStraightGrid(top[0], I, J, colors, opacities);
        // The root's name appears in the document dump.
        EXPECT_NE(qxh::dumpDocument().find("MeshGrid"), std::string::npos);
    }
};

TEST_F(BrushGridTest, AOneByOneMeshBecomesItsExactGrid) { CheckWriterOn(1, 1); }

TEST_F(BrushGridTest, AThreeByTwoMeshBecomesItsExactGrid) { CheckWriterOn(3, 2); }

TEST_F(BrushGridTest, ACurvedMeshWithKnotsComesBackFromItsGrid) {
    ArtObject* mesh = CurvedMesh();
    // The lines are read before the round trip, so the mesh rebuilt from the grid can be compared
    // with them.
    const std::vector<qxt::LineRead> before = ReadAllLines(mesh);
    ArtObject* layer = Layer(mesh);
    MakeMeshGridForBrush(0);
    ExpectClean();
    ASSERT_TRUE(Meshes().empty());
    ASSERT_EQ(Children(layer).size(), 1u);
    // Every path of the grid is selected, so the grid is, and its four
    // groups follow it in the host's list: once the grid is gone none of
    // them may be reached (ExpectClean: no call on disposed art).
    MakeMeshFromBrushGrid(0);
    ExpectClean();
    const std::vector<ArtObject*> top = Children(layer);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(Type(top[0]), kMeshArt);
    ExpectSound(top[0]);
    EXPECT_TRUE(Selected(top[0]));
    EXPECT_EQ(ReadAllLines(top[0]), before);
    EXPECT_EQ(sBlendStyle->GetOpacity(top[0]), AIReal(0.75));
    EXPECT_EQ(sBlendStyle->GetBlendingMode(top[0]), 3);
}

TEST_F(BrushGridTest, AVertexBetweenNodesBecomesAnAnchorAndComesBackAsAKnot) {
    ArtObject* mesh = NewMesh(1, 1);
    MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
    Bend(mesh, 0, 0, kAIMeshIAxis, 0.25);
    SelectArt(mesh, true);
    const std::vector<qxt::LineRead> before = ReadAllLines(mesh);
    ASSERT_EQ(before[0].kinds, "NVN");
    AIRealPoint vertex{};
    {
        AIMeshVertexIterator v = nullptr;
        ASSERT_EQ(sMesh->GetNode(mesh, 0, 0, &v), kNoErr);
        ASSERT_EQ(sMeshVertexIterator->NextI(v), kNoErr);
        ASSERT_EQ(sMeshVertexIterator->GetPoint(v, &vertex), kNoErr);
        sMeshVertexIterator->Release(v);
    }
    ArtObject* layer = Layer(mesh);
    MakeMeshGridForBrush(0);
    ExpectClean();
    ArtObject* root = Children(layer).at(0);
    ASSERT_EQ(Type(root), kGroupArt);
    const std::vector<ArtObject*> segments = Children(Children(root).at(2));
    ASSERT_EQ(segments.size(), 4u);
    const std::vector<AIPathSegment> a = Anchors(segments[0]);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(Pt(a[1].p.h, a[1].p.v), Pt(vertex.h, vertex.v));
    MakeMeshFromBrushGrid(0);
    ExpectClean();
    ASSERT_EQ(Meshes().size(), 1u);
    const std::vector<qxt::LineRead> after = ReadAllLines(Meshes()[0]);
    ASSERT_EQ(after.size(), before.size());
    // The vertex returns as a knot at the same point, and every other line comes back exactly.
    EXPECT_EQ(after[0].kinds, "NKN");
    EXPECT_EQ(after[0].points, before[0].points);
    for (size_t k = 1; k < after.size(); ++k) EXPECT_EQ(after[k], before[k]) << k;
}

// [Alt] (with or without [Ctrl]) keeps the source below the result,
// deselected; [] and [Ctrl] dispose of it.
TEST_F(BrushGridTest, AltKeepsTheSourceInEitherDirection) {
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(combination);
        StartSession();
        // Bit 0 of the combination is Alt, so combinations 1 and 3 keep the source.
        const bool keep = (combination & 1) != 0;
        ArtObject* mesh = CurvedMesh();
        const std::vector<qxt::LineRead> lines = ReadAllLines(mesh);
        ArtObject* layer = Layer(mesh);
        Click(142, combination);
        ExpectClean();
        std::vector<ArtObject*> top = Children(layer);
        // A kept source follows the result in the layer's list, so it is the second child.
        ASSERT_EQ(top.size(), keep ? 2u : 1u);
        EXPECT_EQ(Type(top[0]), kGroupArt);
        EXPECT_TRUE(qxh::isSelected(top[0]));
        if (keep) {
            EXPECT_EQ(top[1], mesh);
            EXPECT_FALSE(Selected(mesh));
            EXPECT_EQ(ReadAllLines(mesh), lines);
            // Makes sure that the reverse click works on the grid alone, even if the check above
            // fails.
            SelectArt(mesh, false);
        }
        ArtObject* grid = top[0];
        Click(143, combination);
        ExpectClean();
        top = Children(layer);
        // When kept: the new mesh, the kept grid, and the original mesh below them.
        ASSERT_EQ(top.size(), keep ? 3u : 1u);
        EXPECT_EQ(Type(top[0]), kMeshArt);
        EXPECT_TRUE(Selected(top[0]));
        if (keep) {
            EXPECT_EQ(top[1], grid);
            EXPECT_FALSE(Selected(grid));
            EXPECT_FALSE(qxh::isSelected(grid));
        }
        EXPECT_EQ(ReadAllLines(top[0]), lines);
    }
}

// A 1 x 1 grid kept beside its mesh, with its parts to edit.
class BrushGridReadTest : public BrushGridTest {
public:
    ArtObject* root = nullptr;
    std::vector<ArtObject*> parts;
    ArtObject* source = nullptr;

    // Keep 1 leaves the source mesh in place; the grid comes first among the layer's children.
    void MakeGrid(ai::int32 I = 1, ai::int32 J = 1) {
        source = NewMesh(I, J);
        SelectArt(source, true);
        MakeMeshGridForBrush(1);
        root = Children(Layer(source)).at(0);
        ASSERT_EQ(Type(root), kGroupArt);
        parts = Children(root);
        ASSERT_EQ(parts.size(), 5u);
    }
    // Each anchor k sits at (k, 0) with its handles retracted and corner set; with zero anchors
    // the path is left empty.
    ArtObject* NewPath(ai::int16 order, ArtObject* ref, int anchors = 2) {
        ArtObject* path = nullptr;
        EXPECT_EQ(sArt->NewArt(kPathArt, order, ref, &path), kNoErr);
        std::vector<AIPathSegment> s;
        for (int k = 0; k < anchors; ++k) {
            const AIRealPoint p{AIReal(k), 0};
            s.push_back(AIPathSegment{p, p, p, 1});
        }
        if (anchors) {
            EXPECT_EQ(sPath->SetPathSegmentCount(path, ai::int16(anchors)), kNoErr);
            EXPECT_EQ(sPath->SetPathSegments(path, 0, ai::int16(anchors), s.data()), kNoErr);
        }
        return path;
    }
    ArtObject* NewGroup(ai::int16 order, ArtObject* ref) {
        ArtObject* group = nullptr;
        EXPECT_EQ(sArt->NewArt(kGroupArt, order, ref, &group), kNoErr);
        return group;
    }
};

TEST_F(BrushGridReadTest, AMalformedGroupIsSkippedWithoutAChange) {
    const std::vector<std::pair<const char*, std::function<void(BrushGridReadTest&)>>> cases = {
        {"a segment path too many", [](BrushGridReadTest& t) { t.NewPath(kPlaceInsideOnBottom, t.parts[2]); }},
        {"a patch too few", [](BrushGridReadTest& t) { sArt->DisposeArt(t.Children(t.parts[3]).back()); }},
        {"a sixth child", [](BrushGridReadTest& t) { t.NewPath(kPlaceInsideOnBottom, t.root); }},
        {"a group as fifth child",
         [](BrushGridReadTest& t) {
             sArt->DisposeArt(t.parts[4]);
             t.NewPath(kPlaceInsideOnBottom, t.NewGroup(kPlaceInsideOnBottom, t.root));
         }},
        {"a segment path of one anchor",
         [](BrushGridReadTest& t) { sPath->SetPathSegmentCount(t.Children(t.parts[2])[1], 1); }},
        {"a segment path of no anchors",
         [](BrushGridReadTest& t) { sPath->SetPathSegmentCount(t.Children(t.parts[2])[3], 0); }},
        {"a group inside a counter",
         [](BrushGridReadTest& t) { t.NewPath(kPlaceInsideOnBottom, t.NewGroup(kPlaceInsideOnBottom, t.parts[0])); }},
        {"an empty counter", [](BrushGridReadTest& t) { sArt->DisposeArt(t.Children(t.parts[1])[0]); }},
        {"a path in place of the segment group",
         [](BrushGridReadTest& t) {
             t.NewPath(kPlaceAbove, t.parts[2]);
             sArt->DisposeArt(t.parts[2]);
         }},
        {"a mesh in place of the patch group",
         [](BrushGridReadTest& t) {
             ArtObject* mesh = nullptr;
             sArt->NewArt(kMeshArt, kPlaceAbove, t.parts[3], &mesh);
             sMesh->InitCartesian(mesh, 1, 1);
             sArt->DisposeArt(t.parts[3]);
         }},
        {"only three children",
         [](BrushGridReadTest& t) {
             sArt->DisposeArt(t.parts[4]);
             sArt->DisposeArt(t.parts[3]);
         }},
        {"a mesh among the segment paths",
         [](BrushGridReadTest& t) {
             ArtObject* mesh = nullptr;
             sArt->NewArt(kMeshArt, kPlaceInsideOnBottom, t.parts[2], &mesh);
             sMesh->InitCartesian(mesh, 1, 1);
             sArt->DisposeArt(t.Children(t.parts[2])[0]);
         }},
        {"a second column counted", [](BrushGridReadTest& t) { t.NewPath(kPlaceInsideOnBottom, t.parts[0]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        StartSession();
        MakeGrid();
        // Only the grid root is selected, so the reader works on that grid alone.
        SelectArt(source, false);
        c.second(*this);
        SelectArt(root, true);
        // The snapshot is taken after the corruption, so it is the damaged grid that must stay
        // unchanged.
        const std::string before = qxh::dumpDocument();
        MakeMeshFromBrushGrid(0);
        ExpectClean();
        EXPECT_EQ(qxh::dumpDocument(), before);
    }
}

TEST_F(BrushGridReadTest, ASinglePathStandsForACounterOfOne) {
    for (int counter = 0; counter < 2; ++counter) {
        SCOPED_TRACE(counter);
        StartSession();
        // The counter under test has one entry: I = 1 for counter 0, and J = 1 for counter 1.
        MakeGrid(counter ? 2 : 1, counter ? 1 : 2);
        SelectArt(source, false);
        // A lone four-anchor path placed above the counter group takes the group's slot once the
        // group is disposed.
        NewPath(kPlaceAbove, parts[size_t(counter)], 4);
        ASSERT_EQ(sArt->DisposeArt(parts[size_t(counter)]), kNoErr);
        // No bounds rectangle either: the reader does not need it.
        ASSERT_EQ(sArt->DisposeArt(parts[4]), kNoErr);
        SelectArt(root, true);
        MakeMeshFromBrushGrid(0);
        ExpectClean();
        // The new mesh and the source kept by MakeGrid; the new one comes first in the list.
        ASSERT_EQ(Meshes().size(), 2u);
        ArtObject* made = Meshes()[0];
        ai::int32 I = 0, J = 0;
        ASSERT_EQ(sMesh->GetSize(made, &I, &J), kNoErr);
        EXPECT_EQ(I, counter ? 2 : 1);
        EXPECT_EQ(J, counter ? 1 : 2);
        EXPECT_EQ(ReadAllLines(made), ReadAllLines(source));
        // Keep 0 disposes of the grid after reading it.
        EXPECT_FALSE(qxh::isLive(root));
    }
}

// A patch gives its node its fill colour when filled (stroke or not), its
// stroke colour when only stroked, and single-precision 0.8 grey otherwise.
TEST_F(BrushGridReadTest, PatchColoursComeFromFillStrokeOrNeither) {
    MakeGrid();
    SelectArt(source, false);
    const std::vector<ArtObject*> patches = Children(parts[3]);
    struct Paint {
        bool fill, stroke;
        HostColor expected;
    };
    const HostColor fill = Rgb(0.25, 0.5, 0.75), stroke = HostColor{kHostFourColor, {0.1f, 0.2f, 0.3f, 0.4f}};
    // Grey is the float nearest 0.8, widened to AIReal.
    const AIReal grey = static_cast<float>(0.8);
    const Paint paints[4] = {{true, false, fill},
                             {false, true, stroke},
                             {false, false, Rgb(grey, grey, grey)},
                             {true, true, fill}};
    for (size_t k = 0; k < 4; ++k) {
        HostPathStyle style = Style(patches[k]);
        style.fillPaint = paints[k].fill;
        style.fillColor = fill;
        style.strokePaint = paints[k].stroke;
        style.strokeColor = stroke;
        ASSERT_EQ(sPathStyle->SetPathStyle(patches[k], &style), kNoErr);
        // The opacities are 0.25, 0.5, 0.75 and 1; patch k maps to the node in at[k] in the
        // j-outer order.
        ASSERT_EQ(sBlendStyle->SetOpacity(patches[k], AIReal(0.25 * double(k + 1))), kNoErr);
    }
    SelectArt(root, true);
    // Keep 1 leaves the grid, and the source is still there, so the made mesh must be told apart
    // from it.
    MakeMeshFromBrushGrid(1);
    ExpectClean();
    ArtObject* made = Meshes().at(0);
    ASSERT_NE(made, source);
    const ai::int32 at[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(NodeLook(made, at[k][0], at[k][1]),
                  qxt::LookText(paints[k].expected, AIReal(0.25 * double(k + 1))))
            << k;
}

// Calls whose failure the operations cannot see: an opacity or blending-mode
// read answers the value itself, with no code, and 0 when it fails.
bool UnseenFailure(const std::string& fn) {
    return fn == "BlendStyle.GetOpacity" || fn == "BlendStyle.GetBlendingMode";
}

// The shared smooth test reads angles, closeness and segment indices through
// calls that answer directly: a failed one steers a flag, and the mesh built
// from the grid then differs from the clean one in its smooth flags alone.
// (A size or node it cannot read is answered, and the mesh is not kept.)
bool SteersASmoothFlag(const std::string& fn) {
    // rfind at position 0 tests for the "Math." prefix.
    return fn.rfind("Math.", 0) == 0 || fn == "MeshVertex.GetSegmentIndex";
}
std::string WithoutSmoothFlags(const std::string& dump) {
    // Removes " smooth" together with any spaces, 0s and 1s after it, so two dumps can be compared
    // apart from their smooth flags.
    return std::regex_replace(dump, std::regex(" smooth[ 01]*"), "");
}

// Every host call of either direction failed in turn: the user's mesh or
// grid is there unchanged and nothing else is (or the whole result stands,
// as the clean run made it), nothing open, nothing misused.
TEST_F(BrushGridTest, EveryFailedHostCallLeavesTheSourceAsItWas) {
    struct Direction {
        const char* what;
        bool fromGrid;
        int keep;
    };
    for (const Direction d : {Direction{"to grid", false, 0}, Direction{"to grid, kept", false, 1},
                              Direction{"to mesh", true, 0}, Direction{"to mesh, kept", true, 1}}) {
        SCOPED_TRACE(d.what);
        std::string before, cleanResult;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            ArtObject* mesh = NewMesh(2, 1);
                            // The mesh carries a vertex between nodes, a knot, a bend and a
                            // painted node, so each conversion goes through every kind of host
                            // call it makes.
                            MakeBetween(mesh, qxt::Between{1, 0, kAIMeshJAxis});
                            AddKnots(mesh, 0, 1, kAIMeshIAxis, 1);
                            Bend(mesh, 0, 0, kAIMeshIAxis, 0.25);
                            Paint(mesh, "1,1", Rgb(0.5, 0.25, 1), AIReal(0.5));
                            SelectArt(mesh, true);
                            if (d.fromGrid) {
                                MakeMeshGridForBrush(0);
                                ASSERT_TRUE(Meshes().empty());
                            }
                            before = qxh::dumpDocument();
                        },
                        [&] {
                            if (d.fromGrid)
                                MakeMeshFromBrushGrid(d.keep);
                            else
                                MakeMeshGridForBrush(d.keep);
                        },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::string now = qxh::dumpDocument();
                            // An empty name marks the run with no fault; its dump is stored as the
                            // clean result for the faulted runs.
                            if (faulted.empty()) {
                                cleanResult = now;
                                EXPECT_NE(now, before);
                                return;
                            }
                            // A faulted run may leave the document as before, or exactly as the
                            // clean run made it.
                            if (now == before || now == cleanResult) return;
                            if (d.fromGrid && SteersASmoothFlag(faulted) &&
                                WithoutSmoothFlags(now) == WithoutSmoothFlags(cleanResult))
                                return;
                            // Anything else is allowed only for a failure the operation cannot
                            // see. Even then the mesh count must match: one mesh after a read, or
                            // when the source is kept, and none after an unkept conversion to a
                            // grid.
                            EXPECT_TRUE(UnseenFailure(faulted)) << "neither as before nor as made cleanly";
                            EXPECT_EQ(Meshes().size(), d.fromGrid || d.keep ? 1u : 0u);
                        });
    }
}

}  // namespace
