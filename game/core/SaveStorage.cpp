/*
 * Keeps each profile's files in a folder of its own below one save folder. Container calls share
 * one path: the name is vetted, matched to its spelling on disk, joined to the save folder, and
 * the result checked before it is opened, made, renamed or deleted. An opened container carries
 * that path, and file reads and writes build on it without checking the folder again. The save
 * folder and the file system query are state shared by all calls. SaveContainerEnum walks the same
 * folder and yields names that pass the same vetting.
 */
#include "SaveStorage.h"

#include "SlDir.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "Utf16Text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// An open walk over the save folder. SaveContainerEnum owns it, and Restart closes the handle
// before deleting it.
struct SaveSearch
{
    DIR* dir;
};

namespace
{
constexpr const char* kSaveSubFolder = "Saves\\";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char16_t kForbidden[] = u"/\\:*?\"<>|";

// Empty until it is set or first asked for. Container names are appended to it directly, so it has
// to end in a separator.
char gSaveFolder[SL_PATH_SIZE];

int IsForbiddenUnit(char16_t u)
{
    // Refuses the control characters: those below space, DEL, and the block from 0x80 to 0x9F.
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
        return 1;
    for (const char16_t* f = kForbidden; *f; ++f)
    {
        if (u == *f)
            return 1;
    }
    return 0;
}

struct CodeRange
{
    uint32_t first, last;
};

// Invisible characters that join, hide or turn text around: two names that look alike must not be
// two profiles.
constexpr CodeRange kFormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},
    {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

constexpr CodeRange kBlanks[] = {
    {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A},
    {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

template <size_t N> int InRanges(uint32_t cp, const CodeRange (&ranges)[N])
{
    for (const CodeRange& r : ranges)
    {
        if (cp >= r.first && cp <= r.last)
            return 1;
    }
    return 0;
}

// The code point at name[*i], a surrogate pair read as one; *i moves past it.
uint32_t NextCodePoint(const char16_t* name, size_t* i)
{
    uint32_t cp = name[(*i)++];
    // At the end of the string name[*i] is the terminator, which is no low surrogate, so a lone
    // high surrogate is returned as it is and the scan stays inside the string. D834 DD73 gives
    // 0x10000 + 0xD000 + 0x173 = 0x1D173, which is in the table above.
    if (cp >= 0xD800 && cp <= 0xDBFF && name[*i] >= 0xDC00 && name[*i] <= 0xDFFF)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (name[(*i)++] - 0xDC00);
    return cp;
}

int HasFormatCharacter(const char16_t* name)
{
    for (size_t i = 0; name[i];)
    {
        if (InRanges(NextCodePoint(name, &i), kFormatCharacters))
            return 1;
    }
    return 0;
}

int IsEdgeUnit(char16_t u)
{
    // Refusing a full stop at either end also rules out "." and "..", which would name the save
    // folder itself and its parent.
    return u == u'.' || InRanges(u, kBlanks);
}

// The host path of a data path without its trailing '/', so that a link is seen as the link.
int HostPath(const char* path, char* host)
{
    if (SlPathToHost(path, host, SL_HOST_PATH_SIZE) != 0)
        return -1;
    // With a trailing '/', lstat would follow a link instead of describing it. The length test
    // leaves a bare "/" as it is.
    if (strlen(host) > 1)
        SlStrTrimChar(host, '/');
    return 0;
}

// Links count as a match so that CheckFolder gets to see and refuse them. Skipping them here would
// let a link named "Bob" pass unnoticed when "bob" is asked for.
int IsFolderOrLink(DIR* dir, const char* entry)
{
    struct stat info;
    return fstatat(dirfd(dir), entry, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode));
}

// The spelling on disk of the container that name is, names that differ only in case being one
// container: name's own folder when it exists, else a folder of that name in other letter cases; name
// itself when there is neither.
void OnDiskName(const char16_t* name, char16_t* out)
{
    // Filled first, so that out is usable even when the save folder cannot be opened or has no
    // match.
    Utf16Copy(out, name, kSaveNameSize);
    char host[SL_HOST_PATH_SIZE];
    DIR* dir = HostPath(SaveGetFolder(), host) == 0 ? opendir(host) : nullptr;
    if (!dir)
        return;
    char16_t entryName[kSaveNameSize];
    while (const dirent* entry = readdir(dir))
    {
        if (Utf16FromUtf8(entryName, kSaveNameSize, entry->d_name) != 0 ||
            !Utf16EqualNoCase(entryName, name) || !IsFolderOrLink(dir, entry->d_name))
            continue;
        Utf16Copy(out, entryName, kSaveNameSize);
        // An exact match ends the search. Without one the scan runs on, and of several folders
        // differing in case the last one listed is used.
        if (Utf16Compare(entryName, name) == 0)
            break;
    }
    closedir(dir);
}

int BuildFolder(const char16_t* name, char* out, char16_t* onDisk)
{
    char utf8[SL_PATH_SIZE];
    if (!SaveNameIsSafe(name))
    {
        SlLog(SL_LOG_WARNING, "SaveContainer: refusing an unsafe profile name\n");
        return -1;
    }
    OnDiskName(name, onDisk);
    // The closing backslash lets SaveFilePath append a file name directly.
    if (Utf16ToUtf8(utf8, sizeof(utf8), onDisk) != 0 || SlStrCopy(out, SaveGetFolder(), SL_PATH_SIZE) != 0 ||
        SlStrAppend(out, utf8, SL_PATH_SIZE) != 0 || SlStrAppend(out, "\\", SL_PATH_SIZE) != 0)
    {
        SlLog(SL_LOG_WARNING, "SaveContainer: path too long for %s\n", utf8);
        return -1;
    }
    return 0;
}

// The folder resolves to a child of the save folder, with no link on the way.
int LiesInSaveFolder(const char* host)
{
    char saveHost[SL_HOST_PATH_SIZE];
    char base[PATH_MAX];
    char resolved[PATH_MAX];
    if (HostPath(SaveGetFolder(), saveHost) != 0 || !realpath(saveHost, base) || !realpath(host, resolved))
        return 0;
    // Comparing the prefix alone would let a neighbour through. With base /g/Saves, /g/Saves/Bob
    // passes, while /g/Saves2/Bob fails on the '/' test and /g/Saves/a/b on the search for a
    // further one.
    size_t length = strlen(base);
    return strncmp(resolved, base, length) == 0 && resolved[length] == '/' &&
           !strchr(resolved + length + 1, '/');
}

// 1 for a container folder, 0 when there is none, -1 for something there that must not be used.
int CheckFolder(const char* folder)
{
    char host[SL_HOST_PATH_SIZE];
    if (HostPath(folder, host) != 0)
        return -1;
    struct stat info;
    if (lstat(host, &info) != 0)
        return errno == ENOENT ? 0 : -1;
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) || !LiesInSaveFolder(host))
    {
        SlLog(SL_LOG_WARNING, "SaveContainer: %s is not a save folder\n", folder);
        return -1;
    }
    return 1;
}

