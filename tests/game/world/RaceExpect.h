// What every headless race of the tests must show of its start: the three countdown events, in order,
// each within a frame and a half after its time.
#pragma once

#include "EntMsg.h"
#include "RaceRun.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace racerun
{
inline void ExpectCountdown(const RaceLog& log, float frame)
{
    const int kinds[] = {GE_COUNTDOWN_1, GE_COUNTDOWN_2, GE_COUNTDOWN_GO};
    const float times[] = {2, 3, 4};
    std::vector<std::pair<int, float>> countdown;
    for (const auto& e : log.events)
        if (e.first >= GE_COUNTDOWN_1 && e.first <= GE_COUNTDOWN_GO)
            countdown.push_back(e);
    ASSERT_EQ(countdown.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(countdown[i].first, kinds[i]);
        EXPECT_GT(countdown[i].second, times[i]);
        EXPECT_LE(countdown[i].second, times[i] + frame * 1.5f);
    }
}
} // namespace racerun
