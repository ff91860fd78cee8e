/*
 * Checks the system layer: start-up values, program folder, file error and progress handlers,
 * running programs and the desktop size. Handlers are plain function pointers without a context
 * argument, so the counting handlers report through globals that the tests read afterwards.
 * Handlers and log settings outlive a test, so tests put back what they change wherever the
 * interface lets them.
 */
#include "SlSystem.h"
#include "SlLog.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ExeFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "";
    path[n] = 0;
    std::string s = path;
    // The slash stays at the end, the form SlProgramFolder is compared with.
    return s.substr(0, s.rfind('/') + 1);
}

int Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns an empty string on failure, which callers check before building paths from it.
std::string TempDir()
{
    char dir[] = "/tmp/slsysXXXXXX";
    return mkdtemp(dir) ? dir : "";
}

int gProgressCalls;
int gProgressStep;
std::string gProgressText;

int CountingProgress(int step, const char* text)
{
    ++gProgressCalls;
    gProgressStep = step;
    gProgressText = text;
    // An arbitrary value that shows the handler's own result is passed back by SlProgress.
    return 7;
}

int gFileErrorCalls;
int gFileErrorA, gFileErrorB;

void CountingFileError(int a, int b)
{
    ++gFileErrorCalls;
    gFileErrorA = a;
    gFileErrorB = b;
}

// Two different made-up values, so mixing up window and instance would be noticed.
HWND const FAKE_WINDOW = (HWND)(intptr_t)0x1234;
HINSTANCE const FAKE_INSTANCE = (HINSTANCE)(intptr_t)0x5678;
// Lets InitFromMain see the test's argument array, since its fixed signature has no room for it.
char** gMainArgv;

int InitFromMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    EXPECT_EQ(0, SlInit(FAKE_WINDOW, FAKE_INSTANCE));
    EXPECT_EQ(FAKE_WINDOW, SlGetWindow());
    EXPECT_EQ(FAKE_INSTANCE, SlGetInstance());
    EXPECT_EQ(3, SlArgc());
    EXPECT_EQ(gMainArgv, SlArgv());
    // The command line is put together from the arguments, with quotes around the one that
    // contains a space.
    EXPECT_STREQ("turfblitz -window \"two words\"", SlCommandLine());
    return 0;
}
} // namespace

TEST(SlSystem, InitKeepsHandlesArgumentsAndCommandLine)
{
    char a0[] = "turfblitz", a1[] = "-window", a2[] = "two words";
    char* argv[] = {a0, a1, a2, nullptr};
    // Has to be set before Win32Main, which calls InitFromMain.
    gMainArgv = argv;
    EXPECT_EQ(0, Win32Main(3, argv, InitFromMain));
}

TEST(SlSystem, ProgramFolderIsTheExecutablesFolder)
{
    std::string expected = ExeFolder();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, SlProgramFolder());
    char out[SL_PATH_SIZE];
    EXPECT_EQ(out, SlExePath(out, "Saves\\Config.ini"));
    // The name is appended as given; its backslash is not turned into a slash here.
    EXPECT_EQ(expected + "Saves\\Config.ini", out);
}

TEST(SlSystem, ExePathRefusesWhatDoesNotFitWithoutOverrun)
{
    size_t folder = strlen(SlProgramFolder());
    ASSERT_LT(folder, (size_t)SL_PATH_SIZE - 1);
    struct Case
    {
        size_t nameLength;
        int fits;
    };
    // With a folder of 20 characters, a name of SL_PATH_SIZE - 21 just fits beside the terminator
    // and one more character does not.
    const Case cases[] = {{SL_PATH_SIZE - 1 - folder, 1}, {SL_PATH_SIZE - folder, 0}, {1000, 0}};
    for (const Case& c : cases)
    {
        std::string name(c.nameLength, 'f');
        // Eight extra bytes filled with '#' lie behind the path and must survive every case.
        char buf[SL_PATH_SIZE + 8];
        memset(buf, '#', sizeof(buf));
        char* result = SlExePath(buf, name.c_str());
        if (c.fits)
        {
            EXPECT_EQ(buf, result);
            EXPECT_EQ(SL_PATH_SIZE - 1, (int)strlen(buf));
        }
        else
        {
            EXPECT_EQ(nullptr, result) << c.nameLength;
            // A refused path leaves an empty string, not a partial one.
            EXPECT_EQ(0, buf[0]);
        }
        for (int i = SL_PATH_SIZE; i < (int)sizeof(buf); ++i)
            ASSERT_EQ('#', buf[i]) << "written past the path at " << i;
    }
}

