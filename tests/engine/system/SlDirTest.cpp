/*
 * Checks the folder functions on a real scratch directory, passing them Windows-style paths with
 * backslashes, trailing separators and differing case. Results are confirmed through the file
 * helpers, which use the exact on-disk names. SlDirExists answers 1 or 0, while the functions that
 * change something return 0 for success and -1 for failure.
 */
#include "SlDir.h"
#include "FileTestSupport.h"
#include "SlPath.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

class SlDirTest : public filetest::ScratchTest
{
};

TEST_F(SlDirTest, ExistsWithOrWithoutTrailingSeparators)
{
    MakeDir("Saves");
    filetest::WriteFile(Path("File"), "x");
    // Lower-case "saves" must find "Saves", and a plain file does not count as a folder, with or
    // without a trailing separator.
    struct
    {
        std::string path;
        int exists;
    } cases[] = {
        {mDir + "\\Saves\\", 1}, {mDir + "\\Saves", 1},  {mDir + "/saves//", 1},
        {mDir + "\\File", 0},    {mDir + "\\File\\", 0}, {mDir + "\\Missing", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlDirExists(c.path.c_str()), c.exists) << c.path;
}

TEST_F(SlDirTest, CreateTreeAndCreateDirs)
{
    EXPECT_EQ(SlDirCreateTree((mDir + "\\Saves\\Player 1\\Sub").c_str()), 0);
    EXPECT_EQ(SlDirExists(Path("Saves/Player 1/Sub").c_str()), 1);
    // The tree already exists under other case; that is a success, unlike SlDirCreate below, which
    // fails on an existing folder.
    EXPECT_EQ(SlDirCreateTree((mDir + "\\saves\\PLAYER 1\\sub\\").c_str()), 0);

    // The last part is taken as a file name, so x and y are made but file.dat is not.
    EXPECT_EQ(SlPathCreateDirs((mDir + "\\x\\y\\file.dat").c_str()), 0);
    EXPECT_EQ(SlDirExists(Path("x/y").c_str()), 1);
    EXPECT_FALSE(filetest::Exists(Path("x/y/file.dat")));

    filetest::WriteFile(Path("plain"), "x");
    // A plain file stands where a parent folder is needed, so the tree cannot be made.
    EXPECT_EQ(SlDirCreateTree((mDir + "\\plain\\sub").c_str()), -1);
    EXPECT_EQ(SlDirCreate(Path("one").c_str()), 0);
    EXPECT_EQ(SlDirCreate(Path("one").c_str()), -1);
    EXPECT_EQ(SlDirRemove(Path("one").c_str()), 0);
    EXPECT_EQ(SlDirExists(Path("one").c_str()), 0);
}

TEST_F(SlDirTest, DeleteFilesLeavesFolders)
{
    MakeDir("Profile");
    MakeDir("Profile/Sub");
    filetest::WriteFile(Path("Profile/Profile.dat"), "x");
    filetest::WriteFile(Path("Profile/Other"), "x");
    filetest::WriteFile(Path("Profile/Sub/Kept"), "x");
    // Removes files directly inside the folder, with or without an extension, and does not descend
    // into Sub.
    EXPECT_EQ(SlDirDeleteFiles((mDir + "\\Profile").c_str()), 0);
    EXPECT_FALSE(filetest::Exists(Path("Profile/Profile.dat")));
    EXPECT_FALSE(filetest::Exists(Path("Profile/Other")));
    EXPECT_TRUE(filetest::Exists(Path("Profile/Sub/Kept")));
}

TEST_F(SlDirTest, DeleteTreeNeverFollowsLinksOutOfIt)
{
    MakeDir("Outside");
    filetest::WriteFile(Path("Outside/Keep.txt"), "keep");
    MakeDir("Profile");
    MakeDir("Profile/A");
    MakeDir("Profile/A/B");
    filetest::WriteFile(Path("Profile/A/B/deep.txt"), "x");
    filetest::WriteFile(Path("Profile/top.txt"), "x");
    // One link to a folder and one to a file: deletion must remove the links themselves and leave
    // their targets in place.
    ASSERT_EQ(symlink(Path("Outside").c_str(), Path("Profile/A/LinkDir").c_str()), 0);
    ASSERT_EQ(symlink(Path("Outside/Keep.txt").c_str(), Path("Profile/LinkFile").c_str()), 0);

    EXPECT_EQ(SlDirDeleteTree((mDir + "\\Profile\\").c_str()), 0);
    // The tree is emptied, but its top folder stays.
    EXPECT_TRUE(filetest::Exists(Path("Profile")));
    EXPECT_FALSE(filetest::Exists(Path("Profile/A")));
    EXPECT_FALSE(filetest::Exists(Path("Profile/top.txt")));
    EXPECT_FALSE(filetest::Exists(Path("Profile/LinkFile")));
    EXPECT_EQ(filetest::ReadFile(Path("Outside/Keep.txt")), "keep");

    // A folder that is itself a link is not emptied.
    ASSERT_EQ(symlink(Path("Outside").c_str(), Path("Linked").c_str()), 0);
    EXPECT_EQ(SlDirDeleteTree(Path("Linked").c_str()), -1);
    EXPECT_EQ(filetest::ReadFile(Path("Outside/Keep.txt")), "keep");
    EXPECT_EQ(SlDirDeleteTree(Path("Missing").c_str()), -1);
}

} // namespace
