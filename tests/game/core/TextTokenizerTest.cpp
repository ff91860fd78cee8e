// The tokenizer over quoted and bare tokens, comments and bad quotes.
#include "TextTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Every call's result up to the end of the text ("<null>" for a call that gave no token), and the last error.
std::vector<std::string> Tokens(const char* text, std::string* error = nullptr)
{
    TextTokenizer t;
    // The tokenizer writes its messages into this buffer, so it has the full kTokenErrorSize and
    // lives as long as the tokenizer.
    char message[kTokenErrorSize] = "";
    t.SetText(text, message);
    std::vector<std::string> out;
    // The loop ends when the read position is at the terminator. The limit of 100 calls keeps a
    // tokenizer that stops advancing from hanging the test.
    for (int guard = 0; guard < 100 && *t.mRead; guard++)
    {
        const char* token = t.NextToken();
        out.push_back(token ? token : "<null>");
    }
    if (error)
        *error = message;
    return out;
}

using List = std::vector<std::string>;

} // namespace

TEST(TextTokenizerTest, SplitsTokensAndSkipsComments)
{
    struct Case
    {
        const char* text;
        List tokens;
    };
    // After C escaping, two backslashes start a line comment, and a block comment runs from
    // backslash-star to star-backslash. Text that remains but holds no token, such as blanks or an
    // unclosed comment, costs one more call that returns null.
    const Case cases[] = {
        {"alpha beta", {"alpha", "beta"}},
        {"  \"two words\"  next", {"two words", "next"}},
        {"name\\\\ a comment\nvalue", {"name", "value"}},
        {"\\\\ comment first\ntoken", {"token"}},
        {"a \\* block *\\ b", {"a", "b"}},
        {"a\\*glued*\\b", {"a", "b"}},
        {"x \\* never closed", {"x", "<null>"}},
        {"last", {"last"}},
        {"   ", {"<null>"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(TextTokenizerTest, UnclosedQuotesGiveNullAndTheirMessage)
{
    std::string error;
    // A quote left open ends at the newline, and reading goes on with the next line. The message
    // stays in the buffer although a good token follows.
    EXPECT_EQ(Tokens("\"open\nnext", &error), (List{"<null>", "next"}));
    EXPECT_EQ(error, "Newline found... expected closing quote while parsing string.");
    EXPECT_EQ(Tokens("\"open to the end", &error), (List{"<null>"}));
    EXPECT_EQ(error, "End of file found... expected closing quote while parsing string.");
    TextTokenizer t;
    t.SetText("\"bad\n good");
    EXPECT_EQ(t.NextToken(), nullptr);
    EXPECT_TRUE(t.Error()) << "no error buffer is needed";
    EXPECT_STREQ(t.NextToken(), "good");
    // Error() speaks for the latest call only, so a good token clears it.
    EXPECT_FALSE(t.Error());
}

TEST(TextTokenizerTest, LongTokensAreCutAndRewindStartsOver)
{
    std::string text(2000, 'k');
    text += " tail";
    List tokens = Tokens(text.c_str());
    ASSERT_EQ(tokens.size(), 2u);
    // One place is kept for the terminator. The rest of the long token is skipped, not returned as
    // a second token, so the next one is "tail".
    EXPECT_EQ(tokens[0], std::string(kTokenSize - 1, 'k'));
    EXPECT_EQ(tokens[1], "tail");
    TextTokenizer t;
    EXPECT_EQ(t.NextToken(), nullptr) << "no text";
    t.SetText("one two");
    t.NextToken();
    t.Rewind();
    EXPECT_STREQ(t.NextToken(), "one");
}
