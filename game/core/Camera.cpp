/*
 * Turns a requested view mode, a source and a target entity into the view matrix mView, once per
 * Update. Update advances the clock, switches mode, refreshes the target point, runs the one
 * updater for the mode and lays the shake on top, so that order matters. Updaters learn about
 * entities by sending them messages, place mEye and mTargetPos, and mostly finish in LookAt or
 * ViewWithWobble. Live cameras are chained in a global list, so that a dying entity can be struck
 * from each of them. Times are wrapping milliseconds in mTime, while rates work in seconds through
 * mStep.
 */
#include "Camera.h"

#include "CameraRegistry.h"
#include "EntMsg.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dMath.h"
#include "KeyPath.h"
#include "Mat4.h"
#include "Mat4View.h"
#include "SlRand.h"
#include "SlStr.h"
#include "Smoothing.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Lengths at or below this count as having no direction; dividing by them would blow up rounding
// noise.
constexpr float kTiny = 1e-6f;
constexpr float kCockpitNarrowFov = 20.0f * kCameraDegrees;
constexpr float kLagViewFov = 15.0f * kCameraDegrees;
constexpr float kLagViewMinFov = 20.0f * kCameraDegrees;
constexpr float kTrackZoomFov = 45.0f * kCameraDegrees;
constexpr float kThirdPersonRoll = 0.25f;
constexpr float kFlybyDistance = 200.0f;
constexpr float kFlybySide = 50.0f;
// Must stay above the starting distance. A flyby starts 200 along and 50 to the side, about 206
// from the target, so 250 does not trigger another reposition at once.
constexpr float kFlybyLeave = 250.0f;
constexpr float kAlongDistance = 100.0f;
// The same rule as for kFlybyLeave: 100 along and 50 aside is about 112 before the height offset,
// which leaves room below 175.
constexpr float kAlongLeave = 175.0f;
constexpr float kWobbleHeading = 3.0f * kCameraDegrees;
constexpr float kWobblePitch = 2.0f * kCameraDegrees;
constexpr float kKeyframeLookAhead = 1.0f;

Camera* gCameras = nullptr;
// Null until SetKeyPathFinder is called; the keyframe mode then leaves the view alone.
CameraKeyPathFinder gKeyPathFinder = nullptr;

float Degrees(float d)
{
    return d * kCameraDegrees;
}

// Scales v to length len into out: 0, or -1 (out untouched) for a vector too short to have a direction.
int ScaledTo(const Vec3* v, float len, Vec3* out)
{
    float l = Vec3Length(v);
    // The isfinite test stops a length that overflowed to infinity, which would make the scale
    // factor 0 and pass off a zero vector as success.
    if (!(l > kTiny) || !std::isfinite(l))
        return -1;
    Vec3Scale(v, len / l, out);
    return 0;
}

// The direction from a to b scaled to len; the zero vector when they coincide.
Vec3 Tangent(const Vec3* a, const Vec3* b, float len)
{
    Vec3 d, out = {0, 0, 0};
    Vec3Sub(b, a, &d);
    ScaledTo(&d, len, &out);
    return out;
}

// Expects maxStep to be 0 or more and never passes the goal: from 80 toward 85 with a step of 10
// the result is 85.
float MoveToward(float value, float goal, float maxStep)
{
    if (value < goal)
        return value + maxStep < goal ? value + maxStep : goal;
    return value - maxStep > goal ? value - maxStep : goal;
}

// Picks the side of the target a flyby stands on. The result is never 0, so it cannot cancel the
// sideways offset.
float RandomSign()
{
    return SlRandIntRange(-1, 1) == -1 ? 1.0f : -1.0f;
}

// Does not clear out first, unlike AskCleared: if the entity writes nothing, out keeps what it
// held.
void AskPos(Ent* e, Vec3* out)
{
    EntSend(e, EntMsg::GetPos, 0, out);
}

// Zeroes the answer before asking, so a message the entity does not answer reads as all zeros,
// which callers can test for.
void AskCleared(Ent* e, unsigned msg, void* out, size_t size)
{
    memset(out, 0, size);
    EntSend(e, msg, 0, out);
}

// The third row of the entity's orientation: its forward axis.
Vec3 ForwardOf(Ent* e, Mat4* orientation)
{
    AskCleared(e, EntMsg::GetOrientation, orientation, sizeof *orientation);
    return {orientation->m[2][0], orientation->m[2][1], orientation->m[2][2]};
}
} // namespace

Mat4* CameraTranslation(Mat4* out, const Vec3* t)
{
    return Mat4InitTranslation(out, t->x, t->y, t->z);
}

