/*
 * Builds, grows, moves and queries axis-aligned boxes, and tests rays and segments against them.
 * Setters and growers write through the caller's box and return it, so calls can be nested.
 * GrowAxis is the shared step under the three add functions. The ray test narrows one parameter
 * interval slab by slab, and the segment test turns its segment into a unit-length ray for it.
 */
#include "BBox.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float INF = std::numeric_limits<float>::infinity();

// Pointers to members let the loops below pick x, y or z by index 0..2 without treating Vec3 as an
// array.
float Vec3::*const AXES[3] = {&Vec3::x, &Vec3::y, &Vec3::z};

float* Axis(Vec3* v, int i)
{
    return &(v->*AXES[i]);
}

float AxisOf(const Vec3* v, int i)
{
    return v->*AXES[i];
}
} // namespace

BBox* BBoxSet(BBox* box, const Vec3* min, const Vec3* max)
{
    box->min = *min;
    box->max = *max;
    return box;
}

BBox* BBoxSetPoint(BBox* box, const Vec3* p)
{
    // Gives a zero-size box, which is still valid because min equals max, and which the add
    // functions can grow from.
    return BBoxSet(box, p, p);
}

BBox* BBoxSetCube(BBox* box, float h)
{
    // h is half the edge: h = 3 passes a size of 6, which is halved again to give -3..3 on each
    // axis.
    return BBoxSetSize(box, 2.0f * h, 2.0f * h, 2.0f * h);
}

BBox* BBoxSetSize(BBox* box, float sx, float sy, float sz)
{
    // The box is centred on the origin, so min is just max negated: a size of 4 gives -2..2.
    Vec3Set(&box->max, sx * 0.5f, sy * 0.5f, sz * 0.5f);
    Vec3Scale(&box->max, -1.0f, &box->min);
    return box;
}

BBox* BBoxSetCubeAt(BBox* box, const Vec3* centre, float h)
{
    BBoxSetCube(box, h);
    return BBoxTranslate(box, centre);
}

int BBoxIsValid(const BBox* box)
{
    return box->min.x <= box->max.x && box->min.y <= box->max.y && box->min.z <= box->max.z;
}

Vec3* BBoxGetCenter(const BBox* box, Vec3* out)
{
    Vec3Add(&box->min, &box->max, out);
    return Vec3Scale(out, 0.5f, out);
}

Vec3* BBoxGetSize(const BBox* box, Vec3* out)
{
    return Vec3Sub(&box->max, &box->min, out);
}

// Each bound is tested on its own, so a box that starts inverted or a sphere wider than the box still
// ends up enclosed.
static void GrowAxis(BBox* box, int i, float lo, float hi)
{
    if (lo < AxisOf(&box->min, i))
        *Axis(&box->min, i) = lo;
    if (hi > AxisOf(&box->max, i))
        *Axis(&box->max, i) = hi;
}

Vec3* BBoxGetHalfSize(const BBox* box, Vec3* out)
{
    BBoxGetSize(box, out);
    return Vec3Scale(out, 0.5f, out);
}

BBox* BBoxAddPoint(BBox* box, const Vec3* p)
{
    for (int i = 0; i < 3; i++)
        GrowAxis(box, i, AxisOf(p, i), AxisOf(p, i));
    return box;
}

BBox* BBoxAddSphere(BBox* box, const Vec3* centre, float r)
{
    for (int i = 0; i < 3; i++)
        GrowAxis(box, i, AxisOf(centre, i) - r, AxisOf(centre, i) + r);
    return box;
}

BBox* BBoxAddBox(BBox* box, const BBox* other)
{
    for (int i = 0; i < 3; i++)
        GrowAxis(box, i, AxisOf(&other->min, i), AxisOf(&other->max, i));
    return box;
}

int BBoxContainsPoint(const BBox* box, const Vec3* p)
{
    for (int i = 0; i < 3; i++)
    {
        const float q = AxisOf(p, i);
        if (q < AxisOf(&box->min, i) || q > AxisOf(&box->max, i))
            return 0;
    }
    return 1;
}

int BBoxOverlaps(const BBox* a, const BBox* b)
{
    for (int i = 0; i < 3; i++)
    {
        if (AxisOf(&b->min, i) > AxisOf(&a->max, i) || AxisOf(&b->max, i) < AxisOf(&a->min, i))
            return 0;
    }
    return 1;
}

