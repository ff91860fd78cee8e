// The game's five text fonts, baked from DejaVu with the font baker.
#pragma once

#include <string>

constexpr int kSampleMenuFontLineAdvance = 30;

struct SampleFont
{
    // The font's name in "Fonts\", without extension.
    const char* name;
    const char* typeface;
    int pixels;
    int outline;
    // The line advance baked into the file; 0: the typeface's own.
    int lineAdvance;
};

int SampleFontCount();
const SampleFont& SampleFontAt(int i);

// Bakes "<stem>.abc" and "<stem>.dds" from the typeface in typefaceDir. 0, or -1 with the reason.
int SampleFontBake(const SampleFont& font, const std::string& typefaceDir, const std::string& stem,
                   std::string* error);
