/*
 * Checks what text buttons do as menu controls: name and text, focus links, activation, hot keys
 * and the gliding focus underline. Each test starts with three buttons on one screen, whose ids 1
 * to 3 identify them in the posted events. Input goes through the manager with Offer or straight
 * to a button's OnInput. Results are read from the button states and the event queue, and since
 * draining empties the queue, a comparison covers just what was posted since the last drain or
 * flush.
 */
#include "FrontEndFixture.h"

#include "MenuSound.h"
#include "SlController.h"
#include "TextButton.h"
#include "Utf16Text.h"

#include <cstring>
#include <string>

namespace
{
class Ctl3BaseTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        mScreen = mManager->SetMenu("TestScreenA");
        ASSERT_NE(mScreen, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            mButtons[i] = Make<TextButton>(mScreen->mNode);
            mButtons[i]->mId = i + 1;
            mButtons[i]->SetFont(&mFont.font);
        }
        // The second argument is where SL_MENUDOWN leads. The third button gets no links of its
        // own.
        mButtons[0]->SetLinks(nullptr, mButtons[1], nullptr, nullptr);
        mButtons[1]->SetLinks(mButtons[0], mButtons[2], nullptr, nullptr);
        // Drops whatever the set-up posted, so that the tests can compare the whole queue.
        SlEventFlush();
    }

    // The event carries only the pad's address, and the next call overwrites the pad's fields.
    // Hand each event over before building another from the same pad.
    SlInputEvent PadEvent(SlController* pad, uint32_t pressed, uint32_t released)
    {
        pad->pressed = pressed;
        pad->released = released;
        return {SL_PADSTATE, reinterpret_cast<intptr_t>(pad), 0, 0};
    }

    FakeFont mFont;
    Menu3Base* mScreen = nullptr;
    TextButton* mButtons[3] = {};
};
} // namespace

TEST_F(Ctl3BaseTest, NameAndTextMirrorEachOtherWithinTheirSizes)
{
    struct Case
    {
        size_t length, nameLength, textLength;
    };
    // Either setter cuts the name to 31 characters and the text to 255: a length of 32 gives 31
    // and 32, and 300 gives 31 and 255.
    const Case cases[] = {{0, 0, 0}, {31, 31, 31}, {32, 31, 32}, {255, 31, 255}, {300, 31, 255}};
    for (const Case& c : cases)
    {
        std::string narrow(c.length, 'n');
        std::u16string wide(c.length, u'w');
        mButtons[0]->SetName(narrow.c_str());
        EXPECT_EQ(strlen(mButtons[0]->mName), c.nameLength) << c.length;
        EXPECT_EQ(Utf16Length(mButtons[0]->mText), c.textLength) << c.length;
        EXPECT_EQ(mButtons[0]->mText[0], c.length ? u'n' : 0);
        // A letter other than SetName's shows that the name was rewritten and is not left over
        // from the call before.
        mButtons[0]->SetText(wide.c_str());
        EXPECT_EQ(strlen(mButtons[0]->mName), c.nameLength) << c.length;
        EXPECT_EQ(Utf16Length(mButtons[0]->mText), c.textLength) << c.length;
        EXPECT_EQ(mButtons[0]->mName[0], c.length ? 'w' : 0);
    }
}

TEST_F(Ctl3BaseTest, FocusMovesAlongTheLinksAndStaysWithoutOne)
{
    SetFocusedControl(mButtons[0]);
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 1, CTL_FOCUS}}));
    Offer(SL_MENUDOWN);
    EXPECT_EQ(mLastType, SL_VOID);
    EXPECT_EQ(GetFocusedControl(), mButtons[1]);
    EXPECT_EQ(mButtons[0]->mState, CTL_NORMAL);
    EXPECT_EQ(mButtons[1]->mState, CTL_FOCUSED);
    Offer(SL_MENULEFT);
    EXPECT_EQ(mLastType, SL_VOID) << "no left link: consumed, focus kept";
    EXPECT_EQ(GetFocusedControl(), mButtons[1]);
    // One event for two offers: the step down posted the focus, the step left posted nothing.
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 2, CTL_FOCUS}}));

    SetFocusedControl(mButtons[1]);
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 2, CTL_FOCUS}}))
        << "refocusing posts again";

    SetFocusedControl(nullptr);
    Offer(SL_MENUDOWN);
    EXPECT_EQ(mLastType, SL_MENUDOWN) << "nobody has the focus";
    EXPECT_EQ(GetFocusedControl(), nullptr);
}

