// The real program on a fresh configuration shows the start-up dialog before its game window. Mouse clicks
// synthesised at the X server choose the video page, tick "Run Windowed" and press "Play Game"; the game
// window then opens in a window, and the configuration file holds the choice. The dialog's pages and the
// game window are written as PNG files into the test's build folder.
#include "SlHwDialog.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "UiDialog.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Image = windowcapture::Shot;

// Dear ImGui's dark colours: the selected tab and the check mark.
constexpr uint32_t kSelectedTab = 0x0F87FA;
constexpr uint32_t kCheckMark = 0x4296FA;

// Compares red, green and blue separately against a 0xRRGGBB colour. The tolerance of 30 still
// tells the two colours above apart: their reds are 15 and 66, so a pixel of exactly one never
// counts as the other. A point outside the picture gives 0, so callers need not clip.
int Near(const Image& s, int x, int y, uint32_t rgb, int tolerance = 30)
{
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0;
    // Pixels are three bytes each, in rows without padding. The cast makes the offset a size_t
    // before it is multiplied.
    const uint8_t* p = &s.rgb[((size_t)y * s.width + x) * 3];
    int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return abs(p[0] - r) <= tolerance && abs(p[1] - g) <= tolerance && abs(p[2] - b) <= tolerance;
}

// The right and bottom edges are excluded: an 18 by 18 box gives at most 324 hits.
int CountNear(const Image& s, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Near(s, x, y, rgb);
    return n;
}

// Text pixels (all channels bright) in the rectangle.
int Bright(const Image& s, int x0, int y0, int x1, int y1)
{
    int n = 0;
    // Only the right and bottom are clipped here, so x0 and y0 must not be negative.
    for (int y = y0; y < y1 && y < s.height; ++y)
        for (int x = x0; x < x1 && x < s.width; ++x)
        {
            const uint8_t* p = &s.rgb[((size_t)y * s.width + x) * 3];
            n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    return n;
}

// Looks the control up in the program's own dialog template, so the clicks and samples below
// follow the layout. An unknown id records a failure but still returns a valid reference, to a
// zeroed static control.
const UiControlTemplate& Control(int dialog, int id)
{
    const UiDialogTemplate* t = SlHwDialogTemplate(dialog);
    for (int i = 0; i < t->count; ++i)
        if (t->controls[i].id == id)
            return t->controls[i];
    static UiControlTemplate none = {};
    ADD_FAILURE() << "no control " << id << " in " << dialog;
    return none;
}

class StartDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/tb-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = std::string(pattern) + "/";
        mkdir((mFolder + "run").c_str(), 0700);
        // The program folder is where the program file lies: a link to it would name the build folder.
        std::string program = TB_PROGRAM;
        // With an error code the call reports failure instead of throwing. A hard link cannot
        // cross file systems, for instance when /tmp is a separate mount, and then the program is
        // copied.
        std::error_code linked;
        std::filesystem::create_hard_link(program, mFolder + "turfblitz", linked);
        if (linked)
            std::filesystem::copy_file(program, mFolder + "turfblitz");
        // Keeps the path up to and including the last slash: "/build/turfblitz" gives
        // "/build/Data".
        std::string data = program.substr(0, program.rfind('/') + 1) + "Data";
        ASSERT_EQ(symlink(data.c_str(), (mFolder + "Data").c_str()), 0);
    }
    void TearDown() override
    {
        // Still positive only when a test stopped before WaitForExit. The check also matters
        // because kill with -1 would signal every process the user may signal.
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            // Reaps the child, so it no longer runs when its folder is removed.
            waitpid(mPid, nullptr, 0);
        }
        testfiles::RemoveAll(mFolder);
    }

    void Start()
    {
        mPid = fork();
        // The child leaves through _exit on failure, so it never returns into the test runner's
        // code. 127 then reaches WaitForExit as the exit status.
        if (mPid == 0)
        {
            // A private runtime folder keeps the instance lock apart from every other test's game.
            setenv("XDG_RUNTIME_DIR", (mFolder + "run").c_str(), 1);
            if (chdir(mFolder.c_str()) != 0)
                _exit(127);
            std::string program = mFolder + "turfblitz";
            // Returns only if the program could not be started.
            execl(program.c_str(), program.c_str(), (char*)nullptr);
            _exit(127);
        }
    }

    std::string FindWindow(const std::string& name)
    {
        // --sync waits for a match and timeout ends the wait after 60 seconds, which leaves an
        // empty result for the caller to check. The anchors demand the whole title, and the
        // process id keeps out windows of other running games.
        return windowcapture::Output("timeout 60 xdotool search --sync --onlyvisible --pid " +
                                     std::to_string(mPid) + " --name '^" + name + "$' | head -n 1");
    }

    void Click(int x, int y)
    {
        // The coordinates count from the dialog window's corner, so mDialog must have been found
        // first.
        std::string command = "xdotool mousemove --window " + mDialog + " " + std::to_string(x) + " " +
                              std::to_string(y) + " click 1";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // Captures the window until check sees what it looks for, a bounded number of times; the last capture
    // is written as name.png.
    bool WaitFor(const std::string& window, const std::string& name,
                 const std::function<bool(const Image&)>& check)
    {
        Image shot;
        bool seen = false;
        // A failed capture uses up a turn too, and check is not run on it.
        for (int i = 0; i < 300 && !seen; ++i)
            seen = windowcapture::Capture(window, &shot) && check(shot);
        // Written even when check never passed, so that the picture shows what was on screen
        // instead.
        if (shot.width > 0)
            stbi_write_png((name + ".png").c_str(), shot.width, shot.height, 3, shot.rgb.data(),
                           shot.width * 3);
        EXPECT_TRUE(seen) << name << " not seen";
        return seen;
    }

    int WaitForExit()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        // A death by signal is moved above the range of exit codes 0 to 255: SIGKILL, 9, gives
        // 1009.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    int Key(const char* key)
    {
        char value[64];
        std::string file = mFolder + "Saves/Config.ini";
        std::string text = testfiles::ReadFile(file);
        // The newline and "=" make the match a whole key at the start of a line, so a key on the
        // file's very first line is not found. A missing key gives -999, which differs from a
        // stored 0.
        size_t at = text.find(std::string("\n") + key + "=");
        if (at == std::string::npos)
            return -999;
        // The 2 skips the newline and the "=": for "windowed" the value starts 10 characters after
        // the match. atoi then stops at the end of the line.
        snprintf(value, sizeof value, "%s", text.c_str() + at + strlen(key) + 2);
        return atoi(value);
    }

    std::string mFolder, mDialog;
    pid_t mPid = -1;
};

