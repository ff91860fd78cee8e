// Save storage: one folder ("container") per profile name under the save folder, their enumeration,
// whole-file reads and replacing writes inside them, and the free space of the drive.
#pragma once

#include "SlSystem.h"

#include <cstddef>

struct statvfs;

// UTF-16 units of a container name, terminator included.
constexpr int kSaveNameSize = 64;
// More free bytes than this are reported as kSaveFreeSpaceCap.
constexpr int kSaveFreeSpaceLimit = 50000;
constexpr int kSaveFreeSpaceCap = 50001;

// The folder of the containers, with its trailing separator (Game::Init passes its save path). Until it is
// set: the program folder + "Saves\". 0, or -1 (folder unchanged) when it does not fit.
int SaveSetFolder(const char* folder);
const char* SaveGetFolder();

// 1 when name can be a folder name: 1 to 63 units of valid UTF-16, without control characters, invisible
// format characters (such as U+200B, U+202E, U+FEFF) or any of / \ : * ? " < > |, and neither beginning
// nor ending with a blank or a dot.
int SaveNameIsSafe(const char16_t* name);

struct SaveContainer
{
    // The save folder + the name in UTF-8 + "\".
    char mFolder[SL_PATH_SIZE];
    // The container's own name, as its folder spells it.
    char16_t mName[kSaveNameSize];
};

// The device argument of these calls is ignored. Names that differ only in letter case name one
// container, the folder that exists. An unsafe name, a name whose folder is a link or lies outside the
// save folder, never names a container (logged).
int SaveContainerExists(int device, const char16_t* name);
// NULL when the folder does not exist.
SaveContainer* SaveContainerOpen(int device, const char16_t* name);
// NULL when the folder exists already or cannot be made; the save folder itself is made when missing.
SaveContainer* SaveContainerCreate(int device, const char16_t* name);
void SaveContainerClose(SaveContainer* container);
// Deletes the files in the folder (links as links, never what they name), then the folder. 0, or -1 when
// the container does not exist or something could not be deleted.
int SaveContainerDelete(int device, const char16_t* name);
// Gives the container of from (in any letter case) the spelling to. 0, or -1 (logged) when there is none or
// it cannot be renamed.
int SaveContainerRename(int device, const char16_t* from, const char16_t* to);
// Free bytes for this user on the save folder's drive, kSaveFreeSpaceCap above kSaveFreeSpaceLimit; 0 when
// it cannot be read (logged).
int SaveFreeSpace(int device);
// The blocks of the save folder's file system that must be freed before a new container holding a file of
// bytes fits: never negative, 0 when it fits or the file system cannot be read. A read-only save folder has
// no free blocks.
int SaveBlocksToFree(int device, int bytes);
// How the file system is asked (statvfs; tests put a file system of their own in its place, NULL puts
// statvfs back).
typedef int (*SaveFileSystemQuery)(const char* path, struct statvfs* info);
void SaveSetFileSystemQuery(SaveFileSystemQuery query);

// out = the container folder + file. 0, or -1 when it does not fit.
int SaveFilePath(const SaveContainer* container, const char* file, char* out, size_t size);
// Exactly size bytes of file into data: -1 (data untouched) when the file is missing, cannot be read or
// has another length. The file-error hook stays quiet, a missing save being no disc error.
int SaveReadFile(const SaveContainer* container, const char* file, void* data, int size);
// Writes a temporary file beside file, flushes it and renames it over file, so that file is always either
// the old or the new one. 0, or -1 (logged with the file that failed, the temporary removed).
int SaveWriteFile(const SaveContainer* container, const char* file, const void* data, int size);

struct SaveSearch;

// The container names under the save folder, in UTF-16; folders that are links, that have names no
// container could have, or that are not valid UTF-8 are left out.
class SaveContainerEnum
{
  public:
    SaveContainerEnum();
    ~SaveContainerEnum();
    SaveContainerEnum(const SaveContainerEnum&) = delete;
    SaveContainerEnum& operator=(const SaveContainerEnum&) = delete;

    // 1 with the next name in Current(); 0 at the end, and the next call starts again.
    int Next();
    // Restarts and keeps up to max names, sorted: their count.
    int Collect(int max);
    void Restart();

    const char16_t* Current() const { return mCurrent; }
    // NULL out of range.
    const char16_t* GetName(int index) const;
    int Count() const { return mCount; }

  private:
    char16_t (*mNames)[kSaveNameSize];
    int mCapacity;
    int mCount;
    SaveSearch* mSearch;
    char16_t mCurrent[kSaveNameSize];
};