// The polar angle is measured from the horizon and grows downward: straight up gives -pi/2, level
// 0, straight down pi/2. A vector too short for a direction gives both angles as 0.
// CameraFromSpherical undoes exactly this convention, so change the two together.
void CameraToSpherical(const Vec3* v, float* radius, float* azimuth, float* polar)
{
    float r = Vec3Length(v);
    *radius = r;
    *azimuth = *polar = 0;
    if (!(r > kTiny))
        return;
    float c = v->y / r;
    // Rounding can push the quotient just past 1 or -1, where acos returns NaN.
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    *azimuth = (v->x == 0 && v->z == 0) ? 0 : std::atan2(v->z, v->x);
    *polar = std::acos(c) - I3D_HALF_PI;
}

Vec3* CameraFromSpherical(Vec3* out, float radius, float azimuth, float polar)
{
    float s = std::sin(polar + I3D_HALF_PI);
    return Vec3Set(out, radius * std::cos(azimuth) * s, radius * std::cos(polar + I3D_HALF_PI),
                   radius * std::sin(azimuth) * s);
}

// Puts the camera at the head of the global list, which ForgetNode walks and the destructor
// unlinks from.
Camera::Camera()
{
    Mat4InitIdentity(&mOrientation);
    Mat4InitIdentity(&mView);
    mNextCamera = gCameras;
    if (gCameras)
        gCameras->mPrevCamera = this;
    gCameras = this;
}

Camera::~Camera()
{
    CameraRegistryForget(this);
    // Frees only the array of pointers; the tracked entities belong to others.
    delete[] mTracked;
    if (mPrevCamera)
        mPrevCamera->mNextCamera = mNextCamera;
    else
        gCameras = mNextCamera;
    if (mNextCamera)
        mNextCamera->mPrevCamera = mPrevCamera;
}

// Has to run before an entity is destroyed, because cameras hold plain pointers to it. It covers
// every live camera, not just one.
void Camera::ForgetNode(const Ent* e)
{
    if (!e)
        return;
    for (Camera* c = gCameras; c; c = c->mNextCamera)
    {
        if (c->mSource == e)
            c->mSource = nullptr;
        if (c->mTarget == e)
            c->mTarget = nullptr;
        if (c->mGround == e)
            c->mGround = nullptr;
        // Slots are nulled rather than closed up, so mTrackIndex and the other indices stay valid;
        // UpdateTrackEntity skips the empty ones.
        for (int i = 0; i < c->mTrackedCount; ++i)
            if (c->mTracked[i] == e)
                c->mTracked[i] = nullptr;
    }
}

void Camera::SetKeyPathFinder(CameraKeyPathFinder finder)
{
    gKeyPathFinder = finder;
}

void Camera::SetSourcePos(const Vec3* p)
{
    mEye = *p;
    mSourceIsEnt = 0;
}

void Camera::SetSourceEnt(Ent* e)
{
    mSource = e;
    mSourceIsEnt = 1;
}

// Clearing mFollowTarget stops Update from overwriting the point. mTarget itself stays set, so
// modes that ask it for its position, such as the flybys, still replace the point.
void Camera::SetTargetPos(const Vec3* p)
{
    mTargetPos = *p;
    mFollowTarget = 0;
}

void Camera::SetTargetEnt(Ent* e)
{
    mTarget = e;
    mFollowTarget = 1;
}

// Critical damping depends on the stiffness, so it is worked out again after each change; the
// stiffness must be stored first.
void Camera::SetSlewerEyeStiffness(float s)
{
    mSlewEye.mStiffness = s;
    mSlewEye.SetCriticalDamping();
}

void Camera::SetSlewerLookStiffness(float s)
{
    mSlewLook.mStiffness = s;
    mSlewLook.SetCriticalDamping();
}

// Channels are reset only while shake is off, so enabling it again during a running shake does not
// cut that shake short.
void Camera::EnableShake(int on)
{
    if (!mShake)
        for (CameraShakeChannel& channel : mShakeChannels)
            channel.Reset();
    mShake = on;
}

// Gives null for an axis out of range, so callers must check the result.
CameraShakeChannel* Camera::ShakeChannel(int axis)
{
    return axis >= 0 && axis < kCameraShakeAxes ? &mShakeChannels[axis] : nullptr;
}

// With mWobbleNext at 0 the deadline counts as past once the clock runs (up to 2^31 ms), so the
// next UpdateWobble draws new goals straight away.
void Camera::ResetWobble()
{
    mWobbleNext = 0;
    mWobbleDuration = 0;
    mWobbleGoalHeading = mWobbleGoalPitch = mWobbleHeading = mWobblePitch = 0;
    mWobbleHeadingRate = mWobblePitchRate = mWobbleWantedHeadingRate = mWobbleWantedPitchRate = 0;
    mWobbleRateAcceleration = 0.02f;
}

