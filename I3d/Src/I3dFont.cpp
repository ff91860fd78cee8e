/*
 * Lays out strings with one selected bitmap font and draws them as textured quads. A loaded font
 * file becomes the font object itself, once its texel figures are turned into uvs and advances.
 * The setters only store into one global state, which the measuring and drawing calls read.
 * Drawing collects quads in the shared dynamic vertex buffer and flushes them when a batch is full
 * or the texture changes. I3dFontInit must have built the quad index buffer first, since nothing
 * is drawn without it.
 */
#include "I3dFont.h"

#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dTexture.h"
#include "D3dVertexWriter.h"
#include "Dx8Kernel.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;
constexpr float kBoxMargin = 0.4f;
constexpr int kPageSuffixLength = 4; // the characters replaced by "a.dds": "x.fnt" -> "xa.dds"

// The scale is derived from height, aspect and the font's own scale, so a change to one of those
// must be followed by Rescale. colorF repeats color as floats and is kept in step by
// I3dFontSetColor.
struct FontState
{
    I3dFont* font;
    float height, aspect, scale, slant;
    int align;
    uint32_t color;
    float colorF[4]; // a, r, g, b
    int shadow;
    float shadowX, shadowY;
    uint32_t shadowColor;
    int box;
    int boxTex;
    float cursorX, cursorY;
    D3dIndexBuffer* quads;
};

FontState gFont = {};

// Leaves quads alone and does not compute the scale from the new values, so I3dFontInit calls
// Rescale next. The colour goes through its setter so that colorF follows.
void Defaults()
{
    gFont.font = nullptr;
    gFont.height = 1.0f;
    gFont.aspect = 1.0f;
    gFont.scale = 1.0f;
    gFont.slant = 0.0f;
    gFont.align = 0;
    I3dFontSetColor(0xFFFFFFFF);
    gFont.shadow = 0;
    gFont.shadowX = gFont.shadowY = 0.1f;
    gFont.shadowColor = 0xFF000000;
    gFont.box = 0;
    gFont.boxTex = -1;
    gFont.cursorX = gFont.cursorY = 0.0f;
}

void Rescale()
{
    gFont.scale = gFont.height * gFont.aspect * (gFont.font ? gFont.font->scale : 1.0f);
}

// The glyph of a character, or NULL for one the font does not hold.
const I3dGlyph* GlyphOf(const I3dFont* f, unsigned char c)
{
    // With first 32 and count 96, 'A' (65) gives glyph 33, while a newline (10) gives -22 and has
    // no glyph. Callers cast to unsigned char so that codes above 127 do not turn negative.
    int g = (int)c - f->first;
    if (g < 0 || g >= f->count)
        return nullptr;
    return &f->glyphs[g];
}

float Advance(const I3dGlyph* g)
{
    return gFont.scale * g->width;
}

// Characters without a glyph add nothing, just as the drawing passes skip them, so that aligned
// text starts where its measured width says. The terminator ends the count even when n is larger.
float WidthN(const char* s, int n)
{
    if (!gFont.font || !s)
        return 0.0f;
    float w = 0.0f;
    for (int i = 0; i < n && s[i]; i++)
        if (const I3dGlyph* g = GlyphOf(gFont.font, (unsigned char)s[i]))
            w += Advance(g);
    return w;
}

// Quads written into the shared buffer and drawn a batch at a time with one texture.
struct QuadBatch
{
    // Negative draws the quads without a texture.
    int tex;
    int quads;
    // Stays set once a step has failed, so one check after the last flush covers the whole string.
    int failed;
};

// Ends the lock that AddQuad took for the first quad of the batch. It must run before tex is
// changed, or quads already written would be drawn with the wrong texture. An empty batch holds no
// lock, hence the early return.
void FlushBatch(QuadBatch* b)
{
    if (b->quads == 0)
        return;
    // The vertices must be unlocked before they are drawn.
    int r = D3dDynamicVbUnlock();
    r |= D3dDynamicVbBind();
    r |= D3dIbBind(gFont.quads);
    r |= b->tex >= 0 ? D3dSetTexture(0, b->tex) : D3dClearTexture(0);
    r |= D3dDrawIndexed(D3DPT_TRIANGLELIST, b->quads * 2, b->quads * kQuadVertices);
    b->failed |= r;
    b->quads = 0;
}

