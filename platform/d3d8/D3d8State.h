// The device state as Direct3D keeps it: render states, texture-stage states, transforms, viewport,
// material and lights, with Direct3D 8's defaults.
#pragma once

#include "D3d8.h"

#include <cstring>
#include <vector>

constexpr int kD3d8Stages = 8;
constexpr int kD3d8RenderStateCount = 256;
constexpr int kD3d8StageStateCount = 32;
constexpr DWORD kD3d8MaxLightIndex = 4095;

struct D3d8Light
{
    D3DLIGHT8 light;
    int set;
    int enabled;
};

struct D3d8State
{
    DWORD render[kD3d8RenderStateCount];
    DWORD stage[kD3d8Stages][kD3d8StageStateCount];
    D3DMATRIX world, view, proj, tex[kD3d8Stages];
    D3DVIEWPORT8 viewport;
    D3DMATERIAL8 material;
    std::vector<D3d8Light> lights; // by index, grown on demand
};

// Direct3D's state after device creation or Reset, with the viewport covering width x height.
void D3d8StateDefaults(D3d8State* state, int autoDepthStencil, DWORD width, DWORD height);

// The light Direct3D uses for an index that was enabled without being set: white, directional, along +z.
D3DLIGHT8 D3d8DefaultLight();

inline DWORD D3d8FloatBits(float f)
{
    DWORD d;
    memcpy(&d, &f, 4);
    return d;
}

inline float D3d8BitsFloat(DWORD d)
{
    float f;
    memcpy(&f, &d, 4);
    return f;
}
