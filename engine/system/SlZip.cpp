/*
 * Decodes ZIP records from bytes the caller has already read; it never touches the file itself.
 * SlZipFindEnd yields the bounds of the directory, SlZipReadDirectory uses them to build the entry
 * table, and SlZipLocalData later combines one entry with its local header to find the data.
 * Offsets and sizes are added in 64 bits and compared with their limits before they are narrowed
 * to int.
 */
#include "SlZip.h"

#include "SlLog.h"
#include "SlMem.h"

#include <climits>
#include <cstring>

namespace
{

uint32_t Read16(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}

// Little-endian whatever the host's byte order or the alignment of p: the bytes 50 4b 05 06 give
// 0x06054b50.
uint32_t Read32(const unsigned char* p)
{
    return Read16(p) | (Read16(p + 2) << 16);
}

// Accepts a record whose directory has room for its count of headers and ends no later than the
// record starts: 3 entries need at least 3 * 46 = 138 bytes. As recordOffset lies within an
// int-sized file, the casts below cannot overflow.
int EndFits(const unsigned char* record, int64_t recordOffset, SlZipEnd* end)
{
    int64_t count = Read16(record + 10);
    int64_t size = Read32(record + 12);
    int64_t offset = Read32(record + 16);
    if (size < count * SL_ZIP_CENTRAL_SIZE || offset + size > recordOffset)
        return 0;
    end->count = (int)count;
    end->directorySize = (int)size;
    end->directoryOffset = (int)offset;
    return 1;
}

struct CentralHeader
{
    uint32_t size;
    uint32_t localHeaderOffset;
    int nameLength;
    int next;
};

int ReadCentralHeader(const unsigned char* directory, int size, int position, CentralHeader* header)
{
    if ((int64_t)position + SL_ZIP_CENTRAL_SIZE > size)
        return -1;
    const unsigned char* h = directory + position;
    if (Read32(h) != SL_ZIP_CENTRAL_SIGNATURE)
        return -1;
    header->size = Read32(h + 24);
    header->localHeaderOffset = Read32(h + 42);
    header->nameLength = (int)Read16(h + 28);
    // Steps over the name, the extra field and the comment. Once next is known to be within size,
    // the name is too.
    int64_t next =
        (int64_t)position + SL_ZIP_CENTRAL_SIZE + header->nameLength + Read16(h + 30) + Read16(h + 32);
    if (next > size)
        return -1;
    header->next = (int)next;
    return 0;
}

int Recordable(const CentralHeader& header, const SlZipEnd* end)
{
    if (header.size == 0)
        return 0;
    if (header.nameLength == 0 || header.nameLength > SL_ZIP_NAME_MAX)
    {
        SlLog(SL_LOG_VERBOSE, "SlZipReadDirectory: entry with a name of %i bytes left out\n",
              header.nameLength);
        return 0;
    }
    // The local header must end before the directory starts, which also keeps its offset within an
    // int.
    if (header.size > INT_MAX || (int64_t)header.localHeaderOffset + SL_ZIP_LOCAL_SIZE > end->directoryOffset)
    {
        SlLog(SL_LOG_VERBOSE, "SlZipReadDirectory: entry with a bad size or offset left out\n");
        return 0;
    }
    return 1;
}

char* CopyName(char* names, const unsigned char* from, int length)
{
    memcpy(names, from, length);
    names[length] = 0;
    for (int i = 0; i < length; i++)
    {
        if (names[i] == '/')
            names[i] = '\\';
    }
    return names;
}

} // namespace

int SlZipFindEnd(const unsigned char* tail, int tailSize, int fileLength, SlZipEnd* end)
{
    if (tailSize < SL_ZIP_END_SIZE || tailSize > fileLength)
        return -1;
    int64_t tailOffset = (int64_t)fileLength - tailSize;
    // Goes backwards, and a chance signature whose fields do not fit is passed over instead of
    // ending the search.
    for (int i = tailSize - SL_ZIP_END_SIZE; i >= 0; i--)
    {
        if (Read32(tail + i) == SL_ZIP_END_SIGNATURE && EndFits(tail + i, tailOffset + i, end))
            return 0;
    }
    return -1;
}

int SlZipReadDirectory(const unsigned char* directory, const SlZipEnd* end, SlVfsEntry** entries, int* count)
{
    *entries = nullptr;
    *count = 0;
    if (end->count <= 0 || (int64_t)end->directorySize < (int64_t)end->count * SL_ZIP_CENTRAL_SIZE)
        return end->count == 0 ? 0 : -1;
    // Every header holds at least SL_ZIP_CENTRAL_SIZE bytes besides its name, so the names fit in what is
    // left.
    size_t namesSize = (size_t)end->directorySize - (size_t)end->count * SL_ZIP_CENTRAL_SIZE + end->count;
    size_t tableSize = (size_t)end->count * sizeof(SlVfsEntry);
    SlVfsEntry* table = static_cast<SlVfsEntry*>(SlMalloc(tableSize + namesSize));
    if (!table)
        return -1;
    char* names = reinterpret_cast<char*>(table) + tableSize;
    // With names of 5 and 7 bytes and nothing else, the directory is 92 + 12 = 104 bytes and this
    // area 104 - 92 + 2 = 14: both names with their terminators.
    char* namesEnd = names + namesSize;
    int recorded = 0;
    int position = 0;
    for (int i = 0; i < end->count; i++)
    {
        CentralHeader header;
        if (ReadCentralHeader(directory, end->directorySize, position, &header) != 0 ||
            names + header.nameLength + 1 > namesEnd)
        {
            SlFree(table);
            return -1;
        }
        if (Recordable(header, end))
        {
            SlVfsEntry& entry = table[recorded++];
            entry.name = CopyName(names, directory + position + SL_ZIP_CENTRAL_SIZE, header.nameLength);
            entry.size = (int)header.size;
            entry.localHeaderOffset = (int)header.localHeaderOffset;
            names += header.nameLength + 1;
        }
        position = header.next;
    }
    if (recorded == 0)
    {
        SlFree(table);
        table = nullptr;
    }
    *entries = table;
    *count = recorded;
    return 0;
}

int SlZipLocalData(const unsigned char* header, const SlVfsEntry* entry, int fileLength, int* method,
                   int* dataOffset)
{
    if (Read32(header) != SL_ZIP_LOCAL_SIGNATURE)
        return -1;
    // The name and extra lengths come from the local header, as its extra field may differ from
    // the directory's. Offset 100 with lengths 8 and 4 puts the data at 142.
    int64_t offset =
        (int64_t)entry->localHeaderOffset + SL_ZIP_LOCAL_SIZE + Read16(header + 26) + Read16(header + 28);
    int kind = (int)Read16(header + 8);
    // The entry holds the uncompressed size, which equals the bytes in the file only for method 0.
    // For other methods just the start of the data is checked.
    int64_t stored = kind == 0 ? entry->size : 0;
    if (offset + stored > fileLength)
        return -1;
    *method = kind;
    *dataOffset = (int)offset;
    return 0;
}
