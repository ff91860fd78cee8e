// The real program under the test's X server with window sizes in its configuration that no display can
// show: it comes up in a window the display holds, shows its logos and closes cleanly. The last capture of
// each start is written as window-size-<Case>.png into the test's build folder.
#include "ProgramUnderX.h"
#include "TestNames.h"
#include "Win32.h"

#include <csignal>

namespace
{
using namespace programx;

struct SizeCase
{
    const char* name;
    const char* config;
    // The client size expected; 0 for the display's less the window's frame.
    int width, height;
};

const SizeCase kSizeCases[] = {
    {"largest int", "windowed=1\nwinWidth=2147483647\nwinHeight=2147483647\n", 0, 0},
    {"full screen mode no display has", "windowed=0\nhRes=99999\nvRes=99999\n", 0, 0},
    {"no size", "windowed=1\nwinWidth=0\nwinHeight=-480\n", 640, 480},
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowSizeUnderXTest : public ProgramUnderXTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(WindowSizeUnderXTest, TheWindowFitsTheDisplayAndShowsTheGame)
{
    RequireDisplay();
    const SizeCase& c = GetParam();
    std::string geometry = Output("xdotool getdisplaygeometry");
    int displayWidth = 0, displayHeight = 0;
    ASSERT_EQ(sscanf(geometry.c_str(), "%d %d", &displayWidth, &displayHeight), 2) << geometry;
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    int width = c.width ? c.width : displayWidth - (frame.right - frame.left);
    int height = c.height ? c.height : displayHeight - (frame.bottom - frame.top);
    WriteConfig(c.config);
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    EXPECT_TRUE(WaitForScreen("window-size-" + testnames::CamelCase(c.name), [&](const Shot& s)
                              { return s.width == width && s.height == height && IsLogos(s); }))
        << "the logos in a " << width << " x " << height << " window";
    kill(mPid, SIGTERM); // arrives as a close request
    EXPECT_EQ(WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeUnderXTest, ::testing::ValuesIn(kSizeCases),
                         testnames::ParamName<SizeCase>);
} // namespace
