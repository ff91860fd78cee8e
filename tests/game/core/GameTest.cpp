/*
 * Drives the game object through its life: creation by reference count, Init, frame updates,
 * input, loading steps, track worlds and Shutdown. The fixture cases run in the real program
 * folder under a lock and start without a configuration or a log file. A case that needs settings
 * writes them before Init, which reads them, and checks the saved file after Shutdown, which
 * writes it. Cases about time install a fake clock held in a global and give the time source back
 * as null at the end. The menu key case stands apart: it needs only a static function and the
 * event queue.
 */
#include "Game.h"

#include "D3dMaterial.h"
#include "Dx8Kernel.h"
#include "Ent.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntSearch.h"
#include "I3dModelRegistry.h"
#include "LuaScript.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "Rumble.h"
#include "SaveStorage.h"
#include "ScriptArgs.h"
#include "ScriptHost.h"
#include "SlDirectInput.h"
#include "SlFile.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "SlText.h"
#include "SlTime.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "VarDb.h"
#include "Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The local player's object: the types of the input events that reach it.
class InputRecorder : public EntClassOf<InputRecorder, Ent3Base>
{
  public:
    // The name under which EntCreate finds the class, and the class that the Player line of a test
    // track file asks for. Register has to run before either use.
    static constexpr char kClassName[] = "InputRecorder";
    static constexpr int kPropertyCount = 0;
    static void DeclareProperties(VarDb*) {}
    int OnInput(SlInputEvent* e) override
    {
        // Only the type is kept, because the input test compares the order and kind of events, not
        // their values.
        types.push_back(e->type);
        return 1;
    }
    std::vector<int> types;
};

// Milliseconds that FakeClock reports. Tests set it before they install the clock, so that the
// game's first reading is already known.
uint64_t gFakeMs = 0;
uint64_t FakeClock()
{
    return gFakeMs;
}

// The game keeps its saves and its log in the program folder, which every test process of this program
// shares: the tests take turns through a lock.
class GameTest : public ::testing::Test
{
  protected:
    // Taken in SetUp and given back as the last step of TearDown.
    ProgramFolderLock mLock;
    // Paths are built by appending a name directly, so this string has to end with its separator.
    std::string mFolder;

    void SetUp() override
    {
        // A failed assertion here returns from SetUp, and gtest then skips the test body, so no
        // body works in the folder without the lock.
        ASSERT_EQ(mLock.Acquire(), 0);
        mFolder = mLock.Folder();
        mLock.StartClean();
        // The result is ignored because the folder may already exist. It has to be there before
        // WriteConfig, since an output stream creates a file but not its folder.
        mkdir((mFolder + "Saves").c_str(), 0755);
        // Without this, a configuration left by an earlier run would stand in for the declared
        // defaults.
        remove(ConfigPath().c_str());
        remove((mFolder + "Debug.txt").c_str());
        SlLogSetMask(0); // as the application does before the game reads its configuration
    }

    // The files go before the lock is released. In the other order, the next process could already
    // have written its own files and would lose them.
    void TearDown() override
    {
        remove(ConfigPath().c_str());
        remove((mFolder + "Debug.txt").c_str());
        SlLogSetMask(0);
        mLock.Release();
    }

    std::string ConfigPath() const { return mFolder + "Saves/Config.ini"; }

    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk when Init reads it.
    void WriteConfig(const std::string& text) const { std::ofstream(ConfigPath()) << text; }

    // A file that cannot be opened gives an empty string, so a search for expected text then fails
    // in the caller with an ordinary test message.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Asks the entity by message instead of reading a field. The buffer starts zeroed, so an
    // entity that writes nothing gives an empty name.
    static std::string NameOf(Ent* e)
    {
        char name[kEntNameSize] = {};
        EntSend(e, EntMsg::GetName, 0, name);
        return name;
    }
};
} // namespace

TEST_F(GameTest, OnlyTheLastReleaseDestroysTheGame)
{
    Game* a = Game::Get();
    Game* b = Game::Get();
    EXPECT_EQ(a, b);
    // Two Gets are outstanding, so this Release leaves one and the instance has to survive it.
    Game::Release();
    EXPECT_EQ(Game::Instance(), a);
    Game::Release();
    EXPECT_EQ(Game::Instance(), nullptr);
    Game::Release(); // one too many does nothing
}