// Drops the old list in every case, so a max of 0 or a null class name simply clears it. An index
// of -1 makes the next pick count as new. The array starts out null, and a failed allocation
// leaves the count at 0.
void Camera::SetTrackedEntities(Ent* root, const char* className, int max)
{
    delete[] mTracked;
    mTracked = nullptr;
    mTrackedCount = 0;
    mTrackIndex = -1;
    if (max <= 0 || !className)
        return;
    mTracked = new (std::nothrow) Ent*[max]();
    if (mTracked)
        mTrackedCount = EntFindAllOfClass(root, mTracked, max, className);
}

// Reads the orientation last stored from the target. Here only the third-person view and the
// cockpit with a view control outside 0 to 4 refresh it.
float Camera::GetHeading() const
{
    return Mat4GetHeading(&mOrientation);
}

// Compares by signed difference, so it survives the clock wrapping: a deadline of 0xFFFFFFF0 seen
// at 0x10 gives -32 and is due. A deadline equal to mTime is not due yet.
int Camera::Due(uint32_t when) const
{
    return (int32_t)(when - mTime) < 0;
}

void Camera::Update(uint32_t elapsedMs)
{
    mTime += elapsedMs;
    mStep = (float)elapsedMs * 0.001f;
    if (mMode != mRequestedMode)
    {
        // The switch comes before the updater runs, so the new mode finds its flags, timers and
        // springs prepared in the same frame.
        Exit(mMode);
        Enter(mRequestedMode);
        mMode = mRequestedMode;
    }
    // Orbit, lag view and the spring view rely on this refresh, since they do not ask for the
    // position themselves. The look spring gets its goal here too.
    if (mFollowTarget && mTarget)
    {
        AskPos(mTarget, &mTargetPos);
        Vec3Add(&mTargetPos, &mTargetOffset, &mTargetPos);
        mSlewLook.SetTarget(&mTargetPos);
    }
    if (mWobble)
        UpdateWobble();
    RunMode();
    // Shake comes last because the updaters write mView from scratch and would wipe out an earlier
    // rotation.
    if (mShake)
        ApplyShake();
}

void Camera::Show(Ent* e, int visible)
{
    EntSend(e, EntMsg::SetVisible, 0, EntArgFromInt(visible));
}

void Camera::Enter(int mode)
{
    // Indexed by mode number, so a new mode's name must sit at its own index. A mode without a
    // name keeps the previous view name.
    static const char* const kNames[] = {"Cockpit View",
                                         "Third Person",
                                         "",
                                         "Flyby",
                                         "Track Entity View",
                                         "",
                                         "",
                                         "",
                                         "LagView",
                                         "",
                                         "Orbit",
                                         "Flyby Along",
                                         "Static",
                                         "Keyframe",
                                         "Third Person Spring",
                                         "Target Vector",
                                         "Slewer"};
    if (mode >= 0 && mode < (int)(sizeof kNames / sizeof kNames[0]) && kNames[mode][0])
        SlStrCopy(mViewName, kNames[mode], sizeof mViewName);
    mInside = mode == CMX_COCKPIT || mode == CMX_THIRDPERSON;
    // Due needs the deadline to be strictly past, so the first occlusion test falls on a later
    // frame than the switch.
    mNextOcclusionTest = mTime;
    switch (mode)
    {
    case CMX_COCKPIT:
        // The eye sits inside the target, which would block the view. Exit does not undo this: the
        // target shows again when a mode that sends Show(mTarget, 1) is entered.
        Show(mTarget, 0);
        break;
    case CMX_FLYBYENTITY:
        mFlybyReposition = 1;
        Show(mTarget, 1);
        break;
    case CMX_LAGVIEW:
        mNextSample = mTime + (uint32_t)mSampleInterval;
        mHeightOffset = SlRandFloatRange(0, kCameraLagMaxHeight);
        mFov = kLagViewFov;
        // Enter runs before Update refreshes the target, so the position is asked here; otherwise
        // the trail would be filled with an older point.
        if (mTarget)
            AskPos(mTarget, &mTargetPos);
        FillTrail(&mTargetPos);
        Show(mTarget, 1);
        break;
    case kCameraModeFlybyAlong:
        mAlongReposition = 1;
        Show(mTarget, 1);
        break;
    case kCameraModeStatic:
        break;
    case CMX_KEYFRAME:
        Show(mSource, 1);
        mPathTime = 0;
        break;
    case CMX_THIRDPERSONSPRING:
        mCameraOffset = {0, 0, 0};
        // Speed left from an earlier use of the spring would otherwise fling the camera on entry.
        mChase.ZeroVelocity();
        Show(mTarget, 1);
        break;
    case CMX_SLEWER:
        mCameraOffset = {0, 0, 0};
        mSlewEye.ZeroVelocity();
        mSlewLook.ZeroVelocity();
        Show(mTarget, 1);
        break;
    case CMX_THIRDPERSON:
    case CMX_TRACKENTITY:
    case CMX_ORBIT:
    case kCameraModeTargetVector:
        Show(mTarget, 1);
        break;
    default:
        break;
    }
}

