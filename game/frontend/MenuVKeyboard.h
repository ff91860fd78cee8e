// The on-screen keyboard: four rows of character keys, Shift, Caps Lock, Backspace, Space, the cursor keys
// and Done over an edit line. Pads and the physical keyboard (through the keys' hot keys) drive it; the
// result is left in the keyboard state for the screen that opened it.
#pragma once

#include "Menu3Base.h"

class EditLine;
class TextButton;

constexpr int kKeyboardRowKeys = 10;
constexpr int kKeyboardLastRowKeys = 6;

enum KeyboardControl
{
    KEYBOARD_EDIT = 0,
    KEYBOARD_ROW1 = 101,
    KEYBOARD_ROW2 = 201,
    KEYBOARD_ROW3 = 301,
    KEYBOARD_ROW4 = 400,
    KEYBOARD_BACKSPACE = 406,
    KEYBOARD_SPACE = 500,
    KEYBOARD_LEFT = 501,
    KEYBOARD_RIGHT = 502,
    KEYBOARD_DONE = 600,
    KEYBOARD_SHIFT = 601,
    KEYBOARD_CAPS = 602,
};

class MenuVKeyboard : public MenuClassOf<MenuVKeyboard>
{
  public:
    static constexpr char kClassName[] = "MenuVKeyboard";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    // The label key i of row r (1..4) shows now.
    const char* KeyLabel(int row, int i) const;

    uint8_t mShift = 0;
    uint8_t mCaps = 0;
    uint8_t mTyped = 0;
    TextButton* mDone = nullptr;
    TextButton* mRow1[kKeyboardRowKeys] = {};
    TextButton* mShiftKey = nullptr;
    TextButton* mRow2[kKeyboardRowKeys] = {};
    TextButton* mCapsKey = nullptr;
    TextButton* mRow3[kKeyboardRowKeys] = {};
    TextButton* mRow4[kKeyboardLastRowKeys] = {};
    TextButton* mBackspace = nullptr;
    TextButton* mSpace = nullptr;
    TextButton* mLeft = nullptr;
    TextButton* mRight = nullptr;
    EditLine* mEdit = nullptr;
    int mMaxLength = 0;

  private:
    void MakeKeys(Ent* node);
    void LinkKeys();
    void RefreshLabels();
    void TypeChar(char c);
    void HandEdit(int type, int code);
    void UpdateDone();
    // The edit line's text into the keyboard state.
    void StoreText();
    int OnControl(int id);
};
