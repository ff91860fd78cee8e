/*
 * Stores fixed-size text rows in one block and shows a window of them, mVisibleRows long, from
 * mFirst on. UpdateTransform works out how many rows fit, and each selection change shifts mFirst
 * to keep mSelected in view. OnInput turns menu events into such moves, and a press with its
 * release into CTL_ACTIVATED.
 */
#include "VertList.h"

#include "MenuDraw.h"
#include "MenuFocus.h"
#include "MenuSound.h"
#include "SlInput.h"
#include "TextFont.h"
#include "Utf16Text.h"

#include <algorithm>
#include <new>

// The trailing () zeroes the block, so a row that was never written reads as an empty string. A
// failed allocation leaves mItems null, which SetItem and GetItem check.
VertList::VertList() : mItems(new (std::nothrow) char16_t[kVertListCapacity * kVertListItemSize]()) {}

VertList::~VertList()
{
    delete[] mItems;
}

int VertList::AddItem(const char16_t* text)
{
    if (mCount >= kVertListCapacity)
        return -1;
    return SetItem(mCount, text) >= 0 ? mCount - 1 : -1;
}

int VertList::AddItem(const char* text)
{
    char16_t wide[kVertListItemSize];
    Utf16FromData(wide, kVertListItemSize, text ? text : "");
    return AddItem(wide);
}

// Writing past the end leaves blank rows in the gap: on an empty list, index 5 makes the count 6
// and returns 5. Rewriting index 2 afterwards still returns 5.
int VertList::SetItem(int index, const char16_t* text)
{
    if (!mItems || index < 0 || index >= kVertListCapacity)
        return -1;
    Utf16Copy(mItems + index * kVertListItemSize, text ? text : u"", kVertListItemSize);
    mCount = std::max(mCount, index + 1);
    return mCount - 1;
}

const char16_t* VertList::GetItem(int index) const
{
    if (!mItems || index < 0 || index >= mCount)
        return u"";
    return mItems + index * kVertListItemSize;
}

const char16_t* VertList::GetSelectedItem() const
{
    return GetItem(mSelected);
}

int VertList::Start()
{
    UpdateTransform();
    UpdateHighlight();
    return 0;
}

int VertList::Update(float dt, int)
{
    AdvancePulse(dt);
    return 1;
}

int VertList::UpdateTransform()
{
    // At least 1, since it divides the height: a height of 100 with an advance of 24 gives 4 rows.
    int advance = std::max((int)LineAdvance(), 1);
    int rows = std::max((int)height / advance, 1);
    mVisibleRows = std::max(std::min(mCount, rows), 1);
    return 0;
}

float VertList::RowX(float rowY) const
{
    return mLineX ? mLineX(rowY) : mPos.x;
}

int VertList::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    if (!font)
        return 0;
    float a = ScreenAlpha();
    float advance = LineAdvance();
    font->maxWidth = mEllipsisWidth;
    float y = mPos.y;
    for (int row = mFirst; row < mFirst + mVisibleRows && row < mCount; ++row, y += advance)
    {
        uint32_t color = kCtlColorNormal;
        float offset = 0.0f;
        if (row == mSelected)
        {
            color = MenuWithAlpha(mState == CTL_PRESSED ? kCtlColorPressed : kCtlColorFocused, PulseAlpha());
            offset = mState == CTL_PRESSED ? kCtlPressedOffset * advance : 0.0f;
        }
        font->color = MenuScaleAlpha(color, a);
        font->DrawText(RowX(y) + offset, y + offset, GetItem(row));
    }
    // Lifts the width limit so that it does not carry over to the next text drawn with this font.
    font->maxWidth = 0.0f;
    return 1;
}

void VertList::UpdateHighlight()
{
    // Named with its class because the list's own Focus calls this method and would recurse
    // without end.
    Ctl3Base::Focus();
    if (!mFont)
        return;
    float y = (float)(mSelected - mFirst) * LineAdvance() + mPos.y;
    UnderlineText(RowX(y), y, TextWidth(GetSelectedItem()));
}

void VertList::Focus()
{
    UpdateHighlight();
}

void VertList::SetSelected(int index)
{
    mSelected = mCount > 0 ? std::clamp(index, 0, mCount - 1) : 0;
    int rows = std::max(mVisibleRows, 1);
    while (mFirst > mSelected)
        --mFirst;
    // Scrolls no further than needed: with 4 rows from mFirst 0, selecting 6 gives mFirst 3.
    while (mSelected >= mFirst + rows)
        ++mFirst;
    Post(CTL_VALUE);
    UpdateHighlight();
}

void VertList::SelectionMoved()
{
    MenuPlaySound(MENU_SOUND_ITEM);
    Post(CTL_VALUE);
    UpdateHighlight();
}

void VertList::MoveUp()
{
    if (mSelected > 0)
    {
        if (mSelected == mFirst)
            --mFirst;
        --mSelected;
        SelectionMoved();
    }
    else if (mWrap)
    {
        // Needs a list that is not empty, which OnInput checks first; 10 items with 4 visible rows
        // give mFirst 6.
        mSelected = mCount - 1;
        mFirst = std::max(mCount - std::max(mVisibleRows, 1), 0);
        SelectionMoved();
    }
}

void VertList::MoveDown()
{
    if (mSelected < mCount - 1)
    {
        if (mSelected == mFirst + mVisibleRows - 1)
            ++mFirst;
        ++mSelected;
        SelectionMoved();
    }
    else if (mWrap)
    {
        mSelected = mFirst = 0;
        SelectionMoved();
    }
}

int VertList::OnInput(SlInputEvent* e)
{
    switch (e->type)
    {
    case SL_KEYDOWN:
    case SL_KEYUP:
    case SL_MOUSEMOVE:
    case SL_PADSTATE:
        return 1;
    }
    if (!HasFocus())
        return 1;
    switch (e->type)
    {
    case SL_MENUUP:
        if (mCount > 0)
            MoveUp();
        break;
    case SL_MENUDOWN:
        if (mCount > 0)
            MoveDown();
        break;
    case SL_MENUSELECT:
        mState = CTL_PRESSED;
        MenuPlaySound(MENU_SOUND_PRESS);
        break;
    case SL_MENUSELECTUP:
        // A release without a press taken by this list activates nothing.
        if (mState == CTL_PRESSED)
        {
            MenuPlaySound(MENU_SOUND_RELEASE);
            mState = CTL_FOCUSED;
            Post(CTL_ACTIVATED);
        }
        break;
    }
    Neutralise(e);
    return 0;
}
