/*
 * Describes the panel as fixed data: a table of 37 buttons, each with a grid cell, a picture, a
 * function id and a tooltip, plus the places, pictures and tooltips of two check boxes. Every
 * accessor either reads kButtons by index or derives pixels from the grid constants, and nothing
 * changes at run time. A button's pixel square is its column and row times the 37-pixel pitch plus
 * the 3-pixel margin. The check boxes fill the one grid cell no button uses, row 0, column 5.
 */
#include "ButtonTable.h"

#include <algorithm>

namespace {

// Row and column need not follow table order: index 18 sits at row 1, column 4, next to index 8.
// No two rows share a cell, and row 0, column 5 is left empty for the check boxes.
struct ButtonRow {
    int row;     // grid row, 0 at the top
    int column;  // grid column, 0 at the left
    // Equals 129 plus the index for indices 0 to 33, but index 34 has 165 and indices 35 and 36
    // have 163 and 164, so it cannot be derived from the index.
    int pictureId;
    const char* pictureName;  // "BMPP" bitmap of 32 x 32
    // In every row this is 131 plus the index, from 131 at index 0 to 167 at index 36; the
    // dispatcher matches it against its own table.
    int funcId;               // what the dispatcher runs
    // After the first line, each line names a modifier case, where [] stands for a plain click
    // with neither Alt nor Ctrl.
    const WCHAR* tooltip;
};

// Index = the button's number everywhere. The texts are the product's own,
// spelling included.
const ButtonRow kButtons[] = {
    {0, 0, 129, "IMG_SET_OF_PATHS", 131,
     QX_W("Make set of paths, based on mesh segments\n")
     QX_W("[] - each path from each sequence of segments\n")
     QX_W("[Ctrl] - each path from each segment\n")
     QX_W("[Alt] - each path from each sub-segments\n")
     QX_W("\n")
     QX_W("[Ctrl]+[Alt] - Make set of paths, based on mesh handles")},
    {0, 1, 130, "IMG_AXES_AND_NODES", 132,
     QX_W("Show axes and/or corner nodes\n")
     QX_W("[] - axes and corner nodes\n")
     QX_W("[Ctrl] - axes\n")
     QX_W("[Alt] - corner nodes")},
    {0, 2, 131, "IMG_MOVE_CORNER_NODE", 133, QX_W("Move corner node")},
    {0, 3, 132, "IMG_KNOTS_TO_VERTICES", 134,
     QX_W("Convert knots into vertices\n")
     QX_W("[] - knots converts into vertices\n")
     QX_W("[Alt] - delete knots with handles correction\n")
     QX_W("[Ctrl] - delete knots")},
    {0, 4, 133, "IMG_VERTICES_TO_KNOTS", 135,
     QX_W("Convert vertices into knots\n")
     QX_W("[] - vertices converts into knots\n")
     QX_W("[Alt] - delete vertices with handles correction\n")
     QX_W("[Ctrl] - delete vertices")},
    {1, 0, 134, "IMG_COLOR_SHIFT", 136,
     QX_W("Shift colors\n")
     QX_W("[] - I direction\n")
     QX_W("[Alt] - I' direction\n")
     QX_W("[Ctrl] - J direction\n")
     QX_W("[Ctrl]+[Alt] - J' direction")},
    {1, 1, 135, "IMG_COLOR_REFLECT", 137,
     QX_W("Reflect colors\n")
     QX_W("[] - I direction\n")
     QX_W("[Ctrl] - J direction")},
    {1, 2, 136, "IMG_COLOR_ROTATE", 138,
     QX_W("Rotate colors\n")
     QX_W("[] - clockwise\n")
     QX_W("[Alt] - counterclockwise")},
    {1, 3, 137, "IMG_COLOR_CLONE", 139,
     QX_W("Clone colors\n")
     QX_W("[] - from one topmost to all other\n")
     QX_W("[Alt] - from one bottommost to all other\n")
     QX_W("[Ctrl] - from one topmost to all other with IJ convertion\n")
     QX_W("[Ctrl]+[Alt] - from one bottommost to all other with IJ convertion")},
    {2, 1, 138, "IMG_SPLIT", 140, QX_W("Split")},
    {2, 2, 139, "IMG_ONE_CELL_MESH", 141,
     QX_W("Create one cell mesh, based on path\n")
     QX_W("[] - set path opacity to mesh\n")
     QX_W("[Alt] - set path opacity to mesh nodes")},
    {2, 3, 140, "IMG_BMG_CREATE", 142, QX_W("Make BMG (brush mesh grid)")},
    {2, 4, 141, "IMG_BMG_TO_MESH", 143, QX_W("Convert BMG into mesh")},
    {3, 0, 142, "IMG_HANDLES_SMOOTH", 144,
     QX_W("Smooth\n")
     QX_W("[] - smooth selected vertices and nodes, corner nodes are ignored\n")
     QX_W("[Alt] - handles in I direction\n")
     QX_W("[Ctrl] - handles in J direction\n")
     QX_W("[Ctrl]+[Alt] - corner nodes only (handles 180 deg)")},
    {3, 2, 143, "IMG_HANDLES_1_3", 145,
     QX_W("Handles 1/3\n")
     QX_W("[] - all handles of selected vertices and nodes\n")
     QX_W("[Alt] - only handles between selected vertices and nodes in I direction\n")
     QX_W("[Ctrl] - only handles between selected vertices and nodes in J direction\n")
     QX_W("[Ctrl]+[Alt] - only handles between selected vertices and nodes in both directions")},
    {3, 3, 144, "IMG_HANDLES_0", 146,
     QX_W("Handles 0\n")
     QX_W("[] - all handles of selected vertices and nodes\n")
     QX_W("[Alt] - only handles between selected vertices and nodes in I direction\n")
     QX_W("[Ctrl] - only handles between selected vertices and nodes in J direction\n")
     QX_W("[Ctrl]+[Alt] - only handles between selected vertices and nodes in both directions")},
    {3, 4, 145, "IMG_ALIGN_HOR", 147,
     QX_W("Vertical alignment\n")
     QX_W("[] - center\n")
     QX_W("[Alt] - upper side\n")
     QX_W("[Ctrl] - down side")},
    {3, 5, 146, "IMG_ALIGN_VERT", 148,
     QX_W("Horizontal alignment\n")
     QX_W("[] - center\n")
     QX_W("[Alt] - right side\n")
     QX_W("[Ctrl] - left side")},
    {1, 4, 147, "IMG_COLOR_SPREAD", 149,
     QX_W("Spread colors\n")
     QX_W("[] - I direction\n")
     QX_W("[Alt] - I' direction\n")
     QX_W("[Ctrl] - J direction\n")
     QX_W("[Ctrl]+[Alt] - J' direction")},
    {4, 1, 148, "IMG_SEL_REGION", 150, QX_W("Select all region vertices")},
    {4, 2, 149, "IMG_SEL_PERIM", 151,
     QX_W("Select region perimeter\n")
     QX_W("[] - entire perimeter\n")
     QX_W("[Alt] - I direction only\n")
     QX_W("[Ctrl] - J direction only")},
    {5, 0, 150, "IMG_SEW_MESH_MOVE", 152,
     QX_W("Sew meshes together (move vertices)\n")
     QX_W("[] - in direct order\n")
     QX_W("[Alt] - in reverse order\n")
     QX_W("[Ctrl] - in direct order, using a second pair of sides\n")
     QX_W("[Ctrl]+[Alt] - in reverse order, using a second pair of sides")},
    {5, 1, 151, "IMG_SEW_MESH_ADD", 153,
     QX_W("Sew meshes together (add row of cells)\n")
     QX_W("[] - in direct order\n")
     QX_W("[Alt] - in reverse order\n")
     QX_W("[Ctrl] - in direct order, using a second pair of sides\n")
     QX_W("[Ctrl]+[Alt] - in reverse order, using a second pair of sides ")},
    {1, 5, 152, "IMG_COLOR_PATTERN", 154,
     QX_W("Pattern fill\n")
     QX_W("[] - fill all nodes\n")
     QX_W("[Alt] - I direction only\n")
     QX_W("[Ctrl] - J direction only")},
    {4, 3, 153, "IMG_SEL_CROSS", 155,
     QX_W("Select all vertices in selected rows/columns\n")
     QX_W("[] - rows(I) and columns(J)\n")
     QX_W("[Alt] - only rows(I)\n")
     QX_W("[Ctrl] - only columns(J)")},
    {4, 4, 154, "IMG_SEL_SHIFT", 156,
     QX_W("Shift selected nodes\n")
     QX_W("[] - I direction\n")
     QX_W("[Alt] - I' direction\n")
     QX_W("[Ctrl] - J direction\n")
     QX_W("[Ctrl]+[Alt] - J' direction")},
    {4, 5, 155, "IMG_ALIGN_PATH", 157,
     QX_W("Align segments along path\n")
     QX_W("[] - in direct order\n")
     QX_W("[Alt] - in reverse order\n")
     QX_W("[Ctrl] - in direct order, change path side\n")
     QX_W("[Ctrl]+[Alt] - in reverse order, change path side")},
    {2, 5, 156, "IMG_COLOR_CAPTURE", 158,
     QX_W("Capture colors from raster object to all selected meshes\n")
     QX_W("[] - using edge correction\n")
     QX_W("[Ctrl] - not using edge correction\n")
     QX_W("Capture colors from bottom mesh surface\n")
     QX_W("[Alt] - using edge correction\n")
     QX_W("[Ctrl]+[Alt] - not using edge correction")},
    {3, 1, 157, "IMG_HANDLES_90", 159,
     QX_W("Handles 90 deg\n")
     QX_W("[] - act on both direction handles\n")
     QX_W("[Alt] - don't act on I direction\n")
     QX_W("[Ctrl] - don't act on J direction\n")
     QX_W("\n")
     QX_W("[Ctrl]+[Alt] - turn around handles 180 deg in 0xN region")},
    {4, 0, 158, "IMG_SEL", 160,
     QX_W("Select nodes/vertices\n")
     QX_W("[] - select nodes only\n")
     QX_W("[Alt] - select vertices only\n")
     QX_W("[Ctrl] - invers selection")},
    {5, 2, 159, "IMG_SEW_DOCKED", 161,
     QX_W("Sew docked meshes together\n")
     QX_W("or\n")
     QX_W("Make mesh from docked pathes")},
    {5, 4, 160, "IMG_DENSITY_INC", 162,
     QX_W("Increase mesh density\n")
     QX_W("[] - on both directions\n")
     QX_W("[Alt] - I direction only\n")
     QX_W("[Ctrl] - J direction only")},
    {5, 5, 161, "IMG_DENSITY_DEC", 163,
     QX_W("Decrease mesh density\n")
     QX_W("[] - on both directions\n")
     QX_W("[Alt] - I direction only\n")
     QX_W("[Ctrl] - J direction only")},
    {5, 3, 162, "IMG_SEW_PATH", 164,
     QX_W("Sew mesh with path\n")
     QX_W("[] - in direct order\n")
     QX_W("[Alt] - in reverse order\n")
     QX_W("[Ctrl] - in direct order, change path side\n")
     QX_W("[Ctrl]+[Alt] - in reverse order, change path side")},
    {2, 0, 165, "IMG_SEW_0", 165,
     QX_W("[] - Add 0-width rows at selected sides\n")
     QX_W("\n")
     QX_W("[Ctrl] - Delete 0-width rows at selected sides\n")
     QX_W("[Ctrl]+[Alt] - Delete one row at each selected side")},
    {6, 0, 163, "IMG_UV_RESET", 166,
     QX_W("Reset UV coordinates\n")
     QX_W("[] - Smart reset\n")
     QX_W("[Ctrl] - Dumb reset")},
    {6, 1, 164, "IMG_DIR_ROTATE", 167,
     QX_W("Rotate or reflect grid direction\n")
     QX_W("[] - rotate clockwise\n")
     QX_W("[Alt] - rotate counterclockwise\n")
     QX_W("[Ctrl] - reflect in I direction\n")
     QX_W("[Ctrl]+[Alt] - reflect in J direction")},
};

// Counted from the table, so adding or removing a row moves every accessor's bound; the assertion
// stops the build unless the count stays 37, the range the header promises.
constexpr unsigned int kCount = sizeof(kButtons) / sizeof(kButtons[0]);
static_assert(kCount == 37, "the panel has 37 buttons");

// Grid pitch: a 36-pixel button and a 1-pixel gap; a 3-pixel margin at the
// top and the left, 5 in all across the area.
constexpr int kPitch = 37;
constexpr int kMargin = 3;
// The button is one pixel narrower than the pitch: column 0 covers x 3 to 38 and column 1 starts
// at 40, leaving x 39 as the gap.
constexpr int kButtonSize = 36;
// The check boxes' column: 18 x 18 cells at x 188 (box) and 206 (picture),
// y 3 (colour) and 21 (opacity).
constexpr int kCell = 18;
// Row 0, column 5 starts at 5*37+3 = 188 and spans 36 pixels, which two 18-pixel cells fill across
// (188, 206) and two fill down (3, 21).
constexpr int kBoxX = 188, kPictureX = 206, kColorY = 3, kOpacityY = 21;

// Integer division drops an odd leftover: a 13-pixel box gets (18-13)/2 = 2, so x = 190 in the box
// column. Anything wider than 18 gets a negative offset and reaches past the cell's left edge.
// Each coordinate is written only when its pointer is not null.
void CentreInCell(int* x, int* y, int w, int h, int cellX, int cellY) {
    if (x) *x = (kCell - w) / 2 + cellX;
    if (y) *y = (kCell - h) / 2 + cellY;
}

}  // namespace

