/*
 * Moves a model along a chain of camera waypoints on a Catmull-Rom curve, turned towards a second
 * curve through the waypoints' targets. Start looks up the first waypoint, and the first Update
 * resolves the one after it and puts the model on the path. From then on Update adds dt to the
 * segment time, and Advance refreshes the span, steps to the next segment when the travel time is
 * exceeded and calls Face to store position, look point and world box. mValid at 0 halts the
 * motion; mStarted decides whether WorldMatrix uses the placed transform or the path.
 */
#include "WptFollower.h"

#include "BBox.h"
#include "D3d8.h"
#include "D3dState.h"
#include "I3dModelDraw.h"
#include "SlLog.h"

#include <cmath>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
// A travel time of 0 or less would divide by zero; it is taken as one second, as the waypoint camera does.
constexpr float kFallbackTravelTime = 1.0f;
constexpr float kMinAxisLength = 1e-6f;

using W = WptFollower;

// Normalises v in place; 0 when it is too short to have a direction.
int Unit(Vec3* v)
{
    float length = Vec3Length(v);
    if (length < kMinAxisLength)
        return 0;
    Vec3Scale(v, 1.0f / length, v);
    return 1;
}

// Passes through current at s = 0 and next at s = 1; prev and afterNext just bend the curve. All
// four must be non-null, so Rebuild fills in a missing next or afterNext.
void CurvePoint(const WaypointSpan& span, int targets, float s, Vec3* out)
{
    const CameraWaypoint* w[4] = {span.prev, span.current, span.next, span.afterNext};
    const Vec3* p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = targets ? &w[i]->mTarget : &w[i]->mPos;
    Vec3CatmullRom(out, p[0], p[1], p[2], p[3], s);
}
} // namespace

// Builds an upright frame in rows: z points at the target, x = up cross z, y = z cross x. For a
// target along +x this gives z = (1,0,0), x = (0,0,-1), y = (0,1,0).
void FollowerFacing(const Vec3* position, const Vec3* target, Mat4* out)
{
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    const Vec3 across = {0.0f, 0.0f, 1.0f};
    Vec3 z, x, y;
    Vec3Sub(target, position, &z);
    // Target and position coincide, so there is no direction; +z stands in.
    if (!Unit(&z))
        Vec3Set(&z, 0.0f, 0.0f, 1.0f);
    Vec3Cross(&up, &z, &x);
    // Looking straight up or down makes the first cross product vanish; z is then at right angles
    // to the across axis, so the second does not.
    if (!Unit(&x))
    {
        Vec3Cross(&across, &z, &x);
        Unit(&x);
    }
    Vec3Cross(&z, &x, &y);
    Mat4InitIdentity(out);
    const Vec3* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r)
    {
        out->m[r][0] = rows[r]->x;
        out->m[r][1] = rows[r]->y;
        out->m[r][2] = rows[r]->z;
    }
    out->m[3][0] = position->x;
    out->m[3][1] = position->y;
    out->m[3][2] = position->z;
}

void WptFollower::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&W::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "modelFile", EntFieldOffset(&W::mModelFile), SL_PATH_SIZE, kDefaultName, kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&W::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&W::mHeight), 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&W::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&W::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&W::mPitch), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "roll", EntFieldOffset(&W::mRoll), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&W::mScale), 1.0f, 0.1f, 20.0f, kFlags);
    VarDbAddBool(db, "agl", EntFieldOffset(&W::mAgl), 0, kFlags);
    VarDbAddFloat(db, "visDist", EntFieldOffset(&W::mVisDist), kFollowerVisDist, 10.0f, 2000.0f, kFlags);
    VarDbAddBool(db, "clsnBox", EntFieldOffset(&W::mCollisionBox), 0, kFlags);
    VarDbAddString(db, "initWaypoint", EntFieldOffset(&W::mInitWaypoint), kEntNameSize, kDefaultName, kFlags);
}

WptFollower* WptFollower::FromNode(Ent* e)
{
    // The cast below holds only for nodes run by this class's Proc.
    if (!e || e->dead || e->proc != &WptFollower::Proc)
        return nullptr;
    return static_cast<WptFollower*>(e->object);
}

int WptFollower::OnCreate(Ent* node)
{
    StaticBase::OnCreate(node);
    mVisDist = kFollowerVisDist;
    mCurrent.Set(nullptr);
    mNext.Set(nullptr);
    mStarted = 0;
    return 1;
}

DataPath WptFollower::TexturePath(const DataPath&)
{
    DataPath textures = DataFolder();
    textures.SetFile(kFollowerTextureFolder);
    return textures;
}

