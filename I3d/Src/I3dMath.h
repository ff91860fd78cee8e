// Scalar maths shared by the vector, matrix and box modules.
#pragma once

constexpr float I3D_PI = 3.141592f;
constexpr float I3D_HALF_PI = 1.570796f;
constexpr float I3D_TWO_PI = 6.283185f;

float I3dSin(float x);
float I3dCos(float x);
// Arguments just outside [-1, 1] from rounding are clamped, so the result is never NaN.
float I3dAcos(float x);
float I3dSqrt(float x);

// Bit-trick estimate of 1/sqrt(x) with one Newton step; 0 gives a finite value, so zero vectors stay zero.
float I3dFastInvSqrt(float x);
