/*
 * Edits one line of text by pad or physical keyboard and hands it back through the shared
 * VKeyboardState. The opener fills that state before this screen is created and sets mNextMenu and
 * mBackMenu on it afterwards. Activated keys arrive in OnControl, which passes them to the
 * EditLine as character or key events and lets it do the editing. mShift and mCaps choose the
 * label page, and a key types the label it shows, so RefreshLabels has to follow each change of
 * either. StoreText runs before each way out.
 */
#include "MenuVKeyboard.h"

#include "EditLine.h"
#include "Frame.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
// Ten plain labels followed by ten shifted ones; kShiftedPage is the step from the first group to
// the second.
constexpr int kLabelsPerRow = 20;
constexpr int kShiftedPage = 10;
constexpr uint32_t kKeyBackdrop = 0xA0101080;
constexpr float kRowY[4] = {158.6f, 192.2f, 225.8f, 259.4f};
constexpr float kKeyX = 180.0f;
constexpr float kKeyStep = 35.0f;
constexpr float kSideX = 110.0f;
constexpr float kSideFrameDrop = 14.8f;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyRightShift = 54;
constexpr int kKeyBackspace = 14;
constexpr int kKeyLeft = 75;
constexpr int kKeyRight = 77;

// One line for each key row. The last row has six keys, and blanks pad both of its pages to ten so
// that the index sum in KeyLabel holds for it too.
const char* const kLabels[4 * kLabelsPerRow] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "!", "@", ".", ":", ";", "-", "&", "*", "(", ")",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
    "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "u", "v", "w", "x", "y", "z", " ", " ", " ", " ", "U", "V", "W", "X", "Y", "Z", " ", " ", " ", " ",
};

// Laid out like the key rows, so entry [r][i] goes to key i of row r. The last row names six; its
// other four entries are zero and MakeKeys does not read them.
const int kHotKeys[4][kKeyboardRowKeys] = {
    {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {30, 48, 46, 32, 18, 33, 34, 35, 23, 36},
    {37, 38, 50, 49, 24, 25, 16, 19, 31, 20},
    {22, 47, 17, 45, 21, 44},
};

void FrameBehind(Ent* node, float x, float y, float w, float h)
{
    if (Frame* frame = MakeControl<Frame>(node))
    {
        frame->SetPosXY(x, y);
        frame->width = w;
        frame->height = h;
        frame->mUntextured = 1;
        frame->mColor = kKeyBackdrop;
        frame->Start();
    }
}

TextButton* SideButton(Ent* node, int id, const char16_t* text, float y)
{
    // The frame's y is 14.8 more than the button's: Done at 158.6 gets a frame at 173.4.
    FrameBehind(node, kSideX, y + kSideFrameDrop, 110, 30);
    return MakeButton(node, id, text, kSideX, y, MenuFont14(), TEXT_ALIGN_CENTRE);
}

void SetLabel(TextButton* key, const char* label)
{
    if (!key)
        return;
    // The step through unsigned char keeps a character above 127 from being sign-extended into a
    // wrong 16-bit code. An empty label gives an empty text.
    char16_t text[2] = {(char16_t)(unsigned char)label[0], 0};
    key->SetText(text);
}

// The row (1..4) and index of a character key's id, or 0.
int KeyRow(int id, int* index)
{
    // Id 305 gives row 3 and index 4. Rows count from 1 so that 0 can mean no character key, and
    // index is then left untouched. Row 4 ends at 405, which keeps Backspace (406) out of it.
    static const int kFirst[4] = {KEYBOARD_ROW1, KEYBOARD_ROW2, KEYBOARD_ROW3, KEYBOARD_ROW4};
    static const int kCount[4] = {kKeyboardRowKeys, kKeyboardRowKeys, kKeyboardRowKeys, kKeyboardLastRowKeys};
    for (int r = 0; r < 4; ++r)
        if (id >= kFirst[r] && id < kFirst[r] + kCount[r])
        {
            *index = id - kFirst[r];
            return r + 1;
        }
    return 0;
}
} // namespace

