/*
 * Shows a message and waits for the player to return to the profile choice. The page has no
 * control that could be activated, so OnInput listens for the start and select events themselves.
 */
#include "MenuNoSaveSlots.h"

#include "MenuFocus.h"
#include "MenuPage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 258;
constexpr int kContinueText = 28;
constexpr int kHelpText = 150;
constexpr int kMessageText = 259;
} // namespace

int MenuNoSaveSlots::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    CreateRightImage(this, kPortraitPicture);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, nullptr, nullptr,
                  UiText[kContinueText], node);
    EnableFocusHighlight(0);
    SetHelpText(UiText[kHelpText]);
    if (StaticTextBox* box = MakeTextBox(node, UiText[kMessageText], 80, 240, 220, MenuFont14()))
    {
        box->horizAlign = TEXT_ALIGN_LEFT;
        box->vertAlign = TEXT_ALIGN_CENTRE;
    }
    SetFocusedControl(nullptr);
    SetName("CHOOSE PROFILE");
    return 0;
}

int MenuNoSaveSlots::OnInput(SlInputEvent* e)
{
    // Every other event, back included, is answered with 1 and leaves the screen open, so start
    // and select are the only ways on from here.
    if (e->type != SL_MENUSTART && e->type != SL_MENUSELECT)
        return 1;
    GoToMenu("MenuChooseProfile");
    return 0;
}
