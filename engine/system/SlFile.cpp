/*
 * Gives the engine blocking access to regular files through plain descriptors, and copies, moves
 * and replaces whole files. A path to open is first turned into a host path by SlPathToHost and
 * then goes through OpenRegular, which refuses folders, pipes and devices. Reads and writes share
 * Transfer, which repeats the system call until the count is met. Positions and lengths are ints,
 * so ToPosition turns anything beyond INT_MAX into -1. Copying and moving work on host paths with
 * the same open and transfer steps, while SlFileReplaceHost takes host paths directly and fills a
 * temporary before renaming it.
 */
#include "SlFile.h"

#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int COPY_CHUNK = 65536;

// 0 for a regular file, which then blocks again as files do; else the errno to fail its open with.
int RegularFileOnly(int fd, struct stat* info)
{
    if (fstat(fd, info) != 0)
        return errno;
    if (S_ISDIR(info->st_mode))
        return EISDIR;
    if (!S_ISREG(info->st_mode))
        return EINVAL;
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? 0 : errno;
}

// Opens a regular file only, with its status in *info. A named pipe or a device would block the open until
// someone else opens its other end: it is opened without blocking and then refused. -1 with errno set.
int OpenRegular(const char* host, int flags, mode_t mode, struct stat* info)
{
    int fd;
    do
        fd = open(host, flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // The type is checked on the open descriptor and not on the name, so the file tested is the
    // one returned even if the name changes meanwhile.
    int error = RegularFileOnly(fd, info);
    if (error == 0)
        return fd;
    // close may overwrite errno, so the reason for the refusal is set after it.
    close(fd);
    errno = error;
    return -1;
}

int OpenHost(const char* path, int mode)
{
    char host[SL_HOST_PATH_SIZE];
    if (SlPathToHost(path, host, sizeof(host)) != 0)
        return -1;
    // SL_FILE_OVERWRITE keeps just these flags: without O_TRUNC, writing 3 bytes over a 10-byte
    // file leaves the last 7 in place.
    int flags = O_WRONLY | O_CREAT;
    if (mode == SL_FILE_READ)
        flags = O_RDONLY;
    else if (mode == SL_FILE_WRITE)
        flags |= O_TRUNC;
    struct stat info;
    return OpenRegular(host, flags, 0666, &info);
}

// Narrows a file offset to int. A failed lseek arrives as -1 and stays -1; a size of 3221225472
// exceeds INT_MAX and also becomes -1.
int ToPosition(off_t position)
{
    if (position < 0 || position > INT_MAX)
        return -1;
    return (int)position;
}

// Loops because read and write may move fewer bytes than asked. A count below n means the end of
// the file or an error after some bytes, so callers that need everything must compare the result
// with n; -1 means that nothing was moved.
int Transfer(int handle, void* buffer, int n, int writing)
{
    if (handle < 0 || n < 0 || (!buffer && n > 0))
        return -1;
    char* bytes = static_cast<char*>(buffer);
    int done = 0;
    while (done < n)
    {
        ssize_t step = writing ? write(handle, bytes + done, n - done) : read(handle, bytes + done, n - done);
        // A signal interrupted the call before it moved any bytes, so the same step is repeated.
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return done > 0 ? done : -1;
        if (step == 0)
            break;
        done += (int)step;
    }
    return done;
}

int LoadFile(void** out, const char* path, int addTwoZeros, int quiet)
{
    *out = nullptr;
    // The quiet path skips SlFileOpen and with it the log line and the error hook; failures after
    // the open are still logged.
    int handle = quiet ? OpenHost(path, SL_FILE_READ) : SlFileOpen(path, SL_FILE_READ);
    if (handle < 0)
        return -1;
    int length = SlFileLength(handle);
    int extra = addTwoZeros ? 2 : 0;
    // A length beyond int comes back from SlFileLength as -1. The second test keeps length + extra
    // from overflowing the int result.
    if (length < 0 || length > INT_MAX - extra)
    {
        SlLog(SL_LOG_GENERAL, "SlFileLoad: %s is too large\n", path);
        SlFileClose(handle);
        return -1;
    }
    // An empty file still asks for 1 byte, so that a null block can only mean failure. A 10-byte
    // file with addTwoZeros gets 12 bytes, zeros at 10 and 11, and returns 12.
    char* block = static_cast<char*>(SlMalloc((size_t)length + extra > 0 ? (size_t)length + extra : 1));
    if (!block)
    {
        SlLog(SL_LOG_GENERAL, "SlFileLoad: out of memory for %s (%i bytes)\n", path, length);
        SlFileClose(handle);
        return -1;
    }
    int got = SlFileRead(handle, block, length);
    SlFileClose(handle);
    // The file can shrink between the length query and the read; a partial block is never handed
    // out.
    if (got != length)
    {
        SlLog(SL_LOG_GENERAL, "SlFileLoad: short read of %s (%i of %i bytes)\n", path, got, length);
        SlFree(block);
        return -1;
    }
    if (addTwoZeros)
    {
        block[length] = 0;
        block[length + 1] = 0;
    }
    *out = block;
    return length + extra;
}

// Device and inode together identify a file, so two names for it, such as hard links, compare
// equal.
int SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int CopyContents(int from, int to)
{
    // Static, which keeps 64 KB off the stack; copies share this buffer, so two must not run at
    // once.
    static char chunk[COPY_CHUNK];
    for (;;)
    {
        int got = Transfer(from, chunk, COPY_CHUNK, 0);
        if (got < 0)
            return -1;
        if (got == 0)
            return 0;
        if (Transfer(to, chunk, got, 1) != got)
            return -1;
    }
}

int CopyHost(const char* fromHost, const char* toHost, int failIfExists)
{
    struct stat info;
    int from = OpenRegular(fromHost, O_RDONLY, 0, &info);
    if (from < 0)
        return -1;
    struct stat toInfo;
    // Opened without O_TRUNC, since the target may turn out to be the source; it is emptied only
    // after SameFile has ruled that out. The source's permission bits apply only when the target
    // is created.
    int to =
        OpenRegular(toHost, O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : 0), info.st_mode & 0777, &toInfo);
    if (to < 0)
    {
        int savedErrno = errno;
        close(from);
        errno = savedErrno;
        return -1;
    }
    if (SameFile(info, toInfo))
    {
        close(from);
        close(to);
        errno = EINVAL;
        return -1;
    }
    int result = ftruncate(to, 0) == 0 ? CopyContents(from, to) : -1;
    int savedErrno = errno;
    close(from);
    if (close(to) != 0)
        result = -1;
    if (result != 0)
    {
        // A half-written target is removed. A target refused by O_EXCL never gets here, because
        // that open failed earlier.
        unlink(toHost);
        errno = savedErrno;
    }
    return result;
}

