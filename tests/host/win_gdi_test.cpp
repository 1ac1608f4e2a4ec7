// The stand-in's GDI, checked by pixels against Windows' rules: lines leave
// out their end point, rectangles leave out the right and bottom edges (one
// more pixel without a pen), bottom-up bitmaps count source rows from the
// bottom, selecting answers the previous object of the kind, and DCs are
// counted.
#include <cstring>

#include "win_support.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 200, 0);

using GdiTest = WinTest;

}  // namespace

TEST_F(GdiTest, LinesLeaveOutTheirEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<POINT> drawn;
        POINT end;
    };
    const Case cases[] = {
        {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}, {6, 5}},
        {6, 8, 2, 8, {{6, 8}, {5, 8}, {4, 8}, {3, 8}}, {2, 8}},
        {10, 1, 10, 4, {{10, 1}, {10, 2}, {10, 3}}, {10, 4}},
        {10, 9, 10, 6, {{10, 9}, {10, 8}, {10, 7}}, {10, 6}},
        {20, 0, 23, 3, {{20, 0}, {21, 1}, {22, 2}}, {23, 3}},
        {30, 10, 30, 10, {}, {30, 10}},  // a line to where it starts draws nothing
    };
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HPEN old = static_cast<HPEN>(SelectObject(dc, pen));
    for (const Case& c : cases) {
        ASSERT_TRUE(MoveToEx(dc, c.x0, c.y0, nullptr));
        ASSERT_TRUE(LineTo(dc, c.x1, c.y1));
        for (POINT p : c.drawn) EXPECT_EQ(pixel(p.x, p.y), kRed) << c.x0 << "," << c.y0 << " at " << p.x << "," << p.y;
        EXPECT_EQ(pixel(c.end.x, c.end.y), kWhite) << c.x0 << "," << c.y0 << " end";
    }
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiTest, LinesContinueFromTheCurrentPosition) {
    // The border of a button: the end point left out by one line is the
    // first point of the next.
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old = SelectObject(dc, pen);
    POINT before{-1, -1};
    MoveToEx(dc, 3, 20, nullptr);
    EXPECT_TRUE(MoveToEx(dc, 3, 8, &before));
    EXPECT_EQ(before.x, 3);
    EXPECT_EQ(before.y, 20);
    LineTo(dc, 3, 3);
    LineTo(dc, 9, 3);
    EXPECT_EQ(countColour(3, 4, 4, 9, kBlue), 5);  // column 3, rows 4..8
    EXPECT_EQ(countColour(3, 3, 9, 4, kBlue), 6);  // row 3, columns 3..8
    EXPECT_EQ(pixel(9, 3), kWhite);
    SelectObject(dc, old);
    DeleteObject(pen);
}

TEST_F(GdiTest, RectanglesLeaveOutTheRightAndBottomEdges) {
    struct Case {
        bool pen, brush;
    };
    for (Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
        RECT all{0, 0, 40, 30};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &all, white);
        HBRUSH brush = CreateSolidBrush(kGreen);
        HPEN pen = CreatePen(PS_SOLID, 1, kRed);
        HGDIOBJ oldPen = SelectObject(dc, c.pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, c.brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
        ASSERT_TRUE(Rectangle(dc, 3, 4, 13, 10));
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        EXPECT_TRUE(DeleteObject(pen));
        EXPECT_TRUE(DeleteObject(brush));

        if (!c.pen) {
            // A null pen: [left, right - 2] x [top, bottom - 2] filled.
            EXPECT_EQ(countColour(0, 0, 40, 30, kGreen), 9 * 5);
            EXPECT_EQ(countColour(3, 4, 12, 9, kGreen), 9 * 5);
            EXPECT_EQ(pixel(12, 4), kWhite);
            EXPECT_EQ(pixel(3, 9), kWhite);
            continue;
        }
        // With a pen the outline is the outer ring of [left, right) x [top, bottom).
        EXPECT_EQ(countColour(0, 0, 40, 30, kRed), 2 * 10 + 2 * 4);
        for (POINT p : {POINT{3, 4}, POINT{12, 4}, POINT{3, 9}, POINT{12, 9}, POINT{7, 4}, POINT{12, 6}})
            EXPECT_EQ(pixel(p.x, p.y), kRed) << p.x << "," << p.y;
        EXPECT_EQ(pixel(13, 4), kWhite);
        EXPECT_EQ(pixel(3, 10), kWhite);
        EXPECT_EQ(countColour(0, 0, 40, 30, kGreen), c.brush ? 8 * 4 : 0);
        if (!c.brush) {
            EXPECT_EQ(countColour(4, 5, 12, 9, kWhite), 8 * 4);
        }
    }
}

TEST_F(GdiTest, ThePanelsTooltipRectangle) {
    // A null pen and a solid brush, as the panel clears its tooltip area.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH brush = CreateSolidBrush(0xE1FFFF);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 3, 30 - 27, 40 - 3, 30 - 3);  // (3, 3) to (37, 27)
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    EXPECT_EQ(pixel(3, 3), COLORREF(0xE1FFFF));
    EXPECT_EQ(pixel(35, 25), COLORREF(0xE1FFFF));
    EXPECT_EQ(pixel(36, 25), kWhite);
    EXPECT_EQ(pixel(35, 26), kWhite);
}