// 1 with the container's folder in out and its own name in onDisk, 0 when there is none, -1 for a name
// or a folder that must not be used.
int FolderOf(const char16_t* name, char* out, char16_t* onDisk)
{
    if (BuildFolder(name, out, onDisk) != 0)
        return -1;
    return CheckFolder(out);
}

// The caller owns the result and gives it back through SaveContainerClose; null when memory runs
// out.
SaveContainer* NewContainer(const char* folder, const char16_t* name)
{
    SaveContainer* container = new (std::nothrow) SaveContainer;
    if (!container)
        return nullptr;
    SlStrCopy(container->mFolder, folder, sizeof(container->mFolder));
    Utf16Copy(container->mName, name, kSaveNameSize);
    return container;
}

// Flushing a file does not flush the folder entry that names it, so the folder is synced on its
// own.
int SyncFolderOf(const char* hostFile)
{
    char folder[SL_HOST_PATH_SIZE];
    SlStrCopy(folder, hostFile, sizeof(folder));
    char* slash = strrchr(folder, '/');
    if (!slash)
        return 0;
    *slash = 0;
    // For a file directly under the root, cutting at the slash leaves nothing, and "/" is opened
    // instead.
    int fd = open(folder[0] ? folder : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int result = fsync(fd);
    close(fd);
    return result;
}
} // namespace

int SaveSetFolder(const char* folder)
{
    // A refused folder leaves the earlier setting in place.
    if (!folder || strlen(folder) >= sizeof(gSaveFolder))
    {
        SlLog(SL_LOG_GENERAL, "SaveSetFolder: folder name too long\n");
        return -1;
    }
    SlStrCopy(gSaveFolder, folder, sizeof(gSaveFolder));
    return 0;
}

