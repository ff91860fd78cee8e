// The profile screens over a temporary save folder: creating, overwriting, choosing and deleting profiles,
// with names that must never reach outside the save folder.
#include "EditLine.h"
#include "FrontEndFixture.h"
#include "Game.h"
#include "MenuChooseProfile.h"
#include "MenuNewProfile.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "Profile.h"
#include "SaveStorage.h"
#include "SlInput.h"
#include "SlLog.h"
#include "StaticText.h"
#include "StaticTextBox.h"
#include "TestFiles.h"
#include "TestLog.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"
#include "VertList.h"

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// Drives the profile screens through the menu manager with typed names and menu events, then
// compares the resulting screen, the files on disk and the current profile mProfiles[0]. SetUp
// points the process-wide save folder at a temporary tree and TearDown puts the old one back.
// Stored profiles have to be written before the chooser is opened. CreateNamed and
// SaveOnTheWayBack advance time in steps of 0.1 seconds until their page has gone on. Expected
// folder contents are compared as whole sets, so a stray or leftover entry fails a test as well as
// a lost one.
std::set<std::string> Entries(const std::string& folder)
{
    // A set makes the comparison independent of the order in which readdir returns the entries.
    std::set<std::string> names;
    // A folder that cannot be opened gives the empty set, the same result as an empty folder.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(dir);
    }
    return names;
}

std::u16string Wide(const std::string& s)
{
    // Each char becomes one UTF-16 unit unchanged, which is right for ASCII names; multi-byte
    // UTF-8 would not be decoded.
    return std::u16string(s.begin(), s.end());
}

// The file system the save folder is on, as the test makes it.
struct statvfs gFileSystem;
// Takes the place of statvfs. There is no argument for test data, so the answer comes from the
// global gFileSystem; the path is ignored and 0 reports success.
int FakeFileSystem(const char*, struct statvfs* info)
{
    *info = gFileSystem;
    return 0;
}

// The text of the first text box under node that holds what.
std::string BoxText(Ent* node, const char16_t* what)
{
    // Only the children are examined, not node itself, and a null node ends the search at once
    // with "".
    for (Ent* e = node ? node->firstChild : nullptr; e; e = e->next)
    {
        // The dynamic_cast gives null for other kinds of object, so those are passed over, but
        // their children are still searched below.
        if (auto* box = dynamic_cast<StaticTextBox*>(static_cast<Obj3Base*>(e->object)))
            for (int buffer = 0; buffer < 2; ++buffer)
            {
                // The box keeps its text wrapped into lines.
                std::u16string text;
                // A null line ends the buffer. Lines are joined with one space, so a phrase that
                // was wrapped, such as "You need to" and "free 2 blocks.", is still found whole.
                for (int i = 0; box->Line(buffer, i); ++i)
                    text += std::u16string(i ? u" " : u"") + box->Line(buffer, i);
                if (text.find(what) != std::u16string::npos)
                    return std::string(text.begin(), text.end());
            }
        // Depth first: a box under this child is found before its next sibling is looked at. An
        // empty result means not found, and the search goes on.
        std::string below = BoxText(e, what);
        if (!below.empty())
            return below;
    }
    return "";
}

