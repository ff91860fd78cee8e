/*
 * Lists the entries of one folder whose names match a pattern. A search splits the pattern into
 * folder and name part, maps the folder to a host path, gathers and sorts every match in temporary
 * memory, and copies as many as fit into one fixed block owned by the object.
 */
#include "FileNameList.h"

#include "SlMem.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>

namespace
{

int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// folder gets the pattern's folder part (with its separator), the result is the name part.
const char* SplitPattern(const char* pattern, char* folder, size_t size)
{
    const char* name = pattern;
    for (const char* p = pattern; *p; p++)
        if (IsSeparator(*p))
            name = p + 1;
    // "Data\Maps\*.ini" gives the folder "Data\Maps\" and the name "*.ini"; without a separator
    // the folder is empty. A folder that does not fit answers null.
    size_t n = (size_t)(name - pattern);
    if (n >= size)
        return nullptr;
    memcpy(folder, pattern, n);
    folder[n] = 0;
    return name;
}

} // namespace

FileNameList::FileNameList(int capacity) : mNames(nullptr), mCount(0), mCapacity(0)
{
    if (capacity < 1)
        return;
    // One block of kFileNameSize bytes per name. If it cannot be had, the capacity stays 0 and
    // Find returns 0.
    mNames = static_cast<char*>(SlMalloc((size_t)capacity * kFileNameSize));
    if (mNames)
        mCapacity = capacity;
}

FileNameList::~FileNameList()
{
    SlFree(mNames);
}

const char* FileNameList::Name(int i) const
{
    // The pointer leads into the shared block, so the next Find overwrites it and the destructor
    // ends its life.
    return i >= 0 && i < mCount ? mNames + (size_t)i * kFileNameSize : nullptr;
}

int FileNameList::Find(const char* pattern)
{
    mCount = 0;
    char folder[SL_PATH_SIZE];
    char host[SL_PATH_SIZE];
    const char* name = SplitPattern(pattern, folder, sizeof(folder));
    if (!name || !*name || SlPathToHost(folder[0] ? folder : ".", host, sizeof(host)) != 0)
        return 0;
    DIR* dir = opendir(host);
    if (!dir)
        return 0;
    // Every match is gathered first so that the capacity keeps the first names in name order.
    char** found = nullptr;
    int count = 0, room = 0;
    while (struct dirent* entry = readdir(dir))
    {
        const char* n = entry->d_name;
        if (strcmp(n, ".") == 0 || strcmp(n, "..") == 0 || strlen(n) >= kFileNameSize ||
            fnmatch(name, n, FNM_CASEFOLD) != 0)
            continue;
        if (count == room)
        {
            // The room goes 64, 128, 256 and so on. When memory runs out the loop ends and the
            // names gathered so far are still used.
            int grown = room ? room * 2 : 64;
            char** more = static_cast<char**>(SlMalloc(sizeof(char*) * (size_t)grown));
            if (!more)
                break;
            if (found)
                memcpy(more, found, sizeof(char*) * (size_t)count);
            SlFree(found);
            found = more;
            room = grown;
        }
        found[count] = static_cast<char*>(SlMalloc(kFileNameSize));
        if (!found[count])
            break;
        // The count rises only after the allocation worked, so the loops below meet no null entry.
        SlStrCopy(found[count++], n, kFileNameSize);
    }
    closedir(dir);
    // readdir promises no order. strcmp compares bytes, so "Zoo" comes before "apple" although
    // matching ignores case.
    std::sort(found, found + count, [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    for (int i = 0; i < count; i++)
    {
        if (mCount < mCapacity)
            SlStrCopy(mNames + (size_t)mCount++ * kFileNameSize, found[i], kFileNameSize);
        SlFree(found[i]);
    }
    SlFree(found);
    return mCount;
}