namespace {

// A bitmap as Windows stores it: rows padded to 4 bytes, bottom-up when
// the height is positive.
struct Dib {
    BITMAPINFO info{};
    std::vector<std::uint8_t> bits;
    int stride = 0;

    Dib(int width, int height, int bitCount) {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bitCount);
        info.bmiHeader.biCompression = BI_RGB;
        stride = ((width * bitCount + 31) / 32) * 4;
        bits.assign(size_t(stride) * std::abs(height), 0xEE);  // padding shows if it is read
    }
    // Pixel (x, storage row r): blue, green, red, then alpha at 32 bits.
    void set(int x, int r, COLORREF c, std::uint8_t alpha = 255) {
        std::uint8_t* p = &bits[size_t(r) * stride + size_t(x) * (info.bmiHeader.biBitCount / 8)];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        if (info.bmiHeader.biBitCount == 32) p[3] = alpha;
    }
};

// Row colours that tell the storage rows apart.
COLORREF rowColour(int r) { return RGB(10 + 50 * r, 20, 200 - 40 * r); }

}  // namespace

TEST_F(GdiTest, BottomUpBitmapsCountSourceRowsFromTheBottom) {
    for (int bitCount : {24, 32}) {
        Dib dib(3, 4, bitCount);  // 24 bits: 9 bytes used, 3 of padding per row
        for (int r = 0; r < 4; ++r)
            for (int x = 0; x < 3; ++x) dib.set(x, r, rowColour(r), 0);  // alpha plays no part
        RECT all{0, 0, 40, 30};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

        // The whole bitmap: its last storage row is the top row on screen.
        EXPECT_EQ(SetDIBitsToDevice(dc, 5, 6, 3, 4, 0, 0, 0, 0xFFFFFFFF, dib.bits.data(), &dib.info, DIB_RGB_COLORS), 4);
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(5 + x, 6 + row), rowColour(3 - row)) << bitCount << " row " << row;
        EXPECT_EQ(pixel(8, 6), kWhite);  // no padding drawn
        EXPECT_EQ(pixel(5, 10), kWhite);

        // Rows 1 and 2 from the top: the source origin is row 4 - 1 - 2 = 1
        // counted from the bottom.
        SetDIBitsToDevice(dc, 20, 0, 2, 2, 1, 1, 0, 0xFFFFFFFF, dib.bits.data(), &dib.info, DIB_RGB_COLORS);
        EXPECT_EQ(pixel(20, 0), rowColour(2));
        EXPECT_EQ(pixel(21, 1), rowColour(1));
        EXPECT_EQ(pixel(22, 0), kWhite);
        EXPECT_EQ(pixel(20, 2), kWhite);
    }
}

TEST_F(GdiTest, TopDownBitmapsAndRefusedFormats) {
    Dib top(2, -2, 24);
    top.set(0, 0, kRed);
    top.set(1, 0, kRed);
    top.set(0, 1, kBlue);
    top.set(1, 1, kBlue);
    SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, top.bits.data(), &top.info, DIB_RGB_COLORS);
    EXPECT_EQ(pixel(0, 0), kRed);
    EXPECT_EQ(pixel(1, 1), kBlue);

    Dib eight(2, 2, 8);
    EXPECT_EQ(SetDIBitsToDevice(dc, 10, 10, 2, 2, 0, 0, 0, 2, eight.bits.data(), &eight.info, DIB_RGB_COLORS), 0);
    Dib packed(2, 2, 32);
    packed.info.bmiHeader.biCompression = BI_BITFIELDS;
    EXPECT_EQ(SetDIBitsToDevice(dc, 10, 10, 2, 2, 0, 0, 0, 2, packed.bits.data(), &packed.info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(pixel(10, 10), kWhite);
}

TEST_F(GdiTest, DrawingIsClippedToTheSurface) {
    Dib dib(5, 5, 24);
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 5; ++x) dib.set(x, r, kBlue);
    SetDIBitsToDevice(dc, 37, 27, 5, 5, 0, 0, 0, 5, dib.bits.data(), &dib.info, DIB_RGB_COLORS);
    SetDIBitsToDevice(dc, -2, -2, 5, 5, 0, 0, 0, 5, dib.bits.data(), &dib.info, DIB_RGB_COLORS);
    EXPECT_EQ(countColour(0, 0, 40, 30, kBlue), 9 + 9);
    EXPECT_EQ(GetPixel(dc, 40, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, -1), CLR_INVALID);
}