TEST_F(Ctl3BaseTest, AcceptActivatesTheFocusedButtonUnlessItLostTheFocusMeanwhile)
{
    SetFocusedControl(mButtons[0]);
    DrainEvents();
    // The counts below are exact, so requests made before the press must not be included.
    MenuResetSoundRequests();
    Offer(SL_MENUSELECT);
    EXPECT_EQ(mButtons[0]->mState, CTL_PRESSED);
    Offer(SL_MENUSELECTUP);
    EXPECT_EQ(mButtons[0]->mState, CTL_FOCUSED);
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 1, CTL_ACTIVATED}}));
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_PRESS), 1);
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_RELEASE), 1);
    Offer(SL_MENUDOWN);
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_ITEM), 1) << "every step of the focus";
    SetFocusedControl(mButtons[0]);
    DrainEvents();

    // The press lands on the first button, but the focus is on the third when the release comes.
    // Neither fires: the first has lost the focus and the third was never pressed.
    Offer(SL_MENUSELECT);
    SetFocusedControl(mButtons[2]);
    Offer(SL_MENUSELECTUP);
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 3, CTL_FOCUS}}));

    mButtons[2]->mEnabled = 0;
    Offer(SL_MENUSELECT);
    Offer(SL_MENUSELECTUP);
    EXPECT_TRUE(DrainEvents().empty()) << "a disabled button never fires";
}

TEST_F(Ctl3BaseTest, HotPadBitsAndHotKeysPressWithoutTheFocus)
{
    TextButton* hot = mButtons[2];
    hot->mHotPadMask = 0x800;
    hot->mHotKey = 21;
    SetFocusedControl(mButtons[0]);
    DrainEvents();
    SlController pad = {};

    // The extra bit 0x100 does not hinder the match with 0x800. OnInput answers 0 for an event it
    // uses and 1 for one it lets pass.
    SlInputEvent press = PadEvent(&pad, 0x800 | 0x100, 0);
    EXPECT_EQ(hot->OnInput(&press), 0);
    EXPECT_EQ(hot->mState, CTL_PRESSED);
    SlInputEvent idle = PadEvent(&pad, 0x100, 0);
    EXPECT_EQ(hot->OnInput(&idle), 1) << "without its bits the pad state passes";
    SlInputEvent release = PadEvent(&pad, 0, 0x800);
    EXPECT_EQ(hot->OnInput(&release), 0);
    // Back to normal rather than focused, because the first button still holds the focus.
    EXPECT_EQ(hot->mState, CTL_NORMAL);
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 3, CTL_ACTIVATED}}));

    Offer(SL_KEYDOWN, 21);
    EXPECT_EQ(hot->mState, CTL_PRESSED);
    Offer(SL_KEYUP, 21);
    EXPECT_EQ(DrainEvents(), (std::vector<Posted>{{SL_MENUCONTROL, 3, CTL_ACTIVATED}}));

    hot->mEnabled = 0;
    SlInputEvent ignored = PadEvent(&pad, 0x800, 0);
    EXPECT_EQ(hot->OnInput(&ignored), 1);
    Offer(SL_KEYDOWN, 21);
    Offer(SL_KEYUP, 21);
    EXPECT_TRUE(DrainEvents().empty());
}

TEST_F(Ctl3BaseTest, TheUnderlineGlidesToTheFocusedTextAndHoldsWhileSwitchedOff)
{
    mButtons[1]->SetPosXY(100, 200);
    mButtons[1]->SetText(u"abc");
    SetFocusedControl(mButtons[1]);
    SnapFocusHighlight();
    float edges[4];
    GetFocusHighlight(edges);
    // Three glyphs of 10 units and a height of 16 from (100, 200) give right 130 and bottom 216.
    EXPECT_EQ(std::vector<float>(edges, edges + 4), (std::vector<float>{100, 200, 130, 216}));

    mButtons[2]->SetPosXY(300, 200);
    mButtons[2]->horizAlign = TEXT_ALIGN_RIGHT;
    mButtons[2]->SetText(u"ab");
    SetFocusedControl(mButtons[2]);
    EnableFocusHighlight(0);
    mButtons[2]->Update(0.2f, 0);
    GetFocusHighlight(edges);
    EXPECT_FLOAT_EQ(edges[0], 100);
    EnableFocusHighlight(1);
    mButtons[2]->Update(0.25f, 0);
    GetFocusHighlight(edges);
    EXPECT_GT(edges[0], 100);
    EXPECT_LT(edges[0], 280);
    // Four more seconds bring the edges to rest: right-aligned at 300, two glyphs span 280 to 300.
    for (int i = 0; i < 40; ++i)
        mButtons[2]->Update(0.1f, 0);
    GetFocusHighlight(edges);
    EXPECT_NEAR(edges[0], 280, 0.01);
    EXPECT_NEAR(edges[2], 300, 0.01);
}
