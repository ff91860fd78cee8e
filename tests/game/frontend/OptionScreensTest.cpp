// The option screens over profile 0 of a game without a window: what each slider and switch changes and
// where it is applied, what back puts back, what Reset sets, and where back on the options leads.
#include "Checkbox.h"
#include "DevInfoOverlay.h"
#include "Dx8Kernel.h"
#include "EntMsg.h"
#include "EntSearch.h"
#include "FrontEndFixture.h"
#include "Game.h"
#include "MenuControls.h"
#include "MenuGame.h"
#include "MenuOptions.h"
#include "MenuSound.h"
#include "MultiState.h"
#include "OptionParts.h"
#include "Profile.h"
#include "RacePause.h"
#include "Rumble.h"
#include "SlLog.h"
#include "Slider.h"

#include <string>
#include <vector>

namespace
{
// Where a volume went: 0 master, 1 engine group, 2 music, 3 effects group, 4 menu group.
struct Applied
{
    // Numbered like the slider ids in kVolumes, so a test passes a slider's id straight to LastTo.
    int target;
    float value;
};

// One log shared by the three recorders, which are plain functions without an object to keep it
// in. It lives on from test to test, so SetUp empties it.
std::vector<Applied>& Calls()
{
    static std::vector<Applied> calls;
    return calls;
}

void RecordMaster(float v)
{
    Calls().push_back({0, v});
}

void RecordGroup(int group, float v)
{
    // Groups 8, 10 and 2 become targets 1, 3 and 4. Another positive group is stored negated, so
    // group 5 gives -5, which matches no slider's target.
    int target = group == 8 ? 1 : group == 10 ? 3 : group == 2 ? 4 : -group;
    Calls().push_back({target, v});
}

void RecordMusic(float v)
{
    Calls().push_back({2, v});
}

const OptionSoundCalls kRecorder = {RecordMaster, RecordGroup, RecordMusic};

// The last value each target received in calls[from..].
float LastTo(int target, size_t from = 0)
{
    // The volumes in these tests lie between 0 and 1, so -1 can only mean that no call reached the
    // target. Tests rely on this to show that a slider left the other targets alone.
    float v = -1.0f;
    // A held slider may apply many values, and the last one wins. A caller takes Calls().size()
    // before an action and passes it as from, which leaves out whatever was applied earlier.
    for (size_t i = from; i < Calls().size(); ++i)
        if (Calls()[i].target == target)
            v = Calls()[i].value;
    return v;
}

// The screens the pause menu and the save screen stand for here: the real ones are registered only when
// these are not.
class MenuSaveProfileStandIn : public TestScreenOf<MenuSaveProfileStandIn>
{
  public:
    // The name the screen is registered under, and the one that Current gives back when this
    // screen is up.
    static constexpr char kClassName[] = "MenuSaveProfile";
};

class MenuInGameStandIn : public TestScreenOf<MenuInGameStandIn>
{
  public:
    static constexpr char kClassName[] = "MenuInGame";
};

// Gives each test default profiles, saving switched on, an empty volume log and the recorder in
// place of the real sound calls. The game, the menu's vibration switch and the sound calls outlive
// a single fixture object, so TearDown puts them back for the next test.
class OptionScreensTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        SlLogSetMask(0);
        // The two test screens go in before FrontEndRegisterScreens, which would otherwise
        // register the real ones under their names.
        MenuSaveProfileStandIn::Register("");
        MenuInGameStandIn::Register("");
        FrontEndRegisterScreens("");
        mGame = Game::Get();
        mGame->mFontMenu = &mFont.font;
        mGame->mFontLarge = &mFont.font;
        mGame->SetSavingEnabled(1);
        for (Profile* p : mGame->mProfiles)
            p->SetDefaults();
        mProfile = mGame->mProfiles[0];
        OptionSetSoundCalls(&kRecorder);
        Calls().clear();
        MenuOptionsOpenedFromMain();
    }
    void TearDown() override
    {
        OptionSetSoundCalls(nullptr);
        MenuOptionsOpenedFromMain();
        MenuSetVibration(1);
        // The front end is torn down while the game and its fonts are still in place; the game
        // itself is released last.
        FrontEndTest::TearDown();
        // The font belongs to this fixture object, so the game must not keep pointers to it.
        mGame->mFontMenu = mGame->mFontLarge = nullptr;
        for (Profile* p : mGame->mProfiles)
            p->SetDefaults();
        mGame->SetSavingEnabled(1);
        Game::Release();
    }

    // Uses EXPECT and not ASSERT because a gtest ASSERT cannot be used in a function that returns
    // a value. The caller therefore has to check for null before using the screen.
    Menu3Base* Open(const char* name)
    {
        Menu3Base* screen = mManager->SetMenu(name);
        EXPECT_NE(screen, nullptr) << name;
        return screen;
    }
    std::string Current() const
    {
        if (!mManager->mCurrent)
            return "";
        char name[kEntClassNameSize] = {};
        // The screen is asked for its class name through its node's message procedure, which
        // writes it into the buffer. The buffer starts zeroed, so an unanswered message reads as
        // an empty name.
        mManager->mCurrent->mNode->proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
        return name;
    }
    // Holds left or right on the focused control for seconds, in frames of 0.05 s.
    void Hold(int direction, float seconds)
    {
        Offer(direction < 0 ? SL_MENULEFT : SL_MENURIGHT);
        // The small margin keeps rounding in the summed t from adding a frame: 0.2 s gives four
        // ticks, at t = 0, 0.05, 0.1 and 0.15. The sliders move 0.5 per second, so those four
        // ticks shift a value by 0.1.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            Tick(0.05f);
        // Without the release the control would still count as held in later ticks.
        Offer(direction < 0 ? SL_MENULEFTUP : SL_MENURIGHTUP);
    }
    void FocusOn(Menu3Base* screen, int id) { SetFocusedControl(screen->FindControl(id)); }
    // The copy is thrown away. The call is made for its effect on mProfile, whose dirty flag the
    // tests expect to be clear afterwards.
    void MarkSaved()
    {
        Profile saved;
        mProfile->CopyTo(&saved);
    }
    // The event, then what the controls posted in answer, as the game's input pump hands them on.
    void Send(int type, intptr_t a = 0, intptr_t b = 0)
    {
        Offer(type, a, b);
        // A control answers by posting an event to the queue, and handling that event may post
        // another, so the loop runs until the queue is empty. Only then has a change of screen
        // taken place that Current can see.
        SlInputEvent e;
        while (SlEventGet(&e) == 0)
            mManager->OnInputEvent(&e);
    }

    FakeFont mFont;
    Game* mGame = nullptr;
    Profile* mProfile = nullptr;
};

