// Bakes a TrueType font at one pixel size into the game's text-font files: "<stem>.abc" with the glyph
// metrics and a texture "<stem>.tga" (or "<stem>.dds") holding the glyph images, white with coverage as
// alpha, and the pad-button symbols as coloured discs.
#pragma once

#include <string>

constexpr int kFontBakeMinPixels = 4;
constexpr int kFontBakeMaxPixels = 256;
constexpr int kFontBakeMaxOutline = 4;
constexpr int kFontBakeMaxTexture = 4096;

struct FontBakeOptions
{
    std::string fontPath;
    int pixelSize = 12;
    // A dark border of this many pixels around every glyph.
    int outline = 0;
    // 0: the smallest power of two that holds the glyphs in a texture no taller than it is wide.
    int textureWidth = 0;
    // The texture as a 32-bit DDS in place of the TGA.
    int dds = 0;
    // The line advance the file gives (pixels); 0: the face's own.
    int lineAdvance = 0;
};

// 0, or -1 with the reason in *error.
int FontBake(const FontBakeOptions& options, const std::string& stem, std::string* error);