int MenuVKeyboard::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    VKeyboardState* state = VKeyboardGetState();
    BuildMenuPage(state->title, kMenuLeftImage, kMenuRightImage, kMenuOverlayImage,
                  state->allowBack ? UiText[kBackText] : nullptr, nullptr, UiText[kSelectText], node);
    // The line keeps room for its terminator.
    mMaxLength = std::clamp(state->maxLength, 1, kEditLineSize - 1);
    mEdit = MakeControl<EditLine>(node, "Empty");
    if (mEdit)
    {
        mEdit->mId = KEYBOARD_EDIT;
        mEdit->SetPosXY(168, 125);
        mEdit->mBoxWidth = 320;
        mEdit->horizAlign = TEXT_ALIGN_LEFT;
        mEdit->SetFont(MenuFont14());
        // The capacity counts the terminator: a limit of 12 characters needs 13.
        mEdit->mCapacity = mMaxLength + 1;
        mEdit->SetWideString(state->text);
        mEdit->Start();
    }
    FrameBehind(node, 346.5f, 240.6f, 357.5f, 165.0f);
    mDone = SideButton(node, KEYBOARD_DONE, u"Done", kRowY[0]);
    mShiftKey = SideButton(node, KEYBOARD_SHIFT, u"Shift", kRowY[1]);
    mCapsKey = SideButton(node, KEYBOARD_CAPS, u"Caps Lock", kRowY[2]);
    MakeKeys(node);
    // The links point at the buttons themselves, so side keys and MakeKeys must both come first.
    LinkKeys();
    RefreshLabels();
    UpdateDone();
    SetFocusedControl(mDone);
    return 0;
}

void MenuVKeyboard::MakeKeys(Ent* node)
{
    TextButton** rows[4] = {mRow1, mRow2, mRow3, mRow4};
    const int firstIds[4] = {KEYBOARD_ROW1, KEYBOARD_ROW2, KEYBOARD_ROW3, KEYBOARD_ROW4};
    for (int r = 0; r < 4; ++r)
    {
        int count = r == 3 ? kKeyboardLastRowKeys : kKeyboardRowKeys;
        for (int i = 0; i < count; ++i)
        {
            // Created without text; RefreshLabels fills in the label for the current page.
            rows[r][i] = MakeButton(node, firstIds[r] + i, nullptr, kKeyX + kKeyStep * i, kRowY[r],
                                    MenuFont14(), TEXT_ALIGN_CENTRE);
            if (rows[r][i])
                rows[r][i]->mHotKey = kHotKeys[r][i];
        }
    }
    mBackspace =
        MakeButton(node, KEYBOARD_BACKSPACE, u"Backspace", 460, kRowY[3], MenuFont14(), TEXT_ALIGN_CENTRE);
    mSpace = MakeButton(node, KEYBOARD_SPACE, u"Space", 285, 293, MenuFont14(), TEXT_ALIGN_CENTRE);
    mLeft = MakeButton(node, KEYBOARD_LEFT, u"<-", 425, 293, MenuFont14(), TEXT_ALIGN_CENTRE);
    mRight = MakeButton(node, KEYBOARD_RIGHT, u"->", 495, 293, MenuFont14(), TEXT_ALIGN_CENTRE);
    // OnCreate makes the Caps key before calling MakeKeys. Shift gets no hot key here, because
    // OnInput sets it to whichever physical Shift key was pressed.
    if (mCapsKey)
        mCapsKey->mHotKey = 58;
    if (mBackspace)
        mBackspace->mHotKey = kKeyBackspace;
    if (mSpace)
        mSpace->mHotKey = 57;
}

