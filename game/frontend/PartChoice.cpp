/*
 * Turns a part kind and list index into one common record, although each kind has its own item
 * type in the catalogue. PartChoiceCount sets the range PartChoiceOf accepts, so the two agree on
 * which indices exist. Jerseys share one model and differ by texture; the other kinds bring their
 * own model and no texture.
 */
#include "PartChoice.h"

#include "MowerData.h"
#include "PartKind.h"
#include "VertList.h"

#include <algorithm>

namespace
{
// Null for a kind without a case, jerseys included, and for an index where the catalogue returns
// no item.
const PartItemHead* HeadOf(int kind, int index)
{
    const PartItemHead* head = nullptr;
    switch (kind)
    {
    case PART_CHASSIS:
        if (const ChassisItem* item = MowerData::Chassis(index))
            head = &item->mHead;
        break;
    case PART_ENGINE:
        if (const EngineItem* item = MowerData::Engine(index))
            head = &item->mHead;
        break;
    case PART_TIRES:
        if (const TireItem* item = MowerData::Tire(index))
            head = &item->mHead;
        break;
    case PART_BRAKE:
        if (const BrakeItem* item = MowerData::Brake(index))
            head = &item->mHead;
        break;
    case PART_SPROCKET:
        if (const SprocketItem* item = MowerData::Sprocket(index))
            head = &item->mHead;
        break;
    case PART_STARTER:
        if (const StarterItem* item = MowerData::Starter(index))
            head = &item->mHead;
        break;
    }
    return head;
}
} // namespace

int PartChoiceCount(int kind)
{
    if (kind < 0 || kind >= PART_KIND_COUNT)
        return 0;
    int counts[PART_KIND_COUNT] = {};
    MowerData::PartCounts(counts);
    // The smallest of the three limits wins, and a negative count becomes 0.
    return std::clamp(std::min(counts[kind], std::min(kPartKindItemMax, kVertListCapacity)), 0,
                      kPartKindItemMax);
}

int PartChoiceOf(int kind, int index, PartChoice* out)
{
    // An unknown kind has a count of 0, so this test rejects it too.
    if (index < 0 || index >= PartChoiceCount(kind))
        return -1;
    if (kind == PART_JERSEY)
    {
        // The record holds pointers taken from the item, so it must not outlive the catalogue's
        // data.
        const JerseyItem* jersey = MowerData::Jerseys().GetItem(index);
        if (!jersey)
            return -1;
        *out = {jersey->mName, jersey->mDescription, jersey->mPrice, kJerseyPreviewModel, jersey->mTexture};
        return 0;
    }
    const PartItemHead* head = HeadOf(kind, index);
    if (!head)
        return -1;
    *out = {head->mName, head->mDescription, head->mPrice, head->mModelFile, I3D_TEX_NONE};
    return 0;
}
