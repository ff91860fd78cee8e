/*
 * Shows one status line while a timer runs down, then saves and moves on. OnCreate picks the line
 * by whether saving is enabled, and Update does the save and the change of screen together on the
 * frame the timer runs out.
 */
#include "MenuSaveProfile.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "UiText.h"
#include "Utf16Format.h"

#include <cstring>

namespace
{
constexpr int kTitleText = 228;
constexpr int kSavingText = 229;
constexpr int kNotSavingText = 230;
constexpr float kStatusX = 80.0f;
constexpr float kStatusY = 240.0f;

Profile* FirstProfile(Game* game)
{
    return game ? game->mProfiles[0] : nullptr;
}
} // namespace

int MenuSaveProfile::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mTimeLeft = kSaveProfileSeconds;
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, nullptr, nullptr,
                  nullptr, node);
    EnableFocusHighlight(0);
    Game* game = Game::Instance();
    const Profile* p = FirstProfile(game);
    // The saving text is itself the format and takes the profile's name, or an empty one without a
    // profile. The other text goes in through "%s", so a percent sign in it would be printed as it
    // is.
    if (game && game->IsSavingEnabled())
        Utf16Format(mStatus, kSaveProfileStatusSize, UiText[kSavingText], p ? p->mName : u"");
    else
        Utf16Format(mStatus, kSaveProfileStatusSize, u"%s", UiText[kNotSavingText]);
    if (StaticText* status = MakeText(node, mStatus, kStatusX, kStatusY, MenuFont14(), TEXT_ALIGN_LEFT))
        status->vertAlign = TEXT_ALIGN_CENTRE;
    SetFocusedControl(nullptr);
    SetName("SaveProfile");
    return 0;
}

int MenuSaveProfile::Update(float dt, int timeMs)
{
    // With dt at 0.4 the time goes 0.6, 0.2, -0.2, so the third call saves and leaves. That call
    // skips the base update.
    mTimeLeft -= dt;
    if (mTimeLeft > 0.0f)
        return Menu3Base::Update(dt, timeMs);
    Game* game = Game::Instance();
    Profile* p = FirstProfile(game);
    if (game && game->IsSavingEnabled() && p)
        p->SaveOrTell();
    // An empty next name would leave no screen at all.
    GoToMenu(mNextMenu[0] ? mNextMenu : kSaveProfileFallbackMenu);
    return 0;
}
