// The real program under the test's X server, driven only by key presses synthesised at the server (as a
// player's keyboard sends them): from an empty save folder through the logos, the warning, the loading
// screen and the title to a first profile typed on the on-screen keyboard and the main menu, then a second
// start through the profile list. Each screen is captured from the window, checked by its own art and
// texts, and written as a PNG file into the test's build folder.
#include "TestFiles.h"
#include "TestRequire.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using windowcapture::Capture;
using windowcapture::Output;
using windowcapture::Shot;

class StartToMainMenuTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mProgram = TB_PROGRAM;
        mFolder = mProgram.substr(0, mProgram.rfind('/') + 1);
        mSaves = mFolder + "Saves/";
        testfiles::RemoveAll(mSaves);
    }
    void TearDown() override
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        testfiles::RemoveAll(mSaves);
    }

    void Start()
    {
        const char* runtime = windowcapture::PrivateRuntimeFolder();
        mPid = fork();
        if (mPid == 0)
        {
            if (chdir(mFolder.c_str()) != 0 || !runtime || setenv("XDG_RUNTIME_DIR", runtime, 1) != 0)
                _exit(127);
            execl(mProgram.c_str(), mProgram.c_str(), (char*)nullptr);
            _exit(127);
        }
        mWindow = windowcapture::FindWindowOf(mPid);
        // Without a window manager the keyboard goes to the window under the pointer.
        if (!mWindow.empty())
            Output("xdotool mousemove --window " + mWindow + " 320 240 windowfocus " + mWindow);
    }

    // Key names as xdotool spells them, pressed and released in turn.
    void Keys(const std::string& keys) { ASSERT_EQ(system(("xdotool key --delay 60 " + keys).c_str()), 0); }

    // Captures the window until the screen shows what check looks for, a bounded number of times; the last
    // capture is written as name.png.
    bool WaitForScreen(const std::string& name, const std::function<bool(const Shot&)>& check,
                       int tries = 400)
    {
        Shot shot;
        bool seen = false;
        for (int i = 0; i < tries && !seen; ++i)
            seen = Capture(mWindow, &shot) && check(shot);
        if (!seen && shot.width > 0)
        {
            const uint8_t* p = shot.At(320, 240);
            ADD_FAILURE() << name << ": not seen; centre " << (int)p[0] << "," << (int)p[1] << ","
                          << (int)p[2];
        }
        windowcapture::SavePng(name, shot);
        return seen;
    }

    int WaitForExit()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string mProgram, mFolder, mSaves, mWindow;
    pid_t mPid = -1;
};

// The title picture: sky above, the dirt oval below, the prompt in bright text.
bool IsTitle(const Shot& s)
{
    return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 340 - 95, 0x8B6A40, 50) &&
           s.Bright(240, 390, 400, 410) > 20;
}

bool IsWarning(const Shot& s)
{
    return s.Near(220, 340, 0xF0D020) && s.Near(100, 60, 0x501010, 30) && s.Near(320, 240, 0x000000, 30);
}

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

bool IsMainMenu(const Shot& s)
{
    // Six entries right-aligned along the arc; the help text box bottom right.
    return s.Bright(60, 120, 280, 300) > 400 && s.Bright(240, 300, 480, 420) > 50 &&
           s.Bright(120, 70, 520, 110) > 100;
}

TEST_F(StartToMainMenuTest, AFirstProfileTypedOnTheKeyboardThenASecondStartThroughTheProfileList)
{
    TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
    TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
               "no xdotool or xwd");
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";

    // The logo video: the sample clip's green fill.
    EXPECT_TRUE(WaitForScreen("start-1-logos", [](const Shot& s) { return s.Near(320, 240, 0x1F6F2F, 60); }));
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

    Start();
    ASSERT_FALSE(mWindow.empty());
    ASSERT_TRUE(WaitForScreen("again-1-logos", [](const Shot& s) { return s.Near(320, 240, 0x1F6F2F, 60); }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-2-warning", IsWarning));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-3-title", IsTitle));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-4-choose-profile",
                              [](const Shot& s)
                              {
                                  // The list's one name at the top of the list and the title row.
                                  return s.Bright(240, 135, 420, 160) > 20 &&
                                         s.Bright(120, 70, 520, 110) > 100;
                              }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-5-main-menu", IsMainMenu));
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);
}
} // namespace
