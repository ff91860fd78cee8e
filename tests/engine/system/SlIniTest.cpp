/*
 * Drives the INI reader and writer on real files in a scratch folder and compares both the values
 * that come back and the exact bytes left on disk. The fixture writes a small config and makes it
 * the current file. Calls without a file name use that choice, while the ones ending in "In" take
 * a path of their own. The current file and the text reader's loaded file outlive a test object,
 * so they are dropped after each fixture test. The last two tests need no fixture: one edits text
 * in memory, the other checks a refused file name.
 */
#include "SlIni.h"
#include "FileTestSupport.h"
#include "SlMem.h"
#include "SlProfile.h"
#include "SlText.h"
#include "Watchdog.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The details matter to the tests: vRes is padded to check trimming, hRes appears in two sections
// to check that a lookup stays in its own, and the blank line before [Other] shows where a new key
// of the first section is inserted.
const char* const kConfig = "; written by hand\n"
                            "[Kx Config]\n"
                            "hRes=800\n"
                            "  vRes = 600  \n"
                            "max=3\n"
                            "\n"
                            "[Other]\n"
                            "hRes=1\n";

class SlIniTest : public filetest::ScratchTest
{
  protected:
    // A failed ASSERT here makes the framework skip the test body, so no test runs against a file
    // that was not selected.
    void SetUp() override
    {
        ScratchTest::SetUp();
        mFile = Path("Config.ini");
        filetest::WriteFile(mFile, kConfig);
        ASSERT_EQ(SlIniSetFile(mFile.c_str()), 0);
    }
    // Both calls reset process-wide state and come before the base class cleans up. Without them
    // the next test would start with this one's file still selected or loaded.
    void TearDown() override
    {
        SlIniClearFile();
        SlTextUnload();
        ScratchTest::TearDown();
    }
    // The default "-" keeps a missing key apart from a key whose value is empty.
    std::string String(const char* section, const char* key, const char* def = "-")
    {
        char out[SL_INI_VALUE_SIZE];
        SlIniGetString(out, section, key, def, sizeof(out));
        return out;
    }
    std::string mFile;
};

TEST_F(SlIniTest, ReadsWithDefaultsAndIgnoresCase)
{
    // No value in the file is -7, so getting -7 proves that the default was used. An empty key
    // counts as missing.
    struct
    {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"Kx Config", "hRes", 800}, {"kx config", "HRES", 800}, {"Kx Config", "vRes", 600},
        {"Kx Config", "x", -7},     {"Kx Config", "max", 3},    {"Other", "hRes", 1},
        {"Missing", "hRes", -7},    {"Kx Config", "", -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlIniReadInt(c.section, c.key, -7), c.expected) << c.section << "/" << c.key;

    // The value is both returned and stored through the pointer, and the two must agree.
    int value = 0;
    EXPECT_EQ(SlIniGetInt(&value, "Kx Config", "hRes", 0), 800);
    EXPECT_EQ(value, 800);
    EXPECT_EQ(String("Kx Config", "vRes"), "600");
    EXPECT_EQ(String("Kx Config", "none", nullptr), "");

    // A missing file and no file at all both read as defaults, 5 and 6 here. Writing differs: with
    // no current file there is nowhere to write, so the call fails with -1.
    SlIniSetFile(Path("Missing.ini").c_str());
    EXPECT_EQ(SlIniReadInt("Kx Config", "hRes", 5), 5);
    SlIniClearFile();
    EXPECT_STREQ(SlIniGetFile(), "");
    EXPECT_EQ(SlIniReadInt("Kx Config", "hRes", 6), 6);
    EXPECT_EQ(SlIniSetInt("Kx Config", "hRes", 1), -1);
}

