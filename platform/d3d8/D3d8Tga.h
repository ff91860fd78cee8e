// TGA files (types 1, 2, 3 and their run-length variants 9, 10, 11) decoded into one image.
#pragma once

#include "D3d8Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a whole TGA file held in memory, top row first whatever the file's origin, into L8 or A8L8 (grey),
// X1R5G5B5 or A1R5G5B5 (16-bit), B, G, R bytes (24-bit), A8R8G8B8 (32-bit) or, through the colour map,
// X8R8G8B8 or A8R8G8B8. Sizes, offsets, counts and colour indices are checked against the file; on a bad file
// the result is -1 and error says why.
// An image with a side longer than maxSide (the device's largest texture) is refused from the header.
int D3d8TgaDecode(const uint8_t* data, size_t size, D3d8Image* out, std::string* error,
                  int maxSide = kD3d8MaxImageSide);
