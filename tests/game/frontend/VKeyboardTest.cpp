// The on-screen keyboard as the name keyboard opens it, driven by the activations its keys post.
#include "EditLine.h"
#include "FrontEndFixture.h"
#include "MenuPage.h"
#include "MenuVKeyboard.h"
#include "SlInput.h"
#include "TextButton.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"

#include <string>
#include <vector>

namespace
{
// Opens the on-screen keyboard for a name and feeds it key activations by id, then compares the
// edit line, the shift and caps states, the key labels and the Done button. An id is its row's
// base plus the key's position, so "b" is one past "a". Opening the keyboard again makes a new
// current screen, so mKeyboard must be fetched again before it is used.
constexpr int kA = KEYBOARD_ROW2;     // "a"
constexpr int kB = KEYBOARD_ROW2 + 1; // "b"
constexpr int k1 = KEYBOARD_ROW1;     // "1", shifted "!"

class VKeyboardTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // The screens have to be registered before the keyboard can be opened by name.
        FrontEndRegisterScreens("");
        OpenNameKeyboard(false);
        mKeyboard = dynamic_cast<MenuVKeyboard*>(mManager->mCurrent);
        ASSERT_NE(mKeyboard, nullptr);
    }

    // Activations go straight to the current screen, in order, without passing through the button
    // controls.
    void Press(const std::vector<int>& ids)
    {
        for (int id : ids)
            Offer(SL_MENUCONTROL, id, CTL_ACTIVATED);
    }

    std::string Text() const { return mKeyboard->mEdit->GetString(); }
    int DoneEnabled() const { return mKeyboard->mDone->mEnabled; }

    MenuVKeyboard* mKeyboard = nullptr;
};

TEST_F(VKeyboardTest, PressSequences)
{
    struct Case
    {
        const char* name;
        std::vector<int> presses;
        std::string text;
        int shift, caps, done;
    };
    // The preset "Player" is replaced only when the first key types a character. Backspace as the
    // first key edits it instead, which is why six of them are needed to empty the line.
    const std::vector<Case> cases = {
        {"the preset shows first", {}, "Player", 0, 0, 1},
        {"a first key replaces the preset", {kA}, "a", 0, 0, 1},
        {"Backspace first edits the preset", {KEYBOARD_BACKSPACE}, "Playe", 0, 0, 1},
        {"a leading blank is refused", {KEYBOARD_SPACE, kA}, "a", 0, 0, 1},
        {"a blank after a letter is kept", {kA, KEYBOARD_SPACE, kB}, "a b", 0, 0, 1},
        {"Shift gives one capital", {KEYBOARD_SHIFT, kA, kB}, "Ab", 0, 0, 1},
        {"Shift twice is off", {KEYBOARD_SHIFT, KEYBOARD_SHIFT, kA}, "a", 0, 0, 1},
        {"caps on, then Shift leaves shift off", {KEYBOARD_CAPS, KEYBOARD_SHIFT}, "Player", 0, 1, 1},
        {"a key keeps caps", {KEYBOARD_CAPS, kA, kB}, "AB", 0, 1, 1},
        {"caps clears shift", {KEYBOARD_SHIFT, KEYBOARD_CAPS}, "Player", 0, 1, 1},
        {"the cursor keys move inside the line", {kA, kB, KEYBOARD_LEFT, k1}, "a1b", 0, 0, 1},
        {"an emptied line disables Done",
         {KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE,
          KEYBOARD_BACKSPACE},
         "",
         0,
         0,
         0},
        {"the fifteenth character is refused",
         {kA, kB, kA, kB, kA, kB, kA, kB, kA, kB, kA, kB, kA, kB, kA, kB},
         "abababababababab",
         0,
         0,
         1},
    };
    for (const Case& c : cases)
    {
        // A fresh keyboard for each case keeps shift, caps and typed text from leaking into the
        // next.
        OpenNameKeyboard(false);
        mKeyboard = dynamic_cast<MenuVKeyboard*>(mManager->mCurrent);
        ASSERT_NE(mKeyboard, nullptr) << c.name;
        Press(c.presses);
        // The overlong case lists all sixteen typed letters and is cut here to the name limit,
        // while shorter texts pass through unchanged.
        std::string expected = c.text.substr(0, kMenuNameMaxLength);
        EXPECT_EQ(Text(), expected) << c.name;
        EXPECT_EQ(mKeyboard->mShift, c.shift) << c.name;
        EXPECT_EQ(mKeyboard->mCaps, c.caps) << c.name;
        EXPECT_EQ(DoneEnabled(), c.done) << c.name;
    }
}

