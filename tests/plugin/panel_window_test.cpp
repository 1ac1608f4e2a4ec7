// The panel window as a person uses it: painted, pointed at, pressed and
// printed, read back pixel by pixel. The pictures are the test's own, so
// that every pixel is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "panel/ButtonTable.h"
#include "panel/PanelWindow.h"
#include "win/QxWindowsHost.h"

namespace {

using qxt::bgra;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kGround = RGB(208, 208, 208);
constexpr COLORREF kTooltip = RGB(255, 255, 225);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The colour check box and its 7 x 7 mark; the opacity box lies 18 lower.
constexpr int kBoxX = 189, kBoxY = 4, kMarkX = 193, kMarkY = 8;

std::u16string Text(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qxt::beginSession();
        qxt::clearPictures();
    }
    void TearDown() override {
        EXPECT_EQ(qxh::watch().open["dc"], 0);
        EXPECT_EQ(qxh::watch().open["gdi"], 0);
        EXPECT_EQ(qxh::watch().open["filter"], 0);
        EXPECT_TRUE(qxh::watch().misuse.empty())
            << qxh::watch().misuse.front().fn << ": " << qxh::watch().misuse.front().what;
        qxt::resetRecording();
        qxt::endPlugin();
    }

    // Starts the plug-in, shows the panel from the menu and lets it paint.
    void Open() {
        ASSERT_EQ(qxt::startPanel(), kNoErr);
        ASSERT_EQ(qxt::sendMenu(kSelectorAIGoMenuItem, g->menuItem), kNoErr);
        ASSERT_TRUE(qxh::panelPaint());
    }

    static COLORREF At(int x, int y) { return qxh::panelPixel(x, y); }
    static int Commands() { return qxh::watch().countCalls("Context.PushAppContext"); }
    static const QxDrawTextCall& LastText() { return qxh::drawTextCalls().back(); }

    // The top-left corner of push button k.
    static std::pair<int, int> Corner(unsigned k) {
        int x = 0, y = 0;
        BtnGetDimentions(k, &x, &y, nullptr, nullptr);
        return {x, y};
    }
};

TEST_F(PanelWindowTest, FirstPaintShowsRaisedButtonsOnGreyAndTheVersionText) {
    Open();
    EXPECT_EQ(At(3, 3), kWhite);
    EXPECT_EQ(At(37, 3), kWhite);
    EXPECT_EQ(At(38, 3), kGrey);
    EXPECT_EQ(At(3, 38), kGrey);
    EXPECT_EQ(At(38, 38), kGrey);
    EXPECT_EQ(At(39, 20), kGround);
    EXPECT_EQ(At(20, 20), kGround);  // the picture is transparent
    // The tooltip area: [3, 222] x [267, 409].
    EXPECT_EQ(At(3, 267), kTooltip);
    EXPECT_EQ(At(222, 409), kTooltip);
    EXPECT_EQ(At(3, 266), kGround);
    EXPECT_EQ(At(223, 409), kGround);
    EXPECT_EQ(At(222, 410), kGround);

    ASSERT_FALSE(qxh::drawTextCalls().empty());
    const QxDrawTextCall& t = LastText();
    EXPECT_EQ(t.text, u"Quiltrix\n0.41.4");
    EXPECT_EQ(t.format, UINT(DT_CENTER));
    EXPECT_EQ(t.rect.left, 5);
    EXPECT_EQ(t.rect.top, 269);
    EXPECT_EQ(t.rect.right, 222);
    EXPECT_EQ(t.rect.bottom, 409);
    EXPECT_EQ(t.font, DEFAULT_GUI_FONT);
    EXPECT_EQ(t.bkColor, COLORREF(0xE1FFFF));
    // The glyphs stand centred, on two lines.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 267; y <= 409; ++y)
        for (int x = 3; x <= 222; ++x)
            if (At(x, y) != kTooltip) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, (5 + 222) / 2.0, 3.0);
    EXPECT_GE(top, 269);
    EXPECT_GT(bottom - top, 16) << "two lines";
}