TEST_F(GameTest, InitBuildsTheRootTreeInOrder)
{
    Game* game = Game::Get();
    ASSERT_EQ(game->Init(0, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(game->mRoot, nullptr);
    EXPECT_EQ(NameOf(game->mRoot), "Root");
    std::vector<std::string> children;
    // Follows the sibling links from the first child, so the vector holds the names in tree order
    // and the comparison checks order as well as presence.
    for (Ent* c = game->mRoot->firstChild; c; c = c->next)
        children.push_back(NameOf(c));
    EXPECT_EQ(children, (std::vector<std::string>{"Game Logic Root", "World", "Menu Root"}));
    EXPECT_EQ(game->mWorldNode->parent, game->mRoot);
    EXPECT_EQ(game->mNumCurLocalPlayers, 1);
    EXPECT_EQ(game->Shutdown(), 0);
    // Shutdown takes the tree down but the object itself lives until Release, which is why its
    // fields can still be read here.
    EXPECT_EQ(game->mRoot, nullptr);
    EXPECT_EQ(EntPendingCount(), 0);
    Game::Release();
}

TEST_F(GameTest, MissingConfigurationGivesTheDeclaredDefaultsAndShutdownWritesEveryKey)
{
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(game->windowed, 1);
    EXPECT_EQ(game->clearScreen, 0) << "the declared default wins over the constructor's 1";
    EXPECT_EQ(game->hRes, 640);
    EXPECT_EQ(game->forceOneLap, 1);
    EXPECT_EQ(game->defaultDetail, 1);
    EXPECT_FLOAT_EQ(game->observer.y, 80);
    game->Shutdown();
    Game::Release();

    // Read after Shutdown, since that is the step that writes the file. SetUp removed the old one,
    // so each key found was written by this run.
    std::string saved = ReadFile(ConfigPath());
    for (const char* key :
         {"runHwConfig",    "hRes",         "vRes",          "windowed",   "forceSoftwareVP", "d3dFormat",
          "lockVsync",      "tripleBuffer", "debug",         "drawWater",  "drawDevInfo",     "drawModels",
          "drawHud",        "wireFrame",    "clearScreen",   "observer.x", "observer.y",      "observer.z",
          "captureSeqNum",  "quickStart",   "drawParentVis", "developer",  "forceOneLap",     "defaultDetail",
          "detailOverride", "ignoreZones"})
        EXPECT_NE(saved.find(std::string("\n") + key + "="), std::string::npos) << key;
    // rfind with position 0 can match only at the very start, so this tests that the file begins
    // with the section name.
    EXPECT_EQ(saved.rfind("[Kx Config]", 0), 0u);
}

TEST_F(GameTest, SavingKeepsTheKeysOfTheApplicationAndTheDialog)
{
    // windowed=0 and hRes=1024 differ from the defaults 1 and 640, so reading them back proves
    // that the file was used. winWidth and the Other section are there to show that saving merges
    // into the file and does not rewrite it from the game's own variables.
    WriteConfig("[Kx Config]\nwinWidth=800\nwindowed=0\nhRes=1024\n[Other]\nx=1\n");
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(game->windowed, 0);
    EXPECT_EQ(game->hRes, 1024);
    game->Shutdown();
    Game::Release();
    std::string saved = ReadFile(ConfigPath());
    EXPECT_NE(saved.find("winWidth=800"), std::string::npos);
    EXPECT_NE(saved.find("[Other]\nx=1"), std::string::npos);
    EXPECT_NE(saved.find("hRes=1024"), std::string::npos);
}

TEST_F(GameTest, DebugVariableStartsAFreshLogWithTheSessionLine)
{
    // Stale text that must be gone afterwards; a log opened for appending would still contain it.
    std::ofstream(mFolder + "Debug.txt") << "old session\n";
    WriteConfig("[Kx Config]\ndebug=1\n");
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    // SetUp set the log mask to 0, so this line reaches the file only because Init read debug=1
    // and turned logging on.
    SlLog(SL_LOG_GENERAL, "hello\n");
    game->Shutdown();
    Game::Release();
    // The log is read after the game is gone, because the line that closes the session is written
    // while it goes down.
    std::string log = ReadFile(mFolder + "Debug.txt");
    EXPECT_EQ(log.find("old session"), std::string::npos);
    EXPECT_EQ(log.rfind("Debug Session started ", 0), 0u) << log;
    EXPECT_NE(log.find("hello\n"), std::string::npos);
    EXPECT_NE(log.find("Debug Session stopped "), std::string::npos);
}

TEST_F(GameTest, AFailedConfigurationSaveAtShutdownIsLogged)
{
    // Logging has to be on, or the failed save would leave no line to look for.
    WriteConfig("[Kx Config]\ndebug=1\n");
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    // A folder where the file was: the save cannot replace it.
    remove(ConfigPath().c_str());
    // Made after Init, so the configuration is still read normally and only the save at Shutdown
    // fails.
    ASSERT_EQ(mkdir(ConfigPath().c_str(), 0755), 0);
    game->Shutdown();
    Game::Release();
    // Frees the path again, so that the folder does not block the configuration file of a later
    // test.
    rmdir(ConfigPath().c_str());
    std::string log = ReadFile(mFolder + "Debug.txt");
    EXPECT_NE(log.find("the configuration could not be saved"), std::string::npos) << log;
}

// The engine modes the game runs with, the disc-error screen of a failed open that never waits, and the text
// reader left empty at shutdown.
TEST_F(GameTest, TheGameSetsItsEngineModesAndHandlesFileErrors)
{
    // Both modes are globals that an earlier test may have left at 1. Clearing them first means
    // the values read below were set by this game.
    D3dMaterialKeepAlpha = 0;
    I3dModelSetCopyLoad(0);
    Game* game = Game::Get();
    // Checked before Init: creating the game is enough to set this mode.
    EXPECT_EQ(D3dMaterialKeepAlpha, 1);
    game->Init(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(I3dModelGetCopyLoad(), 1);

    std::string logPath = mFolder + "Debug.txt";
    // There is no configuration here, so Init leaves logging off. The file and the mask are set by
    // hand, after Init, to catch the message.
    SlLogSetFile(logPath.c_str());
    SlLogSetMask(-1);
    // The error handling is switched on only around the one open that is meant to fail.
    SlFileErrorSetActive(1);
    EXPECT_EQ(SlFileOpen((mFolder + "no-such-file.dat").c_str(), 0), -1);
    SlFileErrorSetActive(0);
    SlLogSetMask(0);
    EXPECT_NE(ReadFile(logPath).find("Game: a data file could not be read\n"), std::string::npos);

    const char text[] = "[Section]\nkey=1\n";
    // The length leaves out the terminating zero, so the reader gets only the text. Loading it
    // gives Shutdown something to clear.
    ASSERT_EQ(SlTextLoadBuffer("probe.ini", text, (int)sizeof text - 1), 0);
    game->Shutdown();
    EXPECT_EQ(SlTextGetFileName()[0], 0) << "the text reader holds nothing after shutdown";
    Game::Release();
    // The mode outlives the game, so it is put back for the tests that follow.
    I3dModelSetCopyLoad(0);
}

// Input restarted on the game's window: keyboard and mouse read, the cursor pinned; stopped: nothing read,
// the cursor free.
TEST_F(GameTest, InputOnStartsTheDevicesAndInputOffStopsThem)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GameInputTest";
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, "GameInputTest", "Test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The input devices need a window and a module handle, so the system layer gets them before
    // the game is initialised on the same window.
    SlInit(hwnd, GetModuleHandle(nullptr));
    Game* game = Game::Get();
    game->Init(0, nullptr, hwnd, nullptr);
    SlInputSetEnabled(1, 1, 1);
    // The second round shows that the devices can be started again after InputOff, not only once.
    for (int round = 0; round < 2; ++round)
    {
        game->InputOn();
        EXPECT_EQ(SlInputIsStarted(), 1);
        EXPECT_EQ(SlDiKbdIsStarted(), 1);
        EXPECT_EQ(SlDiMouseIsStarted(), 1);
        EXPECT_EQ(game->mCursorFree, 0);
        game->InputOff();
        EXPECT_EQ(SlInputIsStarted(), 0);
        EXPECT_EQ(SlDiKbdIsStarted(), 0);
        EXPECT_EQ(game->mCursorFree, 1);
    }
    game->Shutdown();
    Game::Release();
    // The window goes last, because the game was initialised with its handle.
    DestroyWindow(hwnd);
}

TEST_F(GameTest, WithoutDebugNothingIsLogged)
{
    // Opened fully first, so that the 0 read after Init can only come from Init.
    SlLogSetMask(-1);
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(SlLogGetMask(), 0);
    // mkstemp yields an unused name. The file is removed at once, so if it exists later, SlLog
    // must have created it.
    char probe[] = "/tmp/tb-nolog-XXXXXX";
    int fd = mkstemp(probe);
    close(fd);
    remove(probe);
    SlLogSetFile(probe);
    SlLog(SL_LOG_GENERAL, "hello\n");
    struct stat st;
    // stat fails when there is no file, so a nonzero result means that nothing was logged.
    EXPECT_NE(stat(probe, &st), 0);
    game->Shutdown();
    Game::Release();
}

TEST_F(GameTest, UpdateReturnsTheQuitRequestAndAdvancesGameTime)
{
    gFakeMs = 1000;
    SlTimeSetSource(FakeClock);
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    // The size of this step is not checked; it fixes the time from which the next one is measured.
    EXPECT_EQ(game->Update(0), 0);
    gFakeMs += 20;
    EXPECT_EQ(game->Update(0), 0);
    EXPECT_FLOAT_EQ(game->mGameTime - game->mLastGameTime, 0.020f);
    // The clock moves by 500 ms but game time by only 0.033 s, so a long stall does not become one
    // huge step.
    gFakeMs += 500;
    EXPECT_EQ(game->Update(0), 0);
    EXPECT_FLOAT_EQ(game->mGameTime - game->mLastGameTime, 0.033f) << "the step is clamped to 33 ms";
    // The request does not act by itself: the next Update reports it through a nonzero result.
    game->RequestQuit();
    EXPECT_NE(game->Update(0), 0);
    game->Shutdown();
    Game::Release();
    SlTimeSetSource(nullptr);
}

// Loading steps report through the Game, which draws a frame when 66 ms have passed since its last one.
TEST_F(GameTest, ProgressDrawsAFrameAtMostEvery66Milliseconds)
{
    gFakeMs = 5000;
    SlTimeSetSource(FakeClock);
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    // Clock advance before a call, and whether that call draws. From 5000 the calls fall at 5000
    // (drawn), 5010, 5065 (65 ms, not yet), 5066 (66 ms, drawn), 5131 (65 ms), 5132 (drawn), 5532
    // (drawn) and 5532 again (0 ms, not drawn). The interval runs from the last drawn frame, not
    // from the last call.
    struct Step
    {
        uint64_t advanceMs;
        int drawn;
    } steps[] = {{0, 1}, {10, 0}, {55, 0}, {1, 1}, {65, 0}, {1, 1}, {400, 1}, {0, 0}};
    for (const Step& step : steps)
    {
        gFakeMs += step.advanceMs;
        EXPECT_EQ(SlProgress(1, "Reading game data"), step.drawn) << "at " << gFakeMs;
    }
    game->Shutdown();
    Game::Release();
    EXPECT_EQ(SlProgress(1, "after"), 0) << "the log handler again once the game is gone";
    SlTimeSetSource(nullptr);
}

// Global because a window procedure is a plain function and has no access to the test's locals.
std::vector<UINT> gWindowMessages;

LRESULT CALLBACK RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    gWindowMessages.push_back(message);
    // The default handling is needed as well as the recording: CreateWindowEx fails if the
    // creation messages are not answered properly.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A progress frame handles the window's messages, so that a long load never looks hung; a quit request is
// left in the queue for the main loop.
TEST_F(GameTest, ProgressFramesHandleTheWindowsMessages)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingWindowProc;
    wc.lpszClassName = "GameProgressTest";
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, "GameProgressTest", "progress", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    gFakeMs = 9000;
    SlTimeSetSource(FakeClock);
    // Init is not called: creating the game is enough for progress reports to reach it.
    Game* game = Game::Get();
    // Drops the messages that creating the window already sent.
    gWindowMessages.clear();
    // Posted, not sent, so it reaches the window procedure only if someone takes it off the queue,
    // here the progress frame.
    PostMessage(hwnd, WM_USER + 7, 0, 0);
    PostQuitMessage(3);
    EXPECT_EQ(SlProgress(1, "Asset precache"), 1);
    EXPECT_NE(std::find(gWindowMessages.begin(), gWindowMessages.end(), (UINT)(WM_USER + 7)),
              gWindowMessages.end());
    MSG msg = {};
    // The filter looks for the quit message alone, and PM_REMOVE takes it off the queue so that it
    // cannot end a later message loop. The exit code 3 arrives in wParam.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, (WPARAM)3);
    Game::Release();
    SlTimeSetSource(nullptr);
    DestroyWindow(hwnd);
}

TEST_F(GameTest, DefaultDetailSetsTheMainProfilesDetail)
{
    Game* game = Game::Get();
    // Level 0 turns dust and clouds off with 0.1 for the distances and details, level 1 turns them
    // on with 0.5, and level 2 keeps them on with 0.9.
    struct Case
    {
        int detail;
        uint8_t effects;
        float level;
    } cases[] = {{0, 0, 0.1f}, {1, 1, 0.5f}, {2, 1, 0.9f}};
    Profile* p = game->mProfiles[0];
    for (const Case& c : cases)
    {
        game->defaultDetail = c.detail;
        game->ApplyDefaultDetail();
        EXPECT_EQ(p->mDrawDust, c.effects) << c.detail;
        EXPECT_EQ(p->mDrawClouds, c.effects) << c.detail;
        EXPECT_FLOAT_EQ(p->mDrawDistance, c.level) << c.detail;
        EXPECT_FLOAT_EQ(p->mObjectDetail, c.level) << c.detail;
        EXPECT_FLOAT_EQ(p->mTerrainDetail, c.level) << c.detail;
    }
    // Outside the levels 0 to 2. The last case left 0.9 in the profile, so that value has to stay.
    game->defaultDetail = 7;
    game->ApplyDefaultDetail();
    EXPECT_FLOAT_EQ(p->mObjectDetail, 0.9f) << "an unknown level changes nothing";
    Game::Release();
}

TEST_F(GameTest, ProfileSettingsReachThePadsAndTheDisplay)
{
    Game* game = Game::Get();
    Profile* p = game->mProfiles[0];
    // Set directly in the first profile; the pads and the screen do not change until
    // ApplyProfileSettings copies the values over.
    p->mVibration = 0.25f;
    p->mContrast = 0.75f;
    p->mBrightness = 0.7f;
    p->mGamma = 0.6f;
    RumbleInit();
    game->ApplyProfileSettings();
    // Only the first profile was changed, yet the four pads are expected to take its vibration.
    for (int pad = 0; pad < 4; ++pad)
        EXPECT_FLOAT_EQ(RumbleGetChannel(pad)->strength, 0.475f) << pad; // 0.3 + 0.7 x 0.25
    EXPECT_FLOAT_EQ(D3dScreen.contrast, 1.25f);
    // Brightness and gamma are scaled differently: 0.7 and 0.6 both come out as 0.1.
    EXPECT_FLOAT_EQ(D3dScreen.brightness, 0.1f);
    EXPECT_FLOAT_EQ(D3dScreen.gamma, 0.1f);
    RumbleShutdown();
    Game::Release();
}

// Every queued event goes past the virtual pad and the menu key mapping to the world's local player, and the
// pads' state events after them; the menu mouse keeps the mouse from the player; input off stops at the
// mapping.
TEST_F(GameTest, PumpInputHandsTheQueueToThePlayerInItsOrder)
{
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    // The class must be registered before EntCreate can look it up by name.
    ASSERT_EQ(InputRecorder::Register(nullptr), 0);
    Ent* node = EntCreate("InputRecorder", game->mWorldNode, 0, nullptr, nullptr);
    ASSERT_NE(node, nullptr);
    InputRecorder* player = static_cast<InputRecorder*>(node->object);
    game->mWorld.mPlayers[0] = player;
    game->mWorld.mEnabled = 1; // a world without its skeleton: only its input is used here
    SlInputEvent drop;
    // SlEventGet returns 0 as long as it delivers an event. Emptying the queue keeps leftovers out
    // of the recorded order.
    while (SlEventGet(&drop) == 0)
    {
    }
    // One state event for each of the four pads, expected after the queued events.
    const std::vector<int> pads = {SL_PADSTATE, SL_PADSTATE, SL_PADSTATE, SL_PADSTATE};
    // Posts the given types, runs one PumpInput and returns a copy of what the player received.
    // The record is cleared first, so calls do not add up. A key press carries key 28, which the
    // menu mapping turns into a select event.
    auto pump = [&](std::initializer_list<int> types)
    {
        for (int type : types)
            SlEventPost(type, type == SL_KEYDOWN ? 28 : 0, 0);
        player->types.clear();
        game->PumpInput();
        return player->types;
    };

    // What was queued, then the pads' states, then what the mapping posted meanwhile.
    std::vector<int> want = {SL_KEYDOWN, SL_MOUSE0DOWN, SL_MOUSEMOVE, 1089};
    want.insert(want.end(), pads.begin(), pads.end());
    want.push_back(SL_MENUSELECT);
    EXPECT_EQ(pump({SL_KEYDOWN, SL_MOUSE0DOWN, SL_MOUSEMOVE, 1089}), want)
        << "Enter also posts the menu's select";

    game->mMenuMouse = 1;
    // Mouse events still arrive, but as SL_VOID, so the order and number of events stay the same.
    // The key press passes, the next four events (up to 1091) are blanked, and 1092 passes again.
    want = {SL_KEYDOWN, SL_VOID, SL_VOID, SL_VOID, SL_VOID, 1092};
    want.insert(want.end(), pads.begin(), pads.end());
    want.push_back(SL_MENUSELECT);
    EXPECT_EQ(pump({SL_KEYDOWN, SL_MOUSE0DOWN, SL_MOUSEMOVE, 1089, 1091, 1092}), want);
    game->mMenuMouse = 0;

    game->mInputEnabled = 0;
    // Not even the pad states arrive, so the list is empty and not merely shorter.
    EXPECT_TRUE(pump({SL_KEYDOWN, SL_MOUSEMOVE}).empty());
    game->mInputEnabled = 1;

    // The player was put in and the world switched on by hand, so both are undone before Shutdown
    // takes down the tree that holds the player's node.
    game->mWorld.mPlayers[0] = nullptr;
    game->mWorld.mEnabled = 0;
    game->Shutdown();
    Game::Release();
}

// A plain TEST without the fixture: the mapping is static and touches only the event queue, so
// neither a game nor the program folder is needed.
TEST(GameMenuKeys, NavigationKeysPostTheirMenuEvents)
{
    struct Case
    {
        int type, key, expected;
    };
    // Several keys can share an event, as 72 and 200 both give SL_MENUUP, and press and release
    // give different ones. The last two rows must post nothing: key 30 is not a navigation key,
    // and 28 counts only as a key press or release, not as a character.
    const Case cases[] = {
        {SL_KEYDOWN, 1, SL_MENUBACK},    {SL_KEYUP, 1, SL_MENUBACKUP},    {SL_KEYDOWN, 28, SL_MENUSELECT},
        {SL_KEYUP, 28, SL_MENUSELECTUP}, {SL_KEYDOWN, 72, SL_MENUUP},     {SL_KEYDOWN, 200, SL_MENUUP},
        {SL_KEYUP, 200, SL_MENUUPUP},    {SL_KEYDOWN, 75, SL_MENULEFT},   {SL_KEYDOWN, 203, SL_MENULEFT},
        {SL_KEYUP, 77, SL_MENURIGHTUP},  {SL_KEYDOWN, 205, SL_MENURIGHT}, {SL_KEYDOWN, 80, SL_MENUDOWN},
        {SL_KEYUP, 208, SL_MENUDOWNUP},  {SL_KEYDOWN, 30, SL_NONE},       {SL_CHAR, 28, SL_NONE},
    };
    // An event left by an earlier test would otherwise be taken for the result of the first case.
    SlEventFlush();
    for (const Case& c : cases)
    {
        SlInputEvent e = {};
        e.type = c.type;
        e.a = c.key;
        Game::MapMenuKeys(e);
        SlInputEvent out = {};
        int got = SlEventGet(&out);
        // A nonzero result from SlEventGet means that the queue was empty, which is what an
        // unmapped key should leave.
        if (c.expected == SL_NONE)
            EXPECT_NE(got, 0) << c.type << " " << c.key;
        else
        {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(out.type, c.expected) << c.type << " " << c.key;
        }
    }
}

TEST_F(GameTest, WorldSwitchesAreConfigurationVariables)
{
    // Two switches are turned off here, while drawParentVis is left out and has to come up with
    // its default of 1.
    WriteConfig("[Kx Config]\ndrawWater=0\ndrawHud=0\n");
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(game->mWorld.drawWater, 0);
    EXPECT_EQ(game->mWorld.drawHud, 0);
    EXPECT_EQ(game->mWorld.drawParentVis, 1);
    EXPECT_EQ(game->mWorld.mNumPlayers, 1);
    // Changed straight in the world's field. Finding 0 in the saved file shows that saving takes
    // the field's current value, not the one that was loaded.
    game->mWorld.drawParentVis = 0;
    game->Shutdown();
    Game::Release();
    std::string saved = ReadFile(ConfigPath());
    EXPECT_NE(saved.find("drawParentVis=0"), std::string::npos);
    EXPECT_NE(saved.find("drawWater=0"), std::string::npos);
}

TEST_F(GameTest, ScriptsRunOnTheGameClock)
{
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    ASSERT_NE(game->mScriptHost, nullptr);
    EXPECT_EQ(ScriptHost::Instance(), game->mScriptHost);
    LuaScript* script = game->mScriptHost->CreateScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->ExecuteString("gameScriptRan = 1"), 0);
    EXPECT_EQ(script->GetGlobalNumber("gameScriptRan"), 1.0);
    game->Shutdown();
    // The script host ends with Shutdown, while the game object is still there until Release.
    EXPECT_EQ(ScriptHost::Instance(), nullptr);
    Game::Release();
}

