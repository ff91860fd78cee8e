// Packs glyph images of one height into rows of a power-of-two texture, one clear texel around each.
#pragma once

#include "FontBakeGlyph.h"

#include <vector>

struct FontAtlas
{
    int width, height;
    std::vector<uint32_t> argb; // top row first
};

// Places every glyph (setting atlasX, atlasY) and copies the images in. textureWidth 0 picks the smallest
// power of two whose square holds them. 0, or -1 when they do not fit in maxSide x maxSide.
int FontAtlasPack(std::vector<BakedGlyph>* glyphs, int cellHeight, int textureWidth, int maxSide,
                  FontAtlas* out);
