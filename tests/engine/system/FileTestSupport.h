// A scratch folder per test and small file helpers for the file-layer tests.
#pragma once

#include "TestFiles.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace filetest
{

using testfiles::Exists;
using testfiles::ReadFile;
using testfiles::RemoveAll;
using testfiles::WriteFile;

// Counts directory entries, including "." and ".." and the descriptor opendir itself holds, so
// compare two results instead of reading one as a total. Gives 0 if the folder cannot be opened.
inline int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            count++;
        closedir(dir);
    }
    return count;
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(TB_FIXTURES) + "/files/" + name;
}

class ScratchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/tb-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
    }
    void TearDown() override { RemoveAll(mDir); }

    std::string Path(const std::string& name) const { return mDir + "/" + name; }
    // Makes one level and ignores failure, so parents must be made first.
    void MakeDir(const std::string& name) const { mkdir(Path(name).c_str(), 0755); }

    std::string mDir;
};

} // namespace filetest
