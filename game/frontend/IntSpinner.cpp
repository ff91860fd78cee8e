/*
 * Steps an integer round a closed range and posts CTL_VALUE after each step. Left and right step
 * at once, while accept steps up on its release.
 */
#include "IntSpinner.h"

#include "MenuSound.h"
#include "SlInput.h"
#include "TextFont.h"

#include <cstdio>

void IntSpinner::Increment()
{
    // With a range of 1 to 10, a step from 10 makes 11, which is over the maximum, so the value
    // becomes 1.
    if (++mValue > mMaximum)
        mValue = mMinimum;
    MenuPlaySound(MENU_SOUND_PRESS);
    Post(CTL_VALUE);
}

void IntSpinner::Decrement()
{
    // In the same range, a step from 1 makes 0 and the value becomes 10.
    if (--mValue < mMinimum)
        mValue = mMaximum;
    MenuPlaySound(MENU_SOUND_PRESS);
    Post(CTL_VALUE);
}

int IntSpinner::Update(float dt, int)
{
    AdvancePulse(dt);
    return 1;
}

int IntSpinner::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    if (!font)
        return 0;
    font->color = StateColor(1);
    font->DrawTextNarrow(mPos.x, mPos.y, mName);
    // The longest int, -2147483648, needs 12 bytes with its terminator.
    char value[16];
    snprintf(value, sizeof(value), "%d", mValue);
    font->DrawTextNarrow(mPos.x + mValueOffset, mPos.y, value);
    return 1;
}

void IntSpinner::Focus()
{
    Ctl3Base::Focus();
    if (mFont)
        UnderlineText(mPos.x, mPos.y, TextWidth(mText));
}

int IntSpinner::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MOUSEMOVE || e->type == SL_KEYDOWN || e->type == SL_PADSTATE || !HasFocus())
        return 1;
    switch (e->type)
    {
    case SL_MENUUP:
    case SL_MENUDOWN:
        Navigate(e);
        break;
    case SL_MENULEFT:
        Decrement();
        break;
    case SL_MENURIGHT:
        Increment();
        break;
    case SL_MENUSELECT:
        mState = CTL_PRESSED;
        break;
    case SL_MENUSELECTUP:
        Increment();
        mState = CTL_FOCUSED;
        break;
    }
    // Reached by every event that passes the first test, including types the switch does not name.
    Neutralise(e);
    return 0;
}
