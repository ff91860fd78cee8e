// The developer's functions of the Game: the game functions of the developer table and their effects,
// the pad combinations, numbered scripts, frame capture, and Editor Mode through the editor's facade.
#include "Game.h"

#include "DevInfoOverlay.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "GameConsole.h"
#include "GameEditor.h"
#include "GameFunction.h"
#include "GameMenus.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "ScriptHost.h"
#include "SlController.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlTime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <lua.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The time in milliseconds that FakeClock reports. It stands still until a test adds to it, so
// frame times in these tests are exact.
uint64_t gFakeMs;
uint64_t FakeClock()
{
    return gFakeMs;
}

// A minimal 3D entity that serves as the observer and as a mower. It records the controller number
// it is given, which shows whether the game made it a player's view.
class ViewProbe : public EntClassOf<ViewProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ViewProbe";
    void SetController(int controller) override { mController = controller; }
    // Starts at a number no test expects, so a check for 0 passes only after SetController has
    // been called.
    int mController = -2;
};

// Records the calls that switching Editor Mode makes, in order, with the root and window handed
// over. The remaining overrides do nothing and leave no entry in mCalls, so a test cannot notice
// them there.
class FakeEditor : public GameEditor
{
  public:
    void SetRootEntity(Ent* root) override
    {
        mRoot = root;
        mCalls.push_back("root");
    }
    void EnterEditMode(HWND window) override
    {
        mWindow = window;
        mCalls.push_back("enter");
    }
    void LeaveEditMode() override { mCalls.push_back("leave"); }
    void ShowMaximized() override { mCalls.push_back("maximize"); }
    void SetGame(Game*) override {}
    void SelectEntity(Ent*) override {}
    Ent** GetSelection() override { return mSelection; }
    void ClearSelection() override {}
    uint8_t IsEditMode() override { return 0; }
    void SetFov(float) override {}
    void SetCameraMatrix(const Mat4*) override {}
    int OnInputEvent(SlInputEvent*) override { return 0; }
    void ApplyPendingEdits() override {}
    void RenderPanels() override {}
    void OnResize(int, int) override {}
    void ForgetEntities() override {}

    // GetSelection returns this array, so a caller gets kEditorSelectionSize null entries and not
    // a null pointer.
    Ent* mSelection[kEditorSelectionSize] = {};
    std::vector<std::string> mCalls;
    Ent* mRoot = nullptr;
    HWND mWindow = nullptr;
};

