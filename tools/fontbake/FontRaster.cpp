/*
 * Renders characters through FreeType into images one cell high, white with an optional black
 * border, along with their pen metrics. FontRasterOpen fixes the size and computes the cell, which
 * the later placement relies on. FontRasterGlyph loads a glyph into the face's single slot, places
 * its coverage on the common baseline and turns it into ARGB. FontRasterLetter borrows the same
 * face at another size and gives back bare coverage, so it must restore the size before it
 * returns.
 */
#include "FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

// Owns the library and the face until FontRasterClose. pixelSize is kept so that the face can be
// set back after a letter of another size.
struct FontRaster
{
    FT_Library library;
    FT_Face face;
    int pixelSize;
    int outline;
    FontCellMetrics metrics;
};

namespace
{

constexpr double FIXED_ONE = 64.0; // FreeType's 26.6 fixed point

int Pixels26(FT_Pos v)
{
    // Rounds to the nearest pixel: 100 units are 1.56 pixels and give 2.
    return (int)std::lround((double)v / FIXED_ONE);
}

int SetSize(FontRaster* r, int pixels)
{
    return FT_Set_Pixel_Sizes(r->face, 0, (FT_UInt)pixels) == 0 ? 0 : -1;
}

// Coverage of the slot's gray bitmap placed in a width x cell image at column outline, the baseline on
// row ascent.
std::vector<uint8_t> PlaceBitmap(const FT_Bitmap& bmp, int top, int width, const FontRaster* r)
{
    const int cell = r->metrics.cellHeight;
    std::vector<uint8_t> cover((size_t)width * cell, 0);
    for (int row = 0; row < (int)bmp.rows; row++)
    {
        // top is the height of the bitmap's first row above the baseline: with ascent 12 and top 9
        // it lands on row 3. Rows that fall outside the cell are cut, as they would otherwise be
        // written outside the image.
        int y = r->metrics.ascent - top + row;
        if (y < 0 || y >= cell)
            continue;
        // FreeType's pitch is the signed byte step between rows and can differ from the width, so
        // the offset is computed in a signed type.
        const unsigned char* src = bmp.buffer + (ptrdiff_t)row * bmp.pitch;
        for (int col = 0; col < (int)bmp.width; col++)
            cover[(size_t)y * width + r->outline + col] = src[col];
    }
    return cover;
}

// The largest coverage within radius pixels, for the outline.
uint8_t Dilated(const std::vector<uint8_t>& cover, int width, int cell, int x, int y, int radius)
{
    uint8_t best = 0;
    for (int dy = -radius; dy <= radius; dy++)
        for (int dx = -radius; dx <= radius; dx++)
        {
            int sx = x + dx, sy = y + dy;
            // Adding radius to the squared limit rounds the disc out: radius 1 allows 2 and takes
            // in the diagonals, radius 2 allows 6 and still leaves out the corners at 8.
            if (dx * dx + dy * dy > radius * radius + radius || sx < 0 || sy < 0 || sx >= width || sy >= cell)
                continue;
            best = std::max(best, cover[(size_t)sy * width + sx]);
        }
    return best;
}

// White glyph over a black border: straight alpha is the union, the colour the glyph's share of it.
uint32_t Texel(int glyph, int border)
{
    int alpha = std::max(glyph, border);
    // Returning here also keeps the division below from dividing by zero.
    if (alpha == 0)
        return kBakeClear;
    // Glyph 128 over border 255 gives alpha 255 and grey 128; without a border the same glyph
    // gives alpha 128 and pure white.
    int grey = 255 * glyph / alpha;
    return (uint32_t)alpha << 24 | (uint32_t)grey << 16 | (uint32_t)grey << 8 | (uint32_t)grey;
}

void ToArgb(const std::vector<uint8_t>& cover, const FontRaster* r, BakedGlyph* out)
{
    const int cell = r->metrics.cellHeight;
    out->argb.assign((size_t)out->width * cell, kBakeClear);
    for (int y = 0; y < cell; y++)
        for (int x = 0; x < out->width; x++)
        {
            int glyph = cover[(size_t)y * out->width + x];
            int border = r->outline ? Dilated(cover, out->width, cell, x, y, r->outline) : 0;
            out->argb[(size_t)y * out->width + x] = Texel(glyph, border);
        }
}

int LoadRendered(FontRaster* r, unsigned code)
{
    // Code 0 asks for glyph 0, the missing-glyph box, on purpose. Another code that maps to index
    // 0 is refused, so the box does not pass for a real character.
    FT_UInt index = code ? FT_Get_Char_Index(r->face, code) : 0;
    if (code && index == 0)
        return -1;
    if (FT_Load_Glyph(r->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return -1;
    // PlaceBitmap reads one byte per pixel, so only gray bitmaps are accepted; an empty one, such
    // as a space, has nothing to read and passes in any mode.
    return r->face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || r->face->glyph->bitmap.width == 0 ? 0
                                                                                                        : -1;
}

FontCellMetrics CellMetrics(const FT_Face face, int outline)
{
    const FT_Size_Metrics& m = face->size->metrics;
    // Both parts round up so that partly covered rows fit; the descender is negative below the
    // baseline, hence the sign change. Ascender 700, descender -180 and outline 1 give 11 and 3,
    // so ascent 12 and cell height 11 + 3 + 2 = 16.
    int ascent = (int)std::ceil((double)m.ascender / FIXED_ONE);
    int descent = (int)std::ceil((double)-m.descender / FIXED_ONE);
    FontCellMetrics c;
    c.ascent = ascent + outline;
    c.cellHeight = ascent + descent + 2 * outline;
    c.lineAdvance = Pixels26(m.height) + 2 * outline;
    return c;
}

} // namespace

FontRaster* FontRasterOpen(const std::string& path, int pixelSize, int outline, std::string* error)
{
    FontRaster* r = new FontRaster();
    r->pixelSize = pixelSize;
    r->outline = outline;
    if (FT_Init_FreeType(&r->library) != 0)
    {
        *error = "FreeType could not start";
        delete r;
        return nullptr;
    }
    if (FT_New_Face(r->library, path.c_str(), 0, &r->face) != 0)
    {
        *error = "not a font file FreeType can read: " + path;
        FT_Done_FreeType(r->library);
        delete r;
        return nullptr;
    }
    // From here on both library and face exist, so FontRasterClose can do the cleanup.
    if (!FT_IS_SCALABLE(r->face) || SetSize(r, pixelSize) != 0)
    {
        *error = "the font cannot be scaled to the size asked for";
        FontRasterClose(r);
        return nullptr;
    }
    // Must follow SetSize, since the metrics are read from the face's current size.
    r->metrics = CellMetrics(r->face, outline);
    return r;
}

void FontRasterClose(FontRaster* r)
{
    if (!r)
        return;
    // The face belongs to the library and is released before it.
    if (r->face)
        FT_Done_Face(r->face);
    FT_Done_FreeType(r->library);
    delete r;
}

FontCellMetrics FontRasterMetrics(const FontRaster* r)
{
    return r->metrics;
}

int FontRasterHasChar(FontRaster* r, unsigned code)
{
    return FT_Get_Char_Index(r->face, code) != 0 ? 1 : 0;
}

int FontRasterGlyph(FontRaster* r, unsigned code, BakedGlyph* out)
{
    if (LoadRendered(r, code) != 0)
        return -1;
    const FT_GlyphSlot slot = r->face->glyph;
    out->code = code;
    // The outline widens the image on both sides and moves its left edge back, leaving the glyph
    // in place and the advance unchanged: a bitmap 7 wide at left 1 with outline 2 becomes width
    // 11, lead -1. An empty glyph gets no border and stays 0 wide.
    out->width = (int)slot->bitmap.width ? (int)slot->bitmap.width + 2 * r->outline : 0;
    out->lead = slot->bitmap_left - r->outline;
    out->advance = Pixels26(slot->advance.x);
    if (out->width == 0)
    {
        out->argb.clear();
        return 0;
    }
    ToArgb(PlaceBitmap(slot->bitmap, slot->bitmap_top, out->width, r), r, out);
    return 0;
}

int FontRasterLetter(FontRaster* r, unsigned code, int pixelSize, std::vector<uint8_t>* coverage, int* width,
                     int* rows)
{
    FT_UInt index = FT_Get_Char_Index(r->face, code);
    int result = -1;
    if (index && SetSize(r, pixelSize) == 0 && FT_Load_Glyph(r->face, index, FT_LOAD_DEFAULT) == 0)
    {
        // Thickening comes between loading and rendering, so the coverage is that of the bolder
        // shape.
        FT_GlyphSlot_Embolden(r->face->glyph);
        if (FT_Render_Glyph(r->face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
            r->face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        {
            const FT_Bitmap& bmp = r->face->glyph->bitmap;
            *width = (int)bmp.width;
            *rows = (int)bmp.rows;
            // The coverage is copied out row by row without the pitch, because the next load
            // reuses the slot's bitmap.
            coverage->assign((size_t)bmp.width * bmp.rows, 0);
            for (int y = 0; y < (int)bmp.rows; y++)
                for (int x = 0; x < (int)bmp.width; x++)
                    (*coverage)[(size_t)y * bmp.width + x] = bmp.buffer[(ptrdiff_t)y * bmp.pitch + x];
            result = 0;
        }
    }
    // Runs after failures too; otherwise later FontRasterGlyph calls would render at the letter's
    // size.
    SetSize(r, r->pixelSize);
    return result;
}
