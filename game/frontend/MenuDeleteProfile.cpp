/*
 * Puts a yes/no question on a page and acts on the button that comes back in e->a. No and the back
 * event return to the profile list without touching the storage. Yes deletes the container named
 * by MenuDeleteTarget, detaches that profile, and then lets what is left in the storage decide the
 * next screen.
 */
#include "MenuDeleteProfile.h"

#include "MenuChooseProfile.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "SaveStorage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "SlLog.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr const char* kChooseMenu = "MenuChooseProfile";
constexpr const char* kFirstMenu = "MenuFirstProfile";
constexpr int kTitleText = 12;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kHelpText = 123;
constexpr int kQuestionText = 20;
constexpr int kYesText = 18;
constexpr int kNoText = 19;

void DeleteTarget()
{
    // The name check stands first in the condition, so a refused name never reaches
    // SaveContainerDelete.
    const char16_t* name = MenuDeleteTarget();
    // The storage refuses names that are not a plain folder under the save folder.
    if (!SaveNameIsSafe(name) || SaveContainerDelete(0, name) != 0)
        SlLog(SL_LOG_GENERAL, "MenuDeleteProfile: the profile could not be deleted\n");
    MenuDetachDeletedProfile(name);
    // The enumeration is made after the deletion, so the deleted container is not counted. One
    // successful Next is enough to know that the list still has something to show; otherwise the
    // first-profile screen opens.
    SaveContainerEnum rest;
    GoToMenu(rest.Next() ? kChooseMenu : kFirstMenu);
}
} // namespace

int MenuDeleteProfile::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    CreateRightImage(this, kPortraitPicture);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, nullptr, kMenuOverlayImage, UiText[kBackText], nullptr,
                  UiText[kSelectText], node);
    SetHelpText(UiText[kHelpText]);
    MakeText(node, UiText[kQuestionText], 200, 160, MenuFont14(), TEXT_ALIGN_CENTRE);
    TextButton* no =
        MakeButton(node, DELETE_PROFILE_NO, UiText[kNoText], 200, 260, MenuFont14(), TEXT_ALIGN_CENTRE);
    TextButton* yes =
        MakeButton(node, DELETE_PROFILE_YES, UiText[kYesText], 200, 290, MenuFont14(), TEXT_ALIGN_CENTRE);
    LinkPair(yes, no);
    // The focus starts on No, so deleting takes a deliberate move to the other button.
    SetFocusedControl(no);
    SetName("CHOOSE PROFILE");
    return 0;
}

int MenuDeleteProfile::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kChooseMenu);
        return 0;
    }
    // Events that are not acted on return 1, handled ones 0.
    if (e->type != SL_MENUCONTROL || e->b != 0)
        return 1;
    if (e->a == DELETE_PROFILE_YES)
    {
        DeleteTarget();
        return 0;
    }
    if (e->a == DELETE_PROFILE_NO)
    {
        GoToMenu(kChooseMenu);
        return 0;
    }
    return 1;
}
