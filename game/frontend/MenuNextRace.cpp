/*
 * Offers the profile's next race as a points race or a practice run, then opens the tractor set-up
 * that leads on to loading. OnCreate looks the track up and only notes a failure in mNoTrack;
 * Update does the leaving. A choice is first passed to the game's own race set-up, and a nonzero
 * result there takes the same way out.
 */
#include "MenuNextRace.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuTractorSetup.h"
#include "Profile.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "SlLog.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kCircuitMenu = "MenuCircuit";
constexpr const char* kSeasonOverMenu = "MenuSeasonOver";
constexpr const char* kLoadingMenu = "MenuLoadingWorld";
constexpr int kTitleText = 21;
constexpr int kBackText = 3;
constexpr int kRaceText = 5;
constexpr int kPointsHelpText = 188;
constexpr int kPracticeHelpText = 189;
constexpr float kFirstY = 165.0f;
} // namespace

int MenuNextRace::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    // The lookup runs only with both a game and a profile. Otherwise the track stays null, and the
    // code below builds the page with an empty name and no thumbnail.
    const TrackInfo* track = game && mProfile ? game->mTracks.Find(mProfile->mNextRace) : nullptr;
    mNoTrack = track == nullptr;
    CreateRightImage(this, track ? track->thumb : nullptr);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, UiText[kBackText], nullptr,
                  UiText[kRaceText], node);
    const char16_t* name = track ? track->name : u"";
    // The points still missing from a season step; without a profile the whole step counts as
    // missing.
    int needed = kRaceSeasonStep - (mProfile ? mProfile->mTrackPoints : 0);
    // Both help texts are formatted into members, so the strings given to the buttons last as long
    // as the screen.
    Utf16Format(mPointsHelp, kNextRaceHelpSize, UiText[kPointsHelpText], name, needed);
    TextButton* points = MakeButton(node, NEXT_RACE_POINTS, u"Points Race", MenuArcX(kFirstY), kFirstY,
                                    MenuFont22(), TEXT_ALIGN_RIGHT);
    if (points)
        points->mHelpText = mPointsHelp;
    int runsLeft = mProfile ? mProfile->mPracticesLeft : 0;
    // At 0 runs left no practice button is made, and the points button stands alone without links.
    if (runsLeft != 0)
    {
        Utf16Format(mPracticeHelp, kNextRaceHelpSize, UiText[kPracticeHelpText], name, runsLeft);
        float y = kFirstY + MenuLineAdvance(MenuFont22());
        TextButton* practice = MakeButton(node, NEXT_RACE_PRACTICE, u"Practice Run", MenuArcX(y), y,
                                          MenuFont22(), TEXT_ALIGN_RIGHT);
        if (practice)
            practice->mHelpText = mPracticeHelp;
        LinkPair(points, practice);
    }
    SetFocusedControl(points);
    SetName("NEXT RACE");
    return 0;
}

// A season that is over, or a next race past the track list (a damaged profile, or the screen opened by
// name), has no race to offer.
void MenuNextRace::LeaveWithoutTrack()
{
    // A missing profile is treated like a finished season and logged as -1. Any other race number
    // without a track leads back to the circuit screen.
    int over = !mProfile || mProfile->mNextRace == kProfileSeasonOver;
    SlLog(SL_LOG_GENERAL, "MenuNextRace: the next race (%d) names no track\n",
          mProfile ? mProfile->mNextRace : -1);
    GoToMenu(over ? kSeasonOverMenu : kCircuitMenu);
}

int MenuNextRace::Update(float dt, int timeMs)
{
    // Leaving waits until the screen is enabled, not done from inside OnCreate. The flag is
    // cleared first, so later updates do not ask for the change again.
    if (mNoTrack && mEnabled)
    {
        mNoTrack = 0;
        LeaveWithoutTrack();
        return 0;
    }
    return Menu3Base::Update(dt, timeMs);
}

int MenuNextRace::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kCircuitMenu);
        return 0;
    }
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED &&
        (e->a == NEXT_RACE_POINTS || e->a == NEXT_RACE_PRACTICE))
    {
        Game* game = Game::Instance();
        // Having no game gives -1, which joins the failure path; only a result of 0 goes on to the
        // set-up.
        int set = !game ? -1 : e->a == NEXT_RACE_POINTS ? game->SetupPointsRace() : game->SetupPracticeRace();
        if (set != 0)
            LeaveWithoutTrack();
        else
            MenuOpenTractorSetup(0, kClassName, kLoadingMenu);
        return 0;
    }
    HelpFollowsFocus(this, e);
    return 1;
}
