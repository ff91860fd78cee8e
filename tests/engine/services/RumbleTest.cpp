/*
 * Drives the rumble module against a test pad in slot 0 and compares the 16-bit motor words read
 * back from the device with the levels asked for. Setting a level or starting a pulse changes just
 * the channel; RumbleUpdate advances the pulse by the given seconds and sends the result, while
 * pause, stop and shutdown silence the device without waiting for it. The fixture attaches the
 * pad, loads XInput and polls, in that order, before the module starts, and each test begins from
 * silent motors at full strength.
 */
#include "Rumble.h"

#include "SlController.h"
#include "SlControllerXInput.h"
#include "SlInput.h"
#include "XInput.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

namespace
{
using Motors = std::pair<int, int>;

// The fraction is cut off, not rounded: 0.5 becomes 32767 and 0.25 becomes 16383. Levels have to
// lie in 0..1, because converting a float outside the range of uint16_t is undefined.
Motors Speeds(float left, float right)
{
    return {(int)(uint16_t)(left * 65535.0f), (int)(uint16_t)(right * 65535.0f)};
}

// A real pad in slot 0: what the module sends is read back from the device.
class RumbleTest : public ::testing::Test
{
  protected:
    int mHandle = -1;

    void SetUp() override
    {
        unsetenv("TURFBLITZ_MISSING_MODULES");
        SlControllerClearAll();
        for (int i = 0; i < SL_PAD_COUNT; ++i)
            SlControllerGet(i)->read = 0;
        mHandle = XInputTestAttachPad("Rumble Test");
        ASSERT_GE(mHandle, 0);
        ASSERT_EQ(SlXInputLoad(), 0);
        SlInputPoll();
        ASSERT_EQ(SlControllerIsConnected(0), 1);
        RumbleInit();
        // At strength 1 the device shows the plain levels, so tests that don't set a strength can
        // compare without a factor.
        for (int pad = 0; pad < kRumbleChannels; ++pad)
            RumbleSetStrength(pad, 1.0f);
        RumbleResumeAll();
        RumbleStopAll();
        ASSERT_EQ(Device(), Motors(0, 0));
    }

    // This runs even after a failed assertion in SetUp. Shutdown comes first because it still
    // sends zeros to the motors, which takes a loaded library and an attached pad.
    void TearDown() override
    {
        RumbleShutdown();
        SlXInputUnload();
        XInputTestDetachPad(mHandle);
        SlControllerClearAll();
        SlEventFlush();
    }

