// The pictures the build embeds have the form their loaders expect: 32-bit
// BMP images with a 40-byte header and pixels at 54 for the panel, 8-bit RGBA
// PNG images of the right sizes and type for the icons.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "panel/ButtonTable.h"
#include "panel/Primitives.h"
#include "sdk/QxResources.h"

namespace {

// BMP header fields are little-endian: bytes 36 00 00 00 read as 54.
std::uint32_t LE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
// PNG chunk lengths and image sides are big-endian: bytes 00 00 00 0D read as 13.
std::uint32_t BE32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// Collects resources whose four-character type text equals type, keyed by name. A repeated name
// keeps only the later entry.
std::map<std::string, const QxResourceEntry*> OfType(const char* type) {
    std::map<std::string, const QxResourceEntry*> out;
    for (std::uint32_t i = 0; i < QxResourceCount; ++i)
        if (qxt::fourCCText(QxResources[i].type) == type)
            out[QxResources[i].name] = &QxResources[i];
    return out;
}

TEST(PanelPictures, EveryBitmapIsA32BitImageWithAlphaAtOffset54) {
    std::map<std::string, int> expected;  // name -> side
    for (unsigned k = 0; k < BtnsGetCount(); ++k) expected[BtnGetPicStr(k)] = 32;
    expected[BtnImgColorGetPicStr()] = 16;
    expected[BtnImgOpacityGetPicStr()] = 16;
    expected["IMG_000"] = 32;
    // 37 button pictures plus 2 check-box pictures plus IMG_000 make 40. Since map keys collapse,
    // this count also shows that no picture name is used twice.
    ASSERT_EQ(expected.size(), 40u);

    const auto bitmaps = OfType("BMPP");
    std::set<std::vector<unsigned char>> distinct;
    ASSERT_EQ(bitmaps.size(), expected.size());
    for (const auto& [name, side] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(bitmaps.count(name), 1u);
        const QxResourceEntry& r = *bitmaps.at(name);
        const unsigned char* d = r.data;
        // A 32 x 32 picture is 54 + 4096 = 4150 bytes; a 16 x 16 one is 54 + 1024 = 1078 bytes.
        ASSERT_EQ(r.size, 54u + std::uint32_t(side * side * 4));
        EXPECT_EQ(d[0], 'B');
        EXPECT_EQ(d[1], 'M');
        EXPECT_EQ(LE32(d + 2), r.size);
        EXPECT_EQ(LE32(d + 10), 54u);                 // pixel data offset
        EXPECT_EQ(LE32(d + 14), 40u);                 // info header size
        EXPECT_EQ(std::int32_t(LE32(d + 18)), side);  // width
        EXPECT_EQ(std::int32_t(LE32(d + 22)), side);  // height, bottom-up
        EXPECT_EQ(d[26] | d[27] << 8, 1);             // planes
        EXPECT_EQ(d[28] | d[29] << 8, 32);            // bits
        EXPECT_EQ(LE32(d + 30), 0u);                  // no compression
        EXPECT_TRUE(ZF_IsCompleteBmp(d, r.size));
        // A picture: a good part of it drawn; a button's ground transparent,
        // so that the panel's grey shows round it.
        int drawn = 0, clear = 0;
        // Alpha is byte 3 of each 4-byte pixel, and pixels start at offset 54.
        for (std::uint32_t at = 54; at < r.size; at += 4) {
            drawn += d[at + 3] >= 128;
            clear += d[at + 3] == 0;
        }
        // Over a twentieth of the pixels must be at least half opaque: more than 51 at side 32,
        // more than 12 at side 16.
        EXPECT_GT(drawn, side * side / 20);
        if (side == 32) {
            // Only the 32-side button pictures must have more fully transparent pixels than the
            // side, meaning more than 32.
            EXPECT_GT(clear, side);
        }
        // The whole file bytes are compared, so two names carrying the same picture fail here.
        EXPECT_TRUE(distinct.insert(std::vector<unsigned char>(d, d + r.size)).second)
            << "drawn twice";
    }
}

TEST(PanelPictures, IconsAreRgbaPngsOfTheirSizesAndThisBuildsType) {
#if QX_BUILD <= QX_BUILD_CC17_1
    const char* type = "PNGI";
    const char* other = "PNG ";
#else
    const char* type = "PNG ";
    const char* other = "PNGI";
#endif
    // Icons of the other type must be absent, so only one PNG type is embedded per build.
    EXPECT_TRUE(OfType(other).empty());
    const auto icons = OfType(type);
    const std::map<std::string, std::uint32_t> sides = {
        {"QXLogoW", 23},       {"QXLogoW_at_2x", 46},    {"QXLogoD", 23},
        {"QXLogoD_at_2x", 46}, {"QXLOGOW_AT_3TO2X", 35}, {"QXLOGOD_AT_3TO2X", 35},
    };
    ASSERT_EQ(icons.size(), sides.size());
    for (const auto& [name, side] : sides) {
        SCOPED_TRACE(name);
        ASSERT_EQ(icons.count(name), 1u);
        const QxResourceEntry& r = *icons.at(name);
        const unsigned char* d = r.data;
        // 8 signature bytes, plus the 25-byte IHDR chunk (length, type, 13 data bytes, CRC), plus
        // the 12-byte IEND chunk give the smallest possible file.
        ASSERT_GT(r.size, 8u + 25u + 12u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d), 8),
                  std::string("\x89PNG\r\n\x1a\n", 8));
        // IHDR's length sits at 8 and its type at 12. Width, height, bit depth and colour type
        // follow at 16, 20, 24 and 25.
        EXPECT_EQ(BE32(d + 8), 13u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 12), 4), "IHDR");
        EXPECT_EQ(BE32(d + 16), side);
        EXPECT_EQ(BE32(d + 20), side);
        EXPECT_EQ(d[24], 8);  // bits per channel
        EXPECT_EQ(d[25], 6);  // RGBA
        // IEND has no data, so its type sits 8 bytes from the end, followed only by its 4-byte
        // CRC.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + r.size - 8), 4), "IEND");
    }
}

TEST(PanelPictures, TheIconTextMapsTheNumbersToTheFiles) {
    const auto texts = OfType("TXT ");
    ASSERT_EQ(texts.count("IDTOFILE"), 1u);
    const QxResourceEntry& r = *texts.at("IDTOFILE");
    // The text is compared byte for byte, including the final line feed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.size),
              "220.png QXLogoW.png\n240.png QXLogoD.png\n");
}

}  // namespace
