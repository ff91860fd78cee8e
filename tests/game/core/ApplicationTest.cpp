/*
 * Takes an application through its whole life against a real display: Create, messages sent to its
 * window, Run until it ends, then Exit, checking sizes, activity flags, device loss and rendered
 * pixels on the way. CountingApp scripts the turns of the loop through its Update and Render hooks
 * and leaves a trace for the assertions. Tests that want no turns destroy the window first, so
 * that Run comes back by itself. The configuration tests need no window and look only at the
 * fields that reading the keys leaves behind. With a program path defined, further tests start the
 * game as a child process and judge it by its window, log and exit status.
 */
#include "Application.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dReadBack.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "Ent.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "GameApplication.h"
#include "GameConsole.h"
#include "ModelSet.h"
#include "TestRequire.h"
#include "WorldManager.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Records every update and render, and whether the application was active when it ran.
class CountingApp : public Application
{
  public:
    // One letter for each counted call, in the order the calls came, so a single string comparison
    // checks both number and order.
    std::string mTrace;
    int mUpdates = 0;
    // Ends at 1 in the scripted run: the third update deactivates the application and the render
    // of that same turn follows.
    int mRendersWhileInactive = 0;
    int mUpdatesWhileInactive = 0;
    // Handed back by Init, so a test can make Create fail by setting it before the call.
    int mInitResult = 0;

    // Set by Update and cleared by the next Render, which pairs each counted render with one
    // update.
    int mAfterUpdate = 0;

    int Init() override
    {
        mAllowMultipleInstances = 1;
        return mInitResult;
    }

    void Update() override
    {
        mAfterUpdate = 1;
        ++mUpdates;
        mTrace += 'U';
        // Sampled before the deactivation below, so the third turn still counts as an update made
        // while active.
        if (!mActive)
            ++mUpdatesWhileInactive;
        if (mUpdates == 3)
        {
            // Lose the foreground, queue a few messages, then come back.
            SendMessage(mHwnd, WM_ACTIVATEAPP, 0, 0);
            // SendMessage has already run the window procedure, so mActive is 0 here. Posted
            // messages wait in the queue instead, which makes the loop pass three ordinary
            // messages while inactive before it reaches the activation.
            for (int i = 0; i < 3; ++i)
                PostMessage(mHwnd, WM_USER, 0, 0);
            PostMessage(mHwnd, WM_ACTIVATEAPP, 1, 0);
        }
        // The sixth turn is still completed after this: the expected trace ends with its R.
        if (mUpdates == 6)
            mQuit = 1;
    }

    // Renders the window asks for (paint, move, size) come between turns; only a turn's own render counts.
    void Render() override
    {
        if (!mAfterUpdate)
            return;
        mAfterUpdate = 0;
        mTrace += 'R';
        if (!mActive)
            ++mRendersWhileInactive;
    }
};

class ApplicationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The environment passes through fork and exec, so the setting also holds for the game
        // programs started further down.
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        // A private runtime folder keeps the instance lock of each test process, and of the game
        // programs it starts, apart from every other one.
        static char runtime[] = "/tmp/tb-app-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable array. Both
        // variables are static because SetUp runs before each test: the folder is made once and
        // shared by the tests of this process.
        static const char* folder = mkdtemp(runtime);
        ASSERT_NE(folder, nullptr);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        TB_REQUIRE(Win32HasDisplay(), "no display");
    }
};
} // namespace

TEST_F(ApplicationTest, OneUpdateAndOneRenderPerIdleTurnNoneWhileInactive)
{
    CountingApp app;
    ASSERT_EQ(app.Create(), 0);
    EXPECT_EQ(app.mRunning, 1);
    EXPECT_EQ(app.mActive, 1);
    app.Run();
    EXPECT_EQ(app.Exit(), 0);

    // The deactivating turn still renders; nothing runs until the activation arrives.
    EXPECT_EQ(app.mTrace, "URURURURURUR");
    // The quit comes at the sixth update whatever happened before, so an extra turn taken while
    // inactive would leave the trace unchanged. These two counters are what would show it.
    EXPECT_EQ(app.mUpdatesWhileInactive, 0);
    EXPECT_EQ(app.mRendersWhileInactive, 1);
    EXPECT_EQ(app.mRunning, 0);
    EXPECT_FALSE(IsWindow(app.mHwnd));
}

