/*
 * Tests the helpers that menu pages are built from, and the table of interface texts. The page
 * tests call a helper, then read the outcome from the current screen: its class, its next and back
 * menus, and its child controls. A page has to be built into a screen before its help box or
 * buttons can be looked up, and they go when that screen goes. The text tests need no game: they
 * compare chosen entries word for word and run every format in the table through the formatter
 * with sample values.
 */
#include "FrontEndFixture.h"

#include "MenuPage.h"
#include "SlController.h"
#include "StaticTextBox.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"

#include <cstring>
#include <string>

namespace
{
// Screens named like the mode menus, so that the shortcuts have somewhere to go.
#define TEST_MENU(Name)                                                                                      \
    class Name : public TestScreenOf<Name>                                                                   \
    {                                                                                                        \
      public:                                                                                                \
        static constexpr char kClassName[] = #Name;                                                          \
    };
// The macro turns its argument into kClassName, so the class and the name it is opened by cannot
// drift apart.
TEST_MENU(MenuCircuit)
TEST_MENU(MenuQuickTrack)
TEST_MENU(MenuMultiplayer)
TEST_MENU(MenuMain)
TEST_MENU(MenuSaveProfile)
TEST_MENU(MenuVKeyboard)

class MenuPageTest : public FrontEndTest
{
  protected:
    // Without these registrations SetMenu would refuse the names and answer null, and there would
    // be no current screen to examine.
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuCircuit::Register("");
        MenuQuickTrack::Register("");
        MenuMultiplayer::Register("");
        MenuMain::Register("");
        MenuSaveProfile::Register("");
        MenuVKeyboard::Register("");
    }

    // Lists the children as "class:name" in sibling order, so one comparison checks which controls
    // exist, what they are called and the order they were put in. Each child's object must be an
    // Obj3Base for the cast to hold.
    std::vector<std::string> ChildNames(Menu3Base* screen) const
    {
        std::vector<std::string> names;
        for (Ent* e = screen->mNode->firstChild; e; e = e->next)
        {
            char cls[kEntClassNameSize] = {};
            e->proc(nullptr, EntMsg::GetClassName, 0, cls, nullptr);
            names.push_back(std::string(cls) + ":" + static_cast<Obj3Base*>(e->object)->mName);
        }
        return names;
    }
};
} // namespace

TEST_F(MenuPageTest, TheMenuArcFollowsItsPointsAndKeepsItsEnds)
{
    struct Case
    {
        float y, x;
    };
    // Heights 30 and 500 lie outside the arc and take the x of its ends, 381. At 240 it reaches
    // 324. A straight line from 62 to 240 would give about 372 at height 90; the expected 364.5
    // shows that the arc bends in between.
    const Case cases[] = {{30, 381}, {62, 381}, {90, 364.5f}, {240, 324}, {417, 381}, {500, 381}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MenuArcX(c.y), c.x) << c.y;
}

TEST_F(MenuPageTest, ReturningToTheModeMenuFreesThePadsAndSavesWhenAsked)
{
    struct Case
    {
        int mode;
        bool viaSave, savingOn;
        const char* opened;
        const char* next;
    };
    // Modes 0 and 1 share MenuCircuit, and modes without a menu of their own (-1, 5) fall back to
    // MenuMain. The save screen opens only if both flags are true; the mode's menu then moves into
    // mNextMenu, to follow the save. With just one flag set, as in the second and third cases, the
    // mode's menu opens directly.
    const Case cases[] = {
        {-1, false, false, "MenuMain", ""},
        {0, false, true, "MenuCircuit", ""},
        {1, true, false, "MenuCircuit", ""},
        {2, false, false, "MenuQuickTrack", ""},
        {3, true, true, "MenuSaveProfile", "MenuMultiplayer"},
        {5, true, true, "MenuSaveProfile", "MenuMain"},
        {0, true, true, "MenuSaveProfile", "MenuCircuit"},
    };
    for (const Case& c : cases)
    {
        // Every pad is taken again before each case, so the zeros below prove that this very call
        // freed them.
        SlControllerSetAllInUse(1);
        ReturnToModeMenu(c.mode, c.viaSave, c.savingOn);
        ASSERT_NE(mManager->mCurrent, nullptr) << c.mode;
        EXPECT_EQ(Screens().front(), c.opened) << c.mode;
        EXPECT_STREQ(mManager->mCurrent->mNextMenu, c.next) << c.mode;
        for (int pad = 0; pad < 4; ++pad)
            EXPECT_EQ(SlControllerIsInUse(pad), 0) << c.mode;
    }
}

