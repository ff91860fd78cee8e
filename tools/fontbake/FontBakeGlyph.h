// One baked glyph: a full-cell-high image and the metrics the font file stores for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BakedGlyph
{
    unsigned code;              // the character it was made for; 0 for glyph 0
    int width;                  // image columns
    int lead;                   // from the pen to the image's left edge
    int advance;                // the pen's move
    std::vector<uint32_t> argb; // width x cell height, top row first; straight alpha
    // Where the atlas put it.
    int atlasX, atlasY;
};

// Transparent texels are white, so filtering at glyph edges never darkens them.
constexpr uint32_t kBakeClear = 0x00FFFFFF;