class DevFunctionsTest : public ::testing::Test
{
  protected:
    // Builds a whole Game in the locked program folder, without a window. The fake clock is
    // installed before Init, so time read from it starts at 1000. ViewProbe must be registered
    // before EntCreate can make one by name. The world keeps the observer's node while the fixture
    // keeps the object behind it, because the tests need the probe's own fields. A failed ASSERT
    // here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        gFakeMs = 1000;
        SlTimeSetSource(FakeClock);
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        mkdir((mLock.Folder() + "Saves").c_str(), 0755);
        SlLogSetMask(0);
        mGame = Game::Get();
        ASSERT_EQ(mGame->Init(0, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(ViewProbe::Register(nullptr), 0);
        Ent* node = EntCreate("ViewProbe", mGame->mWorldNode, 0, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        mObserver = static_cast<ViewProbe*>(node->object);
        mGame->mWorld.mObserver = node;
    }
    void TearDown() override
    {
        if (mShutDown)
        {
            Game::Release();
            mLock.Release();
            return;
        }
        // An editor set by a test is a local of the test body and is already destroyed here, so
        // the pointer has to go before Shutdown can use it.
        mGame->mEditor = nullptr;
        mGame->mWorld.SetPlayerEntity(0, nullptr);
        mGame->mWorld.mObserver = nullptr;
        mGame->Shutdown();
        Game::Release();
        SlLogSetMask(0);
        SlTimeSetSource(nullptr);
        mLock.Release();
    }

    // Hands one event straight to the game's handler, with no key binding in between. For a pad
    // event, a carries the address of the SlController and b the pad number; the call is direct,
    // so a local controller lives long enough.
    void Send(int type, intptr_t a = 0, intptr_t b = 0)
    {
        SlInputEvent e = {type, a, b, 0};
        mGame->OnGameFunction(&e);
    }

    // Writes a file into the Data folder beside the program. The result of mkdir is ignored
    // because the folder may already exist from an earlier call.
    void WriteDataFile(const std::string& name, const std::string& text)
    {
        mkdir((mLock.Folder() + "Data").c_str(), 0755);
        std::ofstream(mLock.Folder() + "Data/" + name) << text;
    }

    // Reads a global from the game's own Lua state, which is how a test sees that a script ran. A
    // missing or non-numeric global gives -1, so scripts should not use -1 as their mark. The pop
    // keeps the Lua stack level across calls.
    double LuaNumber(const char* name)
    {
        lua_State* L = mGame->mScriptHost->GetState();
        lua_getglobal(L, name);
        double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
        lua_pop(L, 1);
        return v;
    }

    ProgramFolderLock mLock;
    Game* mGame = nullptr;
    ViewProbe* mObserver = nullptr;
    // Set by a test that has called Shutdown itself; TearDown then goes straight to releasing the
    // game and the folder lock.
    bool mShutDown = false;
};

// Each switch of the developer table by its game function, read through the Game.
struct SwitchCase
{
    // The game function sent on a press; code + 1 is the matching release.
    int code;
    int32_t* (*value)(Game* g);
};
// Lambdas without captures convert to plain function pointers, so the table can be constant and
// each test passes in its own Game. GFN_RUNSCRIPT0 belongs here because it also flips the physics
// switch.
const SwitchCase kSwitches[] = {
    {GFN_WIREFRAME, [](Game* g) { return &g->wireFrame; }},
    {GFN_DRAWTERRAIN, [](Game* g) { return &g->mWorld.drawTerrain; }},
    {GFN_DRAWWATER, [](Game* g) { return &g->mWorld.drawWater; }},
    {GFN_DRAWENTDEV, [](Game* g) { return &g->mWorld.drawEntDev; }},
    {GFN_DRAWHUD, [](Game* g) { return &g->mWorld.drawHud; }},
    {GFN_DRAWBOXES, [](Game* g) { return &g->mWorld.drawBoxes; }},
    {GFN_DRAWSHADOWS, [](Game* g) { return &g->mWorld.drawShadows; }},
    {GFN_CLEARSCREEN, [](Game* g) { return &g->clearScreen; }},
    {GFN_DRAWMODELS, [](Game* g) { return &g->drawModels; }},
    {GFN_DRAWGRASS, [](Game* g) { return &g->mWorld.drawGrass; }},
    {GFN_DRAWFISH, [](Game* g) { return &g->mWorld.drawFish; }},
    {GFN_IGNOREZONES, [](Game* g) { return &g->mTrackZones; }},
    {GFN_RUNSCRIPT0, [](Game* g) { return &g->mWorld.mRunPhysics; }},
};

TEST_F(DevFunctionsTest, WithoutDeveloperModeNoFunctionActs)
{
    mGame->mDeveloper = 0;
    for (const SwitchCase& s : kSwitches)
    {
        // The starting value is read and not assumed, so the table holds whatever default a switch
        // has.
        int32_t before = *s.value(mGame);
        Send(s.code);
        EXPECT_EQ(*s.value(mGame), before) << s.code;
    }
    Send(GFN_TOGGLEDEVINFO);
    Send(GFN_TIMEX4);
    Send(GFN_INCDETAIL);
    Send(GFN_DUMPFRAMES);
    Send(GFN_CONSOLE);
    EXPECT_EQ(mGame->mDevInfo->Page(), 0);
    EXPECT_EQ(SlTimerGetScale(mGame->mTimer), SL_TIMER_SCALE_ONE);
    EXPECT_FALSE(mGame->IsCapturingFrames());
    EXPECT_FALSE(mGame->mConsole->IsVisible());
}

TEST_F(DevFunctionsTest, EachSwitchOfTheTableTogglesAndItsReleaseCodeDoesNothing)
{
    mGame->mDeveloper = 1;
    for (const SwitchCase& s : kSwitches)
    {
        int32_t before = *s.value(mGame);
        Send(s.code);
        // A press turns any non-zero value into 0 and 0 into 1. The third send can therefore
        // restore the old value only if a switch starts as 0 or 1; a default of 2 would come back
        // as 1.
        EXPECT_EQ(*s.value(mGame), before ? 0 : 1) << s.code;
        Send(s.code + 1);
        EXPECT_EQ(*s.value(mGame), before ? 0 : 1) << s.code << " released";
        Send(s.code);
        EXPECT_EQ(*s.value(mGame), before) << s.code << " again";
    }
    Send(GFN_CONSOLE);
    EXPECT_TRUE(mGame->mConsole->IsVisible());
    Send(GFN_CONSOLE);
    EXPECT_FALSE(mGame->mConsole->IsVisible());
    uint8_t free = mGame->mCursorFree;
    Send(GFN_TOGGLEMOUSEMODE);
    EXPECT_EQ(mGame->mCursorFree, free ? 0 : 1);
}

TEST_F(DevFunctionsTest, TheInfoKeyStepsThroughNinePagesAndTenPressesTurnTheOverlayOff)
{
    mGame->mDeveloper = 1;
    const int pages[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    // The page runs through ten values while drawDevInfo runs through three, so they drift apart.
    // After ten presses the page is back at 0, but drawDevInfo is 1, since 10 leaves a remainder
    // of 1 when divided by 3.
    const int modes[10] = {1, 2, 0, 1, 2, 0, 1, 2, 0, 1};
    for (int i = 0; i < 10; ++i)
    {
        Send(GFN_TOGGLEDEVINFO);
        EXPECT_EQ(mGame->mDevInfo->Page(), pages[i]) << i;
        EXPECT_EQ(mGame->drawDevInfo, modes[i]) << i;
    }
}

TEST_F(DevFunctionsTest, TheTimeFunctionsSetTheGameTimersScale)
{
    mGame->mDeveloper = 1;
    // A scale of 1024 is normal speed. The order matters: 4096 straight after 2048, and 512
    // straight after 4096, show that each function sets a fixed scale and does not multiply the
    // current one.
    const struct
    {
        int code, scale;
    } cases[] = {{GFN_TIMEX2, 2048},
                 {GFN_TIMEX4, 4096},
                 {GFN_TIMEDIV2, 512},
                 {GFN_TIMEDIV4, 256},
                 {GFN_TIMENORMAL, 1024}};
    for (const auto& c : cases)
    {
        Send(c.code);
        EXPECT_EQ(SlTimerGetScale(mGame->mTimer), c.scale) << c.code;
    }
    Send(GFN_TIMEX4);
    // Takes up the current time at the new scale. The clock has not moved since SetUp, so this
    // frame adds nothing, and the next one adds 10 ms times 4, which is 40 ms.
    mGame->Update(0);
    gFakeMs += 10;
    mGame->Update(0);
    EXPECT_NEAR(mGame->mGameTime, 0.040f, 1e-4f) << "four times as fast";
    // The frame is cut to 33 ms before scaling, which gives 33 * 4 = 132 ms. Scaling first and
    // cutting afterwards would add only 33 ms.
    gFakeMs += 100;
    mGame->Update(0);
    EXPECT_NEAR(mGame->mGameTime, 0.040f + 0.132f, 1e-4f) << "the 33 ms cap, then the scale";
}

TEST_F(DevFunctionsTest, DetailStepsStayWithinZeroAndOne)
{
    mGame->mDeveloper = 1;
    Profile* p = mGame->mProfiles[0];
    // One step is 0.01. The detail functions move only the object detail and the visibility
    // functions only the terrain detail. A step past the end stops at the limit: 0.995 + 0.01
    // would be 1.005 and becomes 1.
    const struct
    {
        float start;
        int code;
        float objectDetail, terrainDetail;
    } cases[] = {{0.5f, GFN_INCDETAIL, 0.51f, 0.5f},    {0.5f, GFN_DECDETAIL, 0.49f, 0.5f},
                 {0.995f, GFN_INCDETAIL, 1.0f, 0.995f}, {0.005f, GFN_DECDETAIL, 0.0f, 0.005f},
                 {0.5f, GFN_INCVISDIST, 0.5f, 0.51f},   {0.0f, GFN_DECVISDIST, 0.0f, 0.0f},
                 {1.0f, GFN_INCVISDIST, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        // Both values get the same start, so a function that changed the wrong one would show up.
        p->mObjectDetail = p->mTerrainDetail = c.start;
        Send(c.code);
        EXPECT_FLOAT_EQ(p->mObjectDetail, c.objectDetail) << c.code << " from " << c.start;
        EXPECT_FLOAT_EQ(p->mTerrainDetail, c.terrainDetail) << c.code << " from " << c.start;
    }
    p->SetDefaults();
}

TEST_F(DevFunctionsTest, NumberedScriptsRunFromTheDataFolderAndScriptZeroAlsoSwitchesPhysics)
{
    mGame->mDeveloper = 1;
    WriteDataFile("Script0.lua", "numbered = 0\n");
    WriteDataFile("Script3.lua", "numbered = 3\n");
    WriteDataFile("Script19.lua", "numbered = 19\n");
    Send(GFN_RUNSCRIPT3);
    EXPECT_EQ(LuaNumber("numbered"), 3);
    // This is the release of script 3 and not a press of script 4, since each function takes two
    // codes.
    Send(GFN_RUNSCRIPT3 + 1);
    Send(GFN_RUNSCRIPT19);
    EXPECT_EQ(LuaNumber("numbered"), 19);
    // Scripts 3 and 19 have left the physics switch alone; only script 0 flips it, to 0 below and
    // back to 1 with its second run.
    EXPECT_EQ(mGame->mWorld.mRunPhysics, 1);
    Send(GFN_RUNSCRIPT0);
    EXPECT_EQ(LuaNumber("numbered"), 0);
    EXPECT_EQ(mGame->mWorld.mRunPhysics, 0);
    EXPECT_EQ(mGame->RunNumberedScript(7), -1) << "no Script7.lua";
    Send(GFN_RUNSCRIPT0);
    EXPECT_EQ(mGame->mWorld.mRunPhysics, 1);
}

TEST_F(DevFunctionsTest, FrameCaptureStartsASequenceOfFixedThirtyThreeMillisecondFrames)
{
    mGame->mDeveloper = 1;
    mGame->captureSeqNum = 4;
    Send(GFN_DUMPFRAMES);
    ASSERT_TRUE(mGame->IsCapturingFrames());
    EXPECT_EQ(mGame->captureSeqNum, 5);
    float before = mGame->mGameTime;
    for (int i = 0; i < 3; ++i)
    {
        // The frames last 5, 205 and 405 ms on the clock, below and far above the step, yet each
        // adds 33 ms of game time, 99 ms in all.
        gFakeMs += (uint64_t)(5 + 200 * i);
        mGame->Update(0);
    }
    EXPECT_NEAR(mGame->mGameTime - before, 3 * 0.033f, 1e-5f) << "whatever the frames took";
    // While capturing, the timer's total stays on whole capture steps, so the frames are evenly
    // spaced.
    EXPECT_EQ(mGame->mTimer->scaledTotal % kGameCaptureStepMs, 0u);
    Send(GFN_DUMPFRAMES);
    EXPECT_FALSE(mGame->IsCapturingFrames());
    gFakeMs += 20;
    // The time is read again because the captured frames moved it. The next frame must add the
    // real 20 ms, without the 610 ms or so that the clock ran ahead during the capture.
    before = mGame->mGameTime;
    mGame->Update(0);
    EXPECT_NEAR(mGame->mGameTime - before, 0.020f, 1e-5f) << "real time again";
}

TEST_F(DevFunctionsTest, ThePlayerMovesToTheObserverAndViewPlayerOneTakesRacerZerosMower)
{
    mGame->mDeveloper = 1;
    Ent* node = EntCreate("ViewProbe", mGame->mWorldNode, 0, nullptr, nullptr);
    ASSERT_NE(node, nullptr);
    ViewProbe* mower = static_cast<ViewProbe*>(node->object);
    mGame->mWorld.mNumPlayers = 1;
    mGame->mWorld.mPlayers[0] = mower;
    const Vec3 at = {7, 8, 9};
    mObserver->SetPos(&at);
    Send(GFN_PLAYERTOOBSERVER);
    EXPECT_FLOAT_EQ(mower->mPos.y, 8.0f);

    // The player is moved to the observer first, so the test can tell a view left unchanged, while
    // racer 0 has no entity, from one switched to the mower.
    mGame->mWorld.SetPlayerEntity(0, mObserver->mNode);
    Send(GFN_VIEWPLAYER1);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], mObserver) << "racer 0 has no mower";
    mGame->mRacers[0].entity = mower;
    Send(GFN_VIEWPLAYER1);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], mower);
    EXPECT_EQ(mower->mController, 0);
    mGame->mRacers[0].entity = nullptr;
}

