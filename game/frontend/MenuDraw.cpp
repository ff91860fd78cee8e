/*
 * Sets the fixed-function Direct3D state for flat menu quads and does the arithmetic on their
 * packed ARGB colours. Both state functions start from SetCommonState and then fill in stage 0.
 * Neither puts the earlier state back, so whatever is drawn next has to set what it depends on.
 */
#include "MenuDraw.h"

#include "D3d8.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"

namespace
{
constexpr int kPictureAlphaRef = 2;

void SetCommonState()
{
    D3dSetFogEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // With every depth test passing and no depth written, the order of the draw calls alone
    // decides what lies on top.
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    // Disabling stage 1 ends the texture cascade there, so a stage left over from other drawing
    // cannot alter the result.
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}
} // namespace

void MenuSetBoxState(uint32_t argb)
{
    SetCommonState();
    // Switched off explicitly because MenuSetPictureState leaves it on.
    D3dSetAlphaTestEnable(0);
    D3dSetTextureFactor(argb);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
}

void MenuSetPictureState(uint32_t argb, int clamp)
{
    SetCommonState();
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kPictureAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetMinFilter(0, D3DTEXF_LINEAR);
    D3dSetMagFilter(0, D3DTEXF_LINEAR);
    int address = clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    D3dSetAddressU(0, address);
    D3dSetAddressV(0, address);
    D3dSetTextureFactor(argb);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
}

void MenuDrawBox(float left, float top, float right, float bottom, float z, uint32_t argb)
{
    MenuSetBoxState(argb);
    D3dDrawRect(left, top, right, bottom, z);
}

uint32_t MenuScaleAlpha(uint32_t argb, float factor)
{
    factor = factor < 0.0f ? 0.0f : factor > 1.0f ? 1.0f : factor;
    // The product is truncated: alpha 128 with factor 0.3 gives 38.4 and is stored as 38.
    return MenuWithAlpha(argb, (int)((float)(argb >> 24) * factor));
}

uint32_t MenuWithAlpha(uint32_t argb, int alpha)
{
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    return (argb & 0x00FFFFFFu) | ((uint32_t)alpha << 24);
}
