/*
 * Exercises the switching of menu screens: fades, overlays, timed switches, refused class names,
 * the path of input events, and a switch made from inside a handler. The tests change screens
 * through SetMenu and SetOverlayMenu, let time pass with Tick and send input with Offer, then
 * compare the class names under the menu root, where a new screen stands before those still fading
 * and an overlay after the screen it covers. The test screens share one log, whose action decides
 * whether an event goes on to the controls. Fade times belong to the screen class, so they are set
 * before the switch that uses them.
 */
#include "FrontEndFixture.h"

#include "Frame.h"
#include "Slider.h"
#include "TextButton.h"

namespace
{
using MenuManagerTest = FrontEndTest;

Menu3Base* Screen(Ent* root, int index)
{
    Ent* e = root->firstChild;
    for (int i = 0; e && i < index; ++i)
        e = e->next;
    return e ? static_cast<Menu3Base*>(e->object) : nullptr;
}
} // namespace

// A is left first and has faded for 0.5 s when B is left, so their alphas stay half a second
// apart: 0.5 and 1.0, then 0.25 and 0.75 after another 0.25 s. The next 0.3 s uses up A's last
// 0.25 s but leaves B 0.45 s.
TEST_F(MenuManagerTest, QuickSwitchesFadeOnTheirOwnClocksBehindTheNewestScreen)
{
    TestScreenA::FadeTime() = 1.0f;
    TestScreenB::FadeTime() = 1.0f;
    Menu3Base* a = mManager->SetMenu("TestScreenA");
    ASSERT_NE(a, nullptr);
    Menu3Base* b = mManager->SetMenu("TestScreenB");
    Tick(0.5f);
    Menu3Base* c = mManager->SetMenu("TestScreenC");
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenC", "TestScreenB", "TestScreenA"}));
    EXPECT_EQ(mManager->mCurrent, c);
    EXPECT_TRUE(c->mEnabled);
    EXPECT_FALSE(b->mEnabled);
    EXPECT_FALSE(a->mEnabled);
    EXPECT_FLOAT_EQ(a->mAlpha, 0.5f);
    EXPECT_FLOAT_EQ(b->mAlpha, 1.0f);

    Tick(0.25f);
    EXPECT_FLOAT_EQ(a->mAlpha, 0.25f);
    EXPECT_FLOAT_EQ(b->mAlpha, 0.75f);
    Tick(0.3f);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenC", "TestScreenB"}));

    // C fades in no time: it is gone before SetMenu returns.
    mManager->SetMenu("TestScreenA");
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenA", "TestScreenB"}));
    mManager->SetMenu(nullptr);
    EXPECT_EQ(mManager->mCurrent, nullptr);
    // The second A has its whole second of fade to run and B only 0.45 s, so one second clears
    // both.
    Tick(1.0f);
    EXPECT_TRUE(Screens().empty());
}

// The automatic switch counts only while its screen is uncovered: 0.4 s before the overlay, none
// of the 5 s under it, then 0.5 s makes 0.9 s, still short of 1.0, and the last 0.2 s passes it.
TEST_F(MenuManagerTest, TheOverlayAloneTakesInputAndTheAutoSwitchWaitsUnderIt)
{
    Menu3Base* a = mManager->SetMenu("TestScreenA");
    a->mAutoTime = 1.0f;
    a->mAutoMenu = "TestScreenB";
    Tick(0.4f);
    // The call answers the screen underneath, not the new overlay.
    EXPECT_EQ(mManager->SetOverlayMenu("TestScreenC"), a);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenA", "TestScreenC"}));
    EXPECT_EQ(Offer(SL_MENUSELECT), 1);
    EXPECT_EQ(TestScreenLog().seen, (std::vector<std::string>{"TestScreenC:47"}));

    Tick(5.0f);
    EXPECT_EQ(mManager->mCurrent, a);
    mManager->SetOverlayMenu(nullptr);
    EXPECT_TRUE(a->mEnabled);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenA"}));
    Tick(0.5f);
    EXPECT_EQ(mManager->mCurrent, a);
    Tick(0.2f);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenB"}));
}

TEST_F(MenuManagerTest, AScreenSetUnderAnOpenOverlayStartsDisabled)
{
    mManager->SetMenu("TestScreenA");
    mManager->SetOverlayMenu("TestScreenC");
    Menu3Base* b = mManager->SetMenu("TestScreenB");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->mEnabled);
    // Drops whatever was logged while the screens opened, so the single entry below can only come
    // from the offered event.
    TestScreenLog().seen.clear();
    Offer(SL_MENUSELECT);
    EXPECT_EQ(TestScreenLog().seen, (std::vector<std::string>{"TestScreenC:47"}));
    mManager->SetOverlayMenu(nullptr);
    EXPECT_TRUE(b->mEnabled);
}

