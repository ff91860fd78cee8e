/*
 * Checks save containers, which are folders under one save folder, against the real file system.
 * The tests create, open, list and delete containers by their UTF-16 names, then look at the disk
 * directly to see what really changed. Names are the boundary: one that is unsafe, or that belongs
 * to a symbolic link, must behave as if no such container existed and must not be created. A
 * container from a create or open call is closed by the test that asked for it.
 */
#include "SaveStorage.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using savetest::Exists;

// The base class gives each test a new scratch folder but does not create Saves in it, so a test
// that places things there by hand makes that folder first.
class SaveStorageTest : public savetest::SaveFolderTest
{
};

// Dots and spaces pass inside a name but not at its ends, and invisible characters are refused
// anywhere. Surrogate pairs are judged as one character: the tractor passes, the tag character
// does not, and a lone half fails. The last two rows set the length limit, with 64 characters
// refused and 63 accepted.
TEST(SaveNameTest, OnlySafeNamesNameFolders)
{
    const char16_t lone[] = {u'a', 0xDC00, 0};
    struct
    {
        const char16_t* name;
        int safe;
    } cases[] = {
        {u"Player 1", 1},
        {u"J\u00f6rg", 1},
        {u"a.b", 1},
        {u"Jo Ann", 1},
        {u"...", 0},
        {u".hidden", 0},
        {u"trail.", 0},
        {u" lead", 0},
        {u"trail ", 0},
        {u"\u00a0nbsp", 0},
        {u"ideo\u3000", 0},
        {u"\u200b", 0},
        {u"zero\u200bwidth", 0},
        {u"\u202eevil", 0},
        {u"\ufeffbom", 0},
        {u"tag\U000E0041", 0},
        {u"\U0001F69C", 1},
        {u"", 0},
        {nullptr, 0},
        {u".", 0},
        {u"..", 0},
        {u"a\\b", 0},
        {u"/x", 0},
        {u"x/", 0},
        {u":", 0},
        {u"C:evil", 0},
        {u"a*b", 0},
        {u"tab\tname", 0},
        {u"new\nline", 0},
        {u"del\u007f", 0},
        {u"c1\u0085", 0},
        {lone, 0},
        {u"0123456789012345678901234567890123456789012345678901234567890123", 0},
        {u"012345678901234567890123456789012345678901234567890123456789012", 1},
    };
    // A null name is printed as length 0, since a std::u16string cannot be built from a null
    // pointer.
    for (const auto& c : cases)
        EXPECT_EQ(SaveNameIsSafe(c.name), c.safe) << (c.name ? std::u16string(c.name).size() : 0);
}

TEST_F(SaveStorageTest, CreateOpenExistsDelete)
{
    EXPECT_EQ(SaveContainerExists(0, u"Bob"), 0);
    EXPECT_EQ(SaveContainerOpen(0, u"Bob"), nullptr);
    SaveContainer* created = SaveContainerCreate(0, u"Bob");
    ASSERT_NE(created, nullptr) << "the save folder is made on the way";
    // The folder ends in a backslash, yet the file written through it is found below at
    // Bob/Profile.dat, so the file calls have to take it as a separator.
    EXPECT_EQ(std::string(created->mFolder), mSaves + "/Bob\\");
    ASSERT_EQ(SaveWriteFile(created, "Profile.dat", "12345", 5), 0);
    SaveContainerClose(created);

    EXPECT_EQ(SaveContainerExists(0, u"Bob"), 1);
    EXPECT_EQ(SaveContainerCreate(0, u"Bob"), nullptr);
    EXPECT_EQ(savetest::ReadFile(mSaves + "/Bob/Profile.dat"), "12345") << "a second create changes nothing";
    SaveContainer* opened = SaveContainerOpen(0, u"Bob");
    ASSERT_NE(opened, nullptr);
    char buffer[5];
    EXPECT_EQ(SaveReadFile(opened, "Profile.dat", buffer, 5), 0);
    // A five-byte file does not fit four bytes, which is a failure and not a shortened read.
    EXPECT_EQ(SaveReadFile(opened, "Profile.dat", buffer, 4), -1);
    EXPECT_EQ(SaveReadFile(opened, "Missing.dat", buffer, 5), -1);
    SaveContainerClose(opened);

    EXPECT_EQ(SaveContainerDelete(0, u"Bob"), 0);
    EXPECT_FALSE(Exists(mSaves + "/Bob"));
    EXPECT_EQ(SaveContainerDelete(0, u"Bob"), -1);
    EXPECT_EQ(SaveContainerExists(0, u""), 0);
}

