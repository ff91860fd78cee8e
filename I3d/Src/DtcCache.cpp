/*
 * Serves queued image requests by refilling a fixed set of textures. DtcRequest copies a request
 * into a ring, and DtcServeOne takes the oldest, picks a slot of matching size and format, loads
 * the file into its texture and reports through the callback. Stamps from binding and touching
 * decide which slot is given up next. Nothing here takes a lock, so calls on one cache must not
 * overlap.
 */
#include "DtcCache.h"

#include "D3dTexture.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlStr.h"
#include "SlTime.h"

#include <cstring>
#include <strings.h>

namespace
{

const char* Extension(const char* path)
{
    // A separator after the last dot means the dot belongs to a directory: "a.b/c" has no
    // extension, "a.b/c.dds" has ".dds".
    const char* dot = strrchr(path, '.');
    const char* sep = strpbrk(dot ? dot : path, "\\/");
    return dot && !sep ? dot : "";
}

uint64_t SlotUse(const DtcSlot* s)
{
    // The table entry's time comes first because D3dSetTexture stamps it too, so a texture bound
    // by its index, without DtcBindSlot, still counts as used.
    const I3dTexEntry* e = I3dTexGet(s->tex);
    return e ? e->lastUse : s->lastUse;
}

// The slot of the request's size and format used longest ago; the first in list order on ties.
DtcSlot* PickSlot(DtcCache* cache, const DtcQueuedRequest* r)
{
    // The free flag plays no part in the choice, only the last use does. Slots without a texture
    // are skipped.
    DtcSlot* best = nullptr;
    for (DtcSlot* s = cache->slots; s; s = s->next)
    {
        if (s->size != r->size || s->format != r->format || s->tex < 0)
            continue;
        if (!best || SlotUse(s) < SlotUse(best))
            best = s;
    }
    return best;
}

// Fills the slot's texture from the file: a DDS through D3DX into level 0, anything else as a TGA.
int Fill(DtcSlot* slot, const DtcQueuedRequest* r)
{
    if (strcasecmp(Extension(r->path), ".dds") == 0)
        return I3dTexLoadD3dx(slot->tex, r->path, "dtc") >= 0 ? 0 : -1;
    return I3dTexFromTga(slot->tex, r->path, "dtc") >= 0 ? 0 : -1;
}

void Stamp(DtcSlot* slot)
{
    slot->lastUse = SlTimeMs();
    if (I3dTexEntry* e = I3dTexGet(slot->tex))
        e->lastUse = slot->lastUse;
}

void Advance(DtcCache* cache)
{
    // With capacity 4, position 3 is followed by 0.
    cache->readPos = (cache->readPos + 1) % cache->capacity;
    cache->pending--;
}

} // namespace

DtcCache* DtcCreate(int capacity)
{
    // The ring holds capacity - 1 requests, so a capacity of 1 could hold none.
    if (capacity < 2)
        return nullptr;
    DtcCache* cache = static_cast<DtcCache*>(SlMalloc(sizeof(DtcCache)));
    if (!cache)
        return nullptr;
    SlMemZero(cache, sizeof(*cache));
    cache->requests = static_cast<DtcQueuedRequest*>(SlMalloc(sizeof(DtcQueuedRequest) * (size_t)capacity));
    if (!cache->requests)
    {
        SlFree(cache);
        return nullptr;
    }
    SlMemZero(cache->requests, sizeof(DtcQueuedRequest) * (size_t)capacity);
    cache->capacity = capacity;
    return cache;
}

int DtcCreateSlots(DtcCache* cache, int count, int format, int size)
{
    for (int i = 0; i < count; i++)
    {
        DtcSlot* s = static_cast<DtcSlot*>(SlMalloc(sizeof(DtcSlot)));
        // Slots made before the failure stay in the list and remain usable.
        if (!s)
            return -1;
        SlMemZero(s, sizeof(*s));
        s->free = 1;
        s->format = format;
        s->size = size;
        s->tex = D3dTexCreate(size, size, format, 1, "dtc", 0);
        if (s->tex < 0)
            SlLog(SL_LOG_GRAPHICS, "DtcCreateSlots(): texture creation failed.\n");
        s->next = cache->slots;
        if (cache->slots)
            cache->slots->prev = s;
        cache->slots = s;
    }
    return 0;
}

