// The game's bitmap font: glyph metrics from a ".abc" file (TextFontFile.h), glyph images from the texture
// of the same name. UTF-16 text is laid out with a pen, a scale, alignment, newlines and an optional
// cut-off with "...", and drawn as textured quads through the shared dynamic vertex buffer, one draw call
// per batch.
#pragma once

#include "I3dTexTable.h"
#include "TextAlign.h"
#include "TextFontFile.h"
#include "Win32.h"

#include <cstdint>

// Quads of one draw call; a batch with more text is drawn in several calls.
constexpr int kTextFontBatchQuads = 800;
// Narrow and formatted texts are converted or formatted into this many characters, terminator included.
constexpr int kTextFontConvertSize = 2048;
constexpr float kTextFontDefaultCell = 36.0f;
constexpr uint32_t kTextFontWhite = 0xFFFFFFFF;

// The characters the pad's buttons are drawn for.
constexpr char16_t kTextPadA = 0x10;
constexpr char16_t kTextPadB = 0x11;
constexpr char16_t kTextPadX = 0x12;
constexpr char16_t kTextPadY = 0x13;

// A corner of a quad waiting in a batch, in the projection's units.
struct TextVertex
{
    float x, y;
    float u, v;
    uint32_t color;
};

class TextFont
{
  public:
    TextFont();
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // A new font loaded from path; a failed load still gives the font, without glyphs (see IsLoaded).
    static TextFont* TextFontFromFile(const char* path);

    // path is the font name without extension: "<path>.abc" is read whole and the texture of the same name
    // loaded (shared). A font loaded before is emptied first. 0, or -1 after a log line with the font left
    // without glyphs. A loaded font becomes the current one.
    int Load(const char* path);
    int IsLoaded() const;

    void MakeCurrent();
    // The font the console, the head-up display and developer text draw with; NULL when none.
    static TextFont* GetCurrent();

    void SetPos(float x, float y);
    void SetX(float x);
    // penY += lineAdvance (unscaled).
    void NewLine();
    void SetScale(float sx, float sy);
    void SetSpacing(float s);

    // width = the widest line's advances x scaleX, height = (cellHeight + newlines x lineAdvance) x scaleY;
    // with firstLineOnly the first newline ends the text. A newline's own advance counts towards the line
    // after it. 0, or E_INVALIDARG for a null pointer.
    HRESULT MeasureText(const char16_t* text, float* width, float* height, int firstLineOnly) const;
    float GetTextWidth(const char16_t* text) const;
    float GetTextWidthNarrow(const char* text) const;
    float GetCharWidth(unsigned code) const;
    static int IsSpace(unsigned code);
    // Where text breaks to fit maxWidth: the end of the text, the first newline, the last space (never the
    // first character) before the character that overflows, or that character itself. The line before the
    // break holds at least one character unless the text is empty or starts with a newline.
    int FindLineBreak(const char16_t* text, float maxWidth) const;

    // Batches nest; the outermost End draws what they collected. End returns -1 without an open batch.
    void Begin();
    int End();
    // Draws the quads collected so far; an open batch stays open. The game calls it once a frame for
    // each of its fonts so that no text waits for a later frame.
    void Flush();

    // Draws at (x, y) with the alignment, colour, scale and cut-off; the pen stays after the text.
    void DrawText(float x, float y, const char16_t* text);
    void DrawTextColored(float x, float y, uint32_t argb, const char16_t* text);
    // Bytes are Latin-1 characters; at most kTextFontConvertSize - 1 of them.
    void DrawTextNarrow(float x, float y, const char* text);
    void Print(const char16_t* text);
    void PrintNarrow(const char* text);
    void PrintColored(uint32_t argb, const char16_t* text);
    // Formats into kTextFontConvertSize characters (cut) and prints at the pen of font, or of the current
    // font when font is NULL.
    static void Printf(TextFont* font, const char* format, ...) __attribute__((format(printf, 2, 3)));

    float cellHeight;
    uint32_t header2, header3;
    float lineAdvance;
    float scaleX, scaleY;
    // Moves the top edge of every glyph quad right (a slant); the pen does not move by it.
    float spacing;
    float penX, penY;
    uint16_t lastCode;
    const unsigned char* map; // inside file
    int mapOwned;
    int glyphCount;
    TextGlyph* glyphs;
    int batchDepth;
    void* file;
    int quadCount;
    I3dTexture texture;
    TextAlign hAlign, vAlign;
    uint32_t color;
    float maxWidth; // 0: no cut-off
    // quadCount quads of 4 corners wait here until the batch is drawn.
    TextVertex* pending;

  private:
    void Unload();
    const TextGlyph* GlyphFor(unsigned code) const;
    float LineWidth(const char16_t* line) const;
    void AlignLine(float x, const char16_t* line);
    void AddGlyph(const TextGlyph* g);
    void AddEllipsis();
    int DrawPending();
};
