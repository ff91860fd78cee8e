// The gamma ramp built from the brightness and contrast picture options.
#pragma once

#include "D3d8.h"

constexpr int D3D_GAMMA_ENTRIES = 256;
constexpr int D3D_GAMMA_MAX = 65535;

// Entry i = ((i / 255 - 0.5) x contrast + 0.5 + brightness) x 65535, clamped to 0..65535 and truncated, the
// same on all three channels.
void D3dComputeGammaRamp(float brightness, float contrast, D3DGAMMARAMP* ramp);
// The ramp of D3dScreen's brightness and contrast, set on the device. 0, or -1 without a device.
int D3dBuildGammaRamp();

// Each stores its value in D3dScreen and rebuilds the ramp. The stored gamma does not shape the ramp.
int D3dSetBrightness(float brightness);
int D3dSetContrast(float contrast);
int D3dSetGamma(float gamma);
