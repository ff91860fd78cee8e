// Counted heap blocks and raw memory routines.
#pragma once

#include <cstddef>
#include <cstdint>

void* SlMalloc(size_t size);
// The tag and number identify the caller ("NumVars:", the entry count); they are not kept.
void* SlMallocTagged(size_t size, const char* tag, int number);
void SlFree(void* p);

// Successful allocations, and minus the releases: their sum is the number of live blocks.
int SlMemAllocCount();
int SlMemReleaseCount();

// Counts are in elements of the named width; only the Move routines allow overlap.
void SlMemSet(void* dst, int value, size_t bytes);
void SlMemSet16(void* dst, uint16_t value, size_t count);
void SlMemSet32(void* dst, uint32_t value, size_t count);
int SlMemZero(void* dst, size_t bytes);
void SlMemZero16(void* dst, size_t count);
int SlMemZero32(void* dst, size_t count);
void SlMemCopy(void* dst, const void* src, size_t bytes);
void SlMemCopy16(void* dst, const void* src, size_t count);
void SlMemCopy32(void* dst, const void* src, size_t count);
size_t SlMemMove(void* dst, const void* src, size_t bytes);
size_t SlMemMove16(void* dst, const void* src, size_t count);
void SlMemMove32(void* dst, const void* src, size_t count);

size_t SlMemAvailVirtual();
size_t SlMemAvailPhys();
size_t SlMemTotalPhys();
size_t SlMemTotalVirtual();