int WptFollower::Start()
{
    mStarted = 0;
    mNext.Set(nullptr);
    StaticBase::Start();
    mValid = 1;
    mSegmentTime = 0;
    CameraWaypoint* first = CameraWaypoint::Find(EntRoot(mNode), mInitWaypoint);
    mCurrent.Set(first ? first->mNode : nullptr);
    if (!first)
    {
        SlLog(SL_LOG_GENERAL, "Init Camera Waypoint name not defined in ini file!\n");
        SlLog(SL_LOG_GENERAL, "Waypoint Camera data could not be obtained!\n");
        // Stops Update, but mStarted stays 0, so the model is still drawn where it was placed.
        mValid = 0;
    }
    return 1;
}

void WptFollower::Rebuild()
{
    CameraWaypoint* current = Current();
    mSpan = WaypointCamera::SpanOf(current);
    if (!current)
        return;
    CameraWaypoint* next = NextWaypoint();
    // Missing neighbours repeat the last waypoint known: on A to B with nothing after, the last
    // two points are both B.
    mSpan.next = next ? next : current;
    CameraWaypoint* afterNext = next ? next->Next() : nullptr;
    mSpan.afterNext = afterNext ? afterNext : mSpan.next;
    mTravelTime = current->mTransTime > 0.0f ? current->mTransTime : kFallbackTravelTime;
}

void WptFollower::Face(const Vec3* position, const Vec3* look)
{
    mPathPos = *position;
    mLookPoint = *look;
    mPos = mPathPos;
    FollowerFacing(&mPathPos, &mLookPoint, &mMatrix);
    // WorldMatrix reads mPos and mLookPoint, so both must be set by now. Unlike mMatrix, its
    // result carries the scale, which the box needs.
    Mat4 world;
    WorldMatrix(&world);
    BBox local, box;
    Vec3Set(&local.min, mLocalBox[0], mLocalBox[1], mLocalBox[2]);
    Vec3Set(&local.max, mLocalBox[3], mLocalBox[4], mLocalBox[5]);
    BBoxTransform(&local, &world, &box);
    mWorldBox[0] = box.min.x, mWorldBox[1] = box.min.y, mWorldBox[2] = box.min.z;
    mWorldBox[3] = box.max.x, mWorldBox[4] = box.max.y, mWorldBox[5] = box.max.z;
}

void WptFollower::Advance()
{
    // The links are looked up again every step, so a waypoint deleted in the editor is never used.
    Rebuild();
    CameraWaypoint* current = Current();
    if (!current)
    {
        SlLog(SL_LOG_GENERAL, "WptFollower %s: its waypoint is gone, it stops here\n", mName);
        mValid = 0;
        return;
    }
    CameraWaypoint* next = NextWaypoint();
    // Carries the excess over so that the motion stays even: 2.1 s into a 2 s segment starts the
    // next at 0.1 s. One call passes at most one waypoint.
    if (next && mSegmentTime > mTravelTime)
    {
        mSegmentTime -= mTravelTime;
        CameraWaypoint* afterNext = next->Next();
        mCurrent.Set(next->mNode);
        mNext.Set(afterNext ? afterNext->mNode : nullptr);
        // mStarted is 1 here, so this runs Rebuild, which loads the span and travel time of the
        // new segment for the code below.
        UpdateTransform();
        current = next;
        next = afterNext;
    }
    if (!next)
    {
        // The open end of a chain: the follower holds at the last waypoint.
        mSegmentTime = 0;
        mFraction = 0;
        Face(&current->mPos, &current->mTarget);
        return;
    }
    mFraction = mSegmentTime / mTravelTime;
    Vec3 position, look;
    CurvePoint(mSpan, 0, mFraction, &position);
    CurvePoint(mSpan, 1, mFraction, &look);
    Face(&position, &look);
}

int WptFollower::Update(float dt, int)
{
    if (!mValid)
        return 1;
    if (!mStarted)
    {
        // Set before Face, whose WorldMatrix call would otherwise use the placed transform.
        mStarted = 1;
        CameraWaypoint* current = Current();
        CameraWaypoint* next = current ? current->Next() : nullptr;
        mNext.Set(next ? next->mNode : nullptr);
        Rebuild();
        if (current)
            Face(&current->mPos, &current->mTarget);
    }
    mSegmentTime += dt;
    Advance();
    return 1;
}

int WptFollower::UpdateTransform()
{
    if (mStarted)
        Rebuild();
    return StaticBase::UpdateTransform();
}

void WptFollower::WorldMatrix(Mat4* out)
{
    if (!mStarted)
    {
        StaticBase::WorldMatrix(out);
        return;
    }
    FollowerFacing(&mPos, &mLookPoint, out);
    // Scales the rotation rows only; scaling the fourth row would move the model off its path.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[r][c] *= mScale;
}

int WptFollower::Render()
{
    if (mHidden || !mModel || !(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    Mat4 world;
    WorldMatrix(&world);
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    I3dModelSetDistanceScale(1.0f);
    I3dModelDraw(mModel, &world);
    return 1;
}
