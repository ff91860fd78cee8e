/*
 * Feeds input events to the front end's controls and checks their values, the messages they post
 * and, for the edit line, the pixels they draw. A test makes a control under a test screen, gives
 * it the focus and sends events through the menu manager, which passes them on to it. Events
 * queued by the set-up are drained first, so that a comparison sees only what the fed events
 * caused. Behaviour that depends on time is driven by Tick or Update with chosen seconds, and the
 * drawing tests add a window and a device to the same fixture.
 */
#include "FrontEndFixture.h"

#include "Checkbox.h"
#include "D3dDraw.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dViewport.h"
#include "EditLine.h"
#include "EntMsg.h"
#include "I3dTexTable.h"
#include "IntSpinner.h"
#include "KernelDevice.h"
#include "MultiState.h"
#include "Slider.h"
#include "StaticTextBox.h"
#include "TestRequire.h"
#include "TestWindow.h"
#include "Utf16Text.h"
#include "VertList.h"

#include <string>

namespace
{
class ControlsTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        mScreen = mManager->SetMenu("TestScreenA");
        ASSERT_NE(mScreen, nullptr);
    }

    // The font is set before the control takes the focus, and the queue is drained last so that
    // messages from the set-up do not turn up in the first Feed. The id passed should be 7 where
    // posts are compared with the constants below.
    template <class T> T* Focused(int id)
    {
        T* control = Make<T>(mScreen->mNode);
        control->mId = id;
        control->SetFont(&mFont.font);
        SetFocusedControl(control);
        DrainEvents();
        return control;
    }

    // Offers each event in turn; what the controls posted meanwhile.
    std::vector<Posted> Feed(std::initializer_list<SlInputEvent> events)
    {
        // Each event is copied because the list's elements are const while OnInputEvent is given a
        // pointer to a modifiable one.
        for (SlInputEvent e : events)
            mManager->OnInputEvent(&e);
        return DrainEvents();
    }

    static SlInputEvent Ev(int type, intptr_t a = 0) { return {type, a, 0, 0}; }
    static SlInputEvent Char(char c) { return {SL_CHAR, c, 0, 0}; }
    static SlInputEvent Key(int code) { return {SL_KEYDOWN, code, 0, 0}; }

    FakeFont mFont;
    Menu3Base* mScreen = nullptr;
};

// What a control with id 7 posts; the id must match the one given to Focused.
const Posted kActivated = {SL_MENUCONTROL, 7, CTL_ACTIVATED};
const Posted kMoved = {SL_MENUCONTROL, 7, CTL_VALUE};
const Posted kFocus = {SL_MENUCONTROL, 7, CTL_FOCUS};
} // namespace

TEST_F(ControlsTest, TheSpinnerWrapsAtBothEndsAndAcceptSteps)
{
    IntSpinner* spinner = Focused<IntSpinner>(7);
    spinner->mValue = 10;
    // The range is 1 to 10, so a step up from 10 lands on 1. Press and release together make one
    // step and one message.
    EXPECT_EQ(Feed({Ev(SL_MENUSELECT), Ev(SL_MENUSELECTUP)}), (std::vector<Posted>{kMoved}));
    EXPECT_EQ(spinner->mValue, 1);
    EXPECT_EQ(spinner->mState, CTL_FOCUSED);
    EXPECT_EQ(Feed({Ev(SL_MENULEFT)}), (std::vector<Posted>{kMoved}));
    EXPECT_EQ(spinner->mValue, 10);
    // From 10 the first step wraps to 1 and the second reaches 2.
    Feed({Ev(SL_MENURIGHT), Ev(SL_MENURIGHT)});
    EXPECT_EQ(spinner->mValue, 2);
}

