/*
 * Drives a ViewFade through Start and Advance, then reads the overlay alpha and color that follow
 * from its value. The tests set and read the fields directly, so a case can begin at a chosen
 * value without playing a fade first.
 */
#include "ViewFade.h"

#include <gtest/gtest.h>

TEST(ViewFadeTest, ReachingTheTargetInEitherDirectionStopsTheFade)
{
    struct Case
    {
        float from, target, duration, dt;
    };
    const Case cases[] = {{0.0f, 1.0f, 1.5f, 0.7f}, {1.0f, 0.5f, 0.5f, 0.2f}, {0.3f, 0.3f, 1.0f, 0.1f}};
    for (const Case& c : cases)
    {
        ViewFade fade;
        fade.mValue = c.from;
        fade.Start(c.target, c.duration);
        EXPECT_FLOAT_EQ(fade.mRate, (c.target - c.from) / c.duration);
        int steps = 0;
        // The cap of 100 ends the loop if a fade fails to stop. In the first case the value goes
        // to 0.467, then 0.933, and the third step would pass 1, so it is held there.
        while (fade.mActive && steps < 100)
        {
            fade.Advance(c.dt);
            ++steps;
        }
        EXPECT_EQ(fade.mActive, 0) << c.from << " -> " << c.target;
        EXPECT_EQ(fade.mValue, c.target);
    }
}

TEST(ViewFadeTest, ANonPositiveDurationJumpsToTheTarget)
{
    ViewFade fade;
    fade.Start(0.25f, 0.0f);
    EXPECT_EQ(fade.mValue, 0.25f);
    EXPECT_EQ(fade.mActive, 0);
    EXPECT_EQ(fade.mRate, 0.0f);
}

TEST(ViewFadeTest, OverlayAlphaFollowsTheValueAndNearlyClearDrawsNothing)
{
    struct Case
    {
        float value;
        int alpha;
    };
    // Alpha is (1 - value) * 255 cut to an integer, so 0.5 gives 127. Somewhere between 0.995 and
    // 0.996 it becomes -1, and values below 0 stay at 255.
    const Case cases[] = {{1.0f, -1}, {0.996f, -1}, {0.995f, 1}, {0.5f, 127}, {0.0f, 255}, {-0.5f, 255}};
    for (const Case& c : cases)
    {
        ViewFade fade;
        fade.mValue = c.value;
        EXPECT_EQ(fade.OverlayAlpha(), c.alpha) << c.value;
    }
    ViewFade fade;
    fade.SetColor(0x12, 0x34, 0x56);
    fade.mValue = 0.0f;
    fade.OverlayAlpha();
    EXPECT_EQ(fade.OverlayColor(), 0xff123456u);
}
