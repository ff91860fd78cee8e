// Random directions from the system layer's generator.
#pragma once

#include "Vec3.h"

// Uniform over the unit sphere.
Vec3* Vec3RandomUnit(Vec3* out);
// A unit vector scattered around axis (itself unit length) by up to about angle radians.
Vec3* Vec3RandomInCone(Vec3* out, const Vec3* axis, float angle);
