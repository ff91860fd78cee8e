/*
 * Checks that batched writes to an ini file replace it as a whole or not at all. The fixture tests
 * work on a small file and read it back with a plain stream, which shows the bytes on disk and not
 * what the batch holds in memory. The last test kills a child process again and again while it
 * saves and looks at what is left in the folder. Only one batch can be open at a time, so a test
 * that begins one must also end it.
 */
#include "SlProfile.h"
#include "SlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
class SlProfileBatchTest : public ::testing::Test
{
  protected:
    std::string mPath;

    void SetUp() override
    {
        // mkstemp creates the file and returns it open. Only the unique name is needed, so the
        // descriptor is closed and a stream writes the contents.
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
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // comment is still the first line.
    EXPECT_EQ(Read().rfind("; kept\n", 0), 0u);
    EXPECT_EQ(SlProfileBatchEnd(), -1) << "no batch is open any more";
}

TEST_F(SlProfileBatchTest, AFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_EQ(SlProfileBatchBegin(mPath.c_str()), 0);
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "A", "x", "5"), 0);
    // An equals sign cannot be part of a key. The refused write spoils the whole batch: the end
    // fails too, and the valid x=5 before it is dropped.
    EXPECT_EQ(SlProfileWriteString(mPath.c_str(), "A", "bad=key", "1"), -1);
    EXPECT_EQ(SlProfileBatchEnd(), -1);
    EXPECT_EQ(Read(), "; kept\n[A]\nx=1\n[B]\ny=2\n");
}

TEST_F(SlProfileBatchTest, OtherFilesAreWrittenAtOnceDuringABatch)
{
    std::string other = mPath + ".other";
    ASSERT_EQ(SlProfileBatchBegin(mPath.c_str()), 0);
    EXPECT_EQ(SlProfileWriteString(other.c_str(), "S", "k", "v"), 0);
    // The value "v" is no number and reads as 0; a key not yet in the file would give the default
    // 3.
    EXPECT_EQ(SlProfileGetInt(other.c_str(), "S", "k", 3), 0) << "written straight away";
    char value[8];
    SlProfileGetString(other.c_str(), "S", "k", "", value, sizeof(value));
    EXPECT_STREQ(value, "v");
    SlProfileBatchEnd();
    remove(other.c_str());
}

namespace
{
// Lists a folder without "." and "..", and gives an empty list if it cannot be opened. The names
// are sorted because readdir promises no order.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
    {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    if (dir)
        closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Writes 201 keys in one batch, all with the round number as their value. The key "last" is
// written at the end, so finding it shows that the file is not cut short.
void SaveManyKeys(const char* path, int round)
{
    char value[32];
    snprintf(value, sizeof value, "%i", round);
    SlProfileBatchBegin(path);
    for (int key = 0; key < 200; ++key)
    {
        char name[16];
        snprintf(name, sizeof name, "key%03i", key);
        SlProfileWriteString(path, "Kx Config", name, value);
    }
    SlProfileWriteString(path, "Kx Config", "last", value);
    SlProfileBatchEnd();
}

// A child that saves over and over, telling the parent after each save, until it is killed.
pid_t StartSaver(const char* path, int* progress)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0)
    {
        // The child keeps only the writing end. Its rounds start at 1, so anything it saved is
        // greater than the 0 the parent wrote first.
        close(fds[0]);
        for (int round = 1;; ++round)
        {
            SaveManyKeys(path, round);
            if (write(fds[1], "s", 1) != 1)
                _exit(0);
        }
    }
    // Without this the parent would hold a writing end itself, and its read would block for good
    // if the child died early.
    close(fds[1]);
    *progress = fds[0];
    return pid;
}
} // namespace

TEST(SlProfileReplaceTest, KilledSavesLeaveOneTemporaryThatTheNextSaveRemoves)
{
    char folder[] = "/tmp/tb-killed-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Config.ini";
    SaveManyKeys(path.c_str(), 0);
    // The fixed seed repeats the same read sizes in each run; the moment of the kill still varies
    // with timing.
    std::mt19937 random(19);
    for (int round = 0; round < 60; ++round)
    {
        int progress = -1;
        pid_t saver = StartSaver(path.c_str(), &progress);
        ASSERT_GT(saver, 0);
        char done[4];
        // Waits for at least one finished save. Asking for 1 to 3 bytes varies how far the child
        // gets before it is killed, most likely within a later save.
        ASSERT_GT(read(progress, done, 1 + random() % 3), 0);
        kill(saver, SIGKILL);
        // The child has to be gone before the folder is read, or it could still be changing it.
        waitpid(saver, nullptr, 0);
        close(progress);
        std::vector<std::string> names = FolderEntries(folder);
        ASSERT_GE(names.size(), 1u);
        // The temporary file has a fixed name, so 60 kills can leave no more than one of them.
        // Sorting puts "Config.ini" first, as it is the beginning of the other name.
        ASSERT_LE(names.size(), 2u);
        EXPECT_EQ(names[0], "Config.ini");
        if (names.size() == 2)
            EXPECT_EQ(names[1], "Config.ini.tmp");
        EXPECT_GT(SlProfileGetInt(path.c_str(), "Kx Config", "last", -1), 0) << "the file stays whole";
    }
    // A save that runs to its end must use up the leftover temporary file as well as store its own
    // value.
    SaveManyKeys(path.c_str(), 99);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Config.ini"});
    EXPECT_EQ(SlProfileGetInt(path.c_str(), "Kx Config", "last", -1), 99);
    remove(path.c_str());
    remove((path + ".tmp").c_str());
    rmdir(folder);
}
