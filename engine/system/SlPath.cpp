/*
 * Paths are handled purely as text, and only SlPathCreateDirs reaches the disk, through
 * SlDirCreateTree. SplitPath finds three cut positions, and the getters copy the range between two
 * of them. SlPathSetExt instead edits the caller's buffer in place.
 */
#include "SlPath.h"

#include "SlDir.h"
#include "SlStr.h"

#include <cstring>

namespace
{

struct PathSplit
{
    size_t driveEnd;
    size_t dirEnd;
    size_t nameEnd;
};

int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// For "C:\maps\a.b.tga" driveEnd is 2, dirEnd 8 and nameEnd 11, so the base name is "a.b". Without
// a dot in the name, nameEnd is the full length.
PathSplit SplitPath(const char* path)
{
    PathSplit split = {0, 0, 0};
    size_t length = strlen(path);
    if (length >= 2 && path[1] == ':')
        split.driveEnd = 2;
    split.dirEnd = split.driveEnd;
    for (size_t i = split.driveEnd; i < length; i++)
    {
        if (IsSeparator(path[i]))
            split.dirEnd = i + 1;
    }
    split.nameEnd = length;
    // The search stops at the file name, so the dot in "maps.old\level" is not taken for an
    // extension.
    for (size_t i = length; i > split.dirEnd; i--)
    {
        if (path[i - 1] == '.')
        {
            split.nameEnd = i - 1;
            break;
        }
    }
    return split;
}

char* CopyRange(char* out, const char* from, size_t count)
{
    if (count >= SL_PATH_SIZE)
        count = SL_PATH_SIZE - 1;
    // memmove lets out be the same buffer as the path.
    memmove(out, from, count);
    out[count] = 0;
    return out;
}

} // namespace

char* SlPathGetBaseName(const char* path, char* out)
{
    PathSplit split = SplitPath(path);
    return CopyRange(out, path + split.dirEnd, split.nameEnd - split.dirEnd);
}

char* SlPathStripExt(const char* path, char* out)
{
    return CopyRange(out, path, SplitPath(path).nameEnd);
}

char* SlPathGetDriveDir(const char* path, char* out)
{
    return CopyRange(out, path, SplitPath(path).dirEnd);
}

const char* SlPathGetFileName(const char* path)
{
    for (size_t i = strlen(path); i > 0; i--)
    {
        char c = path[i - 1];
        // A ':' counts at any position here, while SplitPath accepts one only as the second
        // character.
        if (c == '/' || c == '\\' || c == ':')
            return path + i;
    }
    return path;
}

char* SlPathGetFileName(char* path)
{
    return const_cast<char*>(SlPathGetFileName(static_cast<const char*>(path)));
}

int SlPathCreateDirs(const char* path)
{
    char dir[SL_PATH_SIZE];
    SlPathGetDriveDir(path, dir);
    if (dir[0] == 0)
        return 0;
    return SlDirCreateTree(dir);
}

int SlPathSetExt(char* path, const char* ext)
{
    char* name = SlPathGetFileName(path);
    char* dot = strrchr(name, '.');
    if (!ext)
    {
        if (dot)
            *dot = 0;
        return 0;
    }
    while (*ext == '.')
        ext++;
    if (*ext == 0)
        return SlPathSetExt(path, nullptr);
    size_t stem = dot ? (size_t)(dot - path) : strlen(path);
    // The test leaves room for the terminator and comes before the first write, which keeps path
    // intact on failure.
    if (stem + 1 + strlen(ext) >= SL_PATH_SIZE)
        return -1;
    path[stem] = '.';
    strcpy(path + stem + 1, ext);
    return 0;
}
