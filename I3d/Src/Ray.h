// Rays (origin and direction) and segments (two end points).
#pragma once

#include "Vec3.h"

struct Ray
{
    Vec3 origin;
    Vec3 dir;
};

struct Segment
{
    Vec3 start;
    Vec3 end;
};

Ray* RaySet(Ray* r, const Vec3* origin, const Vec3* dir);
Segment* SegmentSet(Segment* s, const Vec3* start, const Vec3* end);
// Unit vector from start to end; zero for a zero-length segment.
Vec3* SegmentDirection(const Segment* s, Vec3* out);