TEST_F(ControlsTest, TheListScrollsWrapsAndClampsItsSelection)
{
    VertList* list = Focused<VertList>(7);
    // The height is set before Start, after which two of the three rows are visible.
    list->height = 32;
    for (const char16_t* item : {u"one", u"two", u"three"})
        list->AddItem(item);
    list->Start();
    DrainEvents();
    ASSERT_EQ(list->mVisibleRows, 2);

    struct Step
    {
        int type, selected, first;
    };
    // The window moves only when the selection would leave it. Up from 0 wraps to 2 and shows rows
    // 1 and 2; up to 1 leaves mFirst at 1, since that row is already visible; up to 0 scrolls
    // back. The way down mirrors this.
    const Step steps[] = {{SL_MENUUP, 2, 1},   {SL_MENUUP, 1, 1},   {SL_MENUUP, 0, 0},
                          {SL_MENUDOWN, 1, 0}, {SL_MENUDOWN, 2, 1}, {SL_MENUDOWN, 0, 0}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(Feed({Ev(s.type)}), (std::vector<Posted>{kMoved, kFocus}));
        EXPECT_EQ(list->mSelected, s.selected);
        EXPECT_EQ(list->mFirst, s.first);
    }
    EXPECT_EQ(Feed({Ev(SL_MENUSELECT), Ev(SL_MENUSELECTUP)}), (std::vector<Posted>{kActivated}));

    // Out of range selections go to the nearest item, and the window follows: of three items, 99
    // selects 2 with rows 1 and 2 showing.
    list->SetSelected(99);
    EXPECT_EQ(list->mSelected, 2);
    EXPECT_EQ(list->mFirst, 1);
    list->SetSelected(-4);
    EXPECT_EQ(list->mSelected, 0);
    EXPECT_EQ(list->SetItem(-1, u"x"), -1);
    EXPECT_EQ(list->SetItem(kVertListCapacity, u"x"), -1);
    // Writing past the end extends the list: with three items, setting index 5 creates 3 and 4 as
    // empty ones. Reading index 6, beyond the last, also gives an empty string and not null.
    EXPECT_EQ(list->SetItem(5, u"six"), 5);
    EXPECT_EQ(std::u16string(list->GetItem(4)), u"") << "a gap item starts empty";
    EXPECT_EQ(std::u16string(list->GetItem(6)), u"");
}

TEST_F(ControlsTest, AnEmptyListIgnoresNavigationAndShowsAtLeastOneRow)
{
    VertList* list = Focused<VertList>(7);
    list->height = 32;
    // Even with a line advance below one and no items, the row count must come out as 1 and not 0.
    mFont.font.lineAdvance = 0.5f;
    list->Start();
    EXPECT_EQ(list->mVisibleRows, 1);
    DrainEvents();
    EXPECT_TRUE(Feed({Ev(SL_MENUUP), Ev(SL_MENUDOWN)}).empty());
    EXPECT_EQ(list->mSelected, 0);
    EXPECT_EQ(list->mFirst, 0);
    EXPECT_EQ(std::u16string(list->GetSelectedItem()), u"");
    for (int i = 0; i < kVertListCapacity; ++i)
        list->AddItem("x");
    // Once kVertListCapacity items are in, a further one is refused with -1.
    EXPECT_EQ(list->AddItem("full"), -1);
}

// An edit line at (100, 200), 200 wide, on the kernel's device on a window of the menus' size.
class EditLineDrawTest : public ControlsTest
{
  protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("EditLineDraw", "edit line", 640, 480);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_EQ(kerneldevice::Open(mHwnd, 640, 480), 0);
        mEdit = Focused<EditLine>(7);
        mEdit->mPos = {100, 200, 0};
        mEdit->mBoxWidth = 200;
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, and then there may be no window whose
        // device needs closing.
        if (mHwnd)
            kerneldevice::Close(mHwnd);
        ControlsTest::TearDown();
    }

    // A 1 x 1 texture of one colour, made on the open device.
    static int SolidTexture(const char* name, uint32_t argb)
    {
        // One level and one pixel, so the pitch that the lock reports is not needed to find the
        // place to write. Failure of either call gives -1, which the callers' ASSERT_GE catches.
        int texture = D3dTexCreate(1, 1, I3D_TEX_A8R8G8B8, 1, name, 0);
        void* pixels = nullptr;
        int w, h, pitch, format;
        if (texture < 0 || D3dTextureLock(texture, 0, &pixels, &w, &h, &pitch, &format) != 0)
            return -1;
        *static_cast<uint32_t*>(pixels) = argb;
        D3dTextureUnlock(texture, 0);
        return texture;
    }

    // One frame of the screen with the edit line drawn over it, on black; the pixel at (x, y) of it.
    uint32_t DrawnPixel(int x, int y)
    {
        // A scene that cannot begin gives 0, which is black. Each colour case has at least one
        // check for a bright enough channel, so this fails the test instead of passing unnoticed.
        if (D3dBeginScene() != 0)
            return 0;
        D3dSetViewport(0, 0, 640, 480);
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        mScreen->Render();
        mEdit->Render();
        D3dEndScene();
        return D3dReadPixel(x, y);
    }

    HWND mHwnd = nullptr;
    EditLine* mEdit = nullptr;
};

