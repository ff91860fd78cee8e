// The one table of textures: entries shared by name with a reference count, handled by their index.
#pragma once

#include <cstdint>

class IDirect3DBaseTexture8;

// A texture handle: an index into the table, -1 for none.
typedef int I3dTexture;

constexpr int I3D_TEX_NONE = -1;
// The application's table size.
constexpr int I3D_TEX_TABLE_SIZE = 800;
constexpr int I3D_TEX_NAME_SIZE = 128;

struct I3dTexEntry
{
    int refCount; // 0 marks a free entry
    int width, height;
    int format; // I3dTexFormat
    char name[I3D_TEX_NAME_SIZE];
    uint64_t lastUse; // SlTimeMs of the last D3dSetTexture of this entry; 0 when created
    IDirect3DBaseTexture8* texture;
    int isCube;
    int index;
};

struct I3dTexTableState
{
    I3dTexEntry* entries;
    int count;
};

extern I3dTexTableState I3dTexTable;

// Allocates the table with every entry free and holding its own index. -1 (count 0) without memory or for
// a count that is not positive; a table that exists already is freed first.
int I3dTexCreateTable(int count);
// Frees every entry and the array, leaving no table (device shutdown). Safe to repeat.
void I3dTexFreeTable();
// Frees every used entry, keeping the table.
void I3dTexFreeAll();

// The entry of an index, or NULL when the index is outside the table.
I3dTexEntry* I3dTexGet(int tex);
// The first used entry whose name equals the upper-cased name (127 characters compared), or -1.
int I3dTexFind(const char* name);
// The first free entry, or -1 when the table is full or absent.
int I3dTexAllocEntry();

// refCount - 1, freeing the entry at 0; the count left. A free entry or an index outside the table is
// left alone (-1 outside, 0 free).
int I3dTexRelease(int tex);
// One more reference; the new count, or -1 for a free entry or an index outside the table.
int I3dTexAddRef(int tex);
// Releases the Direct3D texture and clears the entry whatever its count; -1 when already free.
int I3dTexFree(int tex);

// The sharing key of a texture: name when given, else the file name of path without folder and extension;
// upper case, cut to 127 characters. 0, or -1 with key empty when nothing is left.
int I3dTexMakeKey(const char* path, const char* name, char* key, int keySize);
// Stores an upper-cased copy of name (cut to 127 characters) as the entry's name.
void I3dTexSetName(I3dTexEntry* entry, const char* name);
