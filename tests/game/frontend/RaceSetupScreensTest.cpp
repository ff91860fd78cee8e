// The screens that choose a race and prepare the mower: the track chooser with its locks, the season's
// next race, the race options held to their ranges, the set-up hub with its rings, exits and brag bonus,
// and the driving options with their undo.
#include "SetupScreensFixture.h"

#include "IntSpinner.h"
#include "MenuEngineSetup.h"
#include "MenuNextRace.h"
#include "MenuPage.h"
#include "MenuQuickTrack.h"
#include "MenuRaceOptions.h"
#include "MenuTractorOptions.h"
#include "MenuTractorSetup.h"
#include "MultiState.h"
#include "Slider.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "StaticTextBox.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"
#include "VertList.h"

#include <cstring>

namespace
{
using RaceSetupTest = SetupScreensTest;

// Building a std::u16string from a null pointer is undefined, so a control without text counts as
// an empty string here.
std::u16string Str(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

// The racers are settled first, between the number of local players (at least 1) and 8, then the
// grid position between 1 and the racers, then the laps up to 20. For {3, 7, 5} with one player, 7
// becomes 8 on the spinner and is held to 3.
TEST_F(RaceSetupTest, RaceOptionsFromAProfileAreHeldToTheSpinnersAndWrittenBack)
{
    struct Case
    {
        RaceOptionValues stored;
        int locals;
        int developer;
        RaceOptionValues shown;
    };
    // stored.grid is the profile's 0-based grid position; shown.grid the spinner's value from 1.
    const Case cases[] = {
        {{0, 0, 0}, 1, 0, {1, 1, 1}},     {{50, -4, 99}, 1, 0, {8, 1, 20}}, {{3, 7, 5}, 1, 0, {3, 3, 5}},
        {{3, 7, 5}, 4, 0, {4, 4, 5}},     {{0, 0, 0}, 4, 0, {4, 1, 1}},     {{0, 0, 0}, 1, 1, {1, 1, 0}},
        {{-9, 100, -3}, 0, 0, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.racers << "/" << c.stored.grid << "/"
                                        << c.stored.laps << " locals " << c.locals << " dev " << c.developer);
        mProfile->mRacers = c.stored.racers;
        mProfile->mGridPosition = c.stored.grid;
        mProfile->mLaps = c.stored.laps;
        mGame->mNumCurLocalPlayers = c.locals;
        // Only with the developer flag may the laps go down to 0; otherwise a stored 0 becomes 1.
        mGame->mDeveloper = c.developer;
        MenuRaceOptions* screen = Open<MenuRaceOptions>("MenuRaceOptions");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mRacers->mValue, c.shown.racers);
        EXPECT_EQ(screen->mGrid->mValue, c.shown.grid);
        EXPECT_EQ(screen->mLaps->mValue, c.shown.laps);
        EXPECT_EQ(screen->mRacers->mMinimum, std::max(1, c.locals));
        // The upper end of the grid spinner is the racer count after it was held to its range, not
        // the stored one: 50 stored racers give 8.
        EXPECT_EQ(screen->mGrid->mMaximum, c.shown.racers);
        EXPECT_EQ(screen->mLaps->mMinimum, c.developer ? 0 : 1);
        EXPECT_EQ(mProfile->mRacers, c.shown.racers) << "written back at once";
        // The profile gets the position from 0 again, one less than the spinner shows.
        EXPECT_EQ(mProfile->mGridPosition, c.shown.grid - 1);
        EXPECT_EQ(mProfile->mLaps, c.shown.laps);
    }
}

// The grid position depends on the number of racers while the screen is open, too. From 5 racers
// at position 5, one step left gives 4 racers, a maximum of 4 and position 4, stored as 3.
TEST_F(RaceSetupTest, FewerRacersPullTheGridPositionDownAndFourPlayersKeepFour)
{
    mProfile->mRacers = 5;
    mProfile->mGridPosition = 4;
    MenuRaceOptions* screen = Open<MenuRaceOptions>("MenuRaceOptions");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->mGrid->mValue, 5);
    Offer(SL_MENULEFT);
    Pump();
    EXPECT_EQ(screen->mRacers->mValue, 4);
    EXPECT_EQ(screen->mGrid->mMaximum, 4);
    EXPECT_EQ(screen->mGrid->mValue, 4);
    EXPECT_EQ(mProfile->mGridPosition, 3);

