// The pad's A, B, X and Y buttons as glyphs: discs in the buttons' colours with their letters.
#pragma once

#include "FontBakeGlyph.h"
#include "FontRaster.h"

constexpr unsigned kPadSymbolFirst = 0x10;
constexpr int kPadSymbolCount = 4;

// The symbol for code kPadSymbolFirst + button. 0, or -1 when the face has no such letter.
int PadSymbolGlyph(FontRaster* raster, int button, BakedGlyph* out);
