#include "HeightFieldGeom.h"

#include "SlLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <utility>

namespace
{
int sClass = -1;

dContactGeom* Slot(dContactGeom* base, int stride, int index)
{
    return reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(base) + (size_t)index * stride);
}

void UnitBetween(const dReal* from, const dReal* to, dVector3 out)
{
    dSubtractVectors3(out, to, from);
    out[3] = 0;
    dSafeNormalize3(out);
}

void UnitCross(const dReal* a, const dReal* b, dVector3 out)
{
    dCalcVectorCross3(out, a, b);
    out[3] = 0;
    dSafeNormalize3(out);
}

dReal PointDepth(dGeomID geom, const dReal* p)
{
    switch (dGeomGetClass(geom))
    {
    case dSphereClass:
        return dGeomSpherePointDepth(geom, p[0], p[1], p[2]);
    case dBoxClass:
        return dGeomBoxPointDepth(geom, p[0], p[1], p[2]);
    case dCapsuleClass:
        return dGeomCapsulePointDepth(geom, p[0], p[1], p[2]);
    default:
        return 0;
    }
}

dColliderFn* SelectCollider(int otherClass)
{
    if (otherClass == dSphereClass || otherClass == dBoxClass || otherClass == dCapsuleClass)
        return HeightFieldGeom::Collide;
    return nullptr;
}

void DestroyShape(dGeomID geom)
{
    HeightFieldGeom* field = HeightFieldGeom::FromGeom(geom);
    if (!field)
        return;
    if (field->mRay)
        dGeomDestroy(field->mRay);
    if (field->mPlane)
        dGeomDestroy(field->mPlane);
    field->mRay = field->mPlane = nullptr;
    delete[] field->mCells;
    field->mCells = nullptr;
}

void StoreVector(const dReal* v, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = (float)v[k];
}

void LoadVector(const float* v, dVector3 out)
{
    dAssignVector3(out, v[0], v[1], v[2]);
}

// Surface normals of a height field point up; a cross product taken the mirrored way round is turned back.
void PointUp(dVector3 v)
{
    if (v[1] < 0)
        dNegateVector3(v);
}

void StorePlane(const dReal* normal, const dReal* point, float* out)
{
    StoreVector(normal, out);
    out[3] = (float)dCalcVectorDot3(normal, point);
}

// Slack on the box tests that let a cell skip ODE's own tests: far above the rounding of either side, far
// below anything a contact could be.
constexpr dReal kBoxSlack = 1e-3;

// Whether the segment from..to passes through the box (x, y, z ranges as ODE gives them), grown by the slack.
// A ray along the segment can only hit a shape inside the box where it does.
int SegmentMeetsBox(const dReal* from, const dReal* to, const dReal* aabb)
{
    dReal t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k)
    {
        const dReal lo = aabb[2 * k] - kBoxSlack, hi = aabb[2 * k + 1] + kBoxSlack;
        const dReal d = to[k] - from[k];
        if (d == 0)
        {
            if (from[k] < lo || from[k] > hi)
                return 0;
            continue;
        }
        dReal a = (lo - from[k]) / d, b = (hi - from[k]) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return 0;
    }
    return 1;
}

// Whether the segment from..to comes within the sphere's radius (grown by the slack) of its centre.
int SegmentMeetsSphere(const dReal* from, const dReal* to, dGeomID sphere)
{
    const dReal* centre = dGeomGetPosition(sphere);
    const dReal reach = dGeomSphereGetRadius(sphere) + kBoxSlack;
    dVector3 along, toCentre;
    dSubtractVectors3(along, to, from);
    dSubtractVectors3(toCentre, centre, from);
    const dReal length2 = dCalcVectorDot3(along, along);
    dReal t = length2 > 0 ? dCalcVectorDot3(toCentre, along) / length2 : 0;
    t = std::clamp(t, (dReal)0, (dReal)1);
    dVector3 off;
    for (int k = 0; k < 3; ++k)
        off[k] = toCentre[k] - t * along[k];
    return off[0] * off[0] + off[1] * off[1] + off[2] * off[2] <= reach * reach;
}

// Whether a ray along the segment could hit the other shape; when not, ODE's ray test is not needed.
int SegmentMayHit(const dReal* from, const dReal* to, const dReal* aabb, dGeomID other)
{
    if (!SegmentMeetsBox(from, to, aabb))
        return 0;
    return dGeomGetClass(other) != dSphereClass || SegmentMeetsSphere(from, to, other);
}

