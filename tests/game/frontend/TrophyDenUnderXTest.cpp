// The real program under the test's X server, driven by key presses at the server: a saved profile with a
// first place on the season's first track and a third place on its second, from the main menu through the
// circuit menu into the trophy den, where the camera stops at the gold cup and the bronze plaque with their
// captions and at an empty place; back leads to the circuit menu, and from there to the statistics. Each
// view is written as a PNG file into the test's build folder.
#include "Profile.h"
#include "ProgramUnderX.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace programx;

// Pixels in the middle of the view whose colour is gold (red and green well above blue) or bronze (red
// above green above blue, little blue).
int Count(const Shot& s, bool (*match)(const uint8_t* p))
{
    int count = 0;
    for (float y = 200; y < 280; y += 2)
        for (float x = 280; x < 360; x += 2)
            count += match(s.At(x, y)) ? 1 : 0;
    return count;
}

// The room's woods and walls have more blue in them than either.
bool Gold(const uint8_t* p)
{
    return p[0] > 100 && p[1] * 10 > p[0] * 6 && p[2] * 4 < p[0];
}

bool Bronze(const uint8_t* p)
{
    return p[0] > 60 && p[1] * 2 < p[0] && p[2] * 4 < p[0];
}

// The caption under the view: the track's name, and its place on a second line, one line advance of the
// sample 14-point font (30) apart, the last line ending at y 400.
int CaptionLines(const Shot& s)
{
    return (s.Bright(200, 318, 440, 346) > 20) + (s.Bright(200, 348, 440, 376) > 20);
}

// A page of entries along the arc, with no trophy in the middle of the screen.
bool IsMenuPage(const Shot& s)
{
    return s.Bright(60, 120, 300, 300) > 100 && s.Bright(120, 70, 520, 110) > 100 && Count(s, Gold) == 0;
}

// The statistics text from (80, 128) down, left-aligned.
bool IsStats(const Shot& s)
{
    return s.Bright(80, 125, 300, 300) > 150 && s.Bright(120, 70, 520, 110) > 100;
}

class TrophyDenUnderXTest : public ProgramUnderXTest
{
  protected:
    void SaveProfile()
    {
        Profile profile;
        profile.SetDefaults();
        Utf16Copy(profile.mName, u"Ada", kProfileNameSize);
        profile.mTrophies[1] = kProfileTrophyFirst;
        profile.mTrophies[2] = kProfileTrophyThird;
        std::vector<uint8_t> image(kProfileFileSize);
        profile.Encode(image.data());
        std::filesystem::create_directories(mSaves + "Ada");
        testfiles::WriteFile(mSaves + "Ada/Profile.dat", std::string(image.begin(), image.end()));
    }
};

TEST_F(TrophyDenUnderXTest, TheDenShowsTheTrophiesTheProfileEarned)
{
    RequireDisplay();
    SaveProfile();
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ReachMainMenuWithSavedProfile("den");
    ASSERT_FALSE(HasFatalFailure());
    // The circuit menu's second entry is the den.
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("den-6-circuit", IsMenuPage));
    Keys("Down Return");
    // The camera glides from the overview to the first track's place.
    EXPECT_TRUE(WaitForScreen("den-7-first-place",
                              [](const Shot& s) { return Count(s, Gold) > 60 && CaptionLines(s) == 2; }));
    Keys("Down");
    EXPECT_TRUE(
        WaitForScreen("den-8-third-place", [](const Shot& s)
                      { return Count(s, Bronze) > 40 && Count(s, Gold) == 0 && CaptionLines(s) == 2; }));
    Keys("Down");
    EXPECT_TRUE(
        WaitForScreen("den-9-empty-place", [](const Shot& s)
                      { return Count(s, Gold) == 0 && Count(s, Bronze) == 0 && CaptionLines(s) == 0; }));
    Keys("Up Up");
    EXPECT_TRUE(WaitForScreen("den-10-back-at-the-first",
                              [](const Shot& s) { return Count(s, Gold) > 60 && CaptionLines(s) == 2; }));
    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("den-11-back-to-circuit", IsMenuPage));
    // The statistics are the circuit menu's third entry.
    Keys("Down Down Return");
    EXPECT_TRUE(WaitForScreen("den-12-stats", IsStats));
    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("den-13-circuit-again", IsMenuPage));
    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("den-14-main-menu", IsMainMenu));
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);
}
} // namespace