// Shared setting of the tests: a save folder of their own, a fake menu font and a current profile
// reset to defaults, with helpers that walk the screens as a player would.
class ProfileScreensTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        SlLogSetMask(0);
        FrontEndRegisterScreens("");
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, so it is emptied before use.
        mRootDir = ::testing::TempDir() + "profilescreens" + std::to_string(getpid()) + "/";
        testfiles::RemoveAll(mRootDir);
        mkdir(mRootDir.c_str(), 0755);
        // The save folder lies one level below the root, so that a name climbing out of it would
        // leave something in mRootDir, where a test can see it.
        mSaves = mRootDir + "Saves/";
        mkdir(mSaves.c_str(), 0755);
        // Has to be read before the next call replaces it; TearDown needs it to restore the
        // setting.
        mOldSaves = SaveGetFolder();
        ASSERT_EQ(SaveSetFolder(mSaves.c_str()), 0);
        mGame = Game::Get();
        mGame->mFontMenu = &mFont.font;
        mGame->SetSavingEnabled(1);
        mGame->mProfiles[0]->SetDefaults();
        // The sound counts outlast a single test; from zero, a test can expect an exact number of
        // requests.
        MenuResetSoundRequests();
    }
    void TearDown() override
    {
        // The base class closes down first, while the font and the game are still in place.
        FrontEndTest::TearDown();
        // The font is a member of this fixture and is destroyed with it, so the game must not keep
        // the pointer.
        mGame->mFontMenu = nullptr;
        mGame->mProfiles[0]->SetDefaults();
        mGame->mProfiles[0]->CopyTo(mGame->mProfiles[0]);
        Game::Release();
        SaveSetFolder(mOldSaves.c_str());
        testfiles::RemoveAll(mRootDir);
    }

    // Stores a profile through a separate object, leaving the current one alone. brags serves as a
    // marker that later tells this file from a freshly created one. A failed assertion here leaves
    // only this helper, not the calling test.
    void WriteProfile(const std::string& name, int brags = 0)
    {
        Profile p;
        p.SetDefaults();
        std::u16string wide = Wide(name);
        p.SetName(wide.c_str());
        p.mBragsLeft = brags;
        p.MarkDirty();
        ASSERT_EQ(p.Save(), 0) << name;
    }

    // The front screen's name, or "" when no screen is open, so callers can compare it without a
    // check.
    std::string Current() const
    {
        std::vector<std::string> s = Screens();
        return s.empty() ? "" : s.front();
    }

    // The keyboard's result, then "MenuNewProfile" as the keyboard's Done opens it, for up to two seconds.
    void CreateNamed(const std::u16string& typed)
    {
        Utf16Copy(VKeyboardGetState()->text, typed.c_str(), kKeyboardTextSize);
        // With this set, a name that is already stored leads to "MenuProfileExists" instead of
        // being written at once.
        VKeyboardGetState()->checkExisting = 1;
        mManager->SetMenu("MenuNewProfile");
        // Running out of steps is no failure in itself; the caller's check of Current() then
        // reports "MenuNewProfile".
        for (int i = 0; i < 20 && Current() == "MenuNewProfile"; ++i)
            Tick(0.1f);
    }

    // Chooses the profile at index in the list, which becomes current as name, and changes a setting.
    void ChooseAndChange(int index, const char16_t* name)
    {
        mManager->SetMenu("MenuChooseProfile");
        auto* chooser = dynamic_cast<MenuChooseProfile*>(mManager->mCurrent);
        ASSERT_NE(chooser, nullptr);
        // The event below carries the list's id and no row, so the row has to be selected first.
        chooser->mList->SetSelected(index);
        Offer(SL_MENUCONTROL, CHOOSE_PROFILE_LIST, 0);
        ASSERT_EQ(Current(), "MenuMain");
        ASSERT_EQ(Utf16Compare(mGame->mProfiles[0]->mName, name), 0);
        // 0.25 has an exact float representation and so can be compared after a save and a load.
        mGame->mProfiles[0]->mMusicVolume = 0.25f;
        mGame->mProfiles[0]->MarkDirty();
    }

    // The autosave page on the way back to the main menu, until it has gone on.
    void SaveOnTheWayBack()
    {
        GoToSaveProfile("MenuMain");
        // A failed save also moves on to the main menu, so this helper serves both outcomes;
        // callers look at the files and IsDirty to tell them apart.
        for (int i = 0; i < 20 && Current() == "MenuSaveProfile"; ++i)
            Tick(0.1f);
        EXPECT_EQ(Current(), "MenuMain");
    }

    FakeFont mFont;
    Game* mGame = nullptr;
    // The folder paths end in a slash, so names are appended directly.
    std::string mRootDir, mSaves, mOldSaves;
};

