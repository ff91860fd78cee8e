/*
 * Derives integer, floating and bell-shaped random numbers from one shared 32-bit state. Every
 * draw goes through SlRand, which advances gState, so the same seed and the same order of calls
 * repeat the same results. Without seeding, the state starts at 1.
 */
#include "SlRand.h"

#include <cstdint>
#include <ctime>

namespace
{
// Dividing by 32768, one more than the largest raw value, keeps the scaled fraction below 1:
// SlRandInt(6) gives at most 6 * 32767 / 32768 = 5.
constexpr int RAND_RANGE = SL_RAND_MAX + 1;

uint32_t gState = 1;

float UniformAround(float third)
{
    return -third + (float)SlRand() * 2.0f * third / RAND_RANGE;
}
} // namespace

void SlRandSeed()
{
    SlRandSetSeed((unsigned)time(nullptr));
}

void SlRandSetSeed(unsigned seed)
{
    gState = seed;
}

int SlRand()
{
    // A linear congruential step; the high bits are the better ones.
    gState = gState * 214013u + 2531011u;
    return (int)((gState >> 16) & SL_RAND_MAX);
}

// 64-bit products: n x 32767 overflows an int once n passes 65536.
int SlRandInt(int n)
{
    return (int)((int64_t)n * SlRand() / RAND_RANGE);
}

int SlRandIntRange(int lo, int hi)
{
    return (int)(lo + (int64_t)SlRand() * ((int64_t)hi - lo) / RAND_RANGE);
}

float SlRandFloat(float x)
{
    return (float)SlRand() * x / RAND_RANGE;
}

float SlRandFloatRange(float lo, float hi)
{
    return lo + (float)SlRand() * (hi - lo) / RAND_RANGE;
}

double SlRandDouble(double x)
{
    return (double)SlRand() * x / RAND_RANGE;
}

double SlRandDoubleRange(double lo, double hi)
{
    return lo + (double)SlRand() * (hi - lo) / RAND_RANGE;
}

float SlRandBell(float lo, float hi)
{
    float half = (hi - lo) * 0.5f;
    // For 0 to 6, half is 3 and third is 1, so three draws shift the middle by at most 3.
    float third = half / 3.0f;
    float a = UniformAround(third);
    float b = UniformAround(third);
    float c = UniformAround(third);
    return lo + half + a + b + c;
}