// Corners in the order bottom-left, top-left, top-right, bottom-right.
void AddQuad(QuadBatch* b, const float (&xy)[4][2], const float (&uv)[4][2], uint32_t color)
{
    // The first quad locks room for a full batch of 800 vertices, however many follow. After a
    // failed lock the count stays 0, so the next quad tries again.
    if (b->quads == 0 && D3dDynamicVbLock(I3D_FONT_BATCH_QUADS * kQuadVertices) != 0)
    {
        b->failed = 1;
        return;
    }
    for (int i = 0; i < kQuadVertices; i++)
    {
        // Corner 2 of quad 3 is vertex 14, which matches the numbering in the index buffer.
        D3dVertexSelect(D3dGetDynamicVb(), b->quads * kQuadVertices + i);
        b->failed |=
            D3dVertexPos(xy[i][0], xy[i][1], 0.0f) | D3dVertexColor(color) | D3dVertexUv(uv[i][0], uv[i][1]);
    }
    // The index buffer is filled for this many quads and no more. The next quad then takes a new
    // lock.
    if (++b->quads == I3D_FONT_BATCH_QUADS)
        FlushBatch(b);
}

// For x = 100 and a width of 80 the pen starts at 20 when ending at x, at 60 when centred, and at
// 100 for other values.
float StartPen(float x, float width)
{
    if (gFont.align == 2)
        return x - width;
    if (gFont.align == 1)
        return x - width * 0.5f;
    return x;
}

// The glyphs of one page of the first n characters at (x, y) in color.
void GlyphPass(QuadBatch* b, int page, float x, float y, const char* s, int n, uint32_t color)
{
    const I3dFont* f = gFont.font;
    // k is how far the top edge is shifted sideways: a slant of 0.2 at height 20 moves it by 4.
    float h = gFont.height, k = gFont.slant * h;
    float pen = StartPen(x, WidthN(s, n));
    for (int i = 0; i < n && s[i]; i++)
    {
        const I3dGlyph* g = GlyphOf(f, (unsigned char)s[i]);
        if (!g)
            continue;
        float next = pen + Advance(g);
        // The pen also moves past glyphs of other pages, so the separate page passes line up into
        // one string.
        if (g->page == page)
        {
            // y points up while v grows down the texture, so the bottom corners at y - h take
            // vMax.
            const float xy[4][2] = {{pen, y - h}, {pen + k, y}, {next + k, y}, {next, y - h}};
            const float uv[4][2] = {
                {g->uMin, g->vMax}, {g->uMin, g->vMin}, {g->uMax, g->vMin}, {g->uMax, g->vMax}};
            AddQuad(b, xy, uv, color);
        }
        pen = next;
    }
}

void BoxPass(QuadBatch* b, float x, float y, const char* s, int n)
{
    // Each glyph gets its own box showing the whole box texture, widened to the left only. At
    // height 20 and aspect 1 the margin is 8, so a box reaches under the glyph before it.
    float h = gFont.height, k = gFont.slant * h, margin = kBoxMargin * gFont.height * gFont.aspect;
    float pen = StartPen(x, WidthN(s, n));
    for (int i = 0; i < n && s[i]; i++)
    {
        const I3dGlyph* g = GlyphOf(gFont.font, (unsigned char)s[i]);
        if (!g)
            continue;
        float next = pen + Advance(g);
        const float xy[4][2] = {{pen - margin, y - h}, {pen - margin + k, y}, {next + k, y}, {next, y - h}};
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        AddQuad(b, xy, uv, gFont.color);
        pen = next;
    }
}

// The 6 covers "a.dds" and its terminator. A path shorter than the suffix, or a result that would
// not fit, is refused before anything is written.
int PageName(const char* path, int page, char* out, size_t size)
{
    size_t length = strlen(path);
    if (length < kPageSuffixLength || length - kPageSuffixLength + 6 >= size)
        return -1;
    memcpy(out, path, length - kPageSuffixLength);
    snprintf(out + length - kPageSuffixLength, size - (length - kPageSuffixLength), "%c.dds", 'a' + page);
    return 0;
}

