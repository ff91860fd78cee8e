// The riders' jerseys from the section "Jerseys" of "MowerData.ini": names, prices and texture files.
#pragma once

#include "SlSystem.h"

#include <cstddef>
#include <cstdint>

constexpr int kJerseyTextSize = 32;
constexpr int kJerseyDefaultPrice = 2;
constexpr int32_t kJerseyNoTexture = -1;

struct JerseyItem
{
    // kJerseyNoTexture until the texture is loaded.
    int32_t mTexture;
    char16_t mName[kJerseyTextSize];
    char16_t mDescription[kJerseyTextSize];
    // Relative to the data folder.
    char mTextureFile[SL_PATH_SIZE];
    int32_t mPrice;
};

class JerseyList
{
  public:
    JerseyList();
    ~JerseyList();
    JerseyList(const JerseyList&) = delete;
    JerseyList& operator=(const JerseyList&) = delete;

    // Clears the list, then reads "numItems" jerseys (at most kPartKindItemMax, the rest logged). 0, or -1
    // (list empty) without the file, the section or a positive count.
    int Load(const char* path);
    void Clear();

    // NULL out of range, which callers take as no jersey.
    const JerseyItem* GetItem(int index) const;
    int Count() const { return mCount; }
    // out = folder + the item's texture file. 0, or -1 (out emptied, logged) without such an item or when
    // the path does not fit in size.
    int GetTexturePath(int index, const char* folder, char* out, size_t size) const;

    int32_t mCount;
    JerseyItem* mItems;
};