TEST_F(VKeyboardTest, LabelsFollowShiftAndCaps)
{
    TextButton* one = mKeyboard->mRow1[0];
    TextButton* a = mKeyboard->mRow2[0];
    EXPECT_EQ(Utf16Compare(one->mText, u"1"), 0);
    EXPECT_EQ(Utf16Compare(a->mText, u"a"), 0);
    Press({KEYBOARD_SHIFT});
    EXPECT_EQ(Utf16Compare(one->mText, u"!"), 0);
    EXPECT_EQ(Utf16Compare(a->mText, u"A"), 0);
    // Shift is still on from the step before, so this press turns it off and caps then goes on.
    // The labels therefore come from caps alone, which changes "1" to "!" as well as the letters.
    Press({KEYBOARD_SHIFT, KEYBOARD_CAPS});
    EXPECT_EQ(Utf16Compare(one->mText, u"!"), 0);
    EXPECT_EQ(Utf16Compare(a->mText, u"A"), 0);
}

TEST_F(VKeyboardTest, ThePhysicalShiftKeyPressesTheOnScreenShift)
{
    // Events posted while the screen opened are dropped, so the rounds below deliver only what the
    // key caused.
    SlEventFlush();
    Offer(SL_KEYDOWN, 42);
    EXPECT_EQ(mKeyboard->mShiftKey->mHotKey, 42);
    // Offering an event may post another, and one drain takes only those already queued. Three
    // rounds let a short chain from hot key to activation run through.
    for (int round = 0; round < 3; ++round)
        for (const Posted& p : DrainEvents())
            Offer(p.type, p.a, p.b);
    EXPECT_EQ(mKeyboard->mShift, 1);
    Press({kA});
    EXPECT_EQ(Text(), "A");
}

TEST_F(VKeyboardTest, DoneLeavesTheTextAndGoesOnOnlyWithText)
{
    TestScreenB::Register("");
    strncpy(mKeyboard->mNextMenu, "TestScreenB", kMenuClassNameSize - 1);
    // Six backspaces empty "Player", so Done is pressed on an empty line.
    Press({KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE, KEYBOARD_BACKSPACE,
           KEYBOARD_BACKSPACE, KEYBOARD_DONE});
    EXPECT_EQ(mManager->mCurrent, mKeyboard) << "an empty line stays";
    Press({kA, kB, KEYBOARD_DONE});
    EXPECT_EQ(Screens().front(), "TestScreenB");
    // The text is read from the shared state because the keyboard is no longer the current screen.
    EXPECT_EQ(Utf16Compare(VKeyboardGetState()->text, u"ab"), 0);
}

TEST_F(VKeyboardTest, TheLineKeepsRoomForItsTerminator)
{
    VKeyboardState* state = VKeyboardGetState();
    // The requested limit is the size of the whole text buffer, and the edit line must still hold
    // its capacity to kEditLineSize.
    state->maxLength = kKeyboardTextSize;
    mManager->SetMenu("MenuVKeyboard");
    mKeyboard = dynamic_cast<MenuVKeyboard*>(mManager->mCurrent);
    ASSERT_NE(mKeyboard, nullptr);
    EXPECT_EQ(mKeyboard->mEdit->mCapacity, kEditLineSize);
    // Ten more presses than the line has units, so the surplus must be refused and the last unit
    // kept for the terminator.
    for (int i = 0; i < kEditLineSize + 10; ++i)
        Press({kA});
    EXPECT_EQ(Text().size(), (size_t)kEditLineSize - 1);
    Press({KEYBOARD_DONE});
    EXPECT_EQ(Utf16Length(state->text), (size_t)kEditLineSize - 1);
}
} // namespace