// Arms the reposition flag of the flyby being left, so its old spot is not reused.
void Camera::Exit(int mode)
{
    if (mode == CMX_FLYBYENTITY)
        mFlybyReposition = 1;
    else if (mode == kCameraModeFlybyAlong)
        mAlongReposition = 1;
}

void Camera::FillTrail(const Vec3* p)
{
    for (Vec3& sample : mTrail)
        sample = *p;
}

void Camera::RunMode()
{
    switch (mMode)
    {
    case CMX_COCKPIT:
        return UpdateCockpit();
    case CMX_THIRDPERSON:
        return UpdateThirdPerson();
    case CMX_FLYBYENTITY:
        return UpdateFlyby();
    case CMX_TRACKENTITY:
        return UpdateTrackEntity();
    case CMX_LAGVIEW:
        return UpdateLagView();
    case CMX_ORBIT:
        return UpdateOrbit();
    case kCameraModeFlybyAlong:
        return UpdateFlybyAlong();
    case kCameraModeStatic:
        // The eye stays where it was put; only the aim follows the target point.
        return ViewWithWobble();
    case CMX_KEYFRAME:
        return UpdateKeyframe();
    case CMX_THIRDPERSONSPRING:
        return UpdateThirdPersonSpring();
    case kCameraModeTargetVector:
        return UpdateTargetVector();
    case CMX_SLEWER:
        return UpdateSlewer();
    default:
        return;
    }
}

// Turns a head matrix by yaw and pitch, combines it with the target's world matrix and inverts the
// result into the view. Yaw, pitch and their goals are in degrees, and the turn rate in degrees
// per second.
void Camera::UpdateCockpit()
{
    if (!mTarget)
        return;
    AskPos(mTarget, &mEye);
    AskCleared(mTarget, EntMsg::GetCameraOffset, &mCameraOffset, sizeof mCameraOffset);
    static const float kGoals[5][2] = {{0, 0}, {179, 0}, {85, 0}, {-85, 0}, {0, -60}};
    if (mViewControl >= 0 && mViewControl < 5)
    {
        mGoalYaw = kGoals[mViewControl][0];
        mGoalPitch = kGoals[mViewControl][1];
        // Looking back continues over the shoulder already turned to: from a yaw of -85 the way to
        // -179 is 94 degrees, while 179 would take 264 and swing through the front.
        if (mViewControl == 1 && mYaw < 0)
            mGoalYaw = -179;
        // A pending snap is used up only when looking ahead; under another control it waits.
        if (mViewControl == 0 && mSnap)
        {
            mYaw = mPitch = 0;
            mSnap = 0;
        }
        mFov = kCameraDefaultFov;
    }
    else
    {
        // The goals are not touched in this branch, so the head keeps turning toward the last one
        // chosen.
        AskCleared(mTarget, EntMsg::GetOrientation, &mOrientation, sizeof mOrientation);
        mFov = mNarrow ? kCockpitNarrowFov : kCameraDefaultFov;
    }
    // The head accelerates from rest whenever the view control changes.
    if (mViewControl != mLastViewControl)
        mTurnRate = 0;
    mLastViewControl = mViewControl;
    // The rate builds up over time to its cap, and MoveToward stops each angle on its goal.
    mTurnRate = std::fmin(mTurnRate + mTurnAcceleration * mStep, mMaxTurnRate);
    mYaw = MoveToward(mYaw, mGoalYaw, mStep * mTurnRate);
    mPitch = MoveToward(mPitch, mGoalPitch, mStep * mTurnRate);
    Mat4 head, world;
    Mat4InitIdentity(&head);
    Mat4RotateY(&head, Degrees(mYaw));
    Mat4RotateX(&head, Degrees(mPitch));
    Mat4InitIdentity(&world);
    EntSend(mTarget, EntMsg::GetWorldMatrix, 0, &world);
    Mat4Multiply(&head, &world, &head);
    Vec3Set(&mEye, head.m[3][0], head.m[3][1], head.m[3][2]);
    Mat4InverseRigid(&head, &mView);
}