// Entries of -1 are skipped, so the caller may include a page whose load failed.
void FreePages(I3dFont* font, int pages)
{
    for (int i = 0; i < pages; i++)
        if (font->pageTex[i] >= 0)
            I3dTexRelease(font->pageTex[i]);
}

// The glyph's rectangle lies on its page. Figures read from the file can be anything, so the products are
// taken in 64 bits.
int GlyphFits(const I3dGlyph& g, int width, int cellHeight, int pages, const int* pageWidth,
              const int* pageHeight)
{
    // The page number is checked first because it indexes the page sizes below.
    if (g.page < 0 || g.page >= pages || width < 0 || g.row < 0 || g.x < 0)
        return 0;
    int64_t right = (int64_t)g.x + width;
    int64_t bottom = ((int64_t)g.row + 1) * cellHeight;
    return right <= pageWidth[g.page] && bottom <= pageHeight[g.page];
}
} // namespace

// Converts the glyphs in place, so it must run only once on an image: afterwards width holds a
// float advance and no longer the file's integer. After -1 the glyphs before the bad one are
// already converted.
int I3dFontPrepare(I3dFont* f, const int* pageWidth, const int* pageHeight)
{
    if (f->count < 1 || f->count > I3D_FONT_GLYPHS || f->pages < 1 || f->pages > I3D_FONT_MAX_PAGES ||
        f->cellHeight < 1)
        return -1;
    // The sizes are divisors below.
    for (int p = 0; p < f->pages; p++)
        if (pageWidth[p] < 1 || pageHeight[p] < 1)
            return -1;
    for (int i = 0; i < f->count; i++)
    {
        I3dGlyph* g = &f->glyphs[i];
        int width;
        memcpy(&width, &g->width, sizeof(width)); // an int in the file
        if (!GlyphFits(*g, width, f->cellHeight, f->pages, pageWidth, pageHeight))
            return -1;
        float pw = (float)pageWidth[g->page], ph = (float)pageHeight[g->page];
        // On a 256 x 256 page with cell height 32, a glyph at x 64, row 2, width 16 gets u 0.25 to
        // 0.3125, v 0.25 to 0.375 and an advance of 0.5.
        g->uMin = (float)g->x / pw;
        g->uMax = g->uMin + (float)width / pw;
        g->vMin = (float)((int64_t)g->row * f->cellHeight) / ph;
        g->vMax = g->vMin + (float)f->cellHeight / ph;
        g->width = (float)width / (float)f->cellHeight;
    }
    f->scale = 1.0f;
    return 0;
}

I3dFont* I3dFontLoad(const char* path)
{
    void* data = nullptr;
    int size = path ? SlFileLoad(&data, path, 0) : -1;
    // The exact size guarantees that the fields read below lie inside the loaded block, which is
    // then used as the font without a copy.
    if (size != I3D_FONT_FILE_SIZE)
    {
        if (size >= 0)
            SlLog(SL_LOG_WARNING, "I3dFontLoad: %s is %i bytes, not a font\n", path, size);
        SlFree(data);
        return nullptr;
    }
    I3dFont* font = static_cast<I3dFont*>(data);
    // A page count out of range becomes 0, which skips the page loop and is refused below.
    int pages = font->pages >= 1 && font->pages <= I3D_FONT_MAX_PAGES ? font->pages : 0;
    int widths[I3D_FONT_MAX_PAGES] = {}, heights[I3D_FONT_MAX_PAGES] = {};
    int loaded = 0;
    for (; loaded < pages; loaded++)
    {
        char name[SL_PATH_SIZE];
        // Set before anything can fail, so that FreePages does not release a number left over from
        // the file.
        font->pageTex[loaded] = -1;
        if (PageName(path, loaded, name, sizeof(name)) != 0)
            break;
        font->pageTex[loaded] = I3dTexLoad(name, nullptr, 1);
        const I3dTexEntry* e = I3dTexGet(font->pageTex[loaded]);
        if (font->pageTex[loaded] < 0 || !e)
            break;
        widths[loaded] = e->width;
        heights[loaded] = e->height;
    }
    if (pages == 0 || loaded < pages || I3dFontPrepare(font, widths, heights) != 0)
    {
        SlLog(SL_LOG_WARNING, "I3dFontLoad: %s is not a usable font\n", path);
        // The page where the loop stopped is included, as its texture may have loaded without
        // giving an entry. Later pages still hold the file's values and must not be released.
        FreePages(font, loaded < pages ? loaded + 1 : pages);
        SlFree(font);
        return nullptr;
    }
    return font;
}