TEST_F(PanelWindowTest, PicturesAreCentredAndBlendedOntoTheGrey) {
    // Button 0 gets a picture whose top-left pixel is translucent; button 1 one
    // larger than the button, cut symmetrically.
    std::vector<std::uint32_t> small(32 * 32, 0);
    small[0] = bgra(100, 150, 200, 77);
    qxh::setResource("BMPP", "IMG_SET_OF_PATHS", qxt::bmp32(32, 32, small));
    std::vector<std::uint32_t> large(40 * 40, 0);
    large[0] = bgra(0, 0, 255, 255);           // cut off
    large[3 * 40 + 3] = bgra(0, 255, 0, 255);  // lands at the button's (1, 1)
    qxh::setResource("BMPP", "IMG_AXES_AND_NODES", qxt::bmp32(40, 40, large));
    Open();
    EXPECT_EQ(At(5, 5), RGB(205, 190, 175));
    EXPECT_EQ(At(6, 5), kGround);
    const auto [x1, y1] = Corner(1);
    EXPECT_EQ(At(x1 + 1, y1 + 1), RGB(0, 255, 0));
    EXPECT_EQ(At(x1 - 1, y1 - 1), kGround);
}

TEST_F(PanelWindowTest, MissingShortAndForeignPicturesLeaveTheButtonBare) {
    std::vector<std::uint8_t> full =
        qxt::bmp32(32, 32, std::vector<std::uint32_t>(32 * 32, bgra(0, 0, 255, 255)));
    std::vector<std::uint8_t> truncated(full.begin(), full.end() - 100);
    std::vector<std::uint8_t> compressed = full;
    compressed[30] = 3;
    qxh::setResource("BMPP", "IMG_SET_OF_PATHS", truncated);
    qxh::setResource("BMPP", "IMG_MOVE_CORNER_NODE", compressed);
    qxh::removeResource("BMPP", "IMG_AXES_AND_NODES");
    qxh::setResource("BMPP", "IMG_KNOTS_TO_VERTICES", full);
    Open();
    for (unsigned k : {0u, 1u, 2u}) {
        const auto [x, y] = Corner(k);
        EXPECT_EQ(At(x + 18, y + 18), kGround) << k;
    }
    const auto [x3, y3] = Corner(3);
    EXPECT_EQ(At(x3 + 18, y3 + 18), RGB(255, 0, 0));
    EXPECT_EQ(qxt::hostPanel()->shown, true);
}

// Replaced pictures that claim more than they hold, or more than a panel
// picture can be: a 70-byte image whose sides are 2^30 (its size overflows
// 32 bits), a whole picture of 257 x 257, and one with a 124-byte header.
// Each leaves its button bare; nothing is read past a buffer.
TEST_F(PanelWindowTest, HostilePicturesLeaveTheButtonBare) {
    std::vector<std::uint8_t> huge = qxt::bmp32(2, 2, std::vector<std::uint32_t>(4, bgra(0, 0, 255, 255)));
    huge.resize(70, 0xFF);
    for (size_t at : {18u, 22u}) {
        huge[at] = huge[at + 1] = huge[at + 2] = 0;
        huge[at + 3] = 0x40;
    }
    const std::vector<std::uint8_t> large =
        qxt::bmp32(257, 257, std::vector<std::uint32_t>(257 * 257, bgra(0, 0, 255, 255)));
    std::vector<std::uint8_t> longHeader =
        qxt::bmp32(32, 32, std::vector<std::uint32_t>(32 * 32, bgra(0, 0, 255, 255)));
    longHeader[14] = 124;
    qxh::setResource("BMPP", "IMG_SET_OF_PATHS", huge);
    qxh::setResource("BMPP", "IMG_AXES_AND_NODES", large);
    qxh::setResource("BMPP", "IMG_MOVE_CORNER_NODE", longHeader);
    Open();
    for (unsigned k : {0u, 1u, 2u}) {
        const auto [x, y] = Corner(k);
        EXPECT_EQ(At(x + 18, y + 18), kGround) << k;
    }
    EXPECT_EQ(qxt::hostPanel()->shown, true);
}

// The picture reader on an image of exactly one 1024-byte block (its pixels
// at the very end, so the next read gives nothing) and on one of several
// blocks and a rest: both arrive whole.
TEST_F(PanelWindowTest, PicturesOfOneWholeBlockAndOfSeveralArriveWhole) {
    std::vector<std::uint8_t> block = qxt::bmp32(2, 2, std::vector<std::uint32_t>(4, bgra(0, 255, 0, 255)));
    const std::vector<std::uint8_t> pixels(block.begin() + 54, block.end());
    block.resize(1024 - pixels.size(), 0);
    block.insert(block.end(), pixels.begin(), pixels.end());
    const std::uint32_t offset = 1024 - std::uint32_t(pixels.size());
    for (int k = 0; k < 4; ++k) block[10 + size_t(k)] = std::uint8_t(offset >> (8 * k));
    block[2] = 0;  // the file size field: 1024
    block[3] = 4;
    ASSERT_EQ(block.size(), 1024u);
    std::vector<std::uint32_t> many(32 * 32, bgra(0, 0, 255, 255));
    many[31] = bgra(255, 0, 0, 255);  // the file's last bytes: the top row's right end
    const std::vector<std::uint8_t> several = qxt::bmp32(32, 32, many);
    ASSERT_GT(several.size(), 4096u);
    qxh::setResource("BMPP", "IMG_SET_OF_PATHS", block);
    qxh::setResource("BMPP", "IMG_AXES_AND_NODES", several);
    Open();
    const auto [x0, y0] = Corner(0);
    EXPECT_EQ(At(x0 + 18, y0 + 18), RGB(0, 255, 0));
    const auto [x1, y1] = Corner(1);
    EXPECT_EQ(At(x1 + 18, y1 + 18), RGB(255, 0, 0));
    EXPECT_EQ(At(x1 + 2 + 31, y1 + 2), RGB(0, 0, 255));
    EXPECT_EQ(At(x1 + 2 + 30, y1 + 2), RGB(255, 0, 0));
}

