/*
 * Edits a single line of 8-bit text with a cursor, insert and overwrite modes and optional
 * textures for box and cursor. Characters and key codes arrive as separate events: the first go to
 * TypeCharacter, the second to EditKey, and both change mBuffer, mLength and mCursor together. The
 * buffer stays zero-terminated, with the cursor between 0 and mLength; Render relies on this to
 * measure the text before the cursor.
 */
#include "EditLine.h"

#include "D3dDraw.h"
#include "D3dTexture.h"
#include "I3dTexFile.h"
#include "MenuDataPath.h"
#include "MenuDraw.h"
#include "SlInput.h"
#include "SlSystem.h"
#include "TextFont.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kFirstTyped = 32;
constexpr int kLastTyped = 126;
constexpr float kTextInset = 5.0f;
constexpr float kTextRaise = 28.0f;
constexpr float kCursorThickness = 1.5f;
constexpr uint32_t kTexturedColor = 0xFFFFFFFFu;

// The box or the cursor: its texture over the whole rectangle when one is set, else its colour.
void DrawPart(I3dTexture texture, float left, float top, float right, float bottom, uint32_t color,
              float alpha)
{
    if (texture < 0)
    {
        MenuDrawBox(left, top, right, bottom, 0.0f, MenuScaleAlpha(color, alpha));
        return;
    }
    MenuSetPictureState(MenuScaleAlpha(kTexturedColor, alpha), 1);
    D3dSetTexture(0, texture);
    const float xy[4] = {left, top, right, bottom};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    D3dDrawRectUv(xy, uv, 0.0f);
}

// Each KEY_PAD_ code is the plain one plus 128: 71 + 128 = 199 for Home.
enum Key
{
    KEY_ESCAPE = 1,
    KEY_BACKSPACE = 14,
    KEY_ENTER = 28,
    KEY_HOME = 71,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_END = 79,
    KEY_INSERT = 82,
    KEY_DELETE = 83,
    KEY_PAD_HOME = 199,
    KEY_PAD_LEFT = 203,
    KEY_PAD_RIGHT = 205,
    KEY_PAD_END = 207,
    KEY_PAD_INSERT = 210,
    KEY_PAD_DELETE = 211,
};
} // namespace

int EditLine::Destroy()
{
    for (I3dTexture* tex : {&mBoxTexture, &mCursorTexture})
        if (*tex >= 0)
            I3dTexRelease(*tex);
    // Deletes this object, so the textures are released before it.
    return Ctl3Base::Destroy();
}

// The longest text the buffer and the capacity allow.
int EditLine::Limit() const
{
    // The capacity includes the terminator: 16 allows 15 characters, and 0 or less allows none.
    return std::clamp(mCapacity, 1, kEditLineSize) - 1;
}

void EditLine::SetString(const char* text)
{
    // Longer text is cut at the limit, and null gives an empty line.
    size_t length = text ? strnlen(text, (size_t)Limit()) : 0;
    memcpy(mBuffer, text ? text : "", length);
    mBuffer[length] = '\0';
    mLength = mCursor = (int)length;
    mOverwrite = 0;
    mBlinkMs = 0;
}

void EditLine::SetWideString(const char16_t* text)
{
    char narrow[kEditLineSize];
    int n = 0;
    // Characters from 0x100 up become '?', one for one, so the length is kept.
    for (; text && n < Limit() && text[n]; ++n)
        narrow[n] = text[n] < 0x100 ? (char)text[n] : '?';
    narrow[n] = '\0';
    SetString(narrow);
}

int EditLine::SetTexture(int kind, const char* file)
{
    char path[SL_PATH_SIZE];
    // When no path can be built, the old texture stays in place.
    if (MenuDataPath(path, sizeof(path), DataFolder().Path(), file) != 0)
        return -1;
    I3dTexture* slot = kind == EDITLINE_TEX_CURSOR ? &mCursorTexture : &mBoxTexture;
    // The old texture is released before the new one loads. If loading fails the slot is negative,
    // and DrawPart falls back to the plain colour.
    if (*slot >= 0)
        I3dTexRelease(*slot);
    *slot = I3dTexLoad(path, nullptr, 1);
    return *slot >= 0 ? 0 : -1;
}

int EditLine::Update(float dt, int)
{
    // Whole milliseconds only: a step of 0.0167 seconds adds 16.
    mBlinkMs += (int)(dt * 1000.0f);
    return 1;
}

