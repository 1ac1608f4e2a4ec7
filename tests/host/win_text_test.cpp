// DrawTextW in the stand-in: real glyphs in the selected stock font, the
// background colour behind them in OPAQUE mode, clipping to the rectangle,
// line breaking, and the record of every call.
#include "win_support.h"

namespace {

constexpr COLORREF kTooltipBack = 0xE1FFFF;

class TextTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        QxSetWindowSize(w, 200, 80);
        QxDrawTextLog().clear();
    }
    // Pixels clearly darker than the background: the glyphs' ink.
    int dark(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                COLORREF c = pixel(x, y);
                n += c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
            }
        return n;
    }
};

}  // namespace

TEST_F(TextTest, DrawsGlyphsOnTheBackgroundColourAndRecordsTheCall) {
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(SetBkColor(dc, kTooltipBack), COLORREF(RGB(255, 255, 255)));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);  // Windows' default
    RECT r{10, 10, 190, 70};
    const int height = DrawTextW(dc, QX_W("Quiltrix\n0.41.4"), -1, &r, DT_CENTER);
    SelectObject(dc, oldFont);
    EXPECT_EQ(height, 2 * 13);  // two lines of the 13-pixel cell

    ASSERT_EQ(QxDrawTextLog().size(), 1u);
    const QxDrawTextCall& call = QxDrawTextLog()[0];
    EXPECT_EQ(call.text, u"Quiltrix\n0.41.4");
    EXPECT_EQ(call.window, w);
    EXPECT_EQ(call.rect.left, 10);
    EXPECT_EQ(call.rect.bottom, 70);
    EXPECT_EQ(call.format, UINT(DT_CENTER));
    EXPECT_EQ(call.font, DEFAULT_GUI_FONT);
    EXPECT_EQ(call.bkColor, kTooltipBack);
    EXPECT_EQ(call.bkMode, OPAQUE);
    EXPECT_EQ(QxToUtf8(call.text), "Quiltrix\n0.41.4");

    // Ink on both lines, inside the rectangle, with the background colour
    // behind it; the rest of the rectangle stays as it was.
    EXPECT_GT(dark(10, 10, 190, 23), 20);
    EXPECT_GT(dark(10, 23, 190, 36), 20);
    EXPECT_EQ(dark(0, 36, 200, 80) + dark(0, 0, 200, 10), 0);
    EXPECT_GT(countColour(10, 10, 190, 36, kTooltipBack), 100);
    EXPECT_EQ(countColour(0, 0, 200, 80, kTooltipBack), countColour(10, 10, 190, 36, kTooltipBack));
    // Centred: the ink keeps away from both sides.
    EXPECT_EQ(dark(10, 10, 60, 36) + dark(140, 10, 190, 36), 0);
}

TEST_F(TextTest, WordBreakWrapsLeftAligned) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 120, 80};
    const WCHAR* text = QX_W("Make set of paths, based on mesh segments");
    const int wrapped = DrawTextW(dc, text, -1, &r, DT_WORDBREAK);
    EXPECT_GE(wrapped, 2 * 13);
    EXPECT_EQ(wrapped % 13, 0);
    EXPECT_GT(dark(0, 0, 10, 13), 0);  // the first line starts at the left edge

    // The same text without breaking is one line, clipped at the right.
    RECT one{0, 0, 120, 80};
    EXPECT_EQ(DrawTextW(dc, text, -1, &one, 0), 13);
    EXPECT_EQ(dark(120, 0, 200, 80), 0);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{5, 5, 5, 5};
    EXPECT_EQ(DrawTextW(dc, QX_W("Split"), -1, &r, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_GT(r.right, 5 + 10);
    EXPECT_EQ(r.bottom, 5 + 13);
    EXPECT_EQ(dark(0, 0, 200, 80), 0);
    EXPECT_EQ(countColour(0, 0, 200, 80, WinTest::kWhite), 200 * 80);
    ASSERT_EQ(QxDrawTextLog().size(), 1u);
    EXPECT_EQ(QxDrawTextLog()[0].rect.right, 5);  // recorded as passed
}

TEST_F(TextTest, TransparentModeAndCountedText) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(dc, kTooltipBack);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    SetTextColor(dc, RGB(0, 0, 255));
    RECT r{0, 0, 200, 40};
    DrawTextW(dc, QX_W("Handles 90 deg"), 7, &r, DT_LEFT);
    EXPECT_EQ(countColour(0, 0, 200, 80, kTooltipBack), 0);
    EXPECT_EQ(QxDrawTextLog().back().text, u"Handles");
    EXPECT_EQ(QxDrawTextLog().back().textColor, COLORREF(RGB(0, 0, 255)));
    EXPECT_EQ(QxDrawTextLog().back().font, DEFAULT_GUI_FONT);
    // Blue ink.
    int blue = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 80; ++x) blue += pixel(x, y) != WinTest::kWhite && GetBValue(pixel(x, y)) == 255;
    EXPECT_GT(blue, 10);
}

TEST_F(TextTest, AStaleDCDrawsNothing) {
    HDC stale = dc;
    ReleaseDC(w, dc);
    dc = nullptr;
    RECT r{0, 0, 100, 20};
    EXPECT_EQ(DrawTextW(stale, QX_W("x"), -1, &r, 0), 0);
    EXPECT_TRUE(QxDrawTextLog().empty());
    EXPECT_EQ(winMisuse().size(), 1u);
}
