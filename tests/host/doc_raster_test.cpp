// Raster records and pixels into tiles; placed images turned into rasters.
#include "doc_fixture.h"

namespace {

struct Rasters : doctest::DocTest {
    // A width x height image whose byte of plane k at (row, col) is 100 row + 10 col + k.
    ArtObject* image(std::int16_t type, std::int16_t space, int width, int height, const char* name) {
        // The image fields are set after make; planes() comes from the colour space, so it is read
        // only once the space has been set.
        ArtObject* a = make(type, kPlaceAboveAll, nullptr, name);
        a->image.width = width;
        a->image.height = height;
        a->image.colorSpace = space;
        const int planes = a->image.planes();
        // Bytes go in row by row with the planes of a pixel next to each other, so plane k of
        // (row, col) sits at (row*width + col)*planes + k; pixel (1,2) plane 0 holds 120.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                for (int k = 0; k < planes; ++k) a->image.pixels.push_back(std::uint8_t(100 * r + 10 * c + k));
        return a;
    }
    static AISlice slice(int top, int left, int bottom, int right, int front, int back) {
        // Arguments are top, left, bottom, right, then the front and back planes; the far ends are
        // exclusive, so rows 0..2 cover a height of 2.
        return AISlice{top, left, bottom, right, front, back};
    }
};

TEST_F(Rasters, PlanesByColourSpace) {
    const struct {
        std::int16_t space;
        int planes;
    } cases[] = {{kRasterGrayColorSpace, 1},      {kRasterRGBColorSpace, 3},
                 {kRasterCMYKColorSpace, 4},      {kRasterAlphaGrayColorSpace, 2},
                 {kRasterAlphaRGBColorSpace, 4},  {kRasterAlphaCMYKColorSpace, 5}};
    for (const auto& c : cases) {
        ArtObject* r = image(kRasterArt, c.space, 1, 1, "r");
        AIRasterRecord info{};
        ASSERT_EQ(raster->GetRasterInfo(r, &info), kNoErr);
        EXPECT_EQ(info.colorSpace, c.space);
        // Eight bits per plane, with alpha counting as a plane: alpha CMYK has five, so 40.
        EXPECT_EQ(info.bitsPerPixel, 8 * c.planes) << c.space;
    }
}

TEST_F(Rasters, RecordAndMatrix) {
    ArtObject* r = image(kRasterArt, kRasterRGBColorSpace, 3, 2, "r");
    r->image.matrix = qxh::Matrix{2, 0, 0, 2, 5, 6};
    AIRasterRecord info{};
    ASSERT_EQ(raster->GetRasterInfo(r, &info), kNoErr);
    // Bounds are the pixel width and height from 0,0; the matrix does not move them.
    EXPECT_EQ(info.bounds.left, 0);
    EXPECT_EQ(info.bounds.top, 0);
    EXPECT_EQ(info.bounds.right, 3);
    EXPECT_EQ(info.bounds.bottom, 2);
    AIRealMatrix m{};
    ASSERT_EQ(raster->GetRasterMatrix(r, &m), kNoErr);
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.tx, 5);
    EXPECT_EQ(m.ty, 6);
    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    EXPECT_EQ(raster->GetRasterInfo(p, &info), kBadParameterErr);
    // A path is refused and info keeps the right edge of 3 from the raster.
    EXPECT_EQ(info.bounds.right, 3);
}

TEST_F(Rasters, WholeRgbImageIntoAnInterleavedTile) {
    ArtObject* r = image(kRasterArt, kRasterRGBColorSpace, 3, 2, "r");
    // Two rows of three pixels with three bytes each make 18 bytes; 0xEE marks any byte left
    // unwritten.
    std::vector<std::uint8_t> buf(18, 0xEE);
    AITile tile{};
    tile.data = buf.data();
    tile.bounds = AIRect{0, 0, 3, 2};
    tile.rowBytes = 9;
    tile.colBytes = 3;
    tile.planeBytes = 0;
    // channelInterleave[k] is the byte slot of plane k inside a pixel, so plane 0 goes last: pixel
    // (1,2) plane 0 = 120 lands at 9 + 6 + 2 = 17.
    tile.channelInterleave[0] = 2;  // planes stored back to front
    tile.channelInterleave[1] = 1;
    tile.channelInterleave[2] = 0;
    const AISlice all = slice(0, 0, 2, 3, 0, 3);
    ASSERT_EQ(raster->GetRasterTile(r, &all, &tile, &all), kNoErr);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(buf[size_t(row * 9 + col * 3 + (2 - k))], 100 * row + 10 * col + k)
                    << row << "," << col << " plane " << k;
}

