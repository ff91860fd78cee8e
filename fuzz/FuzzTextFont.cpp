// The ".abc" font files over untrusted bytes: every glyph the map names must lie inside the table.
#include "SlLog.h"
#include "SlMem.h"
#include "TextFontFile.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    // An exact-size copy, so that any read past the file is caught.
    unsigned char* copy = new unsigned char[size ? size : 1];
    memcpy(copy, data, size);
    TextFontImage font;
    if (TextFontParse(copy, size, "fuzz.abc", &font) == 0)
    {
        for (unsigned code = 0; code <= (unsigned)font.lastCode + 1; ++code)
        {
            int glyph = TextFontMapLookup(font.map, font.lastCode, font.glyphCount, code);
            if (glyph < 0 || (glyph > 0 && glyph >= font.glyphCount))
                __builtin_trap();
            if (font.glyphCount > 0 && font.glyphs[glyph].width < -32768)
                __builtin_trap();
        }
        SlFree(font.glyphs);
    }
    delete[] copy;
    return 0;
}
