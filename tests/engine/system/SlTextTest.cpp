/*
 * Exercises the SlText ini reader on a fixture file, on small files written during a test and on a
 * memory buffer. The reader works on one cached text with one selected section, so a test loads,
 * selects a section and then looks up keys; a new or failed load changes what later lookups see.
 * Line readers are the exception, since each walks a section of its own without touching that
 * selection. The test class loads Lookups.ini before each test and unloads after it, so no cached
 * text passes from one test to the next.
 */
#include "SlText.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

class SlTextTest : public filetest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        mFixture = filetest::FixturePath("Lookups.ini");
        // A fatal failure here makes gtest skip the test body, so no test runs against an unloaded
        // file; TearDown still runs.
        ASSERT_EQ(SlTextLoad(mFixture.c_str()), 0);
    }
    void TearDown() override
    {
        SlTextUnload();
        ScratchTest::TearDown();
    }
    // The default "-" lets a test tell a missing key from one whose value is empty.
    std::string String(const char* key, const char* def = "-")
    {
        char out[SL_TEXT_VALUE_SIZE];
        SlTextGetString(out, key, def, sizeof(out));
        return out;
    }
    std::vector<std::string> Lines(SlTextLineReader* reader)
    {
        std::vector<std::string> lines;
        char line[256];
        while (SlTextReadLine(reader, line, sizeof(line)) == 0)
            lines.push_back(line);
        EXPECT_STREQ(line, "");
        return lines;
    }
    std::string mFixture;
};

struct IntCase
{
    const char* section;
    const char* key;
    int expected;
    int found;
};

TEST_F(SlTextTest, IntegerLookups)
{
    // A found key gives 0 and its value, otherwise the result is -1 and the default 99. Keys are
    // compared with case, so "Seven" misses, and "float", read as 2.5 elsewhere, is cut to 2. The
    // sections run from Numbers to Last and back, so selection must not depend on moving forward
    // through the text.
    const IntCase cases[] = {
        {"Numbers", "blank", 99, -1},
        {"Numbers", "seven", 7, 0},
        {"Numbers", "hex", 31, 0},
        {"Numbers", "allBits", -1, 0},
        {"Numbers", "x", 5, 0},
        {"Numbers", "max", 3, 0},
        {"Numbers", "negative", -12, 0},
        {"Numbers", "missing", 99, -1},
        {"Numbers", "name", 99, -1},
        {"Numbers", "", 99, -1},
        {"Numbers", "Seven", 99, -1},
        {"Tail", "y", 2, 0},
        {"Last", "b", 2, 0},
        {"Last", "a", 1, 0},
        {"Numbers", "float", 2, 0},
    };
    for (const IntCase& c : cases)
    {
        ASSERT_EQ(SlTextSetSection(c.section), 0) << c.section;
        int value = 0;
        EXPECT_EQ(SlTextGetInt(&value, c.key, 99), c.found) << c.section << "/" << c.key;
        EXPECT_EQ(value, c.expected) << c.section << "/" << c.key;
    }
}

TEST_F(SlTextTest, WholeNamesAtLineStartsOnly)
{
    // A key that is the tail of another, and a header named inside a comment or a value, are not matches.
    ASSERT_EQ(SlTextSetSection("Tail"), 0);
    float value = 0;
    EXPECT_EQ(SlTextGetFloat(&value, "y", 0), 0);
    EXPECT_FLOAT_EQ(value, 2.0f);
    EXPECT_EQ(SlTextGetFloat(&value, "modelOffset.y", 0), 0);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(String("note"), "see [Strings] here");

    ASSERT_EQ(SlTextSetSection("Strings"), 0);
    EXPECT_EQ(String("name"), "Real");
    EXPECT_EQ(String("note"), "-");
}

TEST_F(SlTextTest, StringsAndFloats)
{
    ASSERT_EQ(SlTextSetSection("Numbers"), 0);
    EXPECT_EQ(String("text"), "hello world");
    EXPECT_EQ(String("blank", "default"), "default");
    EXPECT_EQ(String("missing", nullptr), "");
    char small[6];
    // Six bytes hold five characters and the terminator, so "hello world" is cut to "hello".
    SlTextGetString(small, "text", "", sizeof(small));
    EXPECT_STREQ(small, "hello");
    float value = 0;
    SlTextGetFloat(&value, "float", 0);
    EXPECT_FLOAT_EQ(value, 2.5f);
    SlTextGetFloat(&value, "missing", -4.25f);
    EXPECT_FLOAT_EQ(value, -4.25f);

    ASSERT_EQ(SlTextSetSection("Last"), 0);
    EXPECT_EQ(String("last"), "end");
}

