// The baked font's files: the ".abc" metrics in the text font's format (TextFontFile.h) and its texture.
#pragma once

#include "FontAtlas.h"
#include "FontBakeGlyph.h"

#include <string>
#include <vector>

struct FontFileHeader
{
    float cellHeight;
    uint32_t baseline;  // kept in the second header value
    uint32_t pixelSize; // kept in the third
    float lineAdvance;
};

// map[code] = glyph index for codes 0..map.size() - 1 (at most 65536 entries).
std::vector<uint8_t> FontFileAbc(const FontFileHeader& header, const std::vector<uint16_t>& map,
                                 const std::vector<BakedGlyph>& glyphs, const FontAtlas& atlas);
// 32-bit with alpha, bottom row first.
std::vector<uint8_t> FontFileTga(const FontAtlas& atlas);
// Uncompressed A8R8G8B8 without mip levels.
std::vector<uint8_t> FontFileDds(const FontAtlas& atlas);
// 0, or -1 when the file cannot be written whole.
int FontFileWrite(const std::string& path, const std::vector<uint8_t>& bytes);
