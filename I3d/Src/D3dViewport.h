// The viewport with its aspect ratios, and the 2-D projections built on them.
#pragma once

#include "D3d8.h"
#include "Mat4.h"

// Game code reads these directly.
extern D3DVIEWPORT8 D3dViewport;
// width / height and height / width; a side of 0 keeps the previous ratio.
extern float D3dAspect;
extern float D3dInvAspect;

// Stores the rectangle with depth range 0..1 and sends it. 0, or -1 for a negative size or no device (the
// stored values are kept either way, for the layout code).
int D3dSetViewport(int x, int y, int w, int h);
// Each value a fraction of the screen size (x and w of the width, y and h of the height), truncated.
int D3dSetViewportRel(float x, float y, float w, float h);
// Keeps the rectangle, changes the depth range.
int D3dSetDepthRange(float minZ, float maxZ);
// Sends the stored viewport again (after a device reset).
int D3dApplyViewport();

// x in 0..aspect and y in 0..1 to the screen.
Mat4* Mat4OrthoAspect(Mat4* m);
Mat4* Mat4AspectScale(Mat4* m);
// Mat4OrthoPixels for the viewport's size.
Mat4* D3dGetPixelOrthoMatrix(Mat4* out);
