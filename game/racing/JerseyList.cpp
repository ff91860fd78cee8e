/*
 * Reads a numbered list of jerseys from an ini section into one owned array and answers lookups by
 * index. Load empties the list, opens the text file, sizes the array from "numItems" and fills it
 * entry by entry. mCount is raised after the array exists, so a failed load leaves an empty list
 * for which GetItem returns null.
 */
#include "JerseyList.h"

#include "MowerDataCount.h"
#include "PartKind.h"
#include "SlLog.h"
#include "SlStr.h"
#include "SlText.h"
#include "Utf16Text.h"

#include <cstdio>
#include <new>

namespace
{
constexpr const char* kSection = "Jerseys";
constexpr int kKeySize = 32;

void ReadText(char16_t* out, int units, const char* key)
{
    char text[kJerseyTextSize];
    SlTextGetString(text, key, "", sizeof(text));
    Utf16FromData(out, units, text);
}

// Keys carry a two-digit index: jersey 3 reads "03.name", "03.price" and so on. The text file must
// be loaded by then.
void ReadItem(JerseyItem* item, int index)
{
    char key[kKeySize];
    item->mTexture = kJerseyNoTexture;
    snprintf(key, sizeof(key), "%02i.name", index);
    ReadText(item->mName, kJerseyTextSize, key);
    snprintf(key, sizeof(key), "%02i.description", index);
    ReadText(item->mDescription, kJerseyTextSize, key);
    snprintf(key, sizeof(key), "%02i.textureFile", index);
    SlTextGetString(item->mTextureFile, key, "", sizeof(item->mTextureFile));
    snprintf(key, sizeof(key), "%02i.price", index);
    SlTextGetInt(&item->mPrice, key, kJerseyDefaultPrice);
}
} // namespace

JerseyList::JerseyList() : mCount(0), mItems(nullptr) {}

JerseyList::~JerseyList()
{
    Clear();
}

void JerseyList::Clear()
{
    delete[] mItems;
    mItems = nullptr;
    mCount = 0;
}

int JerseyList::Load(const char* path)
{
    Clear();
    int loaded = SlTextLoad(path);
    if (loaded < 0)
        return -1;
    int count = MowerDataCount(kSection, "numItems", kPartKindItemMax, "JerseyList", "jerseys");
    mItems = count > 0 ? new (std::nothrow) JerseyItem[count] : nullptr;
    if (mItems)
    {
        mCount = count;
        for (int i = 0; i < count; ++i)
            ReadItem(&mItems[i], i);
    }
    // A positive result leaves the text loaded; after 0 it is unloaded here, once the items have
    // been read.
    if (loaded == 0)
        SlTextUnload();
    return mItems ? 0 : -1;
}

const JerseyItem* JerseyList::GetItem(int index) const
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return &mItems[index];
}

int JerseyList::GetTexturePath(int index, const char* folder, char* out, size_t size) const
{
    const JerseyItem* item = GetItem(index);
    if (!out || size == 0)
        return -1;
    if (item && SlStrCopy(out, folder ? folder : "", size) == 0 &&
        SlStrAppend(out, item->mTextureFile, size) == 0)
        return 0;
    if (item)
        SlLog(SL_LOG_WARNING, "JerseyList: texture path too long for %s\n", item->mTextureFile);
    // The folder may already be in out when the append fails, so out is emptied.
    out[0] = 0;
    return -1;
}