const char* SaveGetFolder()
{
    // Worked out on first use. A failure clears the buffer again, so the next call makes a new
    // attempt.
    if (!gSaveFolder[0] && SlExePath(gSaveFolder, kSaveSubFolder) == nullptr)
        gSaveFolder[0] = 0;
    return gSaveFolder;
}

int SaveNameIsSafe(const char16_t* name)
{
    // Turning away empty names here also keeps name[length - 1] below inside the string.
    if (!name || !name[0])
        return 0;
    size_t length = Utf16Length(name);
    if (length >= kSaveNameSize)
        return 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (IsForbiddenUnit(name[i]))
            return 0;
    }
    if (IsEdgeUnit(name[0]) || IsEdgeUnit(name[length - 1]) || HasFormatCharacter(name))
        return 0;
    char utf8[SL_PATH_SIZE];
    // A trial conversion, since the folder is named in UTF-8: a name that cannot be converted is
    // refused before a path is built from it.
    return Utf16ToUtf8(utf8, sizeof(utf8), name) == 0;
}

int SaveContainerExists(int, const char16_t* name)
{
    char folder[SL_PATH_SIZE];
    char16_t onDisk[kSaveNameSize];
    if (!name || !name[0])
        return 0;
    // A refused name or folder also gives 0, so 0 does not promise that SaveContainerCreate will
    // succeed.
    return FolderOf(name, folder, onDisk) == 1;
}

SaveContainer* SaveContainerOpen(int, const char16_t* name)
{
    char folder[SL_PATH_SIZE];
    char16_t onDisk[kSaveNameSize];
    if (FolderOf(name, folder, onDisk) != 1)
        return nullptr;
    // The container takes the spelling on disk: opening "bob" where the folder is "Bob" names it
    // "Bob".
    return NewContainer(folder, onDisk);
}

SaveContainer* SaveContainerCreate(int, const char16_t* name)
{
    char folder[SL_PATH_SIZE];
    char16_t onDisk[kSaveNameSize];
    // Goes on only when nothing is there: an existing container, in whatever letter case, and a
    // refused name both end here.
    if (FolderOf(name, folder, onDisk) != 0)
        return nullptr;
    // On a first save the parent folder may not exist yet, and a folder can only be made inside an
    // existing one.
    SlDirCreateTree(SaveGetFolder());
    if (SlDirCreate(folder) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SaveContainerCreate: cannot make %s (%s)\n", folder, strerror(errno));
        return nullptr;
    }
    return NewContainer(folder, onDisk);
}

void SaveContainerClose(SaveContainer* container)
{
    delete container;
}

int SaveContainerRename(int, const char16_t* from, const char16_t* to)
{
    char folder[SL_PATH_SIZE];
    char16_t onDisk[kSaveNameSize];
    char utf8[SL_PATH_SIZE];
    char fromHost[SL_HOST_PATH_SIZE];
    char toHost[SL_HOST_PATH_SIZE];
    // The new name's host path is built by hand: resolving it would find the old folder in its other case.
    if (FolderOf(from, folder, onDisk) != 1 || !SaveNameIsSafe(to) ||
        Utf16ToUtf8(utf8, sizeof(utf8), to) != 0 || HostPath(folder, fromHost) != 0 ||
        HostPath(SaveGetFolder(), toHost) != 0 || SlStrAppend(toHost, "/", sizeof(toHost)) != 0 ||
        SlStrAppend(toHost, utf8, sizeof(toHost)) != 0)
        return -1;
    // Equal paths mean the spelling is already right. Otherwise rename fails if the target is a
    // folder with files in it, so another filled profile is not replaced.
    if (strcmp(fromHost, toHost) != 0 && rename(fromHost, toHost) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SaveContainerRename: cannot rename %s (%s)\n", folder, strerror(errno));
        return -1;
    }
    return 0;
}

int SaveContainerDelete(int, const char16_t* name)
{
    char folder[SL_PATH_SIZE];
    char16_t onDisk[kSaveNameSize];
    if (FolderOf(name, folder, onDisk) != 1)
        return -1;
    // The files go first because a folder has to be empty to be removed. A failure can leave the
    // container with part of its files gone.
    if (SlDirDeleteFiles(folder) != 0 || SlDirRemove(folder) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SaveContainerDelete: could not delete %s\n", folder);
        return -1;
    }
    return 0;
}

