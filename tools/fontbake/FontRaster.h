// Glyph images from a TrueType face through FreeType, placed in cells of one height with a shared baseline.
#pragma once

#include "FontBakeGlyph.h"

#include <string>

struct FontRaster;

struct FontCellMetrics
{
    int ascent; // the baseline's row from the cell top, outline included
    int cellHeight;
    int lineAdvance;
};

// NULL with *error set when the file is not a usable face or the size cannot be set.
FontRaster* FontRasterOpen(const std::string& path, int pixelSize, int outline, std::string* error);
void FontRasterClose(FontRaster* raster);
FontCellMetrics FontRasterMetrics(const FontRaster* raster);

int FontRasterHasChar(FontRaster* raster, unsigned code);
// The character's glyph (code 0: the face's missing-glyph box) as white with coverage, with the outline.
// 0, or -1 when FreeType cannot render it.
int FontRasterGlyph(FontRaster* raster, unsigned code, BakedGlyph* out);
// Coverage (0..255) of a letter rendered boldened at pixelSize, for the pad symbols: width x rows bytes.
int FontRasterLetter(FontRaster* raster, unsigned code, int pixelSize, std::vector<uint8_t>* coverage,
                     int* width, int* rows);
