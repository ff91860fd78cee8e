// A free race from the menus in the real program, driven only by key presses at the X server: the main
// menu's free race, the Back Yard, three racers over one lap, the mower set-up, the track loading, the
// intro and the race, where the developer key hands the player's mower to the computer driver; then the
// results, the finishing order, the save and the way back to the track chooser. The profile on disk then
// holds the race's best lap, and the lap panel counts the one lap set. Every screen passed is written as a
// PNG file into the test's build folder.
#include "ProgramUnderX.h"

#include "Profile.h"
#include "SaveStorage.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace programx;

// The widths of the page titles in the sample fonts.
constexpr float kTrackChooserTitle = 424;
constexpr float kRaceSettingsTitle = 316;
constexpr float kTractorSetupTitle = 332;
constexpr float kLoadingTrackTitle = 332;
constexpr float kFreeMowTitle = 222;
constexpr float kRaceResultsTitle = 298;
constexpr float kAutosaveTitle = 258;
// A lap of the Back Yard takes the computer driver about half a minute.
constexpr int kRaceCaptures = 4000;

// Pixels of the grass strip's light green in the rectangle (menu units).
int Grass(const Shot& s, float x0, float y0, float x1, float y1)
{
    int count = 0;
    for (float y = y0; y < y1; y += 480.0f / s.height)
        for (float x = x0; x < x1; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            count += p[1] > 140 && p[0] < 120 && p[2] < 120;
        }
    return count;
}

// The finishing order's row boxes are blue.
// The middles of the finishing order's first four rows: with the sample 14-point font's line advance L of
// 30 the rows start at 2 L + 128 and step by L + 2.
constexpr float kRowY[] = {205, 237, 269, 301};

bool IsRowBox(const Shot& s, float y)
{
    const uint8_t* p = s.At(300, y);
    return p[2] > p[0] + 60 && p[2] > p[1] + 60;
}

bool IsTractorSetup(const Shot& s)
{
    return HasTitle(s, kTractorSetupTitle) && Grass(s, 0, 425, 640, 440) < 20;
}

bool IsLoadingTrack(const Shot& s)
{
    return HasTitle(s, kLoadingTrackTitle) && Grass(s, 0, 425, 640, 440) > 50;
}

// The head-up display: the lap panel's text top left and no page title.
bool IsRacing(const Shot& s)
{
    return s.Bright(20, 10, 120, 30) > 20 && !HasTitle(s, kFreeMowTitle) && !HasTitle(s, kRaceResultsTitle);
}

// The band of the lap panel's first line inside the panel: around it, and to the right of the text where
// the panel fades out, the sky shows through.
constexpr float kLapLineLeft = 18, kLapLineTop = 13, kLapLineRight = 100, kLapLineBottom = 30;

// The glyphs of the lap panel's first line, "LAP: lap / count", each as its columns' counts of lit pixels:
// the last is the race's count of laps and the one before it the lap's number ("1" each at the start of
// a one-lap race). A run of lit columns with no column as tall as the stem of a "1" is left out: the colon,
// and the slash, whose thin stroke breaks into runs of its own as it falls between pixels.
std::vector<std::vector<int>> LapLineRuns(const Shot& s)
{
    std::vector<std::vector<int>> runs;
    const float column = 640.0f / s.width;
    bool lit = false;
    for (float x = kLapLineLeft; x < kLapLineRight; x += column)
    {
        int count = s.Bright(x, kLapLineTop, x + column, kLapLineBottom);
        if (count > 0 && !lit)
            runs.emplace_back();
        if (count > 0)
            runs.back().push_back(count);
        lit = count > 0;
    }
    std::erase_if(runs, [](const std::vector<int>& run) { return *std::max_element(run.begin(), run.end()) < 6; });
    return runs;
}

// The result lines of the first player under the title.
bool IsRaceResults(const Shot& s)
{
    return HasTitle(s, kRaceResultsTitle) && s.Bright(180, 140, 460, 240) > 100 && !IsRowBox(s, kRowY[0]);
}

