/*
 * Represents a rectangular cell of the world by its box and does nothing but answer tests against
 * it. SetVolume derives two boxes from one input, alike in x and z but with different fixed
 * heights. Collide, Pick and Render test the world box, and GetVolume hands out the grid box. The
 * results go back as return values; the queries themselves are not written to.
 */
#include "CullNode2d.h"

#include "D3dCull.h"
#include "D3dTransform.h"
#include "EntQuery.h"
#include "VarDb.h"

#include <cstddef>
#include <cstring>

namespace
{
BBox WorldBoxOf(const float (&box)[6])
{
    BBox out;
    Vec3Set(&out.min, box[0], box[1], box[2]);
    Vec3Set(&out.max, box[3], box[4], box[5]);
    return out;
}

void DeclareFloat(VarDb* db, const char* name, intptr_t offset)
{
    VarDbAddFloat(db, name, offset, 0.0f, 0.0f, 0.0f, 0);
}
} // namespace

// The grid box has no y properties because SetVolume fills its heights with constants. The world
// box is six floats, minimum first, so bbMax.x lies three floats in.
void CullNode2d::DeclareProperties(VarDb* db)
{
    const intptr_t world = EntFieldOffset(&CullNode2d::mWorldBox);
    const intptr_t grid = EntFieldOffset(&CullNode2d::mGridBox);
    const intptr_t f = sizeof(float);
    const intptr_t x = offsetof(Vec3, x);
    const intptr_t z = offsetof(Vec3, z);
    DeclareFloat(db, "bbMin.x", world);
    DeclareFloat(db, "bbMin.y", world + f);
    DeclareFloat(db, "bbMin.z", world + 2 * f);
    DeclareFloat(db, "bbMax.x", world + 3 * f);
    DeclareFloat(db, "bbMax.y", world + 4 * f);
    DeclareFloat(db, "bbMax.z", world + 5 * f);
    DeclareFloat(db, "gridMin.x", grid + offsetof(BBox, min) + x);
    DeclareFloat(db, "gridMin.z", grid + offsetof(BBox, min) + z);
    DeclareFloat(db, "gridMax.x", grid + offsetof(BBox, max) + x);
    DeclareFloat(db, "gridMax.z", grid + offsetof(BBox, max) + z);
}

int CullNode2d::OnCreate(Ent*)
{
    memset(mWorldBox, 0, sizeof mWorldBox);
    return 1;
}

int CullNode2d::Start()
{
    return 0;
}

// The argument must point to a BBox; null changes nothing and answers 0. The caller's heights are
// replaced in both boxes but still count for mPos, the centre of the box as given.
int CullNode2d::SetVolume(void* p)
{
    if (!p)
        return 0;
    BBox box = *static_cast<const BBox*>(p);
    mGridBox = box;
    mGridBox.min.y = kCullGridYMin;
    mGridBox.max.y = kCullGridYMax;
    const float world[6] = {box.min.x, kCullWorldYMin, box.min.z, box.max.x, kCullWorldYMax, box.max.z};
    memcpy(mWorldBox, world, sizeof mWorldBox);
    BBoxGetCenter(&box, &mPos);
    return 1;
}

// The target needs room for a whole BBox, and its heights come from the grid constants, not from
// the box once passed to SetVolume.
int CullNode2d::GetVolume(void* p)
{
    if (!p)
        return 0;
    memcpy(p, &mGridBox, sizeof mGridBox);
    return 1;
}

// A cell has no motion of its own, so this and the four handlers after it do no work and answer 0.
int CullNode2d::Update(float, int)
{
    return 0;
}

int CullNode2d::FixedStep(float)
{
    return 0;
}

int CullNode2d::PostUpdate(float, int)
{
    return 0;
}

int CullNode2d::ApplyForce(ForceField*)
{
    return 0;
}

int CullNode2d::ApplyRadialEffect(void*)
{
    return 0;
}

int CullNode2d::Collide(EntQuery* q)
{
    if (!q)
        return 0;
    BBox box = WorldBoxOf(mWorldBox);
    if (q->type == ENT_QUERY_BOUNDS_SEGMENT)
    {
        Segment s;
        SegmentSet(&s, &q->p0, &q->p1);
        return BBoxSegmentTest(&box, &s);
    }
    if (q->type == ENT_QUERY_BOX)
        return BBoxOverlaps(&q->box, &box);
    return 0;
}

// The ray is tested from its origin up to kPickRayLength, so a box beyond that is not picked.
int CullNode2d::Pick(PickQuery* q)
{
    if (!q)
        return 0;
    BBox box = WorldBoxOf(mWorldBox);
    Ray ray;
    RaySet(&ray, &q->origin, &q->direction);
    return BBoxRayTest(&box, &ray, 0.0f, kPickRayLength);
}

int CullNode2d::Render()
{
    BBox box;
    Vec3Set(&box.min, mWorldBox[0], mWorldBox[1], mWorldBox[2]);
    Vec3Set(&box.max, mWorldBox[3], mWorldBox[4], mWorldBox[5]);
    float farClip = D3dGetFarClip();
    // The far clip distance is swapped just for the visibility test and put back before returning;
    // otherwise later drawing would use the culling distance.
    D3dSetFarClip(kCullFarDistance);
    int visible = D3dWorldBBoxVisible(&box);
    D3dSetFarClip(farClip);
    return visible ? 1 : 0;
}

int CullNode2d::DebugRender()
{
    return 1;
}
