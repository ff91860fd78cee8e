// A canvas that keeps what the head-up display drew, so that layouts can be checked without a display.
#pragma once

#include "HudCanvas.h"
#include "HudLayout.h"

#include "D3dViewport.h"
#include "Dx8Kernel.h"

#include <string>
#include <vector>

namespace hudtest
{
struct Band
{
    float x0, y0, x1, y1, xm;
    uint32_t c1, c2, c3;
    int mirrored;
};

struct Text
{
    float x, y, scale;
    uint32_t colour;
    TextAlign align;
    std::u16string text;
};

class Recorder : public HudCanvas
{
  public:
    Recorder() { HudSetCanvas(this); }
    ~Recorder() override { HudSetCanvas(nullptr); }
    void PixelProjection(int w, int h) override
    {
        projW = w;
        projH = h;
    }
    void UnitProjection() override { projW = projH = 0; }
    void Band(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2, uint32_t c3,
              int mirrored) override
    {
        bands.push_back({x0, y0, x1, y1, xm, c1, c2, c3, mirrored});
    }
    void Sprite(const HudSprite& s) override { sprites.push_back(s); }
    void Text(TextFont*, float x, float y, float scale, uint32_t colour, TextAlign align,
              const char16_t* text) override
    {
        texts.push_back({x, y, scale, colour, align, text});
    }
    void Clear()
    {
        bands.clear();
        sprites.clear();
        texts.clear();
    }
    // The first text that starts with prefix, or NULL.
    const hudtest::Text* Find(const std::u16string& prefix) const
    {
        for (const hudtest::Text& t : texts)
            if (t.text.rfind(prefix, 0) == 0)
                return &t;
        return nullptr;
    }

    int projW = -1, projH = -1;
    std::vector<hudtest::Band> bands;
    std::vector<HudSprite> sprites;
    std::vector<hudtest::Text> texts;
};

// The screen and viewport the layout reads, with 32 x 24 pixel title-safe margins on 640 x 480.
inline void SetScreen(int x, int y, int w, int h, int screenW = 640, int screenH = 480)
{
    D3dViewport.X = x;
    D3dViewport.Y = y;
    D3dViewport.Width = w;
    D3dViewport.Height = h;
    D3dScreen.screenWidth = screenW;
    D3dScreen.screenHeight = screenH;
    D3dScreen.safeLeft = 32;
    D3dScreen.safeTop = 24;
}
} // namespace hudtest
