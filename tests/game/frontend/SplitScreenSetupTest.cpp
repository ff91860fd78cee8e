// The split-screen set-up screens over the real controller layer: SDL virtual pads in the XInput slots,
// polled every frame as the game polls them, so that a pad plugged in or out while "MenuMultiplayer" is
// open changes its choices; and the player ring of "MenuMultiConfig".
#include "FrontEndFixture.h"
#include "Game.h"
#include "MenuMultiConfig.h"
#include "MenuMultiplayer.h"
#include "MenuTractorSetup.h"
#include "RacerSlot.h"
#include "SlController.h"
#include "SlControllerXInput.h"
#include "SlLog.h"
#include "StaticText.h"
#include "TextButton.h"
#include "XInput.h"

#include <cstdlib>
#include <set>
#include <string>

namespace
{
// The neighbouring screens, by the names these screens open.
class FakeMain : public TestScreenOf<FakeMain>
{
  public:
    static constexpr char kClassName[] = "MenuMain";
};
class FakeQuickTrack : public TestScreenOf<FakeQuickTrack>
{
  public:
    static constexpr char kClassName[] = "MenuQuickTrack";
};
class FakeRaceOptions : public TestScreenOf<FakeRaceOptions>
{
  public:
    static constexpr char kClassName[] = "MenuRaceOptions";
};
class FakeLoadingWorld : public TestScreenOf<FakeLoadingWorld>
{
  public:
    static constexpr char kClassName[] = "MenuLoadingWorld";
};

constexpr float kFrame = 1.0f / 60.0f;

class SplitScreenSetupTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        SlLogSetMask(0);
        unsetenv("TURFBLITZ_MISSING_MODULES");
        FakeMain::Register("");
        FakeQuickTrack::Register("");
        FakeRaceOptions::Register("");
        MenuTractorSetup::Register("");
        FakeLoadingWorld::Register("");
        MenuMultiplayer::Register("");
        MenuMultiConfig::Register("");
        mGame = Game::Get();
        mGame->mFontMenu = &mFont.font;
        mGame->mFontLarge = &mFont.font;
        ASSERT_EQ(SlXInputLoad(), 0);
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            SlControllerGet(pad)->connected = 0;
    }

    void TearDown() override
    {
        for (int& handle : mHandles)
            if (handle >= 0)
                XInputTestDetachPad(handle);
        SlInputPoll();
        SlXInputUnload();
        FrontEndTest::TearDown();
        mGame->mFontMenu = nullptr;
        mGame->mFontLarge = nullptr;
        mGame->mNumCurLocalPlayers = 0;
        mGame->mPad.BindPad(0);
        Game::Release();
    }

    // Pads plugged into the slots of the set: four attached in slot order, then the others pulled out.
    void PlugPads(const std::set<int>& slots)
    {
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            mHandles[pad] = XInputTestAttachPad("Split Screen Pad");
        SlInputPoll();
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        {
            ASSERT_GE(mHandles[pad], 0);
            ASSERT_TRUE(SlControllerIsConnected(pad)) << pad;
            if (!slots.count(pad))
                Unplug(pad);
        }
        SlInputPoll();
    }

    void Unplug(int pad)
    {
        ASSERT_EQ(XInputTestDetachPad(mHandles[pad]), 0);
        mHandles[pad] = -1;
    }

    // One frame: the pads polled, then the screens updated.
    void Frame()
    {
        SlInputPoll();
        Tick(kFrame);
    }

    std::string Current() const
    {
        std::vector<std::string> s = Screens();
        return s.empty() ? "" : s.front();
    }

    MenuMultiplayer* OpenMultiplayer()
    {
        auto* screen = static_cast<MenuMultiplayer*>(mManager->SetMenu("MenuMultiplayer"));
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Which of "Two", "Three", "Four" show, as "234" with '-' for hidden ones, the prompt's "P", and the
    // focused choice's player count.
    static std::string Shown(const MenuMultiplayer* s)
    {
        std::string shown;
        for (int i = 0; i < kMultiplayerChoices; ++i)
            shown += s->mChoices[i]->mVisible ? (char)('2' + i) : '-';
        return shown + (s->mPrompt->mVisible ? " P" : "");
    }

    static int FocusedPlayers()
    {
        Ctl3Base* focused = GetFocusedControl();
        return focused ? focused->mId + kMultiplayerMinPlayers : 0;
    }

    FakeFont mFont;
    Game* mGame = nullptr;
    int mHandles[SL_PAD_COUNT] = {-1, -1, -1, -1};
};

