// Everything the head-up display draws goes through one canvas: the device's in the game, a recorder in
// tests that need no display. Coordinates are in the units of the projection last set.
#pragma once

#include "Mat4.h"
#include "TextAlign.h"

#include <cstdint>

class TextFont;

// The band colours of the panels.
constexpr uint32_t kHudBarColour = 0xF0800000;
constexpr uint32_t kHudBandColour = 0xF0200000;
constexpr uint32_t kHudClearColour = 0x00200000;
constexpr float kHudBarWidth = 4.0f;
// The menus' virtual screen, which the centred texts and the arrow use.
constexpr int kHudScreenWidth = 640;
constexpr int kHudScreenHeight = 480;

enum HudSpriteMode
{
    // Colour and alpha the texture times the texture factor.
    HUD_SPRITE_MODULATE = 0,
    // Colour the factor's, alpha the texture's times the factor.
    HUD_SPRITE_FACTOR_COLOUR = 1,
};

struct HudSprite
{
    float xy[4]; // x0, y0, x1, y1
    float uv[4]; // u0, v0, u1, v1
    int texture;
    uint32_t factor;
    int mode;
    int pointFilter;
    Mat4 world;
};

class HudCanvas
{
  public:
    virtual ~HudCanvas() = default;
    // Mat4OrthoPixels of w x h with identity world and view; the panels' states.
    virtual void PixelProjection(int w, int h) = 0;
    // Mat4Ortho(1, 1, -10, 10) with identity view.
    virtual void UnitProjection() = 0;
    // Three quads of vertex colours: x0..xm solid c1 and xm..x1 from c2 to c3, or mirrored x0..xm from c1 to
    // c2 and xm..x1 solid c3.
    virtual void Band(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2, uint32_t c3,
                      int mirrored) = 0;
    virtual void Sprite(const HudSprite& s) = 0;
    // Left or centred, top aligned; the scale goes back to 1 afterwards.
    virtual void Text(TextFont* font, float x, float y, float scale, uint32_t colour, TextAlign align,
                      const char16_t* text) = 0;
};

// The canvas the panels draw on: the device's unless a test set another (NULL restores the device's).
HudCanvas* HudGetCanvas();
void HudSetCanvas(HudCanvas* canvas);

void HudDrawPanel(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2, uint32_t c3);
void HudDrawPanelMirrored(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2,
                          uint32_t c3);
// A sprite of the rectangle and uv with identity world.
HudSprite HudMakeSprite(float x0, float y0, float x1, float y1, const float* uv, int texture,
                        uint32_t factor);
