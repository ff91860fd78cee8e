/*
 * Opens, reads and closes files by path, sending "~X:" paths through a table of mounted drives and
 * other paths to the plain file functions. An open virtual file occupies a slot in gSlots, and its
 * handle is the slot index with SL_VFS_HANDLE_FLAG set, which tells the handle functions which
 * route to take. A folder slot owns a plain file handle, while archive slots share the one archive
 * handle of their drive. A drive enters gDrives only once it is usable, and unmounting releases
 * its slots before the drive itself.
 */
#include "SlVfs.h"

#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlZip.h"

#include <climits>
#include <cstring>

namespace
{

SlVfsDrive* gDrives[SL_VFS_DRIVE_COUNT];
SlVfsSlot gSlots[SL_VFS_SLOT_COUNT];

int DriveIndex(char letter)
{
    char upper = (letter >= 'a' && letter <= 'z') ? (char)(letter - 'a' + 'A') : letter;
    if (upper < 'A' || upper > 'Z')
        return -1;
    return upper - 'A';
}

// Maps a virtual handle to its open slot: 0x4000003 is slot 3. Null for a plain or negative
// handle, an index past the table, or a slot that is free.
SlVfsSlot* SlotOf(int handle)
{
    if (handle < 0 || !(handle & SL_VFS_HANDLE_FLAG))
        return nullptr;
    int index = handle & ~SL_VFS_HANDLE_FLAG;
    if (index >= SL_VFS_SLOT_COUNT || !gSlots[index].drive)
        return nullptr;
    return &gSlots[index];
}

int FreeSlot()
{
    for (int i = 0; i < SL_VFS_SLOT_COUNT; i++)
    {
        if (!gSlots[i].drive)
            return i;
    }
    return -1;
}

// Only a folder slot owns its handle; in an archive slot the field is an entry index, and closing
// that would hit an unrelated file. Zeroing clears drive, which marks the slot free.
void ReleaseSlot(SlVfsSlot* slot)
{
    if (slot->drive->kind == SL_VFS_FOLDER)
        SlFileClose(slot->handle);
    memset(slot, 0, sizeof(*slot));
}

// Builds a drive but leaves entering it in gDrives to the mount functions. Letter, name and memory
// are checked before the old mount is dropped, so a failure here leaves the old drive in place.
SlVfsDrive* NewDrive(char letter, int kind, const char* root)
{
    int index = DriveIndex(letter);
    if (index < 0 || !root)
        return nullptr;
    SlVfsDrive* drive = static_cast<SlVfsDrive*>(SlMalloc(sizeof(SlVfsDrive)));
    if (!drive)
        return nullptr;
    memset(drive, 0, sizeof(*drive));
    drive->kind = kind;
    drive->archive = -1;
    drive->driveIndex = (unsigned char)index;
    size_t length = strlen(root);
    int fits = SlStrCopy(drive->root, root, sizeof(drive->root)) == 0;
    // OpenInFolder appends names directly to root, so a folder gets a trailing separator unless it
    // has one or is empty.
    if (fits && kind == SL_VFS_FOLDER && length > 0 && root[length - 1] != '\\' && root[length - 1] != '/')
        fits = SlStrAppendChar(drive->root, '\\', sizeof(drive->root)) == 0;
    if (!fits)
    {
        SlLog(SL_LOG_GENERAL, "SlVfsMount: name too long: %.200s\n", root);
        SlFree(drive);
        return nullptr;
    }
    if (gDrives[index])
        SlVfsUnmount(gDrives[index]);
    return drive;
}

// Compares whole components, split at either separator: "a\..\b" is caught, while "a..b" and "..."
// pass.
int HasDotDot(const char* name)
{
    while (*name)
    {
        size_t length = strcspn(name, "\\/");
        if (length == 2 && name[0] == '.' && name[1] == '.')
            return 1;
        name += length;
        name += strspn(name, "\\/");
    }
    return 0;
}

// Ignores ASCII case and the kind of separator. Both strings must end together, so a prefix is no
// match.
int EntryNameEquals(const char* entry, const char* name)
{
    for (;; entry++, name++)
    {
        char a = *entry == '/' ? '\\' : SlStrLowerAscii(*entry);
        char b = *name == '/' ? '\\' : SlStrLowerAscii(*name);
        if (a != b)
            return 0;
        if (a == 0)
            return 1;
    }
}

int TakeSlot(SlVfsDrive* drive, int handle)
{
    int index = FreeSlot();
    if (index < 0)
    {
        SlLog(SL_LOG_GENERAL, "SlVfsOpen: all %i virtual files are open\n", SL_VFS_SLOT_COUNT);
        return -1;
    }
    memset(&gSlots[index], 0, sizeof(SlVfsSlot));
    gSlots[index].drive = drive;
    gSlots[index].handle = handle;
    return index;
}

int OpenInFolder(SlVfsDrive* drive, const char* rest, int mode)
{
    if (HasDotDot(rest))
    {
        SlLog(SL_LOG_GENERAL, "SlVfsOpen: \"..\" is not allowed in %.200s\n", rest);
        return -1;
    }
    char path[SL_HOST_PATH_SIZE];
    SlStrCopy(path, drive->root, sizeof(path));
    if (SlStrAppend(path, rest, sizeof(path)) != 0)
        return -1;
    int file = SlFileOpen(path, mode);
    if (file < 0)
        return -1;
    int index = TakeSlot(drive, file);
    // Without a slot nothing would hold this descriptor any more, so it is closed here.
    if (index < 0)
    {
        SlFileClose(file);
        return -1;
    }
    return index | SL_VFS_HANDLE_FLAG;
}

// A short read counts as a failure, so the callers never parse a partly filled buffer.
int ReadExactly(int file, int position, void* buffer, int n)
{
    if (SlFileSeek(file, position) != position)
        return -1;
    return SlFileRead(file, buffer, n) == n ? 0 : -1;
}

int ReadArchive(SlVfsDrive* drive, int length)
{
    unsigned char tail[SL_ZIP_TAIL_SIZE];
    // A short archive is read whole. The 22-byte end record has to start within this tail, which
    // leaves room for an archive comment of at most 1002 bytes after it.
    int tailSize = length < SL_ZIP_TAIL_SIZE ? length : SL_ZIP_TAIL_SIZE;
    SlZipEnd end;
    if (ReadExactly(drive->archive, length - tailSize, tail, tailSize) != 0 ||
        SlZipFindEnd(tail, tailSize, length, &end) != 0)
        return -1;
    // An empty archive has a directory of 0 bytes; asking for at least 1 keeps a null result
    // meaning no memory.
    unsigned char* directory =
        static_cast<unsigned char*>(SlMalloc(end.directorySize > 0 ? end.directorySize : 1));
    if (!directory)
        return -1;
    int result = ReadExactly(drive->archive, end.directoryOffset, directory, end.directorySize);
    if (result == 0)
        result = SlZipReadDirectory(directory, &end, &drive->entries, &drive->count);
    SlFree(directory);
    return result;
}

} // namespace