    Motors Device()
    {
        WORD low = 0, high = 0;
        EXPECT_EQ(XInputTestGetRumble(mHandle, &low, &high), 0);
        return {low, high};
    }
};

TEST_F(RumbleTest, PulseRunsForItsTimeThenStops)
{
    // The pulse lasts 0.5 s: 0.25 and 0.125 leave 0.125, and the third update uses that up. These
    // are exact binary fractions, so the remaining time reaches zero without a rounding error.
    RumblePulse(0, 1.0f, 0.5f, 0.5f);
    EXPECT_EQ(Device(), Motors(0, 0));
    EXPECT_EQ(RumbleGetChannel(0)->pulseMode, kRumblePulseRunning);
    RumbleUpdate(0.25f);
    EXPECT_EQ(Device(), Speeds(1.0f, 0.5f));
    RumbleUpdate(0.125f);
    EXPECT_EQ(Device(), Speeds(1.0f, 0.5f));
    RumbleUpdate(0.125f);
    EXPECT_EQ(Device(), Motors(0, 0));
    EXPECT_EQ(RumbleGetChannel(0)->pulseMode, 0);

    // A pulse ends on the steady level, which stays.
    RumbleSetMotors(0, 0.25f, 0.0f);
    RumblePulse(0, 0.5f, 0.5f, 0.1f);
    // One update leaves about 0.0375 of the 0.1 s, with left at 0.25 + 0.5 = 0.75. The second
    // overruns the end, which counts as finished.
    RumbleUpdate(0.0625f);
    EXPECT_EQ(Device(), Speeds(0.75f, 0.5f));
    RumbleUpdate(0.0625f);
    EXPECT_EQ(Device(), Speeds(0.25f, 0.0f));
    RumbleUpdate(1.0f);
    EXPECT_EQ(Device(), Speeds(0.25f, 0.0f));

    // A pulse without time lasts until the next update only.
    RumblePulse(0, 1.0f, 1.0f, 0.0f);
    RumbleUpdate(0.0f);
    EXPECT_EQ(Device(), Speeds(0.25f, 0.0f));
}

TEST_F(RumbleTest, StrengthScalesBothMotors)
{
    // From 0.02 up the factor is 0.3 + 0.7 * value, so 0.5 gives 0.65 and 0.02 gives 0.314;
    // anything lower is off. Values above 1 count as 1, and NaN as 0.
    const struct
    {
        float value;
        float factor;
    } cases[] = {
        {1.0f, 1.0f},    {0.5f, 0.65f}, {0.0f, 0.0f},  {0.01f, 0.0f}, {0.0199f, 0.0f},
        {0.02f, 0.314f}, {2.0f, 1.0f},  {-1.0f, 0.0f}, {NAN, 0.0f},
    };
    for (const auto& c : cases)
    {
        RumbleSetStrength(0, c.value);
        // The stored strength, not the table's factor, goes into the expected speeds: the device
        // comparison is exact, and a last-digit difference could change the truncated word.
        float strength = RumbleGetChannel(0)->strength;
        EXPECT_FLOAT_EQ(strength, c.factor) << c.value;
        RumbleSetMotors(0, 1.0f, 0.5f);
        RumbleUpdate(0.016f);
        EXPECT_EQ(Device(), Speeds(strength, 0.5f * strength)) << c.value;
    }
}

// The pad call takes 0..1: an unlimited sum would reach it above 1.
TEST_F(RumbleTest, SteadyPlusPulseIsLimitedBeforeTheStrength)
{
    RumbleSetStrength(0, 0.5f);
    RumbleSetMotors(0, 0.8f, 0.4f);
    RumblePulse(0, 0.7f, 0.4f, 1.0f);
    float strength = RumbleGetChannel(0)->strength;
    RumbleUpdate(0.016f);
    // Left is 0.8 + 0.7 = 1.5, limited to 1 and then scaled to 0.65. Scaling first would give
    // 0.975 and leave nothing to limit.
    EXPECT_EQ(Device(), Speeds(strength, (0.4f + 0.4f) * strength));
    // A negative steady level still counts in the sum, -0.5 + 0.7 = 0.2, so the limit applies to
    // the sum and not to its parts. NaN makes the whole right sum NaN, which is sent as 0.
    RumbleSetMotors(0, -0.5f, NAN);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Speeds((-0.5f + 0.7f) * strength, 0.0f));
}

TEST_F(RumbleTest, MotorsAreSentOnlyAfterAChange)
{
    RumbleSetMotors(0, 0.5f, 0.5f);
    RumbleUpdate(0.016f);
    ASSERT_EQ(Device(), Speeds(0.5f, 0.5f));
    // This writes to the pad behind the module's back. The value survives two updates because
    // nothing in the channel changed; setting the same 0.5 again counts as a change and is sent.
    SlControllerSetVibration(0, 0.25f, 0.25f);
    RumbleUpdate(0.016f);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Speeds(0.25f, 0.25f));
    RumbleSetMotors(0, 0.5f, 0.5f);
    EXPECT_EQ(Device(), Speeds(0.25f, 0.25f));
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Speeds(0.5f, 0.5f));
}

TEST_F(RumbleTest, PauseSilencesAtOnceUntilResumeOrANewLevel)
{
    RumbleSetMotors(0, 0.5f, 0.25f);
    RumbleUpdate(0.016f);
    RumblePause(0);
    EXPECT_EQ(Device(), Motors(0, 0));
    EXPECT_EQ(RumbleGetChannel(0)->paused, 1);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Motors(0, 0));
    // Resuming sends nothing by itself; the next update restores the levels kept through the
    // pause.
    RumbleResume(0);
    EXPECT_EQ(Device(), Motors(0, 0));
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Speeds(0.5f, 0.25f));

    RumblePauseAll();
    EXPECT_EQ(Device(), Motors(0, 0));
    RumbleSetMotors(0, 1.0f, 0.0f);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Speeds(1.0f, 0.0f));

    // A level set earlier in the frame of the pause does not restart the motors.
    RumbleSetMotors(0, 0.75f, 0.75f);
    RumblePause(0);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Motors(0, 0));
    // A new strength does not end a pause the way a new level does. It is kept and scales the
    // levels after the resume, 0.75 * 0.65.
    RumbleSetStrength(0, 0.5f);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Motors(0, 0));
    float strength = RumbleGetChannel(0)->strength;
    RumbleResumeAll();
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Speeds(0.75f * strength, 0.75f * strength));
}