// Whether some corner of the box lies on or below the plane (grown by the slack); a shape inside the box can
// only touch the plane where one does.
int BoxReachesPlane(const float* plane, const dReal* aabb)
{
    dReal lowest = 0;
    for (int k = 0; k < 3; ++k)
        lowest += plane[k] * (plane[k] >= 0 ? aabb[2 * k] : aabb[2 * k + 1]);
    return lowest <= plane[3] + kBoxSlack;
}

// Whether the box's x-z rectangle, in the cell's units u, v (grown by the slack), reaches the half of the
// cell that triangle which keeps; the contacts of a shape inside the box lie in that rectangle.
int BoxReachesHalf(int alongAD, int which, dReal u0, dReal u1, dReal v0, dReal v1, dReal slack)
{
    // The side of the diagonal as in TriangleContacts, at its lowest and highest over the rectangle.
    const dReal lowest = alongAD ? v0 - u1 : u0 + v0 - 1;
    const dReal highest = alongAD ? v1 - u0 : u1 + v1 - 1;
    return which == 0 ? lowest <= slack : highest >= -slack;
}

int IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

int ValidGrid(const float* heights, int nodeRows, float heightScale, float sideLength, int cellsPerSide)
{
    if (!heights)
        SlLog(SL_LOG_GENERAL, "HeightFieldGeom: no heights\n");
    else if (!IsPowerOfTwo(cellsPerSide) || cellsPerSide > kHeightFieldMaxCells)
        SlLog(SL_LOG_GENERAL, "HeightFieldGeom: %d cells a side is not a power of two up to %d\n",
              cellsPerSide, kHeightFieldMaxCells);
    else if (nodeRows != cellsPerSide + 1)
        SlLog(SL_LOG_GENERAL, "HeightFieldGeom: %d node rows for %d cells a side: the grid is not square\n",
              nodeRows, cellsPerSide);
    else if (!(sideLength > 0) || !std::isfinite(sideLength) || !std::isfinite(heightScale))
        SlLog(SL_LOG_GENERAL, "HeightFieldGeom: bad side length %g or height scale %g\n", sideLength,
              heightScale);
    else
        return 1;
    return 0;
}
} // namespace

int HeightFieldGeom::RegisterGeomClass()
{
    dGeomClass c = {};
    c.bytes = sizeof(HeightFieldGeom);
    c.collider = SelectCollider;
    c.aabb = ComputeBounds;
    // No box test: every shape whose box meets the field's is handed to the collider.
    c.aabb_test = nullptr;
    c.dtor = DestroyShape;
    sClass = dCreateGeomClass(&c);
    return sClass;
}

void HeightFieldGeom::ForgetGeomClass()
{
    sClass = -1;
}

int HeightFieldGeom::GeomClass()
{
    return sClass;
}

HeightFieldGeom* HeightFieldGeom::FromGeom(dGeomID geom)
{
    if (!geom || sClass < 0 || dGeomGetClass(geom) != sClass)
        return nullptr;
    return static_cast<HeightFieldGeom*>(dGeomGetClassData(geom));
}

dGeomID HeightFieldGeom::Create(dSpaceID space, float* heights, int nodeRows, float heightScale,
                                float sideLength, int cellsPerSide)
{
    if (sClass < 0)
    {
        SlLog(SL_LOG_GENERAL, "HeightFieldGeom: no physics world\n");
        return nullptr;
    }
    if (!ValidGrid(heights, nodeRows, heightScale, sideLength, cellsPerSide))
        return nullptr;
    dGeomID geom = dCreateGeom(sClass);
    HeightFieldGeom* field = new (dGeomGetClassData(geom)) HeightFieldGeom();
    field->mGeom = geom;
    field->mHeights = heights;
    field->mHeightScale = heightScale;
    field->mSideLength = sideLength;
    field->mCellsPerSide = cellsPerSide;
    field->mCellSize = sideLength / cellsPerSide;
    field->mMinHeight = FLT_MAX;
    field->mMaxHeight = -FLT_MAX;
    for (int j = 0; j <= cellsPerSide; ++j)
    {
        for (int i = 0; i <= cellsPerSide; ++i)
        {
            float h = field->NodeHeight(i, j);
            field->mMinHeight = std::min(field->mMinHeight, h);
            field->mMaxHeight = std::max(field->mMaxHeight, h);
        }
    }
    if (cellsPerSide <= kHeightFieldTableCells)
    {
        field->mCells = new (std::nothrow) HeightFieldCell[(size_t)cellsPerSide * cellsPerSide];
        for (int j = 0; field->mCells && j < cellsPerSide; ++j)
        {
            for (int i = 0; i < cellsPerSide; ++i)
                field->ComputeCell(i, j, &field->mCells[i + j * cellsPerSide]);
        }
    }
    field->mRay = dCreateRay(nullptr, 1);
    field->mPlane = dCreatePlane(nullptr, 0, 1, 0, 0);
    if (space)
        dSpaceAdd(space, geom);
    return geom;
}