struct VolumeCase
{
    int id;
    // A pointer to member lets one loop set and read the volume that belongs to each slider.
    float Profile::*field;
};

// The id does three jobs: it is the control's id on the sound screen, the target number in the
// log, and the index into the tests' arrays of expected values. A new entry has to agree in all
// three.
const VolumeCase kVolumes[] = {
    {0, &Profile::mMasterVolume},  {1, &Profile::mEngineVolume}, {2, &Profile::mMusicVolume},
    {3, &Profile::mEffectsVolume}, {4, &Profile::mMenuVolume},
};
} // namespace

// Moves one slider at a time and compares the profile field and the log for that slider alone,
// then leaves with back and looks for the opening values in both places.
TEST_F(OptionScreensTest, EachVolumeSliderAppliesToItsTargetAndBackReappliesTheOldValues)
{
    // Five different values, so a slider tied to the wrong field or target shows up as a wrong
    // number.
    const float opened[5] = {0.9f, 0.6f, 0.4f, 0.7f, 0.3f};
    for (const VolumeCase& v : kVolumes)
        mProfile->*v.field = opened[v.id];
    Menu3Base* screen = Open("MenuSound");
    ASSERT_NE(screen, nullptr);
    for (const VolumeCase& v : kVolumes)
    {
        SCOPED_TRACE(v.id);
        FocusOn(screen, v.id);
        // Marks the log's end here, so calls made by opening the screen or by the sliders tried
        // before do not count for this one.
        size_t before = Calls().size();
        Hold(-1, 0.2f);
        float moved = opened[v.id] - 0.1f;
        EXPECT_NEAR(mProfile->*v.field, moved, 1e-4f);
        EXPECT_NEAR(LastTo(v.id, before), moved, 1e-4f) << "applied to its own target";
        for (int other = 0; other < 5; ++other)
            if (other != v.id)
                EXPECT_EQ(LastTo(other, before), -1.0f) << "nothing else is touched";
    }
    EXPECT_TRUE(mProfile->IsDirty());
    // A new mark, so the values found below were applied by back and not while the sliders moved.
    size_t before = Calls().size();
    Send(SL_MENUBACK);
    for (const VolumeCase& v : kVolumes)
    {
        EXPECT_FLOAT_EQ(mProfile->*v.field, opened[v.id]) << v.id;
        EXPECT_FLOAT_EQ(LastTo(v.id, before), opened[v.id]) << v.id << ": the old value re-applied";
    }
    EXPECT_EQ(Current(), "MenuOptions");
}

