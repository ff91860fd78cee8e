// The real program under the test's X server, driven only by key presses synthesised at the server (as a
// player's keyboard sends them): its window captured through xwd, checked by art and texts in the 640 x 480
// menu space, and written as PNG files into the test's build folder.
#pragma once

#include "TestFiles.h"
#include "TestRequire.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace programx
{
using windowcapture::Capture;
using windowcapture::Output;
using windowcapture::Shot;

// The title picture: sky above, the dirt oval below, the prompt in bright text.
inline bool IsTitle(const Shot& s)
{
    return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 340 - 95, 0x8B6A40, 50) &&
           s.Bright(240, 390, 400, 410) > 20;
}

inline bool IsLogos(const Shot& s)
{
    return s.Near(320, 240, 0x1F6F2F, 60);
}

inline bool IsWarning(const Shot& s)
{
    return s.Near(220, 340, 0xF0D020) && s.Near(100, 60, 0x501010, 30) && s.Near(320, 240, 0x000000, 30);
}

inline bool IsLoadingGame(const Shot& s)
{
    return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 404, 0x40B040, 60);
}

// The standard page: the title row in bright text and the side panels; the portrait on the right.
inline bool IsFirstProfile(const Shot& s)
{
    return s.Bright(120, 70, 520, 110) > 100 && s.Near(480, 210, 0xE0B090, 40);
}

// The profile list's one name at the top of the list and the title row.
inline bool IsChooseProfile(const Shot& s)
{
    return s.Bright(240, 135, 420, 160) > 20 && s.Bright(120, 70, 520, 110) > 100;
}

inline bool IsKeyboard(const Shot& s)
{
    // The "Done" key's backdrop and the bright labels of the first row of keys.
    return s.Bright(165, 150, 520, 170) > 40 && s.Bright(60, 150, 160, 170) > 10;
}

// The page title's width: a centred row, redrawn over the overlay's band every frame.
inline float TitleWidth(const Shot& s)
{
    float left = s.LeftEdge(60, 45, 580, 80), right = s.RightEdge(60, 45, 580, 80);
    return left < 0 ? 0 : right - left;
}