std::vector<std::string> gOverlayMenus;
// Replaces the call that opens an overlay menu and notes the name, with an empty string for null,
// so no real menu is needed.
int FakeSetOverlayMenu(const char* name)
{
    gOverlayMenus.push_back(name ? name : "");
    return 0;
}

TEST_F(DevFunctionsTest, BothShouldersOfPadZeroOpenTheDeveloperMenu)
{
    mGame->mDeveloper = 1;
    GameMenus menus = {};
    menus.setOverlayMenu = FakeSetOverlayMenu;
    const GameMenus* saved = GameGetMenus();
    GameSetMenus(&menus);
    MenuManager* savedManager = mGame->mMenuManager;
    // This address is not a MenuManager and must not be used as one. It and the local menu table
    // are put back at the end of the test, before TearDown shuts the game down. The checks in
    // between are EXPECTs because a failing ASSERT would return early and skip that.
    mGame->mMenuManager = reinterpret_cast<MenuManager*>(&menus);
    gOverlayMenus.clear();
    SlController pad = {};
    pad.bits = SL_PAD_LEFT_SHOULDER;
    Send(SL_PADSTATE, (intptr_t)&pad, 0);
    EXPECT_TRUE(gOverlayMenus.empty()) << "one shoulder";
    // The same two buttons are sent for pad 1 and then for pad 0, so the pad number is the only
    // difference between the refused and the accepted event.
    pad.bits = SL_PAD_LEFT_SHOULDER | SL_PAD_RIGHT_SHOULDER;
    Send(SL_PADSTATE, (intptr_t)&pad, 1);
    EXPECT_TRUE(gOverlayMenus.empty()) << "pad 1";
    Send(SL_PADSTATE, (intptr_t)&pad, 0);
    EXPECT_EQ(gOverlayMenus, (std::vector<std::string>{"MenuDeveloper"}));
    pad.bits = SL_PAD_RIGHT_THUMB;
    Send(SL_PADSTATE, (intptr_t)&pad, 0);
    EXPECT_EQ(gOverlayMenus.size(), 1u) << "the right stick takes a screenshot, which needs a device";
    mGame->mMenuManager = savedManager;
    GameSetMenus(saved);
}

