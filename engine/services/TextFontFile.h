// The ".abc" glyph-metrics file of a text font, little-endian:
//   0 int32 version (5), 4 float cell height, 8 and 12 two 32-bit values layout does not use (the baking
//   tool stores the baseline's distance from the cell top and the pixel size there), 16 float line advance,
//   20 uint16 n (the highest mapped code), 22 uint16 x (n + 1) glyph index of each code, then int32 glyph
//   count and that many 24-byte glyph records.
// Files are untrusted: every size is checked against the image before anything is read from it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kTextFontVersion = 5;
constexpr size_t kTextFontVersionOffset = 0;
constexpr size_t kTextFontCellHeightOffset = 4;
constexpr size_t kTextFontHeader2Offset = 8;
constexpr size_t kTextFontHeader3Offset = 12;
constexpr size_t kTextFontLineAdvanceOffset = 16;
constexpr size_t kTextFontLastCodeOffset = 20;
constexpr size_t kTextFontMapOffset = 22;
constexpr size_t kTextFontGlyphBytes = 24;
constexpr const char* kTextFontExtension = "abc";

// One glyph record: the texture coordinates of the quad's edges, then in pixels the distance from the pen
// to the quad's left edge, the quad's width and the rest of the advance (the pen moves by lead + rest).
struct TextGlyph
{
    float uLeft, vTop, uRight, vBottom;
    int16_t lead;
    int16_t width;
    int16_t rest;
    int16_t unused;
};

// The header values and where the map lies in the image; the glyphs are copied out into an array the
// caller frees with SlFree.
struct TextFontImage
{
    float cellHeight;
    uint32_t header2, header3;
    float lineAdvance;
    uint16_t lastCode;
    const unsigned char* map;
    int glyphCount;
    TextGlyph* glyphs;
};

// Checks and reads an image of size bytes; name is for the log. 0, or -1 after a log line (nothing to
// free then). Map entries beyond the glyph count are accepted and stand for glyph 0.
int TextFontParse(const unsigned char* data, size_t size, const char* name, TextFontImage* out);

// The glyph index that the map gives a code, 0 for codes above the last one and for entries beyond the
// glyph count.
int TextFontMapLookup(const unsigned char* map, unsigned lastCode, int glyphCount, unsigned code);