TEST_F(ApplicationTest, WindowedStartHasTheConfiguredClientSize)
{
    struct WindowedApp : Application
    {
        int Init() override
        {
            mAllowMultipleInstances = 1;
            mWinWidth = 640;
            mWinHeight = 480;
            return 0;
        }
    } app;
    // These values have to lose to the 640 x 480 that Init stores, which shows that the window
    // gets its size after Init has run.
    app.mWinWidth = 320;
    app.mWinHeight = 200;
    ASSERT_EQ(app.Create(), 0);
    RECT client;
    ASSERT_TRUE(GetClientRect(app.mHwnd, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    int desktopW = 0, desktopH = 0;
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    // The desktop rectangle starts at 0, 0, so its right and bottom edges are its width and
    // height.
    desktopW = desktop.right;
    desktopH = desktop.bottom;
    EXPECT_EQ(app.mHRes, desktopW) << "in a window the back buffer takes the desktop size";
    EXPECT_EQ(app.mVRes, desktopH);
    // No turns are wanted here. With its window destroyed, Run has to return without help from
    // mQuit, and Exit then follows it as in a normal shutdown.
    DestroyWindow(app.mHwnd);
    app.Run();
    app.Exit();
}

TEST_F(ApplicationTest, AFullScreenModeTheDisplayLacksOpensAWindowOfThatSize)
{
    struct FullScreenApp : Application
    {
        int mUnreadable = 0;
        int Init() override
        {
            mAllowMultipleInstances = 1;
            // Asks for full screen. Create has to put this back to 1 when it falls back to a
            // window, and the test checks that.
            mWindowed = 0;
            mWindowedUnreadable = mUnreadable;
            mHRes = 800;
            mVRes = 600;
            return 0;
        }
    };
    // 800 x 600 is no mode of the test display; a "windowed" that is no number asks for no full screen.
    for (int unreadable : {0, 1})
    {
        FullScreenApp app;
        app.mUnreadable = unreadable;
        ASSERT_EQ(app.Create(), 0) << unreadable;
        EXPECT_EQ(app.mWindowed, 1);
        RECT client;
        ASSERT_TRUE(GetClientRect(app.mHwnd, &client));
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
        EXPECT_NE(std::string(app.mWindowNote).find("running in a 800x600 window instead"), std::string::npos)
            << app.mWindowNote;
        DestroyWindow(app.mHwnd);
        app.Run();
        EXPECT_EQ(app.Exit(), 0);
    }
}

TEST_F(ApplicationTest, ALostDeviceIsResetOnceAndItsSharedBuffersMadeAgain)
{
    // Each frame covers the screen in green through the shared dynamic buffer.
    struct ResetApp : CountingApp
    {
        int mBefore = 0, mAfter = 0;
        // Both start at the opposite of the value expected at the end, so a hook that is never
        // called fails the test too.
        int mModelBufferDuringReset = 1, mModelBufferAfter = 0;
        void BeforeDeviceReset() override
        {
            ++mBefore;
            mModelBufferDuringReset = ModelSetSharedBuffer() != nullptr;
        }
        void AfterDeviceReset() override
        {
            ++mAfter;
            mModelBufferAfter = ModelSetSharedBuffer() != nullptr;
        }
        void Render() override
        {
            // Comes first so that the trace is kept even when the scene cannot begin and the
            // function returns early.
            CountingApp::Render();
            // With all three matrices at identity, the rectangle's corners are already clip
            // coordinates, and -1 to 1 covers the whole viewport.
            D3dSetWorldMatrix(&kMat4Identity);
            D3dSetViewMatrix(&kMat4Identity);
            D3dSetProjMatrix(&kMat4Identity);
            D3dSetCullMode(D3DCULL_NONE);
            D3dSetAlphaTestEnable(0);
            // The constant factor is the only source of colour: each stage operation selects
            // argument 1 unchanged, so neither a texture nor a vertex colour can alter the green.
            D3dSetTextureFactor(0xFF00FF00u);
            D3dSetColorOp(0, D3DTOP_SELECTARG1);
            D3dSetColorArg1(0, D3DTA_TFACTOR);
            D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
            D3dSetAlphaArg1(0, D3DTA_TFACTOR);
            // Black makes a failed draw visible, because the pixel read at the end would then not
            // be green.
            D3dSetClearColor(0, 0, 0);
            D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
            if (D3dBeginScene() != 0)
                return;
            D3dDrawRect(-1, -1, 1, 1, 0.5f);
            D3dEndScene();
        }
    } app;
    ASSERT_EQ(app.Create(), 0);
    ASSERT_NE(D3dScreen.device, nullptr);
    ASSERT_EQ(ModelSetStartup(kModelSharedVertices), 0);
    ASSERT_NE(ModelSetSharedBuffer(), nullptr);
    ASSERT_NE(app.mDynamicVb, nullptr);
    EXPECT_EQ(D3dGetDynamicVb(), app.mDynamicVb);
    D3d8TestLoseDevice(D3dScreen.device, 2);
    app.Run(); // six turns; the device answers lost twice, then can be reset
    EXPECT_EQ(app.mBefore, 1);
    EXPECT_EQ(app.mAfter, 1);
    EXPECT_EQ(app.mDeviceLost, 0);
    EXPECT_NE(D3dGetDynamicVb(), nullptr);
    EXPECT_EQ(D3dGetDynamicVb(), app.mDynamicVb);
    // Run ends at the sixth update, so fewer than six R letters means that at least one update had
    // no render of its own.
    EXPECT_LT(std::count(app.mTrace.begin(), app.mTrace.end(), 'R'), 6)
        << "no frames while the device is lost";
    EXPECT_EQ(app.mModelBufferDuringReset, 0) << "the model sets' shared buffer is freed for the reset";
    EXPECT_EQ(app.mModelBufferAfter, 1) << "and made again after it";
    // Done while the device still exists, since Exit leaves the device pointer null.
    EXPECT_EQ(ModelSetShutdown(), 0);
    // Has to be read before Exit for the same reason. The mask drops the top byte, so only red,
    // green and blue are compared.
    EXPECT_EQ(D3dReadPixel(D3dScreen.screenWidth / 2, D3dScreen.screenHeight / 2) & 0xFFFFFFu, 0x00FF00u)
        << "the frames after the reset draw through the new buffers";
    app.Exit();
    EXPECT_EQ(D3dScreen.device, nullptr);
    EXPECT_EQ(D3dGetDynamicVb(), nullptr);
}

TEST_F(ApplicationTest, RunWhileInactiveIgnoresDeactivation)
{
    CountingApp app;
    ASSERT_EQ(app.Create(), 0);
    app.mRunWhileInactive = 1;
    // SendMessage returns only after the window procedure has handled the message, so mActive can
    // be checked at once. Without the flag the same message clears it.
    SendMessage(app.mHwnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(app.mActive, 1);
    DestroyWindow(app.mHwnd);
    app.Run();
    app.Exit();
}

TEST_F(ApplicationTest, InitFailureEndsCreation)
{
    CountingApp app;
    app.mInitResult = -1;
    // The result of Init comes out of Create unchanged and mRunning stays 0, so this test goes on
    // to neither Run nor Exit.
    EXPECT_EQ(app.Create(), -1);
    EXPECT_EQ(app.mRunning, 0);
    DestroyWindow(app.mHwnd);
}

TEST_F(ApplicationTest, SecondInstanceInTheSameSessionIsRefused)
{
    CountingApp first;
    ASSERT_EQ(first.Create(), 0);
    {
        CountingApp second;
        second.mAllowMultipleInstances = 0;
        // Init allows several instances, but the check runs before Init.
        EXPECT_EQ(second.Create(), -1);
        // A null handle shows that the refusal comes before a window is made.
        EXPECT_EQ(second.mHwnd, nullptr);
    }
    // The second application ended with the block above, so the global is pointed at the one still
    // alive before its window is destroyed and its loop runs.
    gApplication = &first;
    DestroyWindow(first.mHwnd);
    first.Run();
    first.Exit();
}

TEST_F(ApplicationTest, SystemCommandsAreSwallowedOnlyInFullScreen)
{
    CountingApp app;
    ASSERT_EQ(app.Create(), 0);
    for (WPARAM command : {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER})
    {
        // Changes only the flag, not the display mode, so the full-screen branch can be tested in
        // an ordinary window.
        app.mWindowed = 0;
        EXPECT_EQ(SendMessage(app.mHwnd, WM_SYSCOMMAND, command, 0), 0);
    }
    app.mWindowed = 1;
    // In Win32, answering the suspend query with 1 grants it.
    EXPECT_EQ(SendMessage(app.mHwnd, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
    EXPECT_EQ(SendMessage(app.mHwnd, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 1);
    DestroyWindow(app.mHwnd);
    app.Run();
    app.Exit();
}

TEST_F(ApplicationTest, MinimisingDeactivatesAndKeepsTheLastSize)
{
    CountingApp app;
    ASSERT_EQ(app.Create(), 0);
    // The low word holds the width and the high word the height: 600 * 65536 + 800 = 39322400.
    SendMessage(app.mHwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(app.mWinWidth, 800);
    EXPECT_EQ(app.mWinHeight, 600);
    // This message carries a size of 0 x 0. Storing it would lose the 800 x 600 that is checked
    // again below.
    SendMessage(app.mHwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(app.mActive, 0);
    EXPECT_EQ(app.mWinWidth, 800);
    EXPECT_EQ(app.mWinHeight, 600);
    DestroyWindow(app.mHwnd);
    app.Run();
    app.Exit();
}

TEST(GameApplicationConfig, KeysReadDependOnTheWindowedKey)
{
    struct Case
    {
        int windowed;
        std::vector<std::string> expectRead;
    };
    // The reader lambda captures nothing, so the keys it records and the answer it gives live in
    // static variables, which it can still reach.
    static std::vector<std::string> read;
    static int windowedValue;
    auto reader = [](const char* key, int defaultValue)
    {
        read.push_back(key);
        // Handing the default back for other keys makes the fields show the defaults that
        // ReadConfigKeys itself passes in.
        return std::string(key) == "windowed" ? windowedValue : defaultValue;
    };
    // The lists are compared element by element, so the order of the reads counts as well as the
    // set of keys.
    for (const Case& c : {Case{1,
                               {"windowed", "deviceId", "d3dFormat", "lockVsync", "winWidth", "winHeight",
                                "runWhileInactive", "lockableBackbuffer"}},
                          Case{0, {"windowed", "deviceId", "d3dFormat", "lockVsync", "hRes", "vRes"}}})
    {
        GameApplication app;
        // The static list outlives the loop pass and would otherwise still hold the keys of the
        // previous case.
        read.clear();
        windowedValue = c.windowed;
        app.ReadConfigKeys(reader);
        EXPECT_EQ(read, c.expectRead);
        EXPECT_EQ(app.mWindowed, c.windowed);
        EXPECT_EQ(app.mFormat, 22);
        if (c.windowed)
        {
            EXPECT_EQ(app.mWinWidth, 640);
            EXPECT_EQ(app.mWinHeight, 480);
        }
        else
        {
            EXPECT_EQ(app.mHRes, 640);
            EXPECT_EQ(app.mVRes, 480);
        }
    }
}

#ifdef TB_TURFBLITZ_PROGRAM
namespace
{
// The child becomes the game and the parent gets its process id. execl returns only on failure,
// and the child then leaves with 127 through _exit, which skips the exit handlers and buffered
// output it inherited from the test process.
pid_t StartGame()
{
    pid_t pid = fork();
    if (pid == 0)
    {
        execl(TB_TURFBLITZ_PROGRAM, TB_TURFBLITZ_PROGRAM, (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// Polls every 50 ms, so 20 seconds make 400 tries. A normal end gives the exit status, 0 to 255.
// Death by a signal gives 1000 plus its number, for example 1011 for signal 11, so the two cannot
// be confused. A timeout gives -1.
int WaitExit(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i)
    {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        usleep(50000);
    }
    // The blocking wait after the kill collects the child, so it does not stay behind as a zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Polls like WaitExit and returns 1 as soon as a window has the expected class and title. The
// search is not tied to a process id.
int WaitForWindow(int seconds)
{
    for (int i = 0; i < seconds * 20; ++i)
    {
        if (FindWindow(kAppWindowClass, kAppWindowTitle))
            return 1;
        usleep(50000);
    }
    return 0;
}
} // namespace

// The real program started with "debug" set on the sample data writes a log without a fault in it.
TEST_F(ApplicationTest, GameProgramStartedWithDebugLogsNoFault)
{
    std::string program = TB_TURFBLITZ_PROGRAM;
    // Keeps the trailing slash: "/a/b/game" gives "/a/b/". Without a slash, rfind gives npos,
    // adding 1 wraps it to 0, and the folder is empty, which makes the paths relative.
    std::string folder = program.substr(0, program.rfind('/') + 1);
    std::string config = folder + "Saves/Config.ini", log = folder + "Debug.txt";
    std::string kept;
    {
        // The user's configuration is kept to be written back later. If the file cannot be opened,
        // the kept text is empty.
        std::ifstream in(config);
        std::stringstream text;
        text << in.rdbuf();
        kept = text.str();
    }
    testfiles::WriteGameConfig(folder, "windowed=1\ndebug=1\n");
    // Removes an earlier log, so that the lines read below come from this run.
    remove(log.c_str());
    pid_t game = StartGame();
    // EXPECT rather than ASSERT, because the game must still be stopped and the configuration
    // written back when no window appears.
    EXPECT_TRUE(WaitForWindow(20)) << "the game window did not appear";
    kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 20), 0);
    // The temporary stream is flushed and closed at the end of this statement, after the game has
    // ended.
    std::ofstream(config) << kept;

    std::ifstream in(log);
    ASSERT_TRUE(in.good()) << "no " << log;
    std::string line;
    int lines = 0;
    while (std::getline(in, line))
    {
        ++lines;
        // "rror" matches both "Error" and "error".
        for (const char* fault : {"cannot", "(WARN)", "rror", "missing", "not found", "did not", "failed",
                                  "could not", "already registered"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
    // Keeps an empty log from passing, since the loop above would then have checked nothing.
    EXPECT_GT(lines, 2);
    remove(log.c_str());
}

TEST_F(ApplicationTest, GameProgramRefusesASecondStartAndClosesCleanly)
{
    std::string program = TB_TURFBLITZ_PROGRAM;
    std::string folder = program.substr(0, program.rfind('/') + 1);
    testfiles::WriteGameConfig(folder);
    pid_t first = StartGame();
    // The second start must wait for this window, because two programs starting together could
    // race for the instance lock.
    ASSERT_TRUE(WaitForWindow(20)) << "the game window did not appear";
    pid_t second = StartGame();
    // An exit status keeps only the low eight bits, so -1 arrives as 255.
    EXPECT_EQ(WaitExit(second, 20), 255);
    // With WNOHANG, waitpid returns 0 for a child that has not ended.
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance must still run";
    kill(first, SIGTERM); // arrives as a close request
    EXPECT_EQ(WaitExit(first, 20), 0);
    remove((folder + "Saves/Config.ini").c_str());
}
#endif

TEST(GameApplicationConfig, ConfigurationFileGivesTheWindowAndDeviceKeys)
{
    struct Case
    {
        const char* text;
        int windowed, winWidth, winHeight, hRes, vRes, format, runWhileInactive, unreadable = 0;
    };
    // Two kinds of default meet here. A key that is read but absent gives 640 x 480, while fields
    // whose keys are not read keep their initial values: 1024 x 768 for the resolution, 320 x 200
    // for the window. So "windowed= 0x0" with only hRes=800 expects a resolution of 800 x 480 and
    // a window of 320 x 200.
    const Case cases[] = {
        {"", 1, 640, 480, 1024, 768, 22, 0},
        {"[Kx Config]\nwindowed=1\nwinWidth=800\nwinHeight=600\nrunWhileInactive=1\n", 1, 800, 600, 1024, 768,
         22, 1},
        // Full screen: the window keys are not read, the resolution keys are.
        {"[Kx Config]\nwindowed=0\nwinWidth=800\nhRes=1280\nvRes=720\nd3dFormat=23\n", 0, 320, 200, 1280, 720,
         23, 0},
        {"[Other]\nwindowed=0\n[Kx Config]\nwinWidth=1024\n", 1, 1024, 480, 1024, 768, 22, 0},
        {"[Kx Config]\nwindowed= 0x0 \nhRes=800\n", 0, 320, 200, 800, 480, 22, 0},
        // Not a number: marked, so that the device opens a window of the full-screen size.
        {"[Kx Config]\nwindowed=yes\nhRes=800\nvRes=600\n", 0, 320, 200, 800, 600, 22, 0, 1},
        {"[Kx Config]\nwindowed=1x\n", 1, 640, 480, 1024, 768, 22, 0, 1},
    };
    char folder[] = "/tmp/tb-config-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/Config.ini";
    for (const Case& c : cases)
    {
        // Mode "w" empties the file, so each case replaces the text of the one before.
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(c.text, f);
        // Closing flushes the text to the file before ReadConfigFile opens it.
        fclose(f);
        GameApplication app;
        app.ReadConfigFile(path.c_str());
        EXPECT_EQ(app.mWindowed, c.windowed) << c.text;
        EXPECT_EQ(app.mWinWidth, c.winWidth) << c.text;
        EXPECT_EQ(app.mWinHeight, c.winHeight) << c.text;
        EXPECT_EQ(app.mHRes, c.hRes) << c.text;
        EXPECT_EQ(app.mVRes, c.vRes) << c.text;
        EXPECT_EQ(app.mFormat, c.format) << c.text;
        EXPECT_EQ(app.mRunWhileInactive, c.runWhileInactive) << c.text;
        EXPECT_EQ(app.mWindowedUnreadable, c.unreadable) << c.text;
    }
    remove(path.c_str());
    // An absent file has to give the same window defaults as an empty one.
    GameApplication missing;
    missing.ReadConfigFile((std::string(folder) + "/Absent.ini").c_str());
    EXPECT_EQ(missing.mWindowed, 1);
    EXPECT_EQ(missing.mWinWidth, 640);
    EXPECT_EQ(missing.mWinHeight, 480);
    rmdir(folder);
}

TEST_F(ApplicationTest, TheVisibleConsoleDrawsItsTranslucentPanelInTheTopLeftCorner)
{
    CountingApp app;
    ASSERT_EQ(app.Create(), 0);
    GameConsole console;
    console.Activate();
    ASSERT_TRUE(console.IsVisible());
    ASSERT_EQ(D3dBeginScene(), 0);
    D3dSetClearColor(0, 0, 0);
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    console.Render();
    D3dEndScene();
    // One point lies inside the panel and one outside. Blending over black should leave 127 * 143
    // / 255, about 71, in the green channel, and the tolerance of 3 allows for rounding on the
    // device.
    unsigned inside = D3dReadPixel(270, 300);
    unsigned outside = D3dReadPixel(600, 450);
    // 0x7f green at alpha 0x8f over black.
    EXPECT_NEAR((int)((inside >> 8) & 0xff), 0x7f * 0x8f / 255, 3) << std::hex << inside;
    EXPECT_EQ(inside & 0xff00ff, 0u) << std::hex << inside;
    EXPECT_EQ(outside & 0xffffff, 0u) << std::hex << outside;
    DestroyWindow(app.mHwnd);
    app.Run();
    app.Exit();
}

TEST_F(ApplicationTest, AnOpaqueFadeCoversItsViewportAndNothingElse)
{
    // An entity that answers with a fixed view from the origin, which gives each viewport a camera
    // to draw with.
    struct FixedCamera : Obj3Base
    {
        int GetView(View* view) override
        {
            view->fov = 1.0f;
            view->perspective = 1;
            view->view = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            view->position = {0, 0, 0};
            return 1;
        }
    };
    CountingApp app;
    ASSERT_EQ(app.Create(), 0);
    ASSERT_EQ(EntClassListCreate(), 0);
    EntNull::Register("");
    {
        WorldManager world;
        world.mWorldNode = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(world.mWorldNode, nullptr);
        world.Enable();
        FixedCamera top, bottom;
        world.mNumViewports = 2;
        world.SetWindowEntity(0, &top);
        world.SetWindowEntity(1, &bottom);
        world.mFades[0].SetColor(255, 0, 0);
        world.mFades[0].mValue = 0.0f;   // opaque red over the top half
        world.mFades[1].mValue = 0.996f; // too faint to draw

        ASSERT_EQ(D3dBeginScene(), 0);
        // A clear reaches only the current viewport, so it is widened to the whole target first to
        // turn both halves blue.
        D3dSetViewportRel(0, 0, 1, 1);
        D3dSetClearColor(0, 0, 1);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        world.Render();
        D3dEndScene();
        // One sample in each half: y = 100 must be pure red, while y = 380 must keep the blue of
        // the clear, which shows that the fade did not spill over.
        EXPECT_EQ(D3dReadPixel(320, 100) & 0xffffff, 0xff0000u) << std::hex << D3dReadPixel(320, 100);
        EXPECT_EQ(D3dReadPixel(320, 380) & 0xffffff, 0x0000ffu) << std::hex << D3dReadPixel(320, 380);
        // The cameras were declared after the world and so are destroyed before it. Detaching them
        // here keeps the world from holding pointers to dead objects.
        world.SetWindowEntity(0, nullptr);
        world.SetWindowEntity(1, nullptr);
        EntFreeNode(world.mWorldNode);
        world.mWorldNode = nullptr;
    }
    // Comes after the block, so the node and the world are gone before the class list is.
    EntClassListDestroy();
    DestroyWindow(app.mHwnd);
    app.Run();
    app.Exit();
}
