/*
 * Checks a Win32-style layer that runs on SDL and POSIX. In the window tests, SDL events or posted
 * messages go through the message queue into a window procedure that records them in gSeen, and
 * the tests compare what arrived. Two of them fork a child that searches for the parent's window,
 * which works through a lock and not through shared memory. The remaining tests need no window and
 * cover the lock's naming, the module registry, child processes, the clocks and the program's file
 * name. The runtime folder has to be set before a window is created or a lock is taken.
 */
#include "Win32.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "Win32Instance.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Shared by all windows whose class uses RecordingProc, in order of arrival.
std::vector<MSG> gSeen;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m = {};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    gSeen.push_back(m);
    // Passing messages on matters: the default handling of WM_CLOSE is what destroys the window in
    // the close test.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Win32WindowTest : public ::testing::Test
{
  protected:
    HWND mHwnd = nullptr;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        // Both are static, so the folder is made once and shared by all window tests of the
        // process. mkdtemp writes the final name into the array and returns a pointer to it, so
        // the array must be writable and stay alive.
        static char runtime[] = "/tmp/tb-win32-XXXXXX";
        static const char* folder = mkdtemp(runtime);
        ASSERT_NE(folder, nullptr);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        TB_REQUIRE(Win32HasDisplay(), "no display");
        WNDCLASSEX wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "TestClass";
        RegisterClassEx(&wc);
        // Only the adjusted right and bottom are used as the outer size, so the frame's left and
        // top parts come off the client area: 644 - 4 = 640 and 510 - 30 = 480.
        RECT r = {0, 0, 644, 510};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        mHwnd = CreateWindowEx(0, "TestClass", "Test", WS_OVERLAPPEDWINDOW, 0, 0, r.right, r.bottom, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(mHwnd, nullptr);
        // Delivers the messages caused by creating the window and then forgets them, so a test
        // sees only what it triggers itself.
        Drain();
        gSeen.clear();
    }

    void TearDown() override
    {
        // The close test has already destroyed its window by now. The Drain that follows empties
        // the queue for the next test.
        if (IsWindow(mHwnd))
            DestroyWindow(mHwnd);
        Drain();
    }

    static void Drain()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // SDL events name their window by this id, so the tests must fill it in for an event to reach
    // mHwnd.
    Uint32 WindowId() const { return SDL_GetWindowID((SDL_Window*)Win32NativeWindow(mHwnd)); }

    // Returns the wParam of each recorded message of one kind, oldest first. It does not look at
    // the window.
    std::vector<WPARAM> Seen(UINT message) const
    {
        std::vector<WPARAM> values;
        for (const MSG& m : gSeen)
            if (m.message == message)
                values.push_back(m.wParam);
        return values;
    }
};
} // namespace

TEST_F(Win32WindowTest, OuterSizeOfTheAdjustedRectangleGivesTheClientSize)
{
    RECT client;
    ASSERT_TRUE(GetClientRect(mHwnd, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(Win32WindowTest, TextAndControlKeysArriveAsCharacters)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    strcpy(e.text.text,
           "a\xC3\xA9\xF0\x9F\x98\x80"); // a, e acute, and one character outside the 16-bit range
    SDL_PushEvent(&e);
    for (SDL_Scancode key :
         {SDL_SCANCODE_RETURN, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB, SDL_SCANCODE_ESCAPE})
    {
        SDL_Event k = {};
        k.type = SDL_KEYDOWN;
        k.key.windowID = WindowId();
        // Only the scancode is filled in, so both the key code and the character have to be
        // derived from it.
        k.key.keysym.scancode = key;
        SDL_PushEvent(&k);
    }
    Drain();
    // The UTF-8 bytes C3 A9 become 0xE9. The four-byte character is U+1F600, which takes two
    // 16-bit units, 0xD83D and 0xDE00, and so arrives as two messages. Text input itself adds no
    // WM_KEYDOWN, as the next check shows.
    EXPECT_EQ(Seen(WM_CHAR), (std::vector<WPARAM>{'a', 0xE9, 0xD83D, 0xDE00, 13, 8, 9, 27}));
    EXPECT_EQ(Seen(WM_KEYDOWN), (std::vector<WPARAM>{0x0D, 0x08, 0x09, 0x1B}));
}

TEST_F(Win32WindowTest, FocusChangesBecomeActivationMessages)
{
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST})
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId();
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    Drain();
    // Each focus change produces both messages, so each list has two entries.
    EXPECT_EQ(Seen(WM_ACTIVATEAPP), (std::vector<WPARAM>{1, 0}));
    EXPECT_EQ(Seen(WM_ACTIVATE), (std::vector<WPARAM>{WA_ACTIVE, WA_INACTIVE}));
}