float HeightFieldGeom::NodeHeight(int i, int j) const
{
    i = std::clamp(i, 0, mCellsPerSide);
    j = std::clamp(j, 0, mCellsPerSide);
    return mHeights[i + j * (mCellsPerSide + 1)] * mHeightScale;
}

float HeightFieldGeom::HeightAt(float x, float z) const
{
    // Clamping into the square keeps the cell indices in range (NaN goes to 0) and gives the flat
    // continuation of the edges outside.
    dReal px = std::fmin(std::fmax((dReal)x, 0.0), (dReal)mSideLength);
    dReal pz = std::fmin(std::fmax((dReal)z, 0.0), (dReal)mSideLength);
    dReal c = mCellSize;
    int cx = (int)std::floor(px / c);
    int cz = (int)std::floor(pz / c);
    dReal u = (px - cx * c) / c;
    dReal v = (pz - cz * c) / c;
    dReal h00 = NodeHeight(cx, cz);
    dReal h10 = NodeHeight(cx + 1, cz);
    dReal h01 = NodeHeight(cx, cz + 1);
    dReal h11 = NodeHeight(cx + 1, cz + 1);
    if (SplitsAlongAD(cx, cz))
    {
        if (v <= u)
            return (float)(h00 + (h10 - h00) * u + (h11 - h10) * v);
        return (float)(h00 + (h11 - h01) * u + (h01 - h00) * v);
    }
    if (u + v < 1)
        return (float)(h00 + (h10 - h00) * u + (h01 - h00) * v);
    return (float)(h11 + (h01 - h11) * (1 - u) + (h10 - h11) * (1 - v));
}

void HeightFieldGeom::ComputeBounds(dGeomID geom, dReal aabb[6])
{
    HeightFieldGeom* field = FromGeom(geom);
    if (!field)
        return;
    aabb[0] = 0;
    aabb[1] = field->mSideLength;
    aabb[2] = field->mMinHeight;
    aabb[3] = field->mMaxHeight;
    aabb[4] = 0;
    aabb[5] = field->mSideLength;
}

void HeightFieldGeom::Corner(int i, int j, dVector3 out) const
{
    dAssignVector3(out, i * (dReal)mCellSize, NodeHeight(i, j), j * (dReal)mCellSize);
}

int HeightFieldGeom::SplitsAlongAD(int i, int j)
{
    return ((i + j) & 1) == 0;
}

void HeightFieldGeom::ComputeCell(int i, int j, HeightFieldCell* out) const
{
    dVector3 a, b, c, d, e, f;
    Corner(i, j, a);
    Corner(i + 1, j, b);
    Corner(i, j + 1, c);
    Corner(i + 1, j + 1, d);
    Corner(i + 2, j, e);
    Corner(i, j + 2, f);
    const int alongAD = SplitsAlongAD(i, j);
    const dReal* starts[3] = {alongAD ? a : b, b, c};
    const dReal* ends[3] = {d, d, d};
    if (!alongAD)
        ends[0] = c;
    dVector3 across[3];
    if (alongAD)
        UnitBetween(b, c, across[0]);
    else
        UnitBetween(a, d, across[0]);
    UnitBetween(c, e, across[1]);
    UnitBetween(f, b, across[2]);
    for (int k = 0; k < 3; ++k)
    {
        dVector3 dir, normal;
        UnitBetween(starts[k], ends[k], dir);
        UnitCross(dir, across[k], normal);
        PointUp(normal);
        dNegateVector3(normal);
        StoreVector(dir, out->edgeDir[k]);
        StoreVector(normal, out->edgeNormal[k]);
        out->edgeLength[k] = (float)dCalcPointsDistance3(starts[k], ends[k]);
    }
    dVector3 ab, ac, ad, bd, cd, n;
    UnitBetween(a, b, ab);
    UnitBetween(a, c, ac);
    if (alongAD)
    {
        UnitBetween(a, d, ad);
        UnitCross(ad, ab, n);
        StorePlane(n, a, out->plane[0]);
        UnitCross(ac, ad, n);
        StorePlane(n, a, out->plane[1]);
        return;
    }
    UnitCross(ac, ab, n);
    StorePlane(n, a, out->plane[0]);
    UnitBetween(b, d, bd);
    UnitBetween(c, d, cd);
    UnitCross(bd, cd, n);
    StorePlane(n, d, out->plane[1]);
}

