// A two-player split-screen race from the menus, in the test process with two virtual pads: the player
// count, the track, the race options, the second player's set-up with a name typed at the X server, the
// loading and the intro, two viewports with their own head-up displays and each pad driving its own mower,
// a pause and its resume from the first pad with every pad's motors silent meanwhile, both mowers handed to
// the computer driver with the developer key, the finishing order of several players, the save and the way
// back to the split-screen menu. Every screen passed is written as a PNG file into the test's build folder.
#include "Buggy1.h"
#include "GameFunction.h"
#include "HudLapInfo.h"
#include "InProcessGame.h"
#include "Profile.h"
#include "SlInput.h"
#include "Utf16Text.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace
{
using inprocess::InProcessGameTest;

// Up to a minute and a half of game time for the computer driver's lap.
constexpr int kRaceFrames = 6000;

class SplitScreenRaceTest : public InProcessGameTest
{
  protected:
    std::string ConfigLines() const override { return InProcessGameTest::ConfigLines() + "developer=1\n"; }

    // The mower of local player p, NULL when none.
    Buggy1* MowerOfPlayer(int p) const
    {
        for (const RacerSlot& slot : game->mRacers)
            if (slot.localPlayer == p && slot.entity)
                return Buggy1::FromNode(slot.entity->mNode);
        return nullptr;
    }

    float Speed(int p) const
    {
        Buggy1* m = MowerOfPlayer(p);
        return m ? std::fabs(m->mDrive.mSpeed) : -1.0f;
    }

    void TapTimes(int pad, WORD button, int times)
    {
        for (int i = 0; i < times; ++i)
            TapButton(pad, button);
    }

    // The heavier of the two motor speeds last sent to the pad.
    int Rumble(int pad) const
    {
        WORD low = 0, high = 0;
        EXPECT_EQ(XInputTestGetRumble(mPads[pad], &low, &high), 0);
        return std::max(low, high);
    }
};

// Pixels of HUD text (white or yellow: two channels above level) in a rectangle of the window.
int HudText(const windowcapture::Shot& s, float x0, float y0, float x1, float y1)
{
    return s.Bright(x0, y0, x1, y1, 200);
}

TEST_F(SplitScreenRaceTest, TwoPlayersRaceFromTheMenusToTheFinishingOrderAndBack)
{
    AttachPads(2);
    StartToMainMenu("race-");
    ASSERT_FALSE(HasFatalFailure());

    // Main menu -> "Mowtiple Players": two pads and the keyboard offer up to three; up to "Two Players".
    TapTimes(0, XINPUT_GAMEPAD_DPAD_DOWN, 2);
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuMultiplayer", "race-07-players"));
    TapButton(0, XINPUT_GAMEPAD_DPAD_UP);
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuQuickTrack", "race-08-tracks"));
    EXPECT_EQ(game->mNumCurLocalPlayers, 2);
    EXPECT_EQ(game->mPad.GetTarget(), SlControllerGet(1))
        << "every player has a pad: the keyboard shares the last";

    // Back Yard, chosen with the second pad.
    TapButton(1, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuRaceOptions", "race-09-options"));
    // Racers down to the two players (from the profile's five), laps from three to one, then accept.
    TapTimes(0, XINPUT_GAMEPAD_DPAD_LEFT, 3);
    TapTimes(0, XINPUT_GAMEPAD_DPAD_DOWN, 2);
    TapTimes(0, XINPUT_GAMEPAD_DPAD_LEFT, 2);
    Screenshot("race-10-options-set");
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuMultiConfig", "race-11-player-list"));
    EXPECT_EQ(game->mNumRacers, 2);
    EXPECT_EQ(game->mNumLaps, 1);
    EXPECT_EQ(game->mGameMode, GM_MULTI);

    // "Start Race" has the focus; two steps down is "Setup Player 2".
    TapTimes(0, XINPUT_GAMEPAD_DPAD_DOWN, 2);
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuTractorSetup", "race-12-player2-setup"));
    EXPECT_EQ(game->mSetupPlayer, 1);
    // Up from the action entry is "Name"; the keyboard opens with the second player's name.
    TapButton(0, XINPUT_GAMEPAD_DPAD_UP);
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuVKeyboard", "race-13-name-keyboard"));
    for (int i = 0; i < 10; ++i)
        TapKey("BackSpace");
    TapKey("b");
    TapKey("o");
    Screenshot("race-14-name-typed");
    TapKey("Return");
    ASSERT_TRUE(WaitForMenu("MenuTractorSetup", "race-15-player2-named"));
    EXPECT_EQ(Utf16Compare(game->mProfiles[1]->mName, u"bo"), 0) << "the second player's name";
    TapButton(1, XINPUT_GAMEPAD_B);
    ASSERT_TRUE(WaitForMenu("MenuMultiConfig", "race-16-back-to-players"));

    // "Start Race": the track loads, the intro plays until accepted, the race runs.
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuRaceIntro", "race-17-intro"));
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuGameRunning", "race-18-racing"));
    EXPECT_EQ(game->mWorld.mNumViewports, 2);
    ASSERT_NE(MowerOfPlayer(0), nullptr);
    ASSERT_NE(MowerOfPlayer(1), nullptr);
    EXPECT_NE(game->mWorld.mCameras[0], game->mWorld.mCameras[1]) << "each viewport has its player's camera";
    for (int p = 0; p < 2; ++p)
    {
        Ent* panel = MowerOfPlayer(p)->mHud[MOWER_HUD_LAP_INFO];
        auto* info = panel ? dynamic_cast<HudLapInfo*>(static_cast<Obj3Base*>(panel->object)) : nullptr;
        ASSERT_NE(info, nullptr) << p;
        EXPECT_EQ(info->mNumLaps, 1) << "player " << p + 1 << "'s panel counts the race's one lap";
    }

    // After the count, each pad's throttle drives its own mower only.
    Settle(6.0f);
    HoldSticks(1, 0, 0, 0, 255);
    Settle(2.0f);
    EXPECT_GT(Speed(1), 1.0f) << "the second pad drives the second mower";
    EXPECT_LT(Speed(0), 0.5f) << "the first mower waits for its pad";
    HoldSticks(0, 0, 0, 0, 255);
    Settle(2.0f);
    EXPECT_GT(Speed(0), 1.0f) << "the first pad drives the first mower";
    windowcapture::Shot racing = Screenshot("race-19-two-viewports");
    // Each half of the window shows its own panels: the lap information top left of each viewport.
    EXPECT_GT(HudText(racing, 20, 20, 160, 70), 20) << "the first player's head-up display";
    EXPECT_GT(HudText(racing, 0, 242, 140, 290), 20) << "the second player's head-up display";
    HoldSticks(0, 0, 0, 0, 0);
    HoldSticks(1, 0, 0, 0, 0);

    // Paused and resumed from the first pad. The pause takes both mowers from their pads, and every pad's
    // motors, the second player's too, fall silent until the resume gives the mowers back.
    for (int p = 0; p < 2; ++p)
        EXPECT_GT(Rumble(p), 0) << "pad " << p + 1 << " shakes with its mower's engine";
    TapButton(0, XINPUT_GAMEPAD_START);
    ASSERT_TRUE(WaitForMenu("MenuInGame", "race-20-paused"));
    EXPECT_EQ(game->mWorld.mPaused, 1);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(Rumble(p), 0) << "pad " << p + 1 << " still shakes in the pause";
    TapButton(0, XINPUT_GAMEPAD_START);
    ASSERT_TRUE(WaitForMenu("MenuGameRunning", "race-21-resumed"));
    EXPECT_EQ(game->mWorld.mPaused, 0);
    for (int p = 0; p < 2; ++p)
        EXPECT_GT(Rumble(p), 0) << "pad " << p + 1 << " shakes again after the resume";

    // The developer key hands both mowers to the computer driver, which finishes the lap; the developer's
    // time function runs the game's clock at four times its pace meanwhile (the physics steps as ever).
    SlEventPost(GFN_TIMEX4, 0, 0);
    TapKey("i");
    EXPECT_EQ(MowerOfPlayer(0)->mIsAI, 1);
    EXPECT_EQ(MowerOfPlayer(1)->mIsAI, 1);
    ASSERT_TRUE(PumpUntil([&] { return CurrentMenu() == "MenuFinishOrder"; }, kRaceFrames))
        << "the race never ended; the screen is " << CurrentMenu();
    ASSERT_TRUE(WaitForMenu("MenuFinishOrder", "race-22-finishing-order"));
    Settle();
    Screenshot("race-22-finishing-order");
    EXPECT_TRUE(game->mRacers[0].finished);
    EXPECT_TRUE(game->mRacers[1].finished);

    // On through the save to the split-screen menu; the first player's profile is on disk.
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(PumpUntil([&] { return CurrentMenu() == "MenuSaveProfile"; }, 200));
    Screenshot("race-23-saving");
    ASSERT_TRUE(WaitForMenu("MenuMultiplayer", "race-24-back-to-players"));
    struct stat info;
    EXPECT_EQ(stat((mFolder + "Saves/Player/Profile.dat").c_str(), &info), 0) << "the profile was saved";
}
} // namespace