TEST_F(Win32WindowTest, CloseRequestDestroysTheWindowAndQuitEndsTheLoop)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(Seen(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Seen(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(IsWindow(mHwnd));

    // Posted after Drain, which would otherwise have removed it. GetMessage returns FALSE for
    // WM_QUIT and carries the exit code in wParam.
    PostQuitMessage(7);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Win32WindowTest, PeekWithoutRemoveLeavesTheMessage)
{
    PostMessage(mHwnd, WM_USER, 5, 6);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 6);
    // The queue is empty now, so the first peek neither removed nor doubled the message.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32WindowTest, AnotherProcessFindsTheWindowAndAsksItToFlashAndRise)
{
    const char* cls = "KXTESTFIND";
    const char* title = "Find Me";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child starts before the window exists and looks for it through the lock only.
        for (int i = 0; i < 200; ++i)
        {
            HWND other = FindWindow(cls, title);
            if (other)
            {
                // The count of 2 asks for two blinks, but it is one request, so the parent expects
                // flashes to be 1.
                FLASHWINFO info = {sizeof(info), other, FLASHW_ALL, 2, 0};
                int ok = FlashWindowEx(&info) && BringWindowToTop(other);
                // _exit leaves without running the exit handlers and test code inherited from the
                // parent. Status 0 means found and asked, 1 never found, 2 a request that failed.
                _exit(ok ? 0 : 2);
            }
            usleep(20000);
        }
        _exit(1);
    }
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = cls;
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, cls, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(hwnd, nullptr);

    int status = -1;
    int flashes = 0, raises = 0;
    // Waits at most 400 times 10 ms, about as long as the child's 200 times 20 ms, and stops once
    // both requests have been seen.
    for (int i = 0; i < 400 && (flashes == 0 || raises == 0); ++i)
    {
        Drain();
        Win32RemoteRequests(hwnd, &flashes, &raises);
        usleep(10000);
    }
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(raises, 1);

    DestroyWindow(hwnd);
    EXPECT_EQ(FindWindow(cls, title), nullptr) << "the lock goes with the window";
}

// One copy of the program per display: a window on this display neither blocks nor answers a search made
// from another one.
TEST_F(Win32WindowTest, TheWindowIsFoundOnlyFromItsOwnDisplay)
{
    const char* cls = "KXTESTDISPLAY";
    const char* title = "Elsewhere";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Changes the child's environment only; the parent stays on its own display.
        setenv("DISPLAY", ":4711", 1);
        for (int i = 0; i < 50; ++i)
        {
            // Here finding the window is the failure. The child searches for about a second, and
            // the parent keeps the window until waitpid returns.
            if (FindWindow(cls, title))
                _exit(1);
            usleep(20000);
        }
        _exit(0);
    }
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = cls;
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, cls, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(hwnd, nullptr);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "found from another display";
    DestroyWindow(hwnd);
}

namespace
{
// Sets an environment variable for the scope and puts back what it was.
class ScopedEnv
{
  public:
    // Only the pointer to the name is kept, so the name must outlive the object. The old value is
    // copied, because a later setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        const char* old = getenv(name);
        mHad = old != nullptr;
        mOld = old ? old : "";
        Set(value);
    }
    // A variable that was not set is removed again, which is different from leaving it empty.
    ~ScopedEnv() { mHad ? (void)setenv(mName, mOld.c_str(), 1) : (void)unsetenv(mName); }
    void Set(const char* value) { setenv(mName, value, 1); }

  private:
    const char* mName;
    bool mHad;
    std::string mOld;
};
} // namespace

// The lock is one for each X server: the names of one display, with or without a screen, take the same
// lock, and other displays or other hosts take their own. A host name, localhost too, is reached over TCP
// and may be another server than the local socket's (a forwarded display), so it keeps a lock of its own.
TEST(Win32Instance, TheNamesOfOneDisplayTakeOneLock)
{
    // The number counts by value, so ":00" equals ":0", and the screen after the dot is dropped.
    // ":1.0" against ":10" makes sure that the dot is not merely skipped.
    const struct
    {
        const char *held, *other;
        bool same;
    } cases[] = {
        {":0", ":0.0", true},
        {":0.1", ":0", true},
        {"unix:0", ":0.0", true},
        {":00", ":0", true},
        {"remote:3", "remote:3.1", true},
        {":0", ":1", false},
        {":1.0", ":10", false},
        {"localhost:0", ":0", false},
        {"remote:0", "other:0", false},
    };
    char runtime[] = "/tmp/tb-lock-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    ScopedEnv folder("XDG_RUNTIME_DIR", runtime);
    ScopedEnv display("DISPLAY", ":0");
    for (const auto& c : cases)
    {
        Win32InstanceLock first, second;
        display.Set(c.held);
        ASSERT_EQ(Win32InstanceAcquire("KXTESTLOCK", "Lock", &first), 0) << c.held;
        display.Set(c.other);
        // The first lock is still held, so a name for the same display must be refused with -1,
        // even within one process.
        EXPECT_EQ(Win32InstanceAcquire("KXTESTLOCK", "Lock", &second), c.same ? -1 : 0)
            << c.held << " then " << c.other;
        Win32InstanceRelease(&second);
        Win32InstanceRelease(&first);
    }
    testfiles::RemoveAll(runtime);
}