void MenuVKeyboard::LinkKeys()
{
    // Skips a key that could not be made; links from its neighbours are then null.
    auto link = [](TextButton* b, Ctl3Base* up, Ctl3Base* down, Ctl3Base* left, Ctl3Base* right)
    {
        if (b)
            b->SetLinks(up, down, left, right);
    };
    const int last = kKeyboardRowKeys - 1, lastR4 = kKeyboardLastRowKeys - 1;
    // Done, Shift and Caps form a vertical ring. Left from each enters its row at the last key and
    // right at the first, so each row wraps through its side key.
    link(mDone, mCapsKey, mShiftKey, mRow1[last], mRow1[0]);
    link(mShiftKey, mDone, mCapsKey, mRow2[last], mRow2[0]);
    link(mCapsKey, mShiftKey, mDone, mRow3[last], mRow3[0]);
    for (int i = 0; i < kKeyboardRowKeys; ++i)
    {
        // Up from the top row wraps to the bottom line: keys 0 to 5 reach Space, 6 and 7 the left
        // arrow, 8 and 9 the right arrow.
        Ctl3Base* up1 = i <= 5 ? mSpace : (i <= 7 ? mLeft : mRight);
        link(mRow1[i], up1, mRow2[i], i ? mRow1[i - 1] : mDone, i < last ? mRow1[i + 1] : mDone);
        link(mRow2[i], mRow1[i], mRow3[i], i ? mRow2[i - 1] : mShiftKey, i < last ? mRow2[i + 1] : mShiftKey);
        // Row 4 has six keys, so columns 6 to 9 of row 3 go down to Backspace, which takes up the
        // rest of that row.
        Ctl3Base* down3 = i <= lastR4 ? (Ctl3Base*)mRow4[i] : mBackspace;
        link(mRow3[i], mRow2[i], down3, i ? mRow3[i - 1] : mCapsKey, i < last ? mRow3[i + 1] : mCapsKey);
    }
    for (int i = 0; i < kKeyboardLastRowKeys; ++i)
        link(mRow4[i], mRow3[i], mSpace, i ? mRow4[i - 1] : mBackspace,
             i < lastR4 ? mRow4[i + 1] : mBackspace);
    link(mBackspace, mRow3[8], mLeft, mRow4[lastR4], mRow4[0]);
    link(mSpace, mRow4[3], mRow1[3], mRight, mLeft);
    link(mLeft, mBackspace, mRow1[7], mSpace, mRight);
    link(mRight, mBackspace, mRow1[9], mLeft, mSpace);
}

// Either Shift or Caps Lock selects the shifted page, for digits as well as letters: the first key
// of row 1 then shows "!". A row or index out of range gives an empty label.
const char* MenuVKeyboard::KeyLabel(int row, int i) const
{
    int page = (mShift || mCaps) ? kShiftedPage : 0;
    int count = row == 4 ? kKeyboardLastRowKeys : kKeyboardRowKeys;
    if (row < 1 || row > 4 || i < 0 || i >= count)
        return "";
    // Row 2, key 3 is 20 * 1 + 0 + 3 = 23, "d"; on the shifted page it is 33, "D".
    return kLabels[kLabelsPerRow * (row - 1) + page + i];
}

void MenuVKeyboard::RefreshLabels()
{
    TextButton** rows[4] = {mRow1, mRow2, mRow3, mRow4};
    for (int r = 0; r < 4; ++r)
    {
        int count = r == 3 ? kKeyboardLastRowKeys : kKeyboardRowKeys;
        for (int i = 0; i < count; ++i)
            SetLabel(rows[r][i], KeyLabel(r + 1, i));
    }
}

// Gives the edit line a made-up event directly, without posting it to the event queue.
void MenuVKeyboard::HandEdit(int type, int code)
{
    if (!mEdit)
        return;
    SlInputEvent e = {type, code, 0, 0};
    mEdit->TakeEvent(&e);
}

