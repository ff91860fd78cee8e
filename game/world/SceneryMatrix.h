// The few matrices the scenery classes build beyond the shared ones: scale, and the texture matrices of
// scrolled and tiled layers. Rotations compose with Mat4RotateX/Y/Z, which post-multiply in place.
#pragma once

#include "Mat4.h"

// diag(sx, sy, sz, 1).
Mat4* SceneryScale(Mat4* m, float sx, float sy, float sz);
// Adds the translation to the fourth row.
Mat4* SceneryTranslate(Mat4* m, float x, float y, float z);
// A 2-D texture matrix: u and v scaled, then the translation (tu, tv) in the third row, where Direct3D
// reads it for two-component coordinates.
Mat4* SceneryTexMatrix(Mat4* m, float su, float sv, float tu, float tv);
