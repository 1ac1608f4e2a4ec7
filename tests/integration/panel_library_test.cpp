// The tool panel of the built library: made on the host's start, drawn from
// the pictures the library carries, clicked, and gone at the host's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "sdk/QxBuild.h"
#include "LoadedPlugin.h"

namespace {

using PanelLibrary = LoadedPlugin;

TEST_F(PanelLibrary, ThePanelLivesFromTheHostsStartToItsEnd) {
    ASSERT_EQ(qxh::startPlugin(), kNoErr);
    ASSERT_EQ(qxh::panels().size(), 1u);
    EXPECT_EQ(qxh::accessCount(), 1);
    // The plug-in holds itself: the host will not unload it now.
    EXPECT_NE(qxh::reloadPlugin(), kNoErr);

    const qxh::PanelIcons& icons = qxh::panels()[0].icons;
#if QX_BUILD == QX_BUILD_CS6
    EXPECT_EQ(icons.layout, 1);
    ASSERT_EQ(icons.darkPngs.size(), 1u);
    EXPECT_EQ(icons.darkPngs[0].size(), icons.darkSizes[0]);
#elif QX_BUILD <= QX_BUILD_CC17_1
    EXPECT_EQ(icons.layout, 2);
    EXPECT_EQ(icons.darkPngs.size(), 2u);
    EXPECT_EQ(icons.lightPngs.size(), 2u);
#else
    EXPECT_EQ(icons.layout, 3);
    EXPECT_EQ(icons.normalIds, std::vector<std::int32_t>{220});
#endif

    ASSERT_EQ(qxh::sendMenuGo(qxh::menuItems()[0].handle), kNoErr);
    ASSERT_EQ(qxh::sendMenuUpdate(qxh::menuItems()[0].handle), kNoErr);
    EXPECT_TRUE(qxh::menuItems()[0].checked);
    ASSERT_TRUE(qxh::panelPaint());
    EXPECT_EQ(qxh::panelPixel(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(qxh::panelPixel(39, 20), RGB(208, 208, 208));
    // Every button shows a picture of its own on the grey.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 6; ++col) {
            const int x = col * 37 + 3, y = row * 37 + 3;
            int drawn = 0;
            for (int dy = 2; dy < 34; ++dy)
                for (int dx = 2; dx < 34; ++dx)
                    drawn += qxh::panelPixel(x + dx, y + dy) != RGB(208, 208, 208);
            const bool button = !(row == 0 && col == 5) && !(row == 6 && col > 1);
            if (button) {
                EXPECT_GT(drawn, 40) << row << ", " << col;
            }
        }

    qxh::watch().clearLog();
    ASSERT_TRUE(qxh::panelClick(21, 21));
    EXPECT_EQ(qxh::watch().countCalls("Context.PushAppContext"), 1);
    EXPECT_EQ(qxh::contextDepth(), 0);

    const HWND window = qxh::panelWindow();
    EXPECT_EQ(qxh::stopPlugin(), kNoErr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(qxh::panels()[0].destroyed);
    EXPECT_EQ(qxh::accessCount(), 0);
    EXPECT_EQ(qxh::watch().open["filter"], 0);
    EXPECT_EQ(qxh::watch().open["spblock"], 0);
    EXPECT_EQ(qxh::watch().open["block"], 0);
    EXPECT_EQ(qxh::watch().open["dc"], 0);
    for (const auto& s : qxh::offeredSuites()) EXPECT_EQ(s.refs, 0) << s.name;
}

}  // namespace
