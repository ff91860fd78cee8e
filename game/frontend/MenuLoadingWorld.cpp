/*
 * Shows the page for the chosen track and drives the building of its world from a count of
 * updates. OnCreate fills the page, with FormatSummary choosing the text by game mode from the
 * first profile. The second update runs BuildWorld, which either spawns the racers or sends the
 * player back to the menu of the mode. Later updates wait for the world's load flag and the end of
 * the fade before the intro opens.
 */
#include "MenuLoadingWorld.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "RaceTime.h"
#include "RacerSlot.h"
#include "Rumble.h"
#include "ScreenParts.h"
#include "SlLog.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kIntroMenu = "MenuRaceIntro";
constexpr int kTitleText = 162;
constexpr int kNoLapText = 163;
constexpr int kFreeText = 164;
constexpr int kPointsText = 165;
constexpr int kPracticeText = 166;
constexpr int kMultiText = 167;
constexpr float kStripY = 430.0f;
constexpr int kTimeSize = 32;

// The track's uuid is used as an index into mBestLap, so it is checked against both ends first. A
// result of 0 also means that there is no lap to show.
float BestLap(const Profile* p, const TrackInfo* track)
{
    if (!p || !track || track->uuid < 0 || track->uuid >= kProfileTrackCount)
        return 0.0f;
    return p->mBestLap[track->uuid];
}
} // namespace

int MenuLoadingWorld::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    RumbleStopAll();
    Game* game = Game::Instance();
    const TrackInfo* track = game ? game->mTrack : nullptr;
    // The right picture is made here from the track's own thumb, so BuildMenuPage below gets null
    // in its place.
    mRightImage = CreateRightImage(this, track ? track->thumb : "");
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, nullptr, nullptr, nullptr,
                  node);
    EnableFocusHighlight(0);
    SetHelpText(track ? track->descrip : u"");
    ShowHelpTextNow();
    FormatSummary();
    if (StaticText* summary = MakeText(node, nullptr, 80, 128, MenuFont14(), TEXT_ALIGN_LEFT))
    {
        summary->height = 0.16f;
        // The control is given the member array, which lives as long as the screen; a local array
        // would be gone once OnCreate returns.
        summary->mTextPointer = mSummary;
    }
    mStrip = MakeLoadingStrip(node, kStripY);
    SetFocusedControl(nullptr);
    SetName("LOADINGWORLD");
    mFrames = 0;
    return 0;
}

void MenuLoadingWorld::FormatSummary()
{
    Game* game = Game::Instance();
    const TrackInfo* track = game ? game->mTrack : nullptr;
    const Profile* p = game ? game->mProfiles[0] : nullptr;
    const char16_t* name = track ? track->name : u"";
    // Clearing first leaves an empty summary when there is no profile or the mode has no case
    // below.
    mSummary[0] = u'\0';
    if (!game || !p)
        return;
    switch (game->mGameMode)
    {
    case GM_FREE:
    {
        char16_t best[kTimeSize];
        float lap = BestLap(p, track);
        if (lap > 0.0f)
            RaceTimeFormat(best, kTimeSize, lap);
        else
            Utf16Format(best, kTimeSize, u"%s", UiText[kNoLapText]);
        // The arguments must keep to the placeholders of the text in number, type and order. The
        // grid position is stored from 0, so 0 is shown as 1.
        Utf16Format(mSummary, kLoadingWorldSummarySize, UiText[kFreeText], name, p->mLaps, p->mRacers,
                    p->mGridPosition + 1, best);
        break;
    }
    case GM_POINTS:
        Utf16Format(mSummary, kLoadingWorldSummarySize, UiText[kPointsText], name,
                    track ? track->pointsLaps : 0, p->mSeasonPoints, kRaceSeasonStep - p->mTrackPoints,
                    kRacePointsFirst, kRacePointsSecond, kRacePointsThird, kRaceFinishBonus);
        break;
    case GM_PRACTICE:
        Utf16Format(mSummary, kLoadingWorldSummarySize, UiText[kPracticeText], name, p->mPracticesLeft);
        break;
    case GM_MULTI:
        Utf16Format(mSummary, kLoadingWorldSummarySize, UiText[kMultiText], name);
        break;
    }
}

int MenuLoadingWorld::BuildWorld()
{
    Game* game = Game::Instance();
    if (!game)
        return 0;
    // Any result other than 0 means failure; the world is then unloaded before the menu opens, so
    // no half-built track stays behind it.
    if (game->BuildTrackWorld() != 0)
    {
        // A track that cannot be built must not leave the player on a page that never ends.
        SlLog(SL_LOG_GENERAL, "MenuLoadingWorld: the track could not be built; back to the mode menu\n");
        game->UnloadWorld();
        GoToMenu(MenuForGameMode(game->mGameMode));
        return 1;
    }
    game->SpawnRacers();
    return 0;
}

int MenuLoadingWorld::Update(float dt, int timeMs)
{
    ++mFrames;
    // The equality test makes the build run once. After a failure the screen has been replaced, so
    // nothing more of this update may run.
    if (mFrames == kLoadingWorldBuildFrame && BuildWorld())
        return 0;
    Game* game = Game::Instance();
    int loaded = game && game->mWorld.mLoadFlag;
    // With a minimum of 4 the fifth update is the earliest that can open the intro, and only if
    // the fade has run out and the flag is set.
    if (mFrames > kLoadingWorldMinFrames && mFadeLeft == 0.0f && loaded)
    {
        if (!GoToMenu(kIntroMenu))
            SlLog(SL_LOG_GENERAL, "MenuLoadingWorld: the track is loaded, but \"%s\" could not be opened\n",
                  kIntroMenu);
        return 0;
    }
    if (mFrames > kLoadingWorldBuildFrame && !loaded)
    {
        // The wait counts from the update after the build. It only triggers a log line; the page
        // itself goes on waiting without a limit.
        mWaited += dt;
        if (mWaited > kLoadingWorldLongWait && !mWaitLogged)
        {
            mWaitLogged = 1;
            SlLog(SL_LOG_WARNING, "MenuLoadingWorld: still waiting for the track's load flag after %.0f s\n",
                  (double)mWaited);
        }
    }
    return Menu3Base::Update(dt, timeMs);
}

int MenuLoadingWorld::Render()
{
    Menu3Base::Render();
    Game* game = Game::Instance();
    ScrollLoadingStrip(mStrip, game ? game->ProgressTicks() : 0);
    return 1;
}
