/*
 * Loads track lists from ini files and checks the records that come out. Load reads the track
 * sections into linked TrackInfo records, which the tests reach by position through Find. Fixture
 * files serve the normal case, and small temporary files the broken and overlong ones. Free
 * empties the list and ends its records, so anything needed later is taken out first with CopyTo.
 * The last test needs no list: it fills a TrackInfo by hand and resolves its file names against a
 * data folder.
 */
#include "TrackList.h"

#include "SlLog.h"
#include "SlText.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
std::string TrackFixture(const char* name)
{
    return std::string(TB_FIXTURES) + "/tracks/" + name;
}

// mkstemp fills in the X characters and creates the file. fclose also closes the descriptor, since
// fdopen took it over; the caller unlinks the returned path.
std::string WriteTemp(const char* text)
{
    char path[] = "/tmp/tracksXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    fputs(text, f);
    fclose(f);
    return path;
}

std::u16string Wide(const char16_t* text)
{
    return std::u16string(text);
}
} // namespace

TEST(TrackListTest, GapsAndRefusedUuidsAreSkippedInSectionOrder)
{
    std::string log = WriteTemp("");
    // The log is sent to a file of its own for the one Load whose messages matter. It is muted and
    // detached again before the file is read back.
    SlLogSetFile(log.c_str());
    SlLogSetMask(-1);
    SlLogSetOutputs(SL_LOG_TO_FILE);
    TrackList list;
    ASSERT_EQ(list.Load(TrackFixture("Tracks.ini").c_str()), 0);
    SlLogSetMask(0);
    SlLogSetFile(nullptr);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(log.c_str());
    // A uuid must lie in 0..199. A section outside that range is logged and left out, but Load
    // still succeeds with the others.
    EXPECT_NE(text.find("[Track003] uuid 200 outside 0..199"), std::string::npos) << text;
    EXPECT_NE(text.find("[Track004] uuid -1 outside 0..199"), std::string::npos);
    ASSERT_EQ(list.Count(), 2);
    // Find takes the position in the list, not the uuid or the section number: position 1 holds
    // the record with uuid 7.
    TrackInfo* first = list.Find(0);
    TrackInfo* second = list.Find(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(list.Find(2), nullptr);
    EXPECT_EQ(list.Find(-1), nullptr);

    EXPECT_EQ(first->uuid, 3);
    EXPECT_EQ(Wide(first->name), u"Back Paddock");
    EXPECT_EQ(Wide(first->descrip), u"Mud, ruts and one tight hairpin");
    EXPECT_STREQ(first->file0, "Maps\\Paddock\\Paddock.ini");
    EXPECT_STREQ(first->file1, "Maps\\Paddock\\Props.ini");
    // A file name that is not set reads as an empty string, not null.
    EXPECT_STREQ(first->file2, "");
    EXPECT_STREQ(first->script, "Maps\\Paddock\\Intro.lua");
    EXPECT_STREQ(first->thumb, "Maps\\Paddock\\Thumb.tga");
    EXPECT_EQ(first->pointsLaps, 3);
    EXPECT_EQ(first->lastInSeason, 0);
    // a 0.25 -> 63, r 1.0 -> 255, g 0.5 -> 127, b 0 -> 0.
    EXPECT_EQ(first->dustColor, 0x3FFF7F00u);

    // Section 002 is the second record; the Latin-1 name is widened.
    EXPECT_EQ(second->uuid, 7);
    EXPECT_EQ(Wide(second->name), u"Caf\u00e9 Lawn");
    EXPECT_EQ(Wide(second->descrip), u"");
    EXPECT_EQ(second->pointsLaps, 1);
    EXPECT_EQ(second->lastInSeason, 1);
    EXPECT_EQ(second->dustColor, 0xFF9B795Au);
    // On a little-endian machine the colour 0xFF9B795A lies in memory as blue 90, green 121, red
    // 155, alpha 255.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&second->dustColor);
    EXPECT_EQ(bytes[0], 90);
    EXPECT_EQ(bytes[1], 121);
    EXPECT_EQ(bytes[2], 155);
    EXPECT_EQ(bytes[3], 255);
    // The text loader keeps its loaded file in shared state, so an empty file name shows that Load
    // left nothing behind for the next user.
    EXPECT_EQ(SlTextGetFileName()[0], 0) << "the list unloads the text it loaded";
}

TEST(TrackListTest, FilesThatCannotBeListsFail)
{
    struct Case
    {
        const char* text;
        const char* what;
    };
    const Case cases[] = {
        {"[Track000]\nuuid=1\n", "no TrackList section"},
        {"[TrackList]\nnumTracks=0\n[Track000]\nuuid=1\n", "no tracks"},
        {"[TrackList]\nnumTracks=-4\n[Track000]\nuuid=1\n", "negative count"},
    };
    // Each file has a valid track section, so the failure comes from the list header alone. A
    // failed Load leaves an empty list, not a partial one.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string path = WriteTemp(c.text);
        TrackList list;
        EXPECT_EQ(list.Load(path.c_str()), -1);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Find(0), nullptr);
        unlink(path.c_str());
    }
    TrackList list;
    EXPECT_EQ(list.Load(TrackFixture("Missing.ini").c_str()), -1);
}

