/*
 * Greets the player on a page without focusable controls and turns a start or select event into
 * the opening of the name keyboard. The way there is a free function, so other screens can create
 * a profile under the same free-space check.
 */
#include "MenuFirstProfile.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "SaveStorage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 151;
constexpr int kSelectText = 37;
constexpr int kHelpText = 150;
constexpr int kGreetingText = 149;
constexpr int kMinFreeSpace = 5;
} // namespace

void OpenKeyboardForNewProfile(bool fromTitle)
{
    // A free space of 5 is still refused and 6 is the least that passes. The check comes before
    // saving is enabled, so a refusal leaves that setting as it was.
    if (SaveFreeSpace(0) <= kMinFreeSpace)
    {
        GoToMenu("MenuNoSaveSpace");
        return;
    }
    if (Game* game = Game::Instance())
        game->SetSavingEnabled(1);
    OpenNameKeyboard(fromTitle);
}

int MenuFirstProfile::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    CreateRightImage(this, kPortraitPicture);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, nullptr, nullptr,
                  UiText[kSelectText], node);
    EnableFocusHighlight(0);
    SetHelpText(UiText[kHelpText]);
    if (StaticText* greeting = MakeControl<StaticText>(node))
    {
        greeting->mId = 1;
        greeting->SetPosXY(50, 125);
        greeting->horizAlign = TEXT_ALIGN_LEFT;
        greeting->height = 0.16f;
        greeting->SetFont(MenuFont14());
        // The control is given a pointer to the text, so the UiText entry has to stay valid as
        // long as the greeting is shown.
        greeting->mTextPointer = UiText[kGreetingText];
    }
    SetFocusedControl(nullptr);
    SetName("CHOOSE PROFILE");
    return 0;
}

int MenuFirstProfile::OnInput(SlInputEvent* e)
{
    if (e->type != SL_MENUSTART && e->type != SL_MENUSELECT)
        return 1;
    OpenKeyboardForNewProfile(true);
    return 0;
}