TEST_F(ProfileScreensTest, ANewProfileIsWrittenIntoItsOwnFolderAndBecomesCurrent)
{
    CreateNamed(u"Ada");
    EXPECT_EQ(Current(), "MenuMain");
    // Comparing the whole folder also shows that no temporary entry was left beside the profile.
    EXPECT_EQ(Entries(mSaves), (std::set<std::string>{"Ada"}));
    EXPECT_TRUE(testfiles::Exists(mSaves + "Ada/Profile.dat"));
    EXPECT_EQ(Utf16Compare(mGame->mProfiles[0]->mName, u"Ada"), 0);
    EXPECT_EQ(mGame->mProfiles[0]->IsDirty(), 0);
}

TEST_F(ProfileScreensTest, AnExistingNameAsksFirstThenYesOverwritesAndNoGoesBack)
{
    // 999 marks the old file; finding it again after "Yes" would mean that nothing was
    // overwritten.
    WriteProfile("Player", 999);
    CreateNamed(u"Player");
    ASSERT_EQ(Current(), "MenuProfileExists");
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuChooseProfile") << "No, or back, returns to the chooser";

    CreateNamed(u"Player");
    ASSERT_EQ(Current(), "MenuProfileExists");
    // Control 0 is "Yes". It leads back through "MenuNewProfile", which does the writing, hence
    // the wait that follows.
    Offer(SL_MENUCONTROL, 0, 0);
    for (int i = 0; i < 20 && Current() == "MenuNewProfile"; ++i)
        Tick(0.1f);
    EXPECT_EQ(Current(), "MenuMain");
    Profile stored;
    ASSERT_EQ(stored.Load(u"Player"), 0);
    EXPECT_EQ(stored.mBragsLeft, Profile().mBragsLeft) << "the old profile was overwritten";
}

TEST_F(ProfileScreensTest, ContinuingWithoutSavingWritesNothing)
{
    mGame->SetSavingEnabled(0);
    CreateNamed(u"Bob");
    EXPECT_EQ(Current(), "MenuMain");
    EXPECT_TRUE(Entries(mSaves).empty());
    // The typed name still becomes the current profile's, though nothing is on disk.
    EXPECT_EQ(Utf16Compare(mGame->mProfiles[0]->mName, u"Bob"), 0);
}

TEST_F(ProfileScreensTest, HostileNamesNeverWriteOutsideTheSaveFolder)
{
    struct Case
    {
        std::u16string typed;
        bool refused;
        std::string folder;
    };
    // The first six names must be refused. The others are accepted in a reduced form: "a." loses
    // its dot, "Cy  " its trailing spaces, and 300 letters are cut to kProfileNameSize - 1, which
    // leaves room for the terminating zero.
    const std::vector<Case> cases = {
        {u".", true, ""},
        {u"..", true, ""},
        {u"a/b", true, ""},
        {u"   ", true, ""},
        {u"..\\up", true, ""},
        {u"a:b", true, ""},
        {u"a.", false, "a"},
        {u"Cy  ", false, "Cy"},
        {std::u16string(300, u'x'), false, std::string(kProfileNameSize - 1, 'x')},
    };
    for (const Case& c : cases)
    {
        // An accepted name leaves its folder behind and stays in the current profile, so both are
        // reset before each case.
        testfiles::RemoveAll(mSaves);
        mkdir(mSaves.c_str(), 0755);
        mGame->mProfiles[0]->SetDefaults();
        mGame->mProfiles[0]->CopyTo(mGame->mProfiles[0]);
        CreateNamed(c.typed);
        std::string shown(c.typed.begin(), c.typed.end());
        // Checked for accepted and refused names alike: the root may hold nothing but the save
        // folder.
        EXPECT_EQ(Entries(mRootDir), (std::set<std::string>{"Saves"})) << shown;
        if (c.refused)
        {
            EXPECT_EQ(Current(), "MenuVKeyboard") << shown << ": back to the keyboard";
            EXPECT_TRUE(Entries(mSaves).empty()) << shown;
        }
        else
        {
            EXPECT_EQ(Current(), "MenuMain") << shown;
            EXPECT_EQ(Entries(mSaves), (std::set<std::string>{c.folder})) << shown;
        }
    }
}