TEST(SlSystem, FileErrorCallsTheHandlerOnlyWhenBothSwitchesAreOn)
{
    struct Case
    {
        int enabled, active, handler, calls;
    };
    // All eight combinations. With both switches on and no handler the call must simply do
    // nothing.
    const Case cases[] = {{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 1, 1, 0},
                          {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}};
    for (const Case& c : cases)
    {
        gFileErrorCalls = 0;
        SlFileErrorSetEnabled(c.enabled);
        SlFileErrorSetActive(c.active);
        SlFileErrorSetHandler(c.handler ? CountingFileError : nullptr);
        SlFileError(3, 4);
        EXPECT_EQ(c.calls, gFileErrorCalls) << c.enabled << c.active << c.handler;
        if (c.calls)
        {
            EXPECT_EQ(3, gFileErrorA);
            EXPECT_EQ(4, gFileErrorB);
        }
    }
    // Leaves both switches off and no handler set for the tests that follow.
    SlFileErrorSetEnabled(0);
    SlFileErrorSetActive(0);
    SlFileErrorSetHandler(nullptr);
}

// The only test that sets a progress handler: once set, none can be removed again.
TEST(SlSystem, ProgressGoesToTheHandlerOrTheLog)
{
    EXPECT_EQ(-1, SlProgress(1, "before any handler"));

    SlProgressSetHandler(CountingProgress);
    EXPECT_EQ(7, SlProgress(5, "Loading tracks"));
    EXPECT_EQ(1, gProgressCalls);
    EXPECT_EQ(5, gProgressStep);
    EXPECT_EQ("Loading tracks", gProgressText);

    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    std::string file = dir + "/Debug.txt";
    int mask = SlLogGetMask(), outputs = SlLogGetOutputs();
    std::string oldFile = SlLogGetFile();
    SlLogSetFile(file.c_str());
    SlLogSetOutputs(SL_LOG_TO_FILE);

    // Null does not bring back the -1 from the start: SlProgress now returns 0 and writes to the
    // log instead.
    SlProgressSetHandler(nullptr);
    SlLogSetMask(SL_LOG_GENERAL);
    EXPECT_EQ(0, SlProgress(2, "hidden"));
    EXPECT_FALSE(Exists(file)) << "progress must be logged at the verbose level only";
    SlLogSetMask(SL_LOG_VERBOSE);
    EXPECT_EQ(0, SlProgress(3, "text"));
    // Still one call, so the old handler is no longer used.
    EXPECT_EQ(1, gProgressCalls);
    EXPECT_EQ("Progress: 3 text", ReadAll(file));

    SlLogSetMask(mask);
    SlLogSetOutputs(outputs);
    SlLogSetFile(oldFile.c_str());
    remove(file.c_str());
    rmdir(dir.c_str());
}

TEST(SlSystem, RunProgramStartsTheProgramWithoutAShellAndWaits)
{
    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    // Split at spaces only, this gives touch two file names, "a;touch" in the folder and "b$(id)".
    // A shell would run two commands instead and create a file called "a".
    std::string line = "touch " + dir + "/a;touch " + dir + "/b$(id)";
    // The 1 makes the call wait, so the files can be looked for straight away.
    EXPECT_EQ(0, SlRunProgram(line.c_str(), 1));
    EXPECT_TRUE(Exists(dir + "/a;touch"));
    EXPECT_TRUE(Exists(dir + "/b$(id)"));
    EXPECT_FALSE(Exists(dir + "/a"));
    remove((dir + "/a;touch").c_str());
    remove((dir + "/b$(id)").c_str());
    rmdir(dir.c_str());
}

TEST(SlSystem, RunProgramReportsWhatCannotStart)
{
    int outputs = SlLogGetOutputs();
    SlLogSetOutputs(0);
    EXPECT_EQ(-1, SlRunProgram("/nonexistent/turfblitz-helper", 1));
    EXPECT_EQ(-1, SlRunProgram("", 0));
    EXPECT_EQ(-1, SlRunProgram(nullptr, 0));
    // "true" is a real program, so a command line that was cut to fit would start and hide the
    // failure.
    std::string huge = "true " + std::string(SL_COMMAND_LINE_SIZE, 'x');
    EXPECT_EQ(-1, SlRunProgram(huge.c_str(), 1));
    SlLogSetOutputs(outputs);
}

TEST(SlSystem, BuildKindIsRelease)
{
    EXPECT_STREQ("RELEASE", SlBuildKind());
}

TEST(SlSystem, DesktopSizeIsTheDisplayOrZero)
{
    int outputs = SlLogGetOutputs();
    SlLogSetOutputs(0);
    // -1 is neither a size nor the 0 used without a display, so a value left unset fails either
    // way.
    int width = -1, height = -1;
    SlGetDesktopSize(&width, &height);
    SlLogSetOutputs(outputs);
    if (Win32HasDisplay())
    {
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    }
    else
    {
        EXPECT_EQ(0, width);
        EXPECT_EQ(0, height);
    }
}