const HeightFieldCell* HeightFieldGeom::CellShape(int i, int j, HeightFieldCell* scratch) const
{
    if (mCells)
        return &mCells[i + j * mCellsPerSide];
    ComputeCell(i, j, scratch);
    return scratch;
}

void HeightFieldGeom::FillContact(dContactGeom* contact, const dReal* pos, const dReal* normal, dReal depth,
                                  dGeomID other) const
{
    dCopyVector3(contact->pos, pos);
    dCopyVector3(contact->normal, normal);
    contact->depth = depth;
    contact->g1 = mGeom;
    contact->g2 = other;
    contact->side1 = -1;
    contact->side2 = -1;
}

int HeightFieldGeom::Collide(dGeomID terrain, dGeomID other, int flags, dContactGeom* contacts, int stride)
{
    HeightFieldGeom* field = FromGeom(terrain);
    if (!field)
        return 0;
    int room = flags & 0xFFFF;
    if (room == 0)
        room = 1;
    dReal aabb[6];
    dGeomGetAABB(other, aabb);
    for (dReal bound : aabb)
    {
        if (!std::isfinite(bound))
            return 0;
    }
    const dReal c = field->mCellSize;
    const dReal n = field->mCellsPerSide;
    int i0 = (int)std::clamp(std::floor(aabb[0] / c), 0.0, n);
    int i1 = (int)std::clamp(std::floor(aabb[1] / c) + 1, 0.0, n);
    int j0 = (int)std::clamp(std::floor(aabb[4] / c), 0.0, n);
    int j1 = (int)std::clamp(std::floor(aabb[5] / c) + 1, 0.0, n);
    if (i0 >= i1 || j0 >= j1)
        return 0;
    if (field->BuriedContact(other, aabb, contacts))
        return 1;
    int count = 0;
    for (int i = i0; i < i1 && count < room; ++i)
    {
        for (int j = j0; j < j1 && count < room; ++j)
            count +=
                field->CollideCell(i, j, other, room - count, flags, Slot(contacts, stride, count), stride);
    }
    return count;
}

// A shape whose box top lies below the surface at its centre gets one contact straight up.
int HeightFieldGeom::BuriedContact(dGeomID other, const dReal* aabb, dContactGeom* contact)
{
    dReal cx = std::clamp((aabb[0] + aabb[1]) / 2, 0.0, (dReal)mSideLength);
    dReal cz = std::clamp((aabb[4] + aabb[5]) / 2, 0.0, (dReal)mSideLength);
    dReal d = HeightAt((float)cx, (float)cz) - aabb[3];
    if (!(d > 0))
        return 0;
    dVector3 pos = {cx, aabb[3], cz, 0};
    dVector3 down = {0, -1, 0, 0};
    FillContact(contact, pos, down, std::min(d, (aabb[3] - aabb[2]) / 2), other);
    return 1;
}

int HeightFieldGeom::CollideCell(int i, int j, dGeomID other, int room, int flags, dContactGeom* contacts,
                                 int stride)
{
    if (room <= 0 || i < 0 || j < 0 || i >= mCellsPerSide || j >= mCellsPerSide)
        return 0;
    const int cellFlags = (int)(((unsigned)flags & 0xFFFF0000u) | kHeightFieldCellContacts);
    HeightFieldCell scratch;
    const HeightFieldCell& cell = *CellShape(i, j, &scratch);
    int count = EdgeContacts(i, j, cell, other, room, cellFlags, contacts, stride);
    for (int which = 0; which < 2 && count < room; ++which)
        count += TriangleContacts(i, j, which, cell.plane[which], other, room - count, cellFlags,
                                  Slot(contacts, stride, count), stride);
    return count;
}

