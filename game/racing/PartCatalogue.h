// The six part catalogues read from "MowerData.ini": section "Chassis" with "numChassis" and the items in
// "Chassis00", "Chassis01", ..., and likewise for engines, tyres, brakes, sprockets and starters.
#pragma once

#include "PartItem.h"

#include <cstdint>

template <class Item> class PartCatalogue
{
  public:
    // At most kPartKindItemMax items (the rest is logged and left out). Without the file, the section or a
    // positive count: one item with the built-in values, so that index 0 is always valid. NULL only
    // without memory.
    static PartCatalogue* Load(const char* path);
    ~PartCatalogue();
    PartCatalogue(const PartCatalogue&) = delete;
    PartCatalogue& operator=(const PartCatalogue&) = delete;

    // NULL out of range.
    Item* GetItem(int index) const;
    int Count() const { return mCount; }
    // 1 when the file gave no items and the catalogue holds the one built-in item.
    int IsBuiltIn() const { return mBuiltIn; }

    Item* mItems;
    int32_t mCount;
    uint8_t mBuiltIn = 0;

  private:
    PartCatalogue(Item* items, int count) : mItems(items), mCount(count) {}
    static int ReadCount();
};

using ChassisCatalogue = PartCatalogue<ChassisItem>;
using EngineCatalogue = PartCatalogue<EngineItem>;
using TireCatalogue = PartCatalogue<TireItem>;
using BrakeCatalogue = PartCatalogue<BrakeItem>;
using SprocketCatalogue = PartCatalogue<SprocketItem>;
using StarterCatalogue = PartCatalogue<StarterItem>;
