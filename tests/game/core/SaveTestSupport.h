// A scratch save folder per test, set as the folder of the save containers.
#pragma once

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

inline void RemoveAll(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
    {
        if (DIR* dir = opendir(path.c_str()))
        {
            while (dirent* entry = readdir(dir))
            {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    RemoveAll(path + "/" + name);
            }
            closedir(dir);
        }
        rmdir(path.c_str());
        return;
    }
    unlink(path.c_str());
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline int Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

inline std::string ProfileFixture(const std::string& name)
{
    return ReadFile(std::string(TB_FIXTURES) + "/profiles/" + name);
}

class SaveFolderTest : public ::testing::Test
{
  protected:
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
        mkdir(mSaves.c_str(), 0755);
        mkdir((mSaves + "/" + folder).c_str(), 0755);
        WriteFile(mSaves + "/" + folder + "/Profile.dat", bytes);
    }

    std::string mDir;
    std::string mSaves;
};

} // namespace savetest