TEST_F(PanelWindowTest, PressSinksAndOnlyAReleaseOnTheSameButtonRuns) {
    Open();
    ASSERT_TRUE(qxh::panelMouseMove(21, 21));
    ASSERT_TRUE(qxh::panelMouseDown(21, 21));
    EXPECT_EQ(At(3, 3), kGrey);
    EXPECT_EQ(At(38, 38), kWhite);

    // Off the button with the button still down: raised; back on: sunken.
    qxh::panelMouseMove(60, 21);
    EXPECT_EQ(At(3, 3), kWhite);
    qxh::panelMouseMove(22, 22);
    EXPECT_EQ(At(3, 3), kGrey);
    // Released in the gap between two buttons: nothing runs.
    qxh::panelMouseUp(39, 39);
    EXPECT_EQ(Commands(), 0);
    qxh::panelMouseMove(39, 39);
    EXPECT_EQ(At(3, 3), kWhite);

    // Released on another button: nothing runs either.
    qxh::panelMouseDown(21, 21);
    qxh::panelMouseMove(60, 21);
    qxh::panelMouseUp(60, 21);
    EXPECT_EQ(Commands(), 0);

    // Released where it was pressed: it runs, and the button stands raised.
    qxh::panelClick(21, 21);
    EXPECT_EQ(Commands(), 1);
    EXPECT_EQ(At(3, 3), kWhite);
    EXPECT_EQ(At(38, 38), kGrey);
}

TEST_F(PanelWindowTest, CheckBoxesToggleAtOnceAndRunNothing) {
    Open();
    // Frame of the colour box: outer dark, inner dark, face, inner light.
    EXPECT_EQ(At(189, 10), RGB(128, 128, 128));
    EXPECT_EQ(At(190, 10), RGB(64, 64, 64));
    EXPECT_EQ(At(191, 10), RGB(255, 255, 255));
    EXPECT_EQ(At(202, 10), RGB(212, 212, 212));
    EXPECT_EQ(At(203, 10), RGB(255, 255, 255));
    EXPECT_EQ(At(189, 18), RGB(128, 128, 128));

    // The tick: columns 6 to 0 start at rows 0, 1, 2, 3, 4, 3, 2 and are 3 tall.
    const int top[7] = {2, 3, 4, 3, 2, 1, 0};  // by column 0 .. 6
    for (int box : {0, 18})
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 7; ++r) {
                const bool ink = r >= top[c] && r < top[c] + 3;
                EXPECT_EQ(At(kMarkX + c, kMarkY + box + r), ink ? kBlack : kWhite)
                    << c << ", " << r;
            }

    // A press toggles the box at once; its release runs nothing.
    qxh::panelMouseMove(195, 10);
    qxh::panelMouseDown(195, 10);
    EXPECT_EQ(At(kMarkX + 6, kMarkY), kWhite);
    EXPECT_EQ(At(kMarkX, kMarkY + 3), kWhite);
    EXPECT_EQ(At(kBoxX, kBoxY + 6), RGB(128, 128, 128));  // the frame stays
    qxh::panelMouseUp(195, 10);
    EXPECT_EQ(Commands(), 0);
    EXPECT_EQ(At(kMarkX + 6, kMarkY), kWhite);
    EXPECT_EQ(At(kMarkX + 6, kMarkY + 18), kBlack);  // the other box is untouched
    qxh::panelClick(195, 10);
    EXPECT_EQ(At(kMarkX + 6, kMarkY), kBlack);
    // The marks live in the back buffer: a paint keeps them.
    qxh::panelClick(195, 28);
    qxh::panelPaint();
    EXPECT_EQ(At(kMarkX + 6, kMarkY), kBlack);
    EXPECT_EQ(At(kMarkX + 6, kMarkY + 18), kWhite);
    EXPECT_EQ(Commands(), 0);
}

