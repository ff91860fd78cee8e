// The way from the logos to the title on a fake clock: each screen's timers and the keys that skip them.
// Without a data folder no video opens, which counts as a finished video.
#include "Bink.h"
#include "EntSearch.h"
#include "FrontEndFixture.h"
#include "KernelDevice.h"
#include "MenuSplashStart.h"
#include "Movie.h"
#include "SaveStorage.h"
#include "SlInput.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "TestWindow.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A global, because the video code takes its clock as a plain function without a context argument.
double gVideoClock = 0.0;

double VideoClock()
{
    return gVideoClock;
}

class StartScreensTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        FrontEndRegisterScreens("");
        // The process id keeps test runs going on at the same time out of each other's saves.
        mSaves = ::testing::TempDir() + "startscreens" + std::to_string(getpid()) + "/";
        testfiles::RemoveAll(mSaves);
        mkdir(mSaves.c_str(), 0755);
        // Must be read before the folder is changed, as TearDown puts it back.
        mOldSaves = SaveGetFolder();
        ASSERT_EQ(SaveSetFolder(mSaves.c_str()), 0);
    }
    void TearDown() override
    {
        // The old folder is set again before the temporary one is deleted, so the setting never
        // names a removed folder.
        SaveSetFolder(mOldSaves.c_str());
        testfiles::RemoveAll(mSaves);
        FrontEndTest::TearDown();
    }

    std::string Current() const
    {
        std::vector<std::string> s = Screens();
        return s.empty() ? "" : s.front();
    }

    // Seconds of frames of 0.1 s.
    void Run(float seconds)
    {
        // The small margin absorbs rounding in the summed steps, which could otherwise add a
        // frame. Run(0.2f) makes two ticks.
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f)
            Tick(0.1f);
    }

    std::string mSaves;
    std::string mOldSaves;
};

TEST_F(StartScreensTest, TheLogosWithoutAVideoGoOnAtTheFirstUpdateAndStartSkipsThem)
{
    ASSERT_NE(mManager->SetMenu("MenuKx"), nullptr);
    Tick(0.1f);
    EXPECT_EQ(Current(), "MenuWarning");

    mManager->SetMenu("MenuKx");
    EXPECT_EQ(Offer(SL_MENUBACK), 1);
    EXPECT_EQ(Current(), "MenuKx") << "back does nothing";
    Offer(SL_MENUSTART);
    // Compares the whole list, so a logo screen left behind the new one would fail too. No tick
    // comes between the key and the check.
    EXPECT_EQ(Screens(), std::vector<std::string>{"MenuWarning"}) << "the logo screen is gone at once";
}

TEST_F(StartScreensTest, TheWarningSwitchesAfterFiveSecondsOrAtStart)
{
    mManager->SetMenu("MenuWarning");
    // 4.9 and then 5.1 seconds bracket the limit of five.
    Run(4.9f);
    EXPECT_EQ(Current(), "MenuWarning");
    Run(0.2f);
    EXPECT_EQ(Current(), "MenuLoadingGame");

    TestScreenA::Register("");
    mManager->SetMenu("MenuWarning");
    Run(2.0f);
    Offer(SL_MENUSTART);
    EXPECT_EQ(Current(), "MenuLoadingGame");
    mManager->SetMenu("TestScreenA");
    // Together with the 2 seconds before, this passes five, so a timer left running would have
    // switched the screen by now.
    Run(4.0f);
    EXPECT_EQ(Current(), "TestScreenA") << "the warning's auto switch is gone with it";
}

TEST_F(StartScreensTest, TheLoadingScreenLeavesOnItsThirdUpdate)
{
    mManager->SetMenu("MenuLoadingGame");
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_EQ(Current(), "MenuLoadingGame");
    Tick(0.1f);
    EXPECT_EQ(Current(), "MenuSplashStart");
}

