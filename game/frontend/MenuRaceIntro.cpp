/*
 * Shows a cycle of text pages while the race introduction runs, then starts the race. The game
 * mode picks a sequence of page kinds, ShowPage gives each its time and text, and Update counts
 * that time down and moves on, wrapping at the end marker. Select only sets the game's mIntroDone
 * flag; Update sees the flag and makes the change to the running game.
 */
#include "MenuRaceIntro.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "RacePause.h"
#include "RaceTime.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kIntroMusic = "Music\\Breakaway.mp3";
constexpr int kContinueText = 28;
constexpr int kErrorText = 53;
constexpr int kNoLapText = 163;
// Both tables are indexed by page kind, so their order has to match the enumeration.
constexpr int kPageTexts[INTRO_PAGE_KINDS] = {0, 218, 219, 220, 221, 222};
constexpr float kPageTimes[INTRO_PAGE_KINDS] = {0.6f, 5.0f, 10.0f, 5.0f, 5.0f, 5.0f};
constexpr float kBoxWidth = 400.0f;
constexpr int kTimeSize = 32;

// Lists of page kinds with the short kind 0 before each text page, closed by the end marker. The
// points sequence lasts 3 * 0.6 + 5 + 5 + 10 = 21.8 before it repeats.
constexpr int kPointsSequence[] = {0, 3, 0, 1, 0, 2, kRaceIntroSequenceEnd};
constexpr int kFreeSequence[] = {0, 1, 0, 2, kRaceIntroSequenceEnd};
constexpr int kPracticeSequence[] = {0, 4, 0, 2, kRaceIntroSequenceEnd};
constexpr int kMultiSequence[] = {0, 2, 0, 5, kRaceIntroSequenceEnd};
constexpr int kDefaultSequence[] = {0, kRaceIntroSequenceEnd};

const char16_t* Title(int gameMode)
{
    switch (gameMode)
    {
    case GM_POINTS:
        return UiText[214];
    case GM_PRACTICE:
        return UiText[215];
    case GM_FREE:
        return UiText[216];
    case GM_MULTI:
        return UiText[217];
    }
    return UiText[kErrorText];
}

// Profile 0's best lap on the track, or "-:--.--" without one.
void BestLapText(char16_t* out, const Profile* p, const TrackInfo* track)
{
    // 0 stands for no lap driven yet; a missing profile or track, or a uuid outside the records,
    // ends the same way.
    float lap = 0.0f;
    if (p && track && track->uuid >= 0 && track->uuid < kProfileTrackCount)
        lap = p->mBestLap[track->uuid];
    if (lap > 0.0f)
        RaceTimeFormat(out, kTimeSize, lap);
    else
        Utf16Format(out, kTimeSize, u"%s", UiText[kNoLapText]);
}
} // namespace

// Never returns NULL, and each sequence has at least one page before its end marker; Update relies
// on this when it wraps to index 0.
const int* MenuRaceIntro::PageSequence(int gameMode)
{
    switch (gameMode)
    {
    case GM_POINTS:
        return kPointsSequence;
    case GM_FREE:
        return kFreeSequence;
    case GM_PRACTICE:
        return kPracticeSequence;
    case GM_MULTI:
        return kMultiSequence;
    }
    return kDefaultSequence;
}

int MenuRaceIntro::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    int mode = game ? game->mGameMode : -1;
    mSequence = PageSequence(mode);
    BuildMenuPage(Title(mode), nullptr, nullptr, kMenuOverlayImage, nullptr, nullptr, UiText[kContinueText],
                  node);
    EnableFocusHighlight(0);
    // The box must exist before ShowPage, which writes the first text into it.
    mBox = MakeTextBox(node, u"", 320.0f, 240.0f, kBoxWidth, MenuFont14());
    if (mBox)
    {
        mBox->horizAlign = TEXT_ALIGN_CENTRE;
        mBox->vertAlign = TEXT_ALIGN_CENTRE;
        mBox->mBackdropMode = TEXTBOX_BACKDROP_NONE;
    }
    mText[0] = u'\0';
    mPageIndex = 0;
    ShowPage(mSequence[0]);
    SetFocusedControl(nullptr);
    SetName("RACEINTRO");
    PlayMenuMusic(kIntroMusic);
    if (game)
    {
        game->StartRaceIntro();
        game->mWorld.FadeInViews();
    }
    return 0;
}

