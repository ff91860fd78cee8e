#include "SampleFonts.h"

#include "FontBake.h"

namespace
{
// The menus' 14-point font steps its rows by its line advance on fixed pages laid out for a wide one: the
// edit line's box reaches up one advance from its base while its text starts 28 above it, and the pause
// menu's four entries fill its frame; so that font carries a line advance of 30.
const SampleFont kFonts[] = {
    {"CourierNew9o", "DejaVuSansMono.ttf", 9, 1, 0},
    {"Arial_12B", "DejaVuSans-Bold.ttf", 12, 0, 0},
    {"Eurostile LT Demi_14OPC", "DejaVuSans-Bold.ttf", 14, 0, kSampleMenuFontLineAdvance},
    {"Eurostile LT Demi_22OPC", "DejaVuSans-Bold.ttf", 22, 0, 0},
    {"Impact36ItalOS", "DejaVuSans-BoldOblique.ttf", 36, 2, 0},
};
constexpr int kFontCount = sizeof(kFonts) / sizeof(kFonts[0]);
} // namespace

int SampleFontCount()
{
    return kFontCount;
}

const SampleFont& SampleFontAt(int i)
{
    return kFonts[i < 0 || i >= kFontCount ? 0 : i];
}

int SampleFontBake(const SampleFont& font, const std::string& typefaceDir, const std::string& stem,
                   std::string* error)
{
    FontBakeOptions options;
    options.fontPath = typefaceDir + "/" + font.typeface;
    options.pixelSize = font.pixels;
    options.outline = font.outline;
    // The texture table looks for the .dds first; a TGA beside a missing .dds would report a missing file.
    options.dds = 1;
    options.lineAdvance = font.lineAdvance;
    std::string reason;
    if (FontBake(options, stem, &reason) != 0)
    {
        *error = std::string(font.name) + ": " + reason;
        return -1;
    }
    return 0;
}