void SlVfsInit()
{
    for (SlVfsSlot& slot : gSlots)
    {
        if (slot.drive)
            ReleaseSlot(&slot);
    }
}

SlVfsDrive* SlVfsMountFolder(char letter, const char* folder)
{
    SlVfsDrive* drive = NewDrive(letter, SL_VFS_FOLDER, folder);
    if (drive)
        gDrives[drive->driveIndex] = drive;
    return drive;
}

SlVfsDrive* SlVfsMountArchive(char letter, const char* zipPath)
{
    SlVfsDrive* drive = NewDrive(letter, SL_VFS_ARCHIVE, zipPath);
    if (!drive)
        return nullptr;
    // A failed read has already closed the archive, so only the drive block is left to free.
    if (SlVfsReadDirectory(drive, zipPath) != 0)
    {
        SlFree(drive);
        return nullptr;
    }
    gDrives[drive->driveIndex] = drive;
    return drive;
}

void SlVfsUnmount(SlVfsDrive* drive)
{
    if (!drive || drive->driveIndex >= SL_VFS_DRIVE_COUNT || gDrives[drive->driveIndex] != drive)
        return;
    // Slots go first: ReleaseSlot reads the kind through slot.drive, and a slot left behind would
    // point at freed memory.
    for (SlVfsSlot& slot : gSlots)
    {
        if (slot.drive == drive)
            ReleaseSlot(&slot);
    }
    if (drive->kind == SL_VFS_ARCHIVE)
    {
        SlFileClose(drive->archive);
        SlFree(drive->entries);
    }
    gDrives[drive->driveIndex] = nullptr;
    SlFree(drive);
}

SlVfsDrive* SlVfsGetDrive(char letter)
{
    int index = DriveIndex(letter);
    return index < 0 ? nullptr : gDrives[index];
}

int SlVfsOpen(const char* path, int mode)
{
    if (!path)
        return -1;
    // The order of the tests keeps a short path from being read past its terminator: "~" alone
    // stops at path[1].
    if (path[0] != '~' || path[1] == 0 || path[2] != ':')
        return SlFileOpen(path, mode);
    SlVfsDrive* drive = SlVfsGetDrive(path[1]);
    if (!drive)
        return -1;
    const char* rest = path + 3;
    rest += strspn(rest, "\\");
    if (drive->kind == SL_VFS_FOLDER)
        return OpenInFolder(drive, rest, mode);
    return SlVfsOpenEntry(rest, drive);
}

