/*
 * Drives a Race entity frame by frame and checks the countdown events, the choice of music and the
 * copying of lap and order data into the game's racer slots. The fixture puts one fake racer in
 * slot 0, beside a probe that records the events sent out. Run sends the update messages and pairs
 * each new event with the race time after that frame. Tests set the fake racer's fields and then
 * read the slot or the probe.
 */
#include "Race.h"

#include "Game.h"
#include "RaceRacer.h"
#include "TrackEntityFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// A racer that only reports its laps and progress.
class LapRacer : public EntClassOf<LapRacer, Ent3Base>, public RaceRacer
{
  public:
    static constexpr char kClassName[] = "LapRacer";
    int RaceLaps() override { return laps; }
    float RaceBestLap() override { return 0; }
    float RaceTotalTime() override { return 0; }
    const char16_t* RaceName() override { return u"Lap"; }
    int64_t GetProgressKey() override { return key; }
    void SetRacePosition(int p) override { position = p; }
    void SetPad(int) override {}
    void SetGate(int) override {}
    void SetupLocalRacer(Profile*) override {}
    int SetupComputerRacer(int) override { return 0; }
    int laps = 0;
    int64_t key = 0;
    int position = -1;
};

class RaceTest : public TrackEntityFixture
{
  protected:
    void SetUp() override
    {
        TrackEntityFixture::SetUp();
        // The base fixture has made the class list by now, and both classes must be registered
        // before EntCreate can find them by name.
        ASSERT_EQ(Race::Register(nullptr), 0);
        ASSERT_EQ(LapRacer::Register(nullptr), 0);
        mGame = Game::Get();
        mProbe = static_cast<EventProbe*>(EntCreate("EventProbe", mRoot, 0, nullptr, nullptr)->object);
        Ent* racer = EntCreate("LapRacer", mRoot, 0, nullptr, nullptr);
        mRacer = static_cast<LapRacer*>(racer->object);
        // The slot is filled before the race is created and started, so the race finds its racer
        // from the first message on.
        mGame->mNumRacers = 1;
        mGame->mNumLaps = 3;
        mGame->mRacers[0] = RacerSlot();
        mGame->mRacers[0].entity = mRacer;
        Ent* race = EntCreate("Race", mRoot, 0, nullptr, nullptr);
        ASSERT_NE(race, nullptr);
        mRace = static_cast<Race*>(race->object);
        EntSend(race, EntMsg::Start, 0, nullptr, nullptr);
    }

    void TearDown() override
    {
        // The slot points at a racer owned by the entity tree, so it is cleared before the base
        // fixture frees that tree.
        mGame->mRacers[0] = RacerSlot();
        Game::Release();
        TrackEntityFixture::TearDown();
    }

    // The event kinds with the race time at which they arrived.
    std::vector<std::pair<int, float>> Run(const std::vector<float>& steps)
    {
        std::vector<std::pair<int, float>> seen;
        for (float dt : steps)
        {
            // Only events added by this frame are taken. They carry the time at the frame's end,
            // not the moment the limit was crossed.
            size_t before = mProbe->mEvents.size();
            EntSend(mRace->mNode, EntMsg::Update, 0, EntArgFromFloat(dt), EntArgFromInt(0));
            for (size_t i = before; i < mProbe->mEvents.size(); ++i)
                seen.emplace_back(mProbe->mEvents[i].first, mRace->mElapsed);
        }
        return seen;
    }

    Game* mGame = nullptr;
    EventProbe* mProbe = nullptr;
    LapRacer* mRacer = nullptr;
    Race* mRace = nullptr;
};

TEST_F(RaceTest, CountdownEventsFireOnceAfterTwoThreeAndFourSeconds)
{
    std::string music = ::testing::TempDir() + "racemusic" + std::to_string(getpid()) + ".ini";
    std::ofstream(music) << "[Music]\nnumTracks=1\nfile.00=Go.mp3\n";
    ASSERT_EQ(mGame->mMusicList.Load(music.c_str()), 0);
    unlink(music.c_str());
    mGame->mRaceMusic[0] = 0;
    // Eight half-second frames reach exactly 4.0 s. The go signal needs more than 4 s, so the
    // music name must still be empty.
    auto seen = Run(std::vector<float>(8, 0.5f));
    EXPECT_STREQ(mGame->mRaceMusic, "");
    auto more = Run(std::vector<float>(4, 0.5f));
    seen.insert(seen.end(), more.begin(), more.end());
    // The race music is picked with the go signal.
    EXPECT_STREQ(mGame->mRaceMusic, "Music\\Go.mp3");
    mGame->mMusicList.Free();
    // The limits are strict: at 2.0 s nothing fires, and the next half-second frame ends at 2.5.
    // The same holds for 3.5 and 4.5.
    std::vector<std::pair<int, float>> expected = {
        {GE_COUNTDOWN_1, 2.5f}, {GE_COUNTDOWN_2, 3.5f}, {GE_COUNTDOWN_GO, 4.5f}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(mRace->mSteps, RACE_STEP_GO | RACE_STEP_BEEP1 | RACE_STEP_BEEP2);
}

TEST_F(RaceTest, ExactlyTwoSecondsFiresNothingAndOneLongFrameFiresAllInOrder)
{
    EXPECT_TRUE(Run({1.0f, 1.0f}).empty());
    // The 5 s frame takes the time from 2 to 7 and passes the three limits at once, so the events
    // share the time 7.0. The following frame to 8.0 must not repeat them.
    auto seen = Run({5.0f, 1.0f});
    std::vector<std::pair<int, float>> expected = {
        {GE_COUNTDOWN_1, 7.0f}, {GE_COUNTDOWN_2, 7.0f}, {GE_COUNTDOWN_GO, 7.0f}};
    EXPECT_EQ(seen, expected);
}

TEST_F(RaceTest, LapsAndOrderAreUpdatedFromTheFirstFrame)
{
    mRacer->laps = 2;
    mRacer->key = 42;
    // One hundredth of a second is far inside the countdown, which shows that lap and order data
    // do not wait for the go signal.
    Run({0.01f});
    EXPECT_EQ(mGame->mRacers[0].lap, 2);
    EXPECT_EQ(mGame->mRacers[0].weight, 42);
    // Positions count from 0, and the fake racer starts at -1, so a 0 proves that the race set it.
    EXPECT_EQ(mRacer->position, 0);
    // Lap 4 is past the three laps of this race, so the slot is marked finished and takes place 0
    // as the first to arrive.
    mRacer->laps = 4;
    Run({0.01f});
    EXPECT_EQ(mGame->mRacers[0].finished, 1);
    EXPECT_EQ(mGame->mRacers[0].place, 0);
}
} // namespace
