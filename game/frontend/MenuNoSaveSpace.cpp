/*
 * Tells the player how much storage a new profile lacks and offers a way on without saving. The
 * shortfall is worked out once in OnCreate, so the number shown does not follow later changes on
 * the disk. Going on switches saving off for the game and opens the keyboard for a name.
 */
#include "MenuNoSaveSpace.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "SaveStorage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr int kTitleText = 194;
constexpr int kSelectText = 37;
constexpr int kHelpText = 192;
constexpr int kMessageText = 193;
constexpr int kFreeText = 195;
constexpr int kContinueText = 196;
constexpr int kMessageSize = 512;
} // namespace

int MenuNoSaveSpace::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mFreeSpace = SaveFreeSpace(0);
    CreateRightImage(this, kPortraitPicture);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, nullptr, nullptr,
                  UiText[kSelectText], node);
    SetHelpText(UiText[kHelpText]);
    char16_t message[kMessageSize];
    // The blocks a new profile needs beyond what the file system has free; never fewer than none.
    Utf16Format(message, kMessageSize, UiText[kMessageText], SaveBlocksToFree(0, kProfileFileSize));
    if (StaticTextBox* box = MakeTextBox(node, message, 200, 200, 220, MenuFont14()))
    {
        box->horizAlign = TEXT_ALIGN_CENTRE;
        box->vertAlign = TEXT_ALIGN_CENTRE;
    }
    TextButton* more =
        MakeButton(node, NO_SAVE_SPACE_FREE, UiText[kFreeText], 200, 290, MenuFont14(), TEXT_ALIGN_CENTRE);
    TextButton* go = MakeButton(node, NO_SAVE_SPACE_CONTINUE, UiText[kContinueText], 200, 260, MenuFont14(),
                                TEXT_ALIGN_CENTRE);
    // The pair is linked in screen order: the continue button at y 260 stands above the other at
    // 290, although it is made second.
    LinkPair(go, more);
    SetFocusedControl(go);
    SetName("NOSPACE");
    return 0;
}

int MenuNoSaveSpace::OnInput(SlInputEvent* e)
{
    if (e->type != SL_MENUCONTROL || e->b != 0)
        return 1;
    if (e->a == NO_SAVE_SPACE_CONTINUE)
    {
        // Saving has to be off before a name is entered. MenuNewProfile then shows its not-saving
        // status and skips the save; with saving still on, a failed save would lead straight back
        // to this screen.
        if (Game* game = Game::Instance())
            game->SetSavingEnabled(0);
        OpenNameKeyboard(true);
        return 0;
    }
    return e->a == NO_SAVE_SPACE_FREE ? 0 : 1;
}
