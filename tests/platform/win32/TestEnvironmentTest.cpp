#include "TestRequire.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// CTest gives every test the whole environment list, not only its first variable.
TEST(TestEnvironment, EveryVariableReachesATestRunByCTest)
{
    TB_REQUIRE(getenv("TURFBLITZ_TEST_ENVIRONMENT"), "not started by CTest");
    ASSERT_NE(getenv("LSAN_OPTIONS"), nullptr);
    EXPECT_NE(std::string(getenv("LSAN_OPTIONS")).find("lsan.supp"), std::string::npos);
    ASSERT_NE(getenv("ASAN_OPTIONS"), nullptr);
    EXPECT_STREQ(getenv("ASAN_OPTIONS"), "detect_leaks=1:intercept_tls_get_addr=0");
}

// However the test program is started, its message boxes go to standard error.
TEST(TestEnvironment, MessageBoxesNeverWait)
{
    ASSERT_NE(getenv("TURFBLITZ_MESSAGEBOX"), nullptr);
    EXPECT_STREQ(getenv("TURFBLITZ_MESSAGEBOX"), "stderr");
}

namespace
{
void NeedWhatIsMissing()
{
    TB_REQUIRE(false, "no display");
}
} // namespace

// What a test needs and lacks is a failure, never a skip.
TEST(TestEnvironment, AMissingNeedFails)
{
    EXPECT_FATAL_FAILURE(NeedWhatIsMissing(), "no display");
}
