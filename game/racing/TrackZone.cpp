/*
 * Models a zone as a unit box centred on the origin, which one matrix carries into the world and
 * another carries back. UpdateTransform derives both matrices, the area flag and the world box
 * from the position, size and yaw. ContainsXZ then only moves a point into the unit box and
 * compares it with half a unit, while DebugRender draws the same box through the world matrix.
 * Whoever changes the position, size or yaw must call UpdateTransform afterwards, or the tests go
 * on using the old shape.
 */
#include "TrackZone.h"

#include "BBox.h"
#include "EntDebugDraw.h"
#include "EntWalk.h"
#include "I3dShapes.h"
#include "VarDb.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr char kNoName[] = "!";
constexpr float kHalf = 0.5f;
constexpr uint32_t kResetMarkerColor = 0x4fff0000;
constexpr float kResetMarkerSide = 2.0f;
constexpr uint32_t kZoneColor = 0x3f00ff00;
constexpr uint32_t kZoneEdgeColor = 0x2f00ff00;
const float kUnitBox[6] = {-kHalf, -kHalf, -kHalf, kHalf, kHalf, kHalf};

constexpr float kCreatedLength = 50.0f;
constexpr float kCreatedWidth = 150.0f;
constexpr float kCreatedHeight = 150.0f;
constexpr int kCreatedAgl = 1;

// The inverse of a scale of 0 (or of something that is no size) flattens that axis.
float InverseSize(float size)
{
    return size > 0 && std::isfinite(size) ? 1 / size : 0.0f;
}

// Also scales the translation row, so the scale applies after everything the matrix already does.
void ScaleColumns(Mat4* m, float sx, float sy, float sz)
{
    for (int i = 0; i < 4; ++i)
    {
        m->m[i][0] *= sx;
        m->m[i][1] *= sy;
        m->m[i][2] *= sz;
    }
}
} // namespace

TrackZone::~TrackZone() = default;

// The labels count as entries too: 12 values and 3 labels make up kPropertyCount, 15.
void TrackZone::DeclareProperties(VarDb* db)
{
    const intptr_t pos = EntFieldOffset(&TrackZone::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&TrackZone::mName), kEntNameSize, kNoName, kPropertyFlags);
    VarDbAddLabel(db, "Position:");
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, 0, 5000, kPropertyFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -200, 3000, kPropertyFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, 0, 5000, kPropertyFlags);
    VarDbAddLabel(db, "Size:");
    VarDbAddFloat(db, "length", EntFieldOffset(&TrackZone::mLength), 100, 0, 200, kPropertyFlags);
    VarDbAddFloat(db, "width", EntFieldOffset(&TrackZone::mWidth), 25, 0, 200, kPropertyFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&TrackZone::mHeight), 25, 0, 200, kPropertyFlags);
    VarDbAddLabel(db, "Misc:");
    VarDbAddFloat(db, "yaw", EntFieldOffset(&TrackZone::mYaw), 0, 0, 6.283f, kPropertyFlags);
    VarDbAddFloat(db, "resetX", EntFieldOffset(&TrackZone::mResetX), 0, -20, 20, kPropertyFlags);
    VarDbAddFloat(db, "resetZ", EntFieldOffset(&TrackZone::mResetZ), 0, -20, 20, kPropertyFlags);
    VarDbAddInt(db, "agl", EntFieldOffset(&TrackZone::mAgl), 0, 0, 255, kPropertyFlags);
    VarDbAddInt(db, "id", EntFieldOffset(&TrackZone::mId), 0, 0, 255, kPropertyFlags);
}

TrackZone* TrackZone::FromNode(Ent* e)
{
    // Comparing the node's proc with this class's own is what makes the cast below valid, so it
    // has to come first.
    if (!e || e->dead || e->proc != &TrackZone::Proc)
        return nullptr;
    return static_cast<TrackZone*>(e->object);
}

int TrackZone::OnCreate(Ent*)
{
    mLength = kCreatedLength;
    mWidth = kCreatedWidth;
    mHeight = kCreatedHeight;
    mYaw = 0;
    mResetX = 0;
    mResetZ = 0;
    mAgl = kCreatedAgl;
    mId = 0;
    // Makes the matrices match the sizes just set, so the zone can be tested before Start computes
    // them again.
    UpdateTransform();
    return 0;
}