    mGame->mNumCurLocalPlayers = 4;
    mGame->mGameMode = GM_MULTI;
    // Two stored racers are too few for four local players: opening raises them to 4, and a step
    // left must not take them lower.
    mProfile->mRacers = 2;
    screen = Open<MenuRaceOptions>("MenuRaceOptions");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mRacers->mValue, 4);
    Offer(SL_MENULEFT);
    Pump();
    EXPECT_GE(screen->mRacers->mValue, 4) << "the racers never drop below the local players";
}

// Accept sets up the race from the spinners and opens the mower setup, whichever spinner has the
// focus. The track chosen beforehand is kept, and several local players go to their list instead.
TEST_F(RaceSetupTest, AcceptOnAnySpinnerSetsTheRaceUpAndOpensTheMowerSetup)
{
    ASSERT_EQ(mGame->SetupFreeRace(1), 0);
    mProfile->mRacers = 3;
    mProfile->mGridPosition = 0;
    mProfile->mLaps = 1;
    MenuRaceOptions* screen = Open<MenuRaceOptions>("MenuRaceOptions");
    ASSERT_NE(screen, nullptr);
    // Two steps down lead from the racers past the grid position to the laps, and a step right
    // then makes 2 of 1.
    Offer(SL_MENUDOWN);
    Offer(SL_MENUDOWN);
    Offer(SL_MENURIGHT);
    Pump();
    ASSERT_EQ(screen->mLaps->mValue, 2);
    // A leftover player number, which accept has to put back to 0, the first player.
    mGame->mSetupPlayer = 3;
    Offer(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuTractorSetup") << "the press itself acts";
    EXPECT_EQ(mGame->mGameMode, GM_FREE);
    EXPECT_EQ(mGame->mNumRacers, 3);
    EXPECT_EQ(mGame->mNumLaps, 2);
    EXPECT_EQ(Str(mGame->mTrack->name), u"Track 1") << "the chosen track stays";
    EXPECT_EQ(mProfile->mLaps, 2);
    EXPECT_EQ(mGame->mSetupPlayer, 0);
    EXPECT_STREQ(MenuTractorSetup::SavedBackMenu(), "MenuRaceOptions");
    EXPECT_STREQ(MenuTractorSetup::SavedNextMenu(), "MenuLoadingWorld");

    // The target depends on the game mode: in multiplayer, accept opens the player list and leaves
    // the mode as it is.
    mGame->mGameMode = GM_MULTI;
    mGame->mNumCurLocalPlayers = 2;
    Open<MenuRaceOptions>("MenuRaceOptions");
    Offer(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuMultiConfig");
    EXPECT_EQ(mGame->mGameMode, GM_MULTI);

    Open<MenuRaceOptions>("MenuRaceOptions");
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuQuickTrack");
}

// The lock and the colour of the picture follow the selected row. Accepting a locked row only
// plays the sound and pulses the lock; the race is set up solely for an open track.
TEST_F(RaceSetupTest, ALockedTrackShowsItsLockAndOnlyPulsesWhenChosen)
{
    mProfile->mTrackOpen[1] = 0;
    mProfile->mTrackOpen[2] = 1;
    // The remembered row is kept outside the screen and outlives it, so an earlier test could
    // otherwise decide where the list starts.
    MenuQuickTrack::ResetRememberedTrack();
    MenuQuickTrack* screen = Open<MenuQuickTrack>("MenuQuickTrack");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->mList->mCount, 3);
    EXPECT_FALSE(screen->mLock->mVisible);
    EXPECT_EQ(screen->mRightImage->mColor, kQuickTrackOpenColor);

    Offer(SL_MENUDOWN);
    Pump();
    EXPECT_EQ(MenuQuickTrack::RememberedTrack(), 1);
    EXPECT_TRUE(screen->mLock->mVisible);
    EXPECT_EQ(screen->mRightImage->mColor, kQuickTrackLockedColor);
    // A copy, because setting up a race overwrites the name in place; comparing the pointer with
    // itself would show nothing.
    char16_t before[kTrackNameSize];
    Utf16Copy(before, mGame->mTrack->name, kTrackNameSize);
    Accept();
    EXPECT_EQ(Current(), "MenuQuickTrack");
    EXPECT_GT(screen->mLock->mBumpTime, 0.0f) << "the lock pulses";
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_LOCKED), 1);
    EXPECT_EQ(Str(mGame->mTrack->name), Str(before)) << "no race was set up";

    Offer(SL_MENUDOWN);
    Pump();
    Accept();
    EXPECT_EQ(Current(), "MenuRaceOptions");
    EXPECT_EQ(Str(mGame->mTrack->name), u"Track 2");
    EXPECT_EQ(mGame->mGameMode, GM_FREE);
    EXPECT_EQ(mGame->mNumCurLocalPlayers, 1);
}