TEST_F(SaveStorageTest, NamesDifferingOnlyInCaseAreOneContainer)
{
    SaveContainer* created = SaveContainerCreate(0, u"\u00c9mile Case");
    ASSERT_NE(created, nullptr);
    SaveContainerClose(created);
    for (const char16_t* name : {u"\u00e9mile case", u"\u00c9MILE CASE", u"\u00e9mile CASE"})
    {
        EXPECT_EQ(SaveContainerExists(0, name), 1);
        EXPECT_EQ(SaveContainerCreate(0, name), nullptr);
        SaveContainer* opened = SaveContainerOpen(0, name);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(std::u16string(opened->mName), u"\u00c9mile Case") << "the folder's own spelling";
        EXPECT_EQ(std::string(opened->mFolder), mSaves + "/\xc3\x89mile Case\\");
        SaveContainerClose(opened);
    }
    EXPECT_EQ(SaveContainerExists(0, u"Emile Case"), 0) << "accents are not case";

    // Two folders made by hand that differ only in case: each name finds its own.
    mkdir((mSaves + "/box").c_str(), 0755);
    mkdir((mSaves + "/BOX").c_str(), 0755);
    // An exact match has to win over one that ignores case, or both names could open the same
    // folder. This needs a file system that tells the two apart.
    for (const char16_t* name : {u"box", u"BOX"})
    {
        SaveContainer* opened = SaveContainerOpen(0, name);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(std::u16string(opened->mName), name);
        SaveContainerClose(opened);
    }
    EXPECT_EQ(SaveContainerDelete(0, u"\u00e9MILE case"), 0);
    EXPECT_FALSE(Exists(mSaves + "/\xc3\x89mile Case"));
}

TEST_F(SaveStorageTest, UnsafeNamesNeverReachOutside)
{
    mkdir(mSaves.c_str(), 0755);
    // This file lies beside Saves, where a name of two dots would lead, while a single dot would
    // name Saves itself. Both must outlast the deletes below.
    savetest::WriteFile(mDir + "/Keep.txt", "keep");
    const char16_t* names[] = {u"..", u".", u"..\\..", u"../x", u"\\", u"/tmp"};
    for (const char16_t* name : names)
    {
        EXPECT_EQ(SaveContainerExists(0, name), 0);
        EXPECT_EQ(SaveContainerCreate(0, name), nullptr);
        EXPECT_EQ(SaveContainerDelete(0, name), -1);
    }
    EXPECT_TRUE(Exists(mDir + "/Keep.txt"));
    EXPECT_TRUE(Exists(mSaves));
}