TEST_F(RumbleTest, StopSilencesAndForgetsTheLevels)
{
    RumbleSetMotors(0, 0.5f, 0.5f);
    // Ten seconds leave the pulse far from its end, so the silence below can come from the stop
    // alone.
    RumblePulse(0, 0.5f, 0.5f, 10.0f);
    RumbleUpdate(0.016f);
    ASSERT_EQ(Device(), Speeds(1.0f, 1.0f));
    RumbleStop(0);
    EXPECT_EQ(Device(), Motors(0, 0));
    const RumbleChannel* ch = RumbleGetChannel(0);
    EXPECT_EQ(ch->steadyLeft, 0.0f);
    EXPECT_EQ(ch->pulseLeft, 0.0f);
    EXPECT_EQ(ch->pulseMode, 0);
    EXPECT_EQ(ch->dirty, 0);
    RumbleResume(0);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Motors(0, 0));

    RumbleSetMotors(0, 0.5f, 0.5f);
    RumbleUpdate(0.016f);
    RumbleStopAll();
    EXPECT_EQ(Device(), Motors(0, 0));
    RumbleSetMotors(0, 0.5f, 0.5f);
    RumbleUpdate(0.016f);
    // TearDown shuts the module down again, so a second shutdown has to be harmless.
    RumbleShutdown();
    EXPECT_EQ(Device(), Motors(0, 0));
}

TEST_F(RumbleTest, ChannelsBelongToTheirPadsAndOtherIndicesAreIgnored)
{
    for (int pad = 0; pad < kRumbleChannels; ++pad)
        EXPECT_EQ(RumbleGetChannel(pad)->pad, pad);
    RumbleSetMotors(1, 1.0f, 1.0f);
    RumblePulse(3, 1.0f, 1.0f, 1.0f);
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Motors(0, 0));
    EXPECT_EQ(RumbleGetChannel(1)->steadyLeft, 1.0f);
    // The update has taken the change of channel 1 although the test pad sits in slot 0.
    EXPECT_EQ(RumbleGetChannel(1)->dirty, 0);

    // Just below the range, just past it and far past it. The zero strength would show on channel
    // 0 if an index were clamped instead of ignored.
    const int bad[] = {-1, kRumbleChannels, 1000};
    for (int pad : bad)
    {
        RumbleSetMotors(pad, 1.0f, 1.0f);
        RumblePulse(pad, 1.0f, 1.0f, 1.0f);
        RumbleSetStrength(pad, 0.0f);
        RumbleStop(pad);
        RumblePause(pad);
        RumbleResume(pad);
        EXPECT_EQ(RumbleGetChannel(pad), nullptr);
    }
    RumbleUpdate(0.016f);
    EXPECT_EQ(Device(), Motors(0, 0));
    EXPECT_EQ(RumbleGetChannel(0)->strength, 1.0f);
}

// No fixture is used: a reset works on a channel held by the caller, without a pad or a running
// module.
TEST(RumbleChannel, ResetGivesTheStateOfCreation)
{
    RumbleChannel ch;
    RumbleChannelReset(&ch, 2);
    EXPECT_EQ(ch.pad, 2);
    EXPECT_EQ(ch.strength, 1.0f);
    EXPECT_EQ(ch.steadyLeft + ch.steadyRight + ch.pulseLeft + ch.pulseRight, 0.0f);
    EXPECT_EQ(ch.pulseMode, 0);
    EXPECT_EQ(ch.paused, 0);
    EXPECT_EQ(ch.dirty, 0);
}
} // namespace