// The edit line's box shows its texture when one is set, else its dark translucent colour.
TEST_F(EditLineDrawTest, TheEditLineDrawsItsBoxTextureWhenOneIsSet)
{
    int red = SolidTexture("EditLineRed", 0xFFFF0000u);
    ASSERT_GE(red, 0);
    // The textured pass comes last, so the control still holds the red texture when it is
    // destroyed below.
    for (int textured : {0, 1})
    {
        mEdit->mBoxTexture = textured ? red : I3D_TEX_NONE;
        mEdit->mBlinkMs = 0;
        // The box runs from x = 100 to 300, so x = 200 is its middle, far from the cursor of the
        // empty line at the left. The blink is set to its dark half as well.
        const uint32_t c = DrawnPixel(200, 192);
        if (textured)
            EXPECT_GT((int)((c >> 16) & 0xff), 200) << std::hex << c;
        else
        {
            // Limits are used instead of exact values, because the box colour is translucent and
            // blends with what lies behind it.
            EXPECT_LT((int)((c >> 16) & 0xff), 20) << std::hex << c;
            EXPECT_GT((int)(c & 0xff), 20) << std::hex << c << ": the box colour's blue";
        }
    }
    // The control gives the texture back when it goes.
    EntSend(mEdit->mNode, EntMsg::Destroy);
    // The name is looked up in capitals although the texture was created as "EditLineRed"; -1
    // means that no such texture is left.
    EXPECT_EQ(I3dTexFind("EDITLINERED"), -1);
}

// The edit line's cursor shows its texture when one is set, else its light translucent colour, and only
// in the lit half of its blink; the control gives the texture back when it goes.
TEST_F(EditLineDrawTest, TheEditLineDrawsItsCursorTextureWhileTheCursorIsLit)
{
    int green = SolidTexture("EditLineGreen", 0xFF00FF00u);
    ASSERT_GE(green, 0);
    // What may show at the cursor's pixel. The texture has green without red, the plain cursor has
    // both, and the box has little green but some blue, so the three cannot be confused.
    enum Seen
    {
        SEEN_TEXTURE,
        SEEN_COLOUR,
        SEEN_BOX
    };
    const struct
    {
        const char* what;
        bool textured;
        // The cursor is lit while the kEditLineBlinkBit bit is set in mBlinkMs, so the bit alone
        // is lit and 0 is dark.
        int blinkMs;
        Seen seen;
    } cases[] = {
        {"textured, lit", true, kEditLineBlinkBit, SEEN_TEXTURE},
        {"untextured, lit", false, kEditLineBlinkBit, SEEN_COLOUR},
        {"textured, dark", true, 0, SEEN_BOX},
    };
    for (const auto& c : cases)
    {
        mEdit->mCursorTexture = c.textured ? green : I3D_TEX_NONE;
        mEdit->mBlinkMs = c.blinkMs;
        // The cursor of the empty line stands at the text's inset from the box's left.
        const uint32_t px = DrawnPixel(105, 192);
        const int r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        switch (c.seen)
        {
        case SEEN_TEXTURE:
            EXPECT_GT(g, 200) << c.what << std::hex << " " << px;
            EXPECT_LT(r, 20) << c.what << std::hex << " " << px;
            break;
        case SEEN_COLOUR:
            EXPECT_GT(r, 100) << c.what << std::hex << " " << px;
            EXPECT_GT(g, 100) << c.what << std::hex << " " << px;
            break;
        case SEEN_BOX:
            EXPECT_LT(g, 20) << c.what << std::hex << " " << px;
            EXPECT_GT(b, 20) << c.what << std::hex << " " << px << ": the box colour's blue";
            break;
        }
    }
    // Set again so that the check of the release does not depend on which case ran last.
    mEdit->mCursorTexture = green;
    EntSend(mEdit->mNode, EntMsg::Destroy);
    EXPECT_EQ(I3dTexFind("EDITLINEGREEN"), -1);
}