// One name is unknown, the other two belong to a control and a plain entity. The old screen is
// shut down before the new name is refused, so a bad name leaves no current screen at all.
TEST_F(MenuManagerTest, OnlyRegisteredScreenClassesAreCreated)
{
    for (const char* refused : {"NoSuchScreen", "TextButton", "EntNull"})
    {
        mManager->SetMenu("TestScreenA");
        EXPECT_EQ(mManager->SetMenu(refused), nullptr) << refused;
        EXPECT_EQ(mManager->mCurrent, nullptr) << refused;
        EXPECT_TRUE(Screens().empty()) << refused << ": the old screen is still shut down";
        EXPECT_EQ(mManager->SetOverlayMenu(refused), nullptr) << refused;
        EXPECT_EQ(mManager->mOverlay, nullptr) << refused;
    }
}

TEST_F(MenuManagerTest, AnAutoSwitchToAMissingScreenFiresOnce)
{
    TestScreenA::FadeTime() = 0.5f;
    Menu3Base* a = mManager->SetMenu("TestScreenA");
    a->mAutoTime = 0.1f;
    a->mAutoMenu = "NoSuchScreen";
    Tick(0.2f);
    EXPECT_EQ(mManager->mCurrent, nullptr);
    EXPECT_FALSE(a->mEnabled);
    // The update that fires the switch takes nothing off the fade, which still has its full 0.5 s.
    EXPECT_FLOAT_EQ(a->mFadeLeft, 0.5f);
    Tick(0.2f);
    EXPECT_EQ(Screens().size(), 1u);
    // 0.3 s of fade remain here, so 0.4 s ends it. Had the switch fired again in the update
    // before, the fade would have restarted at 0.5 s and the screen would still be there.
    Tick(0.4f);
    EXPECT_TRUE(Screens().empty());
}

TEST_F(MenuManagerTest, ScreensSeeEventsBeforeTheirControlsAndCanWithholdThem)
{
    EXPECT_EQ(Offer(SL_MENUSELECT), 0) << "no screen under the menu root";
    Menu3Base* a = mManager->SetMenu("TestScreenA");
    TextButton* button = Make<TextButton>(a->mNode);
    button->mId = 5;
    SetFocusedControl(button);
    DrainEvents();
    // Answering 0 keeps the event from the controls but leaves its type as it was; answering 1
    // lets it go on to them.
    TestScreenLog().action = [](Menu3Base*, SlInputEvent* e) { return e->type == SL_MENUSELECT ? 0 : 1; };
    Offer(SL_MENUSELECT);
    EXPECT_EQ(button->mState, CTL_FOCUSED);
    EXPECT_EQ(mLastType, SL_MENUSELECT);
    Offer(SL_MENUSELECTUP);
    EXPECT_EQ(mLastType, SL_VOID) << "the focused button neutralises what it sees";
    EXPECT_EQ(mManager->FindControl(5), button);
    EXPECT_EQ(mManager->FindControl(6), nullptr);
}

// A handler that switches screens with no fade destroys its screen, and the control that called it, while
// both are on the stack; they are freed when the handler returns.
TEST_F(MenuManagerTest, AScreenSwitchedFromADirectHandlerIsFreedAfterIt)
{
    TestScreenLog().action = [](Menu3Base*, SlInputEvent* e)
    {
        if (e->type == SL_MENUCONTROL)
            MenuManager::Instance()->SetMenu("TestScreenB");
        return 1;
    };
    Menu3Base* a = mManager->SetMenu("TestScreenA");
    Slider* slider = Make<Slider>(a->mNode);
    // A slider with a direction set sends its control event during the next update, which puts the
    // handler's switch in the middle of that update.
    slider->mDirection = 1;
    Tick(0.1f);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenB"}));

    Menu3Base* b = mManager->mCurrent;
    Frame* frame = Make<Frame>(b->mNode);
    SetFocusedControl(frame);
    Offer(SL_MENUSELECT);
    Offer(SL_MENUSELECTUP);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"TestScreenB"}));
    // The handler replaces B with another TestScreenB, so the class names cannot tell them apart
    // and the pointers are compared. b is already freed here and must not be dereferenced.
    EXPECT_NE(mManager->mCurrent, b);
    EXPECT_EQ(GetFocusedControl(), nullptr);
}