// Here the view control adjusts the chase instead of turning a head: 1 and 4 lower and raise the
// pivot between -6 and 8, 2 and 3 zoom between 1 and 3. The allowed lag grows with the zoom, so at
// zoom 3 the eye may trail three times as far.
void Camera::ApplyThirdPersonControl()
{
    switch (mViewControl)
    {
    case 1:
        mPivotHeight = std::fmax(mPivotHeight - 10 * mStep, -6.0f);
        break;
    case 4:
        mPivotHeight = std::fmin(mPivotHeight + 10 * mStep, 8.0f);
        break;
    case 2:
        mZoom = std::fmin(mZoom + 2 * mStep, 3.0f);
        mMaxLag = mBaseLag * mZoom;
        break;
    case 3:
        mZoom -= 2 * mStep;
        if (mZoom < 1)
            mZoom = 1;
        mMaxLag = mZoom <= 1 ? mBaseLag : mBaseLag * mZoom;
        break;
    default:
        break;
    }
}

// The eye chases a point on the target's forward axis, in two steps: a hard leash, then a soft
// pull. A negative mBehindFactor puts that point behind the target, since scaling to a negative
// length reverses the direction.
void Camera::UpdateThirdPerson()
{
    ApplyThirdPersonControl();
    if (!mTarget)
        return;
    Vec3 p, chase, look, d;
    AskPos(mTarget, &p);
    Vec3 forward = ForwardOf(mTarget, &mOrientation);
    AskCleared(mTarget, EntMsg::GetCameraOffset, &mCameraOffset, sizeof mCameraOffset);
    float factor = 0;
    EntSend(mTarget, EntMsg::GetCameraFactor, 0, &factor);
    Vec3 back = {0, 0, 0}, ahead = {0, 0, 0};
    ScaledTo(&forward, mBehindFactor * mZoom, &back);
    ScaledTo(&forward, mLookAhead, &ahead);
    Vec3Add(&p, &back, &chase);
    Vec3Add(&p, &ahead, &look);
    Vec3Sub(&chase, &mEye, &d);
    float dist = Vec3Length(&d);
    if (dist > kTiny && mMaxLag > kTiny)
    {
        Vec3 move;
        // The leash. With a distance of 12 and mMaxLag 10, the eye moves 2/12 of the way, which
        // leaves exactly 10.
        if (dist > mMaxLag)
        {
            Vec3Add(&mEye, Vec3Scale(&d, (dist - mMaxLag) / dist, &move), &mEye);
            Vec3Sub(&chase, &mEye, &d);
        }
        // The pull grows with the distance measured before the leash and is capped at what
        // remains, so the eye cannot overshoot. For 12 over 10, a speed of 5 and a step of 0.02 it
        // is 0.12.
        float pull = std::fmin((dist / mMaxLag) * mFollowSpeed * mStep, Vec3Length(&d));
        if (ScaledTo(&d, pull, &move) == 0)
            Vec3Add(&mEye, &move, &mEye);
    }
    mTargetPos = look;
    // The pivot height goes into a copy; added to mEye it would pile up frame after frame.
    Vec3 raised = {mEye.x, mEye.y + mPivotHeight, mEye.z};
    Mat4ViewFromTarget(&mView, &raised, &look, kThirdPersonRoll * factor);
}

// Finds a direction to place a flyby along: the camera offset, else the forward axis, else +Z, so
// a target that answers neither message still gets one.
void Camera::OffsetOrForward(Vec3* out)
{
    AskCleared(mTarget, EntMsg::GetCameraOffset, out, sizeof *out);
    if (Vec3Length(out) > kTiny)
        return;
    // Mowers give no camera offset: their forward axis stands in.
    Mat4 orientation;
    *out = ForwardOf(mTarget, &orientation);
    if (Vec3Length(out) <= kTiny)
        Vec3Set(out, 0, 0, 1);
}

void Camera::RepositionFlyby()
{
    Vec3 v, side, along = {0, 0, 0};
    OffsetOrForward(&v);
    ScaledTo(&v, kFlybyDistance, &along);
    Vec3Add(&mTargetPos, &along, &mEye);
    Vec3Cross(&mUp, &v, &side);
    // If the direction is parallel to mUp, the cross product has no length and the sideways step
    // is left out.
    if (ScaledTo(&side, kFlybySide * RandomSign(), &side) == 0)
        Vec3Add(&mEye, &side, &mEye);
    ClampToGround();
    mFov = Degrees(SlRandFloatRange(5, 40));
    mFlybyReposition = 0;
}

void Camera::UpdateFlyby()
{
    if (!mTarget)
        return;
    AskPos(mTarget, &mTargetPos);
    if (mFlybyReposition)
        RepositionFlyby();
    ViewWithWobble();
    // Decided after the view is built, so the jump to a new spot happens on the next frame.
    mFlybyReposition = Vec3Distance(&mTargetPos, &mEye) > kFlybyLeave;
    TestOcclusion();
}

