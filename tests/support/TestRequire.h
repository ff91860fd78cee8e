// What a test needs of the machine (a display, the fonts). A test that lacks it skips when run by hand; under
// TURFBLITZ_TEST_NO_SKIP=1 (the README's test command and CI) it fails, so a broken display or install cannot
// leave the run green with part of the suite not run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline int TestNoSkip()
{
    const char* value = getenv("TURFBLITZ_TEST_NO_SKIP");
    return value && strcmp(value, "1") == 0;
}

#define TB_REQUIRE(condition, missing)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            if (TestNoSkip())                                                                                \
                FAIL() << missing;                                                                           \
            GTEST_SKIP() << missing;                                                                         \
        }                                                                                                    \
    } while (0)
