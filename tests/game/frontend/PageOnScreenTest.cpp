// A standard page with a column of buttons, a list and a model, in a real window, driven by key presses
// that travel the platform's path (SDL events, the keyboard device, the input queue, the menu key mapping)
// and read back from the frame. Each frame checked is also written as a PNG file into the test's build
// folder for a person to look at.
#include "Application.h"
#include "Ctl3Model.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "DInput.h"
#include "Dx8Kernel.h"
#include "EntWalk.h"
#include "FrontEndFixture.h"
#include "Game.h"
#include "MenuPage.h"
#include "SlPathMap.h"
#include "StaticText.h"
#include "TextButton.h"
#include "VertList.h"

#include <cstdlib>
#include <stb_image.h>
#include <stb_image_write.h>
#include <string>
#include <unistd.h>

namespace
{
// Builds two throwaway menu pages out of the real front-end controls and runs them in a window
// under a loop that the test steps by hand. Turn carries one step of input, update and render with
// a time step the caller picks, so fades and pulses advance by known amounts. Capture turns the
// drawn frame into an Image, which TextColours and UnderlineUnder then measure. SetUp must go from
// window to data root, fonts, classes and page, because the later steps use the earlier ones. The
// pages reach the fixture's fonts through gFonts.
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kColumnX = 120.0f;
// These values place the buttons and also serve as pixel coordinates in the captured image, so
// page units and frame pixels must be one to one.
constexpr float kRowY[3] = {140.0f, 175.0f, 210.0f};

class WindowApp : public Application
{
  public:
    // Before Create's single-instance check: games of other test folders may be running.
    WindowApp() { mAllowMultipleInstances = 1; }

    // Success without loading any of the game, so that the fixture decides what exists beyond the
    // window.
    int Init() override { return 0; }
};

// Created in SetUp after mApp.Create and deleted in TearDown before mApp.Exit, so the fonts live
// inside the application's lifetime.
struct Fonts
{
    TextFont title, button, help;
};

// Borrowed from the fixture, which owns the fonts. It must be set before SetMenu, because the
// manager creates TestPage by class name and OnCreate has no parameter for them.
Fonts* gFonts = nullptr;

class TestPage : public MenuClassOf<TestPage>
{
  public:
    // SetMenu finds the page by this string, so it has to match the name the test passes.
    static constexpr char kClassName[] = "TestPage";

    int OnCreate(Ent* node) override
    {
        // Long enough for the test to catch the old page halfway through its fade.
        mFadeTime = 0.5f;
        BuildMenuPage(u"TEST PAGE", nullptr, "Menu\\MenuMainRight", "Menu\\MenuOverlay2", u"\x11 Back",
                      nullptr, u"\x10 Accept", node);
        const char16_t* labels[3] = {u"First Button", u"Second Button", u"Third Button"};
        for (int i = 0; i < 3; ++i)
        {
            mButtons[i] = static_cast<TextButton*>(EntCreateObject("TextButton", node));
            // The ids 1 to 3 are the range HandleEvent accepts. The list's id 4 lies outside it,
            // so activating the list does not switch pages.
            mButtons[i]->mId = i + 1;
            mButtons[i]->SetText(labels[i]);
            mButtons[i]->SetPosXY(kColumnX, kRowY[i]);
            mButtons[i]->SetFont(&gFonts->button);
            mButtons[i]->mHelpText = labels[i];
        }
        mList = static_cast<VertList*>(EntCreateObject("VertList", node));
        mList->mId = 4;
        mList->SetPosXY(kColumnX, 260);
        mList->height = 60;
        mList->SetFont(&gFonts->button);
        for (const char16_t* item : {u"Yard", u"Ditch", u"Pasture", u"Orchard"})
            mList->AddItem(item);
        mList->Start();
        // The first argument is the neighbour above, the second the one below. The column is open
        // at the top, and going down from the third button reaches the list.
        mButtons[0]->SetLinks(nullptr, mButtons[1], nullptr, nullptr);
        mButtons[1]->SetLinks(mButtons[0], mButtons[2], nullptr, nullptr);
        mButtons[2]->SetLinks(mButtons[1], mList, nullptr, nullptr);
        mModel = static_cast<Ctl3Model*>(EntCreateObject("Ctl3Model", node));
        mModel->mViewX = 0.5f;
        mModel->mViewY = 0.25f;
        mModel->mViewWidth = 0.4f;
        mModel->mViewHeight = 0.4f;
        mModel->SetModel("Models\\TrafficCone.md3");
        SetInitialFocus(mButtons[0]);
        return 0;
    }

