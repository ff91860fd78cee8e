/*
 * Runs the whole bake: options are checked, glyphs rendered, packed into an atlas and written as a
 * metrics file and a texture. Glyphs are referred to by their index in one list, which the code
 * map stores, so the list's order must stay fixed from BakeGlyphs to the files. Each step stops
 * the bake on failure and leaves the reason in *error.
 */
#include "FontBake.h"

#include "FontAtlas.h"
#include "FontFiles.h"
#include "FontRaster.h"
#include "PadSymbols.h"

#include <vector>

namespace
{

// The characters the game's texts use: ASCII, Latin-1 and a few typographic marks.
struct CodeRange
{
    unsigned first, last;
};

const CodeRange CODES[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x2013, 0x2014}, {0x2018, 0x2019},
    {0x201C, 0x201D}, {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
};

constexpr unsigned NEWLINE = 0x0A;
constexpr int GLYPH_MISSING = 0;
constexpr int GLYPH_EMPTY = 1; // the newline's: no image and no advance, so a line's width is its own

// map[code] is an index into glyphs; a code without a glyph holds 0 and so shows the missing-glyph
// box.
struct Baked
{
    std::vector<BakedGlyph> glyphs;
    std::vector<uint16_t> map;
};

int AddGlyph(Baked* baked, const BakedGlyph& g)
{
    // Codes jumped over are filled with GLYPH_MISSING: adding 0xA0 to a map that ends at 0x7E
    // grows it to 161 entries, with 0x7F to 0x9F set to 0.
    if (g.code >= baked->map.size())
        baked->map.resize(g.code + 1, GLYPH_MISSING);
    // The index is taken before the push, when the list's size is still the new glyph's position.
    baked->map[g.code] = (uint16_t)baked->glyphs.size();
    baked->glyphs.push_back(g);
    return 0;
}

int BakeGlyphs(FontRaster* raster, Baked* baked, std::string* error)
{
    BakedGlyph g = {};
    if (FontRasterGlyph(raster, 0, &g) != 0)
    {
        *error = "the font's missing-glyph box cannot be rendered";
        return -1;
    }
    // These two pushes must come first and in this order, because GLYPH_MISSING and GLYPH_EMPTY
    // are fixed indexes 0 and 1.
    baked->glyphs.push_back(g);
    baked->glyphs.push_back(BakedGlyph{NEWLINE, 0, 0, 0, {}, 0, 0});
    baked->map.assign(NEWLINE + 1, GLYPH_MISSING);
    baked->map[NEWLINE] = GLYPH_EMPTY;
    for (int button = 0; button < kPadSymbolCount; button++)
    {
        if (PadSymbolGlyph(raster, button, &g) != 0)
        {
            *error = "the font has no letters for the pad symbols";
            return -1;
        }
        AddGlyph(baked, g);
    }
    // A character the font lacks, or that fails to render, is skipped and does not fail the bake;
    // its code keeps the missing-glyph box.
    for (const CodeRange& range : CODES)
        for (unsigned code = range.first; code <= range.last; code++)
            if (FontRasterHasChar(raster, code) && FontRasterGlyph(raster, code, &g) == 0)
                AddGlyph(baked, g);
    return 0;
}

int CheckOptions(const FontBakeOptions& o, std::string* error)
{
    // In the width test, v & (v - 1) clears the lowest set bit and leaves 0 for a power of two:
    // 512 & 511 is 0, but 768 & 767 is 512. Width 0 skips the test and means automatic.
    if (o.pixelSize < kFontBakeMinPixels || o.pixelSize > kFontBakeMaxPixels)
        *error = "the pixel size must lie between 4 and 256";
    else if (o.outline < 0 || o.outline > kFontBakeMaxOutline)
        *error = "the outline must lie between 0 and 4";
    else if (o.textureWidth &&
             (o.textureWidth & (o.textureWidth - 1) || o.textureWidth > kFontBakeMaxTexture))
        *error = "the texture width must be a power of two up to 4096";
    else
        return 0;
    return -1;
}

int WriteFiles(const std::string& stem, const FontFileHeader& header, const Baked& baked,
               const FontAtlas& atlas, int dds, std::string* error)
{
    std::string texture = stem + (dds ? ".dds" : ".tga");
    if (FontFileWrite(stem + ".abc", FontFileAbc(header, baked.map, baked.glyphs, atlas)) != 0 ||
        FontFileWrite(texture, dds ? FontFileDds(atlas) : FontFileTga(atlas)) != 0)
    {
        *error = "could not write " + stem + ".abc and " + texture;
        return -1;
    }
    return 0;
}

} // namespace

int FontBake(const FontBakeOptions& options, const std::string& stem, std::string* error)
{
    if (CheckOptions(options, error) != 0)
        return -1;
    FontRaster* raster = FontRasterOpen(options.fontPath, options.pixelSize, options.outline, error);
    if (!raster)
        return -1;
    FontCellMetrics metrics = FontRasterMetrics(raster);
    Baked baked;
    int result = BakeGlyphs(raster, &baked, error);
    // The glyphs own copies of their pixels, so the raster can go before packing; closing it ahead
    // of the result check covers the failure path too.
    FontRasterClose(raster);
    if (result != 0)
        return -1;
    FontAtlas atlas;
    // Packing also sets atlasX and atlasY in the glyphs, which the metrics file needs for its
    // texture coordinates.
    if (FontAtlasPack(&baked.glyphs, metrics.cellHeight, options.textureWidth, kFontBakeMaxTexture, &atlas) !=
        0)
    {
        *error = "the glyphs do not fit in the texture";
        return -1;
    }
    FontFileHeader header = {(float)metrics.cellHeight, (uint32_t)metrics.ascent, (uint32_t)options.pixelSize,
                             (float)(options.lineAdvance > 0 ? options.lineAdvance : metrics.lineAdvance)};
    return WriteFiles(stem, header, baked, atlas, options.dds, error);
}