TEST_F(SaveStorageTest, LinkedFoldersAreNeitherUsedNorFollowed)
{
    mkdir(mSaves.c_str(), 0755);
    mkdir((mDir + "/Outside").c_str(), 0755);
    savetest::WriteFile(mDir + "/Outside/Profile.dat", "precious");
    // Asserted because the exists and open checks below would pass just as well if the link were
    // missing.
    ASSERT_EQ(symlink((mDir + "/Outside").c_str(), (mSaves + "/Linked").c_str()), 0);
    EXPECT_EQ(SaveContainerExists(0, u"Linked"), 0);
    EXPECT_EQ(SaveContainerOpen(0, u"Linked"), nullptr);
    EXPECT_EQ(SaveContainerCreate(0, u"Linked"), nullptr);
    EXPECT_EQ(SaveContainerDelete(0, u"Linked"), -1);
    EXPECT_EQ(savetest::ReadFile(mDir + "/Outside/Profile.dat"), "precious");

    // A link inside a real container goes with the container; what it names stays.
    mkdir((mSaves + "/Real").c_str(), 0755);
    ASSERT_EQ(symlink((mDir + "/Outside/Profile.dat").c_str(), (mSaves + "/Real/Profile.dat").c_str()), 0);
    EXPECT_EQ(SaveContainerDelete(0, u"Real"), 0);
    EXPECT_FALSE(Exists(mSaves + "/Real"));
    EXPECT_EQ(savetest::ReadFile(mDir + "/Outside/Profile.dat"), "precious");
}

TEST_F(SaveStorageTest, WriteReplacesWholeFileWithoutLeavingTheTemporary)
{
    SaveContainer* container = SaveContainerCreate(0, u"Ann");
    ASSERT_NE(container, nullptr);
    // A temporary left over from an interrupted write must neither block the next one nor survive
    // it.
    savetest::WriteFile(mSaves + "/Ann/Profile.dat.tmp", "stale");
    ASSERT_EQ(SaveWriteFile(container, "Profile.dat", "first version", 13), 0);
    // Shorter than the first version on purpose: any of its 13 bytes left behind would show after
    // the six new ones.
    ASSERT_EQ(SaveWriteFile(container, "Profile.dat", "second", 6), 0);
    EXPECT_EQ(savetest::ReadFile(mSaves + "/Ann/Profile.dat"), "second");
    EXPECT_FALSE(Exists(mSaves + "/Ann/Profile.dat.tmp"));
    SaveContainerClose(container);
}

TEST_F(SaveStorageTest, EnumerationListsContainerFoldersOnly)
{
    mkdir(mSaves.c_str(), 0755);
    const char* folders[] = {"Zed", "Amy", "J\xc3\xb6rg", "Bad\xff", "a:b"};
    for (const char* folder : folders)
        mkdir((mSaves + "/" + folder).c_str(), 0755);
    savetest::WriteFile(mSaves + "/Config.ini", "[Kx Config]\n");
    symlink((mSaves + "/Amy").c_str(), (mSaves + "/Link").c_str());
    mkdir((mSaves + "/" + std::string(80, 'L')).c_str(), 0755);

    SaveContainerEnum list;
    ASSERT_EQ(list.Collect(24), 3);
    EXPECT_EQ(std::u16string(list.GetName(0)), u"Amy");
    EXPECT_EQ(std::u16string(list.GetName(1)), u"J\u00f6rg");
    EXPECT_EQ(std::u16string(list.GetName(2)), u"Zed");
    EXPECT_EQ(list.GetName(3), nullptr);
    EXPECT_EQ(list.GetName(-1), nullptr);
    EXPECT_EQ(list.Collect(2), 2);

    // The limit of 2 given to Collect has no bearing on Next, which still walks through all three
    // and returns 0 once at the end.
    int seen = 0;
    while (list.Next())
        ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(list.Next(), 1) << "after the end the search starts again";
}

// A save folder that does not exist yet counts as an empty one, not as an error.
TEST_F(SaveStorageTest, EnumerationWithoutSaveFolder)
{
    SaveContainerEnum list;
    EXPECT_EQ(list.Next(), 0);
    EXPECT_EQ(list.Collect(24), 0);
}

TEST_F(SaveStorageTest, FreeSpaceIsCapped)
{
    // A scratch folder under /tmp has far more than 50000 bytes free.
    EXPECT_EQ(SaveFreeSpace(0), kSaveFreeSpaceCap);
}

} // namespace