    int HandleEvent(SlInputEvent* e) override
    {
        // Activating one of the three buttons opens the next page and ends the handling here.
        // Other events go on to the help line, which shows the mHelpText of the focused control.
        if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED && e->a >= 1 && e->a <= 3)
        {
            MenuManager::Instance()->SetMenu("TestNextPage");
            return 0;
        }
        HelpFollowsFocus(this, e);
        return 1;
    }

    TextButton* mButtons[3] = {};
    VertList* mList = nullptr;
    Ctl3Model* mModel = nullptr;
};

class TestNextPage : public MenuClassOf<TestNextPage>
{
  public:
    static constexpr char kClassName[] = "TestNextPage";

    int OnCreate(Ent* node) override
    {
        BuildMenuPage(u"NEXT PAGE", nullptr, nullptr, "Menu\\MenuOverlay2", u"\x11 Back", nullptr, nullptr,
                      node);
        return 0;
    }
};

struct Image
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Three bytes a pixel with no padding between rows: in a 640 wide image the pixel (120, 140)
    // starts at (140 * 640 + 120) * 3 = 269160. The caller must keep x and y inside the image, as
    // nothing is checked here.
    const unsigned char* At(int x, int y) const { return &rgb[(size_t)(y * width + x) * 3]; }
};

// The brightest red of the pixels in a rectangle that are clearly yellow (the focused colour) and of those
// that are grey (the normal colour).
struct Colours
{
    // Zero means that no pixel of that colour was found.
    int yellow = 0, grey = 0;
};

class PageOnScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        // mkdtemp replaces the X's in place, so the array must be writable. Both variables are
        // static so that the folder is made once per process; a second call on the filled-in name
        // would fail.
        static char runtime[] = "/tmp/tb-page-XXXXXX";
        static const char* folder = mkdtemp(runtime);
        ASSERT_NE(folder, nullptr);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        ASSERT_TRUE(Win32HasDisplay()) << "this test draws: run it under Xvfb";
        ASSERT_EQ(mApp.Create(), 0);
        // Comes before the fonts load, since their paths name no root of their own.
        SlPathSetDataRoot(TB_PROGRAM_DATA);
        mFonts = new Fonts();
        gFonts = mFonts;
        ASSERT_EQ(mFonts->title.Load("\\Fonts\\Impact36ItalOS"), 0);
        ASSERT_EQ(mFonts->button.Load("\\Fonts\\Eurostile LT Demi_14OPC"), 0);
        ASSERT_EQ(mFonts->help.Load("\\Fonts\\Arial_12B"), 0);
        MenuSetTitleFont(&mFonts->title);
        MenuSetButtonFont(&mFonts->button);
        MenuSetHelpFont(&mFonts->help);

        // Entities are created by class name, so the list must exist and the classes must be
        // registered before EntCreate and SetMenu ask for them.
        ASSERT_EQ(EntClassListCreate(), 0);
        EntNull::Register(TB_PROGRAM_DATA);
        FrontEndRegisterControls(TB_PROGRAM_DATA);
        TestPage::Register(TB_PROGRAM_DATA);
        TestNextPage::Register(TB_PROGRAM_DATA);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        mManager = MenuManager::Get();
        // Pages are hung below this node, which is how the update and render walks in Turn reach
        // them. It must be set before the first SetMenu.
        mManager->mMenuRoot = static_cast<Obj3Base*>(mRoot->object);
        mPage = static_cast<TestPage*>(mManager->SetMenu("TestPage"));
        ASSERT_NE(mPage, nullptr);
    }

    void TearDown() override
    {
        // Runs even when SetUp stopped at a failed assertion, hence the null checks. The focus is
        // dropped first because it points at a control in the tree, and the fonts are deleted only
        // after the controls that draw with them.
        SetFocusedControl(nullptr);
        if (mManager)
        {
            mManager->mMenuRoot = nullptr;
            MenuManager::Release();
        }
        if (mRoot)
            EntFreeNode(mRoot);
        EntClassListDestroy();
        delete mFonts;
        gFonts = nullptr;
        DestroyWindow(mApp.mHwnd);
        mApp.Run();
        mApp.Exit();
    }

    // One turn of the game's loop for the menus: window messages, input through the menu key mapping to the
    // menu manager, the update with dt, the render.
    void Turn(float dt)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Input is handled before the update, so a key changes the focus or the page within the
        // same turn's frame.
        SlInputPoll();
        SlInputEvent e;
        while (SlEventGet(&e) == 0)
        {
            // Rewrites the event in place; the manager must see the mapped menu event, not the raw
            // key.
            Game::MapMenuKeys(e);
            mManager->OnInputEvent(&e);
        }
        EntSendTreeUntil(mRoot, EntMsg::Update, 0, EntArgFromFloat(dt), EntArgFromInt(0));
        // Removal happens between the two walks, so no walk loses a node under it and a page that
        // has finished fading is not drawn again.
        EntPurge(mRoot);
        ASSERT_EQ(D3dBeginScene(), 0);
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        EntSendTreeUntil(mRoot, EntMsg::Render, 0, nullptr, nullptr);
        // The fonts hold their text back until Flush, which must therefore follow the render walk
        // and still lie inside the scene.
        for (TextFont* font : {&mFonts->title, &mFonts->button, &mFonts->help})
            font->Flush();
        D3dEndScene();
    }

    // Press and release get a turn each, so that both are polled as separate changes. A call
    // advances the clock by two frames, about 0.067 s.
    void Press(int dik)
    {
        DInputTestKey(dik, 1, 0);
        Turn(kFrame);
        DInputTestKey(dik, 0, 0);
        Turn(kFrame);
    }

    // The frame just drawn, also saved as name.png.
    Image Capture(const char* name)
    {
        std::string tga = std::string(name) + ".tga";
        EXPECT_EQ(D3dSaveScreenTga(tga.c_str()), 0);
        Image image;
        int comp = 0;
        // The final 3 asks for RGB whatever the file holds, which is what Image::At counts on.
        unsigned char* data = stbi_load(tga.c_str(), &image.width, &image.height, &comp, 3);
        remove(tga.c_str());
        // EXPECT and not ASSERT, because the fatal macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(data, nullptr) << name;
        if (!data)
            return image;
        image.rgb.assign(data, data + (size_t)image.width * image.height * 3);
        stbi_image_free(data);
        std::string png = std::string(name) + ".png";
        EXPECT_NE(
            stbi_write_png(png.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3), 0);
        return image;
    }

    // Takes the maximum, so the dimmer edge pixels of the letters do not matter. A pixel of (200,
    // 180, 40) counts as yellow since 40 is below 200 / 3, one of (180, 180, 180) as grey, and the
    // dark background as neither.
    Colours TextColours(const Image& image, int row) const
    {
        Colours c;
        TextButton* button = mPage->mButtons[row];
        int right = (int)(kColumnX + mFonts->button.GetTextWidth(button->mText));
        int bottom = (int)(kRowY[row] + mFonts->button.cellHeight);
        for (int y = (int)kRowY[row]; y < bottom; ++y)
            for (int x = (int)kColumnX; x < right; ++x)
            {
                const unsigned char* p = image.At(x, y);
                if (p[0] > 60 && p[2] < p[0] / 3)
                    c.yellow = std::max(c.yellow, (int)p[0]);
                if (p[0] > 60 && abs(p[0] - p[2]) < 12 && abs(p[0] - p[1]) < 12)
                    c.grey = std::max(c.grey, (int)p[0]);
            }
        return c;
    }

    // Whether a light bar lies under the text of a row, where the underline belongs.
    int UnderlineUnder(const Image& image, int row) const
    {
        TextButton* button = mPage->mButtons[row];
        int y = (int)(kRowY[row] + mFonts->button.lineAdvance) + 1;
        int lit = 0;
        int width = (int)mFonts->button.GetTextWidth(button->mText);
        for (int x = (int)kColumnX + 2; x < (int)kColumnX + width - 2; ++x)
        {
            const unsigned char* p = image.At(x, y);
            lit += p[0] > 90 && abs(p[0] - p[2]) < 12 ? 1 : 0;
        }
        // Two pixels are left out at each end and over nine tenths of the rest must be lit. A text
        // 104 wide gives 100 samples, of which at least 91 must be light, so stray letter parts do
        // not pass for a line.
        return lit > (width - 4) * 9 / 10;
    }

    void Settle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Turn(kFrame);
    }

    WindowApp mApp;
    Fonts* mFonts = nullptr;
    Ent* mRoot = nullptr;
    MenuManager* mManager = nullptr;
    // Not owned: the page belongs to the menu tree and goes away once it has faded out.
    TestPage* mPage = nullptr;
};
} // namespace