TEST_F(ProfileScreensTest, AFailedSaveGoesToTheNoSpaceScreenAndKeepsTheProfileChanged)
{
    // A regular file used as a path component makes every creation below it fail. Unlike removed
    // permissions, this also holds when the tests run as root.
    testfiles::WriteFile(mRootDir + "file", "x");
    // Setting the folder succeeds even so; the failure shows only when the profile is saved.
    ASSERT_EQ(SaveSetFolder((mRootDir + "file/Saves/").c_str()), 0);
    CreateNamed(u"Ada");
    EXPECT_EQ(Current(), "MenuNoSaveSpace");
    // The profile stays marked as changed, so its contents still count as unsaved.
    EXPECT_EQ(mGame->mProfiles[0]->IsDirty(), 1);
    EXPECT_EQ(Utf16Compare(mGame->mProfiles[0]->mName, u"Ada"), 0);
}

// The page a failed save leads to counts the blocks a new profile needs beyond the free ones, from the file
// system of the save folder: never below none, and a read-only folder has none free.
TEST_F(ProfileScreensTest, TheNoSpacePageCountsTheBlocksToFreeFromTheFileSystem)
{
    struct Case
    {
        const char* name;
        unsigned long blockSize;
        unsigned long freeBlocks;
        unsigned long flags;
        const char* shown;
    };
    // With 4096-byte blocks a profile needs 2. A read-only disk counts as having 0 free despite
    // its million, so 2 remain. With 512-byte blocks 7 are needed, and 7 - 3 gives 4. With room
    // enough, 2 - 1000000 is held at 0.
    const Case cases[] = {
        {"full disk", 4096, 0, 0, "You need to free 2 blocks."},
        {"read-only folder", 4096, 1000000, ST_RDONLY, "You need to free 2 blocks."},
        {"small blocks, three free", 512, 3, 0, "You need to free 4 blocks."},
        {"room enough", 4096, 1000000, 0, "You need to free 0 blocks."},
    };
    testfiles::WriteFile(mRootDir + "file", "x");
    ASSERT_EQ(SaveSetFolder((mRootDir + "file/Saves/").c_str()), 0);
    SaveSetFileSystemQuery(FakeFileSystem);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared so that no field carries over from the case before.
        gFileSystem = {};
        // Free blocks are counted in units of f_frsize, which may differ from f_bsize; equal
        // values leave one possible block size.
        gFileSystem.f_frsize = c.blockSize;
        gFileSystem.f_bsize = c.blockSize;
        gFileSystem.f_bavail = c.freeBlocks;
        gFileSystem.f_flag = c.flags;
        CreateNamed(u"Ada");
        ASSERT_EQ(Current(), "MenuNoSaveSpace");
        // The search leaves out the number, so that a wrong count still finds the box and appears
        // in the failure message.
        std::string text = BoxText(mManager->mCurrent->mNode, u"You need to free");
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
    // f_bavail still holds the million of the last case, so the zero can come only from the flag.
    gFileSystem.f_flag = ST_RDONLY;
    EXPECT_EQ(SaveFreeSpace(0), 0) << "nothing is free in a read-only save folder";
    // The query outlasts the test and would otherwise keep answering from gFileSystem.
    SaveSetFileSystemQuery(nullptr);
}

