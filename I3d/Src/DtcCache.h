// A cache of pre-created square texture slots filled from image files on request: the least recently used
// slot of the wanted size and format is refilled, and each request reports back through its callback.
// Requests are queued and served on the thread that owns the device (DtcServeOne / DtcServeAll).
#pragma once

#include <cstdint>

constexpr int DTC_KEY_SIZE = 16;
constexpr int DTC_NAME_SIZE = 260;

// tex: the filled slot's texture index, or -1 when the request failed; evictedKey: the key of the image the
// slot held before, or NULL when it was free.
typedef void (*DtcCallback)(int tex, const void* key, const void* evictedKey);

struct DtcQueuedRequest
{
    char name[DTC_NAME_SIZE];
    char path[DTC_NAME_SIZE];
    DtcCallback callback;
    unsigned char key[DTC_KEY_SIZE];
    int format; // I3dTexFormat
    int size;
};

struct DtcSlot
{
    int free;
    int tex; // -1 when its texture could not be created
    char name[DTC_NAME_SIZE];
    uint64_t lastUse; // SlTimeMs
    unsigned char key[DTC_KEY_SIZE];
    int format;
    int size;
    DtcSlot* prev;
    DtcSlot* next;
};

struct DtcCache
{
    int capacity;
    int pending;
    int readPos;
    int writePos;
    DtcQueuedRequest* requests;
    DtcSlot* slots; // newest first
};

// No slots. NULL for a capacity below 2 or without memory.
DtcCache* DtcCreate(int capacity);
// count free slots of size x size in format. 0, or -1 when out of memory; a slot whose texture cannot be
// created keeps texture -1 (logged).
int DtcCreateSlots(DtcCache* cache, int count, int format, int size);
void DtcResetSlots(DtcCache* cache);
void DtcClearRequests(DtcCache* cache);
// Queues a request (path and name cut to DTC_NAME_SIZE - 1; key DTC_KEY_SIZE bytes or NULL for zeros). 0,
// or -1 when the queue is full: it holds capacity - 1 requests.
int DtcRequest(DtcCache* cache, const char* path, int format, int size, const void* key, const char* name,
               DtcCallback callback);
// Serves the oldest request; a failed one (no slot of its size and format, a file that does not load) is
// reported with -1 and dequeued too. The requests still pending, or -1 when none was.
int DtcServeOne(DtcCache* cache);
void DtcServeAll(DtcCache* cache);
int DtcPending(const DtcCache* cache);
// Frees every slot's texture, the slots, the queue and the cache.
void DtcDestroy(DtcCache* cache);

// Binds the slot's texture to the stage and stamps its last use. -1 for NULL.
int DtcBindSlot(int stage, DtcSlot* slot);
// Stamps the last use; the texture index, or -1 for NULL.
int DtcTouchSlot(DtcSlot* slot);
// The first used slot of that name, or NULL.
DtcSlot* DtcFindSlot(DtcCache* cache, const char* name);
