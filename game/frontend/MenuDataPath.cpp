/*
 * Joins a data folder and a name into one path, but only after the name has passed its checks.
 * Once out is known to be usable it holds either the complete path or an empty string, so a caller
 * that ignores the result never opens a half-built name.
 */
#include "MenuDataPath.h"

#include "SlLog.h"

#include <cstdio>
#include <cstring>

namespace
{
int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// 1 when a component of name is "..".
int ClimbsOut(const char* name)
{
    // Compares whole components: "a/../b" is read as "a", "..", "b" and is refused, while "a..b"
    // is one component of four characters and passes.
    for (const char* p = name; *p;)
    {
        const char* end = p;
        while (*end && !IsSeparator(*end))
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return 1;
        p = *end ? end + 1 : end;
    }
    return 0;
}
} // namespace

int MenuDataPath(char* out, size_t size, const char* folder, const char* name)
{
    if (!out || size == 0)
        return -1;
    out[0] = '\0';
    if (!name || !folder)
        return -1;
    while (IsSeparator(*name))
        ++name;
    if (strchr(name, ':') || ClimbsOut(name))
    {
        SlLog(SL_LOG_WARNING, "Menu: refused the file name \"%.100s\"\n", name);
        return -1;
    }
    int n = snprintf(out, size, "%s%s", folder, name);
    // snprintf returns the length it needed without the terminator, so n equal to size already
    // means the last character was cut.
    if (n < 0 || (size_t)n >= size)
    {
        SlLog(SL_LOG_WARNING, "Menu: the file name \"%.100s\" is too long\n", name);
        out[0] = '\0';
        return -1;
    }
    return 0;
}
