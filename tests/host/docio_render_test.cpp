// Pictures of the document: known shapes give known pixel colours.
#include <cairo.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "docio_support.h"
#include "host/mesh/MeshEval.h"
#include "host/io/Render.h"

using namespace docio;

namespace {

struct Rgb {
    int r, g, b;
    bool near(const Rgb& o, int tol) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kCyan{0, 255, 255}, kMagenta{255, 0, 255};

struct Picture : DocIOTest {
    cairo_surface_t* png = nullptr;
    qxh::PageRect page;
    double scale = 1;

    void TearDown() override {
        if (png) cairo_surface_destroy(png);
        DocIOTest::TearDown();
    }

    // Renders the document and keeps the picture for `at`.
    void render(double s = 1) {
        scale = s;
        page = qxh::pictureExtent();
        std::string file = (dir / "doc.png").string(), error;
        ASSERT_TRUE(qxh::renderPNG(file, &error, s)) << error;
        if (png) cairo_surface_destroy(png);
        png = cairo_image_surface_create_from_png(file.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    }
    int width() const { return cairo_image_surface_get_width(png); }
    int height() const { return cairo_image_surface_get_height(png); }

    // The pixel under a document point.
    Rgb at(double x, double y) const {
        int px = int((x - page.left) * scale), py = int((page.top - y) * scale);
        EXPECT_TRUE(px >= 0 && py >= 0 && px < width() && py < height()) << x << ", " << y;
        const unsigned char* row = cairo_image_surface_get_data(png) + py * cairo_image_surface_get_stride(png);
        std::uint32_t v;
        std::memcpy(&v, row + px * 4, 4);
        return Rgb{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
    }

    // A filled rectangle without stroke.
    static ArtObject* fill(ArtObject* parent, double l, double b, double r, double t, const qxh::Color& c) {
        ArtObject* p = rect(parent, l, b, r, t);
        p->style.fillColor = c;
        p->style.stroke = false;
        return p;
    }
};

#define EXPECT_PIXEL(x, y, colour) EXPECT_TRUE(at(x, y).near(colour, 0)) << at(x, y) << " at " << x << ", " << y
#define EXPECT_PIXEL_NEAR(x, y, colour) EXPECT_TRUE(at(x, y).near(colour, 1)) << at(x, y) << " at " << x << ", " << y

TEST_F(Picture, PageIsTheVisibleArtWithAMargin) {
    fill(layer(), 0, 0, 100, 50, rgb(1, 0, 0));
    fill(layer(), 500, 500, 600, 600, rgb(0, 1, 0))->hidden = true;
    qxh::PageRect p = qxh::pictureExtent();
    EXPECT_EQ(p.left, -5);
    EXPECT_EQ(p.top, 55);
    EXPECT_EQ(p.right, 105);
    EXPECT_EQ(p.bottom, -5);
    render(2);
    EXPECT_EQ(width(), 220);
    EXPECT_EQ(height(), 120);
}

TEST_F(Picture, NothingVisibleGivesABlankPage) {
    fill(layer(), 0, 0, 10, 10, rgb(1, 0, 0))->hidden = true;
    render();
    EXPECT_EQ(width(), 100);
    EXPECT_EQ(height(), 100);
    EXPECT_PIXEL(5, 5, kWhite);
}

TEST_F(Picture, PathsAreFilledByStyleInPaintOrder) {
    ArtObject* top = layer();
    ArtObject* bottom = qxh::makeLayer("under");
    fill(bottom, 0, 0, 100, 50, rgb(0, 1, 0));  // covered by the layer above
    fill(top, 0, 0, 100, 50, rgb(1, 0, 0));     // bottom of its layer
    ArtObject* hidden = fill(top, 0, 0, 100, 50, gray(1));
    hidden->hidden = true;
    qxh::placeArt(hidden, kPlaceAboveAll, nullptr);  // topmost, but hidden
    ArtObject* group = add(kGroupArt, top);
    qxh::placeArt(group, kPlaceAboveAll, nullptr);
    fill(group, 10, 10, 30, 40, cmyk(1, 0, 0, 0));
    fill(group, 60, 10, 90, 40, gray(1));
    fill(group, 70, 20, 80, 30, gray(0));  // below the black one in the group
    render(2);
    EXPECT_PIXEL(50, 25, kRed);
    EXPECT_PIXEL(20, 25, kCyan);
    EXPECT_PIXEL(75, 25, kBlack);
    EXPECT_PIXEL(65, 15, kBlack);
    EXPECT_PIXEL(-2, -2, kWhite);  // margin
    EXPECT_PIXEL(102, 52, kWhite);
}

TEST_F(Picture, ColoursConvertToThreeColour) {
    const struct {
        qxh::Color colour;
        Rgb screen;
    } cases[] = {
        {gray(0), kWhite},
        {gray(1), kBlack},
        {gray(0.5), {128, 128, 128}},
        {rgb(0, 0, 1), kBlue},
        {cmyk(0, 1, 0, 0), kMagenta},
        {cmyk(0.5, 0, 0, 0.5), {0, 128, 128}},  // ink sums clamp at 1
        {cmyk(0.25, 0.25, 0.25, 0.75), kBlack},
    };
    double x = 0;
    for (const auto& c : cases) {
        fill(layer(), x, 0, x + 10, 10, c.colour);
        x += 10;
    }
    render();
    x = 0;
    for (const auto& c : cases) {
        EXPECT_PIXEL_NEAR(x + 5, 5, c.screen);
        x += 10;
    }
}

TEST_F(Picture, OpacityAppliesOnceToAWholeGroup) {
    fill(layer(), 0, 0, 10, 10, rgb(1, 0, 0))->opacity = 0.5;
    fill(layer(), 20, 0, 30, 10, rgb(1, 0, 0))->opacity = 0;
    ArtObject* group = add(kGroupArt, layer());
    group->opacity = 0.5;
    fill(group, 40, 0, 50, 10, rgb(0, 0, 1));  // on top of the red one within the group
    fill(group, 40, 0, 60, 10, rgb(1, 0, 0));
    render();
    EXPECT_PIXEL_NEAR(5, 5, (Rgb{255, 128, 128}));
    EXPECT_PIXEL(25, 5, kWhite);
    EXPECT_PIXEL_NEAR(45, 5, (Rgb{128, 128, 255}));  // no red shows through the blue
    EXPECT_PIXEL_NEAR(55, 5, (Rgb{255, 128, 128}));
}

TEST_F(Picture, StrokesFollowWidthAndColour) {
    ArtObject* line = add(kPathArt, layer());
    for (double x : {0.0, 100.0}) {
        qxh::PathSegment s;
        s.p = s.in = s.out = {x, 0};
        line->segments.push_back(s);
    }
    line->style.fill = false;
    line->style.strokeColor = rgb(0, 0, 1);
    line->style.strokeWidth = 4;
    ArtObject* box = rect(layer(), 20, 20, 40, 40);  // default style: white fill, black 1-wide stroke
    box->style.strokeWidth = 2;
    render();
    EXPECT_PIXEL(50, -0.5, kBlue);
    EXPECT_PIXEL(50, 1.5, kBlue);
    EXPECT_PIXEL(50, 3.5, kWhite);
    EXPECT_PIXEL(20.5, 30, kBlack);
    EXPECT_PIXEL(30, 39.5, kBlack);
    EXPECT_PIXEL(30, 30, kWhite);
}

TEST_F(Picture, CompoundPathFillsEvenOddInItsFirstMembersStyle) {
    ArtObject* compound = add(kCompoundPathArt, layer());
    ArtObject* outer = fill(compound, 0, 0, 30, 30, rgb(0, 1, 0));
    fill(compound, 10, 10, 20, 20, rgb(1, 0, 0));
    (void)outer;
    render();
    EXPECT_PIXEL(5, 5, kGreen);
    EXPECT_PIXEL(15, 15, kWhite);
}

TEST_F(Picture, ImagesAreDrawnThroughTheirMatrix) {
    // Image space runs x right and y = -row: row 0 lands on top.
    ArtObject* raster = add(kRasterArt, layer());
    raster->image.width = 2;
    raster->image.height = 2;
    raster->image.colorSpace = kRasterRGBColorSpace;
    raster->image.pixels = {255, 0, 0, 0, 255, 0, /* row 1 */ 0, 0, 255, 0, 0, 0};
    raster->image.matrix = qxh::Matrix{10, 0, 0, 10, 0, 20};
    ArtObject* placed = add(kPlacedArt, layer());
    placed->image.width = 2;
    placed->image.height = 1;
    placed->image.colorSpace = kRasterCMYKColorSpace;  // ink
    placed->image.pixels = {0, 255, 0, 0, 0, 0, 0, 255};
    placed->image.matrix = qxh::Matrix{10, 0, 0, 10, 30, 10};
    ArtObject* alpha = add(kRasterArt, layer());
    alpha->image.width = 2;
    alpha->image.height = 1;
    alpha->image.colorSpace = kRasterAlphaRGBColorSpace;  // alpha first
    alpha->image.pixels = {0, 255, 0, 0, 255, 0, 0, 255};
    alpha->image.matrix = qxh::Matrix{10, 0, 0, 10, 60, 10};
    ArtObject* flipped = add(kRasterArt, layer());
    flipped->image.width = 1;
    flipped->image.height = 2;
    flipped->image.colorSpace = kRasterGrayColorSpace;  // light: 0 is black
    flipped->image.pixels = {0, 255};
    flipped->image.matrix = qxh::Matrix{10, 0, 0, -10, 90, 0};  // mirrored: row 0 at the bottom
    render();
    EXPECT_PIXEL(5, 15, kRed);
    EXPECT_PIXEL(15, 15, kGreen);
    EXPECT_PIXEL(5, 5, kBlue);
    EXPECT_PIXEL(15, 5, kBlack);
    EXPECT_PIXEL(35, 5, kMagenta);
    EXPECT_PIXEL(45, 5, kBlack);
    EXPECT_PIXEL(65, 5, kWhite);  // transparent
    EXPECT_PIXEL(75, 5, kBlue);
    EXPECT_PIXEL(95, 5, kBlack);
    EXPECT_PIXEL(95, 15, kWhite);
}

TEST_F(Picture, SvgHoldsThePaths) {
    fill(layer(), 0, 0, 100, 50, rgb(1, 0, 0));
    std::string file = (dir / "doc.svg").string(), error;
    ASSERT_TRUE(qxh::renderSVG(file, &error)) << error;
    std::string svg = readText(file);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos);
    EXPECT_NE(svg.find("width=\"110"), std::string::npos) << svg.substr(0, 400);
}

TEST_F(Picture, FailuresLeaveNoFile) {
    fill(layer(), 0, 0, 100, 50, rgb(1, 0, 0));
    std::string error;
    std::string nowhere = (dir / "no" / "doc.png").string();
    EXPECT_FALSE(qxh::renderPNG(nowhere, &error));
    EXPECT_EQ(error.rfind("cannot write " + nowhere, 0), 0u) << error;
    EXPECT_FALSE(qxh::renderSVG((dir / "no" / "doc.svg").string(), &error));
    std::string file = (dir / "doc.png").string();
    for (double scale : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        EXPECT_FALSE(qxh::renderPNG(file, &error, scale)) << scale;
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
    EXPECT_EQ(listing(dir), "");
}

// A page that would pass 16384 pixels a side at the scale asked for is drawn
// at the largest scale that fits: its longer side 16384 pixels, the art
// where that scale puts it. Any page whose edges are finite numbers fits,
// also one whose width is past the largest double; past about 1e165 units
// (the scale's square below the smallest double) it comes out white.
TEST_F(Picture, PngsOfLargePagesAreDrawnAtTheLargestScaleThatFits) {
    struct Case {
        double left, right, scale;
        bool drawn;
    } cases[] = {{0, 20000, 1, true},    {0, 2e39, 1, true},   {0, 100, 1e6, true},
                 {0, 1e150, 1e300, true}, {0, 1e300, 1, false}, {-8.5e307, 8.5e307, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right << " at " << c.scale);
        qxh::startSession(qxh::buildVersion());
        fill(layer(), c.left, 0, c.right, (c.right / 2 - c.left / 2) / 50, rgb(1, 0, 0));  // a 100th as high as wide
        std::string file = (dir / "doc.png").string(), error;
        ASSERT_TRUE(qxh::renderPNG(file, &error, c.scale)) << error;
        cairo_surface_t* picture = cairo_image_surface_create_from_png(file.c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
        const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        EXPECT_EQ(w, 16384);
        EXPECT_NEAR(h, 16384 * 0.11 / 1.1, 2);  // the art's height and the margins
        auto pixel = [&](int x, int y) {
            std::uint32_t v;
            std::memcpy(&v, cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture) + x * 4, 4);
            return Rgb{int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
        };
        const Rgb art = c.drawn ? kRed : kWhite;
        EXPECT_TRUE(pixel(w / 2, h / 2).near(art, 0)) << pixel(w / 2, h / 2);
        EXPECT_TRUE(pixel(w / 40, h / 2).near(kWhite, 0)) << pixel(w / 40, h / 2);  // the margin
        EXPECT_TRUE(pixel(w / 10, h / 2).near(art, 0)) << pixel(w / 10, h / 2);
        cairo_surface_destroy(picture);
    }
}

// ---- meshes --------------------------------------------------------------------

// A document holding one mesh (id "m") with this grid.
ArtObject* loadMesh(const std::string& grid) {
    auto error = qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "mesh", "id": "m", "grid": )" + grid +
                                       "}]}]}");
    EXPECT_FALSE(error) << *error;
    return qxh::findArtById("m");
}

TEST_F(Picture, MeshesAreShadedByTheirEvaluation) {
    // Colours of every kind, a node half transparent, a vertex between nodes
    // (its cells are sampled) and a curved top line.
    ArtObject* art = loadMesh(R"({"I": 2, "J": 1, "origin": [0, 0], "cell": [50, 50],
        "nodes": [{"node": [0, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}},
                  {"node": [1, 0], "color": {"kind": "gray", "values": [0.5]}},
                  {"node": [2, 0], "color": {"kind": "cmyk", "values": [0, 0, 1, 0]}},
                  {"node": [0, 1], "color": {"kind": "rgb", "values": [0, 0, 1]}},
                  {"node": [2, 1], "color": {"kind": "rgb", "values": [0, 1, 0]}, "opacity": 0.5}],
        "chains": [{"from": [1, 0], "to": [1, 1], "vertices": [{"at": 0.5, "color": {"kind": "gray", "values": [1]}}]}]})");
    qxh::Mesh& m = *art->mesh;
    qxh::setHandle(m, qxh::nodeAt(m, 1, 1), qxh::kIPlus, qxh::Pt{66, 70});
    render(2);
    // Every pixel whose surroundings lie wholly on the mesh shows the colour
    // evaluated there over white; wholly off it, white.
    auto on = [&](double x, double y) {
        double u, v;
        return qxh::findUV(m, qxh::Pt{x, y}, u, v);
    };
    int inside = 0, outside = 0;
    for (double y = page.bottom + 0.25; y < page.top; y += 1.5)
        for (double x = page.left + 0.25; x < page.right; x += 1.5) {
            int around = 0;
            for (double dx : {-1.5, 1.5})
                for (double dy : {-1.5, 1.5}) around += on(x + dx, y + dy);
            if (around == 0 && !on(x, y)) {
                ++outside;
                EXPECT_PIXEL(x, y, kWhite);
                continue;
            }
            if (around < 4 || !on(x, y)) continue;
            ++inside;
            double u, v, opacity, screen[3];
            qxh::Color c;
            ASSERT_TRUE(qxh::findUV(m, qxh::Pt{x, y}, u, v));
            ASSERT_TRUE(qxh::evalColor(m, u, v, c) && qxh::evalOpacity(m, u, v, opacity));
            qxh::threeColor(c, screen);
            Rgb want{};
            int* parts[3] = {&want.r, &want.g, &want.b};
            for (int k = 0; k < 3; ++k) *parts[k] = int(std::lround(255 * (1 - opacity + opacity * screen[k])));
            EXPECT_TRUE(at(x, y).near(want, 4)) << at(x, y) << " for " << want << " at " << x << ", " << y;
        }
    EXPECT_GT(inside, 800);
    EXPECT_GT(outside, 300);
    EXPECT_FALSE(at(60, 54).near(kWhite, 8)) << at(60, 54);  // inside the bulge of the top line
}

// Meshes are shaded a batch of cells at a time: the picture stays what one
// pattern for the whole mesh gave (translucent nodes on the rows' borders,
// sampled cells, four-colour cells, a translucent group over the mesh).
TEST_F(Picture, MeshShadingMatchesItsReferencePicture) {
    const fs::path pictures = sourceDir() / "tests" / "host" / "pictures";
    std::string error;
    ASSERT_TRUE(qxh::readDocumentFile((pictures / "mesh-shading.json").string(), &error)) << error;
    render(4);
    cairo_surface_t* want = cairo_image_surface_create_from_png((pictures / "mesh-shading.png").c_str());
    ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(want), width());
    ASSERT_EQ(cairo_image_surface_get_height(want), height());
    int differ = 0, worst = 0;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            std::uint32_t a, b;
            std::memcpy(&a, cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png) + x * 4, 4);
            std::memcpy(&b, cairo_image_surface_get_data(want) + y * cairo_image_surface_get_stride(want) + x * 4, 4);
            for (int shift : {0, 8, 16}) {
                int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
                worst = std::max(worst, d);
                differ += d > 1;
            }
        }
    cairo_surface_destroy(want);
    EXPECT_EQ(differ, 0) << "largest difference " << worst;
}

