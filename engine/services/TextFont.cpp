/*
 * Loads a bitmap font and turns text into textured quads. Load reads the metrics file and its
 * texture; DrawText then walks the characters, aligns each line at its start and lets AddGlyph
 * append a quad and advance the pen. Quads wait in pending until the outermost End, a Flush or a
 * full buffer sends them out through DrawPending. Measuring and drawing get their glyphs from the
 * same lookup, GlyphFor, so widths match the pen's movement. The current font is a single global
 * pointer shared by all fonts.
 */
#include "TextFont.h"

#include "I3dTexFile.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPath.h"
#include "SlStr.h"
#include "TextFontBatch.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{

constexpr int QUAD_CORNERS = 4;
constexpr int ELLIPSIS_DOTS = 3;
constexpr char16_t NEWLINE = u'\n';
constexpr char16_t DOT = u'.';
constexpr unsigned SPACE = 32;

TextFont* gCurrentFont = nullptr;

// Bytes as Latin-1 characters into out (kTextFontConvertSize units), cut and terminated.
void Widen(const char* text, char16_t* out)
{
    int n = 0;
    // A null text gives an empty string. The cast through unsigned char keeps byte 0xE9 as 0x00E9;
    // where char is signed it would otherwise become 0xFFE9.
    for (; text && text[n] && n < kTextFontConvertSize - 1; n++)
        out[n] = (char16_t)(unsigned char)text[n];
    out[n] = 0;
}

} // namespace

TextFont::TextFont()
    : cellHeight(kTextFontDefaultCell), header2(0), header3(0), lineAdvance(kTextFontDefaultCell),
      scaleX(1.0f), scaleY(1.0f), spacing(0.0f), penX(0.0f), penY(0.0f), lastCode(0), map(nullptr),
      mapOwned(0), glyphCount(0), glyphs(nullptr), batchDepth(0), file(nullptr), quadCount(0),
      texture(I3D_TEX_NONE), hAlign(TEXT_ALIGN_LEFT), vAlign(TEXT_ALIGN_TOP), color(kTextFontWhite),
      maxWidth(0.0f), pending(nullptr)
{
    TextFontBatchAddUser();
}

TextFont::~TextFont()
{
    Unload();
    // Unload leaves pending alone so that the buffer serves the next font loaded, which is why it
    // is freed separately here.
    SlFree(pending);
    // Without this, GetCurrent and Printf would go on using a deleted font.
    if (gCurrentFont == this)
        gCurrentFont = nullptr;
    TextFontBatchRemoveUser();
}

TextFont* TextFont::TextFontFromFile(const char* path)
{
    TextFont* font = new TextFont();
    font->Load(path);
    return font;
}

void TextFont::Unload()
{
    if (texture != I3D_TEX_NONE)
        I3dTexRelease(texture);
    texture = I3D_TEX_NONE;
    SlFree(glyphs);
    SlFree(file);
    glyphs = nullptr;
    file = nullptr;
    // map points into file and must be dropped with it.
    map = nullptr;
    glyphCount = 0;
    lastCode = 0;
    // Waiting quads are discarded, since their texture has been released. batchDepth is left
    // alone, so an open batch stays open.
    quadCount = 0;
}

int TextFont::Load(const char* path)
{
    Unload();
    char abcPath[SL_PATH_SIZE];
    if (!path || SlStrCopy(abcPath, path, sizeof(abcPath)) != 0 ||
        SlPathSetExt(abcPath, kTextFontExtension) != 0)
    {
        SlLog(SL_LOG_GENERAL, "TextFont: no usable font name (%.64s)\n", path ? path : "NULL");
        return -1;
    }
    void* image = nullptr;
    int size = SlFileLoad(&image, abcPath, 0);
    if (size <= 0)
    {
        SlLog(SL_LOG_GENERAL, "TextFont: could not read %s\n", abcPath);
        SlFree(image);
        return -1;
    }
    TextFontImage parsed;
    if (TextFontParse(static_cast<const unsigned char*>(image), (size_t)size, abcPath, &parsed) != 0)
    {
        SlFree(image);
        return -1;
    }
    // The ".abc" name rather than the bare one: the texture loader swaps the extension after the last
    // '.', which in a bare name may lie in a folder name.
    texture = I3dTexLoad(abcPath, nullptr, 1);
    if (texture == I3D_TEX_NONE)
    {
        SlLog(SL_LOG_GENERAL, "TextFont: no texture for %s\n", abcPath);
        SlFree(parsed.glyphs);
        SlFree(image);
        return -1;
    }
    // The font takes over the whole file image, because map points into it. The glyph array is a
    // separate allocation, and Unload frees both.
    file = image;
    cellHeight = parsed.cellHeight;
    header2 = parsed.header2;
    header3 = parsed.header3;
    lineAdvance = parsed.lineAdvance;
    lastCode = parsed.lastCode;
    map = parsed.map;
    glyphCount = parsed.glyphCount;
    glyphs = parsed.glyphs;
    MakeCurrent();
    return 0;
}

