/*
 * Creates, tests, removes and empties folders through POSIX calls, after translating each name to
 * a host path. The two delete functions share DeleteContents, which opens the starting folder and
 * hands its descriptor to the recursive DeleteInside. From there entries are addressed relative to
 * open descriptors rather than by full path, so renaming a parent folder meanwhile cannot redirect
 * the deletion.
 */
#include "SlDir.h"

#include "SlLog.h"
#include "SlPathMap.h"
#include "SlStr.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr mode_t DIR_MODE = 0755;
// Deeper trees are not walked: every level holds a descriptor open.
constexpr int DELETE_DEPTH_MAX = 128;

int IsDots(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

int HostPath(const char* path, char* host)
{
    if (SlPathToHost(path, host, SL_HOST_PATH_SIZE) != 0)
    {
        // Gives callers a meaningful errno, since a failed translation makes no system call that
        // would set one here.
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

int MakeDir(const char* host)
{
    if (mkdir(host, DIR_MODE) == 0)
        return 0;
    struct stat info;
    // An existing folder counts as success. stat follows links, so a link to a folder is accepted
    // too, while a plain file of that name is not.
    if (errno == EEXIST && stat(host, &info) == 0 && S_ISDIR(info.st_mode))
        return 0;
    return -1;
}

int OpenDirNoFollow(int parent, const char* name)
{
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Empties the folder open as fd; takes ownership of fd.
int DeleteInside(int fd, int recursive, int depth)
{
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        // fdopendir takes over the descriptor when it succeeds; after a failure it still has to be
        // closed here.
        close(fd);
        return -1;
    }
    int result = 0;
    while (const dirent* entry = readdir(dir))
    {
        if (IsDots(entry->d_name))
            continue;
        struct stat info;
        // Examines the entry itself instead of a link's target, so a link to a folder is unlinked
        // below like a file.
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            // A failing entry is remembered but does not stop the loop, so as much as possible is
            // deleted.
            result = -1;
            continue;
        }
        if (!S_ISDIR(info.st_mode))
        {
            if (unlinkat(fd, entry->d_name, 0) != 0)
                result = -1;
            continue;
        }
        if (!recursive)
            continue;
        // The starting folder has depth 0. A folder found at depth 128 is not opened and is
        // reported as a failure.
        int child = depth < DELETE_DEPTH_MAX ? OpenDirNoFollow(fd, entry->d_name) : -1;
        if (child < 0 || DeleteInside(child, 1, depth + 1) != 0 ||
            unlinkat(fd, entry->d_name, AT_REMOVEDIR) != 0)
            result = -1;
    }
    // Also closes fd, which belongs to the stream by now.
    closedir(dir);
    return result;
}

int DeleteContents(const char* path, int recursive)
{
    char host[SL_HOST_PATH_SIZE];
    if (HostPath(path, host) != 0)
        return -1;
    // A trailing slash would make open resolve a link in spite of O_NOFOLLOW. The root trims to an
    // empty string, which is refused next.
    SlStrTrimChar(host, '/');
    if (host[0] == 0)
    {
        SlLog(SL_LOG_GENERAL, "SlDirDelete: refusing to empty the file-system root\n");
        return -1;
    }
    int fd = OpenDirNoFollow(AT_FDCWD, host);
    if (fd < 0)
    {
        SlLog(SL_LOG_GENERAL, "SlDirDelete: cannot open folder %s (%s)\n", path, strerror(errno));
        return -1;
    }
    if (DeleteInside(fd, recursive, 0) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlDirDelete: could not delete everything in %s\n", path);
        return -1;
    }
    return 0;
}

} // namespace

int SlDirCreate(const char* path)
{
    char host[SL_HOST_PATH_SIZE];
    if (HostPath(path, host) != 0)
        return -1;
    return mkdir(host, DIR_MODE) == 0 ? 0 : -1;
}

int SlDirRemove(const char* path)
{
    char host[SL_HOST_PATH_SIZE];
    if (HostPath(path, host) != 0)
        return -1;
    return rmdir(host) == 0 ? 0 : -1;
}

int SlDirCreateTree(const char* path)
{
    char host[SL_HOST_PATH_SIZE];
    if (HostPath(path, host) != 0)
        return -1;
    // Starts after the first character so that a leading slash is not cut to an empty name. For
    // "/a/b/c" the loop makes "/a" and "/a/b", and the final call makes "/a/b/c".
    for (char* p = host + 1; *p; p++)
    {
        if (*p != '/')
            continue;
        *p = 0;
        // The result is ignored on purpose of the last call: if a parent is missing, creating the
        // full path fails as well.
        MakeDir(host);
        *p = '/';
    }
    return MakeDir(host);
}

int SlDirExists(const char* path)
{
    char host[SL_HOST_PATH_SIZE];
    if (HostPath(path, host) != 0)
        return 0;
    // Leaves a lone "/" as it is; trimmed, it would be empty and stat would fail.
    if (strlen(host) > 1)
        SlStrTrimChar(host, '/');
    struct stat info;
    return stat(host, &info) == 0 && S_ISDIR(info.st_mode);
}

int SlDirDeleteFiles(const char* dir)
{
    return DeleteContents(dir, 0);
}

int SlDirDeleteTree(const char* dir)
{
    return DeleteContents(dir, 1);
}