// "Yes" on the warning replaces the one stored profile the typed name matches, also when the two differ in
// letter case or by a trailing dot; another profile stays as it was.
TEST_F(ProfileScreensTest, YesReplacesTheStoredProfileTheNameMatchesInAnyCase)
{
    struct Case
    {
        const char* stored;
        const char16_t* typed;
        const char* folder;
    };
    // The new folder takes the typed spelling without its trailing dot: "ada" stored and "ADA."
    // typed leave "ADA".
    const Case cases[] = {
        {"Player", u"player", "player"},
        {"Player", u"Player.", "Player"},
        {"ada", u"ADA.", "ADA"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        testfiles::RemoveAll(mSaves);
        mkdir(mSaves.c_str(), 0755);
        WriteProfile(c.stored, 999);
        // A bystander with its own marker, 7, which must survive the replacement.
        WriteProfile("Other", 7);
        CreateNamed(c.typed);
        ASSERT_EQ(Current(), "MenuProfileExists");
        Offer(SL_MENUCONTROL, 0, 0);
        for (int i = 0; i < 20 && Current() == "MenuNewProfile"; ++i)
            Tick(0.1f);
        EXPECT_EQ(Current(), "MenuMain");
        // Exactly two entries: the old spelling must not remain beside the new one.
        EXPECT_EQ(Entries(mSaves), (std::set<std::string>{c.folder, "Other"}));
        Profile stored;
        std::u16string folder = Wide(c.folder);
        ASSERT_EQ(stored.Load(folder.c_str()), 0);
        EXPECT_EQ(Utf16Compare(stored.mName, folder.c_str()), 0);
        EXPECT_EQ(stored.mBragsLeft, Profile().mBragsLeft) << "the old profile was replaced";
        Profile other;
        ASSERT_EQ(other.Load(u"Other"), 0);
        EXPECT_EQ(other.mBragsLeft, 7);
    }
}

TEST_F(ProfileScreensTest, AnEmptyChooserIgnoresChooseAndDelete)
{
    mManager->SetMenu("MenuChooseProfile");
    // The events count as handled, result 1, even though the list has no row to act on.
    EXPECT_EQ(Offer(SL_MENUCONTROL, CHOOSE_PROFILE_LIST, 0), 1);
    EXPECT_EQ(Offer(SL_MENUCONTROL, CHOOSE_PROFILE_DELETE, 0), 1);
    EXPECT_EQ(Current(), "MenuChooseProfile");
}

TEST_F(ProfileScreensTest, ADamagedProfileIsMarkedOnceAndCannotBeChosen)
{
    WriteProfile("Ada");
    mkdir((mSaves + "Bad").c_str(), 0755);
    // Five bytes are no valid profile, yet the folder keeps its row in the list.
    testfiles::WriteFile(mSaves + "Bad/Profile.dat", "short");
    mManager->SetMenu("MenuChooseProfile");
    auto* chooser = dynamic_cast<MenuChooseProfile*>(mManager->mCurrent);
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->mList->mCount, 2);
    EXPECT_EQ(Utf16Compare(chooser->mList->GetItem(0), u"Ada"), 0);
    EXPECT_EQ(Utf16Compare(chooser->mList->GetItem(1), u"Bad (damaged)"), 0);
    chooser->mList->SetSelected(1);
    // Chosen twice to show that the "(damaged)" mark is not appended again on the second refusal.
    Offer(SL_MENUCONTROL, CHOOSE_PROFILE_LIST, 0);
    Offer(SL_MENUCONTROL, CHOOSE_PROFILE_LIST, 0);
    EXPECT_EQ(Utf16Compare(chooser->mList->GetItem(1), u"Bad (damaged)"), 0);
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_LOCKED), 2);
    EXPECT_EQ(chooser->mNotice->mVisible, 1);
    EXPECT_EQ(Current(), "MenuChooseProfile");

    // The refusals leave the page usable: the intact profile can still be chosen.
    chooser->mList->SetSelected(0);
    Offer(SL_MENUCONTROL, CHOOSE_PROFILE_LIST, 0);
    EXPECT_EQ(Current(), "MenuMain");
    EXPECT_EQ(Utf16Compare(mGame->mProfiles[0]->mName, u"Ada"), 0);
}

