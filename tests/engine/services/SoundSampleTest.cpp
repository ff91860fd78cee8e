// Shared samples by name, and the WAV reader on files that are good, damaged or not what the sound system
// plays. No sound device is needed: samples load while sound is off.
#include "SoundSample.h"
#include "NamedResource.h"
#include "SlLog.h"
#include "SoundWav.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

namespace
{
// WAV numbers are stored low byte first, whatever the machine: 22050 is 0x5622 and becomes the
// bytes 22 56 00 00.
std::string Le32(uint32_t v)
{
    return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}

// Bits above the lowest 16 are dropped.
std::string Le16(uint32_t v)
{
    return std::string{(char)v, (char)(v >> 8)};
}

// The id has to supply four characters, as in "fmt " with its space. Unless a claimed length is
// passed, the header holds the true body size; another value builds a file whose header lies. An
// odd body gets a padding byte that the length does not count, as RIFF requires.
std::string Chunk(const char* id, const std::string& body, uint32_t claimed = UINT32_MAX)
{
    std::string c = std::string(id, 4) + Le32(claimed == UINT32_MAX ? (uint32_t)body.size() : claimed) + body;
    return body.size() % 2 ? c + '\0' : c;
}

// The body is the 16-byte PCM layout. The block is the bytes of one sample frame: 16-bit mono
// gives 2, and at 22050 Hz the byte rate is then 44100.
std::string Fmt(int tag, int channels, int rate, int bits)
{
    int block = channels * bits / 8;
    return Chunk("fmt ",
                 Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits));
}

// The RIFF length covers "WAVE" and the chunks but not the eight bytes before them. A 24-byte
// format chunk and 108 bytes of data chunk give 136 in a file of 144 bytes.
std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32((uint32_t)chunks.size() + 4) + "WAVE" + chunks;
}

class SoundSampleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart. Clearing the folder
        // first removes what an earlier process with the same id may have left.
        mFolder = "sound-sample-" + std::to_string(getpid());
        testfiles::RemoveAll(mFolder);
        mkdir(mFolder.c_str(), 0755);
        mkdir((mFolder + "/a").c_str(), 0755);
        mkdir((mFolder + "/b").c_str(), 0755);
        // The log settings are shared by the whole process, so they are saved before the change
        // and put back in TearDown.
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        SlLogSetFile((mFolder + "/log.txt").c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }
    // The log leaves the folder's file before the folder is deleted.
    void TearDown() override
    {
        SlLogSetMask(mSavedMask);
        SlLogSetOutputs(mSavedOutputs);
        SlLogSetFile(mSavedFile.c_str());
        testfiles::RemoveAll(mFolder);
    }
    // Names may contain the folders "a/" or "b/", which SetUp has made.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = mFolder + "/" + name;
        testfiles::WriteFile(path, bytes);
        return path;
    }
    // The log grows over a whole test, so a search has to include the file's path to find the line
    // of one case.
    std::string Log() const { return testfiles::ReadFile(mFolder + "/log.txt"); }

    std::string mFolder;
    int mSavedMask = 0, mSavedOutputs = 0;
    std::string mSavedFile;
};

