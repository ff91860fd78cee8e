/*
 * Lets the player choose a track for a free or split-screen race. The list is filled from the
 * game's track list, and each change of selection runs Refresh, which brings picture, lock, help
 * text and scroll marks into line. Activating an entry sets up the race if the track is open in
 * profile 0, else it bumps the lock and plays a sound. The selected position outlives the screen
 * in a file-wide variable, so the chooser reopens on it.
 */
#include "MenuQuickTrack.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "Profile.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TrackList.h"
#include "UiText.h"
#include "VertList.h"

namespace
{
constexpr const char* kMainMenu = "MenuMain";
constexpr const char* kMultiplayerMenu = "MenuMultiplayer";
constexpr const char* kRaceOptionsMenu = "MenuRaceOptions";
constexpr const char* kLockTexture = "\\Menu\\LockedIcon";
constexpr int kMultiTitleText = 212;
constexpr int kFreeTitleText = 213;
constexpr int kLockedText = 211;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr float kLockX = 480.0f, kLockY = 230.0f, kLockSize = 128.0f;

int gRememberedTrack = 0;

int IsMulti()
{
    Game* game = Game::Instance();
    return game && game->mGameMode == GM_MULTI;
}

} // namespace

int TrackIsOpen(const Profile* profile, const TrackInfo* track)
{
    // uuid is the index into the profile's records, so it is checked against their count before it
    // is used.
    if (!profile || !track || track->uuid < 0 || track->uuid >= kProfileTrackCount)
        return 0;
    return profile->mTrackOpen[track->uuid] != 0;
}

int MenuQuickTrack::RememberedTrack()
{
    return gRememberedTrack;
}

void MenuQuickTrack::ResetRememberedTrack()
{
    gRememberedTrack = 0;
}

int MenuQuickTrack::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    // No texture yet; Refresh supplies the thumbnail of the selected track.
    mRightImage = CreateRightImage(this, nullptr);
    mLock = MakePicture(node, "locked", kLockTexture, kLockX, kLockY, kLockSize, kLockSize, 1.0f, 1.0f);
    BuildMenuPage(UiText[IsMulti() ? kMultiTitleText : kFreeTitleText], kMenuLeftImage, nullptr,
                  kMenuOverlayImage, UiText[kBackText], nullptr, UiText[kSelectText], node);
    MakeList(node);
    MakeArcListMarks(node, &mUpMark, &mDownMark);
    // Needs the list, the marks and the help box, so it runs after all of them are made.
    Refresh();
    SetFocusedControl(mList);
    SetName("Quick Track Tester");
    mFadeTime = 0.0f;
    return 0;
}

void MenuQuickTrack::MakeList(Ent* node)
{
    mList = MakeArcList(node, kQuickTrackList);
    if (!mList)
        return;
    Game* game = Game::Instance();
    // Items go in by the order of the track list, because Refresh and ChooseSelected pass the
    // selected row straight to Find. Sorting or skipping entries here would make them pick the
    // wrong track.
    for (const TrackInfo* track = game ? game->mTracks.mHead : nullptr; track; track = track->next)
        mList->AddItem(track->name);
    mList->Start();
    mList->SetSelected(gRememberedTrack);
}

void MenuQuickTrack::Refresh()
{
    Game* game = Game::Instance();
    if (!mList || !game)
        return;
    // Kept on each refresh, so the position is remembered even when the player leaves without
    // choosing.
    gRememberedTrack = mList->mSelected;
    const TrackInfo* track = game->mTracks.Find(mList->mSelected);
    int open = TrackIsOpen(game->mProfiles[0], track);
    if (mRightImage)
    {
        mRightImage->SetTextureName(track ? track->thumb : "");
        mRightImage->Start();
        mRightImage->mColor = open ? kQuickTrackOpenColor : kQuickTrackLockedColor;
    }
    if (mLock)
        mLock->mVisible = !open;
    // track needs no check of its own: TrackIsOpen returns 0 for NULL, so open implies a track.
    SetHelpText(open ? track->descrip : UiText[kLockedText]);
    if (mUpMark)
        mUpMark->mVisible = mList->mFirst > 0;
    // More rows lie below when the last visible one is not the last of all: with first row 2 and 8
    // visible, 10 tracks hide the mark and 11 show it.
    if (mDownMark)
        mDownMark->mVisible = mList->mFirst + mList->mVisibleRows < mList->mCount;
}

int MenuQuickTrack::ChooseSelected()
{
    Game* game = Game::Instance();
    int index = mList ? mList->mSelected : -1;
    const TrackInfo* track = game ? game->mTracks.Find(index) : nullptr;
    // Without a game both arguments are NULL and the answer is 0, so game is valid inside this
    // branch.
    if (TrackIsOpen(game ? game->mProfiles[0] : nullptr, track))
    {
        int set = IsMulti() ? game->SetupMultiRace(index) : game->SetupFreeRace(index);
        // The setup calls return 0 on success; any other result falls through to the same bump and
        // sound as a locked track.
        if (set == 0)
        {
            GoToMenu(kRaceOptionsMenu);
            return 0;
        }
    }
    if (mLock)
        mLock->Bump();
    MenuPlaySound(MENU_SOUND_LOCKED);
    return 1;
}

int MenuQuickTrack::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(IsMulti() ? kMultiplayerMenu : kMainMenu);
        return 0;
    }
    if (e->type == SL_MENUCONTROL && e->a == kQuickTrackList && e->b == CTL_ACTIVATED)
        return ChooseSelected();
    if (e->type == SL_MENUCONTROL && e->a == kQuickTrackList && e->b == CTL_VALUE)
        Refresh();
    return 1;
}