// A profile folder copied under another name is a profile of its own: chosen, changed and saved on the way
// back, it is written into its own folder, never into the one it was copied from.
TEST_F(ProfileScreensTest, ACopiedProfileFolderIsChosenAndSavedAsItself)
{
    WriteProfile("Mower1");
    const std::string original = testfiles::ReadFile(mSaves + "Mower1/Profile.dat");
    mkdir((mSaves + "Mower2").c_str(), 0755);
    // The copied bytes still come from "Mower1", so the name "Mower2" has to be taken from the
    // folder.
    testfiles::WriteFile(mSaves + "Mower2/Profile.dat", original);
    ChooseAndChange(1, u"Mower2");
    SaveOnTheWayBack();
    // Byte for byte the same, so the autosave did not touch the source of the copy.
    EXPECT_EQ(testfiles::ReadFile(mSaves + "Mower1/Profile.dat"), original);
    Profile saved;
    ASSERT_EQ(saved.Load(u"Mower2"), 0);
    EXPECT_FLOAT_EQ(saved.mMusicVolume, 0.25f);
    EXPECT_EQ(Entries(mSaves), (std::set<std::string>{"Mower1", "Mower2"}));
}

// The autosave page failing to save (a folder stands where its temporary file goes) tells the player,
// through the debug log here as there is no device for a message box.
TEST_F(ProfileScreensTest, AFailedAutosaveIsToldAndKeepsTheProfileChanged)
{
    WriteProfile("Mower1");
    const std::string original = testfiles::ReadFile(mSaves + "Mower1/Profile.dat");
    // A folder of that name makes opening the temporary file for writing fail, again even for
    // root.
    mkdir((mSaves + "Mower1/Profile.dat.tmp").c_str(), 0755);
    ChooseAndChange(0, u"Mower1");
    const std::string log = mRootDir + "log.txt";
    {
        // Logging to the file ends with this scope, before the file is read below.
        testlog::LogToFile logged(log);
        SaveOnTheWayBack();
    }
    // The save writes to the temporary name first, so its failure leaves the stored file intact.
    EXPECT_EQ(testfiles::ReadFile(mSaves + "Mower1/Profile.dat"), original);
    EXPECT_EQ(mGame->mProfiles[0]->IsDirty(), 1);
    const std::string said = testfiles::ReadFile(log);
    EXPECT_NE(said.find("Mower1/Profile.dat.tmp (Is a directory)"), std::string::npos) << said;
    EXPECT_NE(said.find("The profile \"Mower1\" could not be saved"), std::string::npos) << said;
}

TEST_F(ProfileScreensTest, TwentyFourProfilesLeaveNoSlotAndShowTheScrollMarks)
{
    // Starting at 10 gives the numbers equal length, so that sorting by name is also sorting by
    // number.
    for (int i = 0; i < kMaxProfiles; ++i)
        WriteProfile("P" + std::to_string(10 + i));
    mManager->SetMenu("MenuChooseProfile");
    auto* chooser = dynamic_cast<MenuChooseProfile*>(mManager->mCurrent);
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->mList->mCount, kMaxProfiles);
    // A step of no time lets the page lay itself out, which mVisibleRows depends on.
    Tick(0.0f);
    ASSERT_LT(chooser->mList->mVisibleRows, kMaxProfiles);
    EXPECT_EQ(chooser->mUpMark->mVisible, 0);
    EXPECT_EQ(chooser->mDownMark->mVisible, 1);
    chooser->mList->SetSelected(kMaxProfiles - 1);
    // Selecting a row posts events instead of updating the page directly; the test hands them on
    // so that the scroll marks follow.
    for (const Posted& p : DrainEvents())
        Offer(p.type, p.a, p.b);
    EXPECT_EQ(chooser->mUpMark->mVisible, 1);
    EXPECT_EQ(chooser->mDownMark->mVisible, 0);

    Offer(SL_MENUCONTROL, MBTN_CENTER, 0);
    EXPECT_EQ(Current(), "MenuNoSaveSlots");
}

