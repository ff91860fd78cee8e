/*
 * Heap blocks go through malloc and free with two counters beside them, and the rest are thin
 * fills, copies and moves that take byte or element counts. A block from SlMalloc has to come back
 * through SlFree, or the counters no longer add up. The counters are plain ints without a lock.
 */
#include "SlMem.h"

#include "Win32.h"

#include <cstdlib>
#include <cstring>

namespace
{
int gAllocCount;
int gReleaseCount;

MEMORYSTATUS MemoryStatus()
{
    MEMORYSTATUS status;
    memset(&status, 0, sizeof(status));
    // GlobalMemoryStatus fills a structure supplied by the caller; the length is set after the
    // clearing, which would otherwise wipe it.
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    return status;
}
} // namespace

void* SlMalloc(size_t size)
{
    void* p = malloc(size);
    // A failed allocation is not counted, since no SlFree of a block will follow it.
    if (p)
        ++gAllocCount;
    return p;
}

void* SlMallocTagged(size_t size, const char*, int)
{
    return SlMalloc(size);
}

void SlFree(void* p)
{
    // Freeing nothing releases no block, so the counter sum stays the number of live blocks.
    if (!p)
        return;
    free(p);
    // The count runs downwards: after 5 allocations and 3 releases the counters are 5 and -3, and
    // their sum of 2 is the blocks still held.
    --gReleaseCount;
}

int SlMemAllocCount()
{
    return gAllocCount;
}

int SlMemReleaseCount()
{
    return gReleaseCount;
}

void SlMemSet(void* dst, int value, size_t bytes)
{
    // Only the low byte counts: 0x1234 fills with 0x34.
    memset(dst, value & 0xFF, bytes);
}

// Element-wise through memcpy: callers pass byte buffers that need not be aligned to the width.
void SlMemSet16(void* dst, uint16_t value, size_t count)
{
    unsigned char* out = (unsigned char*)dst;
    for (size_t i = 0; i < count; ++i)
        memcpy(out + i * sizeof(value), &value, sizeof(value));
}

void SlMemSet32(void* dst, uint32_t value, size_t count)
{
    unsigned char* out = (unsigned char*)dst;
    for (size_t i = 0; i < count; ++i)
        memcpy(out + i * sizeof(value), &value, sizeof(value));
}

int SlMemZero(void* dst, size_t bytes)
{
    memset(dst, 0, bytes);
    return 0;
}

void SlMemZero16(void* dst, size_t count)
{
    memset(dst, 0, count * sizeof(uint16_t));
}

int SlMemZero32(void* dst, size_t count)
{
    memset(dst, 0, count * sizeof(uint32_t));
    return 0;
}

void SlMemCopy(void* dst, const void* src, size_t bytes)
{
    memcpy(dst, src, bytes);
}

void SlMemCopy16(void* dst, const void* src, size_t count)
{
    memcpy(dst, src, count * sizeof(uint16_t));
}

void SlMemCopy32(void* dst, const void* src, size_t count)
{
    memcpy(dst, src, count * sizeof(uint32_t));
}

size_t SlMemMove(void* dst, const void* src, size_t bytes)
{
    memmove(dst, src, bytes);
    return bytes;
}

size_t SlMemMove16(void* dst, const void* src, size_t count)
{
    // The result is in bytes although the count is in elements: moving 5 elements returns 10.
    size_t bytes = count * sizeof(uint16_t);
    memmove(dst, src, bytes);
    return bytes;
}

void SlMemMove32(void* dst, const void* src, size_t count)
{
    memmove(dst, src, count * sizeof(uint32_t));
}

size_t SlMemAvailVirtual()
{
    return MemoryStatus().dwAvailVirtual;
}

size_t SlMemAvailPhys()
{
    return MemoryStatus().dwAvailPhys;
}

size_t SlMemTotalPhys()
{
    return MemoryStatus().dwTotalPhys;
}

size_t SlMemTotalVirtual()
{
    return MemoryStatus().dwTotalVirtual;
}