// A translucent mesh or image is one picture laid down faded: the same as
// the art at full opacity inside a group of that opacity.
TEST_F(Picture, TranslucentPicturesFadeAsTranslucentGroupsDo) {
    const std::string mesh = R"({"type": "mesh", "opacity": 0.5, "grid": {"I": 2, "J": 1, "origin": [0, 0], "cell": [10, 10],
        "nodes": [{"node": [1, 1], "color": {"kind": "rgb", "values": [1, 0, 0]}, "opacity": 0.7}],
        "chains": [{"from": [0, 0], "to": [1, 0], "knots": [2]}]}})";
    const std::string raster = R"({"type": "raster", "opacity": 0.5, "image": {"colorSpace": 1, "width": 2, "height": 1,
        "pixels": "ff000000ff00", "matrix": [5, 0, 0, 5, 0, 15]}})";
    auto picture = [&](bool grouped) {
        std::string children;
        for (const std::string& art : {mesh, raster}) {
            std::string a = art;
            if (grouped) a = R"({"type": "group", "opacity": 0.5, "children": [)" + a.replace(a.find("0.5"), 3, "1") + "]}";
            children += (children.empty() ? "" : ", ") + a;
        }
        auto error = qxh::loadDocumentText(R"({"layers": [{"children": [)" + children + "]}]}");
        EXPECT_FALSE(error) << *error;
        render(4);
        std::vector<Rgb> pixels;
        for (double y = page.bottom + 0.1; y < page.top; y += 0.25)
            for (double x = page.left + 0.1; x < page.right; x += 0.25) pixels.push_back(at(x, y));
        return pixels;
    };
    const std::vector<Rgb> grouped = picture(true), faded = picture(false);
    ASSERT_EQ(grouped.size(), faded.size());
    int differ = 0;
    for (size_t k = 0; k < grouped.size(); ++k) differ += !grouped[k].near(faded[k], 1);
    EXPECT_EQ(differ, 0);
    EXPECT_PIXEL_NEAR(2.5, 12.5, (Rgb{255, 128, 128}));  // the image's red pixel, half faded
    EXPECT_FALSE(at(12, 5).near(kWhite, 8)) << at(12, 5);
}