unsigned int BtnsGetCount() { return kCount; }

// Takes the largest row and column rather than counting rows, so an empty cell does not shrink the
// area. With row 6 and column 5 the largest, width = 6*37+5 = 227 and height = 7*37+5 = 264. The 5
// is the 3-pixel margin on each side less the 1-pixel gap the last pitch already counts.
void BtnsGetArea(int* width, int* height) {
    int rows = 0, columns = 0;  // the largest row and column
    for (const ButtonRow& b : kButtons) {
        rows = std::max(rows, b.row);
        columns = std::max(columns, b.column);
    }
    if (width) *width = (columns + 1) * kPitch + 5;
    if (height) *height = (rows + 1) * kPitch + 5;
}

// An index of kCount or more answers 0, which no dispatcher row uses. A negative int passed in
// becomes a large unsigned value and lands here too.
int BtnGetFuncID(unsigned int index) { return index < kCount ? kButtons[index].funcId : 0; }

// Returns the row's string literal, so the pointer stays good for the program's life; past the end
// it answers null.
const char* BtnGetPicStr(unsigned int index) {
    return index < kCount ? kButtons[index].pictureName : nullptr;
}

int BtnGetPicID(unsigned int index) { return index < kCount ? kButtons[index].pictureId : 0; }

const WCHAR* BtnGetTooltip(unsigned int index) {
    return index < kCount ? kButtons[index].tooltip : nullptr;
}