TEST_F(Rasters, OnePixelIntoATileElsewhere) {
    ArtObject* r = image(kRasterArt, kRasterRGBColorSpace, 3, 2, "r");
    std::uint8_t buf[3] = {0, 0, 0};
    AITile tile{};
    tile.data = buf;
    // Tile bounds are left, top, right, bottom in the destination's own coordinates, and dst
    // addresses the tile in those same coordinates.
    tile.bounds = AIRect{5, 7, 6, 8};  // one pixel at column 5, row 7
    tile.rowBytes = 3;
    tile.colBytes = 3;
    tile.planeBytes = 1;
    const AISlice src = slice(1, 2, 2, 3, 0, 3), dst = slice(7, 5, 8, 6, 0, 3);
    // Source pixel row 1, column 2 holds 120, 121 and 122; with planeBytes 1 and no order set,
    // plane k lands in byte k.
    ASSERT_EQ(raster->GetRasterTile(r, &src, &tile, &dst), kNoErr);
    EXPECT_EQ(buf[0], 120);
    EXPECT_EQ(buf[1], 121);
    EXPECT_EQ(buf[2], 122);
}

TEST_F(Rasters, AlphaComesFirstInTheImage) {
    // Gray with alpha, as the capture reads it: tile order [1, 0] puts alpha second.
    ArtObject* r = image(kRasterArt, kRasterAlphaGrayColorSpace, 2, 1, "r");
    // Two pixels of two planes each: pixel (0,1) holds 10 in plane 0 (alpha) and 11 in plane 1
    // (gray).
    std::uint8_t buf[2] = {0, 0};
    AITile tile{};
    tile.data = buf;
    tile.bounds = AIRect{1, 0, 2, 1};
    tile.rowBytes = 2;
    tile.colBytes = 2;
    tile.channelInterleave[0] = 1;
    tile.channelInterleave[1] = 0;
    const AISlice px = slice(0, 1, 1, 2, 0, 2);
    ASSERT_EQ(raster->GetRasterTile(r, &px, &tile, &px), kNoErr);
    // Order [1, 0] sends plane 0 to slot 1, so alpha ends up second in the tile.
    EXPECT_EQ(buf[1], 10);  // alpha, plane 0
    EXPECT_EQ(buf[0], 11);  // gray, plane 1
}

