/*
 * Builds a path in two steps: a folder is written and mEnd marks its end, then SetFile writes a
 * name from mEnd on. Repeated SetFile calls therefore replace the name and keep the folder.
 */
#include "DataPath.h"

#include "SlLog.h"

#include <cstring>

namespace
{
constexpr const char* kDataFolder = "Data\\";

size_t DriveDirLength(const char* file)
{
    size_t length = 0;
    for (size_t i = 0; file[i]; ++i)
    {
        // Ends just past the last separator: "C:\Games\a.ini" gives 9, "C:a.ini" gives 2, and a
        // bare name gives 0.
        if (file[i] == '\\' || file[i] == '/' || file[i] == ':')
            length = i + 1;
    }
    return length;
}
} // namespace

DataPath::DataPath()
{
    mPath[0] = 0;
    mEnd = mPath;
}

DataPath::DataPath(const DataPath& other)
{
    *this = other;
}

DataPath& DataPath::operator=(const DataPath& other)
{
    memcpy(mPath, other.mPath, sizeof(mPath));
    // Carries the offset over, since the other object's pointer refers to its own buffer.
    mEnd = mPath + (other.mEnd - other.mPath);
    return *this;
}

char* DataPath::SetDir(const char* file)
{
    if (!file)
        return SetProgramDir(kDataFolder);
    return SetFolder(file, DriveDirLength(file), "");
}

char* DataPath::SetProgramDir(const char* sub)
{
    const char* folder = SlProgramFolder();
    return SetFolder(folder, strlen(folder), sub ? sub : "");
}

DataPath* DataPath::SetFile(const char* name)
{
    if (!name)
        name = "";
    // Room includes the terminator, so a name of exactly this length is refused.
    size_t room = sizeof(mPath) - static_cast<size_t>(mEnd - mPath);
    size_t length = strlen(name);
    if (length >= room)
    {
        SlLog(SL_LOG_WARNING, "DataPath: file name too long: %s%s\n", mPath, name);
        *mEnd = 0;
        return this;
    }
    memcpy(mEnd, name, length + 1);
    return this;
}

char* DataPath::SetFolder(const char* first, size_t firstLength, const char* second)
{
    size_t secondLength = strlen(second);
    // Clears the buffer before copying, so first must not point into mPath.
    mPath[0] = 0;
    mEnd = mPath;
    if (firstLength + secondLength >= sizeof(mPath))
    {
        SlLog(SL_LOG_WARNING, "DataPath: folder too long: %.*s%s\n", static_cast<int>(firstLength), first,
              second);
        return mEnd;
    }
    memcpy(mPath, first, firstLength);
    memcpy(mPath + firstLength, second, secondLength + 1);
    mEnd = mPath + firstLength + secondLength;
    return mEnd;
}
