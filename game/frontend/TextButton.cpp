/*
 * Turns accept, hot key and hot pad input into presses of a text button, and draws the text
 * shifted while pressed. OnInput tries the hot inputs before it asks for focus, so they work on an
 * unfocused button.
 */
#include "TextButton.h"

#include "MenuDraw.h"
#include "MenuSound.h"
#include "SlInput.h"
#include "TextFont.h"

int TextButton::Destroy()
{
    // A button destroyed while pressed will not see its release, so the rumble is let go here.
    if (mState == CTL_PRESSED)
        MenuRumbleRelease();
    return Ctl3Base::Destroy();
}

int TextButton::Update(float dt, int timeMs)
{
    Ctl3Base::Update(dt, timeMs);
    AdvancePulse(dt);
    return 1;
}

int TextButton::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    if (!font)
        return 0;
    font->color = MenuScaleAlpha(StateColor(1), ScreenAlpha());
    float offset = mState == CTL_PRESSED ? kCtlPressedOffset * LineAdvance() : 0.0f;
    font->DrawText(mPos.x + offset, mPos.y + offset, mText);
    return 1;
}

void TextButton::Focus()
{
    Ctl3Base::Focus();
    if (mFont)
        UnderlineText(mPos.x, mPos.y, TextWidth(mText));
}

int TextButton::OnInput(SlInputEvent* e)
{
    int answer = 1;
    if (e->type == SL_MOUSEMOVE)
        return 1;
    if (e->type == SL_KEYDOWN || e->type == SL_KEYUP)
        return HotInput(e, &answer) ? answer : 1;
    if (e->type == SL_PADSTATE)
    {
        if (!mEnabled || !mHotPadMask)
            return 1;
        if (HotInput(e, &answer))
            return answer;
    }
    if (!HasFocus())
        return 1;
    if (!Navigate(e))
    {
        // The release counts only if this button was pressed: one that gains focus while accept is
        // already held ignores it.
        if (e->type == SL_MENUSELECT && mEnabled)
            PressAccept();
        else if (e->type == SL_MENUSELECTUP && mEnabled && mState == CTL_PRESSED)
            ReleaseAccept(CTL_FOCUSED);
    }
    Neutralise(e);
    return 0;
}