int TrackZone::Start()
{
    return UpdateTransform();
}

int TrackZone::Destroy()
{
    EntSendChildren(mNode, EntMsg::Destroy, 0, nullptr, nullptr);
    return Obj3Base::Destroy();
}

int TrackZone::DebugRender()
{
    if (!EntMarkersShown(GetClassFlags()))
        return 1;
    Vec3 reset;
    GetResetPoint(&reset);
    Mat4 marker;
    Mat4InitTranslation(&marker, reset.x, reset.y, reset.z);
    // Overwrites only the diagonal, which sets the cube's side and leaves the translation row
    // alone.
    for (int axis = 0; axis < 3; ++axis)
        marker.m[axis][axis] = kResetMarkerSide;
    EntDebugStates(&marker, kResetMarkerColor);
    I3dDrawCube();
    EntDebugStates(&mWorldMatrix, kZoneColor);
    I3dDrawCube();
    EntDrawBox(kUnitBox, &mWorldMatrix, kZoneEdgeColor);
    return 1;
}

int TrackZone::UpdateTransform()
{
    Mat4InitIdentity(&mWorldMatrix);
    mWorldMatrix.m[0][0] = mWidth;
    mWorldMatrix.m[1][1] = mHeight;
    mWorldMatrix.m[2][2] = mLength;
    Mat4RotateY(&mWorldMatrix, mYaw);
    // The position is written after the turn, so the yaw spins the box about its own centre and
    // not about the world's origin.
    mWorldMatrix.m[3][0] = mPos.x;
    mWorldMatrix.m[3][1] = mPos.y;
    mWorldMatrix.m[3][2] = mPos.z;

    // Undoes the world matrix in the opposite order: move back, turn back, then divide by the
    // sizes.
    Mat4InitIdentity(&mInvMatrix);
    mInvMatrix.m[3][0] = -mPos.x;
    mInvMatrix.m[3][1] = -mPos.y;
    mInvMatrix.m[3][2] = -mPos.z;
    Mat4RotateY(&mInvMatrix, -mYaw);
    ScaleColumns(&mInvMatrix, InverseSize(mWidth), InverseSize(mHeight), InverseSize(mLength));
    // Height is left out because ContainsXZ ignores it; a zone of height 0 still has a footprint.
    mHasArea = InverseSize(mWidth) > 0 && InverseSize(mLength) > 0 && std::isfinite(mYaw);

    // The world box is aligned to the axes and encloses the turned zone, so with a yaw that is no
    // quarter turn it covers more ground than the footprint.
    BBox unit;
    Vec3 lo = {-kHalf, -kHalf, -kHalf};
    Vec3 hi = {kHalf, kHalf, kHalf};
    BBoxSet(&unit, &lo, &hi);
    BBox world;
    BBoxTransform(&unit, &mWorldMatrix, &world);
    mWorldBox[0] = world.min.x;
    mWorldBox[1] = world.min.y;
    mWorldBox[2] = world.min.z;
    mWorldBox[3] = world.max.x;
    mWorldBox[4] = world.max.y;
    mWorldBox[5] = world.max.z;
    return 1;
}

float TrackZone::GetYaw()
{
    return mYaw;
}

int TrackZone::Pick(PickQuery* q)
{
    if (GetClassFlags() == 0)
        return 1;
    return Ent3Base::Pick(q);
}

int TrackZone::ContainsXZ(float x, float z) const
{
    // A width of 0 has an inverse of 0, which would map every x to 0 and count it as inside; this
    // test prevents that.
    if (!mHasArea)
        return 0;
    // A turn about Y does not mix height into x or z, so any y would do. For a zone at x 100, z
    // 200 with width 20, length 40 and no yaw, the point (109, 215) maps to (0.45, 0.375) and is
    // inside, while x 111 maps to 0.55 and is outside.
    Vec3 p = {x, 0, z};
    Vec3 unit;
    Mat4TransformPoint(&p, &mInvMatrix, &unit);
    return unit.x >= -kHalf && unit.x <= kHalf && unit.z >= -kHalf && unit.z <= kHalf;
}

void TrackZone::GetResetPoint(Vec3* out) const
{
    if (out)
        Vec3Set(out, mPos.x + mResetX, mPos.y, mPos.z + mResetZ);
}