TEST_F(Picture, MeshGridIsDrawnOnTopWhenAsked) {
    ArtObject* art = loadMesh(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [40, 40],
        "nodes": [{"node": [0, 0], "color": {"kind": "gray", "values": [1]}},
                  {"node": [1, 1], "color": {"kind": "gray", "values": [1]}, "selected": true}],
        "chains": [{"from": [0, 0], "to": [1, 0], "vertices": [{"at": 0.5, "color": {"kind": "gray", "values": [1]},
                                                                "selected": true}]}]})");
    ASSERT_NE(art, nullptr);
    const Rgb kMark{79, 128, 255};
    std::string file = (dir / "grid.png").string(), error;
    render(4);  // without the grid: only the shading
    EXPECT_PIXEL_NEAR(40, 40, kBlack);
    EXPECT_PIXEL_NEAR(0, 0, kBlack);
    ASSERT_TRUE(qxh::renderPNG(file, &error, 4, true)) << error;
    cairo_surface_destroy(png);
    png = cairo_image_surface_create_from_png(file.c_str());
    EXPECT_PIXEL_NEAR(40, 40, kMark);                    // a selected node: a filled square
    EXPECT_PIXEL_NEAR(0.2, 0.2, kWhite);                 // an unselected one: an open square
    EXPECT_PIXEL_NEAR(20, 0.2, kMark);                   // a selected vertex between nodes: a filled diamond
    EXPECT_PIXEL_NEAR(40 - 40 / 3.0, 40 - 0.1, kMark);   // the selected node's handle along I
    EXPECT_PIXEL_NEAR(20 - 20 / 3.0, 0.1, kMark);        // the vertex's handle
    EXPECT_FALSE(at(40 / 3.0, 40 - 0.1).near(kMark, 40));  // no handles for unselected vertices
}

