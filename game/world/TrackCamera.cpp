/*
 * Gives a view from cameras set along the track and a director that cuts between them. On its
 * Update the director waits out a timer, picks whom to follow, looks among its child entities for
 * the nearest camera facing that entity, and hands it the target, zoom delay and zoom rate. The
 * chosen camera then narrows its field of view in its own Update and builds the view, which the
 * director passes on. Cameras have to be direct children of the director's node to be found.
 */
#include "TrackCamera.h"

#include "D3dState.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dShapes.h"
#include "Mat4View.h"
#include "SlRand.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kQuarterTurn = 1.5707963f;
constexpr Vec3 kUp = {0.0f, 1.0f, 0.0f};

void EntityPosition(Ent* e, Vec3* out)
{
    *out = {0, 0, 0};
    if (e && e->object)
        static_cast<Obj3Base*>(e->object)->GetPos(out);
}

void OrientationAt(float pitch, float yaw, const Vec3* pos, Mat4* out)
{
    Mat4InitIdentity(out);
    Mat4RotateX(out, pitch);
    Mat4RotateY(out, yaw);
    // Written after the turns, so the position itself is not rotated.
    out->m[3][0] = pos->x;
    out->m[3][1] = pos->y;
    out->m[3][2] = pos->z;
}

void DeclareCommon(VarDb* db, intptr_t name, intptr_t pos)
{
    VarDbAddString(db, "name", name, kEntNameSize, kDefaultName, kFlags);
    // The offsets 4 and 8 count on pos being three floats in a row.
    VarDbAddFloat(db, "x", pos + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", pos + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", pos + 8, 0.0f, 0.0f, 5120.0f, kFlags);
}
} // namespace