TEST_F(StartDialogTest, ClicksChooseAWindowAndPlayGameOpensTheGameWindow)
{
    TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
    TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
               "no xdotool or xwd");
    Start();
    mDialog = FindWindow("Kx Game");
    ASSERT_FALSE(mDialog.empty()) << "the dialog did not appear";

    const UiControlTemplate& tabs = Control(SL_HW_DIALOG_MAIN, SL_HW_ID_TABS);
    const UiControlTemplate& play = Control(SL_HW_DIALOG_MAIN, SL_HW_ID_PLAY);
    const UiControlTemplate& windowed = Control(SL_HW_PAGE_VIDEO, SL_HW_ID_WINDOWED);
    const UiControlTemplate& always = Control(SL_HW_PAGE_GENERAL, SL_HW_ID_ALWAYS_SHOW);
    // A point 6 pixels into the second tab. Controls on a page are placed relative to that page,
    // hence the page offset added to the check box below.
    int videoTabX = tabs.x + kUiTabWidth + 6, tabY = tabs.y + 4;
    int boxX = SL_HW_PAGE_X + windowed.x, boxY = SL_HW_PAGE_Y + windowed.y;

    ASSERT_TRUE(WaitFor(mDialog, "dialog-general",
                        [&](const Image& s)
                        {
                            // The first tab selected, "Always Show" ticked, the labels drawn.
                            return s.width == 460 && Near(s, tabs.x + 6, tabY, kSelectedTab) &&
                                   CountNear(s, SL_HW_PAGE_X + always.x, SL_HW_PAGE_Y + always.y,
                                             SL_HW_PAGE_X + always.x + 18, SL_HW_PAGE_Y + always.y + 18,
                                             kCheckMark) > 8 &&
                                   Bright(s, play.x, play.y, play.x + play.width, play.y + play.height) > 20;
                        }));

    Click(videoTabX + 20, tabY + 6);
    ASSERT_TRUE(WaitFor(mDialog, "dialog-video",
                        [&](const Image& s)
                        {
                            // The label must be drawn as well, because a page not yet painted
                            // would also have no check mark pixels.
                            return Near(s, videoTabX, tabY, kSelectedTab) &&
                                   Bright(s, boxX + 24, boxY, boxX + 140, boxY + 16) > 20 &&
                                   CountNear(s, boxX, boxY, boxX + 18, boxY + 18, kCheckMark) == 0;
                        }));

    Click(boxX + 8, boxY + 8);
    // Waiting for the tick proves the click was handled before "Play Game" is pressed.
    ASSERT_TRUE(WaitFor(mDialog, "dialog-windowed",
                        [&](const Image& s)
                        { return CountNear(s, boxX, boxY, boxX + 18, boxY + 18, kCheckMark) > 8; }));

    Click(play.x + play.width / 2, play.y + play.height / 2);
    // The search uses the same process id: the dialog and the game window belong to one process.
    std::string game = FindWindow("Turfblitz");
    ASSERT_FALSE(game.empty()) << "no game window after Play Game";
    std::string geometry = windowcapture::Output("xdotool getwindowgeometry " + game);
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
    // The game draws its first screens into the window.
    WaitFor(game, "dialog-game",
            [](const Image& s)
            {
                int lit = 0;
                // Looks at every 97th pixel, 3168 samples in a 640 by 480 picture. As 97 shares no
                // factor with 640, the samples move through the columns instead of staying in a
                // few.
                for (size_t i = 0; i < s.rgb.size(); i += 3 * 97)
                    lit += s.rgb[i] > 60 || s.rgb[i + 1] > 60 || s.rgb[i + 2] > 60;
                return s.width == 640 && s.height == 480 && lit > 50;
            });

    // Read while the game still runs, so the settings must already be on disk by now and not only
    // after a clean exit.
    EXPECT_EQ(Key("windowed"), 1);
    EXPECT_EQ(Key("runHwConfig"), 1);
    EXPECT_EQ(Key("deviceId"), 0);
    EXPECT_GT(Key("hRes"), 0) << "the first mode's size is stored";
    kill(mPid, SIGTERM); // a close request
    // A SIGTERM that the program did not handle would give 1015 here.
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(StartDialogTest, EscapeExitsWithoutTheGameWindowAndStillSavesTheSettings)
{
    TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
    TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
               "no xdotool or xwd");
    mkdir((mFolder + "Saves").c_str(), 0755);
    // The section line comes first, so both keys follow a newline as Key needs. Device 7 is there
    // to be corrected.
    testfiles::WriteFile(mFolder + "Saves/Config.ini", "[Kx Config]\ndeveloper=1\ndeviceId=7\n");
    Start();
    mDialog = FindWindow("Kx Game");
    ASSERT_FALSE(mDialog.empty()) << "the dialog did not appear";
    const UiControlTemplate& tabs = Control(SL_HW_DIALOG_MAIN, SL_HW_ID_TABS);
    // The third tab starts two tab widths from the left edge.
    int debugTabX = tabs.x + 2 * kUiTabWidth;
    ASSERT_TRUE(WaitFor(mDialog, "dialog-developer",
                        [&](const Image& s)
                        {
                            // With "developer" set the third tab is there.
                            return Bright(s, debugTabX, tabs.y, debugTabX + kUiTabWidth,
                                          tabs.y + kUiTabHeight) > 20;
                        }));
    // The key goes to the window with the focus, so the dialog is given the focus before Escape is
    // sent.
    ASSERT_EQ(
        system(("xdotool mousemove --window " + mDialog + " 230 40 windowfocus " + mDialog + " key Escape")
                   .c_str()),
        0);
    // Differs from 127 for a failed start and from 1000 and more for a signal.
    EXPECT_EQ(WaitForExit(), 255) << "Exit ends the program before its game window";
    EXPECT_EQ(Key("developer"), 1);
    EXPECT_EQ(Key("runHwConfig"), 1);
    EXPECT_EQ(Key("deviceId"), 0) << "an adapter outside the list is adapter 0";
    // The key was not in the file written above, so 0 instead of -999 shows that the program added
    // it.
    EXPECT_EQ(Key("lockableBackbuffer"), 0) << "every key is saved";
}
} // namespace
