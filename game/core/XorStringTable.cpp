/*
 * Reads a file made of a 4-byte count, that many 4-byte offsets and the XORed strings, and decodes
 * the strings in place. The string pointers lead into the loaded block, so a reload or destruction
 * invalidates every string handed out.
 */
#include "XorStringTable.h"

#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"

#include <cstdint>
#include <cstring>

XorStringTable::XorStringTable() : mCount(0), mData(nullptr), mStrings(nullptr) {}

XorStringTable::XorStringTable(const char* path, int key) : XorStringTable()
{
    Load(path, key);
}

XorStringTable::~XorStringTable()
{
    Free();
}

void XorStringTable::Free()
{
    SlFree(mData);
    SlFree(mStrings);
    mData = nullptr;
    mStrings = nullptr;
    mCount = 0;
}

// Zero bytes are skipped, so the terminators between strings survive the decoding.
void XorStringTable::XorBytes(char* buf, unsigned len, int key)
{
    char k = (char)(key & 0xFF);
    for (unsigned i = 0; i < len; i++)
        if (buf[i])
            buf[i] ^= k;
}

// The data is loaded with a zero after it, so the last string always ends.
int XorStringTable::Parse(int size, int key)
{
    int32_t count = 0;
    if (size < 4)
        return -1;
    memcpy(&count, mData, 4);
    // The 64-bit product cannot overflow; a count of 3 needs a size of at least 16.
    if (count < 0 || (int64_t)count * 4 + 4 > size)
        return -1;
    int tableEnd = 4 + count * 4;
    mStrings = static_cast<char**>(SlMalloc(sizeof(char*) * (size_t)(count > 0 ? count : 1)));
    if (!mStrings)
        return -1;
    for (int i = 0; i < count; i++)
    {
        int32_t offset;
        memcpy(&offset, mData + 4 + (size_t)i * 4, 4);
        // Offsets count from the file start and may not point into the table, which stays
        // undecoded.
        if (offset < tableEnd || offset >= size)
            return -1;
        mStrings[i] = mData + offset;
    }
    XorBytes(mData + tableEnd, (unsigned)(size - tableEnd), key);
    // Set last, so String gives NULL until the whole table has passed.
    mCount = count;
    return 0;
}

int XorStringTable::Load(const char* path, int key)
{
    Free();
    void* data = nullptr;
    int size = SlFileLoadQuiet(&data, path, 1);
    if (size < 0)
        return -1;
    size -= 2; // the zeros after the file
    mData = static_cast<char*>(data);
    if (Parse(size, key) != 0)
    {
        SlLog(SL_LOG_WARNING, "XorStringTable: %s is not a string table\n", path);
        Free();
        return -1;
    }
    return 0;
}

const char* XorStringTable::String(int i) const
{
    if (i < 0 || i >= mCount)
        return nullptr;
    return mStrings[i];
}
