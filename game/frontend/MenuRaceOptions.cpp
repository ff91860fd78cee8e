/*
 * Runs a page of three spinners that edit the race options of profile 0. OnCreate reads the stored
 * options through RaceOptionsFromProfile, stores the clamped values straight back and builds the
 * spinners from them. While the page is open the grid spinner's maximum follows the racers
 * spinner. Leaving by back or by select passes through WriteBack, and select then sets up the race
 * before it opens the next screen.
 */
#include "MenuRaceOptions.h"

#include "Game.h"
#include "IntSpinner.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuTractorSetup.h"
#include "Profile.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TrackList.h"
#include "UiText.h"

#include <algorithm>

namespace
{
constexpr const char* kQuickTrackMenu = "MenuQuickTrack";
constexpr const char* kMultiConfigMenu = "MenuMultiConfig";
constexpr const char* kLoadingMenu = "MenuLoadingWorld";
constexpr int kTitleText = 227;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kRacersHelp = 223;
constexpr int kGridHelp = 224;
constexpr int kLapsHelp = 225;
constexpr float kSpinnerX = 110.0f;
constexpr float kFirstY = 185.0f;
constexpr float kValueOffset = 140.0f;

IntSpinner* MakeSpinner(Ent* node, int id, const char* label, float y, int minimum, int maximum, int value,
                        int help)
{
    IntSpinner* spinner = MakeControl<IntSpinner>(node, label);
    if (!spinner)
        return nullptr;
    spinner->mId = id;
    spinner->SetPosXY(kSpinnerX, y);
    spinner->horizAlign = TEXT_ALIGN_LEFT;
    spinner->mValueOffset = kValueOffset;
    spinner->SetFont(MenuFont14());
    spinner->mMinimum = minimum;
    spinner->mMaximum = maximum;
    spinner->mValue = value;
    spinner->mHelpText = UiText[help];
    spinner->Start();
    return spinner;
}

void LinkUpDown(Ctl3Base* control, Ctl3Base* up, Ctl3Base* down)
{
    if (control)
        control->SetLinks(up, down, nullptr, nullptr);
}
} // namespace

// Racers are settled before the grid, because the clamped racers are the grid's upper limit. The
// local player count is clamped first so that std::clamp never gets a lower bound above its upper
// one. The profile counts grid positions from 0 and the spinner from 1: with 2 local players, 1
// stored racer and stored grid 4, racers become 2 and the grid becomes 5, held to 2.
RaceOptionValues RaceOptionsFromProfile(const Profile& p, int localPlayers, int developer)
{
    int fewest = std::clamp(localPlayers, 1, kProfileMaxRacers);
    RaceOptionValues v;
    v.racers = std::clamp(p.mRacers, fewest, kProfileMaxRacers);
    v.grid = std::clamp(p.mGridPosition + 1, 1, v.racers);
    v.laps = std::clamp(p.mLaps, developer ? 0 : 1, kProfileMaxLaps);
    return v;
}

// The inverse of RaceOptionsFromProfile: grid 1 on the screen is stored as 0. Nothing is clamped
// here, so the values must already be in range.
void RaceOptionsToProfile(const RaceOptionValues& values, Profile* p)
{
    p->mRacers = values.racers;
    p->mGridPosition = values.grid - 1;
    p->mLaps = values.laps;
}

int MenuRaceOptions::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    CreateRightImage(this, game && game->mTrack ? game->mTrack->thumb : nullptr);
    mProfile = game ? game->mProfiles[0] : nullptr;
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, UiText[kBackText], nullptr,
                  UiText[kSelectText], node);
    int locals = game ? game->mNumCurLocalPlayers : 1;
    int developer = game ? game->mDeveloper : 0;
    // Without a profile the page still opens, with just the local players racing, grid position 1
    // and one lap.
    RaceOptionValues v = mProfile ? RaceOptionsFromProfile(*mProfile, locals, developer)
                                  : RaceOptionValues{std::clamp(locals, 1, kProfileMaxRacers), 1, 1};
    // What a damaged profile held is replaced by what the spinners show.
    if (mProfile)
        RaceOptionsToProfile(v, mProfile);
    float h = MenuLineAdvance(MenuFont14());
    mRacers = MakeSpinner(node, RACE_OPTION_RACERS, "Racers:", kFirstY,
                          std::clamp(locals, 1, kProfileMaxRacers), kProfileMaxRacers, v.racers, kRacersHelp);
    // The grid's maximum starts at the current racers, the same rule RacersChanged keeps up later.
    mGrid =
        MakeSpinner(node, RACE_OPTION_GRID, "Grid Position:", kFirstY + h, 1, v.racers, v.grid, kGridHelp);
    mLaps = MakeSpinner(node, RACE_OPTION_LAPS, "Laps:", kFirstY + 2 * h, developer ? 0 : 1, kProfileMaxLaps,
                        v.laps, kLapsHelp);
    // The links close a ring, so up from the racers reaches the laps and down from the laps
    // reaches the racers. They are set once all three spinners have been made.
    LinkUpDown(mRacers, mLaps, mGrid);
    LinkUpDown(mGrid, mRacers, mLaps);
    LinkUpDown(mLaps, mGrid, mRacers);
    SetFocusedControl(mRacers);
    SetName("Race Options");
    mFadeTime = 0.0f;
    return 0;
}

void MenuRaceOptions::WriteBack()
{
    if (!mProfile || !mRacers || !mGrid || !mLaps)
        return;
    RaceOptionsToProfile({mRacers->mValue, mGrid->mValue, mLaps->mValue}, mProfile);
}

// Keeps the grid position within the field. Lowering the racers from 8 to 5 with grid 7 pulls the
// grid to 5 and stores 4; raising them only widens the range and leaves the position as it is.
void MenuRaceOptions::RacersChanged()
{
    if (!mRacers || !mGrid)
        return;
    mGrid->mMaximum = mRacers->mValue;
    if (mGrid->mValue > mGrid->mMaximum)
    {
        mGrid->mValue = mGrid->mMaximum;
        if (mProfile)
            mProfile->mGridPosition = mGrid->mValue - 1;
    }
}

int MenuRaceOptions::Accept()
{
    // The profile takes the spinners' values before the race is set up, so both agree by then.
    WriteBack();
    Game* game = Game::Instance();
    if (!game)
        return 0;
    if (game->mGameMode == GM_MULTI)
        game->SetupMultiRace(-1);
    else
        game->SetupFreeRace(-1);
    if (game->mNumCurLocalPlayers < 2)
        MenuOpenTractorSetup(0, kClassName, kLoadingMenu);
    else
        GoToMenu(kMultiConfigMenu);
    return 0;
}

int MenuRaceOptions::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        WriteBack();
        GoToMenu(kQuickTrackMenu);
        return 0;
    }
    if (e->type == SL_MENUSELECT)
        return Accept();
    // The event is not used up here: it goes on to the help text and the method returns 1, unlike
    // back and select, which return 0.
    if (e->type == SL_MENUCONTROL && e->a == RACE_OPTION_RACERS && e->b == CTL_VALUE)
        RacersChanged();
    HelpFollowsFocus(this, e);
    return 1;
}
