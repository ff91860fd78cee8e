/*
 * Plays the attract movie under an overlay page with a prompt, and leaves for the title when the
 * movie ends or the player presses start or select.
 */
#include "MenuAttractor.h"

#include "MenuFocus.h"
#include "MenuKx.h"
#include "MenuPage.h"
#include "Movie.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr const char* kTitleMenu = "MenuSplashStart";
constexpr int kPressStartText = 14;
constexpr float kPromptX = 320.0f;
constexpr float kPromptY = 416.0f;
} // namespace

int MenuAttractor::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    SetName("Attractor");
    mMovie = MakeScreenMovie(node, kAttractVideo, kAttractVolume);
    BuildMenuPage(nullptr, nullptr, nullptr, kMenuOverlayImage, nullptr, nullptr, nullptr, node);
    EnableFocusHighlight(0);
    mPrompt =
        MakeButton(node, -1, UiText[kPressStartText], kPromptX, kPromptY, MenuFont14(), TEXT_ALIGN_CENTRE);
    SetFocusedControl(mPrompt);
    return 0;
}

int MenuAttractor::Update(float dt, int timeMs)
{
    // A movie that could not be made counts as finished, so the screen does not wait for ever.
    if (!mMovie || mMovie->IsFinished())
    {
        GoToMenu(kTitleMenu);
        return 0;
    }
    return Menu3Base::Update(dt, timeMs);
}

int MenuAttractor::OnInput(SlInputEvent* e)
{
    // This replaces the base OnInput, so neither mEnabled nor HandleEvent plays a part; other
    // events get 1 and go on to the controls.
    if (e->type != SL_MENUSTART && e->type != SL_MENUSELECT)
        return 1;
    GoToMenu(kTitleMenu);
    return 0;
}