TEST_F(GameTest, ProfilesAreNamedAndTheMainOneIsSavedWhenChanged)
{
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    for (int i = 0; i < kGameLocalPlayers; ++i)
    {
        ASSERT_NE(game->mProfiles[i], nullptr);
        // Names count from 1: index 0 gives "Player 1", index 1 gives "Player 2".
        std::u16string expected = u"Player " + std::u16string(1, (char16_t)(u'1' + i));
        EXPECT_EQ(std::u16string(game->mProfiles[i]->mName), expected);
        EXPECT_FALSE(game->mProfiles[i]->IsDirty());
    }
    game->Shutdown();
    Game::Release();
    struct stat st;
    EXPECT_NE(stat((mFolder + "Saves/Player 1").c_str(), &st), 0) << "an unchanged profile writes nothing";

    game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    game->mProfiles[0]->mBragsTotal = 1234;
    // Shutdown goes by this mark when it decides whether to save; the first session above left the
    // profile unmarked and wrote nothing.
    game->mProfiles[0]->MarkDirty();
    game->Shutdown();
    Game::Release();
    EXPECT_EQ(stat((mFolder + "Saves/Player 1").c_str(), &st), 0);

    // A fresh object, so the total can only come from the file that Shutdown wrote.
    Profile loaded;
    EXPECT_EQ(loaded.Load(u"Player 1"), 0);
    EXPECT_EQ(loaded.mBragsTotal, 1234);
    // TearDown removes only the configuration and the log, so the saved profile has to be deleted
    // here or later runs would find it.
    SaveContainerDelete(0, u"Player 1");
}

