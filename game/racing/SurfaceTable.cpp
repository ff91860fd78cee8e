/*
 * Keeps the surfaces in a linked list and the pair records in a square matrix indexed by surface
 * id. Load empties the table, creates the surfaces in section order so that ids equal section
 * numbers, then adds a record for each pair section it finds. Both cells (i, j) and (j, i) point
 * to one record, and SetPair is where that symmetry and the ownership of records are kept.
 * Pointers handed out stay good only until the table is cleared, the pair is replaced or the last
 * reference is released.
 */
#include "SurfaceTable.h"

#include "SlLog.h"
#include "SlPathMap.h"
#include "SlText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

int SurfaceTable::sPairTableSize = kSurfacePairTableSize;
SurfaceTable* SurfaceTable::sInstance = nullptr;
int SurfaceTable::sReferences = 0;

SurfaceTable* SurfaceTable::Acquire()
{
    if (!sInstance)
        sInstance = new SurfaceTable();
    ++sReferences;
    return sInstance;
}

void SurfaceTable::Release()
{
    // A release without a matching Acquire is ignored, so the count cannot go below 0.
    if (sReferences <= 0 || --sReferences > 0)
        return;
    delete sInstance;
    sInstance = nullptr;
}

SurfaceTable::SurfaceTable()
{
    int size = sPairTableSize > 0 ? sPairTableSize : 0;
    // The trailing () sets every cell to null. If the allocation fails, mSize becomes 0, so
    // PairCell rejects every index while surfaces can still be created.
    if (size > 0)
        mMatrix = new (std::nothrow) SurfaceInterface*[(size_t)size * size]();
    mSize = mMatrix ? size : 0;
}

SurfaceTable::~SurfaceTable()
{
    Clear();
    delete[] mMatrix;
}

void SurfaceTable::Clear()
{
    for (int i = 0; i < mSize; ++i)
    {
        // Starting at j = i visits each unordered pair once, diagonal included; SetPair empties
        // the mirrored cell as well.
        for (int j = i; j < mSize; ++j)
            SetPair(i, j, nullptr);
    }
    while (mHead)
    {
        Surface* next = mHead->mNext;
        delete mHead;
        mHead = next;
    }
    mNextId = 0;
}

SurfaceInterface** SurfaceTable::PairCell(int i, int j) const
{
    if (i < 0 || j < 0 || i >= mSize || j >= mSize)
        return nullptr;
    // With a size of 16, pair (2, 5) is cell 2 + 5 * 16 = 82 and its mirror (5, 2) is cell 37.
    return &mMatrix[i + j * mSize];
}

SurfaceInterface* SurfaceTable::GetPair(int i, int j) const
{
    SurfaceInterface** cell = PairCell(i, j);
    return cell ? *cell : nullptr;
}

int SurfaceTable::SetPair(int i, int j, SurfaceInterface* record)
{
    SurfaceInterface** cell = PairCell(i, j);
    if (!cell)
        return -1;
    // Storing the record already held must not free it. The mirrored cell holds the same pointer,
    // so one delete is enough for both.
    if (*cell != record)
        delete *cell;
    *cell = record;
    *PairCell(j, i) = record;
    return 0;
}

Surface* SurfaceTable::CreateSurface()
{
    Surface* surface = new (std::nothrow) Surface();
    if (!surface)
        return nullptr;
    // The id doubles as the matrix index; after Clear it runs from 0 again, so "Surf005" gets id
    // 5.
    surface->mId = mNextId++;
    surface->mNext = mHead;
    mHead = surface;
    return surface;
}

SurfaceInterface* SurfaceTable::CreatePair(int i, int j)
{
    if (!PairCell(i, j))
        return nullptr;
    SurfaceInterface* record = new (std::nothrow) SurfaceInterface();
    if (record)
        SetPair(i, j, record);
    return record;
}

SurfaceInterface* SurfaceTable::MixPair(const Surface* a, const Surface* b)
{
    // Replaces and frees any record the pair had. Frictions of 4 and 9 mix to 6; the flags keep
    // their initial 0.
    SurfaceInterface* record = CreatePair(a->mId, b->mId);
    if (!record)
        return nullptr;
    record->mu1 = std::sqrt(a->mu1 * b->mu1);
    record->mu2 = std::sqrt(a->mu2 * b->mu2);
    record->elasticity = a->elasticity * b->elasticity;
    return record;
}

Surface* SurfaceTable::FindSurface(const char* name)
{
    // Without a table this creates an empty one, finds nothing and frees it again. A surface can
    // only be found while someone else holds a reference, so the Release below does not free it.
    SurfaceTable* table = Acquire();
    Surface* found = nullptr;
    for (Surface* s = table->mHead; s && name && !found; s = s->mNext)
    {
        if (strcmp(s->name, name) == 0)
            found = s;
    }
    Release();
    return found;
}

int SurfaceTable::Load(const char* path)
{
    Clear();
    if (SlTextLoad(path) < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "Surfaces: cannot read %s, no surfaces loaded\n",
              SlPathForMessage(path, shown, sizeof shown));
        return 0;
    }
    int count = 0;
    int pairs = 0;
    SlTextSetSection("General");
    SlTextGetInt(&count, "numSurfaces", 0);
    SlTextGetInt(&pairs, "numInterfaces", 0);
    // A count of -3 becomes 0 and one of 300 becomes 256.
    if (count < 0 || count > kSurfaceMaxCount)
    {
        int kept = count < 0 ? 0 : kSurfaceMaxCount;
        SlLog(SL_LOG_GENERAL, "Surfaces: numSurfaces %d in %s, reading %d\n", count, path, kept);
        count = kept;
    }
    LoadSurfaces(count);
    LoadPairs(count);
    SlTextUnload();
    return 0;
}

void SurfaceTable::LoadSurfaces(int count)
{
    for (int i = 0; i < count; ++i)
    {
        Surface* surface = CreateSurface();
        if (!surface)
        {
            SlLog(SL_LOG_GENERAL, "Surfaces: no memory for surface %d\n", i);
            return;
        }
        char section[16];
        snprintf(section, sizeof section, "Surf%03i", i);
        surface->LoadFrom(section);
    }
}

void SurfaceTable::LoadPairs(int count)
{
    if (count > mSize)
    {
        SlLog(SL_LOG_GENERAL, "Surfaces: pairs of surfaces %d and above are not kept\n", mSize);
        count = mSize;
    }
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count; ++j)
        {
            char section[24];
            snprintf(section, sizeof section, "I-%03i-%03i", i, j);
            // A pair without a section gets no record, so GetPair returns NULL for it instead of a
            // record of defaults.
            if (SlTextSetSection(section) != 0)
                continue;
            SurfaceInterface* record = CreatePair(i, j);
            if (record)
                record->LoadFrom(section);
        }
    }
}