// Runs the same reset twice and leaves once with accept and once with back. The reset is heard at
// once in both rounds; only the way out decides what the profile keeps.
TEST_F(OptionScreensTest, SoundResetSetsTheDefaultsAndBackAfterItTheOpeningValues)
{
    const float defaults[5] = {1.0f, 0.7f, 0.5f, 0.8f, 0.8f};
    for (int leave : {SL_MENUSELECT, SL_MENUBACK})
    {
        SCOPED_TRACE(leave);
        // Equal to none of the defaults, so every field must change for the reset to pass. Setting
        // it in each round also undoes the defaults that the accept round leaves behind.
        for (const VolumeCase& v : kVolumes)
            mProfile->*v.field = 0.25f;
        Menu3Base* screen = Open("MenuSound");
        ASSERT_NE(screen, nullptr);
        Calls().clear();
        // Sends the message a button gives when activated, so Reset need not be focused first.
        Send(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
        for (const VolumeCase& v : kVolumes)
        {
            EXPECT_FLOAT_EQ(LastTo(v.id), defaults[v.id]);
            EXPECT_FLOAT_EQ(static_cast<Slider*>(screen->FindControl(v.id))->mValue, defaults[v.id]);
        }
        Send(leave);
        for (const VolumeCase& v : kVolumes)
            EXPECT_FLOAT_EQ(mProfile->*v.field, leave == SL_MENUSELECT ? defaults[v.id] : 0.25f) << v.id;
        EXPECT_EQ(Current(), "MenuOptions");
    }
}

// Each opening value differs from what its control is moved to, and back has to undo both the
// profile fields and what the display was given.
TEST_F(OptionScreensTest, VideoOptionsReachTheDisplayAndTheProfileAndBackRestoresThem)
{
    mProfile->mBrightness = 0.7f;
    mProfile->mContrast = 0.3f;
    mProfile->mGamma = 0.9f;
    mProfile->mObjectDetail = 0.2f;
    mProfile->mTerrainDetail = 0.8f;
    mProfile->mDrawDust = 0;
    mProfile->mDrawClouds = 1;
    mProfile->mDigitalSpeedometer = 1;
    mProfile->mMetricUnits = 0;
    Menu3Base* screen = Open("MenuVideo");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->FindControl(3), nullptr) << "gamma has no control";

    FocusOn(screen, 1);
    Hold(1, 0.2f);
    EXPECT_NEAR(mProfile->mBrightness, 0.8f, 1e-4f);
    // The display's brightness is centred on 0 and spans a quarter either way: 0.8 gives 0.3 x 0.5
    // = 0.15.
    EXPECT_NEAR(D3dScreen.brightness, (0.8f - 0.5f) * 0.5f, 1e-4f);
    FocusOn(screen, 2);
    Hold(-1, 0.2f);
    EXPECT_NEAR(mProfile->mContrast, 0.2f, 1e-4f);
    // Contrast reaches the display as a factor that is 1 when the slider is at the middle: 0.2
    // gives 0.7.
    EXPECT_NEAR(D3dScreen.contrast, 0.2f + 0.5f, 1e-4f);
    FocusOn(screen, 4);
    Hold(1, 0.2f);
    EXPECT_NEAR(mProfile->mObjectDetail, 0.3f, 1e-4f);
    FocusOn(screen, 5);
    Hold(-1, 0.2f);
    EXPECT_NEAR(mProfile->mTerrainDetail, 0.7f, 1e-4f);
    // One two-state switch: its control id, its profile field and the value after a single step,
    // which is the opposite of the opening value set above.
    struct Switch
    {
        int id;
        uint8_t Profile::*field;
        uint8_t after;
    };
    for (Switch s : {Switch{6, &Profile::mDrawDust, 1}, Switch{7, &Profile::mDrawClouds, 0},
                     Switch{8, &Profile::mDigitalSpeedometer, 0}, Switch{9, &Profile::mMetricUnits, 1}})
    {
        FocusOn(screen, s.id);
        // Right flips a switch from either state, since two of these go from 0 to 1 and two from 1
        // to 0.
        Send(SL_MENURIGHT);
        EXPECT_EQ(mProfile->*s.field, s.after) << s.id;
    }
    EXPECT_TRUE(mProfile->IsDirty());

    Send(SL_MENUBACK);
    EXPECT_FLOAT_EQ(mProfile->mBrightness, 0.7f);
    EXPECT_FLOAT_EQ(mProfile->mContrast, 0.3f);
    EXPECT_FLOAT_EQ(mProfile->mObjectDetail, 0.2f);
    EXPECT_FLOAT_EQ(mProfile->mTerrainDetail, 0.8f);
    EXPECT_EQ(mProfile->mDrawDust, 0);
    EXPECT_EQ(mProfile->mDrawClouds, 1);
    EXPECT_EQ(mProfile->mDigitalSpeedometer, 1);
    EXPECT_EQ(mProfile->mMetricUnits, 0);
    EXPECT_NEAR(D3dScreen.brightness, (0.7f - 0.5f) * 0.5f, 1e-4f);
    EXPECT_NEAR(D3dScreen.contrast, 0.3f + 0.5f, 1e-4f);
    // No control changes gamma, yet the display must still end up with the profile's value: 0.9
    // gives 0.4.
    EXPECT_NEAR(D3dScreen.gamma, 0.9f - 0.5f, 1e-4f);
    EXPECT_EQ(Current(), "MenuOptions");
}

