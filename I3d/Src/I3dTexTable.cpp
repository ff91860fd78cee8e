/*
 * Keeps textures in one global array, where the position of an entry is its handle and a refCount
 * above 0 marks it as used. I3dTexMakeKey and I3dTexSetName bring names into the same upper-case
 * form that I3dTexFind compares. I3dTexRelease at its last reference, I3dTexFree and the
 * table-wide calls all end in FreeEntry, which detaches the texture from the stages before
 * releasing it.
 */
#include "I3dTexTable.h"

#include "D3dStageState.h"
#include "Dx8Kernel.h"
#include "SlMem.h"

#include <cctype>
#include <cstring>

I3dTexTableState I3dTexTable = {};

namespace
{

// The index outlives the wipe because I3dTexCreateTable sets it just once.
void ClearEntry(I3dTexEntry* e)
{
    int index = e->index;
    SlMemZero(e, sizeof(*e));
    e->index = index;
}

// A stage whose cache still names a freed entry would skip binding the entry's next texture.
void UnbindStages(int tex)
{
    for (int stage = 0; stage < D3D_NUM_STAGES; stage++)
    {
        if (D3dGetStageTexture(stage) != tex)
            continue;
        // Without a device the cached stage is still reset, so it cannot name the freed entry
        // later.
        if (D3dScreen.device)
            D3dScreen.device->SetTexture((DWORD)stage, nullptr);
        D3dSetStageTexture(stage, D3D_STAGE_UNSET);
    }
}

int IsSeparator(char c)
{
    return c == '\\' || c == '/' || c == ':';
}

// Stores at most dstSize - 1 characters plus the final zero, so dstSize must be at least 1.
void CopyUpper(char* dst, const char* src, size_t n, int dstSize)
{
    size_t limit = (size_t)dstSize - 1;
    if (n > limit)
        n = limit;
    // toupper is undefined for negative values other than EOF, hence the cast for characters above
    // 127.
    for (size_t i = 0; i < n; i++)
        dst[i] = (char)toupper((unsigned char)src[i]);
    dst[n] = 0;
}

void FreeEntry(int tex, I3dTexEntry* e)
{
    UnbindStages(tex);
    if (e->texture)
        e->texture->Release();
    ClearEntry(e);
}

} // namespace

int I3dTexCreateTable(int count)
{
    I3dTexFreeTable();
    if (count <= 0)
        return -1;
    I3dTexEntry* entries = static_cast<I3dTexEntry*>(SlMalloc(sizeof(I3dTexEntry) * (size_t)count));
    if (!entries)
        return -1;
    SlMemZero(entries, sizeof(I3dTexEntry) * (size_t)count);
    for (int i = 0; i < count; i++)
        entries[i].index = i;
    I3dTexTable.entries = entries;
    I3dTexTable.count = count;
    return 0;
}

void I3dTexFreeTable()
{
    // Entries go first, since the array holds the only pointers through which the table can
    // release its textures.
    I3dTexFreeAll();
    SlFree(I3dTexTable.entries);
    I3dTexTable = {};
}

void I3dTexFreeAll()
{
    for (int i = 0; i < I3dTexTable.count; i++)
        if (I3dTexTable.entries[i].refCount > 0)
            I3dTexFree(i);
}

I3dTexEntry* I3dTexGet(int tex)
{
    if (!I3dTexTable.entries || tex < 0 || tex >= I3dTexTable.count)
        return nullptr;
    return &I3dTexTable.entries[tex];
}

int I3dTexFind(const char* name)
{
    if (!name)
        return -1;
    char key[I3D_TEX_NAME_SIZE];
    CopyUpper(key, name, strlen(name), sizeof(key));
    for (int i = 0; i < I3dTexTable.count; i++)
    {
        const I3dTexEntry& e = I3dTexTable.entries[i];
        if (e.refCount > 0 && strncmp(e.name, key, I3D_TEX_NAME_SIZE - 1) == 0)
            return i;
    }
    return -1;
}

// Does not reserve the entry: until the caller sets refCount, the next call returns the same
// index.
int I3dTexAllocEntry()
{
    for (int i = 0; i < I3dTexTable.count; i++)
        if (I3dTexTable.entries[i].refCount == 0)
            return i;
    return -1;
}

int I3dTexRelease(int tex)
{
    I3dTexEntry* e = I3dTexGet(tex);
    if (!e)
        return -1;
    if (e->refCount <= 0)
        return 0;
    if (--e->refCount > 0)
        return e->refCount;
    FreeEntry(tex, e);
    return 0;
}

int I3dTexAddRef(int tex)
{
    I3dTexEntry* e = I3dTexGet(tex);
    if (!e || e->refCount <= 0)
        return -1;
    return ++e->refCount;
}

int I3dTexFree(int tex)
{
    I3dTexEntry* e = I3dTexGet(tex);
    // A texture stored in an entry whose count is still 0 can be freed too, which lets a
    // half-finished creation be undone.
    if (!e || (e->refCount <= 0 && !e->texture))
        return -1;
    FreeEntry(tex, e);
    return 0;
}

int I3dTexMakeKey(const char* path, const char* name, char* key, int keySize)
{
    if (!key || keySize <= 0)
        return -1;
    key[0] = 0;
    if (name && name[0])
    {
        CopyUpper(key, name, strlen(name), keySize);
        return key[0] ? 0 : -1;
    }
    if (!path)
        return -1;
    const char* file = path;
    for (const char* p = path; *p; p++)
        if (IsSeparator(*p))
            file = p + 1;
    // Searching from the file name on keeps dots in folders out of it: "a.b/wall" gives WALL,
    // "c:\tex\wall.01.tga" gives WALL.01, and ".tga" leaves nothing and fails.
    const char* dot = strrchr(file, '.');
    size_t n = dot ? (size_t)(dot - file) : strlen(file);
    CopyUpper(key, file, n, keySize);
    return key[0] ? 0 : -1;
}

void I3dTexSetName(I3dTexEntry* entry, const char* name)
{
    if (!entry)
        return;
    CopyUpper(entry->name, name ? name : "", name ? strlen(name) : 0, I3D_TEX_NAME_SIZE);
}
