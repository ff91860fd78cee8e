/*
 * Rounds seconds to whole hundredths once, then splits and prints that integer, so a rounding
 * carry reaches the seconds and minutes.
 */
#include "RaceTime.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int kHundredthsPerHour = 360000;
constexpr int kHundredthsPerMinute = 6000;
constexpr int kHundredthsPerSecond = 100;

int Hundredths(float seconds)
{
    // Adding a half makes the cast round to nearest: 59.996 becomes 6000 hundredths and prints as
    // 1:00.00.
    double t = static_cast<double>(seconds) * kHundredthsPerSecond + 0.5;
    // Written as a negation so that NaN, for which each comparison is false, also ends up as 0.
    if (!(t > 0.0))
        return 0;
    if (t >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(t);
}
} // namespace

void RaceTimeSplit(float seconds, int* hours, int* minutes, int* secs, int* hundredths)
{
    int t = Hundredths(seconds);
    *hours = t / kHundredthsPerHour;
    *minutes = t % kHundredthsPerHour / kHundredthsPerMinute;
    *secs = t % kHundredthsPerMinute / kHundredthsPerSecond;
    *hundredths = t % kHundredthsPerSecond;
}

char16_t* RaceTimeFormat(char16_t* buf, size_t size, float seconds)
{
    if (!buf || size == 0)
        return buf;
    int hours, minutes, secs, hundredths;
    RaceTimeSplit(seconds, &hours, &minutes, &secs, &hundredths);
    char text[kRaceTimeTextSize];
    // The hour part is dropped: 3661 seconds print as 1:01.00.
    if (minutes > 0)
        snprintf(text, sizeof(text), "%i:%02i.%02i", minutes, secs, hundredths);
    else
        snprintf(text, sizeof(text), "%i.%02i", secs, hundredths);
    size_t i = 0;
    for (; i + 1 < size && text[i]; ++i)
        buf[i] = static_cast<char16_t>(text[i]);
    buf[i] = 0;
    return buf;
}