TEST_F(MenuPageTest, TheNameKeyboardOpensWithTheNewProfileSettings)
{
    VKeyboardState* keyboard = VKeyboardGetState();
    // Cleared first, so that finding 1 afterwards shows that OpenNameKeyboard set it.
    keyboard->checkExisting = 0;
    OpenNameKeyboard(true);
    ASSERT_NE(mManager->mCurrent, nullptr);
    EXPECT_EQ(std::u16string(keyboard->title), u"NEW PROFILE NAME");
    EXPECT_EQ(std::u16string(keyboard->text), u"Player");
    EXPECT_EQ(keyboard->maxLength, 14);
    EXPECT_EQ(keyboard->checkExisting, 1);
    EXPECT_STREQ(mManager->mCurrent->mNextMenu, "MenuNewProfile");
    EXPECT_STREQ(mManager->mCurrent->mBackMenu, "MenuSplashStart");
    // The flag decides only where Back leads among the settings checked here: the title screen for
    // true, the profile list for false.
    OpenNameKeyboard(false);
    EXPECT_STREQ(mManager->mCurrent->mBackMenu, "MenuChooseProfile");
}

TEST_F(MenuPageTest, APageWithOnlyAnOverlayHasItsHelpBoxOverlayAndUnderline)
{
    Menu3Base* screen = mManager->SetMenu("TestScreenA");
    BuildMenuPage(nullptr, nullptr, nullptr, "Menu\\MenuOverlay2", nullptr, nullptr, nullptr, screen->mNode);
    // A null argument leaves its control out, but the help box and the focus underline are made on
    // every page, even when nothing asks for them.
    EXPECT_EQ(ChildNames(screen), (std::vector<std::string>{"StaticTextBox:Unnamed", "StaticGraphic:Overlay",
                                                            "Highlight:Highlight"}));
    EXPECT_TRUE(IsFocusHighlightEnabled());

    Menu3Base* full = mManager->SetMenu("TestScreenB");
    BuildMenuPage(u"T", "L", "R", "O", u"left", u"centre", u"right", full->mNode);
    // The buttons are added left, right, centre, although the arguments come left, centre, right;
    // code that walks the children meets them in this order.
    EXPECT_EQ(ChildNames(full),
              (std::vector<std::string>{"StaticGraphic:RightImage", "Frame:Wash", "StaticTextBox:Unnamed",
                                        "StaticGraphic:LeftImage", "StaticGraphic:Overlay", "StaticText:T",
                                        "TextButton:left", "TextButton:right", "TextButton:centre",
                                        "Highlight:Highlight"}));
    TextButton* centre = static_cast<TextButton*>(full->FindControl(MBTN_CENTER));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->mHotPadMask, 0x800u);
    EXPECT_EQ(centre->mHotKey, 21);
    EXPECT_FLOAT_EQ(full->FindControl(MBTN_RIGHT)->mPos.x, 560);
}

TEST_F(MenuPageTest, TheHelpBoxFollowsTheFocusOfTheScreensOwnControls)
{
    Menu3Base* screen = mManager->SetMenu("TestScreenA");
    BuildMenuPage(nullptr, nullptr, nullptr, nullptr, u"left", nullptr, nullptr, screen->mNode);
    StaticTextBox* help = MenuGetHelpBox();
    ASSERT_NE(help, nullptr);
    screen->FindControl(MBTN_LEFT)->mHelpText = u"Helpful";
    // The focus event is made by hand: the control's id, then CTL_FOCUS. HelpFollowsFocus looks
    // the id up on the screen and takes that control's help text, and ShowHelpTextNow brings it up
    // without any updates being run.
    SlInputEvent focus = {SL_MENUCONTROL, MBTN_LEFT, CTL_FOCUS, 0};
    HelpFollowsFocus(screen, &focus);
    ShowHelpTextNow();
    EXPECT_EQ(std::u16string(help->Line(help->mCurrent, 0)), u"Helpful");
    // No control on this screen has the id 77, so the box must keep both its text and its shown
    // state rather than go blank.
    SlInputEvent stranger = {SL_MENUCONTROL, 77, CTL_FOCUS, 0};
    HelpFollowsFocus(screen, &stranger);
    EXPECT_EQ(help->mFade, TEXTBOX_SHOWN) << "left unchanged";
    EXPECT_EQ(std::u16string(help->Line(help->mCurrent, 0)), u"Helpful");

    mManager->SetMenu("TestScreenB");
    // TestScreenB is opened without a page, so no new box takes the old one's place, and help is a
    // dead pointer from here on.
    EXPECT_EQ(MenuGetHelpBox(), nullptr) << "the page's help box went with its screen";
    // With no help box the call must simply do nothing; the test passes by getting past it.
    SetHelpText(u"nobody listens");
}

