// The real program under the test's X server, driven only by key presses synthesised at the server (as a
// player's keyboard sends them): from an empty save folder through the logos, the warning, the loading
// screen and the title to a first profile typed on the on-screen keyboard and the main menu, then a second
// start through the profile list. Each screen is captured from the window, checked by its own art and
// texts, and written as a PNG file into the test's build folder.
#include "I3dImage.h"
#include "I3dPixel.h"
#include "ProgramUnderX.h"

namespace
{
using namespace programx;

using StartToMainMenuTest = ProgramUnderXTest;

TEST_F(StartToMainMenuTest, AFirstProfileTypedOnTheKeyboardThenASecondStartThroughTheProfileList)
{
    RequireDisplay();
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";

    // The logo video: the sample clip's green fill.
    EXPECT_TRUE(WaitForScreen("start-1-logos", IsLogos));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("start-2-warning", IsWarning));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("start-3-loading", IsLoadingGame));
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
    EXPECT_TRUE(WaitForFile(mSaves + "Ada/Profile.dat")) << "Ada's profile was saved";
    // Up from the first entry wraps round to "Exit".
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);

    Start();
    ASSERT_FALSE(mWindow.empty());
    ReachMainMenuWithSavedProfile("again");
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);
}
// Pixels of the developer overlay's yellow text in the rectangle (menu units).
int Yellow(const Shot& s, float x0, float y0, float x1, float y1)
{
    int count = 0;
    for (float y = y0; y < y1; y += 480.0f / s.height)
        for (float x = x0; x < x1; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            count += p[0] > 200 && p[1] > 200 && p[2] < 60;
        }
    return count;
}

// With "developer" set, the information key (F5, bound by the start-up script) steps the overlay through
// its nine pages over the menus and then turns it off.
TEST_F(StartToMainMenuTest, TheDevelopersInformationKeyStepsThroughTheOverlayPages)
{
    RequireDisplay();
    WriteConfig("developer=1\nrunHwConfig=0\n");
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ASSERT_TRUE(WaitForScreen("dev-1-logos", IsLogos));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("dev-2-warning", IsWarning));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("dev-3-title", IsTitle));
    // A key on the title leaves it, so the overlay is stepped on the next screen.
    Keys("space");
    ASSERT_TRUE(WaitForScreen("dev-4-first-profile", [](const Shot& s)
                              { return IsFirstProfile(s) && Yellow(s, 0, 0, 200, 240) == 0; }))
        << "no overlay at first";
    Keys("F5");
    // Page 1: six short lines in the top-left corner.
    ASSERT_TRUE(WaitForScreen("dev-5-page1", [](const Shot& s)
                              { return Yellow(s, 0, 0, 200, 60) > 40 && Yellow(s, 0, 120, 200, 240) == 0; }));
    Keys("F5");
    // Page 2: the game status runs further down.
    ASSERT_TRUE(WaitForScreen("dev-6-page2", [](const Shot& s) { return Yellow(s, 0, 120, 200, 240) > 40; }));
    Keys("F5 F5 F5 F5 F5 F5 F5");
    // Page 9: the faint box alone.
    ASSERT_TRUE(WaitForScreen("dev-7-page9", [](const Shot& s)
                              { return IsFirstProfile(s) && Yellow(s, 0, 0, 200, 240) == 0; }));
    Shot box, off;
    ASSERT_TRUE(Capture(mWindow, &box));
    Keys("F5");
    ASSERT_TRUE(WaitForScreen("dev-8-off", [](const Shot& s)
                              { return IsFirstProfile(s) && Yellow(s, 0, 0, 200, 60) == 0; }));
    ASSERT_TRUE(Capture(mWindow, &off));
    // The dark green border left of the arc lies inside the box, which lightens it.
    EXPECT_GT(box.At(100, 300)[1] + 0, off.At(100, 300)[1] + 0) << "page 9 is a faint white box";

    // The render test (F9): the frame drawn at 2048 x 2048 into the save folder, the same screen.
    Keys("F9");
    I3dImage* render = nullptr;
    const std::string file = mSaves + "TbRender.tga";
    WaitForScreen("dev-9-render-test", [&](const Shot&)
                  { return testfiles::Exists(file) && (render = I3dImageLoadTga(file.c_str(), nullptr)); });
    ASSERT_NE(render, nullptr) << "no TbRender.tga in the save folder";
    EXPECT_EQ(render->width, 2048);
    EXPECT_EQ(render->height, 2048);
    for (const auto& at : {std::pair{100.0f, 300.0f}, {480.0f, 210.0f}, {320.0f, 20.0f}})
    {
        int x = (int)(at.first * 2048 / 640), y = (int)(at.second * 2048 / 480);
        const unsigned char* p =
            render->pixels + (size_t)y * render->pitch + (size_t)x * render->bytesPerPixel;
        uint32_t rgb = render->format == I3D_FMT_R8G8B8 ? (uint32_t)p[0] << 16 | p[1] << 8 | p[2]
                                                        : (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
        EXPECT_TRUE(off.Near(at.first, at.second, rgb))
            << at.first << "," << at.second << ": " << std::hex << rgb;
    }
    I3dImageFree(render);
}
} // namespace
