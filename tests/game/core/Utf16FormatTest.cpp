/*
 * Formats UTF-16 text into a buffer of limited size and checks the result, the return code and the
 * terminator.
 */
#include "Utf16Format.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf16Format, WideStringsAndPaddedNumbersFillTheirFields)
{
    char16_t out[64];
    EXPECT_EQ(Utf16Format(out, 64, u"Saving profile \"%s\"...", u"J\x00F6rg"), 0);
    EXPECT_EQ(std::u16string(out), u"Saving profile \"J\x00F6rg\"...");
    // An unknown conversion such as %q is copied as it stands and takes no argument.
    EXPECT_EQ(Utf16Format(out, 64, u"%i:%02i.%02i %d%% %q", 1, 5, 7, -3), 0);
    EXPECT_EQ(std::u16string(out), u"1:05.07 -3% %q");
    EXPECT_EQ(Utf16Format(out, 64, u"[%s]", (const char16_t*)nullptr), 0);
    EXPECT_EQ(std::u16string(out), u"[(null)]");
}

TEST(Utf16Format, ACutTextIsTerminatedAndReported)
{
    char16_t out[8];
    out[7] = 0xBEEF;
    // A size of 6 holds five characters and the terminator. The mark in out[7] lies past that size
    // and must survive.
    EXPECT_EQ(Utf16Format(out, 6, u"Player %i", 12345), -1);
    EXPECT_EQ(std::u16string(out), u"Playe");
    EXPECT_EQ(out[7], 0xBEEF);
    EXPECT_EQ(Utf16Format(out, 1, u"x"), -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Utf16Format(nullptr, 4, u"x"), -1);
}
