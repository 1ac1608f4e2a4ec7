// Node colours captured from a raster image, a placed image or a mesh lying
// underneath: what each selected node takes, which nodes end deselected, and
// that the document's art is as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ColorFixture.h"
#include "edit/ColorCapture.h"
#include "host/document/Document.h"
#include "host/io/DocumentIO.h"

namespace {

using qxt::At;
using qxt::sArt;
using qxt::sMesh;
using qxt::sMeshVertexIterator;
using qxt::Labels;

class ColorCaptureTest : public qxt::ColorTest {
protected:
    // A selected image on top of the first layer. Pixel (row, column) of
    // plane k holds pixel(row, column, k).
    ArtObject* Image(std::int16_t type, std::int16_t space, int width, int height, qxh::Matrix m,
                     const std::function<int(int, int, int)>& pixel) {
        ArtObject* art = qxh::makeArt(type);
        art->image.width = width;
        art->image.height = height;
        art->image.colorSpace = space;
        art->image.matrix = m;
        const int planes = art->image.planes();
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                for (int k = 0; k < planes; ++k) art->image.pixels.push_back(std::uint8_t(pixel(r, c, k)));
        EXPECT_TRUE(qxh::placeArt(art, kPlaceAboveAll, nullptr));
        qxh::setSelected(art, true);
        return art;
    }

    // Four by four pixels of half a unit over the 2 x 2 mesh's square
    // [0, 2] x [0, 2]: node (i, j) lies on the corner of pixels, the border
    // nodes on the image's border.
    static qxh::Matrix OverMesh() { return qxh::Matrix{0.5, 0, 0, 0.5, 0, 2}; }
    // Plane k of pixel (r, c) of an RGB picture: 50 c, 50 r, 200.
    static int Rgb(int r, int c, int k) { return k == 0 ? 50 * c : k == 1 ? 50 * r : 200; }

    static HostColor ColorOf(ArtObject* mesh, int i, int j, AIReal* opacity = nullptr) {
        AIMeshVertexIterator v = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &v), kNoErr);
        HostColor c{};
        sMeshVertexIterator->GetColor(v, &c);
        if (opacity) sMeshVertexIterator->GetOpacity(v, opacity);
        sMeshVertexIterator->Release(v);
        return c;
    }

    // Expects three-colour 50 c, 50 r, 200 of pixel (r, c) in node (i, j), opaque.
    void ExpectPixel(ArtObject* mesh, int i, int j, int r, int c) {
        AIReal o = 0;
        const HostColor got = ColorOf(mesh, i, j, &o);
        EXPECT_EQ(got.kind, kHostThreeColor) << i << "," << j;
        EXPECT_EQ(got.c[0], AIReal(float(50 * c) / 255.0f)) << i << "," << j;
        EXPECT_EQ(got.c[1], AIReal(float(50 * r) / 255.0f)) << i << "," << j;
        EXPECT_EQ(got.c[2], AIReal(float(200) / 255.0f)) << i << "," << j;
        EXPECT_EQ(o, 1) << i << "," << j;
    }

    // A selected open path of two anchors, both selected, on top.
    static ArtObject* SelectedPath() {
        ArtObject* path = nullptr;
        EXPECT_EQ(sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path), kNoErr);
        const AIPathSegment s[2] = {{{10, 10}, {10, 10}, {10, 10}, false}, {{20, 10}, {20, 10}, {20, 10}, false}};
        EXPECT_EQ(qx::s::sPath->SetPathSegmentCount(path, 2), kNoErr);
        EXPECT_EQ(qx::s::sPath->SetPathSegments(path, 0, 2, s), kNoErr);
        EXPECT_EQ(sArt->SetArtUserAttr(path, kArtSelected, kArtSelected), kNoErr);
        return path;
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }

    // Expects the document's dump to be `before` but for the nodes selected
    // in it, each painted (and still selected) or deselected with its colour
    // and opacity kept, and the meshes' counts of selected vertices.
    static void ExpectOnlyCapturedNodesChanged(const std::string& before) {
        const std::vector<std::string> was = Lines(before), is = Lines(qxh::dumpDocument());
        ASSERT_EQ(was.size(), is.size());
        for (size_t k = 0; k < was.size(); ++k) {
            if (was[k] == is[k]) continue;
            const std::string& a = was[k];
            const std::string& b = is[k];
            const size_t count = a.find(" selected ");
            if (a.find("grid ") != std::string::npos && a.find(" vertices ") != std::string::npos) {
                EXPECT_EQ(a.substr(0, count), b.substr(0, b.find(" selected "))) << a;
                continue;
            }
            const size_t color = a.find(" color "), smooth = a.find(" smooth");
            if (a.find(" node ") == std::string::npos || a.find(" selected 1 smooth") == std::string::npos ||
                color == std::string::npos || smooth == std::string::npos) {
                ADD_FAILURE() << "line " << k << " was: " << a << "\nis: " << b;
                continue;
            }
            EXPECT_EQ(b.substr(0, color), a.substr(0, color));
            EXPECT_EQ(b.substr(b.find(" smooth")), a.substr(smooth));
            const bool painted = b.find(" selected 1 smooth") != std::string::npos;
            if (!painted) {
                EXPECT_EQ(b.substr(color, b.find(" selected ") - color), a.substr(color, count - color))
                    << "a node deselected is not painted: " << b;
            }
        }
    }

    // The document's art, in paint order, with its type.
    static std::vector<std::pair<ArtObject*, int>> Art() {
        std::vector<std::pair<ArtObject*, int>> out;
        qxh::forEachArt([&](ArtObject* a) { out.emplace_back(a, a->type); });
        return out;
    }
};

