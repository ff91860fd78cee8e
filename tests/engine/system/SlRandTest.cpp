/*
 * Checks the random number calls by drawing many values and testing their limits and spread. The
 * generator has one state for the process, so each test sets a fixed seed first and gives the same
 * result in every run.
 */
#include "SlRand.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

namespace
{
constexpr int DRAWS = 20000;
}

TEST(SlRand, RawValuesCoverFifteenBits)
{
    SlRandSetSeed(12345);
    // The limits start the wrong way round so that the first draw sets both.
    int lo = SL_RAND_MAX, hi = 0;
    for (int i = 0; i < DRAWS; ++i)
    {
        int r = SlRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, SL_RAND_MAX);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // With fifteen bits, about 20000 * 100 / 32768 = 61 draws should fall below 100, so missing
    // them all is no accident.
    EXPECT_LT(lo, 100);
    EXPECT_GT(hi, SL_RAND_MAX - 100);
}

TEST(SlRand, SameSeedSameSequence)
{
    int first[16];
    SlRandSetSeed(77);
    for (int& v : first)
        v = SlRand();
    SlRandSetSeed(77);
    for (int v : first)
        EXPECT_EQ(v, SlRand());
    SlRandSetSeed(78);
    int same = 0;
    for (int v : first)
        same += v == SlRand();
    // Single values may agree by chance, but not all 16.
    EXPECT_LT(same, 16);
}

TEST(SlRand, IntOfZeroAndOneIsZero)
{
    SlRandSetSeed(1);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(0, SlRandInt(0));
        ASSERT_EQ(0, SlRandInt(1));
    }
}

TEST(SlRand, IntegerResultsStayInHalfOpenRange)
{
    struct Case
    {
        int lo, hi;
    };
    // The last two would overflow an int product of n and a 15-bit value.
    const Case cases[] = {{0, 2}, {0, 10}, {-5, 5}, {100, 101}, {0, 1000000}, {-2000000000, 2000000000}};
    SlRandSetSeed(99);
    for (const Case& c : cases)
    {
        int seenTop = 0;
        for (int i = 0; i < DRAWS; ++i)
        {
            int v = SlRandIntRange(c.lo, c.hi);
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LT(v, c.hi) << c.lo << ".." << c.hi;
            // For 0..10 the limit is 10 - 1 - 1 = 8, so an 8 or 9 counts. The 64-bit cast is
            // needed for the last case, whose width of 4000000000 does not fit an int.
            seenTop |= v >= c.hi - ((int64_t)c.hi - c.lo) / 10 - 1;
            if (c.lo == 0)
            {
                int n = SlRandInt(c.hi);
                ASSERT_GE(n, 0);
                ASSERT_LT(n, c.hi);
            }
        }
        EXPECT_TRUE(seenTop) << "the top tenth of " << c.lo << ".." << c.hi << " is never reached";
    }
}

TEST(SlRand, RealResultsStayInHalfOpenRange)
{
    SlRandSetSeed(5);
    for (int i = 0; i < DRAWS; ++i)
    {
        float f = SlRandFloat(2.5f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 2.5f);
        float r = SlRandFloatRange(-1.0f, 3.0f);
        ASSERT_GE(r, -1.0f);
        // The upper end must stay excluded even after rounding to float.
        ASSERT_LT(r, 3.0f);
        double d = SlRandDouble(1e6);
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1e6);
        double e = SlRandDoubleRange(10.0, 20.0);
        ASSERT_GE(e, 10.0);
        ASSERT_LT(e, 20.0);
    }
}

TEST(SlRand, BellStaysInRangeAndGathersInTheMiddle)
{
    SlRandSetSeed(2024);
    int middle = 0;
    double sum = 0;
    for (int i = 0; i < DRAWS; ++i)
    {
        float v = SlRandBell(10.0f, 20.0f);
        ASSERT_GE(v, 10.0f);
        ASSERT_LT(v, 20.0f);
        sum += v;
        middle += v >= 12.5f && v < 17.5f;
    }
    // The mean of 20000 such values strays by only about 0.012, so 0.1 leaves ample room.
    EXPECT_NEAR(15.0, sum / DRAWS, 0.1);
    // A uniform value falls in the middle half half of the time; the sum of three far more often.
    EXPECT_GT(middle, DRAWS * 8 / 10);
}