// The track number is an index into the profile's records, so it is checked before use. Numbers
// run from 0 to kProfileTrackCount - 1, and a missing track or profile counts as locked.
TEST_F(RaceSetupTest, NoTrackOrATrackNumberOutsideTheRecordsCountsAsLocked)
{
    EXPECT_EQ(TrackIsOpen(mProfile, nullptr), 0);
    TrackInfo odd;
    // One below the range, the first one above it, and one far outside.
    for (int uuid : {-1, kProfileTrackCount, 100000})
    {
        odd.uuid = uuid;
        EXPECT_EQ(TrackIsOpen(mProfile, &odd), 0) << uuid;
    }
    odd.uuid = 0;
    EXPECT_EQ(TrackIsOpen(mProfile, &odd), 1);
    EXPECT_EQ(TrackIsOpen(nullptr, &odd), 0);

    // Without tracks the list has no row to select. The chooser must still open, show the lock and
    // refuse the activation with the same sound as a locked track.
    mGame->mTracks.Free();
    MenuQuickTrack* screen = Open<MenuQuickTrack>("MenuQuickTrack");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mList->mCount, 0);
    EXPECT_TRUE(screen->mLock->mVisible);
    Offer(SL_MENUCONTROL, kQuickTrackList, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuQuickTrack") << "an empty list offers nothing to race";
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_LOCKED), 1);
}

TEST_F(RaceSetupTest, TheChooserComesBackScrolledToTheRememberedTrackUntilTheTitleResetsIt)
{
    // More tracks than the list has visible rows, so that it has to scroll and the marks for more
    // rows above and below matter.
    WriteTracks(20);
    MenuQuickTrack::ResetRememberedTrack();
    MenuQuickTrack* screen = Open<MenuQuickTrack>("MenuQuickTrack");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->mUpMark->mVisible);
    EXPECT_TRUE(screen->mDownMark->mVisible);
    // Nineteen steps from row 0 end on the last of the 20 rows.
    for (int i = 0; i < 19; ++i)
        Offer(SL_MENUDOWN);
    Pump();
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuMain");

    screen = Open<MenuQuickTrack>("MenuQuickTrack");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mList->mSelected, 19);
    // The selected row must lie within the window of visible rows, from mFirst up to but not
    // including mFirst + mVisibleRows.
    EXPECT_GE(19, screen->mList->mFirst);
    EXPECT_LT(19, screen->mList->mFirst + screen->mList->mVisibleRows) << "the row is scrolled into view";
    EXPECT_TRUE(screen->mUpMark->mVisible);
    EXPECT_FALSE(screen->mDownMark->mVisible);

    // Opening the title screen is what forgets the row; leaving by "back" has kept it.
    mManager->SetMenu("MenuSplashStart");
    EXPECT_EQ(MenuQuickTrack::RememberedTrack(), 0);

    // The way back depends on the mode: the multiplayer menu here, the main menu above.
    mGame->mGameMode = GM_MULTI;
    Open<MenuQuickTrack>("MenuQuickTrack");
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuMultiplayer");
}