int BBoxContainsBox(const BBox* a, const BBox* b)
{
    for (int i = 0; i < 3; i++)
    {
        if (AxisOf(&b->min, i) < AxisOf(&a->min, i) || AxisOf(&b->max, i) > AxisOf(&a->max, i))
            return 0;
    }
    return 1;
}

BBox* BBoxTranslate(BBox* box, const Vec3* d)
{
    Vec3Add(&box->min, d, &box->min);
    Vec3Add(&box->max, d, &box->max);
    return box;
}

BBox* BBoxTransform(const BBox* box, const Mat4* m, BBox* out)
{
    // The result is built in a local because out may be box itself, as in BBoxTransformInPlace,
    // and box is read until the last loop pass.
    BBox r;
    // Row 3 of the matrix is the translation. Both bounds start there, and each matrix term then
    // widens or shifts them.
    Vec3Set(&r.min, m->m[3][0], m->m[3][1], m->m[3][2]);
    r.max = r.min;
    for (int j = 0; j < 3; j++)
    {
        for (int i = 0; i < 3; i++)
        {
            // A negative term swaps the ends, so the smaller product goes to min: 1..2 times -3
            // gives -3 and -6, adding -6 to min and -3 to max. This avoids transforming eight
            // corners.
            const float lo = AxisOf(&box->min, i) * m->m[i][j];
            const float hi = AxisOf(&box->max, i) * m->m[i][j];
            *Axis(&r.min, j) += lo < hi ? lo : hi;
            *Axis(&r.max, j) += lo < hi ? hi : lo;
        }
    }
    *out = r;
    return out;
}

BBox* BBoxTransformInPlace(BBox* box, const Mat4* m)
{
    return BBoxTransform(box, m, box);
}

// The ray's parameter interval inside one slab. A ray parallel to the slab lies either wholly inside it
// (boundaries included) or wholly outside, which the empty interval (+inf, -inf) stands for.
static void SlabInterval(float lo, float hi, float origin, float dir, float* entry, float* exit)
{
    // Handled apart because 1 / 0 is infinite, and infinity times a zero distance would be NaN
    // when the origin lies on a boundary.
    if (dir == 0.0f)
    {
        const int inside = origin >= lo && origin <= hi;
        *entry = inside ? -INF : INF;
        *exit = inside ? INF : -INF;
        return;
    }
    const float inv = 1.0f / dir;
    // With a negative dir the ray meets hi first, so the two values are sorted into entry and exit
    // afterwards.
    const float t0 = (lo - origin) * inv;
    const float t1 = (hi - origin) * inv;
    *entry = t0 < t1 ? t0 : t1;
    *exit = t0 < t1 ? t1 : t0;
}

int BBoxRayTest(const BBox* box, const Ray* r, float tmin, float tmax)
{
    float nearT;
    float farT;
    // The x slab supplies the starting interval that y and z can only narrow.
    SlabInterval(box->min.x, box->max.x, r->origin.x, r->dir.x, &nearT, &farT);
    if (nearT > farT)
        return 0;
    for (int i = 1; i < 3; i++)
    {
        float entry;
        float exit;
        SlabInterval(AxisOf(&box->min, i), AxisOf(&box->max, i), AxisOf(&r->origin, i), AxisOf(&r->dir, i),
                     &entry, &exit);
        if (nearT > exit || entry > farT)
            return 0;
        // Equal infinities pass the test above when the ray is parallel to two slabs, inside the
        // first and outside the second. nearT then becomes +inf and farT -inf, which the next slab
        // or the final test rejects.
        if (entry > nearT)
            nearT = entry;
        if (exit < farT)
            farT = exit;
    }
    // Both comparisons are strict, so an interval that only touches tmin or tmax is a miss.
    return nearT < tmax && farT > tmin;
}

int BBoxSegmentTest(const BBox* box, const Segment* s)
{
    Vec3 d;
    Vec3Sub(&s->end, &s->start, &d);
    const float len = Vec3Length(&d);
    // A segment without length has no direction to divide out, so it is tested as a point.
    if (len <= 0.0f)
        return BBoxContainsPoint(box, &s->start);
    Ray r;
    r.origin = s->start;
    // With a unit direction the ray parameter is a distance, so len marks the segment's end. From
    // x = 0 to 10 against a box spanning 4..6, the interval 4..6 overlaps (0, 10).
    Vec3Scale(&d, 1.0f / len, &r.dir);
    return BBoxRayTest(box, &r, 0.0f, len);
}