TEST(Win32Modules, RegisteredModulesLoadByNameUnlessMarkedMissing)
{
    static int called;
    // The plus turns the lambda into a plain function pointer, which is possible only without
    // captures; that is why the counter is static.
    Win32Export exports[] = {{"Direct3DCreate8", (FARPROC) + []() { ++called; }}};
    Win32RegisterModule("test8.dll", exports, 1);

    unsetenv("TURFBLITZ_MISSING_MODULES");
    // Registered in lower case and loaded in upper case: the case of a module name does not
    // matter.
    HMODULE m = LoadLibrary("TEST8.DLL");
    ASSERT_NE(m, nullptr);
    FARPROC proc = GetProcAddress(m, "Direct3DCreate8");
    ASSERT_NE(proc, nullptr);
    proc();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(GetProcAddress(m, "Missing"), nullptr);
    EXPECT_EQ(LoadLibrary("nothere.dll"), nullptr);

    // The module loaded before this was set, so the list is consulted on each load. The name
    // stands second to show that the whole list is searched.
    setenv("TURFBLITZ_MISSING_MODULES", "other.dll,test8.dll", 1);
    EXPECT_EQ(LoadLibrary("test8.dll"), nullptr);
    unsetenv("TURFBLITZ_MISSING_MODULES");
}

TEST(Win32Process, CommandLinesRunWithoutAShell)
{
    struct Case
    {
        std::string commandLine;
        BOOL created;
        DWORD exitCode;
    };
    // The quotes make "exit 3" one argument, so sh ends with 3. A shell would split the third line
    // at the semicolon; here it is all one program name, which does not exist, so nothing is
    // created.
    for (const Case& c :
         {Case{"/bin/sh -c \"exit 3\"", TRUE, 3}, Case{"/bin/true", TRUE, 0},
          Case{"/bin/false;/bin/true", FALSE, 0}, Case{"\"/bin/sh\" -c \"test a = a\"", TRUE, 0}})
    {
        // CreateProcess takes a writable command line, so it gets a copy.
        std::string line = c.commandLine;
        STARTUPINFO si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        BOOL created = CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                     nullptr, nullptr, &si, &pi);
        EXPECT_EQ(created, c.created) << c.commandLine;
        if (!created)
            continue;
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        // No case expects 99, so a call that stores no exit code is noticed.
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        EXPECT_EQ(code, c.exitCode) << c.commandLine;
        CloseHandle(pi.hProcess);
    }
}

// A process handle closed without waiting leaves no zombie behind: the child that has ended is reaped.
TEST(Win32Process, AHandleClosedWithoutWaitingLeavesNoZombie)
{
    std::string line = "/bin/true";
    STARTUPINFO si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                              nullptr, &si, &pi));
    const pid_t pid = (pid_t)pi.dwProcessId;
    // Until the child has ended, without reaping it.
    siginfo_t info = {};
    // WNOWAIT leaves the ended child unreaped, so only CloseHandle below can be what removes it.
    ASSERT_EQ(waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT), 0);
    // Signal 0 delivers nothing and only tests whether the process id still exists.
    EXPECT_EQ(kill(pid, 0), 0) << "a zombie until someone reaps it";
    CloseHandle(pi.hProcess);
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "reaped";
}

TEST(Win32Time, CounterAndTickCountAdvance)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GE(f.QuadPart, 1000);
    QueryPerformanceCounter(&a);
    DWORD t0 = GetTickCount();
    Sleep(20);
    QueryPerformanceCounter(&b);
    // Multiplying before dividing keeps the milliseconds that a division first would round away.
    // The limit is 19 for a sleep of 20 to allow for rounding.
    EXPECT_GE((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 19);
    EXPECT_GE(GetTickCount() - t0, 19u);
}

TEST(Win32System, ModuleFileNameIsTheProgramAndIsBounded)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, path, sizeof(path));
    ASSERT_GT(n, 0u);
    // Depends on the name of the test program and must change with it.
    EXPECT_NE(std::string(path).find("test_platform_win32"), std::string::npos);
    char tiny[5];
    // Five bytes hold four characters and the terminating zero; the result counts the characters
    // only.
    EXPECT_EQ(GetModuleFileName(nullptr, tiny, sizeof(tiny)), 4u);
    EXPECT_EQ(tiny[4], 0);
}