// The practice entry exists only while runs are left. With it the two entries link to each other;
// without it the points entry links to nothing up or down, so the focus cannot move to a control
// that is not there.
TEST_F(RaceSetupTest, TheNextRaceOffersPracticeOnlyWhileRunsAreLeft)
{
    mProfile->mNextRace = 1;
    mProfile->mPracticesLeft = 2;
    Open<MenuNextRace>("MenuNextRace");
    Ctl3Base* points = mManager->FindControl(NEXT_RACE_POINTS);
    Ctl3Base* practice = mManager->FindControl(NEXT_RACE_PRACTICE);
    ASSERT_NE(points, nullptr);
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(points->mLinks[CTL_LINK_DOWN], practice);
    EXPECT_EQ(practice->mLinks[CTL_LINK_UP], points);
    EXPECT_NE(Str(points->mHelpText).find(u"Track 1"), std::u16string::npos);
    EXPECT_NE(Str(points->mHelpText).find(u"500 more points"), std::u16string::npos);

    mProfile->mPracticesLeft = 0;
    Open<MenuNextRace>("MenuNextRace");
    // The screen was rebuilt, so the controls have to be looked up again; the earlier pointers
    // belong to the old one.
    points = mManager->FindControl(NEXT_RACE_POINTS);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(mManager->FindControl(NEXT_RACE_PRACTICE), nullptr);
    EXPECT_EQ(points->mLinks[CTL_LINK_UP], nullptr);
    EXPECT_EQ(points->mLinks[CTL_LINK_DOWN], nullptr);

    Accept();
    EXPECT_EQ(Current(), "MenuTractorSetup");
    EXPECT_EQ(mGame->mGameMode, GM_POINTS);
    EXPECT_EQ(Str(mGame->mTrack->name), u"Track 1");
    EXPECT_STREQ(MenuTractorSetup::SavedBackMenu(), "MenuNextRace");
    EXPECT_STREQ(MenuTractorSetup::SavedNextMenu(), "MenuLoadingWorld");

    // A single run left is enough to bring the practice entry back, one step below the points
    // race.
    mProfile->mPracticesLeft = 1;
    Open<MenuNextRace>("MenuNextRace");
    Offer(SL_MENUDOWN);
    Pump();
    Accept();
    EXPECT_EQ(mGame->mGameMode, GM_PRACTICE);
}

// The screen opens even when there is no track for the race, and leaves on its first update. Race
// 5 lies beyond the available tracks and returns to the circuit, while the value for a finished
// season leads to its end screen.
TEST_F(RaceSetupTest, ANextRaceWithoutTrackLeavesForTheSeasonEndOrTheCircuit)
{
    struct Case
    {
        int nextRace;
        const char* leadsTo;
    };
    for (const Case& c : {Case{kProfileSeasonOver, "MenuSeasonOver"}, Case{5, "MenuCircuit"}})
    {
        mProfile->mNextRace = c.nextRace;
        ASSERT_NE(Open<MenuNextRace>("MenuNextRace"), nullptr);
        Tick(0.01f);
        EXPECT_EQ(Current(), c.leadsTo) << c.nextRace;
    }
}

