// A scratch save folder per test, set as the folder of the save containers.
#pragma once

#include "TestFiles.h"

#include "SaveStorage.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace savetest
{

using testfiles::Exists;
using testfiles::ReadFile;
using testfiles::RemoveAll;
using testfiles::WriteFile;

inline std::string ProfileFixture(const std::string& name)
{
    return ReadFile(std::string(TB_FIXTURES) + "/profiles/" + name);
}

class SaveFolderTest : public ::testing::Test
{
  protected:
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
    // The asserts stop the setup before later paths are built on an empty mDir.
    void SetUp() override
    {
        char pattern[] = "/tmp/tb-saves-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        mSaves = mDir + "/Saves";
        ASSERT_EQ(SaveSetFolder((mSaves + "/").c_str()), 0);
    }
    void TearDown() override { RemoveAll(mDir); }

    // Saves/<folder>/Profile.dat holding bytes.
    void PlaceProfile(const std::string& folder, const std::string& bytes) const
    {
        // The results of both mkdir calls are ignored, so a test can place several profiles, or
        // replace one, when the folders already exist.
        mkdir(mSaves.c_str(), 0755);
        mkdir((mSaves + "/" + folder).c_str(), 0755);
        WriteFile(mSaves + "/" + folder + "/Profile.dat", bytes);
    }

    // Neither path ends in a slash, so tests add one before each name.
    std::string mDir;
    std::string mSaves;
};

} // namespace savetest
