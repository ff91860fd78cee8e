// Virtual drives: "~X:\rest" names a file inside the folder or the ZIP archive mounted as drive X.
// Any other path goes straight to the plain files. Archive entries are read only, and only stored
// (uncompressed) entries can be read: a compressed entry opens, with its size, but reads 0 bytes.
#pragma once

#include "SlSystem.h"

// Set in every virtual handle; a handle without it is a plain descriptor.
constexpr int SL_VFS_HANDLE_FLAG = 0x4000000;
constexpr int SL_VFS_SLOT_COUNT = 32;
constexpr int SL_VFS_DRIVE_COUNT = 26;
constexpr int SL_VFS_ROOT_SIZE = SL_PATH_SIZE + 1;

enum SlVfsKind
{
    SL_VFS_FOLDER = 0,
    SL_VFS_ARCHIVE = 1,
};

struct SlVfsEntry
{
    char* name; // into the drive's name area; '/' turned into '\'
    int size;   // uncompressed
    int localHeaderOffset;
};

struct SlVfsDrive
{
    int kind;
    int count;   // archive: entries in the table
    int archive; // archive: plain handle of the open archive
    int archiveLength;
    char root[SL_VFS_ROOT_SIZE]; // folder with its trailing separator, or the archive's path
    unsigned char driveIndex;    // letter - 'A'
    SlVfsEntry* entries;         // archive: the entry table followed by the names; NULL for folders
};

struct SlVfsSlot
{
    SlVfsDrive* drive; // NULL: free
    int dataOffset;    // archive: where the entry's data starts
    int size;          // archive: entry size
    int handle;        // folder: plain handle of the file; archive: entry index
    int method;        // archive: compression method from the local header
};

// Frees every entry of the open-file table (closing what folder handles are left).
void SlVfsInit();
// A letter already mounted is unmounted first. NULL for a bad letter or a folder name too long.
SlVfsDrive* SlVfsMountFolder(char letter, const char* folder);
// NULL when the archive cannot be read or its directory is damaged; the letter is then unmounted.
SlVfsDrive* SlVfsMountArchive(char letter, const char* zipPath);
// Closes the files still open on the drive, then forgets the letter and frees the drive.
void SlVfsUnmount(SlVfsDrive* drive);
SlVfsDrive* SlVfsGetDrive(char letter);

// A handle, or -1. Folder drives refuse names with a ".." component; archive entries ignore mode.
int SlVfsOpen(const char* path, int mode);
// Opens the entry called name (any case, '\' or '/') of an archive drive: a virtual handle or -1.
int SlVfsOpenEntry(const char* name, SlVfsDrive* drive);
// Reads the whole entry of open-file slot index into buffer (its size in bytes): the bytes read, 0 when
// compressed.
int SlVfsReadEntry(int index, void* buffer);
// Reads the archive's directory into the drive; 0, or -1 with the archive closed.
int SlVfsReadDirectory(SlVfsDrive* drive, const char* zipPath);

// Reads the whole file behind handle into buffer (SlVfsSize bytes): the bytes read.
int SlVfsRead(int handle, void* buffer);
int SlVfsSize(int handle);
// Plain and folder handles only.
int SlVfsSeek(int handle, int position);
void SlVfsClose(int handle);
// *out = the whole file in one SlMalloc block (a zero after it when addZero is set); the block size, or -1
// with *out NULL. A compressed archive entry cannot be loaded.
int SlVfsLoad(void** out, const char* path, int addZero);