// The first player's name entry is hidden and also left out of the ring of links, or the focus
// could land on an entry nobody sees. Guests have it as the last entry, number 9.
TEST_F(RaceSetupTest, TheSetupRingHidesTheNameForTheFirstPlayerOnly)
{
    struct Case
    {
        int locals;
        int player;
        int nameShown;
        const char16_t* title;
        const char16_t* action;
    };
    const Case cases[] = {
        {1, 0, 0, UiText[93], UiText[112]},
        {2, 0, 0, UiText[94], UiText[58]},
        {2, 1, 1, UiText[95], UiText[58]},
        {4, 3, 1, UiText[97], UiText[58]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "locals " << c.locals << " player " << c.player);
        mGame->mNumCurLocalPlayers = c.locals;
        // Besides the player to set up, this stores the names of the back and next screens, which
        // the setup uses when it is left.
        MenuOpenTractorSetup(c.player, "MenuMultiConfig", "MenuLoadingWorld");
        Pump();
        Ctl3Base* action = mManager->FindControl(TRACTOR_SETUP_ACTION);
        Ctl3Base* name = mManager->FindControl(TRACTOR_SETUP_NAME);
        ASSERT_NE(action, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(Str(action->mText), Str(c.action));
        EXPECT_EQ(name->mVisible, c.nameShown);
        EXPECT_EQ(GetFocusedControl(), action);
        // Down from the action visits every entry once and comes back.
        std::vector<int> ring;
        Ctl3Base* at = action;
        // The limit ends the walk if the ring never returns to the action; the longest proper ring
        // has 10 steps. A missing link is noted as -1 and so shows up in the comparison.
        for (int i = 0; i < 12 && at; ++i)
        {
            at = at->mLinks[CTL_LINK_DOWN];
            ring.push_back(at ? at->mId : -1);
            if (at == action)
                break;
        }
        std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8};
        if (c.nameShown)
            expected.push_back(9);
        expected.push_back(0);
        EXPECT_EQ(ring, expected);
        // Going up from the action must reach the last entry that is shown: 9 with the name, 8
        // without.
        EXPECT_EQ(action->mLinks[CTL_LINK_UP]->mId, c.nameShown ? 9 : 8);
        bool titled = false;
        // A static text may keep its own copy or point to text elsewhere, so both are compared.
        // Str turns a null pointer into an empty string.
        for (Ent* e = mManager->mCurrent->mNode->firstChild; e; e = e->next)
            if (StaticText* t = dynamic_cast<StaticText*>(static_cast<Obj3Base*>(e->object)))
                titled = titled || Str(t->mText) == Str(c.title) || Str(t->mTextPointer) == Str(c.title);
        EXPECT_TRUE(titled);
    }
}

// The held buttons are compared as a whole and not tested bit by bit: 0x12000 gives the bonus,
// while 0x10000 with a bit missing and 0x12100 with a bit too many give none. The key works
// whatever is held, but only on its press.
TEST_F(RaceSetupTest, TheBragBonusNeedsExactlyStartAndTheLeftShoulderOrTheKeyU)
{
    struct Case
    {
        uint32_t held;
        SlInputEvent event;
        int gained;
    };
    const Case cases[] = {
        {0x12000, {SL_MENUUPUP, 0, 0, 0}, 100},     {0x10000, {SL_MENUUPUP, 0, 0, 0}, 0},
        {0x12100, {SL_MENUUPUP, 0, 0, 0}, 0},       {0, {SL_KEYDOWN, kTractorBonusKey, 0, 0}, 100},
        {0, {SL_KEYUP, kTractorBonusKey, 0, 0}, 0}, {0x12000, {SL_KEYDOWN, kTractorBonusKey, 0, 0}, 100},
    };
    MenuOpenTractorSetup(0, "MenuRaceOptions", "MenuLoadingWorld");
    Pump();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.held << " event " << std::dec << c.event.type);
        // All cases run on the same open screen and profile, so both counters start afresh: 10 and
        // 20 become 110 and 120 when the bonus is given.
        mProfile->mBragsLeft = 10;
        mProfile->mBragsTotal = 20;
        SlControllerGet(0)->bits = c.held;
        Offer(c.event.type, c.event.a, c.event.b);
        EXPECT_EQ(mProfile->mBragsLeft, 10 + c.gained);
        EXPECT_EQ(mProfile->mBragsTotal, 20 + c.gained);
        EXPECT_EQ(mProfile->IsDirty(), 0) << "the bonus does not count as a change";
    }
    EXPECT_EQ(Current(), "MenuTractorSetup");
}

