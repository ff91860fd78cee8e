/*
 * Draws flat overlay bands, textured rectangles and text through a replaceable canvas, with a
 * Direct3D one as the default. The panel functions look the canvas up on each call, so a swap
 * takes effect with the next panel. Each device draw sets the overlay states, draws, then puts
 * depth and culling back; blending, fog and lighting stay as the overlay set them. None of the
 * draws sets a projection, so one must be chosen beforehand.
 */
#include "HudCanvas.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexWriter.h"
#include "Mat4View.h"
#include "TextFont.h"

namespace
{
// Four x positions in two rows: vertices 0 to 3 lie along y0, 4 to 7 along y1.
constexpr int kBandVertices = 8;
constexpr int kBandTriangles = 4;
// Quads 0-1-5-4 and 2-3-7-6 of the two strips; the middle pair (1, 5) and (2, 6) share xm.
constexpr uint16_t kBandIndices[kBandTriangles * 3] = {0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6};
// Bands and sprites are drawn at z 0, midway between near and far, so a sprite's world matrix can
// shift it either way in depth without clipping.
constexpr float kUnitOrthoNear = -10.0f;
constexpr float kUnitOrthoFar = 10.0f;

void OverlayStates()
{
    D3dSetFogEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaTestEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // The overlay covers the scene whatever its depth, and leaves the depth buffer untouched.
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetAddressU(0, D3DTADDRESS_CLAMP);
    D3dSetAddressV(0, D3DTADDRESS_CLAMP);
    // Disabling stage 1 ends the texture cascade, so stage 0 alone decides the pixel.
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

// The world's depth and culling states again, so that the next frame's scenery finds them as it left them.
void WorldStates()
{
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
}

void VertexColourStage()
{
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_DIFFUSE);
}

void SpriteStage(int mode)
{
    // In factor colour mode the texture gives only the shape, through its alpha; otherwise its
    // colour is multiplied by the factor. Alpha is the product of both in either mode.
    D3dSetColorOp(0, mode == HUD_SPRITE_FACTOR_COLOUR ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
}

int BandVertex(float x, float y, uint32_t colour)
{
    int r = D3dVertexPos(x, y, 0.0f) | D3dVertexColor(colour) | D3dVertexUv(0.0f, 0.0f);
    D3dVertexNext();
    return r;
}

// Two quads over the four x positions, the top row at y0 and the bottom row at y1.
int DrawBand(const float* xs, const uint32_t* cs, float y0, float y1)
{
    if (D3dDynamicVbLock(kBandVertices) != 0)
        return -1;
    int r = 0;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            r |= BandVertex(xs[i], row ? y1 : y0, cs[i]);
    r |= D3dDynamicVbUnlock();
    uint16_t* indices = D3dDynamicIbLock(kBandTriangles * 3);
    if (!indices)
        return -1;
    for (int i = 0; i < kBandTriangles * 3; ++i)
        indices[i] = kBandIndices[i];
    r |= D3dDynamicIbUnlock();
    // Errors gathered in r are acted on only here, after both unlocks, so a failed vertex write
    // does not leave a buffer locked.
    if (r != 0 || D3dDynamicVbBind() != 0 || D3dDynamicIbBind() != 0)
        return -1;
    return D3dDrawIndexed(D3DPT_TRIANGLELIST, kBandTriangles, kBandVertices);
}

class DeviceCanvas : public HudCanvas
{
  public:
    void PixelProjection(int w, int h) override
    {
        Mat4 p;
        D3dSetWorldMatrix(&kMat4Identity);
        D3dSetViewMatrix(&kMat4Identity);
        // A zero or negative size is raised to 1, so 0 by 600 becomes 1 by 600 and the projection
        // has no empty side.
        D3dSetProjMatrix(Mat4OrthoPixels(&p, w > 0 ? w : 1, h > 0 ? h : 1));
    }

    void UnitProjection() override
    {
        Mat4 p;
        D3dSetViewMatrix(&kMat4Identity);
        D3dSetProjMatrix(Mat4Ortho(&p, 1.0f, 1.0f, kUnitOrthoNear, kUnitOrthoFar));
    }

    void Band(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2, uint32_t c3,
              int mirrored) override
    {
        const float xs[4] = {x0, xm, xm, x1};
        // Two vertices share xm so the colour can jump there. Plain: c1 flat on the left, c2 to c3
        // on the right. Mirrored: c1 to c2 on the left, c3 flat on the right.
        const uint32_t cs[4] = {c1, mirrored ? c2 : c1, mirrored ? c3 : c2, c3};
        OverlayStates();
        VertexColourStage();
        D3dSetTexture(0, -1);
        DrawBand(xs, cs, y0, y1);
        WorldStates();
    }

    void Sprite(const HudSprite& s) override
    {
        OverlayStates();
        SpriteStage(s.mode);
        D3dSetTextureFactor(s.factor);
        D3dSetTexture(0, s.texture);
        const int filter = s.pointFilter ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        D3dSetMinFilter(0, filter);
        D3dSetMagFilter(0, filter);
        D3dSetWorldMatrix(&s.world);
        D3dDrawRectUv(s.xy, s.uv, 0.0f);
        // Band sets no world matrix of its own, so a sprite's must not linger.
        D3dSetWorldMatrix(&kMat4Identity);
        D3dSetMinFilter(0, D3DTEXF_LINEAR);
        D3dSetMagFilter(0, D3DTEXF_LINEAR);
        WorldStates();
    }

    void Text(TextFont* font, float x, float y, float scale, uint32_t colour, TextAlign align,
              const char16_t* text) override
    {
        if (!font || !text)
            return;
        OverlayStates();
        font->SetScale(scale, scale);
        font->hAlign = align;
        font->vAlign = TEXT_ALIGN_TOP;
        font->DrawTextColored(x, y, colour, text);
        // The font keeps its settings between draws, so scale and horizontal alignment return to
        // fixed defaults, not to the values found on entry; vAlign stays at top.
        font->SetScale(1.0f, 1.0f);
        font->hAlign = TEXT_ALIGN_LEFT;
        WorldStates();
    }
};

DeviceCanvas gDeviceCanvas;
HudCanvas* gCanvas = nullptr;
} // namespace

HudCanvas* HudGetCanvas()
{
    return gCanvas ? gCanvas : &gDeviceCanvas;
}

void HudSetCanvas(HudCanvas* canvas)
{
    // Null brings the device canvas back. The pointer is not owned, so a canvas must stay alive
    // while it is set.
    gCanvas = canvas;
}

void HudDrawPanel(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2, uint32_t c3)
{
    HudGetCanvas()->Band(x0, y0, x1, y1, xm, c1, c2, c3, 0);
}

void HudDrawPanelMirrored(float x0, float y0, float x1, float y1, float xm, uint32_t c1, uint32_t c2,
                          uint32_t c3)
{
    HudGetCanvas()->Band(x0, y0, x1, y1, xm, c1, c2, c3, 1);
}

HudSprite HudMakeSprite(float x0, float y0, float x1, float y1, const float* uv, int texture, uint32_t factor)
{
    HudSprite s = {};
    s.xy[0] = x0;
    s.xy[1] = y0;
    s.xy[2] = x1;
    s.xy[3] = y1;
    for (int i = 0; i < 4; ++i)
        s.uv[i] = uv[i];
    s.texture = texture;
    s.factor = factor;
    s.mode = HUD_SPRITE_MODULATE;
    // The zeroed matrix would collapse all corners into one point, hence the identity; pointFilter
    // stays 0, which means linear filtering.
    s.world = kMat4Identity;
    return s;
}
