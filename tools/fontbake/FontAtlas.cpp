/*
 * Lays glyphs out left to right in rows of equal height, in the order given, then copies their
 * images into one texture. FontAtlasPack repeats the layout at growing widths until the result
 * fits, and allocates the texture only once the final size is known.
 */
#include "FontAtlas.h"

namespace
{

constexpr int PAD = 1;
constexpr int MIN_SIDE = 16;

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// The height the glyphs take in rows of the given width, or -1 when one is wider than the texture.
int PlaceAll(std::vector<BakedGlyph>* glyphs, int cellHeight, int width)
{
    int x = PAD, y = PAD;
    for (BakedGlyph& g : *glyphs)
    {
        if (g.width == 0)
        {
            g.atlasX = g.atlasY = 0;
            continue;
        }
        if (g.width + 2 * PAD > width)
            return -1;
        // The right-hand clear column counts too, so a glyph that would touch the edge starts a
        // new row.
        if (x + g.width + PAD > width)
        {
            x = PAD;
            y += cellHeight + PAD;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += g.width + PAD;
    }
    return y + cellHeight + PAD;
}

void Blit(const BakedGlyph& g, int cellHeight, FontAtlas* atlas)
{
    for (int y = 0; y < cellHeight; y++)
        for (int x = 0; x < g.width; x++)
            atlas->argb[(size_t)(g.atlasY + y) * atlas->width + g.atlasX + x] =
                g.argb[(size_t)y * g.width + x];
}

} // namespace

int FontAtlasPack(std::vector<BakedGlyph>* glyphs, int cellHeight, int textureWidth, int maxSide,
                  FontAtlas* out)
{
    int width = textureWidth ? textureWidth : MIN_SIDE;
    int used = PlaceAll(glyphs, cellHeight, width);
    // Only an automatic width grows. One row of cells 20 high uses 1 + 20 + 1 = 22 rows, rounded
    // to 32, so width 16 is refused and 32 tried.
    while (!textureWidth && (used < 0 || NextPowerOfTwo(used) > width) && width < maxSide)
    {
        width *= 2;
        used = PlaceAll(glyphs, cellHeight, width);
    }
    if (used < 0 || NextPowerOfTwo(used) > maxSide)
        return -1;
    out->width = width;
    out->height = NextPowerOfTwo(used);
    out->argb.assign((size_t)out->width * out->height, kBakeClear);
    for (const BakedGlyph& g : *glyphs)
        if (g.width > 0)
            Blit(g, cellHeight, out);
    return 0;
}
