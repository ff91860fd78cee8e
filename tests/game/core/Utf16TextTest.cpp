/*
 * Checks copying, decoding, encoding and comparing of UTF-16 text. Utf16FromData is the lenient
 * decoder, which falls back to Latin-1, while Utf16FromUtf8 refuses malformed input. Sizes count
 * the terminator, and a result of -1 reports a cut or refused text.
 */
#include "Utf16Text.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(Utf16TextTest, CopyIsBoundedAndKeepsPairsWhole)
{
    char16_t out[4];
    EXPECT_EQ(Utf16Copy(out, u"abc", 4), 0);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(Utf16Copy(out, u"abcd", 4), -1);
    EXPECT_EQ(std::u16string(out), u"abc");
    // The emoji takes two units and only one is free before the terminator, so the whole pair is
    // dropped.
    EXPECT_EQ(Utf16Copy(out, u"ab\U0001F600", 4), -1);
    EXPECT_EQ(std::u16string(out), u"ab") << "half a pair is never kept";
    EXPECT_EQ(Utf16Copy(out, nullptr, 4), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(Utf16TextTest, DataTextsDecodeUtf8AndFallBackToLatin1)
{
    // One malformed sequence makes the whole text Latin-1, where byte 0xE9 is the accented e.
    // Bytes 0x93 and 0x94 are control codes there and become question marks.
    struct
    {
        const char* bytes;
        size_t size;
        std::u16string expected;
        int result;
    } cases[] = {
        {"Mower", 64, u"Mower", 0},         {"Gr\xc3\xbcn \xe2\x82\xac", 64, u"Gr\u00fcn \u20ac", 0},
        {"Caf\xe9", 64, u"Caf\u00e9", 0},   {"bad \x93quote\x94", 64, u"bad ?quote?", 0},
        {"cut \xc3", 64, u"cut \u00c3", 0}, {"\xf0\x9f\x98\x80!", 64, u"\U0001F600!", 0},
        {"abcdef", 4, u"abc", -1},          {"ab\xf0\x9f\x98\x80", 4, u"ab", -1},
    };
    for (const auto& c : cases)
    {
        char16_t out[64];
        EXPECT_EQ(Utf16FromData(out, c.size, c.bytes), c.result) << c.bytes;
        EXPECT_EQ(std::u16string(out), c.expected) << c.bytes;
    }
}

TEST(Utf16TextTest, StrictUtf8RoundTrip)
{
    char utf8[32];
    char16_t back[32];
    // Together the names need UTF-8 sequences of one to four bytes.
    const std::u16string names[] = {u"Player 1", u"J\u00f6rg", u"\u5f20\u4f1f", u"\U0001F69C"};
    for (const auto& name : names)
    {
        ASSERT_EQ(Utf16ToUtf8(utf8, sizeof(utf8), name.c_str()), 0);
        ASSERT_EQ(Utf16FromUtf8(back, 32, utf8), 0);
        EXPECT_EQ(std::u16string(back), name);
    }
    // A high surrogate without its partner has no UTF-8 form, so the call fails and leaves an
    // empty string.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(Utf16ToUtf8(utf8, sizeof(utf8), lone), -1);
    EXPECT_EQ(utf8[0], 0);
    // Each letter takes two bytes, so both need five with the terminator.
    EXPECT_EQ(Utf16ToUtf8(utf8, 3, u"\u00e9\u00e9"), -1);
    EXPECT_EQ(Utf16FromUtf8(back, 32, "Caf\xe9"), -1);
    EXPECT_EQ(Utf16FromUtf8(back, 32, "\xc0\xaf"), -1) << "overlong form";
    EXPECT_EQ(Utf16FromUtf8(back, 32, "\xed\xa0\x80"), -1) << "encoded surrogate";
}

TEST(Utf16TextTest, NamesEqualIgnoringCaseAcrossLatinGreekAndCyrillic)
{
    // Case pairs do not share one distance: most here lie 0x20 apart, some are neighbours, and
    // U+0178 pairs with U+00FF. The signs U+00D7 and U+00F7 are also 0x20 apart but must stay
    // different.
    struct
    {
        const char16_t* a;
        const char16_t* b;
        int equal;
    } cases[] = {
        {u"Case", u"cASE", 1},
        {u"\u00c9mile \u00d8ster", u"\u00e9mile \u00f8ster", 1},
        {u"\u0141\u00f3d\u017a", u"\u0142\u00d3D\u0179", 1}, // pairs of both parities in Latin Extended-A
        {u"\u0178", u"\u00ff", 1},
        {u"\u0391\u03a9", u"\u03b1\u03c9", 1},
        {u"\u0416\u0401", u"\u0436\u0451", 1},
        {u"\u00d7", u"\u00f7", 0}, // multiplication and division signs are no letters
        {u"Emile", u"\u00c9mile", 0},
        {u"Case", u"Cases", 0},
        {u"", u"", 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf16EqualNoCase(c.a, c.b), c.equal) << std::u16string(c.a).size();
        // The swapped call checks that the order of the arguments does not matter.
        EXPECT_EQ(Utf16EqualNoCase(c.b, c.a), c.equal);
    }
}

} // namespace