TEST_F(Picture, SvgHoldsMeshShadingAndGrid) {
    loadMesh(R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [10, 10],
        "nodes": [{"node": [1, 1], "color": {"kind": "rgb", "values": [1, 0, 0]}, "selected": true}]})");
    std::string plain = (dir / "plain.svg").string(), grid = (dir / "grid.svg").string(), error;
    ASSERT_TRUE(qxh::renderSVG(plain, &error)) << error;
    ASSERT_TRUE(qxh::renderSVG(grid, &error, true)) << error;
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
        return n;
    };
    const std::string a = readText(plain), b = readText(grid);
    EXPECT_GE(count(a, "<image"), 1u);  // cairo keeps mesh shading as a picture in SVG
    EXPECT_GT(count(b, "<path"), count(a, "<path") + 12);  // the grid's lines and marks
}

// Both pictures drawn in one walk (each mesh sampled once for both) are the
// pictures drawn one at a time, but for the numbers cairo gives its
// elements: a mesh with knots (sampled) and a plain one, a translucent group,
// the grid on top.
TEST_F(Picture, BothPicturesAtOnceAreThePicturesOneAtATime) {
    const std::string grid = R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [10, 10],
        "nodes": [{"node": [1, 1], "color": {"kind": "rgb", "values": [1, 0, 0]}, "selected": true},
                  {"node": [2, 2], "color": {"kind": "cmyk", "values": [0.1, 0.8, 0, 0.5]}, "opacity": 0.5}])";
    auto error = qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "mesh", "grid": )" + grid +
                                       R"(, "chains": [{"from": [0, 1], "to": [1, 1], "knots": [2]}]}},
        {"type": "mesh", "grid": )" + grid + "}}]}]}");
    ASSERT_FALSE(error) << *error;
    ArtObject* group = add(kGroupArt, layer());
    group->opacity = 0.5;
    fill(group, 5, 5, 30, 12, rgb(0, 0, 1));
    auto ids = [](std::string text) {  // cairo's numbers of images, surfaces and the like
        std::string out;
        for (size_t k = 0; k < text.size(); ++k) {
            out += text[k];
            if (!std::isdigit(static_cast<unsigned char>(text[k])) && k + 1 < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[k + 1])) && std::isalpha(static_cast<unsigned char>(text[k])))
                while (k + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[k + 1]))) ++k;
        }
        return out;
    };
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "with the grid" : "without the grid");
        const std::string svg = (dir / "one.svg").string(), png = (dir / "one.png").string();
        const std::string svgBoth = (dir / "both.svg").string(), pngBoth = (dir / "both.png").string();
        std::string error;
        ASSERT_TRUE(qxh::renderSVG(svg, &error, grid)) << error;
        ASSERT_TRUE(qxh::renderPNG(png, &error, 3, grid)) << error;
        ASSERT_TRUE(qxh::renderPictures(svgBoth, pngBoth, &error, 3, grid)) << error;
        EXPECT_TRUE(readText(png) == readText(pngBoth));
        const std::string a = readText(svg), b = readText(svgBoth);
        EXPECT_NE(a.find("<image"), std::string::npos);
        EXPECT_TRUE(ids(a) == ids(b)) << a.size() << " and " << b.size() << " bytes";
    }
}

}  // namespace

