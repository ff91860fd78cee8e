// The real program under the test's X server, driven only by key presses synthesised at the server (as a
// player's keyboard sends them): from an empty save folder through the logos, the warning, the loading
// screen and the title to a first profile typed on the on-screen keyboard and the main menu, then a second
// start through the profile list. Each screen is captured from the window, checked by its own art and
// texts, and written as a PNG file into the test's build folder.
#include "ProgramUnderX.h"
#include "TestFiles.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace programx;

class StartToMainMenuTest : public ProgramUnderX
{
};

// The standard page: the title row in bright text and the side panels; the portrait on the right.
bool IsFirstProfile(const Shot& s)
{
    return s.Bright(120, 70, 520, 110) > 100 && s.Near(480, 210, 0xE0B090, 40);
}

bool IsKeyboard(const Shot& s)
{
    // The "Done" key's backdrop and the bright labels of the first row of keys.
    return s.Bright(165, 150, 520, 170) > 40 && s.Bright(60, 150, 160, 170) > 10;
}

TEST_F(StartToMainMenuTest, AFirstProfileTypedOnTheKeyboardThenASecondStartThroughTheProfileList)
{
    TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
    TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
               "no xdotool or xwd");
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";

    EXPECT_TRUE(WaitForScreen("start-1-logos", IsLogos));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("start-2-warning", IsWarning));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("start-3-loading", [](const Shot& s)
                              { return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 404, 0x40B040, 60); }));
    ASSERT_TRUE(WaitForScreen("start-4-title", IsTitle));
    Keys("space");
    ASSERT_TRUE(WaitForScreen("start-5-first-profile", IsFirstProfile));
    Keys("Return");
    Shot preset;
    ASSERT_TRUE(WaitForScreen("start-6-keyboard", IsKeyboard));
    ASSERT_TRUE(Capture(mWindow, &preset));
    float presetEdge = preset.RightEdge(165, 96, 480, 114);
    Keys("shift+a d a");
    Shot typed;
    ASSERT_TRUE(WaitForScreen("start-7-typed",
                              [&](const Shot& s)
                              {
                                  float edge = s.RightEdge(165, 96, 480, 114);
                                  return edge > 170 && edge < presetEdge - 10;
                              }))
        << "\"Ada\" is narrower than the preset \"Player\"";
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("start-8-main-menu", IsMainMenu));
    EXPECT_TRUE(testfiles::Exists(mSaves + "Ada/Profile.dat")) << "Ada's profile was saved";
    // Up from the first entry wraps round to "Exit".
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);

    ASSERT_TRUE(StartThroughTheProfileList("again"));
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);
}
} // namespace