int RenameNoReplace(const char* fromHost, const char* toHost)
{
    if (renameat2(AT_FDCWD, fromHost, AT_FDCWD, toHost, RENAME_NOREPLACE) == 0)
        return 0;
    // These codes mean that the kernel or the file system lacks RENAME_NOREPLACE; any other error,
    // EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link also counts as an existing target.
    if (lstat(toHost, &info) == 0)
    {
        errno = EEXIST;
        return -1;
    }
    return rename(fromHost, toHost);
}

} // namespace

int SlFileOpen(const char* path, int mode)
{
    if (mode < SL_FILE_READ || mode > SL_FILE_OVERWRITE)
        return -1;
    int fd = OpenHost(path, mode);
    if (fd >= 0)
        return fd;
    // Kept at once, because the calls that build the message may change errno.
    int error = errno;
    char shown[SL_HOST_PATH_SIZE];
    SlLog(SL_LOG_VERBOSE, "SlFileOpen: cannot open %s (%s)\n", SlPathForMessage(path, shown, sizeof shown),
          strerror(error));
    if (mode == SL_FILE_READ)
        SlFileError(0, 0);
    return -1;
}

int SlFileClose(int handle)
{
    if (handle < 0)
        return -1;
    return close(handle) == 0 ? 0 : -1;
}

int SlFileSeek(int handle, int position)
{
    return ToPosition(lseek(handle, position, SEEK_SET));
}

int SlFileSeekCur(int handle, int delta)
{
    return ToPosition(lseek(handle, delta, SEEK_CUR));
}

int SlFileSeekEnd(int handle, int delta)
{
    return ToPosition(lseek(handle, delta, SEEK_END));
}

int SlFileRead(int handle, void* buffer, int n)
{
    return Transfer(handle, buffer, n, 0);
}

