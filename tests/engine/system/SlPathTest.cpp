/*
 * Checks path handling in two layers. The first tests cover pure text work: splitting a path,
 * changing its extension, and the bounded string helpers. The SlPathMapTest tests then cover the
 * mapping of game paths to host paths, using real folders, since the mapping looks up the names
 * that exist on disk. The data root is shared by the whole process, so that fixture resets it
 * after each test.
 */
#include "SlPath.h"
#include "FileTestSupport.h"
#include "SlFile.h"
#include "SlPathMap.h"
#include "SlStr.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// One path and the four parts expected from it; stripped keeps the folder and drops the extension,
// while baseName drops both.
struct SplitCase
{
    const char* path;
    const char* baseName;
    const char* stripped;
    const char* driveDir;
    const char* fileName;
};

TEST(SlPath, SplitsBackslashAndSlashPaths)
{
    // Backslash, slash and colon all end the folder part. A dot counts as an extension only after
    // the last of them, so "dir.d\file" has none, while ".abc" is all extension and has an empty
    // base name.
    const SplitCase cases[] = {
        {"C:\\Games\\Data\\Font.abc", "Font", "C:\\Games\\Data\\Font", "C:\\Games\\Data\\", "Font.abc"},
        {"/opt/tb/Data/Maps/Tracks.ini", "Tracks", "/opt/tb/Data/Maps/Tracks", "/opt/tb/Data/Maps/",
         "Tracks.ini"},
        {"\\Fonts\\Arial_12B", "Arial_12B", "\\Fonts\\Arial_12B", "\\Fonts\\", "Arial_12B"},
        {"Saves\\My.Profile\\Profile.dat", "Profile", "Saves\\My.Profile\\Profile", "Saves\\My.Profile\\",
         "Profile.dat"},
        {"dir.d\\file", "file", "dir.d\\file", "dir.d\\", "file"},
        {"name", "name", "name", "", "name"},
        {".abc", "", "", "", ".abc"},
        {"\\abc", "abc", "\\abc", "\\", "abc"},
        {"~A:\\Sounds\\Horn.wav", "Horn", "~A:\\Sounds\\Horn", "~A:\\Sounds\\", "Horn.wav"},
        {"C:name.txt", "name", "C:name", "C:", "name.txt"},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases)
    {
        char out[SL_PATH_SIZE];
        EXPECT_STREQ(SlPathGetBaseName(c.path, out), c.baseName) << c.path;
        EXPECT_STREQ(SlPathStripExt(c.path, out), c.stripped) << c.path;
        EXPECT_STREQ(SlPathGetDriveDir(c.path, out), c.driveDir) << c.path;
        EXPECT_STREQ(SlPathGetFileName(c.path), c.fileName) << c.path;
    }
}

TEST(SlPath, OverlongPathsAreCutToTheBuffer)
{
    // The path is 400 + 1 + 300 + 4 = 705 characters long, and both results are still too long for
    // the buffer.
    std::string longPath = std::string(400, 'd') + "\\" + std::string(300, 'n') + ".ext";
    std::vector<char> out(SL_PATH_SIZE);
    SlPathStripExt(longPath.c_str(), out.data());
    EXPECT_EQ(strlen(out.data()), (size_t)SL_PATH_SIZE - 1);
    SlPathGetBaseName(longPath.c_str(), out.data());
    EXPECT_EQ(strlen(out.data()), (size_t)SL_PATH_SIZE - 1);
    // The first letter shows that the separator was searched for in the whole path. Cutting the
    // path to the buffer first would leave only the letters d of the folder.
    EXPECT_EQ(out[0], 'n');
}

struct ExtCase
{
    const char* path;
    const char* ext;
    const char* expected;
};

