// A season from the menus of the real program under the test's X server, driven only by key presses
// synthesised at the server: the circuit's next race as a practice run, then as a points race, each with the
// player's mower handed to the computer driver by the developer key, through the race intro, the pause menu,
// the results, the finishing order and the save back to the circuit; then a restart and one more practice
// run. The profile on disk follows the results rules after each race and survives the restart. Every screen
// passed is written as season-*.png into the test's build folder.
#include "SeasonUnderX.h"

#include "RacerSlot.h"

#include <cmath>

namespace
{
using namespace programx;

// The sample season: Back Yard (uuid 1) then Drainage Ditch (uuid 2); the trophy den keeps uuid 0 free.
constexpr int kFirstTrack = 1;
// A one-lap race with the computer driving lasts well under a minute of the game's clock.
constexpr double kRaceSeconds = 240;

int PlacePoints(int place)
{
    const int points[3] = {kRacePointsFirst, kRacePointsSecond, kRacePointsThird};
    return place >= 0 && place < 3 ? points[place] : 0;
}

// The finishing place of a points race by the trophy it left on the track; 3 for none of the first three.
int PlaceByTrophy(const Profile& p, int uuid)
{
    uint8_t t = p.mTrophies[uuid];
    return t & kProfileTrophyFirst ? 0 : t & kProfileTrophySecond ? 1 : t & kProfileTrophyThird ? 2 : 3;
}

class SeasonFromTheMenusTest : public SeasonUnderXTest
{
  protected:
    // From the circuit through one race of the circuit's next race and back to the circuit. Without
    // skipIntro the track's intro script ends the intro (a track without one starts the race at once).
    void RaceFromTheCircuit(bool practice, bool skipIntro)
    {
        Keys("Return");
        ASSERT_TRUE(See("next-race", [](const Shot& s) { return Titled(s, kNextRaceTitle); }));
        Keys(practice ? "Down Return" : "Return");
        ASSERT_TRUE(
            See("tractor-setup", [](const Shot& s) { return Titled(s, kSetupTitle) && !IsLoadingStrip(s); }));
        Keys("Return");
        ASSERT_TRUE(
            See("loading", [](const Shot& s) { return Titled(s, kSetupTitle) && IsLoadingStrip(s); }));
        float intro = practice ? kPracticeTitle : kPointsTitle;
        ASSERT_TRUE(See("intro", [&](const Shot& s) { return Titled(s, intro) || IsRacing(s); }));
        if (skipIntro && Titled(mLast, intro))
            Keys("Return");
        ASSERT_TRUE(See("racing", IsRacing));
        Keys("Escape");
        ASSERT_TRUE(See("paused", IsPaused));
        // The focus starts on "Resume".
        Keys("Return");
        ASSERT_TRUE(See("resumed", IsRacing));
        // The developer key hands the mower to the computer driver.
        Keys("i");
        ASSERT_TRUE(See("results", IsPostRace, kRaceSeconds));
        Keys("Return");
        ASSERT_TRUE(See("finish-order", IsFinishOrder));
        Keys("Return");
        ASSERT_TRUE(See("autosave", [](const Shot& s) { return Titled(s, kAutosaveTitle); }));
        ASSERT_TRUE(See("circuit", [](const Shot& s) { return Titled(s, kCircuitTitle); }));
    }

    void LeaveFromTheCircuit()
    {
        Keys("Escape");
        ASSERT_TRUE(See("main-menu", IsMainMenu));
        // Up from the circuit's entry wraps round to "Exit".
        Keys("Up Return");
        EXPECT_EQ(WaitForExit(), 0);
    }
};

TEST_F(SeasonFromTheMenusTest, APracticeRunThenAPointsRaceAndTheSeasonSurvivesARestart)
{
    RequireDisplay();
    WriteConfig("developer=1\nwindowed=1\n");
    Profile fresh;
    fresh.SetDefaults();
    fresh.SetName(kSeasonProfileName16);
    WriteProfile(fresh);
    ASSERT_EQ(fresh.mNextRace, 0);
    ASSERT_EQ(fresh.mPracticesLeft, kRacePracticesPerTrack);

    ASSERT_NO_FATAL_FAILURE(ReachMainMenu());
    Keys("Return");
    ASSERT_TRUE(See("circuit", [](const Shot& s) { return Titled(s, kCircuitTitle); }));
    ASSERT_NO_FATAL_FAILURE(RaceFromTheCircuit(true, false));
    Profile practised = ReadProfile();
    EXPECT_EQ(practised.mPracticesLeft, kRacePracticesPerTrack - 1);
    EXPECT_EQ(practised.mSeasonPoints, 0) << "a practice run earns no points";
    EXPECT_EQ(practised.mNextRace, 0);
    EXPECT_EQ(practised.mBragsTotal, kRaceBragsPractice);
    EXPECT_GT(practised.mBestLap[kFirstTrack], 0.0f);

    ASSERT_NO_FATAL_FAILURE(RaceFromTheCircuit(false, true));
    Profile raced = ReadProfile();
    int place = PlaceByTrophy(raced, kFirstTrack);
    int points = kRaceFinishBonus + PlacePoints(place);
    bool advanced = points > kRaceSeasonStep;
    EXPECT_EQ(raced.mSeasonPoints, points) << "place " << place + 1;
    EXPECT_EQ(raced.mBragsTotal, kRaceBragsPractice + RaceBrags(GM_POINTS, place));
    EXPECT_EQ(raced.mNextRace, advanced ? 1 : 0) << "place " << place + 1;
    EXPECT_EQ(raced.mTrackPoints, advanced ? 0 : points);
    EXPECT_EQ(raced.mPracticesLeft, advanced ? kRacePracticesPerTrack : kRacePracticesPerTrack - 1);
    EXPECT_EQ(raced.mTrackOpen[kFirstTrack], 1);
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheCircuit());

    // A new start reads the profile back: one more practice run of the season's next race books onto it.
    ASSERT_NO_FATAL_FAILURE(ReachMainMenu());
    Keys("Return");
    ASSERT_TRUE(See("circuit", [](const Shot& s) { return Titled(s, kCircuitTitle); }));
    ASSERT_NO_FATAL_FAILURE(RaceFromTheCircuit(true, false));
    Profile again = ReadProfile();
    EXPECT_EQ(again.mSeasonPoints, raced.mSeasonPoints);
    EXPECT_EQ(again.mNextRace, raced.mNextRace);
    EXPECT_EQ(again.mPracticesLeft, raced.mPracticesLeft - 1);
    EXPECT_EQ(again.mBragsTotal, raced.mBragsTotal + kRaceBragsPractice);
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheCircuit());
}
} // namespace
