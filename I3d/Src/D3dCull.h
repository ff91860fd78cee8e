// Points projected through the current transforms, their clip codes, and boxes against the frustum.
#pragma once

#include "BBox.h"
#include "Vec3.h"

// D3dClipCode bits. Behind or at the eye the point always has D3D_CLIP_BEHIND and its x and y bits mirror.
enum D3dClipCode
{
    D3D_CLIP_LEFT = 1,
    D3D_CLIP_RIGHT = 2,
    D3D_CLIP_TOP = 4,
    D3D_CLIP_BOTTOM = 8,
    D3D_CLIP_BEHIND = 16,
    D3D_CLIP_FAR = 32,
};

constexpr int D3D_BOX_CORNERS = 8;

// out.x and out.y divided by w, out.z the clip z (not divided). out may equal in.
Vec3* D3dProjectPoint(const Vec3* in, Vec3* out);
// The clip code of an object-space point through world x view x projection; clipZ may be NULL.
int D3dClipCodeOf(const Vec3* p, float* clipZ);
// 0 when every corner lies outside one and the same side (or beyond the far distance); else 1 with the
// mean clip z of the corners in *depthOut when given.
int D3dBoxVisible(const Vec3* min, const Vec3* max, float* depthOut);
int D3dBBoxVisible(const BBox* box, float* depthOut);
// A world-space box through view x projection.
int D3dWorldBBoxVisible(const BBox* box);
