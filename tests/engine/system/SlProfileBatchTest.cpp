#include "SlProfile.h"
#include "SlText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
class SlProfileBatchTest : public ::testing::Test
{
  protected:
    std::string mPath;

    void SetUp() override
    {
        char name[] = "/tmp/tb-batch-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        mPath = name;
        std::ofstream(mPath) << "; kept\n[A]\nx=1\n[B]\ny=2\n";
    }

    void TearDown() override { remove(mPath.c_str()); }

    std::string Read() const
    {
        std::ifstream in(mPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
} // namespace

TEST_F(SlProfileBatchTest, WritesReachTheDiskOnceAtTheEnd)
{
    ASSERT_EQ(SlProfileBatchBegin(mPath.c_str()), 0);
    EXPECT_EQ(SlProfileBatchBegin(mPath.c_str()), -1) << "one batch at a time";
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "A", "x", "5"), 0);
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "B", "z", "7"), 0);
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "C", "w", "9"), 0);
    EXPECT_EQ(Read(), "; kept\n[A]\nx=1\n[B]\ny=2\n") << "nothing is written before the end";
    ASSERT_EQ(SlProfileBatchEnd(), 0);
    EXPECT_EQ(SlProfileGetInt(mPath.c_str(), "A", "x", 0), 5);
    EXPECT_EQ(SlProfileGetInt(mPath.c_str(), "B", "y", 0), 2);
    EXPECT_EQ(SlProfileGetInt(mPath.c_str(), "B", "z", 0), 7);
    EXPECT_EQ(SlProfileGetInt(mPath.c_str(), "C", "w", 0), 9);
    EXPECT_EQ(Read().rfind("; kept\n", 0), 0u);
    EXPECT_EQ(SlProfileBatchEnd(), -1) << "no batch is open any more";
}

TEST_F(SlProfileBatchTest, AFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_EQ(SlProfileBatchBegin(mPath.c_str()), 0);
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "A", "x", "5"), 0);
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "A", "bad=key", "1"), -1);
    EXPECT_EQ(SlProfileBatchEnd(), -1);
    EXPECT_EQ(Read(), "; kept\n[A]\nx=1\n[B]\ny=2\n");
}

TEST_F(SlProfileBatchTest, OtherFilesAreWrittenAtOnceDuringABatch)
{
    std::string other = mPath + ".other";
    ASSERT_EQ(SlProfileBatchBegin(mPath.c_str()), 0);
    EXPECT_EQ(SlProfileWriteString(other.c_str(), "S", "k", "v"), 0);
    EXPECT_EQ(SlProfileGetInt(other.c_str(), "S", "k", 3), 0) << "written straight away";
    char value[8];
    SlProfileGetString(other.c_str(), "S", "k", "", value, sizeof(value));
    EXPECT_STREQ(value, "v");
    SlProfileBatchEnd();
    remove(other.c_str());
}
