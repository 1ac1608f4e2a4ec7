// Panel scripts of the command line: what each step means, and the errors
// that name the step.
#include <gtest/gtest.h>

#include "host/cli/Commands.h"
#include "host/HostCore.h"

using namespace qxh;

// Steps are split at ';' and trimmed, and the empty step between "hide;;" is dropped, giving 15
// steps. "button" and "check" become clicks at fixed places: button 0,0 goes to (21,21), button
// 6,1 to (58,243), check color to (196,11) and check opacity to (196,29). Brightness keeps its
// value in x.
TEST(PanelScript, StepsAndPlaces) {
    std::string error;
    auto steps = parsePanelScript(
        " show; move 7,5 ;click -3,200 alt+ctrl; button 0,0 ctrl; button 6,1; check color shift; check opacity; "
        "down 1,2 alt; up 1,2; leave; paint; png out/panel 1.png; hide;; menu; brightness -40",
        &error);
    ASSERT_TRUE(steps) << error;
    struct Expect {
        PanelStep::Kind kind;
        int x, y;
        bool alt, ctrl, shift;
    };
    const Expect expect[] = {
        {PanelStep::Show, 0, 0, false, false, false},   {PanelStep::Move, 7, 5, false, false, false},
        {PanelStep::Click, -3, 200, true, true, false}, {PanelStep::Click, 21, 21, false, true, false},
        {PanelStep::Click, 58, 243, false, false, false}, {PanelStep::Click, 196, 11, false, false, true},
        {PanelStep::Click, 196, 29, false, false, false}, {PanelStep::Down, 1, 2, true, false, false},
        {PanelStep::Up, 1, 2, false, false, false},     {PanelStep::Leave, 0, 0, false, false, false},
        {PanelStep::Paint, 0, 0, false, false, false},  {PanelStep::Png, 0, 0, false, false, false},
        {PanelStep::Hide, 0, 0, false, false, false},   {PanelStep::Menu, 0, 0, false, false, false},
        {PanelStep::Brightness, -40, 0, false, false, false},
    };
    ASSERT_EQ(steps->size(), std::size(expect));
    for (size_t i = 0; i < steps->size(); ++i) {
        const PanelStep& s = (*steps)[i];
        SCOPED_TRACE(s.text);
        EXPECT_EQ(s.kind, expect[i].kind);
        EXPECT_EQ(s.x, expect[i].x);
        EXPECT_EQ(s.y, expect[i].y);
        EXPECT_EQ(s.alt, expect[i].alt);
        EXPECT_EQ(s.ctrl, expect[i].ctrl);
        EXPECT_EQ(s.shift, expect[i].shift);
    }
    // The file name keeps its inner space, and each step's text is its trimmed source, as the two
    // checks here show.
    EXPECT_EQ((*steps)[11].path, "out/panel 1.png");
    EXPECT_EQ((*steps)[2].text, "click -3,200 alt+ctrl");
}

TEST(PanelScript, ErrorsNameTheStep) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"show; jump 1,2", "'jump 1,2': unknown panel step 'jump'"},
        {"click 1", "expected X,Y, got '1'"},
        {"click 1,2x", "expected X,Y"},
        {"button -1,0", "expected ROW,COLUMN"},
        {"check size", "'check' takes color or opacity"},
        {"click 1,2 meta", "unknown modifier 'meta'"},
        {"move", "'move' needs a place"},
        {"paint now", "'paint' takes nothing after it"},
        {"png", "'png' needs a file name"},
        {"brightness dark", "'brightness' needs one whole number"},
        {"brightness 1 2", "'brightness' needs one whole number"},
    };
    // Each bad script yields no steps and an error that contains the expected wording.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parsePanelScript(c.script, &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << ": " << error;
    }
    std::string error;
    // A script made only of separators and spaces is valid and gives an empty list of steps.
    auto none = parsePanelScript(" ; ", &error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// With no plug-in loaded, "show" fails because no menu item exists, while "click" and "png" fail
// because no panel window exists.
TEST(PanelScript, StepsThatCannotBeDoneSaySo) {
    startSession(HostVersion::CC2015);
    std::string report, error;
    auto steps = parsePanelScript("show; click 1,1; png /tmp/never.png", &error);
    ASSERT_TRUE(steps);
    EXPECT_FALSE(runPanelStep((*steps)[0], &report, &error));
    EXPECT_NE(error.find("no menu item"), std::string::npos) << error;
    EXPECT_FALSE(runPanelStep((*steps)[1], &report, &error));
    EXPECT_EQ(error, "there is no panel window");
    EXPECT_FALSE(runPanelStep((*steps)[2], &report, &error));
    EXPECT_NE(error.find("no panel window"), std::string::npos) << error;
}
