// The device's world, view, projection and texture transforms, with copies of the matrices and their
// products for culling, billboards and projecting points; the camera position and the distance limits.
#pragma once

#include "Mat4.h"
#include "Vec3.h"

constexpr int D3D_NUM_CLIP_PLANES = 6;

extern Mat4 D3dCurWorldMatrix;
// Rigid inverse of the world matrix.
extern Mat4 D3dCurInvWorldMatrix;
extern Mat4 D3dCurViewMatrix;
extern Mat4 D3dCurProjMatrix;
// world x view
extern Mat4 D3dCurWorldViewMatrix;
// world x view x projection
extern Mat4 D3dCurWorldViewProjMatrix;
// view x projection
extern Mat4 D3dCurViewProjMatrix;
extern int D3dProjChangeCount;
// Grows with every view set, so that what is derived from the view can tell when it is out of date.
extern unsigned D3dViewChangeCount;
// Planes (a, b, c, d) of world x view x projection: left, right, top, bottom, near, far. (a, b, c) has unit
// length; d is not rescaled.
extern float D3dClipPlanes[D3D_NUM_CLIP_PLANES][4];

// The eye position used by distance culling.
extern Vec3 D3dCameraPos;

// Each keeps its copy and recomputes the products even without a device; 0, or -1 when there is no device
// or it refused the matrix.
int D3dSetWorldMatrix(const Mat4* m);
int D3dSetViewMatrix(const Mat4* m);
int D3dSetProjMatrix(const Mat4* m);
// Not cached.
int D3dSetTexMatrix(int stage, const Mat4* m);

void D3dGetWorldMatrix(Mat4* out);
void D3dGetViewMatrix(Mat4* out);
void D3dGetProjMatrix(Mat4* out);
void D3dGetWorldViewMatrix(Mat4* out);

void D3dSetCameraPos(const Vec3* pos);
void D3dSetFarClip(float distance);
float D3dGetFarClip();
void D3dSetObjDistance(float scale);
float D3dGetObjDistance();
