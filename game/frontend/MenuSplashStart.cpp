/*
 * Waits on the title picture for a key or for the idle time to run out. OnCreate also resets state
 * left from earlier play: the remembered track and the player names. OnInput then branches on
 * whether a saved profile exists, and Update leads to the attract menu if nothing was pressed.
 */
#include "MenuSplashStart.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuQuickTrack.h"
#include "SaveStorage.h"
#include "ScreenParts.h"
#include "SlController.h"
#include "SlInput.h"
#include "StaticGraphic.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

#include <cstring>

namespace
{
constexpr const char* kAttractMenu = "MenuAttractor";
constexpr const char* kChooseMenu = "MenuChooseProfile";
constexpr const char* kFirstMenu = "MenuFirstProfile";
constexpr const char* kMainMenu = "MenuMain";
constexpr int kPressAnyKeyText = 60;

// strncpy writes no terminator when the source fills the buffer, so the last byte is set by hand.
// Longer names are cut to kMenuClassNameSize - 1 characters.
void CopyName(char* dst, const char* src)
{
    strncpy(dst, src, kMenuClassNameSize - 1);
    dst[kMenuClassNameSize - 1] = '\0';
}

// One call to Next is enough, as only the existence of a container matters and not how many there
// are.
int HasSavedProfile()
{
    SaveContainerEnum containers;
    return containers.Next();
}

void StampConnectedPads()
{
    for (int pad = 0; pad < kGamePads; ++pad)
        if (SlControllerIsConnected(pad))
            SlControllerStamp(pad);
}
} // namespace

int MenuSplashStart::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mBackground = MakeTitlePicture(node);
    mPrompt = MakeButton(node, -1, UiText[kPressAnyKeyText], 320, 400, MenuFont14(), TEXT_ALIGN_CENTRE);
    if (mPrompt)
        mPrompt->vertAlign = TEXT_ALIGN_CENTRE;
    SetFocusedControl(mPrompt);
    SetName("PublisherTitle");
    mTimeLeft = kSplashIdleSeconds;
    PlayMenuMusic(kMenuMusic);
    MenuQuickTrack::ResetRememberedTrack();
    if (Game* game = Game::Instance())
        game->ResetPlayerNames();
    return 0;
}

int MenuSplashStart::Update(float dt, int timeMs)
{
    // The idle time stands still while the screen is disabled; the base update runs on.
    if (mEnabled)
    {
        mTimeLeft -= dt;
        if (mTimeLeft < 0.0f)
        {
            GoToMenu(kAttractMenu);
            return 0;
        }
    }
    return Menu3Base::Update(dt, timeMs);
}

int MenuSplashStart::OnInput(SlInputEvent* e)
{
    if (e->type != SL_KEYDOWN && e->type != SL_MENUSTART && e->type != SL_MENUSELECT)
        return 1;
    if (HasSavedProfile())
    {
        // The names are written onto the screen GoToMenu returns, so they can only be set after
        // the call, and only if a screen came back.
        if (Menu3Base* choose = GoToMenu(kChooseMenu))
        {
            CopyName(choose->mNextMenu, kMainMenu);
            CopyName(choose->mBackMenu, kClassName);
        }
    }
    else
        GoToMenu(kFirstMenu);
    StampConnectedPads();
    return 0;
}
