/*
 * Writes small playlist files, loads them into a MusicList and checks the tracks, their limits and
 * the failures. The tests write to one path per process, and the text held by SlText is unloaded
 * when a test ends or before the file is rewritten.
 */
#include "MusicList.h"

#include "SlText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
class MusicListTest : public ::testing::Test
{
  protected:
    void SetUp() override { mPath = ::testing::TempDir() + "musiclist" + std::to_string(getpid()) + ".ini"; }
    void TearDown() override
    {
        SlTextUnload();
        unlink(mPath.c_str());
    }
    std::string mPath;
};

TEST_F(MusicListTest, ReadsEveryTrackAndMissingKeysAreEmpty)
{
    testfiles::WriteFile(mPath, "[Music]\nnumTracks=2\nfile.00=One.mp3\ntitle.00=First\nalbum.00=Al\n"
                                "artist.00=Ar\n");
    MusicList list;
    ASSERT_EQ(list.Load(mPath.c_str()), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.GetTrack(0)->file, "One.mp3");
    EXPECT_STREQ(list.GetTrack(0)->title, "First");
    EXPECT_STREQ(list.GetTrack(0)->album, "Al");
    EXPECT_STREQ(list.GetTrack(0)->artist, "Ar");
    // The count comes from numTracks, so a track without any keys still exists, with empty
    // strings.
    EXPECT_STREQ(list.GetTrack(1)->file, "");
    EXPECT_EQ(list.GetTrack(2), nullptr);
    EXPECT_EQ(list.GetTrack(-1), nullptr);
}

TEST_F(MusicListTest, LongNamesAreCutAndBadListsAreEmpty)
{
    std::string longName(100, 'x');
    testfiles::WriteFile(mPath, "[Music]\nnumTracks=1\nfile.00=" + longName + "\n");
    MusicList list;
    ASSERT_EQ(list.Load(mPath.c_str()), 0);
    EXPECT_EQ(std::string(list.GetTrack(0)->file), longName.substr(0, kMusicTextSize - 1));
    // A zero count, a missing section and a negative count all fail.
    for (const char* text : {"[Music]\nnumTracks=0\n", "[Other]\nnumTracks=3\n", "[Music]\nnumTracks=-4\n"})
    {
        SlTextUnload();
        testfiles::WriteFile(mPath, text);
        EXPECT_EQ(list.Load(mPath.c_str()), -1) << text;
        // The list held one track before, so a failed load also empties it.
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_EQ(list.Load("/nonexistent/MowerData.ini"), -1);
}
} // namespace
