// The game in the test process with two virtual pads: from the logos through the first profile to the main
// menu and its split-screen entry, driven by the pads' buttons and one key at the X server, where the
// player-count screen offers "Two Players" and "Three Players" (two pads and the keyboard) and follows a pad
// pulled out. Every screen passed is written as a PNG file into the test's build folder.
#include "InProcessGame.h"
#include "MenuMultiplayer.h"
#include "StaticText.h"
#include "TextButton.h"

namespace
{
using inprocess::InProcessGameTest;

class PadsToMultiplayerTest : public InProcessGameTest
{
};

TEST_F(PadsToMultiplayerTest, TwoPadsReachTheSplitScreenChoicesAndAPadPulledOutTakesOneAway)
{
    AttachPads(2);
    StartToMainMenu("pads-");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(SlControllerIsConnected(0));
    EXPECT_TRUE(SlControllerIsConnected(1));

    // The third entry of the main menu is the split-screen race.
    TapButton(0, XINPUT_GAMEPAD_DPAD_DOWN);
    TapButton(0, XINPUT_GAMEPAD_DPAD_DOWN);
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuMultiplayer", "pads-7-multiplayer"));
    // The focus underline glides to its place in half a second.
    Settle();
    auto* screen = dynamic_cast<MenuMultiplayer*>(CurrentScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mChoices[0]->mVisible) << "Two Players";
    EXPECT_TRUE(screen->mChoices[1]->mVisible) << "Three Players";
    EXPECT_FALSE(screen->mChoices[2]->mVisible) << "Four Players";
    EXPECT_FALSE(screen->mPrompt->mVisible);
    // Bright text pixels in the row of a choice, left of the arc where its text ends.
    auto row = [&](const windowcapture::Shot& s, int i)
    {
        const Vec3& at = screen->mChoices[i]->mPos;
        return s.Bright(at.x - 200, at.y + 2, at.x + 2, at.y + 18);
    };
    windowcapture::Shot shot = Screenshot("pads-7-multiplayer");
    EXPECT_GT(row(shot, 0), 40) << "Two Players";
    EXPECT_GT(row(shot, 1), 40) << "Three Players";
    EXPECT_LT(row(shot, 2), 10) << "no Four Players";

    DetachPad(1);
    ASSERT_TRUE(PumpUntil([&] { return !screen->mChoices[1]->mVisible; }, 60));
    Settle();
    shot = Screenshot("pads-8-one-pad");
    EXPECT_GT(row(shot, 0), 40) << "Two Players stays: a pad and the keyboard";
    EXPECT_LT(row(shot, 1), 10) << "Three Players is gone";

    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuQuickTrack", "pads-9-tracks"));
    EXPECT_EQ(game->mGameMode, GM_MULTI);
    EXPECT_EQ(game->mPad.GetTarget(), SlControllerGet(1)) << "the keyboard plays the second player";
}
} // namespace