void MenuRaceIntro::FormatPage(int kind)
{
    Game* game = Game::Instance();
    const TrackInfo* track = game ? game->mTrack : nullptr;
    const Profile* p = game ? game->mProfiles[0] : nullptr;
    // Without a game or a profile 0 the text is left as it was.
    if (!game || !p)
        return;
    const char16_t* name = track ? track->name : u"";
    // The arguments below have to match the placeholders of each UI text in number, type and
    // order, which the compiler cannot check.
    const char16_t* format = UiText[kPageTexts[kind]];
    char16_t best[kTimeSize];
    BestLapText(best, p, track);
    switch (kind)
    {
    case INTRO_PAGE_FACTS:
        // Grid slots count from 0, so 1 is added for display.
        Utf16Format(mText, kRaceIntroTextSize, format, name, game->mNumLaps, game->mNumRacers,
                    game->mRacers[0].gridSlot + 1, best);
        break;
    case INTRO_PAGE_DESCRIPTION:
        Utf16Format(mText, kRaceIntroTextSize, format, name, track ? track->descrip : u"");
        break;
    case INTRO_PAGE_POINTS:
        // The last value is what the profile still lacks to reach the season step.
        Utf16Format(mText, kRaceIntroTextSize, format, kRacePointsFirst, kRacePointsSecond, kRacePointsThird,
                    kRaceFinishBonus, kRaceSeasonStep - p->mTrackPoints);
        break;
    case INTRO_PAGE_PRACTICE:
        Utf16Format(mText, kRaceIntroTextSize, format, name, p->mPracticesLeft, best);
        break;
    case INTRO_PAGE_MULTI:
        Utf16Format(mText, kRaceIntroTextSize, format, name, game->mNumLaps, game->mNumRacers);
        break;
    }
}

void MenuRaceIntro::ShowPage(int kind)
{
    // kind indexes both tables, so a value outside them becomes a pause.
    if (kind < 0 || kind >= INTRO_PAGE_KINDS)
        kind = INTRO_PAGE_PAUSE;
    mPageTimeLeft = kPageTimes[kind];
    if (kind == INTRO_PAGE_PAUSE)
    {
        mText[0] = u'\0';
        return;
    }
    FormatPage(kind);
    if (mBox)
        mBox->SetBoxText(mText);
}

int MenuRaceIntro::Update(float dt, int timeMs)
{
    Game* game = Game::Instance();
    // Waits until the screen is enabled, so a flag set earlier takes effect on the first enabled
    // update.
    if (mEnabled && game && game->mIntroDone)
    {
        GoToMenu(kGameRunningMenu);
        game->StartRace();
        game->mWorld.FadeInViews();
        // Returns at once, so no further page is shown and the base update is skipped for a screen
        // that has just been left.
        return 0;
    }
    mPageTimeLeft -= dt;
    // At most one page is passed per update, and time overrun is dropped: with 0.1 left and a step
    // of 0.3, the next page still gets its full time.
    if (mPageTimeLeft <= 0.0f)
    {
        ++mPageIndex;
        if (mSequence[mPageIndex] == kRaceIntroSequenceEnd)
            mPageIndex = 0;
        ShowPage(mSequence[mPageIndex]);
    }
    return Menu3Base::Update(dt, timeMs);
}

// The return value is 1 whatever the base class returns.
int MenuRaceIntro::Render()
{
    Menu3Base::Render();
    return 1;
}

int MenuRaceIntro::HandleEvent(SlInputEvent* e)
{
    Game* game = Game::Instance();
    if (e->type == SL_MENUSELECT && game)
        game->mIntroDone = 1;
    return 1;
}