// Runs when the nearest tracked entity changes. The eye is taken from it once and then stays put.
// The view holds its wide angle for 500 to 4000 ms and then narrows; mZoomRate is in the unit of
// mFov per second, not in degrees.
void Camera::PickTracked(int pick)
{
    mTrackIndex = pick;
    mMinFov = Degrees(SlRandFloatRange(10, 14));
    mZoomFov = kTrackZoomFov;
    mZoomStart = mTime + (uint32_t)SlRandIntRange(500, 4000);
    mZoomRate = SlRandFloatRange(0.5f, 2.0f);
    Ent* picked = mTracked[pick];
    AskPos(picked, &mEye);
    char name[kCameraViewNameSize] = {};
    EntSend(picked, EntMsg::GetName, 0, name);
    // Ends the text even if the entity filled the last byte.
    name[sizeof name - 1] = 0;
    SlStrCopy(mViewName, name, sizeof mViewName);
}

void Camera::UpdateTrackEntity()
{
    if (!mTarget)
        return;
    AskPos(mTarget, &mTargetPos);
    int pick = -1;
    // Starting from the squared range means entities at or beyond it are never picked. On a tie
    // the earlier index wins.
    float best = kCameraTrackRange2;
    for (int i = 0; i < mTrackedCount; ++i)
    {
        if (!mTracked[i])
            continue;
        Vec3 p;
        AskPos(mTracked[i], &p);
        float d2 = Vec3DistanceSq(&p, &mTargetPos);
        if (d2 < best)
        {
            best = d2;
            pick = i;
        }
    }
    if (pick < 0)
    {
        Mat4InitIdentity(&mView);
        return;
    }
    // Acting only on a change keeps the zoom and its delay from restarting every frame.
    if (pick != mTrackIndex)
        PickTracked(pick);
    if (Due(mZoomStart))
        mZoomFov = std::fmax(mZoomFov - mZoomRate * mStep, mMinFov);
    mFov = mZoomFov;
    ViewWithWobble();
    TestOcclusion();
}

// Flies along the path the target took, about three sample intervals late. The eye runs on a
// spline from mTrail[3] to mTrail[2], whose tangents come from the neighbours on either side, so
// samples 1 to 4 must exist.
void Camera::UpdateLagView()
{
    const float interval = mSampleInterval > 0 ? (float)mSampleInterval : 1.0f;
    float s = 1.0f - (float)(int32_t)(mNextSample - mTime) / interval;
    if (s > 1)
    {
        // The overshoot is carried over to keep the sampling even. With an interval of 500, a
        // deadline of 1000 and a clock of 1020, s is 1.04, becomes 0.04, and the next deadline is
        // 1500.
        s -= 1;
        mNextSample = mTime + (uint32_t)mSampleInterval - (uint32_t)(int32_t)(interval * s);
        for (int i = kCameraLagSamples - 1; i > 0; --i)
            mTrail[i] = mTrail[i - 1];
        mTrail[0] = mTargetPos;
    }
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    Vec3 t3 = Tangent(&mTrail[4], &mTrail[2], kCameraLagTangent);
    Vec3 t2 = Tangent(&mTrail[3], &mTrail[1], kCameraLagTangent);
    Vec3Hermite(&mSplinePoint, &mTrail[3], &mTrail[2], &t3, &t2, s);
    Vec3Set(&mEye, mSplinePoint.x, mSplinePoint.y + mHeightOffset, mSplinePoint.z);
    ClampToGround();
    mFov = std::fmax(mFov, kLagViewMinFov);
    LookAt(&mEye, &mTargetPos, &mUp);
    TestOcclusion();
}

void Camera::UpdateOrbit()
{
    mOrbitAngle += mOrbitRate * mStep;
    // Sine and cosine do not change by a full turn, while a small angle keeps its float precision.
    if (mOrbitAngle > I3D_TWO_PI)
        mOrbitAngle -= I3D_TWO_PI;
    Vec3Set(&mEye, mTargetPos.x + std::cos(mOrbitAngle) * mOrbitRadius, mTargetPos.y + mOrbitAltitude,
            mTargetPos.z + std::sin(mOrbitAngle) * mOrbitRadius);
    ClampToGround();
    LookAt(&mEye, &mTargetPos, &mUp);
    TestOcclusion();
}

void Camera::RepositionFlybyAlong()
{
    mHeightOffset = SlRandFloatRange(0, kCameraLagMaxHeight);
    Vec3 v, side;
    OffsetOrForward(&v);
    // Cancels the drift for this frame, so the eye shows up exactly where it is placed here.
    mCameraOffset = {0, 0, 0};
    const int ahead = SlRandIntRange(0, 2) == 0;
    // Ahead of the target the camera drifts at 0.6 of its motion and gets overtaken; from behind
    // it drifts at 1.4 and overtakes.
    mDrift = ahead ? 0.6f : 1.4f;
    ScaledTo(&v, ahead ? kAlongDistance : -kAlongDistance, &v);
    const Vec3 up = {0, 1, 0};
    Vec3Cross(&up, &v, &side);
    Vec3Add(&mTargetPos, &v, &mEye);
    if (ScaledTo(&side, kFlybySide * RandomSign(), &side) == 0)
        Vec3Add(&mEye, &side, &mEye);
    mEye.y += mHeightOffset;
    ClampToGround();
    mFov = Degrees(SlRandFloatRange(5, 40));
    mAlongReposition = 0;
}

