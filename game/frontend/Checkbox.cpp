/*
 * Draws a ticked or empty box with a label and turns menu input into toggles. Select only marks
 * the control as pressed; the flip happens on release, and only if the press was seen here. Left
 * and right follow a link if there is one and toggle otherwise.
 */
#include "Checkbox.h"

#include "MenuDraw.h"
#include "MenuSound.h"
#include "SlController.h"
#include "SlInput.h"
#include "TextFont.h"

int Checkbox::Update(float dt, int)
{
    AdvancePulse(dt);
    return 1;
}

int Checkbox::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    // Covers both a hidden control and one without a font.
    if (!font)
        return 0;
    font->color = MenuScaleAlpha(StateColor(1), ScreenAlpha());
    font->Begin();
    font->DrawText(mPos.x, mPos.y, u"O");
    // Drawn at the same position as the "O", so the tick lies over the box.
    if (mTicked)
        font->DrawText(mPos.x, mPos.y, u"X");
    font->DrawText(mPos.x + mLabelGap, mPos.y, mText);
    font->End();
    return 1;
}

void Checkbox::Focus()
{
    Ctl3Base::Focus();
    if (mFont)
        UnderlineText(mPos.x, mPos.y, TextWidth(u"O"));
}

void Checkbox::SetFont(TextFont* font)
{
    // The base must store the font first, because TextWidth measures with mFont.
    Ctl3Base::SetFont(font);
    if (font)
        mLabelGap = TextWidth(u"  ");
}

void Checkbox::Toggle()
{
    mTicked = !mTicked;
    Post(CTL_ACTIVATED);
    MenuPlaySound(MENU_SOUND_PRESS);
    MenuRumbleRelease();
}

// Returns 1 when the event concerned the hot buttons, with *answer set to OnInput's result. All
// bits of the mask must change in the same event.
int Checkbox::PadInput(SlInputEvent* e, int* answer)
{
    const SlController* pad = reinterpret_cast<const SlController*>(e->a);
    if (e->b != 0 || !mHotPadMask || !pad)
        return 0;
    if ((pad->pressed & mHotPadMask) == mHotPadMask)
        mState = CTL_PRESSED;
    else if ((pad->released & mHotPadMask) == mHotPadMask)
    {
        if (mState == CTL_PRESSED)
        {
            mState = CTL_FOCUSED;
            Post(CTL_ACTIVATED);
        }
    }
    else
        return 0;
    *answer = 0;
    return 1;
}

int Checkbox::OnInput(SlInputEvent* e)
{
    int answer = 1;
    // These pass through untouched even when the control has focus.
    if (e->type == SL_MOUSEMOVE || e->type == SL_KEYDOWN)
        return 1;
    if (e->type == SL_PADSTATE && PadInput(e, &answer))
        return answer;
    if (!HasFocus())
        return 1;
    switch (e->type)
    {
    case SL_MENUUP:
    case SL_MENUDOWN:
        Navigate(e);
        break;
    case SL_MENULEFT:
    case SL_MENURIGHT:
        if (mLinks[e->type == SL_MENULEFT ? CTL_LINK_LEFT : CTL_LINK_RIGHT])
            Navigate(e);
        else
            Toggle();
        break;
    case SL_MENUSELECT:
        mState = CTL_PRESSED;
        MenuRumblePress();
        break;
    case SL_MENUSELECTUP:
        if (mState == CTL_PRESSED)
        {
            mState = CTL_FOCUSED;
            Toggle();
        }
        break;
    }
    // With focus, whatever reaches this point is used up, including event types the switch doesn't
    // list.
    Neutralise(e);
    return 0;
}
