// Collision primitives on Vec3 values: sphere against sphere, point in sphere, segment against sphere and
// ray against a box. Each returns 1 for a hit, 0 otherwise.
#pragma once

#include "Vec3.h"

// |c1 - c2|^2 < (r1 + r2)^2: touching spheres do not overlap.
int SphereOverlap(const Vec3* c1, float r1, const Vec3* c2, float r2);
// |centre - p|^2 <= r^2: a point on the surface is inside.
int SphereContainsPoint(const Vec3* centre, const Vec3* p, float r);
// 1 when the segment starts inside the sphere or the line meets it inside the segment's length; a sphere
// wholly behind the start is never hit. A zero-length segment hits only from inside.
int SphereSegmentTest(const Vec3* start, const Vec3* end, const Vec3* centre, float r);
// The slab test of the box min..max: 1 when the ray's interval inside the box overlaps (tmin, tmax).
int RayBoxTest(const Vec3* origin, const Vec3* dir, const Vec3* min, const Vec3* max, float tmin, float tmax);