TEST_F(SoundSampleTest, WavFilesAreTakenOrRefusedWithALogLineNamingThem)
{
    const std::string pcm100(100, '\x10');
    // The format is 0 for 8-bit mono, 1 for 16-bit mono and 2 for 8-bit stereo. The numbers of a
    // refused file are not compared, and the reason has to follow its path in the log.
    struct Case
    {
        const char* name;
        std::string file;
        int accepted;
        int format, channels, bits, rate, dataLength;
        const char* reason;
    };
    // The "truncated" file claims 1000 bytes but has 100, and is taken with the 100. "oddpadding"
    // loads only if the reader skips the padding byte after the 3-byte chunk. "compressed" is
    // wrong in both tag and bits, and its reason shows that the tag is judged first.
    const Case cases[] = {
        {"good", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", pcm100)), 1, 1, 1, 16, 22050, 100, ""},
        {"stereo8", Riff(Fmt(1, 2, 11025, 8) + Chunk("data", pcm100)), 1, 2, 2, 8, 11025, 100, ""},
        {"truncated", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", pcm100, 1000)), 1, 1, 1, 16, 22050, 100, ""},
        {"oddpadding", Riff(Chunk("junk", "abc") + Fmt(1, 1, 8000, 8) + Chunk("data", pcm100.substr(0, 5))),
         1, 0, 1, 8, 8000, 5, ""},
        {"extralist",
         Riff(Fmt(1, 1, 22050, 16) + Chunk("LIST", "INFOISFT\4\0\0\0tool") + Chunk("data", pcm100)), 1, 1, 1,
         16, 22050, 100, ""},
        {"nofmt", Riff(Chunk("data", pcm100)), 0, 0, 0, 0, 0, 0, "there is no \"fmt \" chunk"},
        {"bits24", Riff(Fmt(1, 1, 22050, 24) + Chunk("data", pcm100)), 0, 0, 0, 0, 0, 0,
         "only 8- and 16-bit"},
        {"compressed", Riff(Fmt(2, 1, 22050, 4) + Chunk("data", pcm100)), 0, 0, 0, 0, 0, 0,
         "the sound is not PCM"},
        {"nodata", Riff(Fmt(1, 1, 22050, 16)), 0, 0, 0, 0, 0, 0, "there is no sample data"},
        {"notriff", std::string("RIFX") + pcm100, 0, 0, 0, 0, 0, 0, "not a RIFF WAVE file"},
    };
    for (const Case& c : cases)
    {
        std::string path = Write(std::string(c.name) + ".wav", c.file);
        SoundSample* s = SndLoadSample(path.c_str());
        ASSERT_EQ(s != nullptr, c.accepted == 1) << c.name;
        if (!s)
        {
            EXPECT_NE(Log().find(path + " is refused: " + c.reason), std::string::npos) << c.name << "\n"
                                                                                        << Log();
            continue;
        }
        EXPECT_EQ(s->format, c.format) << c.name;
        EXPECT_EQ(s->channels, c.channels) << c.name;
        EXPECT_EQ(s->bits, c.bits) << c.name;
        EXPECT_EQ(s->rate, c.rate) << c.name;
        EXPECT_EQ(s->dataLength, c.dataLength) << c.name;
        // The size is that of the whole file, while dataLength counts the sample bytes alone: 144
        // against 100 for "good".
        EXPECT_EQ(s->size, (int)c.file.size()) << c.name;
        // Zero means the last reference is gone, so no case leaves an entry in the shared list.
        EXPECT_EQ(s->Release(), 0);
    }
}

TEST_F(SoundSampleTest, OneSampleForOneBaseNameWhateverTheFolderAndCase)
{
    std::string wav = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", std::string(8, '\0')));
    std::string first = Write("a/Click.wav", wav), second = Write("b/CLICK.WAV", wav);
    SoundSample* a = SndLoadSample(first.c_str());
    SoundSample* b = SndLoadSample(second.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The key is the base name in capitals, without folder and extension, which is why the two
    // paths meet in one entry.
    EXPECT_STREQ(a->name, "CLICK");
    EXPECT_EQ(a->refCount, 2);
    // Release returns the references that remain. The entry can be found until the count reaches
    // zero, and both loads are released through the one pointer.
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(NamedResource::Find("click", SndSampleList()), a);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(NamedResource::Find("click", SndSampleList()), nullptr);
}

TEST_F(SoundSampleTest, NamesCompareByTheirFirst31Characters)
{
    // A local head keeps this list apart from the one of the loaded samples.
    NamedResource* head = nullptr;
    NamedResource* r = new NamedResource();
    r->SetName("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    r->Link(&head);
    EXPECT_STREQ(r->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    // The searched name is cut to 31 characters as well, so its different ending does not matter.
    // The 30-character name below is not a match: a shorter beginning is not enough.
    EXPECT_EQ(NamedResource::Find("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-something-else", &head), r);
    EXPECT_EQ(NamedResource::Find("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", &head), nullptr);
    EXPECT_EQ(r->Release(), 0);
    EXPECT_EQ(head, nullptr);
}

TEST_F(SoundSampleTest, AnInvalidEntryIsNeverFoundSoALoadMakesANewOne)
{
    std::string path = Write("a/Beep.wav", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", std::string(8, '\0'))));
    SoundSample* old = SndLoadSample(path.c_str());
    ASSERT_NE(old, nullptr);
    // The entry stays allocated for its holder but no longer counts for searches, so the next load
    // cannot share it.
    old->valid = 0;
    SoundSample* fresh = SndLoadSample(path.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(NamedResource::FindAddRef("BEEP", SndSampleList()), fresh);
    // One reference comes from the load and one from FindAddRef, hence the two releases below. The
    // old entry still needs its own.
    EXPECT_EQ(fresh->refCount, 2);
    fresh->Release();
    fresh->Release();
    old->Release();
    EXPECT_EQ(*SndSampleList(), nullptr);
}

TEST_F(SoundSampleTest, ReleasingAnEntryInsideTheListUnlinksIt)
{
    NamedResource* head = nullptr;
    NamedResource* entries[3];
    const char* names[3] = {"first", "middle", "last"};
    for (int i = 0; i < 3; ++i)
    {
        entries[i] = new NamedResource();
        entries[i]->SetName(names[i]);
        // Linking puts an entry at the front, so the list reads last, middle, first. Releasing the
        // middle one has to join its neighbours.
        entries[i]->Link(&head);
    }
    EXPECT_EQ(entries[1]->Release(), 0);
    EXPECT_EQ(NamedResource::Find("middle", &head), nullptr);
    EXPECT_EQ(NamedResource::Find("first", &head), entries[0]);
    EXPECT_EQ(head, entries[2]);
    EXPECT_EQ(entries[2]->next, entries[0]);
    entries[0]->Release();
    entries[2]->Release();
    EXPECT_EQ(head, nullptr);
}

TEST_F(SoundSampleTest, AMissingFileGivesNoSample)
{
    EXPECT_EQ(SndLoadSample((mFolder + "/none.wav").c_str()), nullptr);
    EXPECT_EQ(SndLoadSample(nullptr), nullptr);
}
} // namespace