TEST(SlPath, SetExtAddsReplacesAndCuts)
{
    // Leading dots of the new extension are dropped before one is added, so "abc", ".abc" and
    // "..abc" give the same result. Both null and an empty string just remove the old extension.
    const ExtCase cases[] = {
        {"\\Fonts\\Arial_12B", "abc", "\\Fonts\\Arial_12B.abc"},
        {"\\Fonts\\Arial_12B", ".abc", "\\Fonts\\Arial_12B.abc"},
        {"\\Fonts\\Arial_12B", "..abc", "\\Fonts\\Arial_12B.abc"},
        {"\\Fonts\\Arial_12B.abc", nullptr, "\\Fonts\\Arial_12B"},
        {"Maps\\Track.ini", "bak", "Maps\\Track.bak"},
        {"dir.d\\file", nullptr, "dir.d\\file"},
        {"dir.d/file", "txt", "dir.d/file.txt"},
        {"C:.hidden", nullptr, "C:"},
        {"name.tga", "", "name"},
    };
    for (const ExtCase& c : cases)
    {
        char path[SL_PATH_SIZE];
        // SlPathSetExt edits the path in place, so each case works on its own copy.
        strcpy(path, c.path);
        EXPECT_EQ(SlPathSetExt(path, c.ext), 0) << c.path;
        EXPECT_STREQ(path, c.expected) << c.path << " + " << (c.ext ? c.ext : "NULL");
    }
}

TEST(SlPath, SetExtThatDoesNotFitLeavesThePath)
{
    char path[SL_PATH_SIZE];
    // The path has SL_PATH_SIZE - 3 characters and ".abc" adds 4, which makes SL_PATH_SIZE + 1
    // without the terminator. The call must fail before it changes anything.
    memset(path, 'a', SL_PATH_SIZE - 3);
    path[SL_PATH_SIZE - 3] = 0;
    std::string before = path;
    EXPECT_EQ(SlPathSetExt(path, "abc"), -1);
    EXPECT_EQ(before, path);
}

TEST(SlStr, TrimAndAppendChar)
{
    char text[8] = "abc\\\\\\";
    // Removes the whole run of trailing backslashes, not just one.
    SlStrTrimChar(text, '\\');
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(SlStrAppendChar(text, '\\', sizeof(text)), 0);
    // The text already ends in a backslash, so the second call succeeds without adding another.
    EXPECT_EQ(SlStrAppendChar(text, '\\', sizeof(text)), 0);
    EXPECT_STREQ(text, "abc\\");

    char empty[4] = "";
    EXPECT_EQ(SlStrAppendChar(empty, '/', sizeof(empty)), 0);
    EXPECT_STREQ(empty, "/");

    char full[4] = "abc";
    // Three characters and the terminator fill the array, so there is no room and the text stays
    // as it was.
    EXPECT_EQ(SlStrAppendChar(full, '/', sizeof(full)), -1);
    EXPECT_STREQ(full, "abc");
}

TEST(SlStr, CopyIsBoundedAndReportsCuts)
{
    char out[4];
    EXPECT_EQ(SlStrCopy(out, "abc", sizeof(out)), 0);
    // A cut copy returns -1 but still leaves a terminated string holding what fits.
    EXPECT_EQ(SlStrCopy(out, "abcdef", sizeof(out)), -1);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(SlStrAppend(out, "x", sizeof(out)), -1);
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(SlStrEqualNoCase("Kx Config", "kX cONFIG"));
    // Covers a text that is only the beginning of the other one.
    EXPECT_FALSE(SlStrEqualNoCase("Kx Config", "Kx Confi"));
}

class SlPathMapTest : public filetest::ScratchTest
{
  protected:
    std::string Host(const std::string& name)
    {
        char out[SL_HOST_PATH_SIZE];
        EXPECT_EQ(SlPathToHost(name.c_str(), out, sizeof(out)), 0) << name;
        return out;
    }
    void TearDown() override
    {
        // Null brings back the default root, so that a root set here does not reach later tests.
        SlPathSetDataRoot(nullptr);
        ScratchTest::TearDown();
    }
};