// The page title in the title colour (cyan), which stays readable over the world behind the race screens:
// its width in menu units, 0 without one.
inline float CyanTitleWidth(const Shot& s)
{
    float left = -1, right = -1;
    for (float x = 60; x < 580; x += 640.0f / s.width)
        for (float y = 45; y < 80; y += 480.0f / s.height)
        {
            const uint8_t* p = s.At(x, y);
            if (p[0] < 90 && p[1] > 190 && p[2] > 190)
            {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
        }
    return left < 0 ? 0 : right - left;
}

inline bool Titled(const Shot& s, float width)
{
    return std::fabs(CyanTitleWidth(s) - width) < 6;
}

// The widths of the race screens' titles in the sample fonts: "ZORVEL CIRCUIT", "NEXT RACE", "TRACTOR SETUP"
// and "LOADING TRACK", "PRACTICE RUN".
constexpr float kCircuitTitle = 336, kNextRaceTitle = 225, kSetupTitle = 332, kPracticeTitle = 294;

// A page whose title is about width units wide.
inline bool HasTitle(const Shot& s, float width)
{
    return std::abs(TitleWidth(s) - width) < 8;
}

inline bool IsMainMenu(const Shot& s)
{
    // Six entries right-aligned along the arc; the help text box bottom right.
    return s.Bright(60, 120, 280, 300) > 400 && s.Bright(240, 300, 480, 420) > 50 &&
           s.Bright(120, 70, 520, 110) > 100;
}

// The program of the build, started in its own folder with a save folder emptied before and after, and an
// instance check of its own: another copy of the program elsewhere on the machine never stops this one.
class ProgramUnderXTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mProgram = TB_PROGRAM;
        mFolder = mProgram.substr(0, mProgram.rfind('/') + 1);
        mSaves = mFolder + "Saves/";
        testfiles::RemoveAll(mSaves);
        // Without a configuration the start-up dialog would come first.
        WriteConfig("");
        char runtime[] = "/tmp/tbprogramxXXXXXX";
        ASSERT_NE(mkdtemp(runtime), nullptr);
        mRuntime = runtime;
    }
    void TearDown() override
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        testfiles::RemoveAll(mSaves);
        testfiles::RemoveAll(mRuntime);
        if (!mPrivateFolder.empty())
            testfiles::RemoveAll(mPrivateFolder);
    }

    // A test that changes the program's data runs a copy of the program folder of its own (the program
    // linked, the data tree copied), so that the build's data stays as it was built even when the test is
    // stopped halfway; the other tests read that data at the same time.
    void UsePrivateProgramFolder()
    {
        char folder[] = "/tmp/tbprogramcopyXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mPrivateFolder = folder;
        std::string program = mPrivateFolder + "/" + mProgram.substr(mProgram.rfind('/') + 1);
        std::string copy =
            "ln '" + mProgram + "' '" + program + "' 2>/dev/null || cp '" + mProgram + "' '" + program + "'";
        ASSERT_EQ(system(copy.c_str()), 0);
        ASSERT_EQ(system(("cp -r '" + mFolder + "Data' '" + mPrivateFolder + "/Data'").c_str()), 0);
        testfiles::RemoveAll(mSaves);
        mProgram = program;
        mFolder = mPrivateFolder + "/";
        mSaves = mFolder + "Saves/";
        WriteConfig("");
    }

    void RequireDisplay()
    {
        TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
        TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
                   "no xdotool or xwd");
    }

    // The configuration the program reads at start: lines of "key=value" in its section.
    void WriteConfig(const std::string& lines) { testfiles::WriteGameConfig(mFolder, lines); }

    void Start()
    {
        mPid = fork();
        if (mPid == 0)
        {
            if (chdir(mFolder.c_str()) != 0)
                _exit(127);
            setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
            for (const std::string& setting : mChildEnvironment)
                putenv(const_cast<char*>(setting.c_str()));
            if (!mChildErrors.empty() && !freopen(mChildErrors.c_str(), "w", stderr))
                _exit(127);
            execl(mProgram.c_str(), mProgram.c_str(), (char*)nullptr);
            _exit(127);
        }
        // xdotool waits for the program's visible window itself, for a minute at most.
        mWindow = Output("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(mPid) +
                         " | head -n 1");
        // Without a window manager the keyboard goes to the window under the pointer.
        if (!mWindow.empty())
            Output("xdotool mousemove --window " + mWindow + " 320 240 windowfocus " + mWindow);
    }

    // Key names as xdotool spells them, pressed and released in turn.
    void Keys(const std::string& keys) { ASSERT_EQ(system(("xdotool key --delay 60 " + keys).c_str()), 0); }

    // With "developer" set, the console sets the game's clock to four times its pace, so that a race the
    // computer drives takes a quarter of the wall-clock time; the physics still steps at its fixed rate,
    // so the race is the one it would be at the normal pace.
    void SpeedUpTheClock()
    {
        Keys("grave");
        ASSERT_EQ(system("xdotool type --delay 30 'Game.GameFunction(GFN_TIMEX4)'"), 0);
        Keys("Return grave");
    }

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

    // The program's exit code once it ends; -1 when it ended otherwise or is still running after a minute
    // (it is then stopped, so a lost key press fails the test instead of hanging it).
    int WaitForExit()
    {
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 1200 && ended == 0; ++i)
        {
            ended = waitpid(mPid, &status, WNOHANG);
            if (ended == 0)
                usleep(50 * 1000);
        }
        if (ended == 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        mPid = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Whether the file shows up within a minute (the program writes it in the frames after a screen).
    bool WaitForFile(const std::string& path)
    {
        for (int i = 0; i < 1200; ++i)
        {
            if (testfiles::Exists(path))
                return true;
            usleep(50 * 1000);
        }
        return false;
    }

    // From the logos of a first start to the main menu with a new profile typed on the keyboard (xdotool
    // key names, such as "shift+a d a"); the screens are written as prefix-N-name.png.
    void ReachMainMenuWithNewProfile(const std::string& prefix, const std::string& typed)
    {
        ASSERT_TRUE(WaitForScreen(prefix + "-1-logos", IsLogos));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-2-warning", IsWarning));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-3-title", IsTitle));
        Keys("space");
        ASSERT_TRUE(WaitForScreen(prefix + "-4-first-profile", IsFirstProfile));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-5-keyboard", IsKeyboard));
        Keys(typed);
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-6-main-menu", IsMainMenu));
    }

    // From the logos of a later start to the main menu through the profile list, whose first profile is
    // chosen.
    void ReachMainMenuWithSavedProfile(const std::string& prefix)
    {
        ASSERT_TRUE(WaitForScreen(prefix + "-1-logos", IsLogos));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-2-warning", IsWarning));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-3-title", IsTitle));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-4-choose-profile", IsChooseProfile));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-5-main-menu", IsMainMenu));
    }

    std::string mProgram, mFolder, mSaves, mWindow, mRuntime, mPrivateFolder;
    pid_t mPid = -1;
    // "NAME=value" settings for the program, and the file its standard error goes to (empty: the test's).
    std::vector<std::string> mChildEnvironment;
    std::string mChildErrors;
};
} // namespace programx
