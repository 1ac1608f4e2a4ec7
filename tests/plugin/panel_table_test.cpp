// The button table: where the 37 buttons stand, what they run and say, and
// the places of the check boxes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "panel/ButtonTable.h"

namespace {

std::u16string Text(const WCHAR* s) {
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u"(null)";
}

TEST(ButtonTable, FillsTheGridOnceInTableOrder) {
    ASSERT_EQ(BtnsGetCount(), 37u);
    std::set<std::pair<int, int>> cells;
    for (unsigned k = 0; k < 37; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(BtnGetFuncID(k), int(131 + k));
        int x = -1, y = -1, w = -1, h = -1;
        BtnGetDimentions(k, &x, &y, &w, &h);
        EXPECT_EQ((x - 3) % 37, 0);
        EXPECT_EQ((y - 3) % 37, 0);
        EXPECT_EQ(w, 36);
        EXPECT_EQ(h, 36);
        EXPECT_TRUE(cells.insert({(y - 3) / 37, (x - 3) / 37}).second) << "two buttons in one cell";
        ASSERT_NE(BtnGetPicStr(k), nullptr);
        EXPECT_EQ(std::string(BtnGetPicStr(k)).rfind("IMG_", 0), 0u);
        ASSERT_NE(BtnGetTooltip(k), nullptr);
    }
    // Row 0 leaves column 5 to the check boxes; row 6 holds two buttons.
    EXPECT_EQ(cells.count({0, 5}), 0u);
    EXPECT_EQ(cells.count({6, 1}), 1u);
    EXPECT_EQ(cells.count({6, 2}), 0u);
    int w = 0, h = 0;
    BtnsGetArea(&w, &h);
    EXPECT_EQ(w, 227);
    EXPECT_EQ(h, 264);
    BtnsGetArea(nullptr, &h);  // null pointers are skipped
    BtnsGetArea(&w, nullptr);
}

TEST(ButtonTable, PictureIdsFollowTheIndexButForTheLastThree) {
    for (unsigned k = 0; k < 34; ++k) EXPECT_EQ(BtnGetPicID(k), int(129 + k)) << k;
    EXPECT_EQ(BtnGetPicID(34), 165);
    EXPECT_EQ(BtnGetPicID(35), 163);
    EXPECT_EQ(BtnGetPicID(36), 164);
    EXPECT_STREQ(BtnGetPicStr(0), "IMG_SET_OF_PATHS");
    EXPECT_STREQ(BtnGetPicStr(34), "IMG_SEW_0");
    EXPECT_STREQ(BtnGetPicStr(36), "IMG_DIR_ROTATE");
}

TEST(ButtonTable, IndicesPastTheTableAnswerNothing) {
    for (unsigned k : {37u, 38u, 1000u, unsigned(-1)}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(BtnGetFuncID(k), 0);
        EXPECT_EQ(BtnGetPicID(k), 0);
        EXPECT_EQ(BtnGetPicStr(k), nullptr);
        EXPECT_EQ(BtnGetTooltip(k), nullptr);
        int x = 7, y = 7, w = 7, h = 7;
        BtnGetDimentions(k, &x, &y, &w, &h);
        EXPECT_EQ(x + y + w + h, 28);
    }
}

TEST(ButtonTable, Dimensions) {
    const struct {
        unsigned index;
        int x, y;
    } cases[] = {{0, 3, 3}, {29, 3, 151}, {36, 40, 225}, {17, 188, 114}};
    for (const auto& c : cases) {
        int x = 0, y = 0, w = 0, h = 0;
        BtnGetDimentions(c.index, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
        EXPECT_EQ(w, 36);
        EXPECT_EQ(h, 36);
    }
    int y = -5;
    BtnGetDimentions(29, nullptr, &y, nullptr, nullptr);
    EXPECT_EQ(y, 151);
}

TEST(ButtonTable, CheckBoxesAndTheirPicturesAreCentredInTheirCells) {
    const struct {
        void (*pos)(int*, int*, int, int);
        int size, x, y;
    } cases[] = {
        {BtnCbColorGetPos, 15, 189, 4},  {BtnCbOpacityGetPos, 15, 189, 22},
        {BtnImgColorGetPos, 16, 207, 4}, {BtnImgOpacityGetPos, 16, 207, 22},
        // Larger than the cell: the halves truncate toward zero.
        {BtnCbColorGetPos, 18, 188, 3},  {BtnImgOpacityGetPos, 20, 205, 20},
        {BtnImgColorGetPos, 21, 205, 2},
    };
    for (const auto& c : cases) {
        int x = 0, y = 0;
        c.pos(&x, &y, c.size, c.size);
        EXPECT_EQ(x, c.x) << c.size;
        EXPECT_EQ(y, c.y) << c.size;
    }
    int x = -1;
    BtnCbOpacityGetPos(&x, nullptr, 15, 15);
    EXPECT_EQ(x, 189);
    EXPECT_STREQ(BtnImgColorGetPicStr(), "IMG_CB_COLOR");
    EXPECT_STREQ(BtnImgOpacityGetPicStr(), "IMG_CB_OPACITY");
    EXPECT_EQ(BtnImgColorGetPicID(), 100);
    EXPECT_EQ(BtnImgOpacityGetPicID(), 101);
}

TEST(ButtonTable, TextsAsTheProductWritesThem) {
    EXPECT_EQ(Text(BtnCbColorGetTooltip()), u"Affect the color of nodes");
    EXPECT_EQ(Text(BtnCbOpacityGetTooltip()), u"Affect the opacity of nodes");
    EXPECT_EQ(Text(BtnsVersionGetTooltip()), u"Quiltrix\n0.41.4");
    EXPECT_EQ(BtnsVersionGetTooltip(), BtnsVersionGetTooltip());  // one text, compared by address

    const struct {
        unsigned index;
        const char16_t* text;
    } cases[] = {
        {0,
         u"Make set of paths, based on mesh segments\n"
         u"[] - each path from each sequence of segments\n"
         u"[Ctrl] - each path from each segment\n"
         u"[Alt] - each path from each sub-segments\n"
         u"\n"
         u"[Ctrl]+[Alt] - Make set of paths, based on mesh handles"},
        {2, u"Move corner node"},
        {8,
         u"Clone colors\n"
         u"[] - from one topmost to all other\n"
         u"[Alt] - from one bottommost to all other\n"
         u"[Ctrl] - from one topmost to all other with IJ convertion\n"
         u"[Ctrl]+[Alt] - from one bottommost to all other with IJ convertion"},
        {16, u"Vertical alignment\n[] - center\n[Alt] - upper side\n[Ctrl] - down side"},
        {22,
         u"Sew meshes together (add row of cells)\n"
         u"[] - in direct order\n"
         u"[Alt] - in reverse order\n"
         u"[Ctrl] - in direct order, using a second pair of sides\n"
         u"[Ctrl]+[Alt] - in reverse order, using a second pair of sides "},
        {27,
         u"Capture colors from raster object to all selected meshes\n"
         u"[] - using edge correction\n"
         u"[Ctrl] - not using edge correction\n"
         u"Capture colors from bottom mesh surface\n"
         u"[Alt] - using edge correction\n"
         u"[Ctrl]+[Alt] - not using edge correction"},
        {29,
         u"Select nodes/vertices\n"
         u"[] - select nodes only\n"
         u"[Alt] - select vertices only\n"
         u"[Ctrl] - invers selection"},
        {30, u"Sew docked meshes together\nor\nMake mesh from docked pathes"},
        {34,
         u"[] - Add 0-width rows at selected sides\n"
         u"\n"
         u"[Ctrl] - Delete 0-width rows at selected sides\n"
         u"[Ctrl]+[Alt] - Delete one row at each selected side"},
        {36,
         u"Rotate or reflect grid direction\n"
         u"[] - rotate clockwise\n"
         u"[Alt] - rotate counterclockwise\n"
         u"[Ctrl] - reflect in I direction\n"
         u"[Ctrl]+[Alt] - reflect in J direction"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(BtnGetTooltip(c.index)), c.text) << c.index;
    // No tooltip ends in a line feed; only index 22 ends in a blank.
    for (unsigned k = 0; k < 37; ++k) {
        const std::u16string t = Text(BtnGetTooltip(k));
        EXPECT_NE(t.back(), u'\n') << k;
        EXPECT_EQ(t.back() == u' ', k == 22) << k;
    }
}

}  // namespace
