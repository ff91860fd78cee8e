/*
 * Fills rays and segments by copying the vectors given, and derives a segment's direction with the
 * approximate normalisation of Vec3.cpp.
 */
#include "Ray.h"

Ray* RaySet(Ray* r, const Vec3* origin, const Vec3* dir)
{
    r->origin = *origin;
    r->dir = *dir;
    return r;
}

Segment* SegmentSet(Segment* s, const Vec3* start, const Vec3* end)
{
    s->start = *start;
    s->end = *end;
    return s;
}

Vec3* SegmentDirection(const Segment* s, Vec3* out)
{
    Vec3Sub(&s->end, &s->start, out);
    return Vec3Normalize(out);
}
