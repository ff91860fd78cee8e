// A scratch folder per test and small file helpers for the file-layer tests.
#pragma once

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

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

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
        char pattern[] = "/tmp/tb-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
    }
    void TearDown() override { RemoveAll(mDir); }

    std::string Path(const std::string& name) const { return mDir + "/" + name; }
    void MakeDir(const std::string& name) const { mkdir(Path(name).c_str(), 0755); }

    std::string mDir;
};

} // namespace filetest