struct PadSetRow
{
    std::set<int> pads;
    const char* shown;
    int focused;
    // Choosing the highest offered choice: the slot the keyboard then plays in.
    int keyboardSlot;
};

TEST_F(SplitScreenSetupTest, TheChoicesFollowTheConnectedPadsAndTheKeyboardTakesAFreeSlot)
{
    const PadSetRow rows[] = {
        {{}, "--- P", 0, -1},
        {{0}, "2--", 2, 1},
        {{0, 1}, "23-", 3, 2},
        // The keyboard plays the second player, who has no pad, not the third, who has one.
        {{0, 2}, "23-", 3, 1},
        {{0, 1, 2}, "234", 4, 3},
        // Every slot has a pad: the keyboard shares the last player's.
        {{0, 1, 2, 3}, "234", 4, 3},
    };
    for (const PadSetRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.pads.size() << " pads, shown " << row.shown);
        PlugPads(row.pads);
        MenuMultiplayer* screen = OpenMultiplayer();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(mGame->mPad.GetTarget(), SlControllerGet(0)) << "the menu binds the keyboard to pad 0";
        EXPECT_EQ(Shown(screen), row.shown);
        EXPECT_EQ(FocusedPlayers(), row.focused);
        EXPECT_EQ(IsFocusHighlightEnabled(), row.focused > 0);
        Frame();
        EXPECT_EQ(Shown(screen), row.shown) << "nothing changes while the pads stay";
        if (row.focused > 0)
        {
            mGame->mGameMode = GM_FREE;
            Offer(SL_MENUCONTROL, row.focused - kMultiplayerMinPlayers, CTL_ACTIVATED);
            EXPECT_EQ(Current(), "MenuQuickTrack");
            EXPECT_EQ(mGame->mNumCurLocalPlayers, row.focused);
            EXPECT_EQ(mGame->mWorld.mNumPlayers, row.focused);
            EXPECT_EQ(mGame->mGameMode, GM_MULTI);
            EXPECT_EQ(mGame->mPad.GetTarget(), SlControllerGet(row.keyboardSlot));
        }
        else
        {
            Offer(SL_MENUSELECT);
            Frame();
            EXPECT_EQ(Current(), "MenuMultiplayer") << "with no second controller nothing can be chosen";
        }
        for (int& handle : mHandles)
            if (handle >= 0)
                XInputTestDetachPad(handle), handle = -1;
        SlInputPoll();
    }
}

TEST_F(SplitScreenSetupTest, FewerPlayersThanSlotsLeaveTheKeyboardOnTheFirstSlotWithoutAPad)
{
    // Pads in slots 1 and 2 only: two players are pad 1 and the keyboard in slot 0.
    PlugPads({1, 2});
    OpenMultiplayer();
    Offer(SL_MENUCONTROL, 0, CTL_ACTIVATED);
    EXPECT_EQ(mGame->mPad.GetTarget(), SlControllerGet(0));
    // Every slot of a two-player race has a pad: the keyboard keeps the second player's slot.
    mManager->SetMenu("MenuMultiplayer");
    SlInputPoll();
    mHandles[0] = XInputTestAttachPad("Late Pad");
    SlInputPoll();
    ASSERT_TRUE(SlControllerIsConnected(0)) << "a new pad takes the lowest free slot";
    Frame();
    Offer(SL_MENUCONTROL, 0, CTL_ACTIVATED);
    EXPECT_EQ(mGame->mPad.GetTarget(), SlControllerGet(1));
}

