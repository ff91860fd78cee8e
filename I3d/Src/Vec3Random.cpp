/*
 * Draws random directions, spreading points evenly by picking height and angle uniformly.
 */
#include "Vec3Random.h"

#include "I3dMath.h"
#include "SlRand.h"

Vec3* Vec3RandomUnit(Vec3* out)
{
    const float z = SlRandFloatRange(-1.0f, 1.0f);
    const float a = SlRandFloatRange(0.0f, I3D_TWO_PI);
    const float r = I3dSqrt(1.0f - z * z);
    return Vec3Set(out, r * I3dCos(a), r * I3dSin(a), z);
}

Vec3* Vec3RandomInCone(Vec3* out, const Vec3* axis, float angle)
{
    Vec3 v;
    Vec3Normalize(Vec3RandomUnit(&v));
    // Offsets on a sphere of radius sin(angle) tilt a unit axis by at most angle, up to pi/2.
    Vec3Scale(&v, I3dSin(angle), &v);
    Vec3Add(axis, &v, out);
    return Vec3Normalize(out);
}