TEST(TrackListTest, AReloadReplacesTheListAndFreeEmptiesIt)
{
    TrackList list;
    ASSERT_EQ(list.Load(TrackFixture("Tracks.ini").c_str()), 0);
    ASSERT_EQ(list.Load(TrackFixture("Tracks.ini").c_str()), 0);
    // The count is 2 and not 4, because the second Load drops the old records before it adds new
    // ones.
    EXPECT_EQ(list.Count(), 2);
    list.Free();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find(0), nullptr);
}

TEST(TrackListTest, OverlongTextsAreCutAndTerminated)
{
    // Both texts are longer than their fields. They are cut to the field size less one for the
    // terminator, and the track is still accepted; 199 is the highest valid uuid.
    std::string longName(300, 'n');
    std::string longFile(400, 'f');
    std::string text =
        "[TrackList]\nnumTracks=1\n[Track000]\nuuid=199\nname=" + longName + "\nfile0=" + longFile + "\n";
    std::string path = WriteTemp(text.c_str());
    TrackList list;
    ASSERT_EQ(list.Load(path.c_str()), 0);
    TrackInfo* track = list.Find(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->uuid, 199);
    EXPECT_EQ(Utf16Length(track->name), (size_t)kTrackNameSize - 1);
    EXPECT_EQ(strlen(track->file0), (size_t)SL_PATH_SIZE - 1);
    unlink(path.c_str());
}

TEST(TrackListTest, CopyToCopiesTheRecordButNotTheLink)
{
    TrackList list;
    ASSERT_EQ(list.Load(TrackFixture("Tracks.ini").c_str()), 0);
    TrackInfo current;
    list.Find(0)->CopyTo(&current);
    // The list is freed before the copy is read, so the copy has to hold its own texts. Its link
    // is null although the source record had a successor, which would dangle by now.
    list.Free();
    EXPECT_EQ(current.next, nullptr);
    EXPECT_EQ(current.uuid, 3);
    EXPECT_EQ(current.pointsLaps, 3);
    EXPECT_EQ(current.dustColor, 0x3FFF7F00u);
    EXPECT_STREQ(current.file1, "Maps\\Paddock\\Props.ini");
    EXPECT_EQ(Wide(current.name), u"Back Paddock");
}

TEST(TrackListTest, EntityFilesResolveInsideTheDataFolderOnly)
{
    TrackInfo track;
    DataPath data;
    data.SetDir("/data/game/Data/");
    strcpy(track.file0, "Maps\\Lawn\\Lawn.ini");
    // A name that climbs out of the folder with "..", here written with backslashes, is refused,
    // and so is the absolute path in file3.
    strcpy(track.file2, "..\\..\\etc\\passwd");
    strcpy(track.file3, "/etc/passwd");
    DataPath out;
    EXPECT_EQ(track.FilePath(data, 0, &out), 0);
    // The name is appended to the folder as it stands; its backslashes are not converted.
    EXPECT_STREQ(out.Path(), "/data/game/Data/Maps\\Lawn\\Lawn.ini");
    // The empty file1 counts as no file: File gives null and FilePath fails.
    EXPECT_EQ(track.File(1), nullptr);
    EXPECT_EQ(track.FilePath(data, 1, &out), -1);
    EXPECT_EQ(track.FilePath(data, 2, &out), -1);
    EXPECT_EQ(track.FilePath(data, 3, &out), -1);
    EXPECT_EQ(track.FilePath(data, 5, &out), -1);
    EXPECT_EQ(track.File(-1), nullptr);
}
