/*
 * Checks how a path is built in a buffer of SL_PATH_SIZE characters, in two steps. SetDir or
 * SetProgramDir first fixes a folder, and each SetFile then replaces the name after that folder,
 * so one folder serves many files. SetDir takes either null, for the data folder, or a file's
 * path, of which it keeps the part up to the name.
 */
#include "DataPath.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
TEST(DataPath, StartsEmpty)
{
    DataPath p;
    EXPECT_STREQ("", p.Path());
    EXPECT_EQ(p.mPath, p.mEnd);
}

TEST(DataPath, BuildsNamesInTheDataFolder)
{
    const std::string folder = SlProgramFolder();
    ASSERT_FALSE(folder.empty());
    DataPath p;
    char* end = p.SetDir(nullptr);
    EXPECT_EQ(folder + "Data\\", p.Path());
    // The 5 is the length of "Data\", so the returned pointer stands just behind the folder, where
    // the next name goes.
    EXPECT_EQ(p.mPath + folder.size() + 5, end);
    EXPECT_EQ(&p, p.SetFile("Maps\\Tracks.ini"));
    EXPECT_EQ(folder + "Data\\Maps\\Tracks.ini", p.Path());
    p.SetFile("Surfaces.ini");
    EXPECT_EQ(folder + "Data\\Surfaces.ini", p.Path());

    p.SetProgramDir("Saves\\");
    EXPECT_EQ(folder + "Saves\\", p.Path());
    EXPECT_EQ(folder + "Saves\\Config.ini", p.SetFile("Config.ini")->Path());
}

TEST(DataPath, SetDirKeepsTheDriveAndFolderOfAFile)
{
    const struct
    {
        const char* file;
        const char* dir;
    } cases[] = {
        {"Maps\\Farm\\Track.ini", "Maps\\Farm\\"},
        {"C:\\Game\\Data\\x.tga", "C:\\Game\\Data\\"},
        {"/opt/tb/Data/Menu/a.lua", "/opt/tb/Data/Menu/"},
        {"C:name.txt", "C:"},
        {"plain.txt", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        DataPath p;
        p.SetDir(c.file);
        EXPECT_STREQ(c.dir, p.Path()) << c.file;
        EXPECT_EQ(std::string(c.dir) + "b.mdl", p.SetFile("b.mdl")->Path()) << c.file;
    }
}

TEST(DataPath, OverlongNamesLeaveOnlyTheFolder)
{
    DataPath p;
    p.SetDir("Maps\\Farm\\Track.ini");
    const std::string longName(SL_PATH_SIZE, 'x');
    p.SetFile(longName.c_str());
    EXPECT_STREQ("Maps\\Farm\\", p.Path());
    // The folder takes 10 characters and the terminator one, so this name fills the buffer
    // exactly; adding "z" is one too many.
    const std::string fits(SL_PATH_SIZE - 1 - 10, 'y');
    EXPECT_EQ("Maps\\Farm\\" + fits, p.SetFile(fits.c_str())->Path());
    p.SetFile((fits + "z").c_str());
    EXPECT_STREQ("Maps\\Farm\\", p.Path());

    const std::string longDir(SL_PATH_SIZE, 'd');
    p.SetDir((longDir + "\\f.txt").c_str());
    EXPECT_STREQ("", p.Path());
    EXPECT_EQ(p.mPath, p.mEnd);
}

TEST(DataPath, CopiesBuildInTheirOwnBuffer)
{
    DataPath a;
    a.SetDir("Maps\\a.ini");
    // The copy needs its own end pointer: one still pointing into a would make b.SetFile write
    // there.
    DataPath b(a);
    b.SetFile("b.ini");
    a.SetFile("a.ini");
    EXPECT_STREQ("Maps\\b.ini", b.Path());
    EXPECT_STREQ("Maps\\a.ini", a.Path());
    DataPath c;
    c = b;
    c.SetFile("c.ini");
    EXPECT_STREQ("Maps\\b.ini", b.Path());
    EXPECT_STREQ("Maps\\c.ini", c.Path());
}
} // namespace
