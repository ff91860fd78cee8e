/*
 * Draws each pad button as an antialiased disc with its letter mixed in, sized to the font's cell
 * so that it sits in a line of text. The cell metrics give the diameter, the diameter gives the
 * letter's size, and both are centred on one point. The disc's coverage becomes the pixel's alpha,
 * while the letter's coverage only moves its colour from disc to ink.
 */
#include "PadSymbols.h"

#include <algorithm>
#include <cmath>

namespace
{

struct PadButton
{
    char letter;
    uint32_t disc; // RGB
    uint32_t ink;  // RGB of the letter
};

const PadButton BUTTONS[kPadSymbolCount] = {
    {'A', 0x3DA63D, 0xFFFFFF},
    {'B', 0xD83A3A, 0xFFFFFF},
    {'X', 0x3A6FD8, 0xFFFFFF},
    {'Y', 0xE8B923, 0x202020},
};

constexpr int SUPERSAMPLE = 4;
constexpr int MIN_DIAMETER = 5;
constexpr double LETTER_SHARE = 0.7; // of the disc's diameter
constexpr int GAP_AFTER = 1;

// The share of pixel (x, y) inside the circle, 0..255.
int DiscCoverage(int x, int y, double cx, double cy, double radius)
{
    int inside = 0;
    for (int sy = 0; sy < SUPERSAMPLE; sy++)
        for (int sx = 0; sx < SUPERSAMPLE; sx++)
        {
            // Samples sit at the centres of a 4 x 4 grid within the pixel; 8 of the 16 inside give
            // 8 * 255 / 16 = 127.
            double px = x + (sx + 0.5) / SUPERSAMPLE - cx, py = y + (sy + 0.5) / SUPERSAMPLE - cy;
            inside += px * px + py * py <= radius * radius;
        }
    return inside * 255 / (SUPERSAMPLE * SUPERSAMPLE);
}

uint32_t Mix(uint32_t a, uint32_t b, int t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // Signed channels let the ink be darker than the disc, as on Y. From 0x3D (61) to 0xFF at
        // t 128: 61 + 194 * 128 / 255 = 158.
        int ca = (int)(a >> shift & 0xFF), cb = (int)(b >> shift & 0xFF);
        out |= (uint32_t)(ca + (cb - ca) * t / 255) << shift;
    }
    return out;
}

struct Letter
{
    std::vector<uint8_t> coverage;
    int width = 0, rows = 0;
    int x0 = 0, y0 = 0; // its top-left pixel in the glyph
};

int LetterAt(const Letter& l, int x, int y)
{
    int lx = x - l.x0, ly = y - l.y0;
    if (lx < 0 || ly < 0 || lx >= l.width || ly >= l.rows)
        return 0;
    return l.coverage[(size_t)ly * l.width + lx];
}

} // namespace

int PadSymbolGlyph(FontRaster* raster, int button, BakedGlyph* out)
{
    if (button < 0 || button >= kPadSymbolCount)
        return -1;
    const PadButton& b = BUTTONS[button];
    FontCellMetrics m = FontRasterMetrics(raster);
    int descent = m.cellHeight - m.ascent;
    // With ascent 12 in a cell of 16, descent is 4 and the disc is 14 across, reaching halfway
    // into the descent; its letter is rendered at 10 pixels.
    int diameter = std::max(MIN_DIAMETER, std::min(m.ascent + descent / 2, m.cellHeight));
    Letter letter;
    int letterPixels = std::max(3, (int)std::lround(diameter * LETTER_SHARE));
    if (FontRasterLetter(raster, (unsigned char)b.letter, letterPixels, &letter.coverage, &letter.width,
                         &letter.rows) != 0)
        return -1;
    double radius = diameter / 2.0;
    double cx = radius, cy = (m.ascent + descent / 2) / 2.0;
    letter.x0 = (int)std::lround(cx - letter.width / 2.0);
    letter.y0 = (int)std::lround(cy - letter.rows / 2.0);
    out->code = kPadSymbolFirst + (unsigned)button;
    out->width = diameter;
    out->lead = 0;
    out->advance = diameter + GAP_AFTER;
    out->argb.assign((size_t)diameter * m.cellHeight, kBakeClear);
    for (int y = 0; y < m.cellHeight; y++)
        for (int x = 0; x < diameter; x++)
        {
            int alpha = DiscCoverage(x, y, cx, cy, radius);
            // Pixels outside the disc stay kBakeClear, so a letter can never show beyond its edge.
            if (alpha == 0)
                continue;
            uint32_t rgb = Mix(b.disc, b.ink, LetterAt(letter, x, y));
            out->argb[(size_t)y * diameter + x] = (uint32_t)alpha << 24 | rgb;
        }
    return 0;
}
