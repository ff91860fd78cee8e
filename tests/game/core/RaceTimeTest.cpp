/*
 * Checks how a float time in seconds becomes minutes, seconds and hundredths, both as text and as
 * separate numbers. Narrow turns the UTF-16 text into a std::string so that it compares with plain
 * literals.
 */
#include "RaceTime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

TEST(RaceTime, FormatsMinutesOnlyWhenThereAreAny)
{
    // Rounding comes before the split into fields, so 59.999 carries into 1:00.00. 1e30 gives the
    // text of 2147483647 hundredths: 5965 whole hours drop out and 836.47 seconds remain.
    const struct
    {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "0.00"},         {59.994f, "59.99"},    {59.999f, "1:00.00"}, {75.5f, "1:15.50"},
        {3600.0f, "0.00"},      {3725.25f, "2:05.25"}, {5.005f, "5.01"},     {599.99f, "9:59.99"},
        {3599.99f, "59:59.99"}, {-1.5f, "0.00"},       {NAN, "0.00"},        {1e30f, "13:56.47"},
    };
    for (const auto& c : cases)
    {
        char16_t buf[kRaceTimeTextSize];
        EXPECT_EQ(buf, RaceTimeFormat(buf, kRaceTimeTextSize, c.seconds));
        EXPECT_EQ(c.text, Narrow(buf)) << c.seconds;
    }
}

TEST(RaceTime, SplitKeepsTheHours)
{
    int h, m, s, c;
    RaceTimeSplit(3725.257f, &h, &m, &s, &c);
    EXPECT_EQ(1, h);
    EXPECT_EQ(2, m);
    EXPECT_EQ(5, s);
    EXPECT_EQ(26, c);
}

TEST(RaceTime, FormatStaysInsideItsBuffer)
{
    char16_t buf[5] = {u'#', u'#', u'#', u'#', u'#'};
    // The size counts the terminator, so only three characters of 1:15.50 fit.
    RaceTimeFormat(buf, 4, 75.5f);
    EXPECT_EQ("1:1", Narrow(buf));
    EXPECT_EQ(u'#', buf[4]);
}
} // namespace