TEST_F(ControlsTest, TheEditLineEditsWithinItsCapacity)
{
    struct Case
    {
        const char* name;
        const char* start;
        int capacity, cursor, overwrite;
        std::vector<SlInputEvent> events;
        const char* result;
        int cursorAfter;
        // A printable character posts a message even when it is refused, as in the full line and
        // the leading blank. Codes outside 32..126 and the editing keys post nothing.
        size_t posted;
    };
    // The capacity includes the terminator, so "abc" already fills a capacity of 4. In the home
    // and end case the cursor goes 2, 0, stays at 0 on left, jumps to 3 and stays there on right.
    // In the last case key 82 turns overwrite on, so 'x' replaces the 'a' and gives "xb".
    const Case cases[] = {
        {"insert at capacity", "abc", 4, 3, 0, {Char('d')}, "abc", 3, 1},
        {"insert in the middle", "ac", 256, 1, 0, {Char('b')}, "abc", 2, 1},
        {"overwrite at the end appends", "ab", 256, 2, 1, {Char('c')}, "abc", 3, 1},
        {"overwrite replaces", "abc", 256, 0, 1, {Char('x'), Char('y')}, "xyc", 2, 2},
        {"a leading blank is refused", "", 256, 0, 0, {Char(' ')}, "", 0, 1},
        {"codes outside 32..126", "a", 256, 1, 0, {Char(127), Char(31)}, "a", 1, 0},
        {"backspace at the start", "abc", 256, 0, 0, {Key(14)}, "abc", 0, 0},
        {"backspace", "abc", 256, 2, 0, {Key(14)}, "ac", 1, 0},
        {"delete at the end", "abc", 256, 3, 0, {Key(83)}, "abc", 3, 0},
        {"keypad delete", "abc", 256, 0, 0, {Key(211)}, "bc", 0, 0},
        {"home, end, left past the start",
         "abc",
         256,
         2,
         0,
         {Key(199), Key(75), Key(207), Key(77)},
         "abc",
         3,
         0},
        {"insert toggles overwrite", "ab", 256, 0, 0, {Key(82), Char('x')}, "xb", 1, 1},
    };
    for (const Case& c : cases)
    {
        EditLine* edit = Focused<EditLine>(7);
        edit->mCapacity = c.capacity;
        edit->SetString(c.start);
        // Cursor and mode are written after the text, so that nothing SetString does to them can
        // change the case's starting point.
        edit->mCursor = c.cursor;
        edit->mOverwrite = c.overwrite;
        for (SlInputEvent e : c.events)
            mManager->OnInputEvent(&e);
        std::vector<Posted> posted = DrainEvents();
        EXPECT_STREQ(edit->GetString(), c.result) << c.name;
        // mLength is stored apart from the text and must follow each edit.
        EXPECT_EQ(edit->mLength, (int)strlen(c.result)) << c.name;
        EXPECT_EQ(edit->mCursor, c.cursorAfter) << c.name;
        EXPECT_EQ(posted.size(), c.posted) << c.name;
        edit->Destroy();
    }
}

TEST_F(ControlsTest, SetWideStringNeverOverrunsTheBuffer)
{
    EditLine* edit = Focused<EditLine>(7);
    // Longer than the buffer, with one character that does not fit in a char; that one becomes
    // '?'. The text is cut to kEditLineSize - 1 characters so that the terminator still fits.
    std::u16string longText(300, u'w');
    longText[10] = u'\x263A';
    edit->SetWideString(longText.c_str());
    EXPECT_EQ(edit->mLength, kEditLineSize - 1);
    EXPECT_EQ(edit->mBuffer[kEditLineSize - 1], '\0');
    EXPECT_EQ(edit->mBuffer[10], '?');
    // A smaller mCapacity limits the text in the same way: 15 leaves room for 14 characters and
    // the terminator, with the cursor after the last one.
    edit->mCapacity = 15;
    edit->SetWideString(longText.c_str());
    EXPECT_EQ(edit->mLength, 14);
    EXPECT_EQ(edit->mCursor, 14);
}