void Camera::UpdateFlybyAlong()
{
    if (!mTarget)
        return;
    AskCleared(mTarget, EntMsg::GetCameraOffset, &mCameraOffset, sizeof mCameraOffset);
    AskPos(mTarget, &mTargetPos);
    if (mAlongReposition)
        RepositionFlybyAlong();
    Vec3 drift;
    // The camera offset serves as a velocity here, so a target that reports none leaves the camera
    // standing.
    Vec3Scale(&mCameraOffset, mDrift, &mCameraOffset);
    Vec3Add(&mEye, Vec3Scale(&mCameraOffset, mStep, &drift), &mEye);
    const Vec3 up = {0, 1, 0};
    // ViewWithWobble reads mUp, so it is swapped for straight up during the call and then
    // restored.
    Vec3 saved = mUp;
    mUp = up;
    ViewWithWobble();
    mUp = saved;
    mAlongReposition = Vec3Distance(&mTargetPos, &mEye) > kAlongLeave;
    TestOcclusion();
}

// The path is asked of the source every frame: its track may read new keys, or be destroyed, meanwhile.
void Camera::UpdateKeyframe()
{
    KeyPath* path = gKeyPathFinder && mSource ? gKeyPathFinder(mSource) : nullptr;
    if (!path)
        return;
    mPathTime += mStep;
    path->GetPosition(mPathTime, &mEye);
    // Looks at where the path will be one second later. If both points coincide, LookAt keeps the
    // last view.
    path->GetPosition(mPathTime + kKeyframeLookAhead, &mTargetPos);
    const Vec3 up = {0, 1, 0};
    LookAt(&mEye, &mTargetPos, &up);
}

// Accelerates the orbit rate by the input and brakes it in proportion to the rate, so a held input
// settles at half the root of the stiffness times the input: for a stiffness of 16, twice the
// input.
void Camera::TurnSpringAzimuth()
{
    mAzimuthAcceleration =
        kCameraAzimuthStiffness * mAzimuthInput - 2 * std::sqrt(kCameraAzimuthStiffness) * mAzimuthRate;
    mAzimuthRate += mAzimuthAcceleration * mStep;
    Vec3 rel;
    Vec3Sub(&mEye, &mTargetPos, &rel);
    float r, a, p;
    CameraToSpherical(&rel, &r, &a, &p);
    // An eye on the target or straight above or below it has no azimuth to turn.
    if (!(r > kTiny) || (rel.x == 0 && rel.z == 0))
        return;
    CameraFromSpherical(&rel, r, a + mAzimuthRate * mStep, p);
    Vec3Add(&mTargetPos, &rel, &mEye);
}

// The goal keeps the eye's own azimuth around the target plus an offset, so the camera follows at
// a set distance without swinging behind. kCameraChasePolar is measured from the up axis, unlike
// the polar angle of CameraToSpherical.
void Camera::UpdateThirdPersonSpring()
{
    TurnSpringAzimuth();
    float dx = mEye.x - mTargetPos.x, dz = mEye.z - mTargetPos.z;
    float g = (dx == 0 && dz == 0 ? 0.0f : std::atan2(dz, dx)) + mSpringAzimuthOffset;
    const float s = std::sin(kCameraChasePolar);
    Vec3 goal = {mTargetPos.x + mChaseDistance * s * std::cos(g),
                 mTargetPos.y + mChaseDistance * std::cos(kCameraChasePolar),
                 mTargetPos.z + mChaseDistance * s * std::sin(g)};
    mChase.mStiffness = kCameraChaseStiffness;
    mChase.SetCriticalDamping();
    // mEye has just been turned around the target, so the spring must restart from there; its
    // velocity carries over between frames.
    mChase.SetPosition(&mEye);
    mChase.SetTarget(&goal);
    mChase.Step(mStep);
    LookAt(&mChase.mPosition, &mTargetPos, &mUp);
    mEye = mChase.mPosition;
}

void Camera::UpdateTargetVector()
{
    if (!mSource || !mTarget)
        return;
    Vec3 s, d;
    AskPos(mSource, &s);
    AskPos(mTarget, &mTargetPos);
    mFraction = SmoothScalar(mFraction, mFractionGoal, &mFractionVelocity, mFractionSmoothTime, mStep);
    Vec3Sub(&mTargetPos, &s, &d);
    // The eye lies on the line from source to target: a fraction of 0 is at the source, 0.25 a
    // quarter of the way along.
    Vec3Add(&s, Vec3Scale(&d, mFraction, &d), &mEye);
    mEye.y += mTargetOffset.y;
    LookAt(&mEye, &mTargetPos, &mUp);
}

