/*
 * Moves a value between 0 and 1 while a direction is held, and draws it as a two-part bar with a
 * label to its left. OnInput only sets mDirection; Update does the moving and tells the screen,
 * and Render reads the result.
 */
#include "Slider.h"

#include "Menu3Base.h"
#include "MenuDraw.h"
#include "MenuFocus.h"
#include "SlInput.h"
#include "TextFont.h"

#include <algorithm>
#include <cstddef>

namespace
{
constexpr uint32_t kFrameDisabled = 0xFF404040;
constexpr uint32_t kFrameNormal = 0xFF8080FF;
constexpr uint32_t kFrameFocused = 0xFFFFFF00;
constexpr uint32_t kFill = 0xFF0000FF;
constexpr uint32_t kEmpty = 0xFF000040;
constexpr float kBarDepth = 1.0f;
} // namespace

void Slider::DeclareProperties(VarDb* db)
{
    CtlDeclareTextProperties(db, 1, 0);
    // The shared text properties supply the entry; only its target changes, so "height" sets the
    // bar's height.
    if (VarDbEntry* entry = VarDbFind(db, "height"))
        entry->offset = EntFieldOffset(&Slider::mBarHeight);
}

void Slider::SetValue(float value)
{
    mValue = std::clamp(value, 0.0f, 1.0f);
}

int Slider::Update(float dt, int)
{
    // mValue is public, so a value written directly is brought into range here.
    SetValue(mValue);
    if (mDirection != 0)
    {
        SetValue(mValue + (float)mDirection * kSliderRate * dt);
        SlInputEvent moved = {SL_MENUCONTROL, mId, CTL_ACTIVATED, 0};
        Menu3Base* screen = Screen();
        // The screen is told even when the value is already pinned at 0 or 1. When it answers
        // nonzero, Update returns without touching the slider again.
        if (screen && screen->DeliverDirect(&moved))
            return 0;
    }
    AdvancePulse(dt);
    return 1;
}

uint32_t Slider::FrameColor() const
{
    if (!mEnabled || mState == CTL_DISABLED)
        return kFrameDisabled;
    if (mState == CTL_FOCUSED)
        return MenuWithAlpha(kFrameFocused, PulseAlpha());
    return kFrameNormal;
}

int Slider::Render()
{
    if (!mVisible)
        return 0;
    horizAlign = TEXT_ALIGN_RIGHT;
    if (TextFont* font = PrepareFont())
    {
        font->color = StateColor(1);
        font->DrawText(mPos.x - mLabelGap, mPos.y, mText);
    }
    float a = ScreenAlpha();
    float x = mPos.x, y = mPos.y;
    // The x where fill meets empty, inside the border: width 104 and value 0.25 give x + 2 + 100 *
    // 0.25 = x + 27.
    float inner = x + kSliderBorder + (mBarWidth - 2 * kSliderBorder) * mValue;
    MenuDrawBox(x, y, x + mBarWidth, y + mBarHeight, kBarDepth, MenuScaleAlpha(FrameColor(), a));
    MenuDrawBox(x + kSliderBorder, y + kSliderBorder, inner, y + mBarHeight - kSliderBorder, kBarDepth,
                MenuScaleAlpha(kFill, a));
    MenuDrawBox(inner, y + kSliderBorder, x + mBarWidth - kSliderBorder, y + mBarHeight - kSliderBorder,
                kBarDepth, MenuScaleAlpha(kEmpty, a));
    return 1;
}

void Slider::Focus()
{
    Ctl3Base::Focus();
    if (!mFont)
        return;
    float w = TextWidth(mText);
    float left = mPos.x - mLabelGap - w;
    SetFocusHighlightTarget(left, mPos.y, left + w, mPos.y + LineAdvance());
}

int Slider::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MOUSEMOVE || !HasFocus())
        return 1;
    switch (e->type)
    {
    case SL_MENUUP:
    case SL_MENUDOWN:
        // Stop before focus can move on: without focus the release event is turned away above, and
        // the slider would keep moving.
        mDirection = 0;
        Navigate(e);
        break;
    case SL_MENULEFT:
        mDirection = -1;
        break;
    case SL_MENURIGHT:
        mDirection = 1;
        break;
    case SL_MENULEFTUP:
    case SL_MENURIGHTUP:
        mDirection = 0;
        break;
    }
    Neutralise(e);
    return 0;
}