// Every field starts away from its reset value, so each check below proves that Reset wrote it.
// That includes gamma, which Reset must set although the screen has no control for it.
TEST_F(OptionScreensTest, VideoResetThenAcceptKeepsTheResetTable)
{
    mProfile->mBrightness = mProfile->mContrast = mProfile->mGamma = 0.1f;
    mProfile->mObjectDetail = mProfile->mTerrainDetail = 0.9f;
    mProfile->mDrawDust = mProfile->mDrawClouds = 0;
    mProfile->mDigitalSpeedometer = mProfile->mMetricUnits = 1;
    Menu3Base* screen = Open("MenuVideo");
    ASSERT_NE(screen, nullptr);
    Send(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    // Reset has to move the controls too, or the screen would show values the profile no longer
    // holds.
    EXPECT_FLOAT_EQ(static_cast<Slider*>(screen->FindControl(1))->mValue, 0.5f);
    EXPECT_EQ(static_cast<MultiState*>(screen->FindControl(9))->Current(), 0);
    Send(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuOptions");
    EXPECT_FLOAT_EQ(mProfile->mBrightness, 0.5f);
    EXPECT_FLOAT_EQ(mProfile->mContrast, 0.5f);
    EXPECT_FLOAT_EQ(mProfile->mGamma, 0.5f);
    EXPECT_FLOAT_EQ(mProfile->mObjectDetail, 0.5f);
    EXPECT_FLOAT_EQ(mProfile->mTerrainDetail, 0.5f);
    EXPECT_EQ(mProfile->mDrawDust, 1);
    EXPECT_EQ(mProfile->mDrawClouds, 1);
    EXPECT_EQ(mProfile->mMetricUnits, 0) << "MPH";
    EXPECT_EQ(mProfile->mDigitalSpeedometer, 0) << "analog";
    EXPECT_TRUE(mProfile->IsDirty());
    // The middle settings leave the picture unchanged: 0.5 becomes brightness 0, contrast 1 and
    // gamma 0.
    EXPECT_FLOAT_EQ(D3dScreen.brightness, 0.0f);
    EXPECT_FLOAT_EQ(D3dScreen.contrast, 1.0f);
    EXPECT_FLOAT_EQ(D3dScreen.gamma, 0.0f);
}

// An opening from the pause menu outranks the rest. Otherwise the save screen comes up only when
// saving is enabled and the profile is dirty; with either missing, back goes straight to the main
// menu.
TEST_F(OptionScreensTest, BackOnTheOptionsLeadsToThePauseMenuTheSaveScreenOrTheMainMenu)
{
    struct Case
    {
        int fromPause, saving, dirty;
        const char* expected;
        const char* next; // of the save screen
        // Whether the options hold a node named "RightImage", which they do only when not opened
        // from the pause menu.
        int rightImage;
    };
    const Case cases[] = {
        {1, 1, 1, "MenuInGame", "", 0},
        {1, 0, 0, "MenuInGame", "", 0},
        {0, 1, 1, "MenuSaveProfile", "MenuMain", 1},
        {0, 0, 1, "MenuMain", "", 1},
        {0, 1, 0, "MenuMain", "", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromPause << c.saving << c.dirty);
        mProfile->SetDefaults();
        // Comes after SetDefaults and before MarkDirty, so that c.dirty alone decides whether the
        // profile counts as changed.
        MarkSaved();
        if (c.dirty)
            mProfile->MarkDirty();
        mGame->SetSavingEnabled(c.saving);
        RaceSetOptionsFromPause(c.fromPause);
        Menu3Base* screen = Open("MenuOptions");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(EntFindName(screen->mNode, "RightImage") != nullptr, c.rightImage != 0);
        Send(SL_MENUBACK);
        EXPECT_EQ(Current(), c.expected);
        if (Current() == "MenuSaveProfile")
            EXPECT_STREQ(mManager->mCurrent->mNextMenu, c.next);
    }
}

// The overlay's player count, status page and player entity show their current values and write theirs:
// one local player on one viewport, the overlay's page off, and the world's "Player0" driven from viewport 0.
TEST_F(OptionScreensTest, TheDeveloperMenuSetsThePlayersTheStatusPageAndThePlayerEntity)
{
    ASSERT_NE(Open("MenuOptions"), nullptr);
    ASSERT_NE(mGame->mDevInfo, nullptr);
    Ent* world = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    Ent* player = EntCreate("EntNull", world, 0, nullptr, nullptr);
    ASSERT_TRUE(world && player);
    EntSend(player, EntMsg::SetName, 0, const_cast<char*>("Player0"));
    // The game's own world node is kept aside and put back before the test's nodes are freed.
    Ent* savedWorld = mGame->mWorldNode;
    mGame->mWorldNode = world;
    // Three players and page 4 differ from the 1 and 0 expected after the controls are activated,
    // so the writes can be seen.
    mGame->mNumCurLocalPlayers = 3;
    mGame->mWorld.mNumViewports = 3;
    mGame->mDevInfo->SetPage(4);
    ASSERT_NE(mManager->SetOverlayMenu("MenuDeveloper"), nullptr);
    Menu3Base* overlay = mManager->mOverlay;
    // The choices count from 0, so three players is choice 2.
    EXPECT_EQ(static_cast<MultiState*>(overlay->FindControl(2))->Current(), 2) << "three players";
    EXPECT_EQ(static_cast<MultiState*>(overlay->FindControl(1))->Current(), 4) << "the overlay's page";
    Send(SL_MENUCONTROL, 2, CTL_ACTIVATED);
    EXPECT_EQ(mGame->mNumCurLocalPlayers, 1);
    EXPECT_EQ(mGame->mWorld.mNumViewports, 1);
    Send(SL_MENUCONTROL, 1, CTL_ACTIVATED);
    EXPECT_EQ(mGame->mDevInfo->Page(), 0);
    Send(SL_MENUCONTROL, 4, CTL_ACTIVATED);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], static_cast<Obj3Base*>(player->object));
    // The same entity becomes both the player and the camera of viewport 0.
    EXPECT_EQ(mGame->mWorld.mCameras[0], static_cast<Obj3Base*>(player->object));
    Send(SL_MENUCONTROL, 5, CTL_ACTIVATED);
    EXPECT_EQ(mManager->mOverlay, nullptr);
    // The world lets go of the player entity before EntFreeNode frees the nodes, or it would be
    // left with pointers to a freed object.
    mGame->mWorld.SetPlayerEntity(0, nullptr);
    mGame->mWorld.SetWindowEntity(0, nullptr);
    mGame->mWorldNode = savedWorld;
    EntFreeNode(world);
}