TEST_F(SlTextTest, MissingSectionOrFileGivesDefaults)
{
    EXPECT_EQ(SlTextSetSection("Nowhere"), -1);
    int value = 0;
    EXPECT_EQ(SlTextGetInt(&value, "seven", 42), -1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(SlTextSetSection(nullptr), 0);

    // A failed load does not keep the old text: Lookups.ini was cached until now, yet afterwards
    // the file name is empty and "Numbers" can't be selected.
    EXPECT_EQ(SlTextLoad(Path("missing.ini").c_str()), -1);
    EXPECT_STREQ(SlTextGetFileName(), "");
    EXPECT_EQ(SlTextSetSection("Numbers"), -1);
    EXPECT_EQ(SlTextGetInt(&value, "seven", 43), -1);
    EXPECT_EQ(value, 43);
    EXPECT_EQ(SlTextOpenLines("Numbers"), nullptr);
}

TEST_F(SlTextTest, LineReaderCoversTheLastSectionAndOthersStayReachable)
{
    ASSERT_EQ(SlTextSetSection("Numbers"), 0);
    // Opened while an earlier section is selected.
    SlTextLineReader* reader = SlTextOpenLines("Last");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(Lines(reader), (std::vector<std::string>{"a=1", "b = 2", "last=end"}));
    char line[8] = "x";
    EXPECT_EQ(SlTextReadLine(reader, line, sizeof(line)), -1);
    EXPECT_STREQ(line, "");
    SlTextRewind(reader);
    EXPECT_EQ(SlTextReadLine(reader, line, 4), 0);
    EXPECT_STREQ(line, "a=1");
    EXPECT_EQ(SlTextReadLine(reader, line, 4), 0);
    EXPECT_STREQ(line, "b =");

    // The selection made before the reader still answers, and another section can be selected.
    int value = 0;
    SlTextGetInt(&value, "seven", 0);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(SlTextSetSection("Tail"), 0);
    EXPECT_EQ(String("y"), "2");

    SlTextLineReader* tail = SlTextOpenLines("Tail");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(Lines(tail), (std::vector<std::string>{"modelOffset.y=0.5", "y=2", "note=see [Strings] here"}));

    // Readers keep their own copy, so they outlive the cached text.
    SlTextUnload();
    SlTextRewind(tail);
    EXPECT_EQ(Lines(tail).size(), 3u);
    SlTextCloseLines(tail);
    SlTextCloseLines(reader);
}

TEST_F(SlTextTest, SameNameIsReadOnce)
{
    std::string path = Path("Cached.ini");
    filetest::WriteFile(path, "[S]\nv=1\n");
    std::string other = Path("Other.ini");
    filetest::WriteFile(other, "[S]\nv=9\n");
    ASSERT_EQ(SlTextLoad(path.c_str()), 0);
    filetest::WriteFile(path, "[S]\nv=2\n");
    // The result 1 means that the name matched the cached one, ignoring case, and the file was not
    // read again. "v" therefore stays 1 although the disk already holds 2.
    EXPECT_EQ(SlTextLoad((mDir + "/CACHED.INI").c_str()), 1);
    SlTextSetSection("S");
    EXPECT_EQ(String("v"), "1");

    EXPECT_EQ(SlTextLoad(other.c_str()), 0);
    // Loading Other.ini pushed Cached.ini out of the single cache, so this load returns 0 and
    // picks up the new value 2.
    EXPECT_EQ(SlTextLoad(path.c_str()), 0);
    SlTextSetSection("S");
    EXPECT_EQ(String("v"), "2");
}

TEST_F(SlTextTest, BufferEdgeCases)
{
    std::string longValue(3000, 'v');
    // A UTF-8 byte order mark stands before the first header and must not hide it. Section S uses
    // CRLF line ends, T plain LF.
    std::string text = "\xEF\xBB\xBF[S]\r\nk=" + longValue + "\r\ncr=  7 \r\n[T]\ncut";
    text.push_back('\0');
    text += "\nhidden=1";
    // The length is passed because the text holds a zero byte after "cut". Lookups treat that byte
    // as the end, so "hidden" is not found.
    ASSERT_EQ(SlTextLoadBuffer("memory", text.data(), (int)text.size()), 0);
    ASSERT_EQ(SlTextSetSection("S"), 0);
    EXPECT_EQ(String("k").size(), (size_t)SL_TEXT_VALUE_SIZE - 1);
    EXPECT_EQ(String("cr"), "7");
    ASSERT_EQ(SlTextSetSection("T"), 0);
    EXPECT_EQ(String("hidden"), "-");

    SlTextLineReader* reader = SlTextOpenLines("S");
    ASSERT_NE(reader, nullptr);
    char line[16];
    ASSERT_EQ(SlTextReadLine(reader, line, sizeof(line)), 0);
    EXPECT_EQ(std::string(line), "k=vvvvvvvvvvvvv");
    // The tail of the long line was skipped, so this read starts at "cr". Lines come back raw,
    // with their spaces and carriage return, whereas the lookup above trimmed the same value to
    // "7".
    ASSERT_EQ(SlTextReadLine(reader, line, sizeof(line)), 0);
    EXPECT_EQ(std::string(line), "cr=  7 \r");
    SlTextCloseLines(reader);

    ASSERT_EQ(SlTextLoadBuffer("empty", "", 0), 0);
    EXPECT_EQ(SlTextSetSection("S"), -1);
}

} // namespace