namespace
{
// Not null at any time, as SaveSetFileSystemQuery puts statvfs back when given null;
// QueryFileSystem calls it unchecked.
SaveFileSystemQuery gQuery = statvfs;

// The file system of the save folder (of the program folder while the save folder is not made yet), with
// no room at all when it takes no writes: a read-only "Saves" has nothing free for a profile.
int QueryFileSystem(struct statvfs* info)
{
    char host[SL_HOST_PATH_SIZE];
    int found = HostPath(SaveGetFolder(), host) == 0 && gQuery(host, info) == 0;
    if (!found)
        found = HostPath(SlProgramFolder(), host) == 0 && gQuery(host, info) == 0;
    if (!found)
    {
        SlLog(SL_LOG_WARNING, "SaveFreeSpace: cannot read the free space of %s\n", SaveGetFolder());
        return -1;
    }
    if (info->f_flag & ST_RDONLY)
        info->f_bavail = 0;
    return 0;
}

unsigned long long BlockSize(const struct statvfs& info)
{
    // f_bavail counts in f_frsize units, with f_bsize used when that is 0. The final 1 keeps
    // SaveBlocksToFree from dividing by zero.
    return info.f_frsize ? info.f_frsize : info.f_bsize ? info.f_bsize : 1;
}
} // namespace

void SaveSetFileSystemQuery(SaveFileSystemQuery query)
{
    gQuery = query ? query : statvfs;
}

int SaveFreeSpace(int)
{
    struct statvfs info;
    if (QueryFileSystem(&info) != 0)
        return 0;
    // Widened before multiplying, since a large disk's byte count does not fit 32 bits. Beyond the
    // limit the cap is reported, so that the result fits an int.
    unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * BlockSize(info);
    return bytes > kSaveFreeSpaceLimit ? kSaveFreeSpaceCap : static_cast<int>(bytes);
}

int SaveBlocksToFree(int, int bytes)
{
    struct statvfs info;
    // Unlike SaveFreeSpace, where 0 means a full disk, 0 here means nothing has to be freed, so an
    // unreadable file system asks the player for no space.
    if (QueryFileSystem(&info) != 0)
        return 0;
    unsigned long long block = BlockSize(info);
    // The file's blocks and one for the folder that holds it.
    unsigned long long needed =
        (static_cast<unsigned long long>(bytes > 0 ? bytes : 0) + block - 1) / block + 1;
    unsigned long long free = info.f_bavail;
    // A 2628-byte file in blocks of 1024 needs 3 + 1 = 4; with 1 free, 3 are missing. Comparing
    // first keeps the unsigned subtraction from wrapping.
    return free >= needed ? 0 : static_cast<int>(needed - free);
}

int SaveFilePath(const SaveContainer* container, const char* file, char* out, size_t size)
{
    if (!container || !file || SlStrCopy(out, container->mFolder, size) != 0 ||
        SlStrAppend(out, file, size) != 0)
    {
        // Leaves an empty string rather than a cut path that could name some other file; with size
        // 0 there is no room even for that.
        if (size > 0)
            out[0] = 0;
        return -1;
    }
    return 0;
}

int SaveReadFile(const SaveContainer* container, const char* file, void* data, int size)
{
    char path[SL_PATH_SIZE];
    if (SaveFilePath(container, file, path, sizeof(path)) != 0)
        return -1;
    // A missing file is an ordinary outcome here, so error reports are off for the open alone.
    // They must be on again before the early return.
    SlFileErrorSetActive(0);
    int fd = SlFileOpen(path, SL_FILE_READ);
    SlFileErrorSetActive(1);
    if (fd < 0)
        return -1;
    int length = SlFileLength(fd);
    // Stays -1 unless the length matches and the read is complete; each outcome then passes
    // through the close below.
    int result = -1;
    if (length != size)
        SlLog(SL_LOG_WARNING, "SaveReadFile: %s has %i bytes, not %i\n", path, length, size);
    else if (SlFileRead(fd, data, size) != size)
        SlLog(SL_LOG_WARNING, "SaveReadFile: cannot read %s\n", path);
    else
        result = 0;
    SlFileClose(fd);
    return result;
}