TEST_F(ControlsTest, TheSliderMovesWhileHeldAndTellsItsScreenEveryFrame)
{
    Slider* slider = Focused<Slider>(7);
    slider->mValue = 0.25f;
    Feed({Ev(SL_MENURIGHT)});
    // A held direction moves the value by 0.5 a second: half a second takes 0.25 to 0.5. Two more
    // seconds would reach 1.5 and are held at 1.
    Tick(0.5f);
    EXPECT_FLOAT_EQ(slider->mValue, 0.5f);
    Tick(2.0f);
    EXPECT_FLOAT_EQ(slider->mValue, 1.0f);
    Feed({Ev(SL_MENURIGHTUP), Ev(SL_MENULEFT)});
    // The log is emptied so that it counts only the two ticks below, one report for each.
    TestScreenLog().seen.clear();
    slider->mValue = 0.0f;
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_FLOAT_EQ(slider->mValue, 0.0f);
    EXPECT_EQ(TestScreenLog().seen, (std::vector<std::string>{"TestScreenA:26", "TestScreenA:26"}))
        << "held at 0 it still reports, straight to the screen";
    // The reports stop when the direction is released, not when the value reaches its end.
    Feed({Ev(SL_MENULEFTUP)});
    TestScreenLog().seen.clear();
    Tick(0.1f);
    EXPECT_TRUE(TestScreenLog().seen.empty());
    slider->SetValue(7.0f);
    EXPECT_FLOAT_EQ(slider->mValue, 1.0f);
    // Writing the field goes round the clamp in SetValue, so the next update has to bring the
    // value back into range.
    slider->mValue = -3.0f;
    Tick(0.1f);
    EXPECT_FLOAT_EQ(slider->mValue, 0.0f) << "a stored value out of range is clamped";
}

TEST_F(ControlsTest, TheCheckboxTogglesByAcceptOrBySidewaysWithoutALink)
{
    Checkbox* box = Focused<Checkbox>(7);
    EXPECT_FLOAT_EQ(box->mLabelGap, 20.0f) << "two blanks of the font";
    // With no neighbour linked on that side, a sideways press toggles the box and reports it just
    // as accept does.
    EXPECT_EQ(Feed({Ev(SL_MENULEFT)}), (std::vector<Posted>{kActivated}));
    EXPECT_EQ(box->mTicked, 1);
    Feed({Ev(SL_MENUSELECT), Ev(SL_MENUSELECTUP)});
    EXPECT_EQ(box->mTicked, 0);
    EXPECT_EQ(box->mState, CTL_FOCUSED);
    Checkbox* other = Make<Checkbox>(mScreen->mNode);
    // The last argument is the neighbour to the right. Once it is set, right moves the focus there
    // and leaves the tick as it was.
    box->SetLinks(nullptr, nullptr, nullptr, other);
    Feed({Ev(SL_MENURIGHT)});
    EXPECT_EQ(box->mTicked, 0);
    EXPECT_EQ(GetFocusedControl(), other);
}