TEST_F(GameTest, LoadingTheGameDataRunsTheStartupScriptOnce)
{
    mkdir((mFolder + "Data").c_str(), 0755);
    std::string script = mFolder + "Data/StartupQuick.lua";
    // Counts its own runs: the first finds no value and stores 0 + 1 = 1, and a second would store
    // 2.
    std::ofstream(script) << "startupRuns = (startupRuns or 0) + 1\n";
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    ASSERT_NE(game->mScriptHost, nullptr);
    game->LoadGameData();
    EXPECT_EQ(game->mDataLoaded, 1);
    EXPECT_EQ(game->gameOver, 1);
    game->LoadGameData();
    // Created after the startup script ran, yet it can read the counter, because scripts of one
    // host share their globals.
    LuaScript* probe = game->mScriptHost->CreateScript();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetGlobalNumber("startupRuns"), 1.0) << "a second load does nothing";
    game->Shutdown();
    Game::Release();
    remove(script.c_str());
}

TEST_F(GameTest, ScriptsReachTheEntityTreeAndTheConsoleExists)
{
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    ASSERT_NE(game->mScriptHost, nullptr);
    EXPECT_NE(game->mConsole, nullptr);
    LuaScript* script = game->mScriptHost->CreateScript();
    ASSERT_NE(script, nullptr);
    // Gives the scripts a handle to the root under a global name, so that the searches below have
    // a place to start.
    game->mScriptHost->SetGlobalPointer(ScriptEntityHandle(game->mRoot), "testRoot");
    // The comparisons are turned into 1 or 0 because the test reads script results as numbers.
    EXPECT_EQ(script->ExecuteString("found = (Entity.FindName(testRoot, 'Menu Root') ~= NULLENT) and 1 or 0\n"
                                    "missing = (Entity.FindName(testRoot, 'Nowhere') == NULLENT) and 1 or 0"),
              0);
    EXPECT_EQ(script->GetGlobalNumber("found"), 1.0);
    EXPECT_EQ(script->GetGlobalNumber("missing"), 1.0);
    // The class procedures are looked up only after this call, which loads the game data.
    game->LoadGameData();
    EXPECT_EQ(script->ExecuteString("bound = (EntNull ~= nil and SwitchNode ~= nil) and 1 or 0"), 0);
    EXPECT_EQ(script->GetGlobalNumber("bound"), 1.0) << "the class procedures are script globals";
    EXPECT_EQ(script->ExecuteString("root = (Game.GetRootEntity() ~= NULLENT) and 1 or 0"), 0);
    EXPECT_EQ(script->GetGlobalNumber("root"), 1.0) << "the Game library reaches this game";
    EXPECT_EQ(script->ExecuteString("camera = (Camera.SetMode ~= nil and CMX_SLEWER == 16) and 1 or 0"), 0);
    EXPECT_EQ(script->GetGlobalNumber("camera"), 1.0) << "the Camera library is opened with the others";
    game->Shutdown();
    Game::Release();
}