int SaveWriteFile(const SaveContainer* container, const char* file, const void* data, int size)
{
    char path[SL_PATH_SIZE];
    char host[SL_HOST_PATH_SIZE];
    char temporary[SL_HOST_PATH_SIZE];
    // The temporary file sits beside its target, because a rename can only replace a file within
    // one file system.
    if (SaveFilePath(container, file, path, sizeof(path)) != 0 || HostPath(path, host) != 0 ||
        SlStrCopy(temporary, host, sizeof(temporary)) != 0 ||
        SlStrAppend(temporary, kTemporarySuffix, sizeof(temporary)) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SaveWriteFile: path too long for %s\n", file ? file : "(null)");
        return -1;
    }
    if (SlFileReplaceHost(host, temporary, data, size, 0644, "SaveWriteFile") != 0)
        return -1;
    // The result is ignored: the new file is already in place, so a folder that cannot be flushed
    // does not make the save a failure.
    SyncFolderOf(host);
    return 0;
}

SaveContainerEnum::SaveContainerEnum() : mNames(nullptr), mCapacity(0), mCount(0), mSearch(nullptr)
{
    mCurrent[0] = 0;
}

SaveContainerEnum::~SaveContainerEnum()
{
    Restart();
    delete[] mNames;
}

// Ends a walk early or after its last entry, and does no harm when none is open. The following
// Next starts from the beginning.
void SaveContainerEnum::Restart()
{
    if (mSearch)
    {
        closedir(mSearch->dir);
        delete mSearch;
        mSearch = nullptr;
    }
    mCurrent[0] = 0;
}

// Returns 1 with the name in mCurrent, or 0 at the end or on failure. The folder stays open
// between calls, and a call after the end starts a new walk.
int SaveContainerEnum::Next()
{
    if (!mSearch)
    {
        char host[SL_HOST_PATH_SIZE];
        DIR* dir = HostPath(SaveGetFolder(), host) == 0 ? opendir(host) : nullptr;
        if (!dir)
            return 0;
        mSearch = new (std::nothrow) SaveSearch{dir};
        if (!mSearch)
        {
            closedir(dir);
            return 0;
        }
    }
    while (const dirent* entry = readdir(mSearch->dir))
    {
        struct stat info;
        // Not following links makes a link fail the folder test, so names that CheckFolder would
        // refuse as links are not listed.
        if (fstatat(dirfd(mSearch->dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode))
            continue;
        // SaveNameIsSafe would refuse both entries as well; testing them here keeps them out of
        // the log.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (Utf16FromUtf8(mCurrent, kSaveNameSize, entry->d_name) == 0 && SaveNameIsSafe(mCurrent))
            return 1;
        SlLog(SL_LOG_VERBOSE, "SaveContainerEnum: skipping folder %s\n", entry->d_name);
    }
    Restart();
    return 0;
}

// Takes the first max names in the order the folder lists them, then returns those sorted. With
// more folders than max, the ones left out are not necessarily last in the alphabet.
int SaveContainerEnum::Collect(int max)
{
    Restart();
    mCount = 0;
    if (max <= 0)
        return 0;
    if (mCapacity < max)
    {
        // Allocated before the old array is freed, so a failure leaves mNames and mCapacity in
        // agreement. Nothing is copied, as mCount is already 0.
        char16_t(*names)[kSaveNameSize] = new (std::nothrow) char16_t[max][kSaveNameSize];
        if (!names)
            return 0;
        delete[] mNames;
        mNames = names;
        mCapacity = max;
    }
    while (mCount < max && Next())
    {
        int at = mCount++;
        // Insertion sort as names arrive: with "a" and "c" held, "b" moves "c" up to index 2 and
        // takes index 1.
        for (; at > 0 && Utf16Compare(mNames[at - 1], mCurrent) > 0; --at)
            Utf16Copy(mNames[at], mNames[at - 1], kSaveNameSize);
        Utf16Copy(mNames[at], mCurrent, kSaveNameSize);
    }
    // Needed when the loop stops at max, since the walk would otherwise stay open and a later Next
    // would go on from its middle.
    Restart();
    return mCount;
}

const char16_t* SaveContainerEnum::GetName(int index) const
{
    if (index < 0 || index >= mCount)
        return nullptr;
    // Points into the array, so it is valid until the next Collect or the end of this object.
    return mNames[index];
}