int SlVfsOpenEntry(const char* name, SlVfsDrive* drive)
{
    if (!drive || drive->kind != SL_VFS_ARCHIVE)
        return -1;
    int entry = -1;
    // When several entries match, the first one in the table wins.
    for (int i = 0; i < drive->count && entry < 0; i++)
    {
        if (EntryNameEquals(drive->entries[i].name, name))
            entry = i;
    }
    if (entry < 0)
        return -1;
    int index = TakeSlot(drive, entry);
    if (index < 0)
        return -1;
    SlVfsSlot& slot = gSlots[index];
    const SlVfsEntry& info = drive->entries[entry];
    unsigned char header[SL_ZIP_LOCAL_SIZE];
    // The data offset depends on lengths held in the local header, so that header is read at open
    // time. If it is bad, the slot just taken is given back.
    if (ReadExactly(drive->archive, info.localHeaderOffset, header, sizeof(header)) != 0 ||
        SlZipLocalData(header, &info, drive->archiveLength, &slot.method, &slot.dataOffset) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlVfsOpenEntry: damaged entry %.200s in %.200s\n", info.name, drive->root);
        memset(&slot, 0, sizeof(slot));
        return -1;
    }
    slot.size = info.size;
    return index | SL_VFS_HANDLE_FLAG;
}

int SlVfsReadEntry(int index, void* buffer)
{
    if (index < 0 || index >= SL_VFS_SLOT_COUNT)
        return 0;
    const SlVfsSlot& slot = gSlots[index];
    if (!slot.drive || slot.drive->kind != SL_VFS_ARCHIVE || slot.method != 0)
        return 0;
    // All slots of the drive move the same file position, so each read has to seek first.
    if (SlFileSeek(slot.drive->archive, slot.dataOffset) != slot.dataOffset)
        return 0;
    int got = SlFileRead(slot.drive->archive, buffer, slot.size);
    return got < 0 ? 0 : got;
}

int SlVfsReadDirectory(SlVfsDrive* drive, const char* zipPath)
{
    drive->archive = SlFileOpen(zipPath, SL_FILE_READ);
    if (drive->archive < 0)
        return -1;
    int length = SlFileLength(drive->archive);
    drive->archiveLength = length;
    if (length < 0 || ReadArchive(drive, length) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlVfsReadDirectory: %.200s is not a usable ZIP archive\n", zipPath);
        SlFileClose(drive->archive);
        drive->archive = -1;
        return -1;
    }
    return 0;
}

int SlVfsRead(int handle, void* buffer)
{
    if (handle < 0)
        return 0;
    if (!(handle & SL_VFS_HANDLE_FLAG))
        return SlFileReadAll(handle, buffer);
    SlVfsSlot* slot = SlotOf(handle);
    if (!slot)
        return 0;
    if (slot->drive->kind == SL_VFS_FOLDER)
        return SlFileReadAll(slot->handle, buffer);
    return SlVfsReadEntry(handle & ~SL_VFS_HANDLE_FLAG, buffer);
}

int SlVfsSize(int handle)
{
    if (handle < 0)
        return -1;
    if (!(handle & SL_VFS_HANDLE_FLAG))
        return SlFileLength(handle);
    SlVfsSlot* slot = SlotOf(handle);
    if (!slot)
        return -1;
    return slot->drive->kind == SL_VFS_FOLDER ? SlFileLength(slot->handle) : slot->size;
}

int SlVfsSeek(int handle, int position)
{
    if (handle < 0)
        return -1;
    if (!(handle & SL_VFS_HANDLE_FLAG))
        return SlFileSeek(handle, position);
    SlVfsSlot* slot = SlotOf(handle);
    // Archive entries are read whole from their start, so they have no position to move.
    if (!slot || slot->drive->kind != SL_VFS_FOLDER)
        return -1;
    return SlFileSeek(slot->handle, position);
}

void SlVfsClose(int handle)
{
    if (handle < 0)
        return;
    if (!(handle & SL_VFS_HANDLE_FLAG))
    {
        SlFileClose(handle);
        return;
    }
    SlVfsSlot* slot = SlotOf(handle);
    if (slot)
        ReleaseSlot(slot);
}

int SlVfsLoad(void** out, const char* path, int addZero)
{
    *out = nullptr;
    int handle = SlVfsOpen(path, SL_FILE_READ);
    if (handle < 0)
        return -1;
    SlVfsSlot* slot = SlotOf(handle);
    int size = SlVfsSize(handle);
    int extra = addZero ? 1 : 0;
    // INT_MAX is refused because size + extra must fit the int result. A compressed entry reports
    // its full size but reads nothing, so it is turned away before any memory is taken.
    if (size < 0 || size == INT_MAX || (slot && slot->drive->kind == SL_VFS_ARCHIVE && slot->method != 0))
    {
        SlLog(SL_LOG_GENERAL, "SlVfsLoad: cannot load %.200s\n", path);
        SlVfsClose(handle);
        return -1;
    }
    char* block = static_cast<char*>(SlMalloc((size_t)size + extra > 0 ? (size_t)size + extra : 1));
    // size is at least 0 here, so the -1 for a failed allocation always ends in the mismatch
    // branch below.
    int got = block ? SlVfsRead(handle, block) : -1;
    SlVfsClose(handle);
    if (got != size)
    {
        SlLog(SL_LOG_GENERAL, "SlVfsLoad: short read of %.200s\n", path);
        SlFree(block);
        return -1;
    }
    if (addZero)
        block[size] = 0;
    *out = block;
    return size + extra;
}