TEST_F(DevFunctionsTest, InEditorModeTheRightButtonFreesAndPinsTheCursor)
{
    mGame->mDeveloper = 1;
    Send(SL_MOUSE1UP);
    EXPECT_EQ(mGame->mMenuMouse, 0) << "only in Editor Mode";
    // Set directly, without ToggleEditorMode, so no editor is needed; it is cleared again at the
    // end because no editor was ever entered.
    mGame->mEditMode = 1;
    Send(SL_MOUSE1UP);
    EXPECT_EQ(mGame->mMenuMouse, 1);
    Send(SL_MOUSE1DOWN);
    EXPECT_EQ(mGame->mMenuMouse, 0);
    mGame->mEditMode = 0;
}

TEST_F(DevFunctionsTest, WithoutAnEditorEditorModeChangesNothing)
{
    mGame->ToggleEditorMode();
    EXPECT_EQ(mGame->mEditMode, 0);
    EXPECT_EQ(mGame->mMenuMouse, 0);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], nullptr);
}

TEST_F(DevFunctionsTest, EditorModeHandsTheTreeToTheEditorAndFliesTheObserver)
{
    FakeEditor editor;
    mGame->mEditor = &editor;
    // An arbitrary handle that is only compared, never a real window, so mHwnd is set back to null
    // before TearDown.
    HWND window = reinterpret_cast<HWND>(0x1234);
    mGame->mHwnd = window;

    mGame->ToggleEditorMode();
    EXPECT_EQ(mGame->mEditMode, 1);
    // The editor must know the root before it enters edit mode, so the order of the calls is
    // checked along with their number.
    EXPECT_EQ(editor.mCalls, (std::vector<std::string>{"root", "enter", "maximize"}));
    EXPECT_EQ(editor.mRoot, mGame->mRoot) << "the whole tree, not only the world";
    EXPECT_EQ(editor.mWindow, window);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], mObserver);
    EXPECT_EQ(mObserver->mController, 0);
    EXPECT_EQ(mGame->mMenuMouse, 1) << "the editor works with the mouse";

    editor.mCalls.clear();
    mGame->ToggleEditorMode();
    EXPECT_EQ(mGame->mEditMode, 0);
    EXPECT_EQ(editor.mCalls, (std::vector<std::string>{"leave"}));
    EXPECT_EQ(mGame->mMenuMouse, 0);
    mGame->mHwnd = nullptr;
}