TEST_F(Rasters, RefusedRequestsWriteNothing) {
    ArtObject* r = image(kRasterArt, kRasterRGBColorSpace, 3, 2, "r");
    std::vector<std::uint8_t> buf(64, 0xEE);
    AITile tile{};
    tile.data = buf.data();
    tile.bounds = AIRect{0, 0, 3, 2};
    tile.rowBytes = 9;
    tile.colBytes = 3;
    tile.planeBytes = 1;
    struct Case {
        const char* what;
        AISlice src, dst;
    };
    // The raster is 3 wide, 2 high with 3 planes, and the tile covers the same 3 by 2; each case
    // breaks a single rule: a range past the raster or the tile, a fourth plane, mismatched sizes
    // or plane counts, or top past bottom.
    const Case cases[] = {
        {"below the raster", slice(1, 0, 3, 1, 0, 3), slice(0, 0, 2, 1, 0, 3)},
        {"right of the raster", slice(0, 2, 1, 4, 0, 3), slice(0, 0, 1, 2, 0, 3)},
        {"above the raster", slice(-1, 0, 0, 1, 0, 3), slice(0, 0, 1, 1, 0, 3)},
        {"a fourth plane", slice(0, 0, 1, 1, 0, 4), slice(0, 0, 1, 1, 0, 4)},
        {"outside the tile", slice(0, 0, 1, 1, 0, 3), slice(2, 0, 3, 1, 0, 3)},
        {"left of the tile", slice(0, 0, 1, 1, 0, 3), slice(0, -1, 1, 0, 0, 3)},
        {"sizes differ", slice(0, 0, 2, 2, 0, 3), slice(0, 0, 1, 2, 0, 3)},
        {"plane counts differ", slice(0, 0, 1, 1, 0, 3), slice(0, 0, 1, 1, 0, 2)},
        {"inverted", slice(1, 0, 0, 1, 0, 3), slice(1, 0, 0, 1, 0, 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(raster->GetRasterTile(r, &c.src, &tile, &c.dst), kBadParameterErr) << c.what;
    // Placed art is not a raster for this call, even with a valid slice.
    ArtObject* p = make(kPlacedArt, kPlaceAboveAll, nullptr, "p");
    const AISlice one = slice(0, 0, 1, 1, 0, 3);
    EXPECT_EQ(raster->GetRasterTile(p, &one, &tile, &one), kBadParameterErr);
    // After every refusal the whole 64-byte buffer still holds 0xEE.
    for (std::uint8_t b : buf) EXPECT_EQ(b, 0xEE);
}

// ---- placed images ---------------------------------------------------------
struct Placed : Rasters {};

TEST_F(Placed, ConvertingMakesARasterInItsPlace) {
    // Each art added inside on the bottom goes under the ones before it, so g's children read
    // above, pl, below, with pl at index 1.
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
    ArtObject* above = make(kPathArt, kPlaceInsideOnBottom, g, "above");
    ArtObject* pl = image(kPlacedArt, kRasterAlphaRGBColorSpace, 2, 3, "pl");
    pl->image.matrix = qxh::Matrix{1, 0, 0, 1, 40, 50};
    ASSERT_EQ(art->ReorderArt(pl, kPlaceInsideOnBottom, g), kNoErr);
    make(kPathArt, kPlaceInsideOnBottom, g, "below");
    ArtObject* other = make(kPathArt, kPlaceAboveAll, nullptr, "other");
    // Other art is selected as well, to show that converting clears every selection but the new
    // raster's.
    qxh::setSelected(other, true);
    qxh::setSelected(above, true);
    qxh::setSelected(pl, true);
    // A copy of the pixels taken before pl is disposed of.
    const qxh::Image picture = pl->image;

    ai::int16 kind = 0;
    ASSERT_EQ(placed->GetPlacedType(pl, &kind), kNoErr);
    EXPECT_EQ(kind, kPlacedImage);
    AIArtHandle r = nullptr;
    // The raster takes pl's place in g: pl is no longer live, r sits at index 1, g still holds
    // three children, and the image carries over unchanged.
    ASSERT_EQ(placed->ConvertToRaster(pl, &r, 0), kNoErr);
    EXPECT_FALSE(qxh::isLive(pl));
    ASSERT_TRUE(qxh::isLive(r));
    EXPECT_EQ(r->type, kRasterArt);
    EXPECT_EQ(g->children[1], r);
    EXPECT_EQ(g->children.size(), 3u);
    EXPECT_EQ(r->image, picture);

    // Only the new raster is selected.
    std::vector<std::string> selected;
    // The walk visits all art in the document, so any stray selection left behind would be listed.
    qxh::forEachArt([&](ArtObject* a) {
        if (a->selected) selected.push_back(a == r ? "raster" : a->name);
    });
    EXPECT_EQ(selected, std::vector<std::string>{"raster"});
    AIRasterRecord info{};
    ASSERT_EQ(raster->GetRasterInfo(r, &info), kNoErr);
    // Alpha RGB is four planes, so 32 bits; the bottom of 3 is the image's height.
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(info.bounds.bottom, 3);
}

TEST_F(Placed, OnlyImagesConvert) {
    ArtObject* pl = image(kPlacedArt, kRasterRGBColorSpace, 1, 1, "pl");
    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    const std::string before = doctest::dumpDocument();
    // r is preset to p so that any write to it would show.
    AIArtHandle r = p;
    // Three refusals: options of 1, a path rather than placed art, and placed art whose kind is
    // not kPlacedImage.
    EXPECT_EQ(placed->ConvertToRaster(pl, &r, 1), kBadParameterErr);  // options must be 0
    EXPECT_EQ(placed->ConvertToRaster(p, &r, 0), kBadParameterErr);
    pl->placedKind = 2;
    EXPECT_EQ(placed->ConvertToRaster(pl, &r, 0), kBadParameterErr);
    pl->placedKind = kPlacedImage;
    EXPECT_EQ(r, p);
    EXPECT_EQ(doctest::dumpDocument(), before);
}

}  // namespace