TEST_F(SplitScreenSetupTest, UnpluggingWhileOpenRemovesTheHighestChoiceAndMovesTheFocus)
{
    PlugPads({0, 1, 2, 3});
    MenuMultiplayer* screen = OpenMultiplayer();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(Shown(screen), "234");
    EXPECT_EQ(screen->mChoices[2]->mLinks[CTL_LINK_DOWN], screen->mChoices[0]) << "four choices in a ring";
    EXPECT_EQ(screen->mChoices[0]->mLinks[CTL_LINK_UP], screen->mChoices[2]);

    struct Step
    {
        int unplug;
        const char* shown;
        int focused;
    };
    const Step steps[] = {
        // Four pads to three: the keyboard is the fourth controller again.
        {3, "234", 4},
        // Four controllers to three: "Four Players" goes and the focus moves up to "Three Players".
        {1, "23-", 3},
        {2, "2--", 2},
        {0, "--- P", 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "pad " << step.unplug << " unplugged");
        Unplug(step.unplug);
        Frame();
        EXPECT_EQ(Shown(screen), step.shown);
        EXPECT_EQ(FocusedPlayers(), step.focused);
        EXPECT_EQ(IsFocusHighlightEnabled(), step.focused > 0);
    }
    // A choice no longer shown is refused.
    Offer(SL_MENUCONTROL, 1, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuMultiplayer");

    mHandles[0] = XInputTestAttachPad("Back Again");
    Frame();
    EXPECT_EQ(Shown(screen), "2--");
    EXPECT_EQ(FocusedPlayers(), 2);
    EXPECT_EQ(screen->mChoices[1]->mLinks[CTL_LINK_UP], nullptr) << "no link into a hidden choice";
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuMain");
}

struct RingRow
{
    int players;
    // The focus from "Start Race" (id 4) on each step down, back to it.
    std::vector<int> down;
};

TEST_F(SplitScreenSetupTest, MultiConfigRingsThePlayersAndStartRace)
{
    const RingRow rows[] = {
        {2, {0, 1, 4}},
        {3, {0, 1, 2, 4}},
        {4, {0, 1, 2, 3, 4}},
    };
    for (const RingRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.players << " players");
        mGame->mNumCurLocalPlayers = row.players;
        auto* screen = static_cast<MenuMultiConfig*>(mManager->SetMenu("MenuMultiConfig"));
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < kMultiConfigPlayers; ++i)
            EXPECT_EQ(screen->mPlayers[i]->mVisible, i < row.players) << i;
        ASSERT_NE(GetFocusedControl(), nullptr);
        EXPECT_EQ(GetFocusedControl()->mId, kMultiConfigStartId);
        std::vector<int> down;
        for (size_t i = 0; i < row.down.size(); ++i)
        {
            Offer(SL_MENUDOWN);
            down.push_back(GetFocusedControl()->mId);
        }
        EXPECT_EQ(down, row.down);
        Offer(SL_MENUDOWN);
        Offer(SL_MENUUP);
        EXPECT_EQ(GetFocusedControl()->mId, kMultiConfigStartId) << "up from player 1 is Start Race";
    }
}

TEST_F(SplitScreenSetupTest, MultiConfigOpensEachPlayersSetupAndTheLoading)
{
    mGame->mNumCurLocalPlayers = 3;
    mManager->SetMenu("MenuMultiConfig");
    Offer(SL_MENUCONTROL, 2, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuTractorSetup");
    EXPECT_EQ(mGame->mSetupPlayer, 2);
    EXPECT_STREQ(MenuTractorSetup::SavedBackMenu(), "MenuMultiConfig");
    EXPECT_STREQ(MenuTractorSetup::SavedNextMenu(), "MenuLoadingWorld");
    EXPECT_EQ(MenuTractorSetup::SavedFocus(), -1) << "the set-up opens afresh";
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuMultiConfig") << "back from the player's set-up";

    mManager->SetMenu("MenuMultiConfig");
    Offer(SL_MENUCONTROL, 3, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuMultiConfig") << "the fourth player's entry is hidden with three players";
    Offer(SL_MENUCONTROL, kMultiConfigStartId, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuLoadingWorld");

    mManager->SetMenu("MenuMultiConfig");
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuRaceOptions");

    // A player count from outside the split screen's range shows the nearest layout.
    mGame->mNumCurLocalPlayers = 9;
    auto* screen = static_cast<MenuMultiConfig*>(mManager->SetMenu("MenuMultiConfig"));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mPlayers[3]->mVisible);
    mGame->mNumCurLocalPlayers = 0;
    Frame();
    EXPECT_TRUE(screen->mPlayers[1]->mVisible);
    EXPECT_FALSE(screen->mPlayers[2]->mVisible);
}
} // namespace
