// The part kinds in the order shared by profiles, catalogues and menus.
#pragma once

enum PartKind
{
    PART_CHASSIS = 0,
    PART_ENGINE = 1,
    PART_TIRES = 2,
    PART_BRAKE = 3,
    PART_SPROCKET = 4,
    PART_STARTER = 5,
    PART_JERSEY = 6,
    PART_KIND_COUNT = 7,
};

// A profile keeps this many unlock flags per kind, so no catalogue holds more items.
constexpr int kPartKindItemMax = 20;