void MenuVKeyboard::TypeChar(char c)
{
    // The first character replaces the text the line opened with: "Bob" followed by "a" gives "a".
    // A space does not count as that first character. Backspace and the left arrow set mTyped as
    // well, so after them the old text is kept and edited.
    if (!mTyped)
    {
        if (c == ' ')
            return;
        if (mEdit)
            mEdit->SetString("");
        mTyped = 1;
    }
    HandEdit(SL_CHAR, (unsigned char)c);
    UpdateDone();
}

// Done is usable only while the line holds text. Leaving the disabled state depends on the focus,
// and any other state stays as it is, so a focused or pressed button is not reset by each key.
void MenuVKeyboard::UpdateDone()
{
    if (!mDone)
        return;
    int enabled = mEdit && mEdit->mLength > 0;
    mDone->mEnabled = (uint8_t)enabled;
    if (!enabled)
        mDone->mState = CTL_DISABLED;
    else if (mDone->mState == CTL_DISABLED)
        mDone->mState = mDone->HasFocus() ? CTL_FOCUSED : CTL_NORMAL;
}

void MenuVKeyboard::StoreText()
{
    VKeyboardState* state = VKeyboardGetState();
    const char* text = mEdit ? mEdit->GetString() : "";
    int i = 0;
    // Widens byte by byte and stops one short of the buffer, leaving room for the terminator.
    // Without an edit line an empty text is stored.
    for (; i < kKeyboardTextSize - 1 && text[i]; ++i)
        state->text[i] = (char16_t)(unsigned char)text[i];
    state->text[i] = u'\0';
}

// Returns 0 for the keyboard's own keys, even when they change nothing, and 1 for an unknown id.
int MenuVKeyboard::OnControl(int id)
{
    switch (id)
    {
    case KEYBOARD_BACKSPACE:
        mTyped = 1;
        HandEdit(SL_KEYDOWN, kKeyBackspace);
        UpdateDone();
        return 0;
    case KEYBOARD_SPACE:
        TypeChar(' ');
        // Shift holds for one key only; Caps Lock stays until pressed again.
        mShift = 0;
        RefreshLabels();
        return 0;
    case KEYBOARD_LEFT:
        mTyped = 1;
        HandEdit(SL_KEYDOWN, kKeyLeft);
        return 0;
    case KEYBOARD_RIGHT:
        HandEdit(SL_KEYDOWN, kKeyRight);
        return 0;
    case KEYBOARD_DONE:
        // Tests the length again instead of relying on the button's state, so an empty line cannot
        // leave through Done.
        if (mEdit && mEdit->mLength > 0)
        {
            StoreText();
            GoToMenu(mNextMenu);
        }
        return 0;
    case KEYBOARD_SHIFT:
        // Under Caps Lock the Shift key stays off; it does not bring the plain page back.
        mShift = mCaps ? 0 : !mShift;
        RefreshLabels();
        return 0;
    case KEYBOARD_CAPS:
        mShift = 0;
        mCaps = !mCaps;
        RefreshLabels();
        return 0;
    }
    int index = 0;
    int row = KeyRow(id, &index);
    if (!row)
        return 1;
    // KeyRow has bounded row and index, so the label holds a real character.
    TypeChar(KeyLabel(row, index)[0]);
    mShift = 0;
    RefreshLabels();
    return 0;
}

int MenuVKeyboard::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        // When the opener does not allow back, the event is passed on and the screen stays.
        if (!VKeyboardGetState()->allowBack)
            return 1;
        // Back hands over the text as it stands, even if empty; it does not restore the old one.
        StoreText();
        GoToMenu(mBackMenu);
        return 0;
    }
    // Two physical keys share one on-screen key with a single hot key, so it is pointed at the
    // pressed one before the key-up with the same code is posted.
    if (e->type == SL_KEYDOWN && (e->a == kKeyLeftShift || e->a == kKeyRightShift))
    {
        // The physical Shift key works the on-screen one through its hot key.
        if (mShiftKey)
            mShiftKey->mHotKey = (int)e->a;
        SlEventPost(SL_KEYUP, e->a, 0);
    }
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED)
        return OnControl((int)e->a);
    return 1;
}