int HeightFieldGeom::RayHit(const dReal* from, const dReal* dir, dReal length, dGeomID other, int flags,
                            dVector3 hit)
{
    dGeomRaySet(mRay, from[0], from[1], from[2], dir[0], dir[1], dir[2]);
    dGeomRaySetLength(mRay, length);
    dContactGeom found[kHeightFieldCellContacts];
    if (dCollide(mRay, other, flags, found, sizeof(dContactGeom)) <= 0)
        return 0;
    dCopyVector3(hit, found[0].pos);
    return 1;
}

// Where an edge of the cell passes through the other shape: rays both ways along it, one contact at the
// middle of the two hits.
int HeightFieldGeom::EdgeContacts(int i, int j, const HeightFieldCell& cell, dGeomID other, int room,
                                  int flags, dContactGeom* contacts, int stride)
{
    dVector3 a, b, c, d;
    Corner(i, j, a);
    Corner(i + 1, j, b);
    Corner(i, j + 1, c);
    Corner(i + 1, j + 1, d);
    dReal aabb[6];
    dGeomGetAABB(other, aabb);
    // A shape wholly above the cell's corners meets none of its edges (a body riding over the ground).
    if (aabb[2] - kBoxSlack > std::max(std::max(a[1], b[1]), std::max(c[1], d[1])))
        return 0;
    const int alongAD = SplitsAlongAD(i, j);
    const dReal* starts[3] = {alongAD ? a : b, b, c};
    const dReal* ends[3] = {alongAD ? d : c, d, d};
    dVector3 hits[3][2];
    int hit[3][2];
    for (int k = 0; k < 3; ++k)
    {
        hit[k][0] = hit[k][1] = 0;
        if (!SegmentMayHit(starts[k], ends[k], aabb, other))
            continue;
        dVector3 dir, back;
        LoadVector(cell.edgeDir[k], dir);
        dCopyNegatedVector3(back, dir);
        hit[k][0] = RayHit(starts[k], dir, cell.edgeLength[k], other, flags, hits[k][0]);
        hit[k][1] = RayHit(ends[k], back, cell.edgeLength[k], other, flags, hits[k][1]);
    }
    int count = 0;
    for (int k = 0; k < 3 && count < room; ++k)
    {
        if (!hit[k][0] || !hit[k][1])
            continue;
        dVector3 mid, normal;
        dAddVectors3(mid, hits[k][0], hits[k][1]);
        dScaleVector3(mid, 0.5);
        LoadVector(cell.edgeNormal[k], normal);
        FillContact(Slot(contacts, stride, count), mid, normal, PointDepth(other, mid), other);
        ++count;
    }
    return count;
}

// The plane of one triangle (0: A-B-C or A-B-D, 1: D-C-B or A-D-C); only contacts inside the cell's square
// and the triangle's half are kept.
int HeightFieldGeom::TriangleContacts(int i, int j, int which, const float* plane, dGeomID other, int room,
                                      int flags, dContactGeom* contacts, int stride)
{
    dReal aabb[6];
    dGeomGetAABB(other, aabb);
    const dReal c = mCellSize;
    const dReal x0 = i * c;
    const dReal z0 = j * c;
    const int alongAD = SplitsAlongAD(i, j);
    if (!BoxReachesPlane(plane, aabb) ||
        !BoxReachesHalf(alongAD, which, (aabb[0] - x0) / c, (aabb[1] - x0) / c, (aabb[4] - z0) / c,
                        (aabb[5] - z0) / c, kBoxSlack / c))
        return 0;
    dGeomPlaneSetParams(mPlane, plane[0], plane[1], plane[2], plane[3]);
    dContactGeom found[kHeightFieldCellContacts];
    int n = dCollide(other, mPlane, flags, found, sizeof(dContactGeom));
    int count = 0;
    for (int k = 0; k < n && count < room; ++k)
    {
        const dReal* p = found[k].pos;
        if (p[0] < x0 || p[0] > x0 + c || p[2] < z0 || p[2] > z0 + c)
            continue;
        dReal u = (p[0] - x0) / c, v = (p[2] - z0) / c;
        // Which side of the diagonal: negative in triangle 0, positive in triangle 1, 0 on it (kept by both).
        dReal side = alongAD ? v - u : u + v - 1;
        if (which == 0 ? side > 0 : side < 0)
            continue;
        dVector3 flipped;
        dCopyNegatedVector3(flipped, found[k].normal);
        FillContact(Slot(contacts, stride, count), p, flipped, found[k].depth, other);
        ++count;
    }
    return count;
}
