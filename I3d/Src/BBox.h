// Axis-aligned box; valid when min <= max on every axis.
#pragma once

#include "Mat4.h"
#include "Ray.h"
#include "Vec3.h"

struct BBox
{
    Vec3 min;
    Vec3 max;
};

BBox* BBoxSet(BBox* box, const Vec3* min, const Vec3* max);
BBox* BBoxSetPoint(BBox* box, const Vec3* p);
BBox* BBoxSetCube(BBox* box, float h);
BBox* BBoxSetSize(BBox* box, float sx, float sy, float sz);
BBox* BBoxSetCubeAt(BBox* box, const Vec3* centre, float h);
int BBoxIsValid(const BBox* box);
Vec3* BBoxGetCenter(const BBox* box, Vec3* out);
Vec3* BBoxGetSize(const BBox* box, Vec3* out);
Vec3* BBoxGetHalfSize(const BBox* box, Vec3* out);

BBox* BBoxAddPoint(BBox* box, const Vec3* p);
BBox* BBoxAddSphere(BBox* box, const Vec3* centre, float r);
BBox* BBoxAddBox(BBox* box, const BBox* other);

// Boundaries count as inside; touching boxes overlap.
int BBoxContainsPoint(const BBox* box, const Vec3* p);
int BBoxOverlaps(const BBox* a, const BBox* b);
int BBoxContainsBox(const BBox* a, const BBox* b);

BBox* BBoxTranslate(BBox* box, const Vec3* d);
// The axis-aligned box around box transformed by m.
BBox* BBoxTransform(const BBox* box, const Mat4* m, BBox* out);
BBox* BBoxTransformInPlace(BBox* box, const Mat4* m);

// Slab test: 1 when the ray's interval inside the box overlaps (tmin, tmax).
int BBoxRayTest(const BBox* box, const Ray* r, float tmin, float tmax);
int BBoxSegmentTest(const BBox* box, const Segment* s);