TEST_F(OptionScreensTest, TheMainMenuOpensTheOptionsOnVideoAndTheyComeBackOnTheEntryLeft)
{
    // Set on purpose, so that the check below shows the main menu clearing it.
    RaceSetOptionsFromPause(1);
    ASSERT_NE(Open("MenuMain"), nullptr);
    Send(SL_MENUCONTROL, 4, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuOptions");
    EXPECT_EQ(RaceOptionsFromPause(), 0) << "the main menu clears the pause flag";
    ASSERT_NE(GetFocusedControl(), nullptr);
    EXPECT_EQ(GetFocusedControl()->mId, 1) << "Video";
    // Activation is sent by id and does not depend on the focus. The focus is moved to Sound first
    // because the options come back on the entry that was focused when they were left.
    Send(SL_MENUDOWN);
    Send(SL_MENUCONTROL, 2, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuSound");
    Send(SL_MENUBACK);
    ASSERT_EQ(Current(), "MenuOptions");
    EXPECT_EQ(GetFocusedControl()->mId, 2) << "back on Sound";
    Send(SL_MENUCONTROL, 3, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuControls");
    Send(SL_MENUBACK);
    Send(SL_MENUCONTROL, 0, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuGame") << "id 0 opens the game options";

    // Sound or a later entry was left last time; a new trip through the main menu must forget it.
    Open("MenuMain");
    Send(SL_MENUCONTROL, 4, CTL_ACTIVATED);
    EXPECT_EQ(GetFocusedControl()->mId, 1) << "from the main menu always on Video";
}

// Opened from the pause menu the options start on their first entry, whichever entry was left last time.
TEST_F(OptionScreensTest, ThePauseMenuOpensTheOptionsOnTheirFirstEntry)
{
    // First makes the options remember Sound. Without that, finding the focus on Video at the end
    // would prove nothing.
    ASSERT_NE(Open("MenuMain"), nullptr);
    Send(SL_MENUCONTROL, 4, CTL_ACTIVATED);
    Send(SL_MENUDOWN);
    Send(SL_MENUCONTROL, 2, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuSound");
    Send(SL_MENUBACK);
    ASSERT_EQ(GetFocusedControl()->mId, 2) << "Sound remembered";
    ASSERT_NE(Open("MenuInGame"), nullptr);
    // This call both sets the pause flag and changes to the options screen, so no Open is needed.
    MenuOptionsOpenFromPause();
    ASSERT_EQ(Current(), "MenuOptions");
    EXPECT_EQ(RaceOptionsFromPause(), 1);
    ASSERT_NE(GetFocusedControl(), nullptr);
    EXPECT_EQ(GetFocusedControl()->mId, 1) << "Video";
    // The flag is global and TearDown does not reset it.
    RaceSetOptionsFromPause(0);
}

// The value is read while the screen is still open, so the switch writes straight to the game
// without waiting for accept. A second step to the right brings the two-state switch round to 0
// again.
TEST_F(OptionScreensTest, TheStartUpDialogSwitchChangesTheConfigurationAtOnce)
{
    mGame->runHwConfig = 0;
    Menu3Base* screen = Open("MenuOptions");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(static_cast<MultiState*>(screen->FindControl(4))->Current(), 0);
    FocusOn(screen, 4);
    Send(SL_MENURIGHT);
    EXPECT_EQ(mGame->runHwConfig, 1);
    Send(SL_MENURIGHT);
    EXPECT_EQ(mGame->runHwConfig, 0);
    EXPECT_EQ(Current(), "MenuOptions");
}

// Ticking a box changes only the screen until Accept, whereas Reset writes the masks to the
// profile at once and back has to undo it. The boxes are indexed by item first and then by mask: 0
// full, 1 half, 2 clean.
TEST_F(OptionScreensTest, TheGameOptionsEditTheHudMasksOnlyOnAccept)
{
    struct Case
    {
        const char* what;
        int finish; // SL_MENUBACK, or an activated id: 0 Accept, MBTN_CENTER Reset then back
        uint32_t full, half, clean;
        int dirty;
    };
    // One bit stands for one item. Unticking the speedometer in the full mask clears the bit worth
    // 2, which turns 0xFFFFFFFF into 0xFFFFFFFD. The half mask, 24 = 8 + 16, holds lap info and
    // time info.
    const uint32_t opened[3] = {0xFFFFFFFFu, 24, 0};
    const Case cases[] = {
        {"untick then back", SL_MENUBACK, 0xFFFFFFFFu, 24, 0, 0},
        {"untick then Accept", 0, 0xFFFFFFFDu, 24, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mProfile->SetDefaults();
        MarkSaved();
        for (int m = 0; m < 3; ++m)
            mProfile->mHudMask[m] = opened[m];
        MenuGame* screen = static_cast<MenuGame*>(Open("MenuGame"));
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(GetFocusedControl(), screen->mBoxes[0][0]) << "speedometer, full";
        EXPECT_EQ(screen->mBoxes[1][1]->mTicked, 1) << "half shows lap info";
        EXPECT_EQ(screen->mBoxes[0][1]->mTicked, 0) << "half has no speedometer";
        // Press and release together make one click on the focused box. On this screen select
        // toggles the box and does not accept the page.
        Send(SL_MENUSELECT);
        Send(SL_MENUSELECTUP);
        EXPECT_EQ(screen->mBoxes[0][0]->mTicked, 0);
        EXPECT_EQ(mProfile->mHudMask[0], 0xFFFFFFFFu) << "nothing written before Accept";
        // Back is an event type of its own and not a control id, so it cannot be sent as an
        // activation.
        if (c.finish == SL_MENUBACK)
            Send(SL_MENUBACK);
        else
            Send(SL_MENUCONTROL, c.finish, CTL_ACTIVATED);
        EXPECT_EQ(Current(), "MenuOptions");
        EXPECT_EQ(mProfile->mHudMask[0], c.full);
        EXPECT_EQ(mProfile->mHudMask[1], c.half);
        EXPECT_EQ(mProfile->mHudMask[2], c.clean);
        EXPECT_EQ(mProfile->IsDirty(), c.dirty) << "Accept marks the profile, so the masks are saved";
    }

    // Three masks that all differ from the reset ones, so Reset must change each and back must
    // bring them back.
    mProfile->mHudMask[0] = 2;
    mProfile->mHudMask[1] = 4;
    mProfile->mHudMask[2] = 30;
    MenuGame* screen = static_cast<MenuGame*>(Open("MenuGame"));
    ASSERT_NE(screen, nullptr);
    Send(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    EXPECT_EQ(mProfile->mHudMask[0], 0xFFFFFFFFu);
    EXPECT_EQ(mProfile->mHudMask[1], 24u);
    EXPECT_EQ(mProfile->mHudMask[2], 0u);
    EXPECT_EQ(screen->mBoxes[3][0]->mTicked, 1) << "racer list, full";
    EXPECT_EQ(screen->mBoxes[2][1]->mTicked, 1) << "time info, half";
    EXPECT_EQ(screen->mBoxes[3][1]->mTicked, 0) << "racer list, half";
    EXPECT_EQ(screen->mBoxes[1][2]->mTicked, 0) << "lap info, clean";
    Send(SL_MENUBACK);
    EXPECT_EQ(mProfile->mHudMask[0], 2u) << "back after Reset restores the opening masks";
    EXPECT_EQ(mProfile->mHudMask[2], 30u);
}

// One slider writes the intensity to all four profiles and sets the strength of all four rumble
// channels. Reset and then back are checked on the same open screen, so back must return to the
// values before both the hold and the reset.
TEST_F(OptionScreensTest, TheVibrationIntensityReachesAllFourPadsAndBackRestoresEverything)
{
    // The rumble channels are read below, so they are set up first and shut down at the end.
    RumbleInit();
    for (Profile* p : mGame->mProfiles)
        p->mVibration = 0.8f;
    mProfile->mVibration2 = 0.25f;
    mProfile->mEngineVibration = 0;
    mProfile->mMenuVibration = 0;
    // The menus keep a vibration switch apart from the profile's mMenuVibration, so both are set
    // here and both are checked later.
    MenuSetVibration(0);
    Menu3Base* screen = Open("MenuControls");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(GetFocusedControl(), screen->FindControl(1));
    // The intensity slider has the focus on opening. One second at 0.5 per second takes 0.8 down
    // to 0.3.
    Hold(-1, 1.0f);
    for (int pad = 0; pad < 4; ++pad)
    {
        EXPECT_NEAR(mGame->mProfiles[pad]->mVibration, 0.3f, 1e-4f) << pad;
        EXPECT_NEAR(RumbleGetChannel(pad)->strength, 0.51f, 1e-4f) << pad << ": 0.3 + 0.7 x 0.3";
    }
    EXPECT_TRUE(mProfile->IsDirty());

    Send(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    EXPECT_FLOAT_EQ(mProfile->mVibration, 1.0f);
    EXPECT_FLOAT_EQ(mProfile->mVibration2, 0.5f);
    EXPECT_EQ(mProfile->mEngineVibration, 1);
    EXPECT_EQ(mProfile->mMenuVibration, 1);
    EXPECT_EQ(MenuGetVibration(), 1);
    EXPECT_EQ(static_cast<MultiState*>(screen->FindControl(3))->Current(), 1);

    Send(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuOptions");
    for (int pad = 0; pad < 4; ++pad)
    {
        EXPECT_FLOAT_EQ(mGame->mProfiles[pad]->mVibration, 0.8f) << pad;
        EXPECT_NEAR(RumbleGetChannel(pad)->strength, 0.86f, 1e-4f) << pad << ": 0.3 + 0.7 x 0.8";
    }
    EXPECT_FLOAT_EQ(mProfile->mVibration2, 0.25f) << "the second value too";
    EXPECT_EQ(mProfile->mEngineVibration, 0);
    EXPECT_EQ(mProfile->mMenuVibration, 0);
    EXPECT_EQ(MenuGetVibration(), 0) << "the menus' own switch follows back";
    RumbleShutdown();
}

// Steps the switch once to the right and expects the profile's field and the menus' own switch to
// change together, before the screen is left.
TEST_F(OptionScreensTest, TheMenuVibrationSwitchDrivesTheMenusSwitch)
{
    MenuSetVibration(1);
    Menu3Base* screen = Open("MenuControls");
    ASSERT_NE(screen, nullptr);
    FocusOn(screen, 3);
    Send(SL_MENURIGHT);
    EXPECT_EQ(mProfile->mMenuVibration, 0);
    EXPECT_EQ(MenuGetVibration(), 0);
    FocusOn(screen, 2);
    Send(SL_MENULEFT);
    EXPECT_EQ(mProfile->mEngineVibration, 0);
    // Accept and not back, which would put the opening values in place again.
    Send(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuOptions");
    EXPECT_EQ(mProfile->mMenuVibration, 0) << "accept keeps the changes";
}

// The overlay is held beside the current screen and does not replace it. While it is up, the
// screen below is disabled; control 5 closes it and enables that screen again.
TEST_F(OptionScreensTest, TheDeveloperMenuLiesOverTheScreenUntilDone)
{
    Menu3Base* below = Open("MenuOptions");
    ASSERT_NE(below, nullptr);
    // Both start on, so turning them off through controls 0 and 3 can be seen in the game.
    mGame->wireFrame = 1;
    mGame->mWorld.drawHud = 1;
    Menu3Base* overlay = mManager->SetOverlayMenu("MenuDeveloper");
    ASSERT_NE(mManager->mOverlay, nullptr);
    EXPECT_EQ(below->mEnabled, 0);
    EXPECT_EQ(static_cast<MultiState*>(mManager->mOverlay->FindControl(0))->Current(), 1) << "wire frame on";
    Send(SL_MENUCONTROL, 0, CTL_ACTIVATED);
    EXPECT_EQ(mGame->wireFrame, 0);
    Send(SL_MENUCONTROL, 3, CTL_ACTIVATED);
    EXPECT_EQ(mGame->mWorld.drawHud, 0);
    Send(SL_MENUCONTROL, 5, CTL_ACTIVATED);
    EXPECT_EQ(mManager->mOverlay, nullptr);
    EXPECT_EQ(below->mEnabled, 1);
    (void)overlay;
}
