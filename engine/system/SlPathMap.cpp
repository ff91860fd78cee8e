/*
 * A data name becomes a host path in two steps: MapName picks the root and turns the separators,
 * then ResolveCase looks for the spelling that is on disk. The only state is the data root, which
 * falls back to the program folder while it is empty. Names that do not exist still map, so the
 * result also serves for files about to be created.
 */
#include "SlPathMap.h"

#include "SlLog.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace
{

char gDataRoot[SL_HOST_PATH_SIZE];

int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

int IsDrivePath(const char* name)
{
    char c = name[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[1] == ':';
}

// On -1 the text is left without a terminator, so callers have to discard it.
int AppendHost(char* out, size_t size, const char* text)
{
    size_t used = strlen(out);
    for (; *text; text++)
    {
        if (used + 1 >= size)
            return -1;
        out[used++] = *text == '\\' ? '/' : *text;
    }
    out[used] = 0;
    return 0;
}

const char* SkipSeparators(const char* text)
{
    while (IsSeparator(*text))
        text++;
    return text;
}

// With the data root "/srv/data/", the name "\gfx\a.tga" gives "/srv/data/gfx/a.tga". The drive
// letter itself is dropped, so "C:\a.tga" and "D:\a.tga" map to the same file.
int MapName(const char* name, char* out, size_t size)
{
    out[0] = 0;
    const char* prefix = "";
    const char* rest = name;
    if (IsDrivePath(name))
    {
        prefix = SlProgramFolder();
        rest = SkipSeparators(name + 2);
    }
    else if (name[0] == '\\')
    {
        prefix = SlPathGetDataRoot();
        rest = SkipSeparators(name + 1);
    }
    if (AppendHost(out, size, prefix) != 0)
        return -1;
    return AppendHost(out, size, rest);
}

int Exists(const char* path)
{
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return lstat(path, &info) == 0;
}

// The entry of folder whose name equals component ignoring case, copied into out; 0 when found.
int FindNoCase(const char* folder, const char* component, char* out, size_t size)
{
    // An empty folder stands for the current one, which opendir needs spelled out as ".".
    DIR* dir = opendir(folder[0] ? folder : ".");
    if (!dir)
        return -1;
    int result = -1;
    while (const dirent* entry = readdir(dir))
    {
        // When several entries differ only in case, the first one readdir returns wins.
        if (SlStrEqualNoCase(entry->d_name, component))
        {
            result = SlStrCopy(out, entry->d_name, size);
            break;
        }
    }
    closedir(dir);
    return result;
}

int JoinComponent(char* path, size_t size, const char* component)
{
    size_t used = strlen(path);
    if (used > 0 && path[used - 1] != '/' && SlStrAppend(path, "/", size) != 0)
        return -1;
    return SlStrAppend(path, component, size);
}

int ResolveCase(const char* path, char* out, size_t size)
{
    // The common case of an exact name costs one lookup and skips the walk over the components.
    if (Exists(path))
        return SlStrCopy(out, path, size);
    char resolved[SL_HOST_PATH_SIZE] = "";
    if (path[0] == '/')
        strcpy(resolved, "/");
    // Once a component is missing, nothing below it can exist, so the rest are joined as given
    // without further searches.
    int onDisk = 1;
    const char* cursor = path;
    while (*cursor)
    {
        cursor += strspn(cursor, "/");
        size_t length = strcspn(cursor, "/");
        if (length == 0)
            break;
        char component[SL_HOST_PATH_SIZE];
        // This copy is unchecked: path must be shorter than SL_HOST_PATH_SIZE, as the mapped
        // buffer of SlPathToHost ensures.
        memcpy(component, cursor, length);
        component[length] = 0;
        cursor += length;
        char found[SL_HOST_PATH_SIZE];
        char candidate[SL_HOST_PATH_SIZE];
        SlStrCopy(candidate, resolved, sizeof(candidate));
        if (JoinComponent(candidate, sizeof(candidate), component) != 0)
            return -1;
        // An exact match goes before any other letter case in the same folder.
        if (onDisk && !Exists(candidate))
        {
            onDisk = FindNoCase(resolved, component, found, sizeof(found)) == 0;
            if (onDisk)
                SlStrCopy(component, found, sizeof(component));
        }
        if (JoinComponent(resolved, sizeof(resolved), component) != 0)
            return -1;
    }
    // The walk drops a trailing '/', so it is put back here; the length test keeps the root "/"
    // from becoming "//".
    size_t pathLength = strlen(path);
    if (pathLength > 1 && path[pathLength - 1] == '/' &&
        SlStrAppendChar(resolved, '/', sizeof(resolved)) != 0)
        return -1;
    return SlStrCopy(out, resolved, size);
}

} // namespace

int SlPathSetDataRoot(const char* folder)
{
    gDataRoot[0] = 0;
    if (!folder || !folder[0])
        return 0;
    if (AppendHost(gDataRoot, sizeof(gDataRoot), folder) != 0 ||
        SlStrAppendChar(gDataRoot, '/', sizeof(gDataRoot)) != 0)
    {
        gDataRoot[0] = 0;
        SlLog(SL_LOG_GENERAL, "SlPathSetDataRoot: folder name too long\n");
        return -1;
    }
    return 0;
}

const char* SlPathGetDataRoot()
{
    return gDataRoot[0] ? gDataRoot : SlProgramFolder();
}

int SlPathToHost(const char* name, char* out, size_t size)
{
    char mapped[SL_HOST_PATH_SIZE];
    if (MapName(name, mapped, sizeof(mapped)) != 0 || ResolveCase(mapped, out, size) != 0)
    {
        if (size > 0)
            out[0] = 0;
        SlLog(SL_LOG_GENERAL, "SlPathToHost: path too long: %.200s\n", name);
        return -1;
    }
    return 0;
}

const char* SlPathForMessage(const char* name, char* out, size_t size)
{
    if (!name)
        return "(none)";
    // The result may be name, out or a constant text, so it is valid only as long as the caller's
    // buffers are.
    if (!out || size == 0 || SlPathToHost(name, out, size) != 0)
        return name;
    return out;
}