int TextFont::IsLoaded() const
{
    return glyphCount > 0 ? 1 : 0;
}

void TextFont::MakeCurrent()
{
    gCurrentFont = this;
}

TextFont* TextFont::GetCurrent()
{
    return gCurrentFont;
}

void TextFont::SetPos(float x, float y)
{
    // The pen is put on whole units, rounding down: 10.7 becomes 10 and -0.5 becomes -1.
    penX = floorf(x);
    penY = floorf(y);
}

void TextFont::SetX(float x)
{
    penX = floorf(x);
}

// penX is kept, so a caller that wants the line's start also calls SetX.
void TextFont::NewLine()
{
    penY += lineAdvance;
}

void TextFont::SetScale(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
}

void TextFont::SetSpacing(float s)
{
    spacing = s;
}

// Null is returned only for a font without glyphs; otherwise the result is the glyph at the index
// the map lookup gives.
const TextGlyph* TextFont::GlyphFor(unsigned code) const
{
    if (glyphCount <= 0 || !glyphs)
        return nullptr;
    return &glyphs[TextFontMapLookup(map, lastCode, glyphCount, code)];
}

HRESULT TextFont::MeasureText(const char16_t* text, float* width, float* height, int firstLineOnly) const
{
    if (!text || !width || !height)
        return E_INVALIDARG;
    float widest = 0.0f, line = 0.0f;
    int newlines = 0;
    // widest is updated at newlines only, so the last line is compared after the loop. With a cell
    // of 36, a line advance of 40, two newlines and scaleY 0.5, the height is (36 + 80) x 0.5 =
    // 58.
    for (const char16_t* c = text; *c; c++)
    {
        if (*c == NEWLINE)
        {
            if (firstLineOnly)
                break;
            newlines++;
            widest = fmaxf(widest, line);
            line = 0.0f;
        }
        const TextGlyph* g = GlyphFor(*c);
        if (g)
            line += (float)(g->lead + g->rest);
    }
    *width = fmaxf(widest, line) * scaleX;
    *height = (cellHeight + (float)newlines * lineAdvance) * scaleY;
    return 0;
}

float TextFont::GetTextWidth(const char16_t* text) const
{
    // The height is not used, but MeasureText refuses a null pointer for it.
    float width = 0.0f, height = 0.0f;
    if (MeasureText(text, &width, &height, 0) != 0)
        return 0.0f;
    return width;
}

float TextFont::GetTextWidthNarrow(const char* text) const
{
    char16_t wide[kTextFontConvertSize];
    Widen(text, wide);
    return GetTextWidth(wide);
}

float TextFont::GetCharWidth(unsigned code) const
{
    const TextGlyph* g = GlyphFor(code);
    return g ? (float)(g->lead + g->rest) * scaleX : 0.0f;
}

int TextFont::IsSpace(unsigned code)
{
    return code == SPACE ? 1 : 0;
}

// Adds up widths until a character overflows, then walks back to a space. With characters 10 wide
// and maxWidth 35, "ab cd" overflows at index 3 and breaks at the space, index 2; "abcdef" has no
// space and breaks at 3.
int TextFont::FindLineBreak(const char16_t* text, float maxWidth) const
{
    if (!text)
        return 0;
    float sum = 0.0f;
    int p = 0;
    for (; text[p]; p++)
    {
        if (text[p] == NEWLINE)
            return p;
        sum += GetCharWidth(text[p]);
        if (sum > maxWidth)
            break;
    }
    if (!text[p])
        return p;
    // A space in the first place would leave an empty line and stall a caller that starts the next line
    // at the break.
    for (int q = p; q >= 1; q--)
    {
        if (IsSpace(text[q]))
            return q;
        sum -= GetCharWidth(text[q]);
        if (sum <= 0.0f)
            break;
    }
    // When even the first character is too wide the answer is 1, so a caller looping over lines
    // still moves forward.
    return p > 0 ? p : 1;
}

// Measures up to the first newline, so a pointer into the middle of a text gives the width of the
// rest of that line.
float TextFont::LineWidth(const char16_t* line) const
{
    float width = 0.0f, height = 0.0f;
    MeasureText(line, &width, &height, 1);
    return width;
}

void TextFont::AlignLine(float x, const char16_t* line)
{
    if (hAlign == TEXT_ALIGN_CENTRE)
        penX = floorf(x - LineWidth(line) * 0.5f);
    else if (hAlign == TEXT_ALIGN_RIGHT)
        penX = floorf(x - LineWidth(line));
}