namespace {

// Width and height of the first embedded picture of an SVG, or 0 x 0.
std::pair<long, long> firstImageSize(const std::string& svg) {
    size_t at = svg.find("<image");
    if (at == std::string::npos) return {0, 0};
    auto number = [&](const char* name) {
        size_t k = svg.find(name, at);
        return k == std::string::npos ? 0L : std::atol(svg.c_str() + k + std::strlen(name));
    };
    return {number(" width=\""), number(" height=\"")};
}

}  // namespace

// A mesh 4096 units wide would take 16384 x 16384 pixels at 4 per unit: its
// shading is drawn smaller, within 4096 x 4096 pixels, and the SVG says so.
TEST_F(Picture, SvgShadingOfALargeMeshIsBoundedAndSaysSo) {
    loadMesh(R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [2048, 2048],
        "nodes": [{"node": [1, 1], "color": {"kind": "rgb", "values": [1, 0, 0]}}]})");
    std::string file = (dir / "doc.svg").string(), error;
    ASSERT_TRUE(qxh::renderSVG(file, &error)) << error;
    const std::string svg = readText(file);
    const auto size = firstImageSize(svg);
    EXPECT_LE(size.first * size.second, 4096L * 4096L) << size.first << " x " << size.second;
    EXPECT_GE(size.first, 4000);
    EXPECT_NE(svg.find("<!-- the shading of the mesh over (0, 0)..(4096, 4096) is a picture of 4096 x 4096 pixels"),
              std::string::npos)
        << svg.substr(0, 600);
    // A mesh of ordinary size keeps 4 pixels per unit and no remark.
    loadMesh(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [10, 20]})");
    ASSERT_TRUE(qxh::renderSVG(file, &error)) << error;
    EXPECT_EQ(firstImageSize(readText(file)), std::make_pair(40L, 80L));
    EXPECT_EQ(readText(file).find("<!--"), std::string::npos);
}

