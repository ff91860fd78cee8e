/*
 * Builds the array of parts of one kind from a data file, with the item type supplying section
 * names, count key and key table. Load counts the items, constructs them, fills each from its own
 * section and then hands the array to a catalogue that owns it. If that yields no array, it falls
 * back to a single item as constructed.
 */
#include "PartCatalogue.h"

#include "MowerDataCount.h"

#include "SlLog.h"
#include "SlText.h"
#include "VarDb.h"

#include <cstdio>
#include <new>

namespace
{
constexpr int kSectionNameSize = 32;
} // namespace

template <class Item> int PartCatalogue<Item>::ReadCount()
{
    return MowerDataCount(Item::kListSection, Item::kCountKey, kPartKindItemMax, Item::kLogName, "items");
}

template <class Item> PartCatalogue<Item>* PartCatalogue<Item>::Load(const char* path)
{
    int loaded = SlTextLoad(path);
    int count = loaded >= 0 ? ReadCount() : 0;
    Item* items = count > 0 ? new (std::nothrow) Item[count] : nullptr;
    // The items have to be constructed first, because their constructors create the key table.
    // Without a table they keep their constructed values.
    if (items && Item::Table())
    {
        char section[kSectionNameSize];
        for (int i = 0; i < count; ++i)
        {
            snprintf(section, sizeof(section), Item::kItemSection, i);
            VarDbLoad(Item::Table(), nullptr, section, &items[i]);
            // Has to follow VarDbLoad, since it widens the 8-bit texts just written.
            items[i].FinishLoad(path, section);
        }
    }
    if (loaded == 0)
        SlTextUnload();
    int builtIn = !items;
    if (builtIn)
    {
        SlLog(SL_LOG_VERBOSE, "%s: no items in %s, one built-in item\n", Item::kLogName,
              path ? path : "(null)");
        count = 1;
        items = new (std::nothrow) Item[count];
    }
    PartCatalogue* catalogue = items ? new (std::nothrow) PartCatalogue(items, count) : nullptr;
    if (catalogue)
        catalogue->mBuiltIn = builtIn;
    if (!catalogue)
    {
        SlLog(SL_LOG_GENERAL, "%s: out of memory\n", Item::kLogName);
        // No catalogue took ownership, so the array is freed here.
        delete[] items;
    }
    return catalogue;
}

template <class Item> PartCatalogue<Item>::~PartCatalogue()
{
    delete[] mItems;
    mItems = nullptr;
    mCount = 0;
}

template <class Item> Item* PartCatalogue<Item>::GetItem(int index) const
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return &mItems[index];
}

// The member definitions are in this file only, so a new item type needs its own line here to
// link.
template class PartCatalogue<ChassisItem>;
template class PartCatalogue<EngineItem>;
template class PartCatalogue<TireItem>;
template class PartCatalogue<BrakeItem>;
template class PartCatalogue<SprocketItem>;
template class PartCatalogue<StarterItem>;