void TextFont::AddGlyph(const TextGlyph* g)
{
    float sLead = (float)g->lead * scaleX, sWidth = (float)g->width * scaleX, sRest = (float)g->rest * scaleX;
    // A full buffer is drawn at once, even inside an open batch, to make room for this quad.
    if (quadCount >= kTextFontBatchQuads)
        DrawPending();
    if (!pending)
        pending = static_cast<TextVertex*>(SlMalloc(sizeof(TextVertex) * QUAD_CORNERS * kTextFontBatchQuads));
    // If the buffer could not be allocated no quad is stored, but the pen still advances, so the
    // layout stays the same.
    if (pending)
    {
        float leftBottom = penX + sLead, leftTop = leftBottom + spacing, right = leftTop + sWidth;
        float top = penY, bottom = penY + cellHeight * scaleY;
        TextVertex* v = pending + (size_t)quadCount * QUAD_CORNERS;
        v[0] = {leftBottom, bottom, g->uLeft, g->vBottom, color};
        v[1] = {leftTop, top, g->uLeft, g->vTop, color};
        v[2] = {right, top, g->uRight, g->vTop, color};
        v[3] = {right, bottom, g->uRight, g->vBottom, color};
        quadCount++;
    }
    // rest is counted from the end of lead and so spans the image as well: a pen at 50 with lead 2
    // and rest 11 moves to 63.
    penX += sLead + sRest;
}

void TextFont::AddEllipsis()
{
    const TextGlyph* dot = GlyphFor(DOT);
    for (int i = 0; dot && i < ELLIPSIS_DOTS; i++)
        AddGlyph(dot);
}

int TextFont::DrawPending()
{
    int quads = quadCount;
    // Cleared before drawing, so the quads are sent once whatever the draw returns, and the buffer
    // fills from its start again.
    quadCount = 0;
    if (quads == 0)
        return 0;
    return TextFontBatchDraw(texture, pending, quads);
}

void TextFont::Begin()
{
    // Only the outermost Begin empties the buffer; a nested one must keep what has been collected.
    if (batchDepth == 0)
        quadCount = 0;
    batchDepth++;
}

int TextFont::End()
{
    if (batchDepth <= 0)
        return -1;
    if (--batchDepth == 0)
        DrawPending();
    return 0;
}

void TextFont::Flush()
{
    DrawPending();
}

void TextFont::DrawText(float x, float y, const char16_t* text)
{
    if (!text)
        return;
    // With no batch open, this pair makes the call draw its own text; inside one, the quads join
    // those already waiting.
    Begin();
    penX = floorf(x);
    penY = floorf(y);
    float ellipsisWidth = (float)ELLIPSIS_DOTS * GetCharWidth(DOT);
    int cutOff = maxWidth > 0.0f && LineWidth(text) > maxWidth;
    if (vAlign == TEXT_ALIGN_CENTRE)
        penY = floorf(y - cellHeight * 0.5f);
    else if (vAlign == TEXT_ALIGN_BOTTOM)
        penY = floorf(y - cellHeight);
    int lineStart = 1;
    for (const char16_t* c = text; *c; c++)
    {
        // Runs at the first character of each line, when the pen is at x and the rest of the line
        // can be measured.
        if (lineStart)
            AlignLine(x, c);
        lineStart = 0;
        if (*c == NEWLINE)
        {
            // Back to the anchor, as AlignLine does not move the pen for left-aligned text.
            penX = floorf(x);
            penY += lineAdvance;
            lineStart = 1;
            continue;
        }
        const TextGlyph* g = GlyphFor(*c);
        if (!g)
            break;
        // The dots go straight to the pen: drawing them as text of their own would cut them off again
        // whenever the maximum width is narrower than they are.
        if (cutOff && x + maxWidth < penX + spacing + (float)(g->lead + g->width) * scaleX + ellipsisWidth)
        {
            // With x 0, maxWidth 100, dots 5 wide, scale 1 and no spacing, a glyph of lead plus
            // width 10 at pen 80 would need 90 + 15 = 105, so the dots take its place and end at
            // 95. The break drops the rest of the text, later lines included.
            AddEllipsis();
            break;
        }
        AddGlyph(g);
    }
    End();
}

void TextFont::DrawTextColored(float x, float y, uint32_t argb, const char16_t* text)
{
    // The colour stays in force for later calls. Quads already waiting keep theirs, because each
    // vertex holds a copy.
    color = argb;
    DrawText(x, y, text);
}

void TextFont::DrawTextNarrow(float x, float y, const char* text)
{
    if (!text)
        return;
    char16_t wide[kTextFontConvertSize];
    Widen(text, wide);
    DrawText(x, y, wide);
}

// The pen is the anchor and is left after the text, so with left and top alignment successive
// calls run on. Lines after a newline start at the x the pen had at the call.
void TextFont::Print(const char16_t* text)
{
    DrawText(penX, penY, text);
}

void TextFont::PrintNarrow(const char* text)
{
    DrawTextNarrow(penX, penY, text);
}

void TextFont::PrintColored(uint32_t argb, const char16_t* text)
{
    color = argb;
    Print(text);
}

void TextFont::Printf(TextFont* font, const char* format, ...)
{
    if (!font)
        font = gCurrentFont;
    if (!font || !format)
        return;
    char text[kTextFontConvertSize];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 2047 characters plus the terminator, which also fits the buffer
    // DrawTextNarrow widens into.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    font->PrintNarrow(text);
}