int EditLine::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    if (!font)
        return 0;
    char before[kEditLineSize];
    // mCursor never exceeds Limit(), which leaves room for the terminator in this array.
    memcpy(before, mBuffer, (size_t)mCursor);
    before[mCursor] = '\0';
    mCursorWidth = font->GetTextWidthNarrow(before);
    float a = ScreenAlpha();
    float top = mPos.y - font->lineAdvance, bottom = mPos.y;
    DrawPart(mBoxTexture, mPos.x, top, mPos.x + mBoxWidth, bottom, kEditLineBoxColor, a);
    // The cursor shows while this bit of the counter is set, so it blinks evenly and is hidden
    // right after SetString.
    if (mBlinkMs & kEditLineBlinkBit)
    {
        // The inset matches that of the text: at x = 100 with 40 units before it, the cursor runs
        // from 145 to 146.5.
        float cx = mPos.x + mCursorWidth + kTextInset;
        DrawPart(mCursorTexture, cx, top, cx + kCursorThickness, bottom, kEditLineCursorColor, a);
    }
    font->color = MenuScaleAlpha(StateColor(0), a);
    font->DrawTextNarrow(mPos.x + kTextInset, mPos.y - kTextRaise, mBuffer);
    return 1;
}

void EditLine::Erase(int at)
{
    if (at < 0 || at >= mLength)
        return;
    // The count takes the terminator along: erasing index 2 of 5 characters moves the three bytes
    // 3, 4 and 5. The cursor is left to the caller.
    memmove(mBuffer + at, mBuffer + at + 1, (size_t)(mLength - at));
    --mLength;
}

void EditLine::TypeCharacter(int code)
{
    // Posted before the checks below, so it also goes out for a character that is then refused.
    Post(CTL_ACTIVATED);
    if (code == ' ' && mCursor == 0 && !mAllowLeadingBlank)
        return;
    // Overwriting keeps the length, so it works in a full line too; at the end of the text it
    // falls through to inserting.
    if (mOverwrite && mCursor < mLength)
    {
        mBuffer[mCursor++] = (char)code;
        return;
    }
    if (mLength >= Limit())
        return;
    // The extra byte is the terminator. Typing 'b' into "ac" at cursor 1 moves 'c' and the zero
    // up, giving "abc". The limit check above keeps this inside the buffer.
    memmove(mBuffer + mCursor + 1, mBuffer + mCursor, (size_t)(mLength - mCursor + 1));
    mBuffer[mCursor++] = (char)code;
    ++mLength;
}

void EditLine::EditKey(int code)
{
    switch (code)
    {
    case KEY_ESCAPE:
    case KEY_ENTER:
        // Only the state changes: both keys keep the text as typed, and the focus doesn't move.
        mState = CTL_NORMAL;
        break;
    case KEY_BACKSPACE:
        if (mCursor > 0)
            Erase(--mCursor);
        break;
    case KEY_HOME:
    case KEY_PAD_HOME:
        mCursor = 0;
        break;
    case KEY_LEFT:
    case KEY_PAD_LEFT:
        mCursor = std::max(mCursor - 1, 0);
        break;
    case KEY_RIGHT:
    case KEY_PAD_RIGHT:
        mCursor = std::min(mCursor + 1, mLength);
        break;
    case KEY_END:
    case KEY_PAD_END:
        mCursor = mLength;
        break;
    case KEY_INSERT:
    case KEY_PAD_INSERT:
        mOverwrite = !mOverwrite;
        break;
    case KEY_DELETE:
    case KEY_PAD_DELETE:
        // Erase ignores a cursor at the end of the text, where there is nothing to delete.
        Erase(mCursor);
        break;
    }
}

// Applies typing and editing keys without asking for focus and leaves the event unchanged, unlike
// OnInput.
void EditLine::TakeEvent(const SlInputEvent* e)
{
    if (e->type == SL_CHAR && e->a >= kFirstTyped && e->a <= kLastTyped)
        TypeCharacter((int)e->a);
    else if (e->type == SL_KEYDOWN)
        EditKey((int)e->a);
}

int EditLine::OnInput(SlInputEvent* e)
{
    if (!HasFocus() || e->type == SL_MOUSEMOVE)
        return 1;
    switch (e->type)
    {
    case SL_CHAR:
        if (e->a >= kFirstTyped && e->a <= kLastTyped)
            TypeCharacter((int)e->a);
        // Typing and key events return 1 and keep their type, whereas the events that leave the
        // switch are neutralised.
        return 1;
    case SL_KEYDOWN:
        EditKey((int)e->a);
        return 1;
    case SL_MENUSELECT:
        mState = CTL_PRESSED;
        break;
    case SL_MENUSELECTUP:
        if (mState == CTL_PRESSED)
        {
            mState = CTL_FOCUSED;
            Post(CTL_ACTIVATED);
        }
        break;
    }
    Neutralise(e);
    return 0;
}