TEST_F(DevFunctionsTest, ADevelopersObserverPlaceIsKeptInTheConfiguration)
{
    mGame->mDeveloper = 1;
    const Vec3 at = {12.5f, 80.25f, 400};
    mObserver->SetPos(&at);
    // Shutdown copies the observer's position into the Game's configuration. The Game object
    // itself lasts until Release, so the values can still be read afterwards.
    mGame->Shutdown();
    mShutDown = true;
    EXPECT_FLOAT_EQ(mGame->observer.x, 12.5f);
    EXPECT_FLOAT_EQ(mGame->observer.y, 80.25f);
    EXPECT_FLOAT_EQ(mGame->observer.z, 400.0f);
}
// The text around the name is narrow while the name is UTF-16. A width pads on the left, so "Ada"
// in 6 gets three spaces, but it never shortens: the 15 characters of "Longer than six" stay
// whole. A null name counts as empty. With a size of 5, four units and the terminator fit, so "ab"
// + "cdef" + "gh" ends as "abcd".
TEST(DevInfoWideLine, NamesKeepTheirUtf16AndAreRightAlignedInTheirWidth)
{
    struct Case
    {
        const char* before;
        const char16_t* name;
        int width;
        const char* after;
        int size;
        std::u16string expected;
    };
    const Case cases[] = {
        {"  name=", u"Zo\u00eb \u0416", 0, "\n", 64, u"  name=Zo\u00eb \u0416\n"},
        {"#00:  [", u"Ada", 6, "]", 64, u"#00:  [   Ada]"},
        {"[", u"Longer than six", 6, "]", 64, u"[Longer than six]"},
        {"#01:  [", nullptr, 0, "]\n", 64, u"#01:  []\n"},
        {"ab", u"cdef", 0, "gh", 5, u"abcd"},
        {"", u"", 3, "", 64, u"   "},
    };
    for (const Case& c : cases)
    {
        // Must be at least as large as the biggest size in the table, because the function is told
        // c.size and not the real length.
        char16_t out[64];
        int n = DevInfoWideLine(out, c.size, c.before, c.name, c.width, c.after);
        EXPECT_EQ(std::u16string(out), c.expected) << c.before;
        // The result counts the UTF-16 units written, without the terminator; for the cut line
        // that is 4 and not the 8 the full text would need.
        EXPECT_EQ(n, (int)c.expected.size()) << c.before;
    }
    EXPECT_EQ(DevInfoWideLine(nullptr, 8, "a", u"b", 0, "c"), 0);
}
} // namespace