// Three filled rows, one for each racer, and no fourth.
bool IsFinishOrder(const Shot& s)
{
    return HasTitle(s, kRaceResultsTitle) && IsRowBox(s, kRowY[0]) && IsRowBox(s, kRowY[1]) &&
           IsRowBox(s, kRowY[2]) && !IsRowBox(s, kRowY[3]);
}

class FreeRaceFromMenusTest : public ProgramUnderXTest
{
  protected:
    void TearDown() override
    {
        SaveSetFolder(mOldSaves.c_str());
        ProgramUnderXTest::TearDown();
    }

    // The profile of that name as it is on disk; 0 when it loads.
    int StoredProfile(const char16_t* name, Profile* stored)
    {
        mOldSaves = SaveGetFolder();
        if (SaveSetFolder(mSaves.c_str()) != 0)
            return -1;
        int loaded = stored->Load(name);
        SaveSetFolder(mOldSaves.c_str());
        return loaded;
    }

    std::string mOldSaves = SaveGetFolder();
};

TEST_F(FreeRaceFromMenusTest, ThreeRacersOverOneLapOnTheBackYardEndWithTheBestLapSaved)
{
    RequireDisplay();
    WriteConfig("developer=1\nrunHwConfig=0\n");
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ReachMainMenuWithNewProfile("free-0", "shift+a d a");
    SpeedUpTheClock();

    Keys("Down Return");
    ASSERT_TRUE(
        WaitForScreen("free-1-track-chooser", [](const Shot& s) { return HasTitle(s, kTrackChooserTitle); }));
    // The remembered track is the first: the Back Yard.
    Keys("Return");
    ASSERT_TRUE(
        WaitForScreen("free-2-race-options", [](const Shot& s) { return HasTitle(s, kRaceSettingsTitle); }));
    // Racers 5 -> 3, then down past the grid position to the laps, 3 -> 1.
    Keys("Left Left Down Down Left Left");
    ASSERT_TRUE(
        WaitForScreen("free-3-race-options-set", [](const Shot& s)
                      { return HasTitle(s, kRaceSettingsTitle) && s.Bright(105, 215, 160, 235) > 10; }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("free-4-tractor-setup", IsTractorSetup));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("free-5-loading", IsLoadingTrack));
    ASSERT_TRUE(WaitForScreen(
        "free-6-intro", [](const Shot& s) { return HasTitle(s, kFreeMowTitle); }, 2000));
    Keys("Return");
    Shot race;
    ASSERT_TRUE(WaitForScreen(
        "free-7-race",
        [&](const Shot& s)
        {
            race = s;
            return IsRacing(s);
        },
        2000));
    // "LAP:  1 /  1": the race counts the one lap set, so its count is drawn as the first lap's number is.
    std::vector<std::vector<int>> lapLine = LapLineRuns(race);
    ASSERT_GE(lapLine.size(), 2u);
    EXPECT_EQ(lapLine.back(), lapLine[lapLine.size() - 2]) << "the lap panel counts another number of laps";
    // The developer key of the mower: the computer drives the player's mower from here.
    Keys("i");
    ASSERT_TRUE(WaitForScreen("free-8-results", IsRaceResults, kRaceCaptures));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("free-9-finish-order", IsFinishOrder));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("free-10-save", [](const Shot& s) { return HasTitle(s, kAutosaveTitle); }));
    ASSERT_TRUE(WaitForScreen("free-11-track-chooser",
                              [](const Shot& s) { return HasTitle(s, kTrackChooserTitle); }));

    // The Back Yard is the sample season's track 1.
    Profile stored;
    ASSERT_EQ(StoredProfile(u"Ada", &stored), 0);
    EXPECT_GT(stored.mBestLap[1], 5.0f) << "the Back Yard's best lap was saved";
    EXPECT_LT(stored.mBestLap[1], 90.0f);
    EXPECT_EQ(stored.mLaps, 1) << "one lap, not the profile's three";
    EXPECT_EQ(stored.mRacers, 3);

    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("free-12-main-menu", IsMainMenu));
    // The main menu comes back on "Free Mowin'"; two up wraps round to "Exit".
    Keys("Up Up Return");
    EXPECT_EQ(WaitForExit(), 0);
}
} // namespace