// Example: index 20 sits at row 4, column 2, giving x = 2*37+3 = 77, y = 4*37+3 = 151 and a 36 x
// 36 square. Out of range, the caller's variables keep whatever they held.
void BtnGetDimentions(unsigned int index, int* x, int* y, int* w, int* h) {
    if (index >= kCount) return;
    if (x) *x = kButtons[index].column * kPitch + kMargin;
    if (y) *y = kButtons[index].row * kPitch + kMargin;
    if (w) *w = kButtonSize;
    if (h) *h = kButtonSize;
}

// The box and its picture share y but sit in neighbouring cells, so the box's picture lies 18
// pixels to its right.
void BtnCbColorGetPos(int* x, int* y, int w, int h) {
    CentreInCell(x, y, w, h, kBoxX, kColorY);
}
void BtnCbOpacityGetPos(int* x, int* y, int w, int h) {
    CentreInCell(x, y, w, h, kBoxX, kOpacityY);
}
void BtnImgColorGetPos(int* x, int* y, int w, int h) {
    CentreInCell(x, y, w, h, kPictureX, kColorY);
}
void BtnImgOpacityGetPos(int* x, int* y, int w, int h) {
    CentreInCell(x, y, w, h, kPictureX, kOpacityY);
}

// These are string literals, so the pointers stay good for the program's life, like the table's
// tooltips.
const WCHAR* BtnCbColorGetTooltip() { return QX_W("Affect the color of nodes"); }
const WCHAR* BtnCbOpacityGetTooltip() { return QX_W("Affect the opacity of nodes"); }
const char* BtnImgColorGetPicStr() { return "IMG_CB_COLOR"; }
const char* BtnImgOpacityGetPicStr() { return "IMG_CB_OPACITY"; }
// Ids 100 and 101 lie below every button picture id (129 to 165), so they match no button picture.
int BtnImgColorGetPicID() { return 100; }
int BtnImgOpacityGetPicID() { return 101; }

const WCHAR* BtnsVersionGetTooltip() { return QX_W("Quiltrix\n0.41.4"); }
