/*
 * Tests the player profile as a byte image of fixed size, as a record whose values are held to
 * their ranges, and as a file in a folder of its own under the saves folder. Encode and Decode
 * convert between record and image, while Save and Load carry that image to and from disk. A dirty
 * flag links the two: changing the name or calling MarkDirty sets it, a successful save clears it
 * and a failed one leaves it set, so the save can be tried again. Many tests compare whole images
 * before and after a call, which catches a change in any stored field. The tests on disk check
 * above all that a failure leaves the stored profile as it was.
 */
#include "Profile.h"
#include "SaveTestSupport.h"
#include "TestLog.h"
#include "Watchdog.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

namespace
{

using savetest::ProfileFixture;

// Gives the tests that touch the disk a suite of their own; the image tests need no folder and use
// plain TEST.
class ProfileTest : public savetest::SaveFolderTest
{
};

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. The value is
// read in the byte order of the machine, and at must leave four bytes before the end of the image.
int32_t Int32At(const uint8_t* image, int at)
{
    int32_t v;
    memcpy(&v, image + at, 4);
    return v;
}

float FloatAt(const uint8_t* image, int at)
{
    float v;
    memcpy(&v, image + at, 4);
    return v;
}

// The length is passed explicitly, so zero bytes do not end the string and == compares the entire
// image.
std::string Image(const Profile& profile)
{
    uint8_t image[kProfileFileSize];
    profile.Encode(image);
    return std::string(reinterpret_cast<const char*>(image), kProfileFileSize);
}

TEST(ProfileImageTest, DefaultsAtTheirOffsets)
{
    Profile profile;
    EXPECT_EQ(profile.IsDirty(), 0);
    uint8_t image[kProfileFileSize];
    // Filled with a value that is none of the expected ones, so a checked byte that Encode skips
    // does not pass as a zero.
    memset(image, 0xAA, sizeof(image));
    profile.Encode(image);
    struct
    {
        int at;
        int32_t value;
    } ints[] = {{108, 2}, {112, 5}, {116, 0},  {120, 3},  {180, 1},  {204, -1}, {208, 24}, {212, 0},
                {760, 0}, {764, 3}, {2568, 0}, {2592, 0}, {2616, 0}, {2620, 1}, {2624, 3}};
    for (const auto& c : ints)
        EXPECT_EQ(Int32At(image, c.at), c.value) << "offset " << c.at;
    struct
    {
        int at;
        float value;
    } floats[] = {{128, 0.5f}, {132, 0.8f}, {136, 1.0f}, {140, 0.8f}, {144, 0.7f}, {148, 0.8f},
                  {152, 0.5f}, {172, 0.5f}, {184, 1.0f}, {188, 0.5f}, {196, 0.5f}, {200, 0.5f}};
    for (const auto& c : floats)
        EXPECT_FLOAT_EQ(FloatAt(image, c.at), c.value) << "offset " << c.at;
    struct
    {
        int at;
        uint8_t value;
    } bytes[] = {{0, 0},   {63, 0},  {64, 0},  {176, 1}, {177, 1}, {178, 0}, {192, 1}, {193, 1}, {194, 1},
                 {195, 0}, {216, 0}, {217, 0}, {218, 1}, {219, 1}, {220, 0}, {221, 0}, {417, 0}, {418, 0},
                 {618, 1}, {619, 0}, {638, 1}, {738, 1}, {757, 0}, {758, 0}, {2367, 0}};
    for (const auto& c : bytes)
        EXPECT_EQ(image[c.at], c.value) << "offset " << c.at;
}

TEST(ProfileImageTest, GoldenFileRoundTripsByteForByte)
{
    std::string golden = ProfileFixture("Golden.dat");
    // Decode gets a bare pointer and no length, so the size must be right before the call. That is
    // why this is an ASSERT.
    ASSERT_EQ(golden.size(), (size_t)kProfileFileSize);
    Profile profile;
    ASSERT_EQ(profile.Decode(reinterpret_cast<const uint8_t*>(golden.data())), 0);
    EXPECT_EQ(std::u16string(profile.mName), u"Hal");
    EXPECT_EQ(profile.mGridPosition, 1);
    EXPECT_EQ(profile.mRacers, 6);
    EXPECT_EQ(profile.mLaps, 4);
    EXPECT_FLOAT_EQ(profile.mMusicVolume, 0.25f);
    EXPECT_FLOAT_EQ(profile.mEngineVolume, 0.125f);
    EXPECT_FLOAT_EQ(profile.mTerrainDetail, 1.0f);
    EXPECT_EQ(profile.mDrawDust, 0);
    EXPECT_EQ(profile.mCameraMode, 2);
    EXPECT_FLOAT_EQ(profile.mVibration2, 0.25f);
    EXPECT_EQ(profile.mRearBrakeLock, 0);
    EXPECT_FLOAT_EQ(profile.mLeanFront, 0.625f);
    EXPECT_EQ(profile.mHudMask[0], 0x1Eu);
    EXPECT_EQ(profile.mHudMask[2], 0x04u);
    EXPECT_EQ(profile.mMetricUnits, 1);
    EXPECT_EQ(profile.mTrackOpen[5], 1);
    EXPECT_EQ(profile.mTrophies[5], 3);
    EXPECT_EQ(profile.mUnlocked[PART_ENGINE][2], 1);
    EXPECT_EQ(profile.mNextRace, 4);
    EXPECT_EQ(profile.mPracticesLeft, 1);
    EXPECT_FLOAT_EQ(profile.mBestLap[5], 61.5f);
    EXPECT_FLOAT_EQ(profile.mBestRace[5], 190.25f);
    EXPECT_EQ(profile.mSeasonPoints, 1650);
    EXPECT_EQ(profile.mBestSeasonPoints, 12000);
    EXPECT_EQ(profile.mBragsLeft, 13);
    EXPECT_EQ(profile.mChosen[PART_ENGINE], 2);
    EXPECT_EQ(profile.mAutomatic, 0);
    // Encoding the decoded record must give back the same bytes, which also covers the fields not
    // checked one by one above.
    EXPECT_EQ(Image(profile), golden);
}

TEST(ProfileImageTest, HostileValuesAreHeldToTheirRanges)
{
    std::string hostile = ProfileFixture("Hostile.dat");
    ASSERT_EQ(hostile.size(), (size_t)kProfileFileSize);
    Profile profile;
    ASSERT_EQ(profile.Decode(reinterpret_cast<const uint8_t*>(hostile.data())), 0);
    // A name that is too long for the field loses its end, leaving room for the terminator.
    EXPECT_EQ(std::u16string(profile.mName), std::u16string(kProfileNameSize - 1, u'X'));
    EXPECT_EQ(profile.mRacers, kProfileMaxRacers);
    // Grid positions count from 0, so the last one is one less than the number of racers, which is
    // itself held to its maximum.
    EXPECT_EQ(profile.mGridPosition, kProfileMaxRacers - 1);
    EXPECT_EQ(profile.mLaps, 0);
    EXPECT_FLOAT_EQ(profile.mMusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(profile.mEffectsVolume, 0);
    EXPECT_FLOAT_EQ(profile.mMasterVolume, 1);
    EXPECT_FLOAT_EQ(profile.mSpareVolume, 0.8f);
    EXPECT_FLOAT_EQ(profile.mBrightness, 1);
    EXPECT_EQ(profile.mDrawDust, 1);
    EXPECT_EQ(profile.mCameraMode, 1);
    EXPECT_FLOAT_EQ(profile.mVibration, 1.0f);
    EXPECT_EQ(profile.mRearBrakeLock, 1);
    EXPECT_FLOAT_EQ(profile.mLeanSide, 0);
    // ASSERT leaves the test at the first wrong track instead of reporting the same fault for all
    // of them.
    for (int i = 0; i < kProfileTrackCount; ++i)
    {
        ASSERT_EQ(profile.mTrackOpen[i], 1);
        ASSERT_EQ(profile.mTrophies[i], 7);
    }
    EXPECT_EQ(profile.mUnlocked[PART_JERSEY][19], 1);
    EXPECT_EQ(profile.mNextRace, kProfileTrackCount - 1);
    EXPECT_EQ(profile.mPracticesLeft, 0);
    EXPECT_FLOAT_EQ(profile.mBestLap[3], 0);
    EXPECT_FLOAT_EQ(profile.mBestLap[4], 0);
    EXPECT_EQ(profile.mSeasonPoints, 0);
    EXPECT_EQ(profile.mBragsLeft, 0);
    const int32_t chosen[] = {19, 0, 3, 19, 19, 19, 0};
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
        EXPECT_EQ(profile.mChosen[kind], chosen[kind]) << kind;
    EXPECT_EQ(profile.mAutomatic, 1);

    // Decode holds the values to what the record can store; ClampToData then holds them to the
    // parts and tracks that exist. A choice becomes at most count - 1: 19 with 4 parts gives 3, 3
    // with 2 parts gives 1, and 19 with 20 parts stays. A kind with no parts gives 0 and not -1.
    // With 12 tracks the next race becomes 11.
    const int counts[PART_KIND_COUNT] = {4, 3, 2, 1, 0, 20, 25};
    profile.ClampToData(counts, 12);
    const int32_t held[] = {3, 0, 1, 0, 0, 19, 0};
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
        EXPECT_EQ(profile.mChosen[kind], held[kind]) << kind;
    EXPECT_EQ(profile.mNextRace, 11);
}

TEST_F(ProfileTest, CreateSaveListLoadDelete)
{
    Profile profile;
    // Having nothing to save counts as success and must not even create the saves folder.
    EXPECT_EQ(profile.Save(), 0) << "nothing to save without a name and changes";
    EXPECT_FALSE(savetest::Exists(mSaves));
    ASSERT_EQ(profile.SetName(u"J\u00f6rg"), 0);
    profile.mBragsLeft = 42;
    profile.mBestLap[7] = 33.5f;
    ASSERT_EQ(profile.Save(), 0);
    EXPECT_EQ(profile.IsDirty(), 0);
    // The UTF-16 name becomes UTF-8 in the folder name: U+00F6 is the two bytes C3 B6.
    EXPECT_EQ(savetest::ReadFile(mSaves + "/J\xc3\xb6rg/Profile.dat").size(), (size_t)kProfileFileSize);

    Profile second;
    second.SetName(u"Amy");
    ASSERT_EQ(second.Save(), 0);

    SaveContainerEnum list;
    ASSERT_EQ(list.Collect(24), 2);
    // Amy was saved second but is listed first.
    EXPECT_EQ(std::u16string(list.GetName(0)), u"Amy");

    Profile loaded;
    ASSERT_EQ(loaded.Load(list.GetName(1)), 0);
    EXPECT_EQ(std::u16string(loaded.mName), u"J\u00f6rg");
    EXPECT_EQ(loaded.mBragsLeft, 42);
    EXPECT_FLOAT_EQ(loaded.mBestLap[7], 33.5f);
    EXPECT_EQ(loaded.IsDirty(), 0);
    EXPECT_EQ(Image(loaded), Image(profile));

    Profile current;
    // Made dirty beforehand, so that the check below shows that CopyTo carries over the clean
    // state as well as the values.
    current.MarkDirty();
    loaded.CopyTo(&current);
    EXPECT_EQ(Image(current), Image(profile));
    EXPECT_EQ(current.IsDirty(), 0);

    ASSERT_EQ(SaveContainerDelete(0, u"J\u00f6rg"), 0);
    EXPECT_EQ(loaded.Load(u"J\u00f6rg"), -1);
    EXPECT_EQ(list.Collect(24), 1);
    EXPECT_EQ(loaded.Load(u"Amy"), 0);
}

TEST_F(ProfileTest, DamagedFilesFailAndLeaveTheRecordAndOtherProfiles)
{
    Profile good;
    good.SetName(u"Good");
    good.mSeasonPoints = 1650;
    ASSERT_EQ(good.Save(), 0);
    const char* fixtures[] = {"Short.dat", "Long.dat", "Version2.dat"};
    // A profile folder whose file has no bytes. "Missing" in the list below has no folder at all.
    PlaceProfile("Empty", "");
    for (const char* fixture : fixtures)
        PlaceProfile(fixture, ProfileFixture(fixture));

    Profile record;
    record.SetName(u"Before");
    record.mBragsTotal = 7;
    std::string before = Image(record);
    const char16_t* damaged[] = {u"Short.dat", u"Long.dat", u"Version2.dat", u"Empty", u"Missing"};
    for (const char16_t* name : damaged)
    {
        // The names have 9, 8, 12, 5 and 7 characters, so the length in a failure message tells
        // which one it was.
        EXPECT_EQ(record.Load(name), -1) << std::u16string(name).size();
        EXPECT_EQ(Image(record), before);
    }
    // The record had unsaved changes before the failed loads and must still know of them.
    EXPECT_EQ(record.IsDirty(), 1);

    SaveContainerEnum list;
    // Good and the four damaged profiles: the list goes by folders and does not check the files in
    // them.
    EXPECT_EQ(list.Collect(24), 5);
    Profile other;
    ASSERT_EQ(other.Load(u"Good"), 0);
    EXPECT_EQ(other.mSeasonPoints, 1650);
}

// A named pipe where the profile's file should be is a damaged profile, found at once: a blocking open
// would wait for its other end for ever.
TEST_F(ProfileTest, APipeInPlaceOfTheFileIsADamagedProfile)
{
    mkdir(mSaves.c_str(), 0755);
    mkdir((mSaves + "/Pipe").c_str(), 0755);
    ASSERT_EQ(mkfifo((mSaves + "/Pipe/Profile.dat").c_str(), 0644), 0);
    Profile record;
    record.SetName(u"Before");
    const std::string before = Image(record);
    // Has to stand before the load, whose open is the call that could block.
    testwatch::Watchdog watchdog;
    EXPECT_EQ(record.Load(u"Pipe"), -1);
    EXPECT_EQ(Image(record), before);
}

TEST_F(ProfileTest, NameDifferingOnlyInCaseNeverOverwritesThatProfile)
{
    Profile owner;
    owner.SetName(u"Case");
    owner.mBragsLeft = 99;
    ASSERT_EQ(owner.Save(), 0);
    const std::string before = savetest::ReadFile(mSaves + "/Case/Profile.dat");

    EXPECT_EQ(SaveContainerExists(0, u"case"), 1) << "the new-profile flow must see that it exists";
    Profile newcomer;
    newcomer.SetName(u"case");
    // The folder found under this name belongs to a profile that newcomer was not loaded from, so
    // the save is refused and the changes stay marked.
    EXPECT_EQ(newcomer.Save(), -1);
    EXPECT_EQ(newcomer.IsDirty(), 1);
    EXPECT_EQ(savetest::ReadFile(mSaves + "/Case/Profile.dat"), before);
    EXPECT_FALSE(savetest::Exists(mSaves + "/case"));

    // Loading by the other spelling is loading that profile, which then saves into its own folder.
    Profile loaded;
    ASSERT_EQ(loaded.Load(u"CASE"), 0);
    // The name comes from the folder as it is spelled on disk, not from the spelling asked for.
    EXPECT_EQ(std::u16string(loaded.mName), u"Case");
    EXPECT_EQ(loaded.mBragsLeft, 99);
    loaded.mBragsLeft = 7;
    loaded.MarkDirty();
    EXPECT_EQ(loaded.Save(), 0);
}

// A profile is the folder it was loaded from, whatever name its file holds: a folder copied from another
// profile, or one whose file names no profile, an unsafe one or another existing one, saves into itself.
TEST_F(ProfileTest, AProfileIsTheFolderItWasLoadedFrom)
{
    Profile original;
    original.SetName(u"Mower1");
    ASSERT_EQ(original.Save(), 0);
    Profile other;
    other.SetName(u"Other");
    ASSERT_EQ(other.Save(), 0);
    const std::string mower1 = savetest::ReadFile(mSaves + "/Mower1/Profile.dat");
    const std::string otherFile = savetest::ReadFile(mSaves + "/Other/Profile.dat");

    const struct
    {
        const char16_t* stored;
        const char* shown;
    } cases[] = {
        {u"Mower1", "Mower1"}, {u"", "no name"}, {u"a/b", "a/b"}, {u"..", ".."}, {u"Other", "Other"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        Profile copy;
        copy.SetName(c.stored);
        // The record itself is not saved; its image is put into a folder of another name, so
        // stored name and folder disagree. Writing it anew in each round also resets the music
        // volume, so the 0.25 read back below comes from that round's save.
        PlaceProfile("Mower2", Image(copy));
        Profile loaded;
        ASSERT_EQ(loaded.Load(u"Mower2"), 0);
        EXPECT_EQ(std::u16string(loaded.mName), u"Mower2");
        loaded.mMusicVolume = 0.25f;
        loaded.MarkDirty();
        EXPECT_EQ(loaded.Save(), 0);
        EXPECT_EQ(loaded.IsDirty(), 0);

        Profile again;
        ASSERT_EQ(again.Load(u"Mower2"), 0);
        EXPECT_FLOAT_EQ(again.mMusicVolume, 0.25f);
        // Had the save gone by the stored name, the cases "Mower1" and "Other" would have changed
        // one of these two files.
        EXPECT_EQ(savetest::ReadFile(mSaves + "/Mower1/Profile.dat"), mower1);
        EXPECT_EQ(savetest::ReadFile(mSaves + "/Other/Profile.dat"), otherFile);
        SaveContainerEnum list;
        // Mower1, Mower2 and Other: no case may add a folder, and "a/b" must not create one named
        // a.
        EXPECT_EQ(list.Collect(24), 3);
        EXPECT_FALSE(savetest::Exists(mSaves + "/a"));
    }

    // A folder whose name a profile cannot hold is not loaded: saved under its cut name it would write
    // into another folder.
    PlaceProfile("A folder name much too long", mower1);
    Profile record;
    const std::string before = Image(record);
    EXPECT_EQ(record.Load(u"A folder name much too long"), -1);
    EXPECT_EQ(Image(record), before);
}

TEST_F(ProfileTest, UnsafeNameIsNeverSaved)
{
    Profile profile;
    profile.SetName(u"..");
    EXPECT_EQ(profile.Save(), -1);
    EXPECT_EQ(profile.IsDirty(), 1);
    profile.SetName(u"a/b");
    EXPECT_EQ(profile.Save(), -1);
    // Under the name ".." the file would land one level above the saves folder, which is here.
    EXPECT_FALSE(savetest::Exists(mDir + "/Profile.dat"));
    EXPECT_FALSE(savetest::Exists(mSaves + "/a"));
}

TEST_F(ProfileTest, LongNameIsCut)
{
    Profile profile;
    // The -1 reports the cut, but the shortened name is still taken and the profile marked as
    // changed.
    EXPECT_EQ(profile.SetName(u"A name much longer than twenty-one"), -1);
    EXPECT_EQ(std::u16string(profile.mName).size(), (size_t)kProfileNameSize - 1);
    EXPECT_EQ(profile.IsDirty(), 1);
}

// A write that fails after any number of bytes (the file-size limit stands in for a full disk or a cut
// power line) leaves the old profile loadable, and the next save still works.
TEST_F(ProfileTest, SaveInterruptedAtEveryByteKeepsTheOldProfile)
{
    Profile profile;
    profile.SetName(u"Steady");
    profile.mSeasonPoints = 100;
    ASSERT_EQ(profile.Save(), 0);
    std::string old = Image(profile);

    // Writing past the file-size limit raises this signal, which ends the process by default.
    // Ignored, it lets the write fail with an error that the save can handle.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Just the soft limit is changed, which a process may raise again up to the hard limit without
    // special rights.
    const rlim_t original = limit.rlim_cur;
    for (int cut = 0; cut < kProfileFileSize; ++cut)
    {
        // A new value in each round, different from the stored 100, so that a save which did reach
        // the file would show in the comparison with old.
        profile.mSeasonPoints = 200 + cut;
        profile.MarkDirty();
        limit.rlim_cur = cut;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        int result = profile.Save();
        // The limit is lifted before the result is checked: a failing ASSERT leaves the test at
        // once and would otherwise leave the limit in force for the rest of the process.
        limit.rlim_cur = original;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        ASSERT_EQ(result, -1) << cut;
        ASSERT_EQ(profile.IsDirty(), 1);
        Profile loaded;
        ASSERT_EQ(loaded.Load(u"Steady"), 0) << cut;
        ASSERT_EQ(Image(loaded), old) << cut;
        ASSERT_FALSE(savetest::Exists(mSaves + "/Steady/Profile.dat.tmp")) << cut;
    }
    signal(SIGXFSZ, previous);

    // A crash can still leave a partial temporary behind: loads ignore it and the next save replaces it.
    savetest::WriteFile(mSaves + "/Steady/Profile.dat.tmp", old.substr(0, 1000));
    Profile loaded;
    ASSERT_EQ(loaded.Load(u"Steady"), 0);
    EXPECT_EQ(loaded.mSeasonPoints, 100);
    ASSERT_EQ(profile.Save(), 0);
    ASSERT_EQ(loaded.Load(u"Steady"), 0);
    // The value of the last round of the loop: failed saves leave the record as it is and still
    // dirty, so it is written now without another MarkDirty.
    EXPECT_EQ(loaded.mSeasonPoints, 200 + kProfileFileSize - 1);
}

// The first save of a new profile failing on a full disk leaves no empty folder, which the profile list
// would show as a damaged profile; the next save makes it again.
TEST_F(ProfileTest, AFailedFirstSaveRemovesTheFolderItMade)
{
    Profile profile;
    profile.SetName(u"Fresh");
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlim_t original = limit.rlim_cur;
    // Less than the size of a profile, so the save fails while writing, after its folder has been
    // made.
    limit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int result = profile.Save();
    limit.rlim_cur = original;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(profile.IsDirty(), 1);
    EXPECT_FALSE(savetest::Exists(mSaves + "/Fresh"));
    SaveContainerEnum containers;
    EXPECT_EQ(containers.Next(), 0) << "nothing is listed";
    // Works without a new MarkDirty, because the failed save left the profile dirty.
    EXPECT_EQ(profile.Save(), 0);
    EXPECT_TRUE(savetest::Exists(mSaves + "/Fresh/Profile.dat"));
}

// A folder left where the save's temporary file goes fails every save: the log names that file, the player
// is told which profile was not saved and where, and the stored profile is left as it was.
TEST_F(ProfileTest, AFolderInPlaceOfTheTemporaryFailsTheSaveAndSaysSo)
{
    Profile profile;
    profile.SetName(u"Mower1");
    ASSERT_EQ(profile.Save(), 0);
    const std::string stored = savetest::ReadFile(mSaves + "/Mower1/Profile.dat");
    // A folder of this name cannot be opened for writing, so the save fails before it touches the
    // stored file. The system's own text for that error appears in the log line checked below.
    ASSERT_EQ(mkdir((mSaves + "/Mower1/Profile.dat.tmp").c_str(), 0755), 0);

    const std::string log = mDir + "/log.txt";
    profile.mSeasonPoints = 300;
    profile.MarkDirty();
    int result;
    {
        // The inner block ends the redirection of the log before the file is read.
        testlog::LogToFile logged(log);
        result = profile.SaveOrTell();
    }

    EXPECT_EQ(result, -1);
    EXPECT_EQ(profile.IsDirty(), 1);
    EXPECT_EQ(savetest::ReadFile(mSaves + "/Mower1/Profile.dat"), stored);
    // Two messages are expected: one with the path that could not be written and the reason, and
    // one for the player with the profile's name and the path of its real file.
    const std::string said = savetest::ReadFile(log);
    EXPECT_NE(said.find("cannot write " + mSaves + "/Mower1/Profile.dat.tmp (Is a directory)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("The profile \"Mower1\" could not be saved; its last saved state is kept. (" +
                        mSaves + "/Mower1/Profile.dat)"),
              std::string::npos)
        << said;
}

TEST(ProfileUnlockTest, UnlockEverything)
{
    Profile profile;
    profile.UnlockEverything();
    EXPECT_EQ(profile.IsDirty(), 1);
    EXPECT_EQ(profile.mTrackOpen[199], 1);
    EXPECT_EQ(profile.mTrophies[0], 7);
    EXPECT_EQ(profile.mUnlocked[PART_STARTER][19], 1);
    // Tracks 0 and 19 get no time while their neighbours 1 and 18 do, so a table of times shifted
    // by one place would fail here.
    EXPECT_FLOAT_EQ(profile.mBestLap[0], 0);
    EXPECT_FLOAT_EQ(profile.mBestLap[1], 13.16f);
    EXPECT_FLOAT_EQ(profile.mBestLap[18], 36.04f);
    EXPECT_FLOAT_EQ(profile.mBestLap[19], 0);
    EXPECT_EQ(profile.mBragsLeft, 73);
    EXPECT_EQ(profile.mBragsTotal, 720);
    EXPECT_EQ(profile.mFinalPoints, 24500);
    EXPECT_EQ(profile.mBestSeasonPoints, 26000);
    EXPECT_EQ(profile.mSeasonPoints, 24500);
    // The season counts as finished, so the next race is the special value for that and not a
    // track index.
    EXPECT_EQ(profile.mNextRace, kProfileSeasonOver);
    EXPECT_EQ(profile.mPracticesLeft, 3);
}

} // namespace
