/*
 * Turns a font file held in memory into a checked TextFontImage and finds the glyph of a character
 * code. TextFontParse reads the fixed header first, because the last code found there decides
 * where the glyph count and the records lie. It works on a local image and hands it over only when
 * everything has passed. The glyphs are copied, but the map still points into the caller's data,
 * so that data must outlive the lookups made through it.
 */
#include "TextFontFile.h"

#include "SlLog.h"
#include "SlMem.h"

#include <cmath>
#include <cstring>

namespace
{

// No file maps more codes than a UTF-16 unit can hold, so more glyphs than that can never be reached.
constexpr int32_t MAX_GLYPHS = 65536;
constexpr size_t COUNT_BYTES = 4;

uint16_t Read16(const unsigned char* p)
{
    // The bytes 0x34, 0x12 give 0x1234 on any host, and p needs no alignment.
    return (uint16_t)(p[0] | p[1] << 8);
}

uint32_t Read32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float ReadFloat(const unsigned char* p)
{
    uint32_t bits = Read32(p);
    float f;
    // Copying the bits avoids reading an integer through a float pointer, which the aliasing rules
    // forbid.
    memcpy(&f, &bits, sizeof(f));
    return f;
}

int Fail(const char* name, const char* why)
{
    SlLog(SL_LOG_GENERAL, "TextFont: %s is not a usable font file: %s\n", name ? name : "(unnamed)", why);
    return -1;
}

void ReadGlyph(const unsigned char* p, TextGlyph* g)
{
    g->uLeft = ReadFloat(p);
    g->vTop = ReadFloat(p + 4);
    g->uRight = ReadFloat(p + 8);
    g->vBottom = ReadFloat(p + 12);
    // The cast brings back the sign: 0xFFFE becomes -2.
    g->lead = (int16_t)Read16(p + 16);
    g->width = (int16_t)Read16(p + 18);
    g->rest = (int16_t)Read16(p + 20);
    g->unused = (int16_t)Read16(p + 22);
}

int GlyphFinite(const TextGlyph& g)
{
    return std::isfinite(g.uLeft) && std::isfinite(g.vTop) && std::isfinite(g.uRight) &&
           std::isfinite(g.vBottom);
}

int ReadHeader(const unsigned char* data, size_t size, const char* name, TextFontImage* out)
{
    // This check comes first because it covers every fixed header field read below.
    if (size < kTextFontMapOffset)
        return Fail(name, "shorter than its header");
    int32_t version = (int32_t)Read32(data + kTextFontVersionOffset);
    if (version != kTextFontVersion)
    {
        SlLog(SL_LOG_GENERAL, "TextFont: %s has version %i, not %i\n", name ? name : "(unnamed)",
              (int)version, (int)kTextFontVersion);
        return -1;
    }
    out->cellHeight = ReadFloat(data + kTextFontCellHeightOffset);
    out->header2 = Read32(data + kTextFontHeader2Offset);
    out->header3 = Read32(data + kTextFontHeader3Offset);
    out->lineAdvance = ReadFloat(data + kTextFontLineAdvanceOffset);
    out->lastCode = Read16(data + kTextFontLastCodeOffset);
    // NaN is not <= 0, so the comparison alone would let it through.
    if (!std::isfinite(out->cellHeight) || out->cellHeight <= 0.0f || !std::isfinite(out->lineAdvance))
        return Fail(name, "bad cell height or line advance");
    return 0;
}

// The glyph count and where the records start, checked against the size.
int ReadCount(const unsigned char* data, size_t size, const char* name, TextFontImage* out, size_t* records)
{
    // With a last code of 255 the map has 256 entries, so the count lies at 22 + 512 = 534 and the
    // records start at 538.
    size_t countAt = kTextFontMapOffset + 2 * ((size_t)out->lastCode + 1);
    if (size < countAt + COUNT_BYTES)
        return Fail(name, "the character map runs past the end");
    int32_t count = (int32_t)Read32(data + countAt);
    if (count <= 0 || count > MAX_GLYPHS)
        return Fail(name, "bad glyph count");
    *records = countAt + COUNT_BYTES;
    // The check above keeps the subtraction from wrapping. The division drops a partial record at
    // the end, so a cut-off last glyph is refused, while extra bytes are accepted.
    if ((size - *records) / kTextFontGlyphBytes < (size_t)count)
        return Fail(name, "the glyph records run past the end");
    out->glyphCount = count;
    out->map = data + kTextFontMapOffset;
    return 0;
}

void LogMapOutOfRange(const TextFontImage* out, const char* name)
{
    int bad = 0;
    // The counter is wider than lastCode, so the loop also ends when lastCode is 65535.
    for (unsigned code = 0; code <= out->lastCode; code++)
        bad += Read16(out->map + 2 * code) >= out->glyphCount;
    if (bad)
        SlLog(SL_LOG_WARNING, "TextFont: %s maps %i codes past its %i glyphs; they draw glyph 0\n",
              name ? name : "(unnamed)", bad, out->glyphCount);
}

} // namespace

int TextFontParse(const unsigned char* data, size_t size, const char* name, TextFontImage* out)
{
    if (!out)
        return -1;
    // Cleared before any check, so after a failure the caller sees a null glyph array.
    memset(out, 0, sizeof(*out));
    if (!data)
        return Fail(name, "no data");
    TextFontImage image = {};
    size_t records = 0;
    if (ReadHeader(data, size, name, &image) != 0 || ReadCount(data, size, name, &image, &records) != 0)
        return -1;
    TextGlyph* glyphs = static_cast<TextGlyph*>(SlMalloc(sizeof(TextGlyph) * (size_t)image.glyphCount));
    if (!glyphs)
        return Fail(name, "no memory for the glyphs");
    for (int i = 0; i < image.glyphCount; i++)
    {
        ReadGlyph(data + records + kTextFontGlyphBytes * (size_t)i, &glyphs[i]);
        // One bad glyph refuses the whole file, and the array is freed here because the caller
        // never receives it.
        if (!GlyphFinite(glyphs[i]))
        {
            SlFree(glyphs);
            return Fail(name, "a glyph has bad texture coordinates");
        }
    }
    image.glyphs = glyphs;
    LogMapOutOfRange(&image, name);
    *out = image;
    return 0;
}

int TextFontMapLookup(const unsigned char* map, unsigned lastCode, int glyphCount, unsigned code)
{
    if (!map || code > lastCode)
        return 0;
    int glyph = Read16(map + 2 * (size_t)code);
    // With 100 glyphs, entry 99 is kept and entry 100 becomes glyph 0.
    return glyph < glyphCount ? glyph : 0;
}