// A key is matched without regard to case, but its line is rewritten in the caller's spelling and
// without padding: "  vRes = 600  " becomes "VRES=768". A new key goes after the last entry of its
// section, before the blank line, and a new section goes at the end of the file.
TEST_F(SlIniTest, WritesInPlaceAndKeepsEveryOtherLine)
{
    EXPECT_EQ(SlIniSetInt("KX CONFIG", "VRES", 768), 0);
    EXPECT_EQ(SlIniSetInt("Kx Config", "windowed", 1), 0);
    EXPECT_EQ(SlIniSetString("New Section", "name", "Player 1"), 0);
    EXPECT_EQ(filetest::ReadFile(mFile), "; written by hand\n"
                                         "[Kx Config]\n"
                                         "hRes=800\n"
                                         "VRES=768\n"
                                         "max=3\n"
                                         "windowed=1\n"
                                         "\n"
                                         "[Other]\n"
                                         "hRes=1\n"
                                         "[New Section]\n"
                                         "name=Player 1\n");
    EXPECT_EQ(SlIniReadInt("Kx Config", "vRes", 0), 768);
    // Only the file itself is left in the folder: the temporary file was renamed over it.
    int entries = 0;
    // Names starting with a dot are skipped, which leaves out "." and "..". If the folder cannot
    // be opened the count stays 0 and the check below fails.
    if (DIR* dir = opendir(mDir.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            entries += entry->d_name[0] != '.';
        closedir(dir);
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(SlIniTest, CreatesTheFileButNotItsFolder)
{
    std::string created = Path("Fresh.ini");
    EXPECT_EQ(SlIniSetStringIn(created.c_str(), "Kx Config", "runHwConfig", "0"), 0);
    EXPECT_EQ(filetest::ReadFile(created), "[Kx Config]\nrunHwConfig=0\n");
    char out[8];
    // The 1 returned is the length of "0", not its value. The default "1" has the same length, so
    // only the string comparison shows that the file was read.
    EXPECT_EQ(SlIniGetStringIn(created.c_str(), out, "kx config", "RUNHWCONFIG", "1", sizeof(out)), 1);
    EXPECT_STREQ(out, "0");

    std::string nested = Path("NoFolder/Config.ini");
    EXPECT_EQ(SlIniSetStringIn(nested.c_str(), "S", "k", "v"), -1);
    EXPECT_FALSE(filetest::Exists(Path("NoFolder")));

    // The last line has no line break, so one must be added before the new key. Otherwise the
    // result would be "k=1j=2".
    filetest::WriteFile(Path("NoBreak.ini"), "[S]\nk=1");
    EXPECT_EQ(SlIniSetStringIn(Path("NoBreak.ini").c_str(), "S", "j", "2"), 0);
    EXPECT_EQ(filetest::ReadFile(Path("NoBreak.ini")), "[S]\nk=1\nj=2\n");

    // Replaced and added lines both take the CRLF ending the file already uses, so the file never
    // ends up with mixed line ends.
    filetest::WriteFile(Path("Crlf.ini"), "[S]\r\nk=1\r\n");
    EXPECT_EQ(SlIniSetStringIn(Path("Crlf.ini").c_str(), "S", "k", "3"), 0);
    EXPECT_EQ(SlIniSetStringIn(Path("Crlf.ini").c_str(), "S", "j", "4"), 0);
    EXPECT_EQ(filetest::ReadFile(Path("Crlf.ini")), "[S]\r\nk=3\r\nj=4\r\n");
}

// As a Windows editor saves it: a byte-order mark before the first section and CRLF line ends. The first
// section is found, and a write edits it in place instead of adding a second one.
TEST_F(SlIniTest, AByteOrderMarkAndCrlfLineEndsAreReadAndKept)
{
    const std::string file = Path("Windows.ini");
    filetest::WriteFile(file, "\xEF\xBB\xBF[Kx Config]\r\n"
                              "runHwConfig=0\r\n"
                              "  hRes = 800 \r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "name=a b\r\n");
    // The section name given by the caller is trimmed too, so " kx config " matches. The return
    // value is the length without the terminator, 3 for "800".
    const struct
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Kx Config", "runHwConfig", "0"},
        {" kx config ", "HRES", "800"},
        {"Other", "name", "a b"},
    };
    for (const auto& c : cases)
    {
        char out[SL_INI_VALUE_SIZE];
        EXPECT_EQ(SlIniGetStringIn(file.c_str(), out, c.section, c.key, "-", sizeof(out)),
                  (int)strlen(c.value))
            << c.key;
        EXPECT_STREQ(out, c.value);
    }
    EXPECT_EQ(SlIniSetStringIn(file.c_str(), "Kx Config", "runHwConfig", "1"), 0);
    EXPECT_EQ(SlIniSetStringIn(file.c_str(), "Kx Config", "windowed", "1"), 0);
    // Only the edited line changes: hRes keeps its indent and padding, and the byte-order mark
    // stays in front.
    EXPECT_EQ(filetest::ReadFile(file), "\xEF\xBB\xBF[Kx Config]\r\n"
                                        "runHwConfig=1\r\n"
                                        "  hRes = 800 \r\n"
                                        "windowed=1\r\n"
                                        "\r\n"
                                        "[Other]\r\n"
                                        "name=a b\r\n");
}

// A named pipe in place of the file reads as a file that cannot be read: the defaults, no write, and the
// pipe left as it is.
TEST_F(SlIniTest, APipeInPlaceOfTheFileGivesTheDefaultsAndIsNotWritten)
{
    const std::string pipe = Path("Pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so a regression here
    // would hang instead of failing an assertion.
    testwatch::Watchdog watchdog;
    char out[SL_INI_VALUE_SIZE];
    EXPECT_EQ(SlIniGetStringIn(pipe.c_str(), out, "Kx Config", "runHwConfig", "1", sizeof(out)), 1);
    EXPECT_STREQ(out, "1");
    EXPECT_EQ(SlIniSetStringIn(pipe.c_str(), "Kx Config", "runHwConfig", "0"), -1);
    EXPECT_EQ(SlTextLoad(pipe.c_str()), -1);
    ASSERT_EQ(SlProfileBatchBegin(pipe.c_str()), -1);
    // lstat looks at the directory entry itself. A write that renamed a temporary file over the
    // pipe would show up as a regular file.
    struct stat info;
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SlIniTest, WritesReachTheTextReaderAtOnce)
{
    ASSERT_EQ(SlTextLoad(mFile.c_str()), 0);
    ASSERT_EQ(SlTextSetSection("Kx Config"), 0);
    int value = 0;
    SlTextGetInt(&value, "hRes", 0);
    EXPECT_EQ(value, 800);

    // Written through another spelling of the same file.
    SlIniSetFile((mDir + "\\CONFIG.INI").c_str());
    ASSERT_EQ(SlIniSetInt("Kx Config", "hRes", 1024), 0);
    EXPECT_EQ(SlTextLoad(mFile.c_str()), 0);
    ASSERT_EQ(SlTextSetSection("Kx Config"), 0);
    SlTextGetInt(&value, "hRes", 0);
    EXPECT_EQ(value, 1024);
}

// Each CR or LF in a value is stored as one space, so "\r\n" turns into two. The section header
// inside the value stays plain text, and hRes in [Kx Config] is still 800.
TEST_F(SlIniTest, LineBreaksInValuesCannotSplitTheFile)
{
    ASSERT_EQ(SlIniSetString("Other", "name", "evil\n[Kx Config]\r\nhRes=1"), 0);
    EXPECT_EQ(String("Other", "name"), "evil [Kx Config]  hRes=1");
    EXPECT_EQ(SlIniReadInt("Kx Config", "hRes", 0), 800);
    ASSERT_EQ(SlTextLoad(mFile.c_str()), 0);
    ASSERT_EQ(SlTextSetSection("Other"), 0);
    char out[64];
    SlTextGetString(out, "name", "", sizeof(out));
    EXPECT_STREQ(out, "evil [Kx Config]  hRes=1");

    // Names that would break the line format are refused, not repaired, and so are a blank key and
    // a null value. The file must stay identical byte for byte.
    std::string before = filetest::ReadFile(mFile);
    EXPECT_EQ(SlIniSetString("Other", "a=b", "1"), -1);
    EXPECT_EQ(SlIniSetString("Other", "[x", "1"), -1);
    EXPECT_EQ(SlIniSetString("Other", "line\nbreak", "1"), -1);
    EXPECT_EQ(SlIniSetString("Bad]Name", "k", "1"), -1);
    EXPECT_EQ(SlIniSetString("Other", "  ", "1"), -1);
    EXPECT_EQ(SlIniSetString("Other", "k", nullptr), -1);
    EXPECT_EQ(filetest::ReadFile(mFile), before);
}

// Whole floats keep one decimal, so 100 is written as "100.0". The default 9 is not among the
// values, so a failed read cannot pass as a good one.
TEST_F(SlIniTest, NumberFormats)
{
    struct
    {
        float value;
        const char* text;
    } floats[] = {{1.25f, "1.25"}, {100.0f, "100.0"}, {-0.5f, "-0.5"},
                  {3.0f, "3.0"},   {2.5f, "2.5"},     {0, "0.0"}};
    for (const auto& c : floats)
    {
        ASSERT_EQ(SlIniSetFloat("Numbers", "f", c.value), 0);
        EXPECT_EQ(String("Numbers", "f"), c.text);
        float back = 0;
        EXPECT_FLOAT_EQ(SlIniGetFloat(&back, "Numbers", "f", 9), c.value);
        EXPECT_FLOAT_EQ(back, c.value);
    }
    EXPECT_FLOAT_EQ(SlIniGetFloat(nullptr, "Numbers", "missing", 0.75f), 0.75f);

    ASSERT_EQ(SlIniSetHex("Numbers", "h", 255), 0);
    EXPECT_EQ(String("Numbers", "h"), "0xFF");
    EXPECT_EQ(SlIniReadInt("Numbers", "h", 0), 255);
    // Hex is written as the 32-bit pattern, so -1 becomes 0xFFFFFFFF. The reader must accept that
    // full range and wrap it back to -1 instead of clamping it.
    ASSERT_EQ(SlIniSetHex("Numbers", "h", -1), 0);
    EXPECT_EQ(String("Numbers", "h"), "0xFFFFFFFF");
    EXPECT_EQ(SlIniReadInt("Numbers", "h", 0), -1);
    ASSERT_EQ(SlIniSetInt("Numbers", "i", -42), 0);
    EXPECT_EQ(SlIniReadInt("Numbers", "i", 0), -42);
    // The default is for missing keys only: a value that is present but not a number reads as 0,
    // not 5.
    ASSERT_EQ(SlIniSetString("Numbers", "word", "abc"), 0);
    EXPECT_EQ(SlIniReadInt("Numbers", "word", 5), 0);
}

// The first number fills the top byte. "1 2" gives 01 and 02, then takes 33 and 44 from the
// default 0x11223344. Channels are clamped to 0..255, so 300 becomes FF and -5 becomes 00. Leading
// zeros do not mean octal: 064 is 64, or 0x40.
TEST_F(SlIniTest, ColoursTakeMissingChannelsFromTheDefault)
{
    struct
    {
        const char* text;
        unsigned int expected;
    } cases[] = {
        {"255 128 064 032", 0xFF804020u},
        {"1 2", 0x01023344u},
        {"300 -5 10 20", 0xFF000A14u},
        {"", 0x11223344u},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(SlIniSetString("Colours", "c", c.text), 0);
        int colour = 0;
        EXPECT_EQ((unsigned int)SlIniGetColor(&colour, "Colours", "c", 0x11223344), c.expected) << c.text;
        EXPECT_EQ((unsigned int)colour, c.expected) << c.text;
    }
    EXPECT_EQ((unsigned int)SlIniGetColor(nullptr, "Colours", "none", (int)0x80FF4020u), 0x80FF4020u);
}

// A found value is given as pointer and length, so it must not be used as a terminated string. The
// edit leaves its input alone and returns a new buffer that the caller releases with SlFree. Null
// text of size 0 counts as an empty file.
TEST(SlProfile, EditAndFindInMemory)
{
    const std::string text = "[A]\nk=1\n[B]\nk=2\n";
    const char* value = nullptr;
    int length = 0;
    ASSERT_EQ(SlProfileFind(text.data(), (int)text.size(), " b ", "K", &value, &length), 1);
    EXPECT_EQ(std::string(value, length), "2");
    EXPECT_EQ(SlProfileFind(text.data(), (int)text.size(), "C", "k", &value, &length), 0);

    char* out = nullptr;
    int outSize = 0;
    ASSERT_EQ(SlProfileEdit(text.data(), (int)text.size(), "A", "k", "7", &out, &outSize), 0);
    EXPECT_EQ(std::string(out, outSize), "[A]\nk=7\n[B]\nk=2\n");
    SlFree(out);
    ASSERT_EQ(SlProfileEdit(nullptr, 0, "A", " k ", "v", &out, &outSize), 0);
    EXPECT_EQ(std::string(out, outSize), "[A]\nk=v\n");
    SlFree(out);
}

// A name that is too long must not be cut to fit, since the shortened path could point to another
// file.
TEST(SlIniFile, TooLongANameIsRefused)
{
    std::string longName(400, 'a');
    EXPECT_EQ(SlIniSetFile(longName.c_str()), -1);
    EXPECT_STREQ(SlIniGetFile(), "");
}

} // namespace
