// The engine's bitmap font over untrusted bytes: the font image (8228 bytes, shorter input padded with
// zeros), then the sizes of its four pages (two 16-bit numbers each) and a text. A font that prepares has
// every glyph inside its page; the text is then measured, broken and laid out (without a device nothing is
// drawn).
#include "I3dFont.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
constexpr size_t kPageSizeBytes = I3D_FONT_MAX_PAGES * 4;
// The two parts of an edge are divided separately, so a glyph at the page's edge may pass 1 by a rounding.
constexpr float kRounding = 1e-5f;

int Inside(float low, float high)
{
    return low >= 0.0f && low <= high && high <= 1.0f + kRounding;
}

int GlyphsInsidePages(const I3dFont& font)
{
    for (int i = 0; i < font.count; ++i)
    {
        const I3dGlyph& g = font.glyphs[i];
        if (!Inside(g.uMin, g.uMax) || !Inside(g.vMin, g.vMax))
            return 0;
    }
    return 1;
}

void PageSizes(const uint8_t* data, size_t size, int* widths, int* heights)
{
    for (int p = 0; p < I3D_FONT_MAX_PAGES; ++p)
    {
        size_t at = I3D_FONT_FILE_SIZE + (size_t)p * 4;
        widths[p] = at + 2 <= size ? data[at] | data[at + 1] << 8 : 256;
        heights[p] = at + 4 <= size ? data[at + 2] | data[at + 3] << 8 : 256;
    }
}

void LayOut(const std::string& text)
{
    const float widths[] = {0.0f, 0.3f, 1.0f, 40.0f};
    I3dFontSetHeight(0.5f);
    for (float width : widths)
    {
        I3dFontCharsThatFit(text.c_str(), width);
        I3dFontBreak(text.c_str(), width);
        I3dFontDrawWrapped(0.0f, 0.0f, width, 3.0f, text.c_str(), 1);
    }
    I3dFontStringWidth(text.c_str());
    I3dFontDraw(0.0f, 0.0f, text.c_str());
    I3dFontDrawN(0.0f, 0.0f, text.c_str(), (int)text.size() / 2);
    I3dFontPrintf("%s", text.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    I3dFont font;
    memset(&font, 0, sizeof font);
    memcpy(&font, data, size < sizeof font ? size : sizeof font);
    int widths[I3D_FONT_MAX_PAGES], heights[I3D_FONT_MAX_PAGES];
    PageSizes(data, size, widths, heights);
    if (I3dFontPrepare(&font, widths, heights) != 0)
        return 0;
    if (!GlyphsInsidePages(font))
        __builtin_trap();
    size_t textAt = I3D_FONT_FILE_SIZE + kPageSizeBytes;
    std::string text = size > textAt
                           ? std::string(reinterpret_cast<const char*>(data) + textAt, size - textAt)
                           : std::string("Mow the lawn, then race it.");
    I3dFontSelect(&font);
    LayOut(text);
    I3dFontSelect(nullptr);
    return 0;
}
