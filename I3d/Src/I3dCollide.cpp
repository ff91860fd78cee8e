/*
 * Answers hit-or-miss questions about spheres, segments, rays and boxes; the sphere tests compare
 * squared distances where they can, which saves square roots.
 */
#include "I3dCollide.h"

#include "BBox.h"
#include "Ray.h"

#include <cmath>

int SphereOverlap(const Vec3* c1, float r1, const Vec3* c2, float r2)
{
    float r = r1 + r2;
    return Vec3DistanceSq(c1, c2) < r * r;
}

int SphereContainsPoint(const Vec3* centre, const Vec3* p, float r)
{
    return Vec3DistanceSq(centre, p) <= r * r;
}

int SphereSegmentTest(const Vec3* start, const Vec3* end, const Vec3* centre, float r)
{
    float d2 = Vec3DistanceSq(centre, start);
    if (d2 <= r * r)
        return 1;
    Vec3 dir;
    Vec3Sub(end, start, &dir);
    float len = Vec3Length(&dir);
    // Guards the division by the length below.
    if (len <= 0.0f)
        return 0;
    Vec3Scale(&dir, 1.0f / len, &dir);
    Vec3 toCentre;
    Vec3Sub(centre, start, &toCentre);
    // t is the distance along the segment to the point nearest the centre, q the squared half
    // chord. From 0 to 10 on x with a centre at 12 and r = 3, t = 12, s = 3, and entry at 9 is a
    // hit; r = 1 enters at 11 and misses.
    float t = Vec3Dot(&dir, &toCentre);
    float q = r * r - (d2 - t * t);
    if (q < 0.0f)
        return 0;
    float s = sqrtf(q);
    return t + s >= 0.0f && t - s <= len;
}

int RayBoxTest(const Vec3* origin, const Vec3* dir, const Vec3* min, const Vec3* max, float tmin, float tmax)
{
    BBox box;
    Ray ray;
    BBoxSet(&box, min, max);
    RaySet(&ray, origin, dir);
    return BBoxRayTest(&box, &ray, tmin, tmax);
}