TEST(UiTextTable, HoldsTheTextsWordForWord)
{
    // These entries are null, not empty texts like entry 54, so code that walks the table has to
    // check for null before reading.
    for (int i = 38; i <= 46; ++i)
        EXPECT_EQ(UiText[i], nullptr) << i;
    struct Case
    {
        int index;
        const char16_t* text;
    };
    // The space after each \x code matters: a hex escape takes in every hex digit that follows, so
    // "\x10Accept" would swallow "Acce" as part of the number.
    const Case cases[] = {
        {0, u"Error!"},
        {1, u"\x10 Accept"},
        {3, u"\x11 Back"},
        {10, u"\x12 Delete Profile"},
        {4, u"\x13 New Profile"},
        {20, u"Delete This Profile?\n\nAll progress will be lost."},
        {54, u""},
        {61, u"MAIN MOWIN' MENU"},
        {135, u"%s\n\nNext Race:\n   %s\n++Season Points:\n   %i\n++Bragging Rights\n   ++lifetime:%i\n   "
              u"++left to "
              u"Spend:%i"},
        {163, u"-:--.--"},
        {188, u"%s\n\n- 1500 for 1st\n- 1000 for 2nd\n- 500 for 3rd\n-150 for finishing\n\nYou need %i more "
              u"points on "
              u"this track to progress."},
        {229, u"Saving profile \"%s\"..."},
        {238, u"Third Place"},
        {264, u"TRACTOR OPTIONS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(UiText[c.index]), std::u16string(c.text)) << c.index;
}

// Fills format with the sample name for each %s and 1234, 1235, ... for each %i, in the order of its
// fields, with the argument types the fields ask for.
template <int N, class... Args>
int FillSamples(char16_t* out, int size, const char16_t* format, const std::u16string& fields, Args... args)
{
    // Each step adds one argument to the pack and moves to the next field, until all fields have
    // one and the formatter is called. The number depends on the field's place, counting the
    // names: fields "sii" give the name, 1235 and 1236. The compiler makes both an s and an i
    // version at every depth, so the limit of nine is what ends the recursion, at 512 versions on
    // the deepest level.
    if constexpr (N < 9)
    {
        if (N < (int)fields.size())
        {
            if (fields[N] == u's')
                return FillSamples<N + 1>(out, size, format, fields, args..., u"Sprocket Joe");
            return FillSamples<N + 1>(out, size, format, fields, args..., 1234 + N);
        }
    }
    return Utf16Format(out, (size_t)size, format, args...);
}

// Every format filled with sample values through the project's formatter: no field is left, and a buffer
// of the size the screens use is never overrun.
TEST(UiTextTable, EveryFormatFillsWithoutLeftoversOrOverruns)
{
    constexpr int kBuffer = 512;
    int formats = 0;
    for (int i = 0; i < kUiTextCount; ++i)
    {
        const char16_t* f = UiText[i];
        if (!f || !(std::u16string(f).find(u'%') != std::u16string::npos))
            continue;
        ++formats;
        std::u16string fields;
        // Looking at c[1] stays inside the text, since after the last character it finds the
        // terminator.
        for (const char16_t* c = f; *c; ++c)
            if (*c == u'%' && (c[1] == u's' || c[1] == u'i'))
                fields += c[1];
        // With more than nine fields FillSamples would stop early and call the formatter with too
        // few arguments.
        ASSERT_LE(fields.size(), 9u) << i;
        // One unit longer than the size given to the formatter; the marker in that extra unit
        // changes if anything is written past the end.
        char16_t out[kBuffer + 1];
        out[kBuffer] = 0xBEEF;
        EXPECT_EQ(FillSamples<0>(out, kBuffer, f, fields), 0) << i;
        std::u16string text(out);
        EXPECT_FALSE((text.find(u'%') != std::u16string::npos)) << i;
        EXPECT_EQ(out[kBuffer], 0xBEEF) << i << ": written past the buffer";
        if (fields.find(u's') != std::u16string::npos)
            EXPECT_TRUE((text.find(u"Sprocket Joe") != std::u16string::npos)) << i;
        // Only 1234 to 1239 contain "123", so the check needs a %i among a format's first six
        // fields; a seventh field would print 1240.
        if (fields.find(u'i') != std::u16string::npos)
            EXPECT_TRUE(text.find(u"123") != std::u16string::npos) << i;
    }
    // The fixed count shows when a format is lost or added, and that the loop did not skip them
    // all.
    EXPECT_EQ(formats, 27);

    char16_t small[24];
    // 24 units hold 23 characters and the terminator: 16 up to and including the quotation mark,
    // then 7 of the name, "Sprocke". The text is cut there and still terminated.
    EXPECT_EQ(FillSamples<0>(small, 24, UiText[229], u"s"), -1) << "a cut text reports it";
    EXPECT_EQ(std::u16string(small), u"Saving profile \"Sprocke");
}