TEST_F(PanelWindowTest, PointingAtACheckBoxHighlightsTheButtonsItAffects) {
    Open();
    const std::vector<unsigned> color = {5, 6, 7, 8, 10, 18, 23, 27};
    const std::vector<unsigned> opacity = {5, 6, 7, 8, 18, 23, 27};
    const struct {
        const char* what;
        int x, y;
        const std::vector<unsigned>* blue;
        const char16_t* tooltip;
    } cases[] = {
        {"colour box", 195, 10, &color, u"Affect the color of nodes"},
        {"opacity box", 195, 28, &opacity, u"Affect the opacity of nodes"},
        {"off both", 150, 250, nullptr, u"Quiltrix\n0.41.4"},
        {"opacity box again", 190, 23, &opacity, u"Affect the opacity of nodes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxh::panelMouseMove(c.x, c.y);
        for (unsigned k = 0; k < 37; ++k) {
            const bool lit =
                c.blue && std::find(c.blue->begin(), c.blue->end(), k) != c.blue->end();
            const auto [x, y] = Corner(k);
            EXPECT_EQ(At(x, y), lit ? kBlue : kWhite) << k;
            EXPECT_EQ(At(x + 35, y + 35), lit ? kBlue : kGrey) << k;
        }
        EXPECT_EQ(LastText().text, c.tooltip);
        EXPECT_EQ(LastText().format, UINT(c.blue ? DT_WORDBREAK : DT_CENTER));
    }
    // Leaving the window clears them, and so does it again after coming back.
    for (int round = 0; round < 2; ++round) {
        qxh::panelMouseMove(195, 10);
        EXPECT_EQ(At(Corner(5).first, Corner(5).second), kBlue);
        ASSERT_TRUE(qxh::panelMouseOut());
        EXPECT_EQ(At(Corner(5).first, Corner(5).second), kWhite) << round;
        EXPECT_EQ(LastText().text, u"Quiltrix\n0.41.4");
    }
}

TEST_F(PanelWindowTest, TooltipsFollowThePointerAndAPaintShowsTheVersion) {
    Open();
    qxh::panelMouseMove(21, 21);
    EXPECT_EQ(LastText().text, Text(BtnGetTooltip(0)));
    EXPECT_EQ(LastText().format, UINT(DT_WORDBREAK));
    const size_t drawn = qxh::drawTextCalls().size();
    qxh::panelMouseMove(22, 23);  // the same text is not drawn again
    EXPECT_EQ(qxh::drawTextCalls().size(), drawn);
    qxh::panelPaint();
    EXPECT_EQ(LastText().text, u"Quiltrix\n0.41.4");
    qxh::panelMouseMove(21, 21);
    EXPECT_EQ(LastText().text, Text(BtnGetTooltip(0)));

    // With a push button held down a check box shows its tooltip but lights nothing.
    qxh::panelMouseDown(21, 21);
    qxh::panelMouseMove(195, 10);
    EXPECT_EQ(LastText().text, u"Affect the color of nodes");
    EXPECT_EQ(At(Corner(5).first, Corner(5).second), kWhite);
    qxh::panelMouseUp(195, 10);
    EXPECT_EQ(Commands(), 0);
}

TEST_F(PanelWindowTest, PrintCopiesTheBackBufferAndPrintClientGoesOn) {
    Open();
    qxh::panelMouseMove(195, 10);  // blue borders on screen
    HDC dc = QxCreateMemoryDC(227, 414);
    const size_t texts = qxh::drawTextCalls().size();
    qxh::defaultProcMessages().clear();
    EXPECT_EQ(qxh::panelPrint(dc), 0);
    QxSurfaceView v;
    ASSERT_TRUE(QxGetDCSurface(dc, &v));
    auto px = [&](int x, int y) { return v.pixels[size_t(y) * v.stride + x] & 0xFFFFFF; };
    EXPECT_EQ(px(3, 3), 0xD0D0D0u);      // no border
    EXPECT_EQ(px(3, 43), 0xD0D0D0u);     // no blue either
    EXPECT_EQ(px(5, 300), 0xD0D0D0u);    // no tooltip area
    EXPECT_EQ(px(226, 413), 0xD0D0D0u);  // all of it
    EXPECT_EQ(px(189, 10), 0x808080u);   // the check boxes are in it
    EXPECT_EQ(px(kMarkX + 6, kMarkY), 0u);
    EXPECT_EQ(qxh::drawTextCalls().size(), texts);
    EXPECT_TRUE(qxh::defaultProcMessages().empty());
    QxDeleteMemoryDC(dc);

    // Other messages reach the host's own procedure, WM_PRINTCLIENT among them.
    HWND w = qxh::panelWindow();
    SendMessageW(w, WM_PRINTCLIENT, 0, PRF_CLIENT);
    SendMessageW(w, WM_SIZE, 0, MAKELPARAM(227, 414));
    ASSERT_EQ(qxh::defaultProcMessages().size(), 2u);
    EXPECT_EQ(qxh::defaultProcMessages()[0].msg, UINT(WM_PRINTCLIENT));
    EXPECT_EQ(qxh::defaultProcMessages()[1].msg, UINT(WM_SIZE));
    EXPECT_EQ(qxh::defaultProcMessages()[1].lParam, MAKELPARAM(227, 414));
}

// A host message that arrives while a command runs (an alert's message loop)
// finds no pressed button, and the command's own ending still draws the
// button it ran, once.
TEST_F(PanelWindowTest, MessagesInsideACommandCannotUpsetTheClick) {
    const struct {
        const char* what;
        std::function<void()> inside;
        bool windowStays;
    } cases[] = {
        {"the release again",
         [] { SendMessageW(qxh::panelWindow(), WM_LBUTTONUP, 0, MAKELPARAM(21, 21)); }, true},
        {"a press on another button",
         [] { SendMessageW(qxh::panelWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60)); },
         true},
        {"a move and a leave",
         [] {
             SendMessageW(qxh::panelWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(195, 10));
             SendMessageW(qxh::panelWindow(), WM_MOUSELEAVE, 0, 0);
         },
         true},
        {"the panel removed",
         [] { qxt::sendNotify(g->notifierShutdown, kAIApplicationShutdownNotifier); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxt::beginSession();
        qxt::clearPictures();
        Open();
        bool ran = false;
        qxt::suiteOverride() = [&](const char* name, ai::int32) -> const void* {
            // The operations' first suite: the command is under way.
            if (!ran && std::string(name) == "AI Real Math Suite") {
                ran = true;
                c.inside();
            }
            return nullptr;
        };
        qxh::panelClick(21, 21);
        qxt::suiteOverride() = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_EQ(Commands(), 1);
        EXPECT_EQ(qxh::contextDepth(), 0);
        EXPECT_EQ(gAcquireCount, 0);
        ASSERT_EQ(qxh::panelWindow() != nullptr, c.windowStays);
        if (c.windowStays) {
            EXPECT_EQ(At(3, 3), kWhite);
        }
        qxt::stopPanel();
    }
}

// An exception inside the window procedure (a host call that throws) stops
// at the procedure, with every suite bracket closed.
TEST_F(PanelWindowTest, NothingThrownPassesBackThroughTheWindow) {
    Open();
    qxt::suiteOverride() = [](const char* name, ai::int32) -> const void* {
        if (std::string(name) == "AI Real Math Suite") throw std::runtime_error("host");
        return nullptr;
    };
    EXPECT_NO_THROW(qxh::panelClick(21, 21));
    qxt::suiteOverride() = nullptr;
    EXPECT_EQ(gAcquireCount, 0);
    EXPECT_EQ(qx::s::sAcquireCount, 0);
    EXPECT_EQ(qxt::shellSuitesHeld(), 0);
    EXPECT_EQ(qxt::operationSuitesHeld(), 0);
    // The panel goes on working.
    qxh::panelClick(195, 10);
    EXPECT_EQ(At(kMarkX + 6, kMarkY), kWhite);
}

TEST_F(PanelWindowTest, TheThemeColourRepaintsOnlyTheBackBuffer) {
    Open();
    gsSPBasic = qxt::recordingBasic();
    ASSERT_EQ(AcquireSuites(), kNoErr);
    EXPECT_EQ(WidgetsChangeUITheme(), kNoErr);
    qxh::watch().faults.failNth("UITheme.GetUIColor", 1);
    EXPECT_EQ(WidgetsChangeUITheme(), kFaultInjectedErr);
    ReleaseSuites();
    EXPECT_EQ(At(20, 20), kGround);  // nothing on screen changed
    qxh::panelPaint();
    const int gray = int(float(0.2 + 0.75 * 1.0) * 255);  // brightness 100
    EXPECT_EQ(At(20, 20), RGB(gray, gray, gray));
    EXPECT_EQ(At(189, 10), RGB(128, 128, 128));
    EXPECT_EQ(At(kMarkX + 6, kMarkY), kBlack);
}

}  // namespace