// The setup is left through the stored names. An unchanged profile goes directly to the target, a
// changed one to the save page, which receives that target as its next screen.
TEST_F(RaceSetupTest, TheSetupLeavesThroughItsSavedNamesAndTheSaveScreenWhenChanged)
{
    MenuOpenTractorSetup(0, "MenuRaceOptions", "MenuLoadingWorld");
    Pump();
    Accept();
    EXPECT_EQ(Current(), "MenuLoadingWorld") << "an unchanged profile goes straight on";

    MenuOpenTractorSetup(0, "MenuRaceOptions", "MenuLoadingWorld");
    Pump();
    // A visit to a part chooser rebuilds the set-up by class name; the saved names stay.
    Offer(SL_MENUDOWN);
    // Two steps from the action reach entry 2, the engine. That number is also what the setup
    // remembers as its focus for the return.
    Offer(SL_MENUDOWN);
    Pump();
    Accept();
    ASSERT_EQ(Current(), "MenuEngineSetup");
    EXPECT_EQ(MenuEngineSetup::PartKindShown(), PART_ENGINE);
    // Opened by class name alone, as a part chooser does on its way back; the names and the focus
    // must come from what was stored earlier.
    mManager->SetMenu("MenuTractorSetup");
    Pump();
    EXPECT_EQ(GetFocusedControl(), mManager->FindControl(2)) << "the focus comes back to the entry";
    mProfile->MarkDirty();
    Offer(SL_MENUCONTROL, TRACTOR_SETUP_ACTION, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuSaveProfile");
    EXPECT_STREQ(mManager->mCurrent->mNextMenu, "MenuLoadingWorld");
    EXPECT_EQ(MenuTractorSetup::SavedFocus(), -1) << "continue forgets the focus";

    // The profile is still marked as changed because the save page had no update in which to save
    // it, so "back" also goes through that page, with the other target.
    mManager->SetMenu("MenuTractorSetup");
    Offer(SL_MENUBACK);
    ASSERT_EQ(Current(), "MenuSaveProfile");
    EXPECT_STREQ(mManager->mCurrent->mNextMenu, "MenuRaceOptions");

    mGame->mNumCurLocalPlayers = 2;
    MenuOpenTractorSetup(1, "MenuMultiConfig", "MenuLoadingWorld");
    // With several players the action returns to the stored back screen, the list of players,
    // although a next screen was stored as well.
    Offer(SL_MENUCONTROL, TRACTOR_SETUP_ACTION, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuMultiConfig") << "with several players Done returns to the player list";
}

// The setup fills the keyboard's shared state with title, limit and current name, and takes the
// text over when it opens again. A flag marks that a keyboard visit is under way.
TEST_F(RaceSetupTest, AGuestNameComesFromTheKeyboardBounded)
{
    mGame->mNumCurLocalPlayers = 3;
    Utf16Copy(mGame->mProfiles[2]->mName, u"Player 3", kProfileNameSize);
    MenuOpenTractorSetup(2, "MenuMultiConfig", "MenuLoadingWorld");
    Pump();
    Offer(SL_MENUCONTROL, TRACTOR_SETUP_NAME, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuVKeyboard");
    VKeyboardState* keyboard = VKeyboardGetState();
    EXPECT_EQ(Str(keyboard->title), u"PLAYER 3 NAME");
    EXPECT_EQ(keyboard->maxLength, 14);
    EXPECT_EQ(keyboard->allowBack, 1);
    EXPECT_EQ(Str(keyboard->text), u"Player 3");
    // Both ways out of the keyboard lead to the setup, so the pending text is picked up there in
    // one place.
    EXPECT_STREQ(mManager->mCurrent->mNextMenu, "MenuTractorSetup");
    EXPECT_STREQ(mManager->mCurrent->mBackMenu, "MenuTractorSetup");

    // Far longer than a name may be. The copy into the profile must stop at kProfileNameSize - 1
    // characters to leave room for the terminator.
    std::u16string longName(200, u'W');
    Utf16Copy(keyboard->text, longName.c_str(), kKeyboardTextSize);
    mManager->SetMenu("MenuTractorSetup");
    Pump();
    EXPECT_EQ(Str(mGame->mProfiles[2]->mName), std::u16string(kProfileNameSize - 1, u'W'));
    EXPECT_TRUE(mGame->mProfiles[2]->IsDirty());
    EXPECT_EQ(MenuTractorSetup::KeyboardReturn(), 0);

    // The flag was cleared by the first return, so this text must be ignored when the setup opens
    // by another way.
    Utf16Copy(keyboard->text, u"Other", kKeyboardTextSize);
    mManager->SetMenu("MenuTractorSetup");
    EXPECT_EQ(Str(mGame->mProfiles[2]->mName), std::u16string(kProfileNameSize - 1, u'W'))
        << "only a return from the keyboard takes its text";
}

// The screen writes each change straight into the profile and keeps the values from its opening
// for "back". Accept simply leaves the changes in place.
TEST_F(RaceSetupTest, TractorOptionsUndoOnBackResetToDefaultsAndShowStoredValuesInRange)
{
    mProfile->mLeanFront = 0.2f;
    mProfile->mLeanSide = 0.7f;
    mProfile->mAutomatic = 0;
    mProfile->mRearBrakeLock = 0;
    MenuTractorOptions* screen = Open<MenuTractorOptions>("MenuTractorOptions");
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->mLeanFront->mValue, 0.2f);
    EXPECT_EQ(screen->mTransmission->Current(), 0);
    Offer(SL_MENURIGHT);
    // The slider moves while the direction is held, so time has to pass between the press and the
    // release.
    Tick(0.5f);
    Offer(SL_MENURIGHTUP);
    EXPECT_GT(mProfile->mLeanFront, 0.2f);
    EXPECT_TRUE(mProfile->IsDirty());
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuTractorSetup");
    EXPECT_FLOAT_EQ(mProfile->mLeanFront, 0.2f) << "back undoes the change";
    EXPECT_TRUE(mProfile->IsDirty()) << "though the profile stays marked";

    // A new visit takes a new set of values to go back to. The middle button then writes the
    // defaults to the profile and moves the controls along with it.
    screen = Open<MenuTractorOptions>("MenuTractorOptions");
    Offer(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    EXPECT_FLOAT_EQ(mProfile->mLeanFront, 0.5f);
    EXPECT_FLOAT_EQ(mProfile->mLeanSide, 0.5f);
    EXPECT_EQ(mProfile->mAutomatic, 1);
    EXPECT_EQ(mProfile->mRearBrakeLock, 1);
    EXPECT_FLOAT_EQ(screen->mLeanSide->mValue, 0.5f);
    EXPECT_EQ(screen->mRearBrakes->Current(), 1);
    Offer(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuTractorSetup");
    EXPECT_EQ(mProfile->mAutomatic, 1) << "accept keeps the changes";

    // Values outside the ranges: the sliders are held to 0 to 1, so 3.0 shows as 1 and -1.0 as 0,
    // and any nonzero switch value counts as 1.
    mProfile->mLeanFront = 3.0f;
    mProfile->mLeanSide = -1.0f;
    mProfile->mAutomatic = 7;
    mProfile->mRearBrakeLock = 200;
    screen = Open<MenuTractorOptions>("MenuTractorOptions");
    EXPECT_FLOAT_EQ(screen->mLeanFront->mValue, 1.0f);
    EXPECT_FLOAT_EQ(screen->mLeanSide->mValue, 0.0f);
    EXPECT_EQ(screen->mTransmission->Current(), 1);
    EXPECT_EQ(screen->mRearBrakes->Current(), 1);
    // The values for the undo are taken after they were held to range, so "back" leaves 1.0 in the
    // profile and not the 3.0 it had before.
    Offer(SL_MENUBACK);
    EXPECT_FLOAT_EQ(mProfile->mLeanFront, 1.0f) << "the undo restores the values held to range";
    EXPECT_EQ(mProfile->mAutomatic, 1);
}

// The screen follows mSetupPlayer to choose the profile it edits. The change and the mark must
// land on the guest, and the first player's profile stay untouched.
TEST_F(RaceSetupTest, TractorOptionsWorkOnThePlayerBeingSetUp)
{
    mGame->mNumCurLocalPlayers = 2;
    mGame->mSetupPlayer = 1;
    Profile* guest = mGame->mProfiles[1];
    guest->mAutomatic = 1;
    Open<MenuTractorOptions>("MenuTractorOptions");
    // Two steps down pass the two lean sliders and reach the transmission, where one step right
    // turns automatic off.
    Offer(SL_MENUDOWN);
    Offer(SL_MENUDOWN);
    Pump();
    Offer(SL_MENURIGHT);
    Pump();
    EXPECT_EQ(guest->mAutomatic, 0);
    EXPECT_TRUE(guest->IsDirty());
    EXPECT_EQ(mProfile->mAutomatic, 1);
    EXPECT_FALSE(mProfile->IsDirty());
}
} // namespace
