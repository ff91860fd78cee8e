// The ZIP directory reader behind archive drives. Everything in an archive is untrusted: offsets, sizes
// and counts are checked against the file before they are used.
#pragma once

#include "SlVfs.h"

#include <cstdint>

constexpr uint32_t SL_ZIP_END_SIGNATURE = 0x06054b50;
constexpr uint32_t SL_ZIP_CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t SL_ZIP_LOCAL_SIGNATURE = 0x04034b50;
constexpr int SL_ZIP_END_SIZE = 22;
constexpr int SL_ZIP_CENTRAL_SIZE = 46;
constexpr int SL_ZIP_LOCAL_SIZE = 30;
// The end record is searched for in this many bytes at the end of the archive.
constexpr int SL_ZIP_TAIL_SIZE = 1024;
// Longer entry names are not recorded.
constexpr int SL_ZIP_NAME_MAX = 260;

struct SlZipEnd
{
    int count;
    int directorySize;
    int directoryOffset;
};

// tail holds the last tailSize bytes of an archive of fileLength bytes. 0 with *end filled when an end
// record whose directory fits before it is found, searching back from the last place one fits.
int SlZipFindEnd(const unsigned char* tail, int tailSize, int fileLength, SlZipEnd* end);
// directory holds end->directorySize bytes from end->directoryOffset. *entries = one SlMalloc block (the
// table, then the names), or NULL when nothing was recorded; *count = entries recorded. Entries of size 0
// (folders) and names over SL_ZIP_NAME_MAX are left out. -1 for a damaged directory, with nothing allocated.
int SlZipReadDirectory(const unsigned char* directory, const SlZipEnd* end, SlVfsEntry** entries, int* count);
// header holds the SL_ZIP_LOCAL_SIZE bytes at entry->localHeaderOffset. 0 with the method and the data
// offset, or -1 when the header is damaged or the entry's data would run past the end of the archive.
int SlZipLocalData(const unsigned char* header, const SlVfsEntry* entry, int fileLength, int* method,
                   int* dataOffset);
