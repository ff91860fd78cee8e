/*
 * Asks a Yes or No question before a typed profile name replaces an existing one. The name comes
 * from the shared keyboard state, and the answer goes back into that state as checkExisting before
 * the next menu opens.
 */
#include "MenuProfileExists.h"

#include "MenuFocus.h"
#include "MenuPage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "VKeyboardState.h"

namespace
{
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kYesText = 18;
constexpr int kNoText = 19;
constexpr int kQuestionSize = 512;
constexpr const char16_t* kHelp =
    u"Select Yes to delete the old profile and create a new one.  Select No to entere a new profile name.";
constexpr const char16_t* kQuestion =
    u"A profile with the name \"%s\" already exists. Do you wish to overwrite it? "
    u"All saved progress will be lost.";
} // namespace

int MenuProfileExists::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    // The right picture is made here, which is why BuildMenuPage gets NULL for it.
    CreateRightImage(this, kPortraitPicture);
    BuildMenuPage(u"WARNING", kMenuLeftImage, nullptr, kMenuOverlayImage, UiText[kBackText], nullptr,
                  UiText[kSelectText], node);
    SetHelpText(kHelp);
    char16_t question[kQuestionSize];
    Utf16Format(question, kQuestionSize, kQuestion, VKeyboardGetState()->text);
    MakeTextBox(node, question, 80, 128, 240, MenuFont14());
    TextButton* no =
        MakeButton(node, PROFILE_EXISTS_NO, UiText[kNoText], 200, 290, MenuFont14(), TEXT_ALIGN_CENTRE);
    TextButton* yes =
        MakeButton(node, PROFILE_EXISTS_YES, UiText[kYesText], 200, 320, MenuFont14(), TEXT_ALIGN_CENTRE);
    LinkPair(yes, no);
    // The focus starts on No, so accepting at once deletes nothing.
    SetFocusedControl(no);
    SetName("PROFILEEXISTS");
    return 0;
}

int MenuProfileExists::OnInput(SlInputEvent* e)
{
    // b must be 0: a focus event of the same button carries 1 there and must not count as an
    // answer.
    int yes = e->type == SL_MENUCONTROL && e->b == 0 && e->a == PROFILE_EXISTS_YES;
    int no = (e->type == SL_MENUCONTROL && e->b == 0 && e->a == PROFILE_EXISTS_NO) || e->type == SL_MENUBACK;
    if (!yes && !no)
        return 1;
    // Yes drops the name check and goes on with the name still held by the keyboard state; No, or
    // back, restores the check for the next name.
    VKeyboardGetState()->checkExisting = yes ? 0 : 1;
    GoToMenu(yes ? "MenuNewProfile" : "MenuChooseProfile");
    return 0;
}