int SlFileWrite(int handle, const void* buffer, int n)
{
    // The cast only lets both directions share Transfer, which does not modify the buffer when
    // writing.
    return Transfer(handle, const_cast<void*>(buffer), n, 1);
}

int SlFileLength(int handle)
{
    struct stat info;
    if (handle < 0 || fstat(handle, &info) != 0)
        return -1;
    return ToPosition(info.st_size);
}

// The buffer must have room for the whole file length, whatever the current position.
int SlFileReadAll(int handle, void* buffer)
{
    int length = SlFileLength(handle);
    if (length < 0)
        return -1;
    return SlFileRead(handle, buffer, length);
}

int SlFileLoad(void** out, const char* path, int addTwoZeros)
{
    return LoadFile(out, path, addTwoZeros, 0);
}

int SlFileLoadQuiet(void** out, const char* path, int addTwoZeros)
{
    return LoadFile(out, path, addTwoZeros, 1);
}

// Tests by opening, so a folder or a file without read permission counts as absent.
int SlFileExists(const char* path)
{
    int handle = SlFileOpen(path, SL_FILE_READ);
    if (handle < 0)
        return 0;
    SlFileClose(handle);
    return 1;
}

int SlFileDelete(const char* path)
{
    char host[SL_HOST_PATH_SIZE];
    if (SlPathToHost(path, host, sizeof(host)) != 0)
        return -1;
    return unlink(host) == 0 ? 0 : -1;
}

int SlFileCopy(const char* from, const char* to, int failIfExists)
{
    char fromHost[SL_HOST_PATH_SIZE], toHost[SL_HOST_PATH_SIZE];
    if (SlPathToHost(from, fromHost, sizeof(fromHost)) != 0 || SlPathToHost(to, toHost, sizeof(toHost)) != 0)
        return -1;
    if (CopyHost(fromHost, toHost, failIfExists) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlFileCopy: %s to %s failed (%s)\n", from, to, strerror(errno));
        return -1;
    }
    return 0;
}

int SlFileMove(const char* from, const char* to)
{
    char fromHost[SL_HOST_PATH_SIZE], toHost[SL_HOST_PATH_SIZE];
    if (SlPathToHost(from, fromHost, sizeof(fromHost)) != 0 || SlPathToHost(to, toHost, sizeof(toHost)) != 0)
        return -1;
    if (RenameNoReplace(fromHost, toHost) == 0)
        return 0;
    // Only a move between file systems falls back to copying; an existing target or a missing
    // source fails here.
    if (errno != EXDEV)
        return -1;
    // Passing 1 for failIfExists keeps the rule that a move never replaces a target.
    if (CopyHost(fromHost, toHost, 1) != 0)
        return -1;
    // If the original cannot be deleted, the result is -1 and both files remain.
    return unlink(fromHost) == 0 ? 0 : -1;
}

namespace
{
int WriteTemporary(const char* temporary, const void* data, int size, mode_t mode)
{
    // Clears a leftover from an earlier run, as O_EXCL below would refuse it; that there is none
    // is fine.
    if (unlink(temporary) != 0 && errno != ENOENT)
        return -1;
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // fchmod sets the exact mode, which open would have reduced by the umask. fsync puts the data
    // on disk before the caller renames the file over the old one.
    int result = fchmod(fd, mode) == 0 && SlFileWrite(fd, data, size) == size && fsync(fd) == 0 ? 0 : -1;
    int savedErrno = errno;
    if (close(fd) != 0 && result == 0)
        return -1;
    errno = savedErrno;
    return result;
}

int FailReplace(const char* temporary)
{
    int savedErrno = errno;
    unlink(temporary);
    errno = savedErrno;
    return -1;
}
} // namespace

// The rename swaps the name in one step, so both paths must lie on the same file system; the old
// file stays untouched until then.
int SlFileReplaceHost(const char* host, const char* temporary, const void* data, int size, unsigned mode,
                      const char* who)
{
    if (WriteTemporary(temporary, data, size, (mode_t)mode) != 0)
    {
        SlLog(SL_LOG_GENERAL, "%s: cannot write %s (%s)\n", who, temporary, strerror(errno));
        return FailReplace(temporary);
    }
    if (rename(temporary, host) != 0)
    {
        SlLog(SL_LOG_GENERAL, "%s: cannot rename %s to %s (%s)\n", who, temporary, host, strerror(errno));
        return FailReplace(temporary);
    }
    return 0;
}