TEST_F(ControlsTest, TheMultiStateStepsAndClampsItsChoice)
{
    MultiState* choice = Focused<MultiState>(7);
    EXPECT_TRUE(Feed({Ev(SL_MENULEFT), Ev(SL_MENURIGHT), Ev(SL_MENUSELECT), Ev(SL_MENUSELECTUP)}).empty())
        << "without labels nothing happens";
    EXPECT_EQ(choice->Current(), 0);
    choice->SetLabel(0, u"Off");
    // With a single label each step wraps onto itself: the choice stays 0 but is still reported.
    // Four events give three messages, because accept and its release count as one.
    EXPECT_EQ(Feed({Ev(SL_MENULEFT), Ev(SL_MENURIGHT), Ev(SL_MENUSELECT), Ev(SL_MENUSELECTUP)}),
              (std::vector<Posted>{kActivated, kActivated, kActivated}));
    EXPECT_EQ(choice->Current(), 0);
    choice->SetLabel(1, "On");
    choice->SetLabel(2, u"Auto");
    // Left from the first of three labels wraps to the last.
    Feed({Ev(SL_MENULEFT)});
    EXPECT_EQ(choice->Current(), 2);
    // Labels outside the valid indices are refused with 0, and the choices already there stay as
    // they are.
    EXPECT_EQ(choice->SetLabel(-1, u"x"), 0);
    EXPECT_EQ(choice->SetLabel(10, u"x"), 0);
    choice->SetCurrent(12);
    EXPECT_EQ(choice->Current(), 2);
    // The raw field may hold anything, so Current brings it into range when read: 40 with three
    // labels gives 2.
    choice->mCurrentLabel = 40; // as a screen writes a stored value
    EXPECT_EQ(choice->Current(), 2);
    // A null label at index 2 shortens the list to two. The choice that pointed there then falls
    // back to 0, not to the new last label. The cast is needed because SetLabel also takes char
    // strings, which makes a bare nullptr ambiguous.
    choice->SetLabel(2, (const char16_t*)nullptr);
    EXPECT_EQ(choice->mCount, 2);
    EXPECT_EQ(choice->Current(), 0);
}

TEST_F(ControlsTest, TheTextBoxCrossFadesAndWrapsWithoutLosingCharacters)
{
    StaticTextBox* box = Make<StaticTextBox>(mScreen->mNode);
    box->SetFont(&mFont.font);
    box->width = 45; // four glyphs
    box->Update(0.0f, 0);
    ASSERT_EQ(box->mFade, TEXTBOX_SHOWN);

    box->SetBoxText(u"ab cd abcdefghij\n\nx");
    EXPECT_EQ(box->mFade, TEXTBOX_FADING_OUT);
    // New text is laid out in the buffer that is not showing, while the old one fades out.
    const int back = 1 - box->mCurrent;
    std::vector<std::u16string> lines;
    // Line gives null after the last line, which ends the loop; an empty line is not null and is
    // kept.
    for (int i = 0; box->Line(back, i); ++i)
        lines.push_back(box->Line(back, i));
    // The blank at which a line breaks is dropped. The ten-letter word is wider than the box and
    // is cut into 4, 4 and 2 letters, and the double line break leaves one empty line.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"ab", u"cd", u"abcd", u"efgh", u"ij", u"", u"x"}));

    // A full fade takes half a second each way, so 0.125 s of fading in brings the alpha to 0.25.
    box->Update(0.5f, 0);
    EXPECT_EQ(box->mFade, TEXTBOX_FADING_IN);
    box->Update(0.125f, 0);
    EXPECT_FLOAT_EQ(box->mAlpha, 0.25f);
    box->SetBoxText(u"next");
    EXPECT_EQ(box->mFade, TEXTBOX_FADING_OUT);
    box->Update(0.0f, 0);
    EXPECT_FLOAT_EQ(box->mAlpha, 0.25f) << "the fade turns round at the same alpha";
    // Replaces "next" before it was ever shown. From alpha 0.25 the fade out needs only 0.125 s,
    // so 0.2 s finishes it and 0.6 s is enough to fade "last" in.
    box->SetBoxText(u"last");
    box->Update(0.2f, 0);
    box->Update(0.6f, 0);
    EXPECT_EQ(std::u16string(box->Line(box->mCurrent, 0)), u"last");

    std::u16string huge(5000, u'z');
    box->SetBoxText(huge.c_str());
    int total = 0;
    // Each line takes its length plus one terminator in the buffer, and the sum must stay within
    // kTextBoxSize however long the text is.
    for (int i = 0; box->Line(1 - box->mCurrent, i); ++i)
        total += (int)Utf16Length(box->Line(1 - box->mCurrent, i)) + 1;
    EXPECT_LE(total, kTextBoxSize);
    // Null counts as an empty text, which still has one line.
    box->SetBoxText(nullptr);
    EXPECT_EQ(box->mLineCounts[1 - box->mCurrent], 1);
}
