// View and projection builders, left-handed with Direct3D's conventions (depth 0..1).
#pragma once

#include "Mat4.h"
#include "Vec3.h"

Mat4* Mat4LookAt(Mat4* view, const Vec3* eye, const Vec3* target, const Vec3* up);
// heightOverWidth is the viewport's inverse aspect ratio.
Mat4* Mat4Perspective(Mat4* m, float fovY, float heightOverWidth, float zn, float zf);
Mat4* Mat4Ortho(Mat4* m, float w, float h, float zn, float zf);
// Pixel (x, y) of a w x h screen, origin top left, to (2x/w - 1, 1 - 2y/h).
Mat4* Mat4OrthoPixels(Mat4* m, int w, int h);

// The view of a camera at pos looking at target, turned by roll about its line of sight.
Mat4* Mat4ViewFromTarget(Mat4* view, const Vec3* pos, const Vec3* target, float roll);
// As Mat4ViewFromTarget without roll, with *headingAdd and *pitchAdd added to the angles (NULL adds 0).
Mat4* Mat4ViewFromTargetOffset(Mat4* view, const Vec3* pos, const Vec3* target, float roll,
                               const float* headingAdd, const float* pitchAdd);
