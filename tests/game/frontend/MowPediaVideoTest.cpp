// The real program under the test's X server, driven by key presses at the server: from the main menu to
// the MowPedia, a sample video played full screen through the movie screen until it has looped past its
// end, and back to the list. Each screen is captured from the window and written as a PNG file into the
// test's build folder.
#include "ProgramUnderX.h"
#include "TestFiles.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace programx;

// The interview clip: a brown field with a light bar sweeping left to right in 3 seconds.
constexpr uint32_t kInterviewField = 0x7F5F2F;
constexpr uint32_t kBar = 0xF0F0F0;

// The bar's left edge across the screen's middle row, in menu units; -1 when the row shows no bar.
float BarX(const Shot& s)
{
    for (float x = 0; x < 640; x += 2)
        if (s.Near(x, 240, kBar, 30))
            return x;
    return -1;
}

bool IsMoviePlaying(const Shot& s)
{
    return s.Near(40, 240, kInterviewField, 40) || s.Near(600, 240, kInterviewField, 40);
}

// The list's three titles beside the arc, the title row and the selected video's description in the help
// box; no video field behind them.
bool IsMowPedia(const Shot& s)
{
    return s.Bright(40, 110, 240, 200) > 30 && s.Bright(120, 70, 520, 110) > 100 &&
           s.Bright(330, 330, 560, 410) > 40 && !IsMoviePlaying(s);
}

class MowPediaVideoTest : public ProgramUnderXTest
{
};

TEST_F(MowPediaVideoTest, AVideoPlaysPastItsEndAndBackReturnsToTheList)
{
    RequireDisplay();
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ReachMainMenuWithNewProfile("video", "shift+a d a");
    ASSERT_FALSE(HasFatalFailure());
    // MowPedia is the fourth entry of the main menu.
    Keys("Down Down Down Return");
    ASSERT_TRUE(WaitForScreen("video-7-mowpedia", IsMowPedia));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("video-8-playing", IsMoviePlaying));

    // The bar moves right while the clip plays and starts again at the left after its last frame.
    float furthest = -1;
    bool looped = false;
    Shot shot;
    for (int i = 0; i < 600 && !looped; ++i)
    {
        if (!Capture(mWindow, &shot) || !IsMoviePlaying(shot))
            continue;
        float x = BarX(shot);
        if (x > furthest)
            furthest = x;
        looped = furthest > 400 && x >= 0 && x < 150;
    }
    EXPECT_TRUE(looped) << "the bar got as far as " << furthest << " and never came back to the left";
    WaitForScreen("video-9-looped", IsMoviePlaying, 1);

    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("video-10-back-to-mowpedia", IsMowPedia));
    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("video-11-main-menu", IsMainMenu));
    // The menu comes back on its MowPedia entry; "Exit" is two below.
    Keys("Down Down Return");
    EXPECT_EQ(WaitForExit(), 0);
}
} // namespace