// The SVG goes to its file as cairo makes it: a file that cannot take all of
// it fails the pictures with the cause, and leaves neither picture nor a
// temporary file behind.
TEST_F(Picture, APictureItsFileCannotHoldLeavesNoFile) {
    loadMesh(R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [100, 100],
        "nodes": [{"node": [1, 1], "color": {"kind": "rgb", "values": [1, 0, 0]}}]})");
    const std::string svg = (dir / "doc.svg").string(), png = (dir / "doc.png").string();
    std::string error;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 1024;  // files stop at 1 KB; the SVG holds a picture of 800 x 800 pixels
    void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool drawn = qxh::renderPictures(svg, png, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(error, "cannot write " + svg + ": " + std::strerror(EFBIG));
    EXPECT_EQ(listing(dir), "");
    // The same pictures with room for them.
    EXPECT_TRUE(qxh::renderPictures(svg, png, &error)) << error;
    EXPECT_EQ(listing(dir), "doc.png doc.svg");
}

// Each translucent group is composed aside at the picture's size: a PNG of
// nested translucent groups over a large page is drawn smaller, so that the
// page and its layers stay within 2^26 pixels.
TEST_F(Picture, NestedTranslucentGroupsBoundThePngsPixels) {
    ArtObject* parent = layer();
    for (int k = 0; k < 6; ++k) {
        parent = add(kGroupArt, parent);
        parent->opacity = 0.8;
    }
    fill(parent, 0, 0, 4000, 4000, rgb(1, 0, 0));
    std::string file = (dir / "doc.png").string(), error;
    ASSERT_TRUE(qxh::renderPNG(file, &error, 1)) << error;
    cairo_surface_t* picture = cairo_image_surface_create_from_png(file.c_str());
    const long w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    EXPECT_LE(w * h * 7, 1L << 26) << w << " x " << h;  // the page and six groups
    EXPECT_GE(w * h * 7, (1L << 26) - 7 * (w + h));   // no smaller than the bound asks
    std::uint32_t centre;
    std::memcpy(&centre, cairo_image_surface_get_data(picture) + (h / 2) * cairo_image_surface_get_stride(picture) + (w / 2) * 4, 4);
    const Rgb seen{int(centre >> 16 & 255), int(centre >> 8 & 255), int(centre & 255)};
    EXPECT_TRUE(seen.near(Rgb{255, 188, 188}, 2)) << seen;  // red faded six times by 0.8, over white
    cairo_surface_destroy(picture);
}

