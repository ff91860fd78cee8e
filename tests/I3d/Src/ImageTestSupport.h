// TGA files built byte by byte, a scratch folder and a captured debug log for the image tests.
#pragma once

#include "TestFiles.h"

#include "SlLog.h"
#include "SlMem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace imagetest
{

typedef std::vector<uint8_t> Bytes;

// Header values for MakeTga, which writes them without checking them against the data, so a test
// can describe a broken file. The defaults give one 24-bit true-colour pixel without a colour map.
struct TgaSpec
{
    int idLength = 0;
    int mapType = 0;
    int type = 2;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 1;
    int height = 1;
    int depth = 24;
    int descriptor = 0;
};

// Low byte first, as TGA stores its numbers: 60000 is 0xEA60 and becomes 0x60, 0xEA.
inline void Put16(Bytes* out, int v)
{
    out->push_back((uint8_t)(v & 0xFF));
    out->push_back((uint8_t)((v >> 8) & 0xFF));
}

// The 18-byte header, an image ID of idLength bytes, then map and pixels as given.
inline Bytes MakeTga(const TgaSpec& s, const Bytes& map, const Bytes& pixels)
{
    Bytes out = {(uint8_t)s.idLength, (uint8_t)s.mapType, (uint8_t)s.type};
    // The index of the first map entry. The two zeros after the entry size are the image's x and y
    // origin.
    Put16(&out, 0);
    Put16(&out, s.mapLength);
    out.push_back((uint8_t)s.mapEntryBits);
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, s.width);
    Put16(&out, s.height);
    out.push_back((uint8_t)s.depth);
    out.push_back((uint8_t)s.descriptor);
    for (int i = 0; i < s.idLength; i++)
        out.push_back((uint8_t)('a' + i % 26));
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// lstat does not follow links, so even a dangling link counts as a file left behind.
inline int Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

inline Bytes Span(const unsigned char* p, size_t n)
{
    return Bytes(p, p + n);
}

// Meant for comparing before and after a call; the value alone says nothing.
inline int LiveBlocks()
{
    return SlMemAllocCount() + SlMemReleaseCount();
}

// A scratch folder per test with the debug log captured in it.
class ScratchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tb-image-XXXXXX";
        // mkdtemp writes the folder's name into the array, so it cannot be a string literal. If it
        // fails, the test body does not run.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        // The log settings are global, so they are saved before the changes below and put back in
        // TearDown.
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        SlLogSetFile(Path("log.txt").c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }

    void TearDown() override
    {
        // Logging is moved back before the folder goes, so no later line is sent to a deleted
        // path.
        SlLogSetMask(mSavedMask);
        SlLogSetOutputs(mSavedOutputs);
        SlLogSetFile(mSavedFile.c_str());
        testfiles::RemoveAll(mDir);
    }

    std::string Path(const std::string& name) const { return mDir + "/" + name; }

    // Reads the file afresh on each call and gives an empty string if there is none.
    std::string Log() const
    {
        std::ifstream in(Path("log.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void ClearLog() const { std::ofstream(Path("log.txt"), std::ios::trunc); }

    std::string mDir;

  private:
    int mSavedMask = 0;
    int mSavedOutputs = 0;
    std::string mSavedFile;
};

} // namespace imagetest