TEST_F(StartScreensTest, TheTitleFallsBackToTheAttractVideoAfterThirtySecondsAndComesBack)
{
    mManager->SetMenu("MenuSplashStart");
    // The keys come at 20 seconds and the check at 29.9. Had they restarted the timer, the title
    // would stay until 50.
    Run(20.0f);
    Offer(SL_MENUDOWN);
    Offer(SL_MENULEFT);
    Run(9.9f);
    EXPECT_EQ(Current(), "MenuSplashStart") << "navigation does not reset the timer";
    // Allows a few frames for rounding in the summed time. The loop must stop at the switch, since
    // one more tick would already end the attract screen, which has no video here.
    for (int i = 0; i < 3 && Current() == "MenuSplashStart"; ++i)
        Tick(0.1f);
    EXPECT_EQ(Current(), "MenuAttractor");
    EXPECT_EQ(Offer(SL_MENUBACK), 1);
    EXPECT_EQ(Current(), "MenuAttractor");
    Tick(0.1f);
    EXPECT_EQ(Current(), "MenuSplashStart") << "the attract video is over";
    mManager->SetMenu("MenuAttractor");
    Offer(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuSplashStart");
}

TEST_F(StartScreensTest, AKeyOnTheTitleLeadsToTheProfiles)
{
    mManager->SetMenu("MenuSplashStart");
    Offer(SL_KEYDOWN, 30);
    EXPECT_EQ(Current(), "MenuFirstProfile") << "no saved profile";

    // A folder inside the saves folder counts as a profile, so the same title now leads to the
    // choice of profiles.
    mkdir((mSaves + "Ada").c_str(), 0755);
    mManager->SetMenu("MenuSplashStart");
    Offer(SL_MENUSTART);
    ASSERT_EQ(Current(), "MenuChooseProfile");
    EXPECT_STREQ(mManager->mCurrent->mNextMenu, "MenuMain");
    EXPECT_STREQ(mManager->mCurrent->mBackMenu, "MenuSplashStart");
}

// The logo and attract screens play the program's own videos and move on once a video has shown its last
// frame, not before; the videos are timed by a clock the test advances with the frames.
TEST_F(StartScreensTest, TheLogoAndAttractScreensMoveOnWhenTheirVideoEnds)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    HWND hwnd = testwindow::Open("StartScreensVideo", "videos", 640, 480);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(kerneldevice::Open(hwnd, 640, 480), 0);
    // Kept as a copy, because the next line changes the folder it was read from.
    const std::string folder = Movie::DataFolder().Path();
    Movie::DataFolder().SetDir(TB_PROGRAM_DATA);
    BinkTestSetClock(VideoClock);
    const struct
    {
        const char* screen;
        const char* next;
    } cases[] = {{"MenuKx", "MenuWarning"}, {"MenuAttractor", "MenuSplashStart"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.screen);
        // Set before the screen opens its video, so both cases start from the same time.
        gVideoClock = 100.0;
        Menu3Base* screen = mManager->SetMenu(c.screen);
        ASSERT_NE(screen, nullptr);
        Ent* node = EntFindName(screen->mNode, "Movie");
        ASSERT_NE(node, nullptr);
        // The casts are not checked at run time: the node named "Movie" must hold a Movie.
        Movie* movie = static_cast<Movie*>(static_cast<Obj3Base*>(node->object));
        ASSERT_FALSE(movie->IsFinished()) << "the video opened";
        int frames = 0;
        // At most 3600 frames, 120 seconds of video time, so a video that never ends fails the
        // test instead of hanging it.
        for (; frames < 30 * 120 && Current() == c.screen; ++frames)
        {
            // The video clock and the screen's own time advance by the same thirtieth of a second.
            gVideoClock += 1.0 / 30.0;
            Tick(1.0f / 30.0f);
        }
        EXPECT_EQ(Current(), c.next);
        // A video that failed to open would let the screen go after a single frame.
        EXPECT_GT(frames, 15) << "the screen waited for its video";
    }
    mManager->SetMenu("TestScreenA");
    // The clock and the data folder are shared beyond this test, so both are put back for the
    // tests that follow.
    BinkTestSetClock(nullptr);
    Movie::DataFolder().SetDir(folder.c_str());
    kerneldevice::Close(hwnd);
}
} // namespace