TEST_F(GdiTest, SelectingAnswersThePreviousObjectOfTheKind) {
    // A fresh DC holds the black pen, the white brush and the system font.
    HPEN a = CreatePen(PS_SOLID, 1, kRed), b = CreatePen(PS_SOLID, 1, kBlue);
    HBRUSH brush = CreateSolidBrush(kGreen);
    EXPECT_EQ(SelectObject(dc, a), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, b), static_cast<HGDIOBJ>(a));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(DEFAULT_GUI_FONT));

    // An object still selected cannot be deleted; that is reported.
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(b));
    ASSERT_EQ(winMisuse().size(), 1u);
    EXPECT_EQ(winMisuse()[0], "DeleteObject: object still selected into a DC");
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), static_cast<HGDIOBJ>(b));
    EXPECT_TRUE(DeleteObject(b));
    // Deleted handles are gone for good; stock objects survive deleting.
    EXPECT_EQ(SelectObject(dc, a), nullptr);
    EXPECT_FALSE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(GetStockObject(NULL_PEN)));
    EXPECT_NE(GetStockObject(NULL_PEN), nullptr);
    EXPECT_EQ(GetStockObject(9), nullptr);  // no stock object has that index
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiTest, DCsAndObjectsAreCounted) {
    const int dcs = QxOpenDCCount(), objects = QxGdiObjectCount();
    HDC second = GetDC(w);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, dc);
    EXPECT_EQ(QxOpenDCCount(), dcs + 1);
    EXPECT_EQ(ReleaseDC(w, second), 1);
    EXPECT_EQ(QxOpenDCCount(), dcs);

    // Releasing twice, or through another window, answers 0 and is reported.
    EXPECT_EQ(ReleaseDC(w, second), 0);
    HWND other = QxCreateWindow(recordingProc, 5, 5);
    EXPECT_EQ(ReleaseDC(other, dc), 0);
    EXPECT_EQ(winMisuse().size(), 2u);
    // A released DC draws nothing.
    EXPECT_FALSE(LineTo(second, 5, 5));
    EXPECT_EQ(GetDC(nullptr), nullptr);
    QxDiscardWindow(other);

    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_EQ(QxGdiObjectCount(), objects + 2);
    DeleteObject(pen);
    DeleteObject(brush);
    EXPECT_EQ(QxGdiObjectCount(), objects);
}

TEST_F(GdiTest, PaintDCsDrawInsideTheUpdateRectangle) {
    ReleaseDC(w, dc);
    dc = nullptr;
    RECT part{10, 10, 20, 15};
    InvalidateRect(w, &part, FALSE);
    PAINTSTRUCT ps;
    HDC paint = BeginPaint(w, &ps);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(ps.hdc, paint);
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.bottom, 15);
    EXPECT_EQ(QxOpenDCCount() > 0, true);
    RECT all{0, 0, 40, 30};
    HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(paint, &all, brush);
    EXPECT_TRUE(EndPaint(w, &ps));
    DeleteObject(brush);
    EXPECT_EQ(countColour(0, 0, 40, 30, kRed), 10 * 5);
    // Nothing is invalid any more: no WM_PAINT follows.
    QxDispatchMessages();
    EXPECT_TRUE(winMessages().empty());
    // Ending a paint twice is reported.
    EndPaint(w, &ps);
    EXPECT_EQ(winMisuse().size(), 1u);
}

TEST_F(GdiTest, ResizingKeepsTheOverlap) {
    SetPixel(dc, 2, 3, kBlue);
    QxSetWindowSize(w, 10, 50);
    EXPECT_EQ(pixel(2, 3), kBlue);
    EXPECT_EQ(pixel(5, 45), kWhite);
    EXPECT_EQ(pixel(20, 3), CLR_INVALID);
    RECT r;
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 50);
}

TEST_F(GdiTest, MemoryDCsHaveTheirOwnSurface) {
    HDC mem = QxCreateMemoryDC(4, 3);
    const int dcs = QxOpenDCCount();
    SetPixel(mem, 3, 2, kGreen);
    EXPECT_EQ(GetPixel(mem, 3, 2), kGreen);
    EXPECT_EQ(GetPixel(mem, 0, 0), kWhite);
    EXPECT_EQ(pixel(3, 2), kWhite);
    QxSurfaceView v;
    ASSERT_TRUE(QxGetDCSurface(mem, &v));
    EXPECT_EQ(v.width, 4);
    QxDeleteMemoryDC(mem);
    EXPECT_EQ(QxOpenDCCount(), dcs);
    EXPECT_EQ(GetPixel(mem, 0, 0), CLR_INVALID);
}

TEST(WindowsNames, WidthsAndValuesAreWindows) {
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(SHORT), 2u);
    EXPECT_EQ(sizeof(WCHAR), 2u);
    EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
    EXPECT_EQ(sizeof(BITMAPFILEHEADER), 14u);
    EXPECT_EQ(RGB(1, 2, 3), COLORREF(0x030201));
    EXPECT_EQ(GetRValue(0x030201), 1);
    EXPECT_EQ(GetGValue(0x030201), 2);
    EXPECT_EQ(GetBValue(0x030201), 3);
    const WCHAR* text = QX_W("Quiltrix\n0.41.4");
    EXPECT_EQ(std::u16string(text), u"Quiltrix\n0.41.4");
}