TEST_F(ColorCaptureTest, FromAnRgbRasterBorderNodesOutsideAreDeselected) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Image(kRasterArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);
    Select(mesh, Block(0, 2, 0, 2));
    qx::color::CatchFromRaster(0);
    // Only the inner node lies inside; it takes pixel (row 2, column 2).
    ExpectPixel(mesh, 1, 1, 2, 2);
    EXPECT_EQ(Selected(mesh), Labels({"1,1"}));
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            if (i != 1 || j != 1) {
                EXPECT_EQ(Holds(mesh, i, j), std::make_pair(At{i, j}, At{i, j}));
            }
    ExpectClean();
}

TEST_F(ColorCaptureTest, EdgeCorrectionSamplesBorderNodesInside) {
    ArtObject* mesh = PaintedMesh(2, 2);
    // Five by five pixels of half a unit from -0.125: nodes fall inside pixels.
    Image(kRasterArt, kRasterRGBColorSpace, 5, 5, qxh::Matrix{0.5, 0, 0, 0.5, -0.125, 2.125}, Rgb);
    Select(mesh, Block(0, 2, 0, 2));
    qx::color::CatchFromRaster(1);
    // Borders move 0.05 in (u, v), 0.1 units: columns 0, 2, 4 and rows 4, 2, 0.
    const int column[] = {0, 2, 4}, row[] = {4, 2, 0};
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) ExpectPixel(mesh, i, j, row[j], column[i]);
    EXPECT_EQ(Selected(mesh), Block(0, 2, 0, 2));
    ExpectClean();
}

TEST_F(ColorCaptureTest, OnlySelectedNodesTakeAColourAndOnlyTheTopmostImageCounts) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Image(kRasterArt, kRasterGrayColorSpace, 4, 4, OverMesh(), [](int, int, int) { return 0; });
    Image(kRasterArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);  // topmost
    Select(mesh, {"1,1", "0,1"});
    qx::color::CatchFromRaster(1);
    ExpectPixel(mesh, 1, 1, 2, 2);
    ExpectPixel(mesh, 0, 1, 2, 0);
    EXPECT_EQ(ColorOf(mesh, 2, 1).kind, kHostGrayColor);
}

