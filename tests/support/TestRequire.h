// What a test needs of the machine (a display, the fonts). A test that lacks it fails, never skips, so a
// broken display or install cannot leave a run green with part of the suite not run.
#pragma once

#include <gtest/gtest.h>

#define TB_REQUIRE(condition, missing)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            FAIL() << missing;                                                                               \
    } while (0)