TEST_F(SlPathMapTest, ResolvesEachComponentWithoutRegardToCase)
{
    MakeDir("Data");
    MakeDir("Data/Maps");
    MakeDir("Saves");
    filetest::WriteFile(Path("Data/Maps/Tracks.ini"), "x");
    // Two names that differ only in case: the exact spelling must win over a match that ignores
    // case.
    filetest::WriteFile(Path("both.txt"), "lower");
    filetest::WriteFile(Path("Both.txt"), "upper");

    // Folders and files that exist take their spelling from the disk. Names that do not exist keep
    // the caller's spelling, with slashes for backslashes, so "\SAVES\Config.ini" becomes
    // "/Saves/Config.ini" and a new file can be created there.
    struct
    {
        const char* name;
        const char* host;
    } cases[] = {
        {"\\data\\MAPS\\tracks.INI", "/Data/Maps/Tracks.ini"},
        {"/Data/Maps/Tracks.ini", "/Data/Maps/Tracks.ini"},
        {"\\SAVES\\Config.ini", "/Saves/Config.ini"},
        {"\\saves\\", "/Saves/"},
        {"\\nope\\Sub\\X.dat", "/nope/Sub/X.dat"},
        {"\\Both.txt", "/Both.txt"},
        {"\\both.txt", "/both.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Host(mDir + c.name), mDir + c.host) << c.name;
}

TEST_F(SlPathMapTest, LeadingBackslashIsTheDataRootAndDrivesAreTheProgramFolder)
{
    std::string program = SlProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_STREQ(SlPathGetDataRoot(), program.c_str());
    // The drive letter is dropped whatever it is, and the rest is taken from the program folder.
    EXPECT_EQ(Host("C:\\ShadowMap.tga"), program + "ShadowMap.tga");
    EXPECT_EQ(Host("d:\\Some\\File.txt"), program + "Some/File.txt");
    // With neither a drive nor a leading backslash the path stays relative.
    EXPECT_EQ(Host("Saves\\Config.ini"), "Saves/Config.ini");

    MakeDir("Fonts");
    EXPECT_EQ(SlPathSetDataRoot(mDir.c_str()), 0);
    // The root is stored with a slash at its end even if the caller gave none.
    EXPECT_EQ(std::string(SlPathGetDataRoot()), mDir + "/");
    EXPECT_EQ(Host("\\fonts\\Arial_12B.abc"), mDir + "/Fonts/Arial_12B.abc");
    // Repeated leading backslashes count as one.
    EXPECT_EQ(Host("\\\\Fonts\\x"), mDir + "/Fonts/x");

    SlPathSetDataRoot(nullptr);
    EXPECT_STREQ(SlPathGetDataRoot(), program.c_str());
}

TEST_F(SlPathMapTest, EveryOpenGoesThroughTheMapping)
{
    MakeDir("Data");
    filetest::WriteFile(Path("Data/Surfaces.ini"), "[S]\n");
    SlPathSetDataRoot(mDir.c_str());
    // Neither part of the name is spelled as on the disk, so the open can only succeed through the
    // mapping.
    int handle = SlFileOpen("\\DATA\\surfaces.INI", SL_FILE_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SlFileLength(handle), 4);
    SlFileClose(handle);
    EXPECT_EQ(SlFileExists((mDir + "\\data\\SURFACES.ini").c_str()), 1);
}

TEST_F(SlPathMapTest, TooLongFails)
{
    char out[16];
    EXPECT_EQ(SlPathToHost("\\a\\rather\\long\\name", out, sizeof(out)), -1);
    // A failed mapping leaves an empty string rather than a cut path that might name some other
    // file.
    EXPECT_STREQ(out, "");
    std::string huge(SL_HOST_PATH_SIZE + 10, 'a');
    EXPECT_EQ(SlPathSetDataRoot(huge.c_str()), -1);
    // A root that is refused leaves the earlier one in force, here still the default.
    EXPECT_STREQ(SlPathGetDataRoot(), SlProgramFolder());
}

} // namespace
