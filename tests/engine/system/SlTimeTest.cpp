/*
 * Checks the SlTime clock and the SlTimer built on it, mostly with a fake clock so that frame
 * lengths are exact. The fixture installs FakeClock, which returns the shared gFakeMs, and Frame
 * moves that value on and then updates the timer, so one call stands for one frame. Two plain
 * SlTime tests cover the real clock and the switch between sources.
 */
#include "SlTime.h"
#include "SlMem.h"
#include "Win32.h"

#include <gtest/gtest.h>

namespace
{
uint64_t gFakeMs;

uint64_t FakeClock()
{
    return gFakeMs;
}

class SlTimerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The clock must hold its start value before the timer is created, because creation stores
        // the current time as lastTime.
        gFakeMs = 5000;
        SlTimeSetSource(FakeClock);
        mTimer = SlTimerCreate();
        ASSERT_NE(nullptr, mTimer);
    }

    void TearDown() override
    {
        SlFree(mTimer);
        SlTimeSetSource(nullptr);
    }

    void Frame(uint32_t ms)
    {
        gFakeMs += ms;
        SlTimerUpdate(mTimer);
    }

    SlTimer* mTimer = nullptr;
};
} // namespace

TEST_F(SlTimerTest, CreatedWithDefaults)
{
    EXPECT_EQ(SL_TIMER_SCALE_ONE, SlTimerGetScale(mTimer));
    EXPECT_EQ(1000u, mTimer->maxDelta);
    EXPECT_EQ(5000u, mTimer->lastTime);
    EXPECT_EQ(0, mTimer->pauseCount);
    EXPECT_EQ(0, mTimer->skip);
    EXPECT_EQ(0, mTimer->frameCount);
}

TEST_F(SlTimerTest, ScaledStepIsClampedThenScaledAndRounded)
{
    struct Case
    {
        int scale;
        uint32_t maxDelta, frame, scaled;
    };
    // The frame is clamped first, then multiplied by scale/1024 and rounded: 33 at 512 is 16.5 and
    // gives 17, 100 clamped to 33 at 4096 gives 132, and 1 at 256 is 0.25 and gives 0. The scaled
    // step may thus exceed maxDelta, while gameDelta and realDelta keep the unclamped frame.
    const Case cases[] = {
        {1024, 33, 100, 33}, {512, 33, 33, 17},    {1024, 1000, 16, 16}, {2048, 33, 20, 40},
        {256, 1000, 3, 1},   {4096, 33, 100, 132}, {256, 1000, 1, 0},    {1024, 1000, 1500, 1000},
    };
    for (const Case& c : cases)
    {
        SlTimerReset(mTimer);
        SlTimerSetScale(mTimer, c.scale);
        SlTimerSetMaxDelta(mTimer, c.maxDelta);
        Frame(c.frame);
        EXPECT_EQ(c.scaled, mTimer->scaledDelta) << c.scale << " " << c.maxDelta << " " << c.frame;
        EXPECT_FLOAT_EQ(c.scaled * 0.001f, mTimer->scaledDeltaSec);
        EXPECT_EQ(c.frame, mTimer->gameDelta);
        EXPECT_FLOAT_EQ(c.frame * 0.001f, mTimer->gameDeltaSec);
        EXPECT_EQ(c.frame, mTimer->realDelta);
    }
}

TEST_F(SlTimerTest, FirstUpdateMeasuresFromCreationAndTotalsAdd)
{
    SlTimerSetMaxDelta(mTimer, 33);
    Frame(40);
    EXPECT_EQ(40u, mTimer->gameDelta);
    Frame(10);
    Frame(20);
    EXPECT_EQ(3, mTimer->frameCount);
    EXPECT_EQ(3, mTimer->gameFrameCount);
    EXPECT_EQ(70u, mTimer->gameTotal);
    // The clamp touches just the 40 ms frame: 33 + 10 + 20 = 63, while gameTotal adds 40 + 10 + 20
    // = 70.
    EXPECT_EQ(63u, mTimer->scaledTotal);
}

TEST_F(SlTimerTest, SkipGivesExactlyOneZeroFrame)
{
    SlTimerSkip(mTimer);
    Frame(16);
    EXPECT_EQ(0u, mTimer->gameDelta);
    EXPECT_EQ(0u, mTimer->scaledDelta);
    EXPECT_EQ(0.0f, mTimer->scaledDeltaSec);
    EXPECT_EQ(16u, mTimer->realDelta);
    Frame(16);
    EXPECT_EQ(16u, mTimer->gameDelta);
    EXPECT_EQ(16u, mTimer->scaledDelta);
    EXPECT_EQ(2, mTimer->frameCount);
    EXPECT_EQ(1, mTimer->gameFrameCount);
    EXPECT_EQ(16u, mTimer->gameTotal);
}

TEST_F(SlTimerTest, PauseHoldsUntilTheMatchingResume)
{
    Frame(16);
    SlTimerPause(mTimer);
    SlTimerPause(mTimer);
    Frame(16);
    SlTimerResume(mTimer);
    Frame(16);
    EXPECT_EQ(0u, mTimer->gameDelta);
    EXPECT_EQ(0u, mTimer->scaledDelta);
    SlTimerResume(mTimer);
    // The pause's skip swallows the first frame after it.
    Frame(16);
    EXPECT_EQ(0u, mTimer->gameDelta);
    Frame(16);
    EXPECT_EQ(16u, mTimer->gameDelta);
    // Of the five 16 ms frames just the first and the last count, which gives 32.
    EXPECT_EQ(32u, mTimer->gameTotal);
    EXPECT_EQ(5, mTimer->frameCount);
}

TEST_F(SlTimerTest, ExtraResumeDoesNotDisableTheNextPause)
{
    SlTimerResume(mTimer);
    SlTimerPause(mTimer);
    Frame(16);
    EXPECT_EQ(0u, mTimer->gameDelta);
    EXPECT_EQ(1, mTimer->pauseCount);
}

TEST_F(SlTimerTest, LowWordWrapIsHarmless)
{
    // Adding 0x20 carries past 32 bits and leaves 0x10 in the low word. The unsigned 32-bit
    // difference 0x10 - 0xFFFFFFF0 is still 0x20.
    gFakeMs = 0xFFFFFFF0u;
    SlTimerReset(mTimer);
    Frame(0x20);
    EXPECT_EQ(0x100000010ull, gFakeMs);
    EXPECT_EQ(0x10u, mTimer->lastTime);
    EXPECT_EQ(0x20u, mTimer->realDelta);
    EXPECT_EQ(0x20u, mTimer->gameDelta);
}

TEST(SlTime, RealClockCountsMilliseconds)
{
    SlTimeInit();
    uint64_t before = SlTimeMs();
    float beforeSec = SlTimeSeconds();
    Sleep(30);
    uint64_t elapsed = SlTimeMs() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 30000u);
    EXPECT_GE(SlTimeSeconds(), beforeSec);
}

TEST(SlTime, InjectedSourceReplacesTheCounterUntilCleared)
{
    gFakeMs = 123456;
    SlTimeSetSource(FakeClock);
    EXPECT_EQ(123456u, SlTimeMs());
    EXPECT_FLOAT_EQ(123.456f, SlTimeSeconds());
    // The source is global, so leaving the fake one in place would also feed it to later tests.
    SlTimeSetSource(nullptr);
    EXPECT_NE(123456u, SlTimeMs());
}
