/*
 * Vets a file name before joining it to a data folder. ScriptPathBuild first sets the output to
 * the bare folder, then applies ScriptPathIsSafe and the length test, and appends the name only
 * when both pass.
 */
#include "ScriptPath.h"

#include "SlLog.h"

#include <cstring>

namespace
{
int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

int IsParentSegment(const char* segment)
{
    // The tests stop at the first mismatch, so a short segment is not read past its zero. "..",
    // "../a" and "..\a" match; "..a" and "..." do not.
    return segment[0] == '.' && segment[1] == '.' && (segment[2] == 0 || IsSeparator(segment[2]));
}
} // namespace

int ScriptPathHasParent(const char* path)
{
    if (!path)
        return 0;
    for (const char* segment = path; segment;)
    {
        if (IsParentSegment(segment))
            return 1;
        const char* end = strpbrk(segment, "\\/");
        segment = end ? end + 1 : nullptr;
    }
    return 0;
}

int ScriptPathIsSafe(const char* name)
{
    if (!name || !name[0] || IsSeparator(name[0]) || strchr(name, ':'))
        return 0;
    return !ScriptPathHasParent(name);
}

int ScriptPathBuild(const DataPath& folder, const char* name, DataPath* out, const char* what)
{
    if (!out)
        return -1;
    *out = folder;
    *out->mEnd = 0;
    if (!ScriptPathIsSafe(name))
    {
        SlLog(SL_LOG_GENERAL, "%s: file name refused: %s\n", what, name ? name : "(none)");
        return -1;
    }
    // room includes the byte for the terminating zero: with 10 bytes left, a name of 9 characters
    // fits and one of 10 is refused.
    size_t room = sizeof(out->mPath) - (size_t)(out->mEnd - out->mPath);
    if (strlen(name) >= room)
    {
        SlLog(SL_LOG_GENERAL, "%s: file name too long: %s\n", what, name);
        return -1;
    }
    out->SetFile(name);
    return 0;
}