void I3dFontFree(I3dFont* font)
{
    if (!font)
        return;
    // Deselected first, so the global state does not keep a pointer to freed memory.
    if (gFont.font == font)
        I3dFontSelect(nullptr);
    FreePages(font, font->pages);
    SlFree(font);
}

// Can be called again: the old index buffer is freed, the settings return to their defaults and no
// font is selected.
int I3dFontInit()
{
    I3dFontShutdown();
    Defaults();
    Rescale();
    gFont.quads = D3dIbCreate(D3D_BUFFER_STATIC, I3D_FONT_INDICES);
    uint16_t* idx = gFont.quads ? D3dIbLock(gFont.quads, I3D_FONT_INDICES) : nullptr;
    if (!idx)
    {
        I3dFontShutdown();
        return -1;
    }
    // Only 1200 of the 2400 indices are filled below; the rest stay zero.
    memset(idx, 0, sizeof(uint16_t) * I3D_FONT_INDICES);
    for (int q = 0; q < I3D_FONT_BATCH_QUADS; q++)
    {
        // Quad 1 starts at vertex 4 and gets 4, 5, 6 and 4, 6, 7, two triangles sharing the
        // diagonal from bottom-left to top-right.
        uint16_t b = (uint16_t)(q * kQuadVertices);
        const uint16_t quad[kQuadIndices] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2),
                                             b, (uint16_t)(b + 2), (uint16_t)(b + 3)};
        memcpy(idx + q * kQuadIndices, quad, sizeof(quad));
    }
    D3dIbUnlock(gFont.quads);
    return 0;
}

void I3dFontShutdown()
{
    if (gFont.quads)
        D3dIbFree(gFont.quads);
    gFont.quads = nullptr;
}

void I3dFontSelect(I3dFont* font)
{
    gFont.font = font;
    Rescale();
}

I3dFont* I3dFontCurrent()
{
    return gFont.font;
}

void I3dFontSetHeight(float height)
{
    gFont.height = height;
    Rescale();
}

void I3dFontSetAspect(float aspect)
{
    gFont.aspect = aspect;
    Rescale();
}

void I3dFontSetSlant(float slant)
{
    gFont.slant = slant;
}

void I3dFontSetAlign(int align)
{
    gFont.align = align;
}

void I3dFontSetShadow(int on)
{
    gFont.shadow = on;
}

void I3dFontSetShadowOffset(float x, float y)
{
    gFont.shadowX = x;
    gFont.shadowY = y;
}

void I3dFontSetShadowColor(uint32_t argb)
{
    gFont.shadowColor = argb;
}

void I3dFontSetColor(uint32_t argb)
{
    gFont.color = argb;
    // The shifts run 24, 16, 8, 0, so 0x80FF0000 gives about 0.502, 1, 0, 0.
    for (int i = 0; i < 4; i++)
        gFont.colorF[i] = (float)((argb >> (24 - 8 * i)) & 0xFF) / 255.0f;
}

void I3dFontSetColor4f(float a, float r, float g, float b)
{
    const float in[4] = {a, r, g, b};
    uint32_t argb = 0;
    for (int i = 0; i < 4; i++)
    {
        // Written so that a NaN fails the first test and becomes 0. The conversion below
        // truncates: 0.5 gives 127, and colorF then holds 127 / 255.
        float v = in[i] > 0.0f ? (in[i] < 1.0f ? in[i] : 1.0f) : 0.0f;
        argb |= (uint32_t)(v * 255.0f) << (24 - 8 * i);
    }
    I3dFontSetColor(argb);
}

void I3dFontSetBox(int on)
{
    gFont.box = on;
}