TEST_F(ProfileScreensTest, DeletingTheOnlyProfileLeadsToTheFirstProfileAndDetachesIt)
{
    WriteProfile("Ada");
    ASSERT_EQ(mGame->mProfiles[0]->Load(u"Ada"), 0);
    // Marked as changed so that the save at the end has a reason to write.
    mGame->mProfiles[0]->MarkDirty();
    mManager->SetMenu("MenuChooseProfile");
    Offer(SL_MENUCONTROL, CHOOSE_PROFILE_DELETE, 0);
    ASSERT_EQ(Current(), "MenuDeleteProfile");
    // "Yes" is control 1 on this page, unlike the overwrite warning, where it is 0.
    Offer(SL_MENUCONTROL, 1, 0);
    EXPECT_EQ(Current(), "MenuFirstProfile");
    EXPECT_TRUE(Entries(mSaves).empty());
    EXPECT_EQ(Entries(mRootDir), (std::set<std::string>{"Saves"}));
    // The save reports success without writing: deleting the stored profile has cut the current
    // one loose from its folder.
    EXPECT_EQ(mGame->mProfiles[0]->Save(), 0);
    EXPECT_TRUE(Entries(mSaves).empty()) << "a save of the current profile does not bring it back";
}

// The storage chooser lists its nine devices in a ring starting on the hard drive; any device goes to the
// next screen, back to the back screen, and a button's focus notification changes nothing.
TEST_F(ProfileScreensTest, TheStorageChooserListsItsDevicesAndLeadsOnOrBack)
{
    // The position in this table is the control's id.
    const char* const names[] = {"Hard Drive",        "Controller 1 MU 0", "Controller 1 MU 1",
                                 "Controller 2 MU 0", "Controller 2 MU 1", "Controller 3 MU 0",
                                 "Controller 3 MU 1", "Controller 4 MU 0", "Controller 4 MU 1"};
    // First, middle and last device; -1 stands for leaving with back.
    for (int device : {0, 4, 8, -1})
    {
        SCOPED_TRACE(device);
        Menu3Base* screen = mManager->SetMenu("MenuChooseStorage");
        ASSERT_NE(screen, nullptr);
        // The screen takes both destinations from these fields, so they are filled in before any
        // event is offered.
        strcpy(screen->mNextMenu, "MenuMain");
        strcpy(screen->mBackMenu, "MenuChooseProfile");
        for (int id = 0; id < 9; ++id)
        {
            Ctl3Base* button = screen->FindControl(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_STREQ(button->mName, names[id]);
        }
        ASSERT_NE(GetFocusedControl(), nullptr);
        EXPECT_EQ(GetFocusedControl()->mId, 0);
        Offer(SL_MENUUP);
        EXPECT_EQ(GetFocusedControl()->mId, 8) << "up from the hard drive wraps to the last";
        Offer(SL_MENUDOWN);
        EXPECT_EQ(GetFocusedControl()->mId, 0);
        // The last argument tells the two apart: 1 says the button got the focus, 0 that it was
        // pressed.
        EXPECT_EQ(Offer(SL_MENUCONTROL, 3, 1), 1) << "a focus notification";
        EXPECT_EQ(Current(), "MenuChooseStorage");
        if (device >= 0)
        {
            Offer(SL_MENUCONTROL, device, 0);
            EXPECT_EQ(Current(), "MenuMain");
        }
        else
        {
            Offer(SL_MENUBACK);
            EXPECT_EQ(Current(), "MenuChooseProfile");
        }
    }
}
} // namespace
