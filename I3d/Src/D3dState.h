// The render-state cache: each setter remembers the last value it sent and skips the device call when the
// same value is set again. Also the clear values used by D3dClear.
#pragma once

// Every setter returns 0, or -1 when there is no device or the device refused the value (the cache then
// keeps what it held, so the next call tries again).
int D3dSetZEnable(int value);
int D3dSetZWriteEnable(int value);
int D3dSetZFunc(int value);
int D3dSetZBias(int value);
int D3dSetStencilEnable(int value);
int D3dSetStencilFunc(int value);
int D3dSetStencilFail(int value);
int D3dSetStencilZFail(int value);
int D3dSetStencilPass(int value);
int D3dSetStencilRef(int value);
int D3dSetStencilMask(int value);
int D3dSetStencilWriteMask(int value);
int D3dSetAlphaTestEnable(int value);
int D3dSetAlphaRef(int value);
int D3dSetAlphaFunc(int value);
int D3dSetFogEnable(int value);
// Sets the vertex fog mode to none first.
int D3dSetFogTableMode(int value);
// Compared as floats, sent as the float's bits.
int D3dSetFogStart(float value);
int D3dSetFogEnd(float value);
// Packed ARGB.
int D3dSetFogColor(unsigned argb);
// Channels are clamped to 0..1 and packed with alpha 0xFF; shares the packed cache with D3dSetFogColor.
int D3dSetFogColor3f(float r, float g, float b);
// Not cached: always sent.
int D3dSetFogDensity(float value);
int D3dSetAlphaBlendEnable(int value);
int D3dSetSrcBlend(int value);
int D3dSetDestBlend(int value);
int D3dSetTextureFactor(unsigned argb);
int D3dSetLighting(int value);
int D3dSetAmbient3f(float r, float g, float b);
int D3dSetSpecularEnable(int value);
int D3dSetFillMode(int value);
int D3dSetCullMode(int value);
int D3dSetClipping(int value);
int D3dSetAmbientMaterialSource(int value);
int D3dSetDiffuseMaterialSource(int value);
int D3dSetSpecularMaterialSource(int value);
int D3dSetEmissiveMaterialSource(int value);
int D3dSetNormalizeNormals(int value);

// The fog the cache last sent, to be put back by a draw that changes it for itself. A part never sent is
// -1 (enable, mode) or unset and is left alone by D3dSetFogState; the colour is always put back (an unsent
// colour, -1, is white, which is also what the device holds then).
struct D3dFogState
{
    int enable;
    int tableMode;
    unsigned color;
    float start, end;
    // Whether each value had been sent since the last reset; one not sent is not put back.
    int enableSet, tableModeSet, colorSet, startSet, endSet;
};
void D3dGetFogState(D3dFogState* out);
void D3dSetFogState(const D3dFogState* fog);
// The value the cache holds for the fog switch, -1 before the first since the reset.
int D3dGetFogEnable();

// The float colours last given to D3dSetFogColor3f and D3dSetAmbient3f (out: three floats).
void D3dGetFogColor3f(float* rgb);
void D3dGetAmbient3f(float* rgb);

// 0xFF000000 | r << 16 | g << 8 | b with each channel clamped to 0..1 and scaled by 255, truncated.
unsigned D3dPackColor3f(float r, float g, float b);

// Marks every render-state and texture-stage cache unset, so the next value of each is sent. Called by
// D3dInit and by the application right after a device reset.
void D3dResetStateCache();

void D3dSetClearColor(float r, float g, float b);
void D3dSetClearZ(float z);
void D3dSetClearStencil(int stencil);
unsigned D3dGetClearColor();
float D3dGetClearZ();
int D3dGetClearStencil();
