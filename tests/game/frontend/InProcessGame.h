// The real game inside the test process, on the built sample data: SDL's virtual pads exist only in the
// process that attaches them, so a test that plays with pads runs the game application here, frame by frame,
// and reads its screens and state directly. The pads are SDL virtual game controllers that the game's
// controller layer takes into its slots as it would take plugged-in pads; the keyboard still comes through
// the X server (xdotool), and screenshots are read from the window through xwd and written as PNG files
// into the test's build folder.
#pragma once

#include "Ent.h"
#include "EntMsg.h"
#include "FrontEndLibrary.h"
#include "Game.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "Menu3Base.h"
#include "MenuManager.h"
#include "ProgramFolderLock.h"
#include "SlController.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "Win32.h"
#include "WindowCapture.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace inprocess
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Frames a pad button or a key is held, and left after its release, so that the poll sees each edge.
constexpr int kHoldFrames = 2;
// A wait for a screen gives up after this many frames (the logo clip and the data load take a few
// hundred).
constexpr int kWaitFrames = 1500;
// Game time for what glides or fades (the focus underline, the help box) to come to rest.
constexpr float kSettleSeconds = 1.0f;

class InProcessApp : public GameApplication
{
  public:
    // Before Create's single-instance check: games of other test folders may be running.
    InProcessApp() { mAllowMultipleInstances = 1; }
};

class InProcessGameTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TB_REQUIRE(Win32HasDisplay(), "no X display (run under xvfb-run)");
        TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
                   "no xdotool or xwd");
        unsetenv("TURFBLITZ_MISSING_MODULES");
        const char* runtime = windowcapture::PrivateRuntimeFolder();
        ASSERT_NE(runtime, nullptr);
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        mFolder = mLock.Folder();
        ASSERT_EQ(symlink(TB_PROGRAM_DATA, (mFolder + "Data").c_str()), 0);
        mkdir((mFolder + "Saves").c_str(), 0755);
        testfiles::WriteFile(mFolder + "Saves/Config.ini", "[Kx Config]\n" + ConfigLines());
        GameInstallLibraries();
        GameInstallFrontEnd();
        ASSERT_EQ(mApp.Create(), 0);
        game = mApp.mGame;
        ASSERT_NE(game, nullptr);
        FindWindow();
    }

    void TearDown() override
    {
        for (int& handle : mPads)
            if (handle >= 0)
                XInputTestDetachPad(handle);
        mPads.clear();
        if (mApp.mHwnd)
        {
            DestroyWindow(mApp.mHwnd);
            mApp.Run();
            mApp.Exit();
        }
        GameRemoveFrontEnd();
        GameRemoveLibraries();
        testfiles::RemoveAll(mFolder + "Saves");
        unlink((mFolder + "Data").c_str());
        unlink((mFolder + "Debug.txt").c_str());
        mLock.Release();
    }

    // The configuration's keys, one "key=value\n" a line: a window of the menus' size, no start-up dialog.
    virtual std::string ConfigLines() const
    {
        return "windowed=1\nwinWidth=640\nwinHeight=480\nrunHwConfig=0\n";
    }

    // Plugs in n more pads; each takes the lowest free slot when the game next polls. Their handles, in
    // order, are the pads' numbers for the calls below.
    void AttachPads(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            int handle = XInputTestAttachPad("In-Process Pad");
            ASSERT_GE(handle, 0) << "the virtual pad could not be attached";
            mPads.push_back(handle);
            mStates.push_back(XINPUT_GAMEPAD{});
        }
    }

    void DetachPad(int pad)
    {
        ASSERT_LT(pad, (int)mPads.size());
        ASSERT_EQ(XInputTestDetachPad(mPads[pad]), 0);
        mPads[pad] = -1;
    }

    // The pad's buttons (XINPUT_GAMEPAD_*) held from now on.
    void HoldButtons(int pad, WORD buttons)
    {
        mStates[pad].wButtons = buttons;
        XInputTestSetPad(mPads[pad], &mStates[pad]);
    }

    // Left stick x and y (-32768..32767, up positive) and the triggers (0..255), held from now on.
    void HoldSticks(int pad, int16_t leftX, int16_t leftY, BYTE leftTrigger, BYTE rightTrigger)
    {
        mStates[pad].sThumbLX = leftX;
        mStates[pad].sThumbLY = leftY;
        mStates[pad].bLeftTrigger = leftTrigger;
        mStates[pad].bRightTrigger = rightTrigger;
        XInputTestSetPad(mPads[pad], &mStates[pad]);
    }

    // Pressed, held for a few frames and released, as a player taps it.
    void TapButton(int pad, WORD button)
    {
        WORD others = mStates[pad].wButtons & ~button;
        HoldButtons(pad, others | button);
        Frames(kHoldFrames);
        HoldButtons(pad, others);
        Frames(kHoldFrames);
    }

    // A key by its xdotool name, pressed and released at the X server with frames between, so that the
    // game sees the press and the release in separate polls.
    void TapKey(const std::string& key)
    {
        Xdotool("keydown " + key);
        Frames(kHoldFrames);
        Xdotool("keyup " + key);
        Frames(kHoldFrames);
    }

    void Xdotool(const std::string& args) { ASSERT_EQ(system(("xdotool " + args).c_str()), 0) << args; }

    // One turn of the game's loop: the window's messages, one update, one render.
    void Frame()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        mApp.Update();
        mApp.Render();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Frames until done answers true, at most maxFrames: whether it did.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = kWaitFrames)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // Frames for that much game time.
    void Settle(float seconds = kSettleSeconds)
    {
        float until = game->mGameTime + seconds;
        PumpUntil([&] { return game->mGameTime >= until; });
    }

    Menu3Base* CurrentScreen() const
    {
        MenuManager* manager = MenuManager::Instance();
        return manager ? manager->mCurrent : nullptr;
    }

    // The class name of the current screen, "" when none.
    std::string CurrentMenu() const
    {
        Menu3Base* screen = CurrentScreen();
        char name[kEntClassNameSize] = {};
        if (screen && screen->mNode && screen->mNode->proc)
            screen->mNode->proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
        return name;
    }

    // Screens under "Menu Root": the current one, an overlay, and those still fading out.
    int ScreenCount() const
    {
        int count = 0;
        for (Ent* e = game && game->mMenuRoot ? game->mMenuRoot->firstChild : nullptr; e; e = e->next)
            ++count;
        return count;
    }

    // Pumps until that screen is current, the one before has faded out and the screen has been drawn;
    // then the window is captured into name.png.
    bool WaitForMenu(const std::string& className, const std::string& shotName)
    {
        bool seen = PumpUntil([&] { return CurrentMenu() == className && ScreenCount() == 1; });
        Frames(kHoldFrames);
        windowcapture::Shot shot = Screenshot(shotName);
        EXPECT_TRUE(seen) << className << " never came; the screen is " << CurrentMenu();
        return seen;
    }

    // From the logos to the main menu with a first profile of the preset name, by pad 0's A button, pad
    // 1's (so that both pads have been used) and one Enter at the X server; each screen into prefix-N-*.png.
    void StartToMainMenu(const std::string& prefix)
    {
        ASSERT_GE(mPads.size(), 2u);
        ASSERT_TRUE(WaitForMenu("MenuKx", prefix + "1-logos"));
        TapButton(0, XINPUT_GAMEPAD_A);
        ASSERT_TRUE(WaitForMenu("MenuWarning", prefix + "2-warning"));
        TapButton(1, XINPUT_GAMEPAD_A);
        ASSERT_TRUE(WaitForMenu("MenuSplashStart", prefix + "3-title"));
        TapKey("Return");
        ASSERT_TRUE(WaitForMenu("MenuFirstProfile", prefix + "4-first-profile"));
        TapButton(0, XINPUT_GAMEPAD_A);
        ASSERT_TRUE(WaitForMenu("MenuVKeyboard", prefix + "5-keyboard"));
        // The keyboard opens on "Done" with the preset name.
        TapButton(0, XINPUT_GAMEPAD_A);
        ASSERT_TRUE(WaitForMenu("MenuMain", prefix + "6-main-menu"));
    }

    // The window as the X server shows it, also written as name.png.
    windowcapture::Shot Screenshot(const std::string& name)
    {
        windowcapture::Shot shot;
        EXPECT_TRUE(windowcapture::Capture(mWindow, &shot)) << name;
        EXPECT_EQ(windowcapture::SavePng(name, shot), 0) << name;
        return shot;
    }

    InProcessApp mApp;
    Game* game = nullptr;
    std::string mFolder;
    std::string mWindow;
    // Handles of the virtual pads by the order they were attached; -1 once pulled out.
    std::vector<int> mPads;
    std::vector<XINPUT_GAMEPAD> mStates;
    ProgramFolderLock mLock;

  private:
    // Without a window manager the keyboard goes to the window under the pointer.
    void FindWindow()
    {
        mWindow = windowcapture::FindWindowOf(getpid());
        ASSERT_FALSE(mWindow.empty()) << "the game's window is not on the display";
        Xdotool("mousemove --window " + mWindow + " 320 240 windowfocus " + mWindow);
    }
};
} // namespace inprocess