// Shading is never drawn from numbers that are not finite: such a mesh
// leaves its shading out and both pictures are made.
TEST_F(Picture, MeshesWithPointsThatAreNotFiniteDrawNoShading) {
    for (double bad : {std::nan(""), double(INFINITY)}) {
        ArtObject* art = loadMesh(R"({"I": 2, "J": 1, "origin": [0, 0], "cell": [10, 10]})");
        fill(layer(), -5, -5, 30, 15, gray(0.5));  // under the mesh; its bounds make the page
        qxh::Mesh& m = *art->mesh;
        for (qxh::MeshSegment& s : m.segs) s.pts[1].h = bad;
        std::string svg = (dir / "doc.svg").string(), error;
        ASSERT_TRUE(qxh::renderSVG(svg, &error)) << error;
        EXPECT_EQ(readText(svg).find("<image"), std::string::npos);
        ASSERT_TRUE(qxh::renderPNG((dir / "doc.png").string(), &error)) << error;
    }
}

// A mesh past about 2e158 units long (6e157 both ways) would lay its
// shading's picture in the SVG through a matrix whose determinant passes the
// largest double, which cairo refuses for the whole picture: its shading is
// left out instead (the SVG says so), and both pictures are made at their
// size. Meshes just short of that, and meshes of ordinary size flattened to
// a line or a point, keep their shading, as does a mesh beside them.
TEST_F(Picture, MeshesTooLargeForAShadingPictureLeaveOnlyTheirShadingOut) {
    struct Case {
        const char* name;
        const char* grid;  // the odd mesh's
        bool leftOut;      // whether its shading is left out
    } cases[] = {
        {"1e160 wide, 1 high", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1e160, 1]})", true},
        {"1e300 wide, 1 high", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1e300, 1]})", true},
        {"a line 1e300 long", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1e300, 0]})", true},
        {"a line 1e160 high", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [0, 1e160]})", true},
        {"a line 1.6e308 long, with handles across it",  // as an alignment flattens a mesh that large
         R"({"I": 1, "J": 1, "nodes": [{"p": [-8e307, 0]}, {"p": [8e307, 0]}, {"p": [-8e307, 0]}, {"p": [8e307, 0]}],
             "jLines": [[{"segments": [{"points": [[-2.6e307, 0], [2.6e307, 0]]}]}],
                        [{"segments": [{"points": [[-2.6e307, 0], [2.6e307, 0]]}]}]],
             "iLines": [[{"segments": [{"points": [[-8e307, 5.3e307], [-8e307, -5.3e307]]}]}],
                        [{"segments": [{"points": [[8e307, 5.3e307], [8e307, -5.3e307]]}]}]]})",
         true},
        {"1e158 by 1e158", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1e158, 1e158]})", true},
        {"1e158 wide, 1 high", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1e158, 1]})", false},
        {"5e157 by 5e157", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [5e157, 5e157]})", false},
        {"no height", R"({"I": 2, "J": 1, "origin": [0, 0], "cell": [50, 0]})", false},
        {"no width", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [0, 100]})", false},
        {"a point", R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [0, 0]})", false},
    };
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
        return n;
    };
    // A mesh of ordinary size beside the odd one, red all over.
    auto red = [](const char* node) {
        return std::string(R"({"node": )") + node + R"(, "color": {"kind": "rgb", "values": [1, 0, 0]}})";
    };
    const std::string beside = R"({"type": "mesh", "grid": {"I": 1, "J": 1, "origin": [10, 10], "cell": [10, 10], )" +
                               std::string(R"("nodes": [)") + red("[0, 0]") + ", " + red("[1, 0]") + ", " +
                               red("[0, 1]") + ", " + red("[1, 1]") + "]}}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "mesh", "grid": )" +
                                           std::string(c.grid) + "}, " + beside + "]}]}");
        ASSERT_FALSE(error) << *error;
        page = qxh::pictureExtent();
        scale = std::min(4.0, 500 / (page.right - page.left));  // a PNG at most about 500 pixels wide
        const std::string svgFile = (dir / "doc.svg").string(), pngFile = (dir / "doc.png").string();
        std::string why;
        if (!qxh::renderPictures(svgFile, pngFile, &why, scale)) {
            ADD_FAILURE() << "a mesh too large for a picture of its shading failed the pictures: " << why;
            continue;
        }
        const std::string svg = readText(svgFile);
        EXPECT_EQ(svg.find(" is left out: ") != std::string::npos, c.leftOut)
            << "a mesh's shading is left out (the SVG saying so) exactly when cairo cannot lay its picture down\n"
            << svg.substr(0, 600);
        if (png) cairo_surface_destroy(png);
        png = cairo_image_surface_create_from_png(pngFile.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        EXPECT_NEAR(width(), (page.right - page.left) * scale, 1);
        EXPECT_NEAR(height(), (page.top - page.bottom) * scale, 1);
        if (page.right - page.left < 1000) {
            // Meshes on a page this small are all in the SVG (cairo's SVG
            // keeps art within about 8 million units), each as one picture.
            EXPECT_EQ(count(svg, "<image"), 2u);
            EXPECT_PIXEL(15, 15, kRed);  // the mesh of ordinary size
        }
        // One picture at a time, as at once.
        EXPECT_TRUE(qxh::renderSVG(svgFile, &why)) << why;
        EXPECT_TRUE(qxh::renderPNG(pngFile, &why, scale)) << why;
    }
}
