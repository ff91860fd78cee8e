// The rules of the mower's presentation as tables: rumble, rider lean, impacts, engine tone and dust.
#include "MowerPresentation.h"
#include "MowerSprays.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
// Covers both motor strengths and the return value, which says whether there is anything to send
// to the pad. Vibration switched off still returns 1 with zeros, while the state before the race
// returns 0.
TEST(MowerPresentationTest, RumbleByRaceStateAndSpeed)
{
    struct Case
    {
        const char* what;
        MowerRumbleInput in;
        int sent;
        float low, high;
    };
    // In the racing rows the low motor is a tenth of the figure named: 0.04 x 30 = 1.2 gives 0.12.
    // The high motor fits 0.01 + 0.19 x the size of the throttle, so half reverse gives 0.01 +
    // 0.095 = 0.105.
    const Case cases[] = {
        {"vibration off", {0, 1, 1, 60, 1}, 1, 0, 0},
        {"on the grid", {1, 1, 0, 0, 0}, 1, 0.9f, 0.2f},
        {"before the race", {1, 0, 0, 0, 0}, 0, 0, 0},
        {"10 m/s, full throttle", {1, 1, 1, 10, 1}, 1, 0, 0.2f},
        {"25 m/s, still none", {1, 1, 1, 25, 0}, 1, 0, 0.01f},
        {"30 m/s, half reverse: 0.04 x 30", {1, 1, 1, 30, -0.5f}, 1, 0.12f, 0.105f},
        {"50 m/s: 0.04 x 50", {1, 1, 1, 50, 0}, 1, 0.2f, 0.01f},
        {"60 m/s: 1", {1, 1, 1, 60, 0}, 1, 0.1f, 0.01f},
    };
    for (const Case& c : cases)
    {
        // Starting from -1, which no row expects, makes an output that was never written fail the
        // checks.
        float low = -1, high = -1;
        EXPECT_EQ(MowerRumbleFor(c.in, &low, &high), c.sent) << c.what;
        if (!c.sent)
            continue;
        EXPECT_NEAR(low, c.low, 1e-5f) << c.what;
        EXPECT_NEAR(high, c.high, 1e-5f) << c.what;
    }
}

TEST(MowerPresentationTest, RiderLeanWeightsAreNeverNegative)
{
    struct Case
    {
        float side, fore;
        int sideCycle;
        float sideWeight, upright;
        int foreCycle;
        float foreWeight;
    };
    // The third row shows why weights need a floor. A side lean of 0.005 is too small for the
    // right cycle and falls to the left one, where its weight would be -0.005; that is held to 0
    // while upright becomes 1 + 0.005. Fore lean counts double: 0.25 gives 0.5.
    const Case cases[] = {
        {0.5f, 0.25f, RIDER_CYCLE_LEAN_RIGHT, 0.5f, 0.5f, RIDER_CYCLE_LEAN_BACK, 0.5f},
        {-0.5f, -0.25f, RIDER_CYCLE_LEAN_LEFT, 0.5f, 0.5f, RIDER_CYCLE_LEAN_FORWARD, 0.5f},
        {0.005f, 0.003f, RIDER_CYCLE_LEAN_LEFT, 0.0f, 1.005f, RIDER_CYCLE_LEAN_FORWARD, 0.0f},
        {0, 0, RIDER_CYCLE_LEAN_LEFT, 0.0f, 1.0f, RIDER_CYCLE_LEAN_FORWARD, 0.0f},
    };
    for (const Case& c : cases)
    {
        MowerLeanWeights w = MowerLeanFor(c.side, c.fore);
        EXPECT_EQ(w.sideCycle, c.sideCycle) << c.side;
        EXPECT_FLOAT_EQ(w.side, c.sideWeight) << c.side;
        EXPECT_FLOAT_EQ(w.upright, c.upright) << c.side;
        EXPECT_EQ(w.foreCycle, c.foreCycle) << c.fore;
        EXPECT_FLOAT_EQ(w.fore, c.foreWeight) << c.fore;
    }
}

TEST(MowerPresentationTest, ImpactsNeedAHardStopAndATimeStep)
{
    struct Case
    {
        Vec3 before, after;
        float dt;
        int hit;
    };
    // The measure is the change of velocity over the time step, with the limit somewhere between
    // 100 and 130. The vertical stop would be 900 and still does not count.
    const Case cases[] = {
        {{0, 0, 10}, {0, 0, 7}, 0.01f, 1},   // 300 m/s^2 along z
        {{0, 0, 10}, {0, 0, 9}, 0.01f, 0},   // 100
        {{5, 0, 0}, {3.7f, 0, 0}, 0.01f, 1}, // 130 sideways
        {{0, 9, 0}, {0, 0, 0}, 0.01f, 0},    // up and down never counts
        {{0, 0, 10}, {0, 0, 0}, 0.0f, 0},    // a paused frame
        {{0, 0, 10}, {0, 0, 0}, -0.1f, 0},
    };
    for (const Case& c : cases)
    {
        Vec3 d;
        EXPECT_EQ(MowerImpactTest(c.before, c.after, c.dt, &d), c.hit) << c.after.z << " " << c.dt;
        // The difference must stay finite even for the rows with a zero or negative time step,
        // where a plain division would give infinity.
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.z));
    }
}

TEST(MowerPresentationTest, EngineToneAndDustFollowTheirInputs)
{
    MowerEngineTone idle = MowerEngineToneFor(0);
    // Full reverse sounds like full throttle, as the tone goes by the size of the input and not
    // its sign.
    MowerEngineTone full = MowerEngineToneFor(-1);
    EXPECT_FLOAT_EQ(idle.volume, 0.5f);
    EXPECT_FLOAT_EQ(idle.rate, 0.6f);
    EXPECT_FLOAT_EQ(full.volume, 0.9f);
    EXPECT_FLOAT_EQ(full.rate, 1.8f);
    MowerClodSettings half = MowerClodsForSlip(0.5f);
    EXPECT_FLOAT_EQ(half.rate, 20);
    EXPECT_FLOAT_EQ(half.speedMin, 2.625f);
    EXPECT_FLOAT_EQ(half.speedMax, 3);
    // Slip 3 is six times the slip above but gives only 2.5 times the rate: it stops at 50.
    MowerClodSettings spin = MowerClodsForSlip(3);
    EXPECT_FLOAT_EQ(spin.rate, 50);
    EXPECT_FLOAT_EQ(MowerSmokeRateForSpin(-20), 7.5f);
    // By the same formula this would be 15 x 100 x 0.025 = 37.5; the result is held to 15. In the
    // line above, a spin of -20 counts as 20.
    EXPECT_FLOAT_EQ(MowerSmokeRateForSpin(100), 15);
}
} // namespace
