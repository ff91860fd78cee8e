// The surfaces read from "Surfaces.ini" and the records of pairs of them: a reference-counted singleton.
#pragma once

#include "Surface.h"

#include <cstdint>

// Surfaces whose pair records are kept; the Game sets SurfaceTable::sPairTableSize before the first
// acquisition.
constexpr int kSurfacePairTableSize = 16;
// More surfaces than this in a file are not read.
constexpr int kSurfaceMaxCount = 256;

class SurfaceTable
{
  public:
    static int sPairTableSize;

    // Created on the first call with an empty pair table; every call adds one reference.
    static SurfaceTable* Acquire();
    // The last release frees every surface and pair record and the table.
    static void Release();
    static SurfaceTable* Instance() { return sInstance; }
    static int References() { return sReferences; }

    // Replaces the table's contents with the file's. A missing file, section or key is not an error (it is
    // logged): always 0.
    int Load(const char* path);
    // The surface of that exact name, the one defined last when there are two; NULL when there is none.
    static Surface* FindSurface(const char* name);

    // The pair record of surfaces i and j (either order); NULL when there is none or an index is out of
    // range.
    SurfaceInterface* GetPair(int i, int j) const;
    SurfaceInterface** PairCell(int i, int j) const;
    // Stores record in both cells, freeing the record it replaces. -1 (record not taken) for an index out
    // of range.
    int SetPair(int i, int j, SurfaceInterface* record);
    // The next surface, pushed at the head; NULL without memory.
    Surface* CreateSurface();
    // A fresh record stored for (i, j); NULL for an index out of range or without memory.
    SurfaceInterface* CreatePair(int i, int j);
    // The pair record of a and b from their own values: geometric mean frictions, product elasticity.
    SurfaceInterface* MixPair(const Surface* a, const Surface* b);
    // Frees every surface and pair record; ids start again at 0.
    void Clear();

    SurfaceInterface** mMatrix = nullptr;
    Surface* mHead = nullptr;
    int32_t mNextId = 0;
    int32_t mSize = 0;

  private:
    SurfaceTable();
    ~SurfaceTable();
    SurfaceTable(const SurfaceTable&) = delete;
    SurfaceTable& operator=(const SurfaceTable&) = delete;
    void LoadSurfaces(int count);
    void LoadPairs(int count);

    static SurfaceTable* sInstance;
    static int sReferences;
};
