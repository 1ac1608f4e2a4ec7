// The panel's bitmap and button primitives, on their own and drawn into a
// memory device context of the window stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PluginSession.h"
#include "panel/Primitives.h"
#include "win/QxWindowsHost.h"

namespace {

using qxt::bgra;
using qxt::bmp32;

// A colour as a memory DC's surface holds it.
std::uint32_t Rgb(int r, int g, int b) {
    // Packs a colour as 0x00RRGGBB, the layout a memory DC's surface holds. For example, Rgb(10,
    // 20, 30) is 0x000A141E, and that is what a ZS_COLOR of {30, 20, 10, 255} reads back as,
    // because ZS_COLOR stores blue first.
    return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// Owns one memory DC of the window host, made in the constructor and released in the destructor,
// so each test or loop pass frees the DC it made.
class MemoryDC {
public:
    MemoryDC(int w, int h) : dc_(QxCreateMemoryDC(w, h)) {}
    ~MemoryDC() { QxDeleteMemoryDC(dc_); }
    HDC get() const { return dc_; }
    // Reads one pixel straight from the DC's surface, with no drawing in between, so it sees
    // exactly what the last GDI call left.
    std::uint32_t at(int x, int y) const {
        QxSurfaceView v;
        // When the surface cannot be read, this returns 0xFFFFFFFF. A successful read is masked to
        // 24 bits and can never equal it, so the expectation fails.
        if (!QxGetDCSurface(dc_, &v)) return 0xFFFFFFFF;
        // The stride counts pixels, not bytes, because the index is applied to the pixel pointer.
        // The mask drops the top byte, so comparisons ignore whatever alpha the surface keeps.
        return v.pixels[size_t(y) * v.stride + x] & 0xFFFFFF;
    }

private:
    HDC dc_;
};

// Reads back pixel (x, y) of a bitmap by drawing it.
std::uint32_t PixelOf(const ZC_DIB& dib, int x, int y) {
    // The DC is sized to the bitmap, and the bitmap is drawn whole at the origin: sizes of -1 mean
    // the rest of the bitmap. Each call builds and frees its own DC.
    MemoryDC dc(dib.GetW(), dib.GetH());
    dib.Draw(dc.get(), 0, 0, 0, 0, -1, -1);
    return dc.at(x, y);
}

// The bytes are blue, green, red, alpha, so kRed reads back as Rgb(255, 0, 0) and kBlue as Rgb(0,
// 0, 255).
ZS_COLOR kRed = {0, 0, 255, 255};
ZS_COLOR kBlue = {255, 0, 0, 255};

// ---- ZC_Button -----------------------------------------------------------------

TEST(Button, StartsAsTenByTenOfNoKind) {
    ZC_Button b;
    EXPECT_EQ(b.GetX(), 0);
    EXPECT_EQ(b.GetW(), 10);
    EXPECT_EQ(b.GetH(), 10);
    EXPECT_EQ(int(b.GetType()), 0);
    EXPECT_EQ(b.GetState(), 0);
    EXPECT_EQ(b.GetFuncID(), 0);
    EXPECT_EQ(b.GetToolTip(), nullptr);
    EXPECT_FALSE(b.GetBlueBorder());
}

// A button at x 3 with width 36 covers columns 3 to 38. Column 39 is x + w, the first column
// outside, and the same holds for rows.
TEST(Button, LeftAndTopEdgesAreInside) {
    ZC_Button b;
    b.SetDimentions(3, 3, 36, 36);
    EXPECT_TRUE(b.IsUnderCursor(3, 3));
    EXPECT_TRUE(b.IsUnderCursor(38, 38));
    EXPECT_FALSE(b.IsUnderCursor(39, 3));
    EXPECT_FALSE(b.IsUnderCursor(3, 39));
    EXPECT_FALSE(b.IsUnderCursor(2, 10));
}

TEST(Button, BordersRaisedSunkenAndBlue) {
    const std::uint32_t white = Rgb(255, 255, 255), grey = Rgb(128, 128, 128),
                        blue = Rgb(0, 0, 255);
    const std::uint32_t ground = Rgb(10, 20, 30);
    const struct {
        const char* what;
        bool blue, clicked;
        std::uint32_t light, dark;
    } cases[] = {
        {"raised", false, false, white, grey},
        {"highlighted", true, false, blue, blue},
        {"sunken", false, true, grey, white},
        {"sunken ignores the highlight", true, true, grey, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh DC and ground each case, so every pixel the border does not touch still reads
        // ground.
        MemoryDC dc(20, 20);
        ZC_DIB ground20(20, 20, 24);
        ZS_COLOR g = {30, 20, 10, 255};
        ground20.FillAll(&g);
        ground20.Draw(dc.get(), 0, 0, 0, 0, -1, -1);
        ZC_Button b;
        // With x 2, y 3, w 10 and h 8, the right column is x + w - 1 = 11 and the bottom row is y
        // + h - 1 = 10.
        b.SetDimentions(2, 3, 10, 8);
        b.SetBlueBorder(c.blue);
        if (c.clicked) {
            b.DrawClicked(dc.get());
        } else {
            b.DrawBorder(dc.get());
        }
        // Light: left column from y + 1 to y + h - 2, top row from x to x + w - 2.
        EXPECT_EQ(dc.at(2, 3), c.light);
        // (2, 9) is the last light pixel of the left column, at y + h - 2. (10, 3) is the last
        // light pixel of the top row, at x + w - 2.
        EXPECT_EQ(dc.at(2, 9), c.light);
        EXPECT_EQ(dc.at(10, 3), c.light);
        // Dark: the right column and the whole bottom row.
        EXPECT_EQ(dc.at(11, 3), c.dark);
        // (11, 10) is the bottom-right corner, which must take the dark colour. (2, 10) shows that
        // the bottom row starts at the left column.
        EXPECT_EQ(dc.at(11, 10), c.dark);
        EXPECT_EQ(dc.at(2, 10), c.dark);
        // Nothing outside, nothing inside.
        EXPECT_EQ(dc.at(1, 10), ground);
        EXPECT_EQ(dc.at(12, 3), ground);
        EXPECT_EQ(dc.at(5, 6), ground);
    }
    // This is checked once after all four cases, so a GDI object left over in any of them shows
    // here.
    EXPECT_EQ(QxGdiObjectCount(), 0);  // both pens deleted each time
}

// ---- ZC_DIB ------------------------------------------------------------------------

TEST(Dib, EmptyBitmapsAnswerOneAndReadZero) {
    ZC_DIB empty;
    EXPECT_EQ(empty.GetW(), 0);
    // Return code 1 means this bitmap has no pixels. Fill calls on an empty bitmap give 1 without
    // touching anything.
    EXPECT_EQ(empty.FillAll(&kRed), 1);
    EXPECT_EQ(empty.FillReg(&kRed, 0, 0, 1, 1), 1);
    ZC_DIB eight(4, 4, 8);  // no pixels for other bit counts
    EXPECT_EQ(eight.GetW(), 0);
    EXPECT_EQ(eight.GetH(), 0);
    ZC_DIB some(4, 4, 24);
    // Code 2 is a source with no pixels; code 1 is returned when the destination itself is empty.
    EXPECT_EQ(some.CopyReg(0, 0, &empty, 0, 0, -1, -1), 2);
    EXPECT_EQ(empty.CopyRegRaw(0, 0, &some, 0, 0, -1, -1), 1);
}

TEST(Dib, FillRegChecksInOrder) {
    ZC_DIB d(7, 7, 24);
    const struct {
        int x, y, w, h, code;
    } cases[] = {
        {7, 0, 1, 1, 2}, {0, 7, 1, 1, 3}, {-1, 0, 1, 1, 4}, {0, -1, 1, 1, 5},
        {0, 0, 0, 1, 6}, {0, 0, 1, 0, 7}, {7, -1, 0, 0, 2}, {0, 0, 1, 1, 0},
    };
    // Codes run from 2 to 7: x at or past the width, y at or past the height, x negative, y
    // negative, zero width, zero height. The case {7, -1, 0, 0} has four faults but answers 2,
    // which shows that x past the width is checked first.
    for (const auto& c : cases) EXPECT_EQ(d.FillReg(&kRed, c.x, c.y, c.w, c.h), c.code);
}

TEST(Dib, RowsCountFromTheTopAndAreStoredPadded) {
    ZC_DIB d(7, 7, 24);
    ZS_COLOR white = {255, 255, 255, 255};
    EXPECT_EQ(d.FillAll(&white), 0);
    // This fills column 2 of rows 0 to 2 counted from the top, so row 3 of that column stays
    // white.
    EXPECT_EQ(d.FillReg(&kRed, 2, 0, 1, 3), 0);
    EXPECT_EQ(PixelOf(d, 2, 0), Rgb(255, 0, 0));
    EXPECT_EQ(PixelOf(d, 2, 2), Rgb(255, 0, 0));
    EXPECT_EQ(PixelOf(d, 2, 3), Rgb(255, 255, 255));
    EXPECT_EQ(PixelOf(d, 1, 0), Rgb(255, 255, 255));
    // Negative sizes mean the rest of the bitmap; too large ones are cut.
    EXPECT_EQ(d.FillReg(&kBlue, 5, 5, -1, 100), 0);
    EXPECT_EQ(PixelOf(d, 6, 6), Rgb(0, 0, 255));
    EXPECT_EQ(PixelOf(d, 4, 6), Rgb(255, 255, 255));
    EXPECT_EQ(d.FillReg(&kBlue, 0, 0, -1, -1), 0);
    EXPECT_EQ(PixelOf(d, 0, 0), Rgb(0, 0, 255));

    // A 24-bit row of 7 pixels takes 24 bytes, 3 of them padding: an image
    // whose rows each carry their own colour reads back row by row.
    std::vector<std::uint8_t> image(54 + 7 * 24, 0xAB);
    // Only the 54 header bytes of a 7 x 7 32-bit image are taken. The pixel area stays 0xAB until
    // each row is written below.
    std::vector<std::uint8_t> head = bmp32(7, 7, std::vector<std::uint32_t>(49, 0));
    std::memcpy(image.data(), head.data(), 54);
    // Byte 28 is the bit count, so the same headers now describe a 24-bit image of 54 + 7 * 24 =
    // 222 bytes.
    image[28] = 24;
    for (int stored = 0; stored < 7; ++stored)
        std::memset(&image[54 + stored * 24], 10 * stored, 21);
    EXPECT_TRUE(ZF_IsCompleteBmp(image.data(), image.size()));
    // A single byte short of the padded size is already incomplete.
    EXPECT_FALSE(ZF_IsCompleteBmp(image.data(), image.size() - 1));
    ZC_DIB loaded;
    // LoadFromBuff also answers 1 when it loads nothing (see the end of
    // LoadsWholeImagesAndRefusesOthers), so the width is what shows the load took.
    EXPECT_EQ(loaded.LoadFromBuff(image.data()), 1);
    ASSERT_EQ(loaded.GetW(), 7);
    for (int row = 0; row < 7; ++row) {
        // Stored rows run bottom-up, so image row r comes from stored row 6 - r. Row 0 reads 60,
        // and row 6 reads 0.
        const int v = 10 * (6 - row);
        EXPECT_EQ(PixelOf(loaded, 0, row), Rgb(v, v, v)) << row;
        EXPECT_EQ(PixelOf(loaded, 6, row), Rgb(v, v, v)) << row;
    }
}

TEST(Dib, CopyChecksInOrderAndClipsToBoth) {
    ZC_DIB dst(10, 10, 32), src(4, 4, 32);
    const struct {
        int dx, dy, sx, sy, w, h, code;
    } cases[] = {
        {-1, 0, 0, 0, 1, 1, 3}, {0, -1, 0, 0, 1, 1, 4},    {10, 0, 0, 0, 1, 1, 5},
        {0, 10, 0, 0, 1, 1, 6}, {0, 0, -1, 0, 1, 1, 7},    {0, 0, 0, -1, 1, 1, 8},
        {0, 0, 4, 0, 1, 1, 9},  {0, 0, 0, 4, 1, 1, 10},    {0, 0, 0, 0, 0, 1, 11},
        {0, 0, 0, 0, 1, 0, 12}, {9, 9, 0, 0, 100, 100, 0},
    };
    for (const auto& c : cases) {
        // Both copies share these codes. Destination x and y negative give 3 and 4, and at or past
        // its size give 5 and 6. The same checks on the source give 7 to 10. Zero width and zero
        // height give 11 and 12. The last case is clipped rather than refused.
        EXPECT_EQ(dst.CopyRegRaw(c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h), c.code);
        EXPECT_EQ(dst.CopyReg(c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h), c.code);
    }
    // A copy running past both bitmaps is cut to both.
    ZS_COLOR grey = {50, 50, 50, 255};
    dst.FillAll(&grey);
    src.FillAll(&kRed);
    // The source rest from (1, 1) is 3 x 3, and the destination has room for only 2 columns from x
    // 8. The copy is therefore 2 x 3, covering columns 8 to 9 and rows 1 to 3.
    EXPECT_EQ(dst.CopyRegRaw(8, 1, &src, 1, 1, -1, -1), 0);
    EXPECT_EQ(PixelOf(dst, 8, 1), Rgb(255, 0, 0));
    EXPECT_EQ(PixelOf(dst, 9, 3), Rgb(255, 0, 0));
    // Row 4 lies below the 3 source rows; column 7 lies left of the destination start.
    EXPECT_EQ(PixelOf(dst, 9, 4), Rgb(50, 50, 50));
    EXPECT_EQ(PixelOf(dst, 7, 1), Rgb(50, 50, 50));
}

TEST(Dib, CopyRegBlendsByTheSourceAlpha) {
    const struct {
        int s, d, a, expected;
    } cases[] = {{255, 0, 128, 128}, {0, 255, 128, 127}, {90, 20, 255, 90}, {90, 20, 0, 20}};
    for (const auto& c : cases) {
        ZC_DIB dst(1, 1, 32), src(1, 1, 32);
        // The destination alpha 33 is a marker, checked after the blend.
        ZS_COLOR dc = {std::uint8_t(c.d), std::uint8_t(c.d), std::uint8_t(c.d), 33};
        ZS_COLOR sc = {std::uint8_t(c.s), std::uint8_t(c.s), std::uint8_t(c.s), std::uint8_t(c.a)};
        dst.FillAll(&dc);
        src.FillAll(&sc);
        EXPECT_EQ(dst.CopyReg(0, 0, &src, 0, 0, -1, -1), 0);
        const std::uint32_t v = std::uint32_t(c.expected);
        EXPECT_EQ(PixelOf(dst, 0, 0), v << 16 | v << 8 | v)
            << c.s << " onto " << c.d << " at " << c.a;
        // The destination keeps its alpha: copying it raw elsewhere shows it.
        ZC_DIB probe(1, 1, 32);
        probe.CopyRegRaw(0, 0, &dst, 0, 0, -1, -1);
        ZC_DIB over(1, 1, 24);
        ZS_COLOR black = {0, 0, 0, 255};
        over.FillAll(&black);
        over.CopyReg(0, 0, &probe, 0, 0, -1, -1);
        // If the blended pixel kept alpha 33, laying it over black gives expected * 33 / 255,
        // truncated. For example, 128 gives 16.56, which becomes 16.
        const std::uint32_t kept = std::uint32_t(c.expected * 33 / 255.0);
        EXPECT_EQ(PixelOf(over, 0, 0), kept << 16 | kept << 8 | kept);
    }
}

TEST(Dib, RawCopiesCarryAlphaOnlyBetweenThirtyTwoBitBitmaps) {
    ZC_DIB src(1, 1, 32);
    ZS_COLOR half = {0, 0, 200, 100};
    src.FillAll(&half);
    ZC_DIB rgb(1, 1, 24), rgba(1, 1, 32);
    EXPECT_EQ(rgb.CopyRegRaw(0, 0, &src, 0, 0, -1, -1), 0);
    // Red 200 with alpha 100 lands in a 24-bit bitmap as plain Rgb(200, 0, 0).
    EXPECT_EQ(PixelOf(rgb, 0, 0), Rgb(200, 0, 0));
    EXPECT_EQ(rgba.CopyRegRaw(0, 0, &src, 0, 0, -1, -1), 0);
    ZC_DIB over(1, 1, 24);
    ZS_COLOR black = {0, 0, 0, 255};
    over.FillAll(&black);
    over.CopyReg(0, 0, &rgba, 0, 0, -1, -1);
    // The 32-bit copy kept alpha 100, so blending over black gives 200 * 100 / 255 = 78.4,
    // truncated to 78.
    EXPECT_EQ(PixelOf(over, 0, 0), Rgb(int(200 * 100 / 255.0), 0, 0));
    // A 24-bit source is copied as it is by CopyReg too.
    ZC_DIB dst(1, 1, 32);
    dst.FillAll(&black);
    EXPECT_EQ(dst.CopyReg(0, 0, &rgb, 0, 0, -1, -1), 0);
    // Over a black destination, a blend at any alpha below 255 would give less than 200, so
    // reading 200 shows that no blend happened.
    EXPECT_EQ(PixelOf(dst, 0, 0), Rgb(200, 0, 0));
}

TEST(Dib, DrawPlacesTheRectangleCountedFromTheTop) {
    ZC_DIB d(4, 4, 24);
    ZS_COLOR white = {255, 255, 255, 255};
    d.FillAll(&white);
    d.FillReg(&kRed, 1, 2, 1, 1);
    MemoryDC dc(10, 10);
    ZC_DIB black(10, 10, 24);
    ZS_COLOR k = {0, 0, 0, 255};
    black.FillAll(&k);
    black.Draw(dc.get(), 0, 0, 0, 0, -1, -1);
    // The arguments are destination x and y, then source x and y, width and height. Source (1, 2),
    // counted from the top, is the red pixel, so it lands at (5, 5).
    d.Draw(dc.get(), 5, 5, 1, 2, 2, 2);  // the 2 x 2 part whose top-left is red
    EXPECT_EQ(dc.at(5, 5), Rgb(255, 0, 0));
    // (6, 6) comes from source (2, 3), which is white. (7, 7) and (4, 5) lie outside the 2 x 2
    // part and keep the black ground.
    EXPECT_EQ(dc.at(6, 6), Rgb(255, 255, 255));
    EXPECT_EQ(dc.at(7, 7), Rgb(0, 0, 0));
    EXPECT_EQ(dc.at(4, 5), Rgb(0, 0, 0));
    MemoryDC whole(10, 10);
    d.Draw(whole.get(), 3, 1, 0, 0, -1, -1);
    // Drawn whole at (3, 1), the red source pixel (1, 2) lands at (4, 3).
    EXPECT_EQ(whole.at(4, 3), Rgb(255, 0, 0));
    ZC_DIB empty;
    // Drawing an empty bitmap answers 0.
    EXPECT_EQ(empty.Draw(whole.get(), 0, 0, 0, 0, -1, -1), 0);
}

TEST(Dib, LoadsWholeImagesAndRefusesOthers) {
    std::vector<std::uint8_t> good = bmp32(
        2, 2, {bgra(1, 2, 3, 4), bgra(5, 6, 7, 8), bgra(9, 10, 11, 12), bgra(13, 14, 15, 16)});
    EXPECT_TRUE(ZF_IsCompleteBmp(good.data(), good.size()));
    ZC_DIB d;
    EXPECT_EQ(d.LoadFromBuff(good.data()), 1);
    EXPECT_EQ(d.GetW(), 2);
    // bgra takes blue, green, red, alpha, so bgra(1, 2, 3, 4) reads back as Rgb(3, 2, 1).
    EXPECT_EQ(PixelOf(d, 0, 0), Rgb(3, 2, 1));
    EXPECT_EQ(PixelOf(d, 1, 1), Rgb(15, 14, 13));

    // Returns a copy of the good image with one byte changed. The offsets used are 0 for the
    // signature, 10 for the pixel offset, 14 for the header size, 25 for the high byte of the
    // height, 26 for planes, 28 for bits and 30 for compression.
    auto edited = [&](size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = good;
        b[at] = value;
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> image;
        size_t length;
    } refused[] = {
        {"truncated pixels", good, good.size() - 1},
        {"headers only", good, 54},
        {"shorter than the headers", good, 40},
        {"no BM", edited(0, 'X'), good.size()},
        {"8 bits", edited(28, 8), good.size()},
        {"compressed", edited(30, 1), good.size()},
        {"top-down", edited(25, 0xFF), good.size()},
        {"pixels past the end", edited(10, 60), good.size()},
        {"pixels inside the header", edited(10, 20), good.size()},
        {"two planes", edited(26, 2), good.size()},
        {"a header longer than the 40 bytes copied", edited(14, 124), good.size()},
        {"a header shorter than 40 bytes", edited(14, 12), good.size()},
    };
    // The good image is 54 + 16 = 70 bytes. A pixel offset of 60 needs 76 bytes, and an offset of
    // 20 points inside the headers.
    for (const auto& r : refused)
        EXPECT_FALSE(ZF_IsCompleteBmp(r.image.data(), r.length)) << r.what;
    // A null buffer is refused even with a non-zero length.
    EXPECT_FALSE(ZF_IsCompleteBmp(nullptr, 100));

    // Sides of 2^30 on a 70-byte image: sizes are taken in 64 bits and no
    // byte past the buffer is read, by the check or by the loader.
    std::vector<std::uint8_t> huge = good;
    huge.resize(70);
    for (size_t at : {18u, 22u}) {
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = 0;
        // Bytes 18 and 22 are width and height. Each is set to 0x40000000 = 2^30, so that width
        // times height is 2^60 pixels.
        huge[at + 3] = 0x40;
    }
    EXPECT_FALSE(ZF_IsCompleteBmp(huge.data(), huge.size()));
    // d still held the 2 x 2 image. The refused load leaves it with width 0.
    EXPECT_EQ(d.LoadFromBuff(huge.data()), 1);
    EXPECT_EQ(d.GetW(), 0);

    // A picture larger than any panel picture is refused even when the buffer
    // holds all of it; one of the largest side is taken.
    for (int side : {kMaxPictureSide, kMaxPictureSide + 1}) {
        std::vector<std::uint8_t> wide = bmp32(side, 1, std::vector<std::uint32_t>(size_t(side), bgra(1, 2, 3, 4)));
        // A side of exactly kMaxPictureSide passes both the check and the loader; one pixel more
        // is refused by both.
        EXPECT_EQ(ZF_IsCompleteBmp(wide.data(), wide.size()), side == kMaxPictureSide) << side;
        EXPECT_EQ(d.LoadFromBuff(wide.data()), 1);
        EXPECT_EQ(d.GetW(), side == kMaxPictureSide ? side : 0) << side;
    }

    // An 8-bit image loads no pixels (and answers 1 all the same).
    std::vector<std::uint8_t> eight = edited(28, 8);
    // With bits at 8, the loader clears d instead of keeping the previous picture, while still
    // answering 1.
    EXPECT_EQ(d.LoadFromBuff(eight.data()), 1);
    EXPECT_EQ(d.GetW(), 0);
    EXPECT_EQ(d.GetH(), 0);
}

}  // namespace
