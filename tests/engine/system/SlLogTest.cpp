/*
 * Checks the logger by its effects: the text in a scratch log file, what reaches stdout and
 * stderr, and the return values. Mask, outputs and file name are settings shared by the whole
 * process, so the fixture saves them, points the log at a new temporary folder and puts them back
 * afterwards. The first test uses no fixture because it reads the settings as they stand at
 * start-up.
 */
#include "SlLog.h"

#include "TestEnvironment.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class SlLogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a string literal.
        char dir[] = "/tmp/sllogXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        mDir = dir;
        mFile = mDir + "/Debug.txt";
        SlLogSetFile(mFile.c_str());
        // All bits set lets every level through; tests that need less narrow it themselves.
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }

    // The file goes first because rmdir only removes an empty folder; a test that leaves another
    // file there would leave the folder behind too.
    void TearDown() override
    {
        remove(mFile.c_str());
        rmdir(mDir.c_str());
        SlLogSetMask(mSavedMask);
        SlLogSetOutputs(mSavedOutputs);
        SlLogSetFile(mSavedFile.c_str());
    }

    int FileExists() const
    {
        struct stat st;
        return stat(mFile.c_str(), &st) == 0;
    }

    // Gives an empty string for a missing file as well as an empty one, so tests that care about
    // the difference ask FileExists.
    std::string FileText() const
    {
        std::ifstream in(mFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string mDir, mFile;

  private:
    int mSavedMask = 0, mSavedOutputs = 0;
    std::string mSavedFile;
};
} // namespace

// Every test below restores the settings it changes, so these are still the start-up values (but the mask,
// which the test environment switches off before main).
TEST(SlLogDefaults, AllLevelsToDebugTxtOnly)
{
    EXPECT_EQ(-1, gTestLogMaskAtStart);
    EXPECT_EQ(SL_LOG_TO_FILE, SlLogGetOutputs());
    EXPECT_STREQ("Debug.txt", SlLogGetFile());
}

TEST_F(SlLogTest, NothingWrittenOrCreatedWhenSwitchedOff)
{
    struct Case
    {
        int mask, outputs, level;
    };
    // In turn: no level enabled, no output enabled, a level outside the mask, and outputs that do
    // not include the file.
    const Case cases[] = {
        {0, SL_LOG_TO_FILE, SL_LOG_GENERAL},
        {-1, 0, SL_LOG_GENERAL},
        {SL_LOG_GENERAL | SL_LOG_WARNING, SL_LOG_TO_FILE, SL_LOG_GRAPHICS},
        {-1, SL_LOG_TO_CONSOLE | SL_LOG_TO_DEBUGGER, SL_LOG_GENERAL},
    };
    for (const Case& c : cases)
    {
        SlLogSetMask(c.mask);
        SlLogSetOutputs(c.outputs);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // The result is 0 whether the message was dropped or printed, so it says nothing about
        // delivery.
        EXPECT_EQ(0, SlLog(c.level, "text %d\n", 1));
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(FileExists()) << "mask " << c.mask << " outputs " << c.outputs;
        if (c.outputs & SL_LOG_TO_CONSOLE)
        {
            // Console output is expected on stdout and debugger output on stderr, hence the same
            // text in both captures.
            EXPECT_EQ("text 1\n", out);
            EXPECT_EQ("text 1\n", err);
        }
        else
        {
            EXPECT_EQ("", out);
            EXPECT_EQ("", err);
        }
    }
}

TEST_F(SlLogTest, AppendsMessagesVerbatim)
{
    SlLog(SL_LOG_GENERAL, "first %i\n", 1);
    SlLog(SL_LOG_VERBOSE, "Progress: %i %s", 2, "two");
    // The percent signs are in the argument, not in the format. They must come out unchanged,
    // which fails if the finished text is ever used as a format again.
    SlLog(SL_LOG_GENERAL, "%s", "C:\\100%d%s%n.tga\n");
    EXPECT_EQ("first 1\nProgress: 2 twoC:\\100%d%s%n.tga\n", FileText());
}

TEST_F(SlLogTest, LongMessagesAreCutAtTheBuffer)
{
    std::string big(3000, 'x');
    SlLog(SL_LOG_GENERAL, "%s", big.c_str());
    // One byte of the buffer is kept for the terminator, so the 3000 characters are cut to
    // SL_LOG_TEXT_SIZE - 1.
    EXPECT_EQ(std::string(SL_LOG_TEXT_SIZE - 1, 'x'), FileText());
}

TEST_F(SlLogTest, AllOutputsAtOnce)
{
    SlLogSetOutputs(SL_LOG_TO_CONSOLE | SL_LOG_TO_FILE | SL_LOG_TO_DEBUGGER);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    SlLog(SL_LOG_WARNING, "Model not released: %s!  Freeing now.\n", "Tree");
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    const char* expected = "Model not released: Tree!  Freeing now.\n";
    EXPECT_EQ(expected, out);
    EXPECT_EQ(expected, err);
    EXPECT_EQ(expected, FileText());
}

TEST_F(SlLogTest, DebugPrintIgnoresMaskAndOutputs)
{
    SlLogSetMask(0);
    SlLogSetOutputs(0);
    ::testing::internal::CaptureStderr();
    SlDebugPrint("frame %04i\n", 12);
    EXPECT_EQ("frame 0012\n", ::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(FileExists());
}

TEST_F(SlLogTest, UnwritableFileIsSkipped)
{
    // The folder "missing" is never created, so the file cannot be opened; the message is lost but
    // SlLog still returns 0.
    SlLogSetFile((mDir + "/missing/Debug.txt").c_str());
    EXPECT_EQ(0, SlLog(SL_LOG_GENERAL, "lost\n"));
    SlLogSetFile("");
    EXPECT_EQ(0, SlLog(SL_LOG_GENERAL, "lost\n"));
    EXPECT_EQ(-1, SlLogDeleteFile());
}

TEST_F(SlLogTest, DeleteFileRemovesTheCurrentFile)
{
    SlLog(SL_LOG_GENERAL, "old session\n");
    ASSERT_TRUE(FileExists());
    EXPECT_EQ(0, SlLogDeleteFile());
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(-1, SlLogDeleteFile());
}

TEST_F(SlLogTest, OverlongFileNameIsCut)
{
    // With the outputs off nothing tries to open the long name; only the stored setting is tested.
    SlLogSetOutputs(0);
    std::string name = mDir + "/" + std::string(400, 'n');
    SlLogSetFile(name.c_str());
    EXPECT_EQ(name.substr(0, SL_LOG_FILE_SIZE - 1), SlLogGetFile());
}
