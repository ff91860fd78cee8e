// The one material of the device: each setter stores its part and sends the whole record.
#pragma once

#include "D3d8.h"

// When set, the diffuse, ambient and specular setters keep the stored alpha. 0 after D3dInit.
extern int D3dMaterialKeepAlpha;

// r, g, b, a.
extern const float D3dColorBlack[4];
extern const float D3dColorWhite[4];

constexpr float D3D_DEFAULT_MATERIAL_POWER = 10.0f;

// rgba: four floats. 0, or -1 when there is no device or it refused the material (the part is kept).
int D3dSetMaterialDiffuse(const float* rgba);
int D3dSetMaterialAmbient(const float* rgba);
int D3dSetMaterialSpecular(const float* rgba);
// Always copies all four channels.
int D3dSetMaterialEmissive(const float* rgba);
int D3dSetMaterialPower(float power);

// Sends the stored material with these diffuse and ambient alphas; the stored record keeps its own, so the
// next setter sends those again. 0, or -1 as the setters.
int D3dSendMaterialAlpha(float diffuseAlpha, float ambientAlpha);
// While D3dMaterialKeepAlpha holds the materials' own alphas off the device, a drawing's fade must still
// show: sends the stored material with its diffuse and ambient alphas times fade. Without the flag the
// setters carry the faded alphas themselves, and this sends nothing.
int D3dSendMaterialFaded(float fade);

const D3DMATERIAL8* D3dGetMaterial();
// Sends the stored material again (after a device reset).
int D3dApplyMaterial();