void TrackCamera::DeclareProperties(VarDb* db)
{
    DeclareCommon(db, EntFieldOffset(&TrackCamera::mName), EntFieldOffset(&TrackCamera::mPos));
    VarDbAddFloat(db, "pitch", EntFieldOffset(&TrackCamera::mPitch), 0.0f, -3.14159f, 3.14159f, kFlags);
    VarDbAddFloat(db, "homeyaw", EntFieldOffset(&TrackCamera::mHomeYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "minfov", EntFieldOffset(&TrackCamera::mMinFov), 0.69812f, 0.1f, 1.5708f, kFlags);
    VarDbAddFloat(db, "maxfov", EntFieldOffset(&TrackCamera::mMaxFov), 0.69812f, 0.1f, 1.5708f, kFlags);
}

TrackCamera* TrackCamera::FromNode(Ent* e)
{
    // The cast below holds only for an entity run by this class's Proc, so proc serves as the type
    // check.
    if (!e || e->dead || e->proc != &TrackCamera::Proc)
        return nullptr;
    return static_cast<TrackCamera*>(e->object);
}

int TrackCamera::OnCreate(Ent*)
{
    mFov = kTrackCameraFov;
    mMinFov = kTrackCameraMinFov;
    mMaxFov = kTrackCameraMaxFov;
    mZoomDelay = mZoomDelayGiven = kTrackCameraZoomDelay;
    mZoomRate = kTrackCameraZoomRate;
    return 0;
}

int TrackCamera::Start()
{
    Ent3Base::Start();
    mYaw = mHomeYaw;
    mActive = 0;
    mFov = mMaxFov;
    return UpdateTransform();
}

int TrackCamera::UpdateTransform()
{
    Vec3 origin = {0, 0, 0};
    OrientationAt(mPitch, mYaw, &origin, &mMatrix);
    for (int i = 0; i < 3; ++i)
    {
        // The box is moved but not turned: pitch and yaw do not change it.
        mWorldBox[i] = (&mPos.x)[i] + mLocalBox[i];
        mWorldBox[i + 3] = (&mPos.x)[i] + mLocalBox[i + 3];
    }
    return 1;
}

int TrackCamera::Update(float dt, int)
{
    if (!mActive)
        return 1;
    mZoomDelay -= dt;
    // The zoom waits for the delay to fall below zero: a delay of 1 with dt 0.25 starts it on the
    // fifth Update.
    if (mZoomDelay < 0.0f && mFov > mMinFov)
        mFov -= dt * mZoomRate;
    return 1;
}

int TrackCamera::GetView(View* view)
{
    if (!view)
        return 0;
    Ent* target = GetTarget();
    if (target)
    {
        Vec3 at;
        EntityPosition(target, &at);
        Vec3Add(&at, &mTargetOffset, &at);
        Mat4LookAt(&view->view, &mPos, &at, &kUp);
    }
    else
    {
        Mat4 world;
        OrientationAt(mPitch, mYaw, &mPos, &world);
        // The view is the inverse of the camera's placing; the rigid inverse fits, as the matrix
        // holds just a rotation and a translation.
        Mat4InverseRigid(&world, &view->view);
    }
    view->perspective = 1;
    view->fov = mFov;
    view->position = mPos;
    return 1;
}

void TrackCamera::SetYaw(void* p)
{
    mYaw = mHomeYaw = EntArgToFloat(p);
    UpdateTransform();
}

float TrackCamera::GetYaw()
{
    return mYaw;
}

void TrackCamera::SetPitch(void* p)
{
    mPitch = EntArgToFloat(p);
    UpdateTransform();
}

float TrackCamera::GetPitch()
{
    return mPitch;
}

void TrackCamera::SetHomeYaw(float yaw)
{
    mHomeYaw = yaw;
}

void TrackCamera::Activate()
{
    mActive = 1;
    mFov = mMaxFov;
    // Update uses mZoomDelay up, so the full value is kept here; a new delay must be set before
    // this call.
    mZoomDelayGiven = mZoomDelay;
}

void TrackCamera::SetTargetByName(const char* name)
{
    if (!name || !name[0])
    {
        mTarget.Set(nullptr);
        return;
    }
    mTarget.Set(EntFindName(EntRoot(mNode), name));
}

// The dot product of the level offset with the home heading; height and pitch play no part. With
// home yaw 0, a point 5 ahead along z gives 5 and passes, one 1 behind gives -1 and fails; a point
// exactly to the side passes.
int TrackCamera::Faces(const Vec3* p) const
{
    float dx = p->x - mPos.x;
    float dz = p->z - mPos.z;
    // (0, 0, 1) turned about y by the home heading.
    return dx * std::sin(mHomeYaw) + dz * std::cos(mHomeYaw) >= 0.0f;
}

int TrackCamera::DebugRender()
{
    if (!EntMarkersShown(GetClassFlags()))
        return 1;
    Mat4 marker;
    OrientationAt(mPitch, mHomeYaw, &mPos, &marker);
    D3dSetAlphaBlendEnable(1);
    EntDebugStates(&marker, kTrackCameraMarkerColor);
    I3dDrawArrow();
    Mat4 turned;
    Mat4InitIdentity(&turned);
    Mat4RotateZ(&turned, kQuarterTurn);
    Mat4Multiply(&turned, &marker, &turned);
    EntDebugStates(&turned, kTrackCameraMarkerColor);
    I3dDrawArrow();
    return Ent3Base::DebugRender();
}

void TrackCameraDir::DeclareProperties(VarDb* db)
{
    DeclareCommon(db, EntFieldOffset(&TrackCameraDir::mName), EntFieldOffset(&TrackCameraDir::mPos));
    VarDbAddFloat(db, "minDelay", EntFieldOffset(&TrackCameraDir::mMinDelay), 0.5f, 0.1f, 10.0f, kFlags);
    VarDbAddString(db, "followClass", EntFieldOffset(&TrackCameraDir::mFollowClass), kDirectorClassSize, "",
                   kFlags);
}

TrackCameraDir* TrackCameraDir::FromNode(Ent* e)
{
    if (!e || e->dead || e->proc != &TrackCameraDir::Proc)
        return nullptr;
    return static_cast<TrackCameraDir*>(e->object);
}

int TrackCameraDir::Start()
{
    Ent3Base::Start();
    mStarted = 1;
    // A zero timer lets the first Update with a followed entity and a positive dt choose a camera
    // at once.
    mSwitchTimer = 0;
    mCurrent.Set(nullptr);
    return 1;
}

TrackCamera* TrackCameraDir::CurrentCamera()
{
    return TrackCamera::FromNode(mCurrent.Get());
}

// Squared distances are enough for comparing. A camera 30 away that faces the point beats one 10
// away that does not; with none facing it, the first camera child is used. Null means there is no
// camera child or no node.
TrackCamera* TrackCameraDir::BestCamera(const Vec3* p)
{
    if (!mNode)
        return nullptr;
    TrackCamera* first = nullptr;
    TrackCamera* best = nullptr;
    float bestDistance = 0;
    for (Ent* child = mNode->firstChild; child; child = child->next)
    {
        TrackCamera* camera = TrackCamera::FromNode(child);
        if (!camera)
            continue;
        if (!first)
            first = camera;
        if (!camera->Faces(p))
            continue;
        float d = Vec3DistanceSq(p, &camera->mPos);
        if (!best || d < bestDistance)
        {
            best = camera;
            bestDistance = d;
        }
    }
    return best ? best : first;
}

// Chooses a camera at once without waiting for the switch timer; null drops both the followed
// entity and the camera.
TrackCamera* TrackCameraDir::SetTarget(Ent* e)
{
    mFollowed.Set(e);
    Vec3 at;
    EntityPosition(e, &at);
    TrackCamera* camera = e ? BestCamera(&at) : nullptr;
    mCurrent.Set(camera ? camera->mNode : nullptr);
    if (camera)
        camera->SetTarget(e);
    return camera;
}

void TrackCameraDir::SetFollowClass(const char* className)
{
    mFollowClass[0] = '\0';
    if (className)
        snprintf(mFollowClass, sizeof mFollowClass, "%s", className);
}

void TrackCameraDir::PickFollowed()
{
    if (!mFollowClass[0])
        return;
    Ent* found[kDirectorFollowChoices];
    int count = EntFindAllOfClass(EntRoot(mNode), found, kDirectorFollowChoices, mFollowClass);
    // No entity of the class: the followed entity stays.
    if (count > 0)
        mFollowed.Set(found[SlRandInt(count)]);
}

void TrackCameraDir::Cut(TrackCamera* previous, TrackCamera* next)
{
    // Set even when there is no next camera, so the next try also waits mMinDelay.
    mSwitchTimer = mMinDelay;
    if (previous)
        previous->Deactivate();
    mCurrent.Set(next ? next->mNode : nullptr);
    if (!next)
        return;
    const Vec3 lift = {0.0f, kDirectorTargetLift, 0.0f};
    next->SetTarget(mFollowed.Get());
    next->SetTargetOffset(&lift);
    next->SetZoomDelay(SlRandFloatRange(0.0f, kDirectorZoomDelayMax));
    next->SetZoomRate(SlRandFloatRange(kDirectorZoomRateMin, kDirectorZoomRateMax));
    next->SetFov(next->GetMaxFov());
    next->Activate();
}

int TrackCameraDir::Update(float dt, int)
{
    Ent* followed = mFollowed.Get();
    if (!followed)
        return 1;
    mSwitchTimer -= dt;
    if (mSwitchTimer >= 0.0f)
        return 1;
    TrackCamera* previous = CurrentCamera();
    PickFollowed();
    Vec3 at;
    EntityPosition(mFollowed.Get(), &at);
    TrackCamera* next = BestCamera(&at);
    if (next == previous)
    {
        // The camera stays, so its old subject is put back in place of the one just picked. The
        // timer is left below zero, so each following Update tries again until another camera
        // wins.
        mFollowed.Set(followed);
        return 1;
    }
    Cut(previous, next);
    return 1;
}

int TrackCameraDir::GetView(View* view)
{
    // Without a camera the view is left as the caller filled it.
    if (TrackCamera* camera = CurrentCamera())
        camera->GetView(view);
    return 1;
}

int TrackCameraDir::RenderOverlay()
{
    return 1;
}
