// What the part screens show of one catalogue item of a part kind: name, description, price, model and,
// for jerseys, the texture on the jersey model.
#pragma once

#include "I3dTexTable.h"

constexpr const char* kJerseyPreviewModel = "Models\\Rider\\RiderJerseySelect.MD3";

struct PartChoice
{
    const char16_t* name;
    const char16_t* description;
    int price;
    const char* modelFile;
    I3dTexture texture;
};

// The items a part screen lists: the catalogue's, at most the profile's unlock flags of a kind and the
// list's rows; 0 for a kind out of range.
int PartChoiceCount(int kind);
// 0, or -1 for a kind or index out of range (out then untouched).
int PartChoiceOf(int kind, int index, PartChoice* out);
