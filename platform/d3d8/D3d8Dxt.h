// DXT1, DXT3 and DXT5 (S3TC) blocks to and from ARGB words, for conversions on the CPU.
#pragma once

#include "D3d8.h"

#include <cstdint>

// Decodes a width x height level of a DXT format (DXT2 and DXT4 as DXT3 and DXT5) into width x height ARGB
// words, top row first.
void D3d8DxtDecode(D3DFORMAT format, const uint8_t* blocks, int width, int height, uint32_t* argb);

// Encodes width x height ARGB words into a level of DXT1, DXT3 or DXT5 blocks (edge blocks repeat the last
// row and column).
void D3d8DxtEncode(D3DFORMAT format, const uint32_t* argb, int width, int height, uint8_t* blocks);
