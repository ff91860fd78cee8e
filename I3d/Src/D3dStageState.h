// The texture-stage cache: 8 stages, each setter sending SetTextureStageState only when the value changes,
// and the texture-table index bound to each stage.
#pragma once

enum D3dStageSlot
{
    D3D_STAGE_MINFILTER,
    D3D_STAGE_MAGFILTER,
    D3D_STAGE_ADDRESSU,
    D3D_STAGE_ADDRESSV,
    D3D_STAGE_COLOROP,
    D3D_STAGE_COLORARG1,
    D3D_STAGE_COLORARG2,
    D3D_STAGE_ALPHAOP,
    D3D_STAGE_ALPHAARG1,
    D3D_STAGE_ALPHAARG2,
    D3D_STAGE_TEXCOORDINDEX,
    D3D_STAGE_TEXTURETRANSFORMFLAGS,
    D3D_STAGE_TEXTURE, // bound texture-table index, kept by D3dSetTexture
    D3D_STAGE_BORDERCOLOR,
    D3D_STAGE_SLOTS,
};

// What a reset leaves in the cache: -1 everywhere except the border colour.
constexpr int D3D_STAGE_UNSET = -1;
constexpr int D3D_STAGE_BORDER_RESET = 0x01000000;

// stage 0..7. 0, or -1 for a stage out of range, no device or a refused value (the cache unchanged).
int D3dSetMinFilter(int stage, int value);
int D3dSetMagFilter(int stage, int value);
int D3dSetAddressU(int stage, int value);
int D3dSetAddressV(int stage, int value);
int D3dSetBorderColor(int stage, int value);
int D3dSetColorOp(int stage, int value);
int D3dSetColorArg1(int stage, int value);
int D3dSetColorArg2(int stage, int value);
int D3dSetAlphaOp(int stage, int value);
int D3dSetAlphaArg1(int stage, int value);
int D3dSetAlphaArg2(int stage, int value);
int D3dSetTexCoordIndex(int stage, int value);
int D3dSetTexTransformFlags(int stage, int value);

// The cached value of one slot; D3D_STAGE_UNSET for a stage or slot out of range.
int D3dGetStageState(int stage, int slot);

// The texture-table index the cache believes bound to a stage (-1 unset). The texture table's
// D3dSetTexture reads and records it; the device call is its own.
int D3dGetStageTexture(int stage);
void D3dSetStageTexture(int stage, int tex);
// Every stage's bound texture unset (device creation).
void D3dForgetStageTextures();

void D3dResetStageCache();
