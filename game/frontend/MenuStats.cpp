/*
 * Formats the profile's season figures into a buffer owned by the screen and shows them as one
 * text. StatsText does the formatting apart from the screen, from a profile and a track list,
 * either of which may be null. The page has nothing to focus, so OnInput mainly waits for back.
 */
#include "MenuStats.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kCircuitMenu = "MenuCircuit";
constexpr int kTitleText = 233;
constexpr int kBackText = 3;
constexpr int kCompleteText = 234;
constexpr int kNextRaceText = 235;
constexpr float kTextX = 80.0f, kTextY = 128.0f;
} // namespace

void StatsText(const Profile* profile, const TrackList* tracks, char16_t* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Emptied first, so a missing profile leaves a valid empty string.
    out[0] = u'\0';
    if (!profile)
        return;
    // Profile.dat is only checked for its size and version, so its next race may lie beyond the list.
    const TrackInfo* next =
        tracks && profile->mNextRace != kProfileSeasonOver ? tracks->Find(profile->mNextRace) : nullptr;
    // The two texts take different arguments: only the first has a track name, between the
    // profile's name and the points. Each text's placeholders must match its list in order and
    // type.
    if (next)
        Utf16Format(out, size, UiText[kNextRaceText], profile->mName, next->name, profile->mSeasonPoints,
                    profile->mBragsTotal, profile->mBragsLeft);
    else
        Utf16Format(out, size, UiText[kCompleteText], profile->mName, profile->mSeasonPoints,
                    profile->mBragsTotal, profile->mBragsLeft);
}

int MenuStats::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, nullptr, node);
    EnableFocusHighlight(0);
    StatsText(mProfile, game ? &game->mTracks : nullptr, mText, kStatsTextSize);
    // The control is made empty and then pointed at mText, which has to stay alive as long as the
    // control reads from it. Being a member, the buffer outlasts OnCreate.
    StaticText* text = MakeText(node, u"", kTextX, kTextY, MenuFont14(), TEXT_ALIGN_LEFT);
    if (text)
        text->mTextPointer = mText;
    SetFocusedControl(nullptr);
    SetName("STATS");
    return 0;
}

int MenuStats::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kCircuitMenu);
        return 0;
    }
    HelpFollowsFocus(this, e);
    return 1;
}
