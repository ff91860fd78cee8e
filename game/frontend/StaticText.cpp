/*
 * Draws one line of text in the control's own colour; mTextPointer, when set, wins over mText and
 * must stay valid while drawn.
 */
#include "StaticText.h"

#include "MenuDraw.h"
#include "TextFont.h"

#include <cstring>

int StaticText::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    if (!font)
        return 1;
    font->color = MenuScaleAlpha(mColor, ScreenAlpha());
    font->DrawText(mPos.x, mPos.y, mTextPointer ? mTextPointer : mText);
    return 1;
}

int StaticText::SetColor(void* p)
{
    if (!p)
        return 0;
    memcpy(&mColor, p, sizeof(mColor));
    return 1;
}
