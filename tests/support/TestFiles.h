// Small file helpers shared by the test suites: whole-file reads and writes, existence, and removing a
// scratch folder with everything in it (links are removed, never followed), a height map's header.
#pragma once

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles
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

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The program's configuration file in programFolder (with its trailing separator): the start-up dialog is
// off, so that no test waits on it, followed by keys.
inline void WriteGameConfig(const std::string& programFolder, const std::string& keys = "")
{
    mkdir((programFolder + "Saves").c_str(), 0755);
    WriteFile(programFolder + "Saves/Config.ini", "[Kx Config]\nrunHwConfig=0\n" + keys);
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

// The header of an uncompressed 8-bit grey TGA image claiming width x height, for height maps of any size.
inline std::string GreyTgaHeader(int width, int height)
{
    std::string h(18, '\0');
    h[2] = 3;
    h[12] = (char)(width & 0xFF);
    h[13] = (char)(width >> 8);
    h[14] = (char)(height & 0xFF);
    h[15] = (char)(height >> 8);
    h[16] = 8;
    return h;
}

} // namespace testfiles
