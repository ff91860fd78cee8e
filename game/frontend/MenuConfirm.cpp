/*
 * Asks a yes or no question and turns the answer into a menu change. OnCreate draws a frame, two
 * lines of text and the two choices through small helpers; OnInput maps Yes to mNextMenu and No to
 * mBackMenu.
 */
#include "MenuConfirm.h"

#include "Frame.h"
#include "MenuFocus.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TextButton.h"

namespace
{
constexpr uint32_t kFrameColor = 0xFFFFFFFF;
constexpr uint32_t kTextColor = 0xFF00FFFF;
constexpr float kFrameWidth = 1.0f;
constexpr float kFrameHeight = 1.4f;
constexpr float kTextY = 0.68f;
constexpr float kYesY = 0.5f;
constexpr float kNoY = 0.4f;
constexpr float kHeight = 0.1f;

void MakeLine(Ent* node, const char16_t* text, const char* name)
{
    if (StaticText* line = MakeText(node, text, 0.0f, kTextY, MenuFont14(), TEXT_ALIGN_CENTRE))
    {
        line->SetName(name);
        line->height = kHeight;
        line->SetColor(kTextColor);
    }
}

// Can return null when the button could not be made, so the caller tests it before linking.
TextButton* MakeChoice(Ent* node, int id, const char16_t* text, float y)
{
    TextButton* button = MakeButton(node, id, text, 0.0f, y, MenuFont14(), TEXT_ALIGN_CENTRE);
    if (button)
        button->height = kHeight;
    return button;
}
} // namespace

int MenuConfirm::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    if (Frame* frame = MakeControl<Frame>(node, "Frame"))
    {
        frame->SetPosXY(0.0f, 0.0f);
        frame->width = kFrameWidth;
        frame->height = kFrameHeight;
        frame->mColor = kFrameColor;
        frame->Start();
    }
    MakeLine(node, u"CONFIRM SELECTION", "CONFIRM SELECTION");
    MakeLine(node, u"Are you sure?", "Are you sure?");
    TextButton* yes = MakeChoice(node, CONFIRM_YES, u"Yes", kYesY);
    TextButton* no = MakeChoice(node, CONFIRM_NO, u"No", kNoY);
    // With just two buttons, all four directions lead to the other one. The focus starts on No, so
    // an immediate accept does not confirm.
    if (yes)
        yes->SetLinks(no, no, no, no);
    if (no)
        no->SetLinks(yes, yes, yes, yes);
    SetFocusedControl(no);
    SetName("Confirm Menu");
    return 0;
}

int MenuConfirm::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUCONTROL && e->b == 0)
    {
        if (e->a == CONFIRM_YES)
            GoToMenu(mNextMenu);
        else if (e->a == CONFIRM_NO)
            GoToMenu(mBackMenu);
    }
    // Returns 0 for events it did not act on as well.
    return 0;
}
