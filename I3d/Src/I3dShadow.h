// The frame's stencil shadow pass: the states under which entities draw their shadow volumes, and the
// darkening of every pixel the volumes left with a nonzero stencil count. Also a shadow-volume builder
// for models: silhouette edges towards a light, extruded away from it.
#pragma once

#include "I3dModel.h"
#include "Mat4.h"
#include "Vec3.h"

// Black at alpha 47/255.
constexpr unsigned I3D_SHADOW_DARKEN_FACTOR = 0x2F000000;
constexpr int I3D_SHADOW_STENCIL_REF = 1;
constexpr int I3D_SHADOW_VERTICES_PER_EDGE = 6;

// Depth test without writes, colour left unchanged (blend ZERO / ONE), stencil ALWAYS counting up on
// pass and on stencil fail.
void I3dShadowVolumeStates();
// A screen-filling quad of the darkening factor over the pixels whose stencil value is at least 1, with
// identity matrices and no depth test; leaves the stencil test off.
void I3dShadowDarken();

// The builder's dynamic position-only vertex buffer of n vertices and room for n / 2 edges. Lives in the
// default pool: destroy it before a device reset and create it again after. 0, or -1 after a log line
// (n below 6, no device, no memory); nothing is left then.
int I3dShadowVolumeCreate(int n);
void I3dShadowVolumeDestroy();

// The face records (unit normal and corners) of every node triangle into the model's faceData, once.
// -1 without vertex and index arrays or memory.
int I3dModelBuildFaces(MDL3* model);
// For each node with triangles and CASTSHADOW under world: the faces with normal . L >= 0 (L the light
// position in node space) give the silhouette edges; each edge (a, b) becomes the triangles a, b, a - L and
// b, b - L, a - L, drawn twice under the shadow pass states: stencil pass INCR with counter-clockwise
// culling, then DECR with clockwise culling. A node whose edges overflow the builder is skipped after a log
// line. 0, or -1 (no builder, no faces).
int I3dModelDrawShadowVolume(MDL3* model, const Mat4* world, const Vec3* lightPos);