// The view comes from the two springs alone; mEye is not written.
void Camera::UpdateSlewer()
{
    mSlewEye.Step(mStep);
    mSlewLook.Step(mStep);
    LookAt(&mSlewEye.mPosition, &mSlewLook.mPosition, &mUp);
}

// A look-at with the eye on the target (or along the up vector) keeps the last view: it has no direction.
void Camera::LookAt(const Vec3* eye, const Vec3* target, const Vec3* up)
{
    Vec3 d, side;
    Vec3Sub(target, eye, &d);
    Vec3Cross(up, &d, &side);
    // The side length is compared relative to the distance, so for a unit up vector this tests the
    // sine of the angle, however far the target is.
    if (!(Vec3Length(&d) > kTiny) || !(Vec3Length(&side) > kTiny * Vec3Length(&d)))
        return;
    Mat4LookAt(&mView, eye, target, up);
}

void Camera::ViewWithWobble()
{
    if (!mWobble)
        return LookAt(&mEye, &mTargetPos, &mUp);
    Vec3 d;
    Vec3Sub(&mTargetPos, &mEye, &d);
    if (!(Vec3Length(&d) > kTiny))
        return;
    Mat4ViewFromTargetOffset(&mView, &mEye, &mTargetPos, 0, &mWobbleHeading, &mWobblePitch);
}

void Camera::ClampToGround()
{
    if (!mGround)
        return;
    // NaN marks no answer: if the ground writes nothing, the finite test fails and the eye stays.
    // The eye is only ever raised.
    float h = NAN;
    EntSend(mGround, EntMsg::GetElevation, 0, &mEye, &h);
    if (std::isfinite(h) && h + kCameraGroundClearance > mEye.y)
        mEye.y = h + kCameraGroundClearance;
}

// Sends the ground a segment from eye to target at intervals; in between, mOccluded keeps its last
// result.
void Camera::TestOcclusion()
{
    if (!mGround)
    {
        mOccluded = 0;
        return;
    }
    if (!Due(mNextOcclusionTest))
        return;
    EntQuery q = {};
    q.sender = mSource;
    q.p0 = mEye;
    q.p1 = mTargetPos;
    q.type = ENT_QUERY_SEGMENT;
    q.hitEnt = nullptr;
    EntSend(mGround, EntMsg::IntersectSegment, 0, &q);
    mNextOcclusionTest = mTime + kCameraOcclusionInterval;
    mOccluded = q.hitEnt ? 1 : 0;
}

// Draws a new goal every 300 to 500 ms and steers the rates toward it, so the angles never jump.
// The 50 ms added to the duration keep the wanted rate a little short of the goal: for 450 ms it
// is twice the remaining angle per second.
void Camera::UpdateWobble()
{
    if (Due(mWobbleNext))
    {
        mWobbleDuration = SlRandIntRange(300, 500);
        mWobbleNext = mTime + (uint32_t)mWobbleDuration;
        mWobbleGoalHeading = SlRandFloatRange(-kWobbleHeading, kWobbleHeading);
        mWobbleGoalPitch = SlRandFloatRange(-kWobblePitch, kWobblePitch);
        float f = 1.0f / ((float)(mWobbleDuration + 50) * 0.001f);
        mWobbleWantedHeadingRate = f * (mWobbleGoalHeading - mWobbleHeading);
        mWobbleWantedPitchRate = f * (mWobbleGoalPitch - mWobblePitch);
    }
    mWobbleHeadingRate =
        MoveToward(mWobbleHeadingRate, mWobbleWantedHeadingRate, mStep * mWobbleRateAcceleration);
    mWobblePitchRate = MoveToward(mWobblePitchRate, mWobbleWantedPitchRate, mStep * mWobbleRateAcceleration);
    mWobbleHeading += mStep * mWobbleHeadingRate;
    mWobblePitch += mStep * mWobblePitchRate;
}

void Camera::ApplyShake()
{
    for (CameraShakeChannel& channel : mShakeChannels)
        channel.Update(mStep);
    // Rotations do not commute, so another order of yaw, pitch and bank would give another
    // picture.
    Mat4RotateY(&mView, mShakeChannels[CAMERA_SHAKE_YAW].mValue);
    Mat4RotateX(&mView, mShakeChannels[CAMERA_SHAKE_PITCH].mValue);
    Mat4RotateZ(&mView, mShakeChannels[CAMERA_SHAKE_BANK].mValue);
}
