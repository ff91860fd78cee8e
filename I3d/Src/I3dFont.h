// The engine's own proportional bitmap font: one current font and global drawing settings; strings drawn
// as textured quads through the shared dynamic vertex buffer and a prebuilt quad index buffer.
#pragma once

#include <cstdint>

constexpr int I3D_FONT_FILE_SIZE = 8228;
constexpr int I3D_FONT_GLYPHS = 256;
constexpr int I3D_FONT_MAX_PAGES = 4;
// Quads drawn by one call; the index buffer holds room for more, of which these are filled.
constexpr int I3D_FONT_BATCH_QUADS = 200;
constexpr int I3D_FONT_INDICES = 2400;
constexpr int I3D_FONT_PRINT_SIZE = 2048;

// 32 bytes, as in the file; width is the texel width there and the advance in text heights once loaded.
struct I3dGlyph
{
    int page;
    int row;
    int x;
    float width;
    float uMin, vMin, uMax, vMax;
};

// The image of the font file (8228 bytes).
struct I3dFont
{
    float scale;
    int cellHeight;
    int first;
    int count;
    int pages;
    int pageTex[I3D_FONT_MAX_PAGES];
    I3dGlyph glyphs[I3D_FONT_GLYPHS];
};

static_assert(sizeof(I3dGlyph) == 32 && sizeof(I3dFont) == I3D_FONT_FILE_SIZE, "the font record is its file");

// Reads a font file of exactly I3D_FONT_FILE_SIZE bytes and its page textures, the path with its last four
// characters replaced by 'a' + page and ".dds". NULL (logged) for a file of another size, a glyph count
// outside 1..256, a page count outside 1..4, a cell height below 1, a glyph on a missing page, or a page
// that does not load.
I3dFont* I3dFontLoad(const char* path);
// Frees the page textures and the font; a current font is no longer current.
void I3dFontFree(I3dFont* font);
// Checks and completes a font image in memory: the glyph uvs from the page sizes, widths to advances,
// scale 1. 0, or -1 for the faults I3dFontLoad refuses. pageWidth/pageHeight: the size of each page.
int I3dFontPrepare(I3dFont* font, const int* pageWidth, const int* pageHeight);

// The default settings and the quad index buffer. 0, or -1 when the buffer cannot be made.
int I3dFontInit();
void I3dFontShutdown();
void I3dFontSelect(I3dFont* font);
I3dFont* I3dFontCurrent();

void I3dFontSetHeight(float height);
void I3dFontSetAspect(float aspect);
void I3dFontSetSlant(float slant);
// 0 left, 1 centred on x, 2 ending at x.
void I3dFontSetAlign(int align);
void I3dFontSetShadow(int on);
void I3dFontSetShadowOffset(float x, float y);
void I3dFontSetShadowColor(uint32_t argb);
void I3dFontSetColor(uint32_t argb);
// Channels 0..1.
void I3dFontSetColor4f(float a, float r, float g, float b);
void I3dFontSetBox(int on);
void I3dFontSetBoxTexture(int tex);
void I3dFontSetCursor(float x, float y);

// The width of s at the current settings; 0 without a font.
float I3dFontStringWidth(const char* s);
// Draws s with its top at y (y up), aligned on x; the width drawn, 0 without a font or for an empty string.
float I3dFontDraw(float x, float y, const char* s);
// The first n characters of s.
float I3dFontDrawN(float x, float y, const char* s, int n);
// The characters of s that fit in width.
int I3dFontCharsThatFit(const char* s, float width);
// Where a line of s that must fit in width ends: after the last blank or '-' before the width is reached,
// at a newline, at the end of s, or (a word longer than the line) where the width is reached, at least 1.
int I3dFontBreak(const char* s, float width);
// s wrapped inside the box with its top left at (x, y), the first skipLines lines left out, stopping before
// a line that would pass the bottom. The lines drawn.
int I3dFontDrawWrapped(float x, float y, float width, float height, const char* s, int skipLines);
// Formatted text (up to I3D_FONT_PRINT_SIZE - 1 characters) at the cursor, which then moves down a line.
float I3dFontPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