// A track file of random bytes and one cut in half: each is named in the log, and the script entity of the
// cut file names the track file along with the script it could not read.
TEST_F(GameTest, DamagedTrackFilesAreNamed)
{
    std::string maps = mFolder + "Data/Maps";
    mkdir((mFolder + "Data").c_str(), 0755);
    mkdir(maps.c_str(), 0755);
    WriteConfig("[Kx Config]\ndebug=1\n");
    // The backslashes are escaped twice: C++ turns the four into two, and Lua reads those two as
    // one.
    std::ofstream(mFolder + "Data/StartupQuick.lua") << "Entity.CreateClass(LuaScript, '\\\\', 0)\n";
    std::ofstream(maps + "/Tracks.ini") << "[TrackList]\nnumTracks=1\n[Track000]\nuuid=0\nname=Test\n"
                                           "file0=Maps\\Noise.ent\nfile1=Maps\\Half.ent\n";
    // There is a zero byte in the middle, so the string below is built with an explicit length;
    // otherwise it would stop there. The minus one drops the terminator.
    const char noise[] = "\x8f\x01[\xff\xfe=\x07\n\x13z\x00\x9d";
    std::ofstream(maps + "/Noise.ent", std::ios::binary) << std::string(noise, sizeof noise - 1);
    // The sections of the script entity and of the camera were in the half that is gone.
    std::ofstream(maps + "/Half.ent")
        << "[Entities]\nGroup EntNull\nScript LuaScript\nPlayer InputRecorder\n";
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    // The cut file lists an entity of this class, so it must be registered before the track world
    // is built.
    ASSERT_EQ(InputRecorder::Register(nullptr), 0);
    game->LoadGameData();
    ASSERT_EQ(game->mTracks.Count(), 1);
    // BuildTrackWorld builds the track held in mTrack, so the list entry is copied there first.
    game->mTracks.Find(0)->CopyTo(game->mTrack);
    // Damaged files do not make the build fail: it returns 0, and the script entity from the cut
    // file still exists afterwards.
    EXPECT_EQ(game->BuildTrackWorld(), 0);
    EXPECT_NE(EntFindName(game->mWorldNode, "Script"), nullptr);
    game->UnloadWorld();
    game->Shutdown();
    Game::Release();
    std::string log = ReadFile(mFolder + "Debug.txt");
    EXPECT_NE(log.find("A track file is missing or damaged, so this track cannot be raced as it was made. (" +
                       mFolder + "Data/Maps/Noise.ent)"),
              std::string::npos)
        << log;
    // The cut file still has a readable entity list, so it must not be reported as damaged; it
    // gets the narrower messages checked below.
    EXPECT_EQ(log.find("made. (" + mFolder + "Data/Maps/Half.ent)"), std::string::npos) << log;
    EXPECT_NE(
        log.find(mFolder + "Data/Maps/Half.ent has no section for Player, its properties are the defaults"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("no section for Group"), std::string::npos) << "a group keeps nothing in its section";
    EXPECT_NE(log.find("(the script of \"Script\" in " + mFolder + "Data/Maps/Half.ent): cannot read"),
              std::string::npos)
        << log;
    testfiles::RemoveAll(mFolder + "Data");
}

TEST_F(GameTest, TheCurrentTrackBuildsItsWorldFromItsEntityFiles)
{
    std::string maps = mFolder + "Data/Maps";
    mkdir((mFolder + "Data").c_str(), 0755);
    mkdir(maps.c_str(), 0755);
    std::ofstream(maps + "/Tracks.ini") << "[TrackList]\nnumTracks=1\n[Track000]\nuuid=0\nname=Test\n"
                                           "file0=Maps\\Course.ent\nfile1=\n";
    // Each line gives a name, a class and optionally a parent, so Child is created under Holder
    // and not directly under the world node.
    std::ofstream(maps + "/Course.ent") << "[Entities]\nHolder EntNull\nChild EntNull Holder\n";
    Game* game = Game::Get();
    game->Init(0, nullptr, nullptr, nullptr);
    game->LoadGameData();
    ASSERT_EQ(game->mTracks.Count(), 1);
    game->mTracks.Find(0)->CopyTo(game->mTrack);
    game->BuildTrackWorld();
    EXPECT_EQ(game->mWorld.mEnabled, 1);
    EXPECT_EQ(game->mWorld.mPaused, 0);
    Ent* holder = EntFindName(game->mWorldNode, "Holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->firstChild, nullptr);
    EXPECT_EQ(NameOf(holder->firstChild), "Child");
    // Removes the track's entities but keeps the world node, which is searched again on the next
    // line.
    game->UnloadWorld();
    EXPECT_EQ(EntFindName(game->mWorldNode, "Holder"), nullptr);
    game->Shutdown();
    Game::Release();
    testfiles::RemoveAll(mFolder + "Data/Maps");
}