TEST_F(ColorCaptureTest, GrayImagesThroughTheRastersFill) {
    const struct {
        const char* what;
        bool fill;
        HostColor fillColor;
        int pixel;
        HostColor expect;
    } cases[] = {
        {"no fill, white", false, {kHostThreeColor, {1, 0, 0, 0}}, 255, {kHostGrayColor, {0, 0, 0, 0}}},
        {"no fill, black", false, {kHostThreeColor, {1, 0, 0, 0}}, 0, {kHostGrayColor, {1, 0, 0, 0}}},
        {"RGB fill, white", true, {kHostThreeColor, {0.25, 0.5, 1, 0}}, 255, {kHostThreeColor, {1, 1, 1, 0}}},
        {"RGB fill, black", true, {kHostThreeColor, {0.25, 0.5, 1, 0}}, 0, {kHostThreeColor, {0.25, 0.5, 1, 0}}},
        {"CMYK fill, black", true, {kHostFourColor, {0.5, 0.25, 0, 1}}, 0, {kHostFourColor, {0.5, 0.25, 0, 1}}},
        {"CMYK fill, white", true, {kHostFourColor, {0.5, 0.25, 0, 1}}, 255, {kHostFourColor, {0, 0, 0, 0}}},
        {"gray fill", true, {kHostGrayColor, {0.5, 0, 0, 0}}, 0, {kHostGrayColor, {1, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = PaintedMesh(2, 2);
        ArtObject* raster =
            Image(kRasterArt, kRasterGrayColorSpace, 4, 4, OverMesh(), [&](int, int, int) { return c.pixel; });
        raster->style.fill = c.fill;
        raster->style.fillColor.kind = c.fillColor.kind;
        for (int k = 0; k < 4; ++k) raster->style.fillColor.c[size_t(k)] = c.fillColor.c[k];
        Select(mesh, {"1,1"});
        qx::color::CatchFromRaster(0);
        const HostColor got = ColorOf(mesh, 1, 1);
        EXPECT_EQ(got.kind, c.expect.kind);
        const int n = got.kind == kHostGrayColor ? 1 : got.kind == kHostThreeColor ? 3 : 4;
        for (int k = 0; k < n; ++k) EXPECT_NEAR(got.c[k], c.expect.c[k], 1e-6) << k;
        ExpectClean();
    }
}

TEST_F(ColorCaptureTest, AlphaGoesToOpacityAndFourColourToInks) {
    const struct {
        std::int16_t space;
        std::vector<int> bytes;  // planes of every pixel, alpha first
        HostColor expect;
        float opacity;
    } cases[] = {
        {kRasterAlphaRGBColorSpace, {51, 255, 0, 102}, {kHostThreeColor, {1, 0, 0.4f, 0}}, 0.2f},
        {kRasterAlphaGrayColorSpace, {102, 0}, {kHostGrayColor, {1, 0, 0, 0}}, 0.4f},
        {kRasterCMYKColorSpace, {255, 0, 51, 102}, {kHostFourColor, {1, 0, 0.2f, 0.4f}}, 1.0f},
        {kRasterAlphaCMYKColorSpace, {0, 255, 0, 51, 102}, {kHostFourColor, {1, 0, 0.2f, 0.4f}}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        StartSession();
        ArtObject* mesh = PaintedMesh(2, 2);
        Image(kRasterArt, c.space, 4, 4, OverMesh(), [&](int, int, int k) { return c.bytes[size_t(k)]; });
        Select(mesh, {"1,1"});
        qx::color::CatchFromRaster(0);
        AIReal o = 0;
        const HostColor got = ColorOf(mesh, 1, 1, &o);
        EXPECT_EQ(got.kind, c.expect.kind);
        for (int k = 0; k < 4 && got.kind != kHostGrayColor; ++k) EXPECT_FLOAT_EQ(float(got.c[k]), float(c.expect.c[k])) << k;
        if (got.kind == kHostGrayColor) {
            EXPECT_FLOAT_EQ(float(got.c[0]), float(c.expect.c[0]));
        }
        EXPECT_FLOAT_EQ(float(o), c.opacity);
        ExpectClean();
    }
}

// Nodes that an unhandled colour space leaves unpainted are deselected, so
// that the selection shows which nodes took a colour; no pixel is read.
TEST_F(ColorCaptureTest, AnUnhandledColourSpacePaintsNothingAndDeselects) {
    ArtObject* mesh = PaintedMesh(2, 2);
    ArtObject* raster = Image(kRasterArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);
    raster->image.colorSpace = 3;  // no such space: 0 planes, 0 bits
    Select(mesh, {"1,1", "0,0"});
    qxh::watch().clearLog();
    qx::color::CatchFromRaster(0);
    ExpectUnchanged(mesh);
    EXPECT_EQ(Selected(mesh), Labels());
    for (const auto& call : qxh::watch().calls) EXPECT_NE(call.fn, "Raster.GetRasterTile");
    ExpectClean();
}

TEST_F(ColorCaptureTest, ASingularMatrixOrAFailedRecordChangesNothing) {
    const struct {
        const char* what;
        std::function<void(ArtObject*)> spoil;
    } cases[] = {
        {"singular", [](ArtObject* r) { r->image.matrix = qxh::Matrix{1, 2, 2, 4, 0, 0}; }},
        {"record", [](ArtObject*) { qxh::watch().faults.failNth("Raster.GetRasterInfo", 1); }},
        {"matrix", [](ArtObject*) { qxh::watch().faults.failNth("Raster.GetRasterMatrix", 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = PaintedMesh(2, 2);
        c.spoil(Image(kRasterArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb));
        Select(mesh, Block(0, 2, 0, 2));
        qx::color::CatchFromRaster(1);
        qxh::watch().faults.clear();
        ExpectUnchanged(mesh);
        EXPECT_EQ(Selected(mesh), Block(0, 2, 0, 2));
        ExpectClean();
    }
}

TEST_F(ColorCaptureTest, FromAPlacedImageTheArtStaysAsItWas) {
    ArtObject* mesh = PaintedMesh(2, 2);
    ArtObject* other = PaintedMesh(2, 2);
    ArtObject* placed = Image(kPlacedArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);
    Select(mesh, {"1,1", "0,0"});                    // fewer than half
    Labels most = Block(0, 2, 0, 2);
    most.erase("2,2");
    Select(other, most);  // more than half
    const auto before = Art();
    qx::color::CatchFromRaster(0);
    EXPECT_EQ(Art(), before);
    EXPECT_TRUE(placed->selected);
    ExpectPixel(mesh, 1, 1, 2, 2);
    ExpectPixel(other, 1, 1, 2, 2);
    EXPECT_EQ(Selected(mesh), Labels({"1,1"}));  // less the node outside
    EXPECT_EQ(Selected(other), Labels({"1,1"}));
    ExpectClean();
}

// The conversion of the placed image deselects everything; the capture puts
// back the selection of every art in the document, also art it does not
// paint, and a mesh selected as art without a selected point.
TEST_F(ColorCaptureTest, FromAPlacedImageEveryArtKeepsItsSelection) {
    const struct {
        const char* what;
        std::function<void(ArtObject* painted)> build;
    } cases[] = {
        {"a path with both anchors selected", [](ArtObject*) { SelectedPath(); }},
        {"a mesh selected as art, no point selected",
         [this](ArtObject*) { SelectArtOnly(PaintedMesh(2, 2)); }},
        {"most points of the painted mesh selected",
         [this](ArtObject* painted) {
             Labels most = Block(0, 2, 0, 2);
             most.erase("2,2");
             Select(painted, most);
         }},
        {"an unselected path and an unselected mesh",
         [this](ArtObject*) {
             ArtObject* path = SelectedPath();
             ASSERT_EQ(sArt->SetArtUserAttr(path, kArtSelected, 0), kNoErr);
             PaintedMesh(2, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = PaintedMesh(2, 2);
        Select(mesh, {"0,0", "1,1"});
        Image(kPlacedArt, kRasterAlphaRGBColorSpace, 4, 4, OverMesh(), [](int r, int c, int k) { return k ? 50 * k + 10 * r + c : 128; });
        c.build(mesh);
        const std::string before = qxh::dumpDocument();
        ASSERT_EQ(Click(158, 2), kNoErr);  // [Ctrl]: from the image, without edge correction
        EXPECT_NE(qxh::dumpDocument(), before);
        ExpectOnlyCapturedNodesChanged(before);
        ExpectClean();
    }
}

TEST_F(ColorCaptureTest, APlacedImageOfAnotherKindIsIgnored) {
    ArtObject* mesh = PaintedMesh(2, 2);
    ArtObject* placed = Image(kPlacedArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);
    placed->placedKind = 2;
    Select(mesh, {"1,1"});
    const auto before = Art();
    qx::color::CatchFromRaster(0);
    EXPECT_EQ(Art(), before);
    ExpectUnchanged(mesh);
    ExpectClean();
}

// The bottom mesh: node (i, j) three-colour (i / 4, j / 4, 0.5), opacity 0.5.
class SurfaceCaptureTest : public ColorCaptureTest {
protected:
    void Build() {
        surface_ = NewMesh(2, 2);
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) {
                AIMeshVertexIterator v = nullptr;
                ASSERT_EQ(sMesh->GetNode(surface_, i, j, &v), kNoErr);
                const HostColor c = {kHostThreeColor, {AIReal(i / 4.0), AIReal(j / 4.0), AIReal(0.5), 0}};
                sMeshVertexIterator->SetColor(v, &c);
                sMeshVertexIterator->SetOpacity(v, AIReal(0.5));
                sMeshVertexIterator->Release(v);
            }
        Select(surface_, {"0,0"});
        mesh_ = PaintedMesh(3, 3);  // on top, one node further each way
        Select(mesh_, Block(0, 3, 0, 3));
    }
    void ExpectSurface(int i, int j, double x, double y) {
        AIReal o = 0;
        const HostColor got = ColorOf(mesh_, i, j, &o);
        EXPECT_EQ(got.kind, kHostThreeColor) << i << "," << j;
        EXPECT_NEAR(got.c[0], x / 4, 1e-6) << i << "," << j;
        EXPECT_NEAR(got.c[1], y / 4, 1e-6) << i << "," << j;
        EXPECT_NEAR(got.c[2], 0.5, 1e-6) << i << "," << j;
        EXPECT_NEAR(o, 0.5, 1e-6) << i << "," << j;
    }
    ArtObject* surface_ = nullptr;
    ArtObject* mesh_ = nullptr;
};

TEST_F(SurfaceCaptureTest, NodesOnTheSurfaceTakeItsColourTheOthersAreDeselected) {
    Build();
    qx::color::CatchFromMeshSurface(0);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) ExpectSurface(i, j, i, j);
    EXPECT_EQ(Selected(mesh_), Block(0, 2, 0, 2));
    EXPECT_EQ(Holds(mesh_, 3, 1), std::make_pair(At{3, 1}, At{3, 1}));
    EXPECT_EQ(Selected(surface_), Labels({"0,0"}));
    ExpectClean();
}

TEST_F(SurfaceCaptureTest, WithEdgeCorrectionBorderNodesAreSampledInside) {
    Build();
    qx::color::CatchFromMeshSurface(1);
    // Border nodes of the 3 x 3 mesh move 0.05 of its side, 0.15 units.
    ExpectSurface(0, 0, 0.15, 0.15);
    ExpectSurface(1, 0, 1, 0.15);
    ExpectSurface(1, 1, 1, 1);
    ExpectSurface(2, 2, 2, 2);
    EXPECT_EQ(Selected(mesh_), Block(0, 2, 0, 2));  // i or j = 3 lies 2.85 out
    ExpectClean();
}

TEST_F(SurfaceCaptureTest, FewerThanTwoMeshesDoNothing) {
    ArtObject* mesh = PaintedMesh(2, 2);
    Select(mesh, {"1,1"});
    qx::color::CatchFromMeshSurface(0);
    ExpectUnchanged(mesh);
    EXPECT_EQ(Selected(mesh), Labels({"1,1"}));
}

// Button 158 through a click: [] and [Ctrl] from the raster, [Alt] and
// [Ctrl]+[Alt] from the mesh below; the edge correction shows at node (0, 0).
TEST_F(ColorCaptureTest, EveryCellOfTheCaptureButtonPaints) {
    const struct {
        int combination;
        bool fromRaster;
        bool paintsCorner;
    } cells[] = {{0, true, true}, {2, true, false}, {1, false, true}, {3, false, true}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.combination);
        StartSession();
        ArtObject* below = NewMesh(4, 4);  // from -1 to 3 each way: node (0, 0) of the top lies on it
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                AIMeshVertexIterator v = nullptr;
                ASSERT_EQ(sMesh->GetNode(below, i, j, &v), kNoErr);
                const AIRealPoint p = {AIReal(i - 1), AIReal(j - 1)};
                sMeshVertexIterator->SetPoint(v, &p);
                const HostColor red = {kHostThreeColor, {1, 0, 0, 0}};
                sMeshVertexIterator->SetColor(v, &red);
                sMeshVertexIterator->Release(v);
            }
        Image(kRasterArt, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);
        if (!cell.fromRaster) qxh::setSelected(qxh::document().layers.front()->children.front(), false);
        Select(below, {"0,0"});
        ArtObject* mesh = PaintedMesh(2, 2);
        Select(mesh, {"0,0", "1,1"});
        ASSERT_EQ(Click(158, cell.combination), kNoErr);
        const HostColor inner = ColorOf(mesh, 1, 1), corner = ColorOf(mesh, 0, 0);
        EXPECT_EQ(inner.kind, kHostThreeColor);
        EXPECT_NEAR(inner.c[0], cell.fromRaster ? 100.0f / 255.0f : 1.0f, 1e-6);
        EXPECT_EQ(corner.kind, cell.paintsCorner ? kHostThreeColor : kHostGrayColor);
        ExpectClean();
    }
}

// A failure in one painted mesh's work gives that mesh back and the capture
// goes on with the next: two painted meshes from a raster, a placed image
// and a surface below, failed in the first and in the last.
TEST_F(ColorCaptureTest, AFailedMeshIsGivenBackAndTheNextOneIsPainted) {
    const struct {
        const char* what;
        std::int16_t type;
        std::function<int()> run;
    } ops[] = {
        {"raster", kRasterArt, [] { return qx::color::CatchFromRaster(0); }},
        {"placed", kPlacedArt, [] { return qx::color::CatchFromRaster(1); }},
        // Edge correction gives the border nodes colours of their own.
        {"surface", kMeshArt, [] { return qx::color::CatchFromMeshSurface(1); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        ExpectEachMeshItsOwnEdit(
            [&] {
                if (op.type == kMeshArt) Select(PaintedMesh(3, 3), {"0,0"});  // the surface, at the bottom
                else Image(op.type, kRasterRGBColorSpace, 4, 4, OverMesh(), Rgb);
                Select(PaintedMesh(2, 2), {"1,1", "2,1"});
                Select(PaintedMesh(2, 2), {"0,1", "1,1"});
            },
            op.run);
    }
}

// Every host call of each capture failed in turn, on two painted meshes:
// each art object is as before the command or as the clean run left it, and
// a failed write gives its mesh the state before, answered non-zero. Named
// where neither can hold:
// - a failed yes/no or arithmetic answer reads as a normal one (is the node
//   selected, does the point lie on the surface, the point in the image):
//   the node counts as unselected or outside, a third, whole result; a
//   failed "at end" in the walk that records a mesh's points before the
//   conversion ends the record early, and the points after it are not
//   selected again;
// - a refused disposal keeps the raster made from a placed image beside the
//   result;
// - after the conversion of a placed image, which deselects everything, a
//   refused call that puts a selection back leaves that art as the
//   conversion left it: only those calls could undo it.
TEST_F(ColorCaptureTest, EveryFailedHostCallLeavesTheDocumentAsBeforeOrAsTheCleanRunLeftIt) {
    const struct {
        const char* what;
        std::int16_t type;
        std::function<int()> run;
    } ops[] = {
        {"raster", kRasterArt, [] { return qx::color::CatchFromRaster(1); }},
        {"placed", kPlacedArt, [] { return qx::color::CatchFromRaster(0); }},
        {"surface", kMeshArt, [] { return qx::color::CatchFromMeshSurface(1); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        std::vector<std::pair<ArtObject*, int>> art;
        std::string before, clean;
        std::vector<qxh::Call> calls;
        int answer = 0, writes = 0;
        size_t run = 0;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            if (op.type == kMeshArt) {
                                Select(PaintedMesh(3, 3), {"0,0"});
                            } else {
                                Image(op.type, kRasterAlphaRGBColorSpace, 4, 4, OverMesh(),
                                      [](int r, int c, int k) { return 60 * k + 10 * r + c; });
                                SelectedPath();  // art the capture does not paint
                            }
                            Select(PaintedMesh(2, 2), {"0,0", "1,1", "2,1"});
                            Select(PaintedMesh(2, 2), {"1,0", "1,2"});
                            art = Art();
                            before = qxh::dumpDocument();
                        },
                        [&] { answer = op.run(); },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::string dump = qxh::dumpDocument();
                            if (faulted.empty()) {
                                clean = dump;
                                calls = qxh::watch().calls;
                                EXPECT_EQ(answer, 0);
                                EXPECT_NE(clean, before) << "the fixture gives the capture no work";
                                return;
                            }
                            const size_t n = run++;  // the failed call's place in the clean run
                            // Only a refused disposal can leave the made raster.
                            auto after = Art();
                            if (faulted == "Art.DisposeArt" && after.size() == art.size() + 1)
                                after.erase(std::find_if(after.begin(), after.end(), [&](const auto& a) {
                                    return std::find(art.begin(), art.end(), a) == art.end() &&
                                           a.second == kRasterArt;
                                }));
                            EXPECT_EQ(after, art);
                            if (faulted == "MeshVertex.SetColor" || faulted == "MeshVertex.SetOpacity") {
                                ++writes;
                                EXPECT_NE(dump, clean) << "a failed write leaves no mesh as before";
                                EXPECT_TRUE(qxt::EachArtBeforeOrClean(dump, before, clean));
                                EXPECT_NE(answer, 0);
                            }
                            const bool silent = faulted == "MeshSelection.ContainsVertex" || faulted == "Mesh.FindUV" ||
                                                faulted == "MeshVertex.AtEnd" || faulted.rfind("Math.", 0) == 0 ||
                                                faulted == "Art.DisposeArt";
                            if (dump != clean && !silent) {
                                EXPECT_NE(answer, 0) << "a failure answered as success";
                            }
                            if (qxt::EachArtBeforeOrClean(dump, before, clean)) return;
                            auto at = [&](const char* fn) {
                                size_t k = 0;
                                while (k < calls.size() && calls[k].fn != fn) ++k;
                                return k;
                            };
                            const bool putBack = n > at("Placed.ConvertToRaster") && n < at("Raster.GetRasterMatrix");
                            EXPECT_TRUE(silent || putBack)
                                << "an art object is neither as before nor as the clean run left it";
                        });
        EXPECT_GT(writes, 0);
    }
}

}  // namespace
