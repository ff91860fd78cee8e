// 4x4 row-major float matrix used with row vectors (v' = v x M); translation in the fourth row.
// The layout equals D3DMATRIX, so a Mat4 goes to the device as is.
#pragma once

#include "Vec3.h"

struct Mat4
{
    float m[4][4];
};

static_assert(sizeof(Mat4) == 16 * sizeof(float));

constexpr Mat4 kMat4Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

Mat4* Mat4InitIdentity(Mat4* m);
// No rotation, the translation (x, y, z) in the fourth row.
Mat4* Mat4InitTranslation(Mat4* m, float x, float y, float z);

// out = (in, 1) x m, without a divide. in may equal out.
Vec3* Mat4TransformPoint(const Vec3* in, const Mat4* m, Vec3* out);
// out = in x the upper 3x3 of m. in may equal out.
Vec3* Mat4TransformVector(const Vec3* in, const Mat4* m, Vec3* out);

// out = a x b; out may be a or b.
Mat4* Mat4Multiply(const Mat4* a, const Mat4* b, Mat4* out);
Mat4* Mat4Transpose(const Mat4* m, Mat4* out);
// Inverse of a rotation-plus-translation matrix.
Mat4* Mat4InverseRigid(const Mat4* m, Mat4* out);
// General inverse: 0, or -1 for a singular matrix (|det| < 1e-8), when out holds the unscaled adjugate.
int Mat4Inverse(const Mat4* m, Mat4* out);
Mat4* Mat4FromAxes(Mat4* m, const Vec3* x, const Vec3* y, const Vec3* z);
int Mat4IsIdentity(const Mat4* m);
// The sixteen elements, a row a line, to the debug log's graphics level.
void Mat4Log(const Mat4* m);

// Each post-multiplies in place: m = m x R.
Mat4* Mat4RotateX(Mat4* m, float angle);
Mat4* Mat4RotateY(Mat4* m, float angle);
Mat4* Mat4RotateZ(Mat4* m, float angle);
// x += kx y and z += kz y on every row.
Mat4* Mat4ShearY(Mat4* m, float kx, float kz);
Mat4* Mat4FromEuler(Mat4* m, float a, float b, float c);

float Mat4GetPitch(const Mat4* m);
// 0..2pi; 0 when the matrix has no heading (its z axis points straight up or down).
float Mat4GetHeading(const Mat4* m);
float Mat4GetRoll(const Mat4* m);