TEST_F(PageOnScreenTest, TheFocusPulsesMovesWithDownAndEnterSwitchesPagesWithAFade)
{
    // Pulse phase 0: the focused colour at its faintest; then half a second on, at its brightest.
    SnapFocusHighlight();
    // A zero step draws the page without moving the pulse off its start.
    Turn(0.0f);
    Image first = Capture("page_01_first_focused");
    Colours dim = TextColours(first, 0);
    Turn(0.5f);
    Image bright = Capture("page_02_pulse_bright");
    Colours lit = TextColours(bright, 0);
    EXPECT_GT(dim.yellow, 0) << "the focused button is drawn in the focused colour";
    EXPECT_GT(lit.yellow, dim.yellow + 40) << "and pulses";
    EXPECT_EQ(TextColours(bright, 1).yellow, 0) << "the others are not focused";
    EXPECT_GT(TextColours(bright, 1).grey, 150);
    Settle(30);
    EXPECT_TRUE(UnderlineUnder(Capture("page_03_underline"), 0));

    Press(DIK_DOWN);
    EXPECT_EQ(GetFocusedControl(), mPage->mButtons[1]);
    // One and a half seconds, for the underline to finish its glide.
    Settle(45);
    Image moved = Capture("page_04_after_down");
    EXPECT_TRUE(UnderlineUnder(moved, 1)) << "the underline glided to the second button";
    EXPECT_FALSE(UnderlineUnder(moved, 0));
    EXPECT_GT(TextColours(moved, 1).yellow, 0);
    EXPECT_EQ(TextColours(moved, 0).yellow, 0);
    ASSERT_NE(mPage->mModel->CurrentModel(), nullptr) << "the model control shows its model";

    // Kept to recognise the old page after the manager has moved on to the new one.
    Menu3Base* page = mPage;
    Press(DIK_RETURN);
    ASSERT_NE(mManager->mCurrent, nullptr);
    EXPECT_NE(mManager->mCurrent, page);
    // The new page is the root's first child and the fading one its next sibling.
    ASSERT_EQ(mRoot->firstChild->next ? mRoot->firstChild->next->object : nullptr, page)
        << "the old page fades";
    Turn(0.2f);
    Image fading = Capture("page_05_fading");
    // The two turns of Press and this one add up to about 0.27 s of the 0.5 s fade, which leaves
    // an alpha near 0.47 if it falls evenly.
    EXPECT_NEAR(page->mAlpha, 0.5f, 0.1f);
    // The focus had moved to the second button, so the first is drawn in the normal grey, which
    // was above 150 at full alpha.
    Colours half = TextColours(fading, 0);
    EXPECT_GT(half.grey, 0);
    EXPECT_LT(half.grey, 160) << "its texts are drawn at the screen's alpha";
    // Another half second takes the fade past its end, so the page is purged and the pointers to
    // it must not be used any more.
    Settle(15);
    EXPECT_EQ(mRoot->firstChild->next, nullptr) << "the faded page is gone";
    mPage = nullptr;
    Image next = Capture("page_06_next_page");
    // Counts pixels with little red and much green and blue in the title's area.
    int cyan = 0;
    for (int y = 45; y < 80; ++y)
        for (int x = 240; x < 400; ++x)
            cyan += next.At(x, y)[0] < 40 && next.At(x, y)[1] > 150 && next.At(x, y)[2] > 150 ? 1 : 0;
    EXPECT_GT(cyan, 20) << "the next page's title";
}