void I3dFontSetBoxTexture(int tex)
{
    gFont.boxTex = tex;
}

void I3dFontSetCursor(float x, float y)
{
    gFont.cursorX = x;
    gFont.cursorY = y;
}

float I3dFontStringWidth(const char* s)
{
    return WidthN(s, s ? (int)strlen(s) : 0);
}

float I3dFontDrawN(float x, float y, const char* s, int n)
{
    const I3dFont* f = gFont.font;
    if (!f || !s || !s[0] || n <= 0 || !gFont.quads)
        return 0.0f;
    float width = WidthN(s, n);
    QuadBatch batch = {-1, 0, 0};
    // Boxes are drawn and flushed first, so the text lies over them.
    if (gFont.box)
    {
        batch.tex = gFont.boxTex;
        BoxPass(&batch, x, y, s, n);
        FlushBatch(&batch);
    }
    for (int page = 0; page < f->pages; page++)
    {
        batch.tex = f->pageTex[page];
        // y points up, so a positive offset puts the shadow below and to the right. It goes into
        // the batch before the page's glyphs and so lies under them.
        if (gFont.shadow)
            GlyphPass(&batch, page, x + gFont.shadowX, y - gFont.shadowY, s, n, gFont.shadowColor);
        GlyphPass(&batch, page, x, y, s, n, gFont.color);
        FlushBatch(&batch);
    }
    if (batch.failed)
        SlLog(SL_LOG_GRAPHICS, "I3dFontDraw: drawing failed\n");
    return width;
}

float I3dFontDraw(float x, float y, const char* s)
{
    return I3dFontDrawN(x, y, s, s ? (int)strlen(s) : 0);
}

// With glyphs 4 wide and a width of 10 the sums run 4, 8, 12, so the result is 2. A character
// without a glyph takes no room and is counted as fitting.
int I3dFontCharsThatFit(const char* s, float width)
{
    if (!gFont.font || !s)
        return 0;
    float w = 0.0f;
    int n = 0;
    for (; s[n]; n++)
    {
        const I3dGlyph* g = GlyphOf(gFont.font, (unsigned char)s[n]);
        float next = w + (g ? Advance(g) : 0.0f);
        if (next > width)
            break;
        w = next;
    }
    return n;
}

int I3dFontBreak(const char* s, float width)
{
    if (!s || !s[0])
        return 0;
    int fit = I3dFontCharsThatFit(s, width);
    for (int i = 0; i < fit; i++)
        if (s[i] == '\n')
            return i;
    if (!s[fit])
        return fit;
    // For "one two" with 5 characters fitting, the search steps back to 4, so the line is "one "
    // and the next starts at "two". With 3 fitting it ends at 3, just before the blank.
    for (int i = fit; i > 0; i--)
        if (s[i - 1] == ' ' || s[i - 1] == '-' || s[i] == ' ')
            return i;
    return fit > 0 ? fit : 1;
}

int I3dFontDrawWrapped(float x, float y, float width, float height, const char* s, int skipLines)
{
    if (!gFont.font || !s)
        return 0;
    int line = 0, drawn = 0;
    float top = y;
    while (*s)
    {
        int n = I3dFontBreak(s, width);
        if (line >= skipLines)
        {
            // With y 100, height 50 and text height 20, lines start at 100 and 80; a third would
            // end at 40, below the bottom at 50.
            if (top - gFont.height < y - height)
                break;
            I3dFontDrawN(x, top, s, n);
            top -= gFont.height;
            drawn++;
        }
        line++;
        s += n;
        // Drops the blanks at the break but at most one newline, so an empty line in the text
        // still takes up a line. It also moves past a newline for which I3dFontBreak returned 0,
        // without which the loop would not advance.
        while (*s == ' ' || *s == '\n')
        {
            bool newline = *s == '\n';
            s++;
            if (newline)
                break;
        }
    }
    return drawn;
}

float I3dFontPrintf(const char* format, ...)
{
    char text[I3D_FONT_PRINT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    float w = I3dFontDraw(gFont.cursorX, gFont.cursorY, text);
    // Moves one line down whatever was drawn, even when the text holds newlines.
    gFont.cursorY -= gFont.height;
    return w;
}