void DtcResetSlots(DtcCache* cache)
{
    // Textures and use times are kept. The next refill of such a slot reports no evicted key.
    for (DtcSlot* s = cache->slots; s; s = s->next)
    {
        s->free = 1;
        s->name[0] = 0;
        memset(s->key, 0, sizeof(s->key));
    }
}

void DtcClearRequests(DtcCache* cache)
{
    // Dropped requests get no callback.
    cache->pending = 0;
    cache->readPos = 0;
    cache->writePos = 0;
}

int DtcRequest(DtcCache* cache, const char* path, int format, int size, const void* key, const char* name,
               DtcCallback callback)
{
    // With capacity 4, the fourth request is refused while three are pending. Size and format are
    // not checked against the slots here; a mismatch shows up as tex -1 in the callback.
    if (!cache || cache->pending >= cache->capacity - 1)
        return -1;
    DtcQueuedRequest* r = &cache->requests[cache->writePos];
    SlStrCopy(r->path, path ? path : "", sizeof(r->path));
    SlStrCopy(r->name, name ? name : "", sizeof(r->name));
    if (key)
        memcpy(r->key, key, DTC_KEY_SIZE);
    else
        memset(r->key, 0, DTC_KEY_SIZE);
    r->format = format;
    r->size = size;
    r->callback = callback;
    cache->writePos = (cache->writePos + 1) % cache->capacity;
    cache->pending++;
    return 0;
}

int DtcServeOne(DtcCache* cache)
{
    if (!cache || cache->pending <= 0)
        return -1;
    const DtcQueuedRequest* r = &cache->requests[cache->readPos];
    DtcSlot* slot = PickSlot(cache, r);
    int tex = -1;
    unsigned char evicted[DTC_KEY_SIZE];
    int hadImage = 0;
    if (slot && Fill(slot, r) == 0)
    {
        // The old state has to be saved before the new key replaces it. A failed load skips this
        // block, so the slot keeps its key, name and use time.
        hadImage = !slot->free;
        memcpy(evicted, slot->key, DTC_KEY_SIZE);
        slot->free = 0;
        memcpy(slot->key, r->key, DTC_KEY_SIZE);
        SlStrCopy(slot->name, r->name, sizeof(slot->name));
        Stamp(slot);
        tex = slot->tex;
    }
    else
        SlLog(SL_LOG_GRAPHICS, "DtcServeOne(): %s could not be served\n", r->path);
    // The request is copied and dequeued before the callback runs, so the callback may queue or
    // clear requests without disturbing the key it was given. Both key pointers refer to locals
    // and are valid only during the call.
    DtcQueuedRequest done = *r;
    Advance(cache);
    if (done.callback)
        done.callback(tex, done.key, hadImage ? evicted : nullptr);
    // Read after the callback, so requests queued by it are counted, and the callback must not
    // destroy the cache.
    return cache->pending;
}

void DtcServeAll(DtcCache* cache)
{
    // Requests queued by callbacks are served in the same loop, which ends only once the queue is
    // empty.
    while (DtcServeOne(cache) > 0)
    {
    }
}

int DtcPending(const DtcCache* cache)
{
    return cache ? cache->pending : 0;
}

void DtcDestroy(DtcCache* cache)
{
    if (!cache)
        return;
    // Requests still pending are discarded without a callback. The link is read before its slot is
    // freed.
    for (DtcSlot* s = cache->slots; s;)
    {
        DtcSlot* next = s->next;
        if (s->tex >= 0)
            I3dTexFree(s->tex);
        SlFree(s);
        s = next;
    }
    SlFree(cache->requests);
    SlFree(cache);
}

int DtcBindSlot(int stage, DtcSlot* slot)
{
    if (!slot)
        return -1;
    Stamp(slot);
    return D3dSetTexture(stage, slot->tex);
}

int DtcTouchSlot(DtcSlot* slot)
{
    if (!slot)
        return -1;
    Stamp(slot);
    return slot->tex;
}

DtcSlot* DtcFindSlot(DtcCache* cache, const char* name)
{
    if (!cache || !name)
        return nullptr;
    // The comparison is case-sensitive and uses the stored, possibly cut name, so a name longer
    // than DTC_NAME_SIZE - 1 finds nothing. Requests are not checked for duplicates; if two slots
    // share a name, the one created later is returned.
    for (DtcSlot* s = cache->slots; s; s = s->next)
        if (!s->free && strcmp(s->name, name) == 0)
            return s;
    return nullptr;
}
