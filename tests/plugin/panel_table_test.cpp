// The button table: where the 37 buttons stand, what they run and say, and
// the places of the check boxes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "panel/ButtonTable.h"

namespace {

std::u16string Text(const WCHAR* s) {
    // A null tooltip becomes "(null)", so a missing text fails as a readable string instead of
    // being read.
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u"(null)";
}

TEST(ButtonTable, FillsTheGridOnceInTableOrder) {
    ASSERT_EQ(BtnsGetCount(), 37u);
    std::set<std::pair<int, int>> cells;
    for (unsigned k = 0; k < 37; ++k) {
        SCOPED_TRACE(k);
        // Function ids run 131 + k in table order.
        EXPECT_EQ(BtnGetFuncID(k), int(131 + k));
        int x = -1, y = -1, w = -1, h = -1;
        BtnGetDimentions(k, &x, &y, &w, &h);
        // Places are 3 + 37 * cell. With buttons 36 wide, each gap between cells is 1 pixel.
        EXPECT_EQ((x - 3) % 37, 0);
        EXPECT_EQ((y - 3) % 37, 0);
        EXPECT_EQ(w, 36);
        EXPECT_EQ(h, 36);
        // Cells are keyed as (row, column).
        EXPECT_TRUE(cells.insert({(y - 3) / 37, (x - 3) / 37}).second) << "two buttons in one cell";
        ASSERT_NE(BtnGetPicStr(k), nullptr);
        // rfind at position 0 returns 0 only when the name starts with IMG_.
        EXPECT_EQ(std::string(BtnGetPicStr(k)).rfind("IMG_", 0), 0u);
        ASSERT_NE(BtnGetTooltip(k), nullptr);
    }
    // Row 0 leaves column 5 to the check boxes; row 6 holds two buttons.
    EXPECT_EQ(cells.count({0, 5}), 0u);
    EXPECT_EQ(cells.count({6, 1}), 1u);
    EXPECT_EQ(cells.count({6, 2}), 0u);
    int w = 0, h = 0;
    BtnsGetArea(&w, &h);
    // Six columns end at 3 + 5 * 37 + 36 = 224, and a 3-pixel margin gives 227. Seven rows end at
    // 3 + 6 * 37 + 36 = 261, which gives 264.
    EXPECT_EQ(w, 227);
    EXPECT_EQ(h, 264);
    w = h = -1;
    BtnsGetArea(nullptr, &h);  // null pointers are skipped
    EXPECT_EQ(h, 264);
    // The output that is passed is still written when the other pointer is null.
    BtnsGetArea(&w, nullptr);
    EXPECT_EQ(w, 227);
}

// The whole table, row by row as the product writes it: place, picture,
// function id and tooltip.
TEST(ButtonTable, EveryRowAsWritten) {
    const struct {
        int row, column, pictureId;
        const char* pictureName;
        int funcId;
        const char16_t* tooltip;
    } rows[] = {
        {0, 0, 129, "IMG_SET_OF_PATHS", 131, u"Make set of paths, based on mesh segments\n[] - each path from each sequence of segments\n[Ctrl] - each path from each segment\n[Alt] - each path from each sub-segments\n\n[Ctrl]+[Alt] - Make set of paths, based on mesh handles"},
        {0, 1, 130, "IMG_AXES_AND_NODES", 132, u"Show axes and/or corner nodes\n[] - axes and corner nodes\n[Ctrl] - axes\n[Alt] - corner nodes"},
        {0, 2, 131, "IMG_MOVE_CORNER_NODE", 133, u"Move corner node"},
        {0, 3, 132, "IMG_KNOTS_TO_VERTICES", 134, u"Convert knots into vertices\n[] - knots converts into vertices\n[Alt] - delete knots with handles correction\n[Ctrl] - delete knots"},
        {0, 4, 133, "IMG_VERTICES_TO_KNOTS", 135, u"Convert vertices into knots\n[] - vertices converts into knots\n[Alt] - delete vertices with handles correction\n[Ctrl] - delete vertices"},
        {1, 0, 134, "IMG_COLOR_SHIFT", 136, u"Shift colors\n[] - I direction\n[Alt] - I' direction\n[Ctrl] - J direction\n[Ctrl]+[Alt] - J' direction"},
        {1, 1, 135, "IMG_COLOR_REFLECT", 137, u"Reflect colors\n[] - I direction\n[Ctrl] - J direction"},
        {1, 2, 136, "IMG_COLOR_ROTATE", 138, u"Rotate colors\n[] - clockwise\n[Alt] - counterclockwise"},
        {1, 3, 137, "IMG_COLOR_CLONE", 139, u"Clone colors\n[] - from one topmost to all other\n[Alt] - from one bottommost to all other\n[Ctrl] - from one topmost to all other with IJ convertion\n[Ctrl]+[Alt] - from one bottommost to all other with IJ convertion"},
        {2, 1, 138, "IMG_SPLIT", 140, u"Split"},
        {2, 2, 139, "IMG_ONE_CELL_MESH", 141, u"Create one cell mesh, based on path\n[] - set path opacity to mesh\n[Alt] - set path opacity to mesh nodes"},
        {2, 3, 140, "IMG_BMG_CREATE", 142, u"Make BMG (brush mesh grid)"},
        {2, 4, 141, "IMG_BMG_TO_MESH", 143, u"Convert BMG into mesh"},
        {3, 0, 142, "IMG_HANDLES_SMOOTH", 144, u"Smooth\n[] - smooth selected vertices and nodes, corner nodes are ignored\n[Alt] - handles in I direction\n[Ctrl] - handles in J direction\n[Ctrl]+[Alt] - corner nodes only (handles 180 deg)"},
        {3, 2, 143, "IMG_HANDLES_1_3", 145, u"Handles 1/3\n[] - all handles of selected vertices and nodes\n[Alt] - only handles between selected vertices and nodes in I direction\n[Ctrl] - only handles between selected vertices and nodes in J direction\n[Ctrl]+[Alt] - only handles between selected vertices and nodes in both directions"},
        {3, 3, 144, "IMG_HANDLES_0", 146, u"Handles 0\n[] - all handles of selected vertices and nodes\n[Alt] - only handles between selected vertices and nodes in I direction\n[Ctrl] - only handles between selected vertices and nodes in J direction\n[Ctrl]+[Alt] - only handles between selected vertices and nodes in both directions"},
        {3, 4, 145, "IMG_ALIGN_HOR", 147, u"Vertical alignment\n[] - center\n[Alt] - upper side\n[Ctrl] - down side"},
        {3, 5, 146, "IMG_ALIGN_VERT", 148, u"Horizontal alignment\n[] - center\n[Alt] - right side\n[Ctrl] - left side"},
        {1, 4, 147, "IMG_COLOR_SPREAD", 149, u"Spread colors\n[] - I direction\n[Alt] - I' direction\n[Ctrl] - J direction\n[Ctrl]+[Alt] - J' direction"},
        {4, 1, 148, "IMG_SEL_REGION", 150, u"Select all region vertices"},
        {4, 2, 149, "IMG_SEL_PERIM", 151, u"Select region perimeter\n[] - entire perimeter\n[Alt] - I direction only\n[Ctrl] - J direction only"},
        {5, 0, 150, "IMG_SEW_MESH_MOVE", 152, u"Sew meshes together (move vertices)\n[] - in direct order\n[Alt] - in reverse order\n[Ctrl] - in direct order, using a second pair of sides\n[Ctrl]+[Alt] - in reverse order, using a second pair of sides"},
        {5, 1, 151, "IMG_SEW_MESH_ADD", 153, u"Sew meshes together (add row of cells)\n[] - in direct order\n[Alt] - in reverse order\n[Ctrl] - in direct order, using a second pair of sides\n[Ctrl]+[Alt] - in reverse order, using a second pair of sides "},
        {1, 5, 152, "IMG_COLOR_PATTERN", 154, u"Pattern fill\n[] - fill all nodes\n[Alt] - I direction only\n[Ctrl] - J direction only"},
        {4, 3, 153, "IMG_SEL_CROSS", 155, u"Select all vertices in selected rows/columns\n[] - rows(I) and columns(J)\n[Alt] - only rows(I)\n[Ctrl] - only columns(J)"},
        {4, 4, 154, "IMG_SEL_SHIFT", 156, u"Shift selected nodes\n[] - I direction\n[Alt] - I' direction\n[Ctrl] - J direction\n[Ctrl]+[Alt] - J' direction"},
        {4, 5, 155, "IMG_ALIGN_PATH", 157, u"Align segments along path\n[] - in direct order\n[Alt] - in reverse order\n[Ctrl] - in direct order, change path side\n[Ctrl]+[Alt] - in reverse order, change path side"},
        {2, 5, 156, "IMG_COLOR_CAPTURE", 158, u"Capture colors from raster object to all selected meshes\n[] - using edge correction\n[Ctrl] - not using edge correction\nCapture colors from bottom mesh surface\n[Alt] - using edge correction\n[Ctrl]+[Alt] - not using edge correction"},
        {3, 1, 157, "IMG_HANDLES_90", 159, u"Handles 90 deg\n[] - act on both direction handles\n[Alt] - don't act on I direction\n[Ctrl] - don't act on J direction\n\n[Ctrl]+[Alt] - turn around handles 180 deg in 0xN region"},
        {4, 0, 158, "IMG_SEL", 160, u"Select nodes/vertices\n[] - select nodes only\n[Alt] - select vertices only\n[Ctrl] - invers selection"},
        {5, 2, 159, "IMG_SEW_DOCKED", 161, u"Sew docked meshes together\nor\nMake mesh from docked pathes"},
        {5, 4, 160, "IMG_DENSITY_INC", 162, u"Increase mesh density\n[] - on both directions\n[Alt] - I direction only\n[Ctrl] - J direction only"},
        {5, 5, 161, "IMG_DENSITY_DEC", 163, u"Decrease mesh density\n[] - on both directions\n[Alt] - I direction only\n[Ctrl] - J direction only"},
        {5, 3, 162, "IMG_SEW_PATH", 164, u"Sew mesh with path\n[] - in direct order\n[Alt] - in reverse order\n[Ctrl] - in direct order, change path side\n[Ctrl]+[Alt] - in reverse order, change path side"},
        {2, 0, 165, "IMG_SEW_0", 165, u"[] - Add 0-width rows at selected sides\n\n[Ctrl] - Delete 0-width rows at selected sides\n[Ctrl]+[Alt] - Delete one row at each selected side"},
        {6, 0, 163, "IMG_UV_RESET", 166, u"Reset UV coordinates\n[] - Smart reset\n[Ctrl] - Dumb reset"},
        {6, 1, 164, "IMG_DIR_ROTATE", 167, u"Rotate or reflect grid direction\n[] - rotate clockwise\n[Alt] - rotate counterclockwise\n[Ctrl] - reflect in I direction\n[Ctrl]+[Alt] - reflect in J direction"},
    };
    // The table must have exactly one row per button, so no row is skipped or added.
    ASSERT_EQ(sizeof rows / sizeof rows[0], size_t(BtnsGetCount()));
    for (unsigned k = 0; k < BtnsGetCount(); ++k) {
        SCOPED_TRACE(k);
        const auto& r = rows[k];
        int x = -1, y = -1, w = -1, h = -1;
        BtnGetDimentions(k, &x, &y, &w, &h);
        // Column 5 gives x = 5 * 37 + 3 = 188, and row 6 gives y = 225.
        EXPECT_EQ(x, r.column * 37 + 3);
        EXPECT_EQ(y, r.row * 37 + 3);
        EXPECT_EQ(w, 36);
        EXPECT_EQ(h, 36);
        EXPECT_EQ(BtnGetPicID(k), r.pictureId);
        ASSERT_NE(BtnGetPicStr(k), nullptr);
        EXPECT_STREQ(BtnGetPicStr(k), r.pictureName);
        EXPECT_EQ(BtnGetFuncID(k), r.funcId);
        // Tooltips are compared as whole strings, including trailing blanks and blank lines.
        EXPECT_EQ(Text(BtnGetTooltip(k)), r.tooltip);
    }
}

TEST(ButtonTable, PictureIdsFollowTheIndexButForTheLastThree) {
    // Index 34 takes picture 165 while indices 35 and 36 take 163 and 164, so picture ids cannot
    // be derived from the index past 33.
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
        // An index past the table answers 0 or null, and unsigned(-1) checks the largest index.
        EXPECT_EQ(BtnGetFuncID(k), 0);
        EXPECT_EQ(BtnGetPicID(k), 0);
        EXPECT_EQ(BtnGetPicStr(k), nullptr);
        EXPECT_EQ(BtnGetTooltip(k), nullptr);
        int x = 7, y = 7, w = 7, h = 7;
        BtnGetDimentions(k, &x, &y, &w, &h);
        // Each output started at 7, so a sum of 28 shows that none was written.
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
    // Only the y output is asked for; the null pointers are skipped.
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
        // The check boxes share the cell at (188, 3), split into 18-pixel quarters. Each expected
        // place equals the quarter's corner plus (18 - size) / 2 in integer division. For example,
        // size 21 gives -3 / 2 = -1, so 206 - 1 = 205.
        c.pos(&x, &y, c.size, c.size);
        EXPECT_EQ(x, c.x) << c.size;
        EXPECT_EQ(y, c.y) << c.size;
    }
    int x = -1;
    // With a null y, x is still written.
    BtnCbOpacityGetPos(&x, nullptr, 15, 15);
    EXPECT_EQ(x, 189);
    EXPECT_STREQ(BtnImgColorGetPicStr(), "IMG_CB_COLOR");
    EXPECT_STREQ(BtnImgOpacityGetPicStr(), "IMG_CB_OPACITY");
    // The check-box pictures have their own ids, 100 and 101, outside the range 129 to 165 that
    // the buttons use.
    EXPECT_EQ(BtnImgColorGetPicID(), 100);
    EXPECT_EQ(BtnImgOpacityGetPicID(), 101);
}

TEST(ButtonTable, TextsAsTheProductWritesThem) {
    EXPECT_EQ(Text(BtnCbColorGetTooltip()), u"Affect the color of nodes");
    EXPECT_EQ(Text(BtnCbOpacityGetTooltip()), u"Affect the opacity of nodes");
    EXPECT_EQ(Text(BtnsVersionGetTooltip()), u"Quiltrix\n0.41.4");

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
    // Entries chosen for a leading blank line, a trailing blank, a long multi-line text, a
    // single-line text and the picture-id exceptions at index 34.
    for (const auto& c : cases) EXPECT_EQ(Text(BtnGetTooltip(c.index)), c.text) << c.index;
    // No tooltip ends in a line feed; only index 22 ends in a blank.
    for (unsigned k = 0; k < 37; ++k) {
        const std::u16string t = Text(BtnGetTooltip(k));
        // Text never returns an empty string, so back() always has a character to read.
        EXPECT_NE(t.back(), u'\n') << k;
        // Only index 22 ends in a blank, so a trimmed or padded text elsewhere fails here.
        EXPECT_EQ(t.back() == u' ', k == 22) << k;
    }
}

}  // namespace
