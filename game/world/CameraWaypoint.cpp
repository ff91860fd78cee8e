/*
 * Links waypoints into a route and carries a camera along it on Catmull-Rom curves. Each waypoint
 * resolves its neighbours by name in Start and derives mTarget from its angles. The camera's
 * Update adds time, Advance picks the segment and turns the time into mFraction, and Place
 * evaluates one curve through the positions and one through the targets; GetView builds the view
 * from the results. Rebuild must run after mCurrent changes, because it caches that segment's time
 * and field of view.
 */
#include "CameraWaypoint.h"

#include "D3dState.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dShapes.h"
#include "Mat4View.h"
#include "SlLog.h"
#include "SlSystem.h"

#include <cfloat>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kQuarterTurn = 1.5707963f;
constexpr float kTargetMarkerRadius = 0.5f;

// An empty string and the default "!" both mean that no link was given, so neither is searched for
// or logged as missing.
int IsName(const char* name)
{
    return name && name[0] && strcmp(name, kDefaultName) != 0;
}

// The button hands over the edited object as an untyped pointer, so each of these callbacks may
// only be declared by the class that it casts to.
void CalculateButton(void* record)
{
    if (record)
        static_cast<CameraWaypoint*>(record)->CalculateTransTime();
}

void RestartButton(void* record)
{
    if (record)
        static_cast<WaypointCamera*>(record)->Start();
}

void NextButton(void* record)
{
    if (record)
        static_cast<WaypointCamera*>(record)->StepWaypoint(1);
}

void PreviousButton(void* record)
{
    if (record)
        static_cast<WaypointCamera*>(record)->StepWaypoint(0);
}

// The curve runs from current at s = 0 to next at s = 1, while prev and afterNext only shape its
// bend. All four pointers must be set, which SpanOf ensures for a non-null current.
void CurvePoint(const WaypointSpan& span, int targets, float s, Vec3* out)
{
    const CameraWaypoint* w[4] = {span.prev, span.current, span.next, span.afterNext};
    const Vec3* p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = targets ? &w[i]->mTarget : &w[i]->mPos;
    Vec3CatmullRom(out, p[0], p[1], p[2], p[3], s);
}
} // namespace

void CameraWaypoint::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&CameraWaypoint::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddLabel(db, "Position:");
    VarDbAddFloat(db, "x", EntFieldOffset(&CameraWaypoint::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&CameraWaypoint::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&CameraWaypoint::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddLabel(db, "Target:");
    VarDbAddFloat(db, "fov", EntFieldOffset(&CameraWaypoint::mFov), 0.0f, 0.1f, 3.14159f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&CameraWaypoint::mPitch), 0.0f, -3.14159f, 3.14159f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&CameraWaypoint::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "targetDist", EntFieldOffset(&CameraWaypoint::mTargetDist), 0.0f, 1.0f, 100.0f, kFlags);
    VarDbAddLabel(db, "Rate:");
    VarDbAddFloat(db, "speed", EntFieldOffset(&CameraWaypoint::mSpeed), 0.0f, 0.1f, 100.0f, kFlags);
    VarDbAddFloat(db, "transTime", EntFieldOffset(&CameraWaypoint::mTransTime), 0.0f, 1.0f, 100.0f, kFlags);
    VarDbAddButton(db, "Calculate transTime", CalculateButton, kFlags);
    VarDbAddLabel(db, "Links:");
    VarDbAddString(db, "next", EntFieldOffset(&CameraWaypoint::mNextName), kEntNameSize, kDefaultName,
                   kFlags);
    VarDbAddString(db, "prev", EntFieldOffset(&CameraWaypoint::mPrevName), kEntNameSize, kDefaultName,
                   kFlags);
}

CameraWaypoint* CameraWaypoint::FromNode(Ent* e)
{
    if (!e || e->dead || e->proc != &CameraWaypoint::Proc)
        return nullptr;
    return static_cast<CameraWaypoint*>(e->object);
}

CameraWaypoint* CameraWaypoint::Find(Ent* from, const char* name)
{
    if (!from || !IsName(name))
        return nullptr;
    Ent* e = EntFindName(from, name);
    CameraWaypoint* w = FromNode(e);
    // Logs only an entity of the wrong class; a name that matches nothing returns null quietly and
    // is left for the caller to report.
    if (e && !w)
        SlLog(SL_LOG_GENERAL, "CameraWaypoint: %s is no camera waypoint\n", name);
    return w;
}

int CameraWaypoint::OnCreate(Ent*)
{
    mFov = kWaypointFov;
    mTargetDist = kWaypointTargetDist;
    mTransTime = kWaypointTransTime;
    return 0;
}

int CameraWaypoint::Start()
{
    Ent3Base::Start();
    // Links are searched for from the parent, so that waypoints beside this one can be found; a
    // node without a parent searches from itself.
    Ent* scope = mNode && mNode->parent ? mNode->parent : mNode;
    CameraWaypoint* next = Find(scope, mNextName);
    CameraWaypoint* prev = Find(scope, mPrevName);
    if (IsName(mNextName) && !next)
        SlLog(SL_LOG_GENERAL, "CameraWaypoint %s: no waypoint %s after it\n", mName, mNextName);
    if (IsName(mPrevName) && !prev)
        SlLog(SL_LOG_GENERAL, "CameraWaypoint %s: no waypoint %s before it\n", mName, mPrevName);
    mNext.Set(next ? next->mNode : nullptr);
    mPrev.Set(prev ? prev->mNode : nullptr);
    // The time becomes a divisor in the camera's Advance.
    if (mTransTime == 0.0f)
        mTransTime = 1.0f;
    return UpdateTransform();
}

CameraWaypoint* CameraWaypoint::Next()
{
    // The stored link is checked on every call, so a dead node or one of another class reads as no
    // neighbour.
    return FromNode(mNext.Get());
}

CameraWaypoint* CameraWaypoint::Prev()
{
    return FromNode(mPrev.Get());
}

int CameraWaypoint::UpdateTransform()
{
    Mat4InitIdentity(&mMatrix);
    Mat4RotateX(&mMatrix, mPitch);
    Mat4RotateY(&mMatrix, mYaw);
    // Row 2 of the matrix is the viewing direction. With pitch and yaw 0 it is (0, 0, 1), so a
    // targetDist of 10 puts the target 10 units along z from the position.
    mTarget.x = mPos.x + mTargetDist * mMatrix.m[2][0];
    mTarget.y = mPos.y + mTargetDist * mMatrix.m[2][1];
    mTarget.z = mPos.z + mTargetDist * mMatrix.m[2][2];
    for (int i = 0; i < 3; ++i)
    {
        // The box is only shifted by the position, not turned with the angles: elements 0 to 2 are
        // one corner, 3 to 5 the other.
        mWorldBox[i] = (&mPos.x)[i] + mLocalBox[i];
        mWorldBox[i + 3] = (&mPos.x)[i] + mLocalBox[i + 3];
    }
    return 1;
}

void CameraWaypoint::SetYaw(void* p)
{
    mYaw = EntArgToFloat(p);
    // mTarget depends on the angles, and the camera's second curve runs through it, so it has to
    // be refreshed here.
    UpdateTransform();
}

void CameraWaypoint::SetPitch(void* p)
{
    mPitch = EntArgToFloat(p);
    UpdateTransform();
}

int CameraWaypoint::GetView(View* view)
{
    if (view)
        view->perspective = 1;
    return 1;
}

int CameraWaypoint::CalculateTransTime()
{
    // Rejects zero, negative and vanishingly small speeds before the division below, and a
    // waypoint without a next one, which has no segment to measure. mTransTime then stays as it
    // was.
    if (mSpeed < FLT_MIN || !Next())
        return 0;
    WaypointSpan span = WaypointCamera::SpanOf(this);
    float length = 0;
    Vec3 previous;
    CurvePoint(span, 0, 0.0f, &previous);
    // Adds up straight pieces between samples of the curve, so the length comes out slightly short
    // on a bend and closer with more samples.
    for (int i = 1; i <= kWaypointLengthSamples; ++i)
    {
        Vec3 p;
        CurvePoint(span, 0, (float)i / kWaypointLengthSamples, &p);
        length += Vec3Distance(&previous, &p);
        previous = p;
    }
    // A segment 50 long at speed 5 takes 10.
    mTransTime = length / mSpeed;
    SlBeep(kWaypointBeepHz, kWaypointBeepMs);
    SetModified();
    return 1;
}

int CameraWaypoint::DebugRender()
{
    if (!EntMarkersShown(GetClassFlags()))
        return 1;
    Mat4 marker = mMatrix;
    // mMatrix holds rotation only, so the position is written into the copy.
    marker.m[3][0] = mPos.x;
    marker.m[3][1] = mPos.y;
    marker.m[3][2] = mPos.z;
    D3dSetAlphaBlendEnable(1);
    EntDebugStates(&marker, kWaypointMarkerColor);
    I3dDrawArrow();
    Mat4 turned;
    Mat4InitIdentity(&turned);
    Mat4RotateZ(&turned, kQuarterTurn);
    // The second arrow has an extra quarter turn about z. The output is also one of the inputs
    // here, so Mat4Multiply has to allow that.
    Mat4Multiply(&turned, &marker, &turned);
    EntDebugStates(&turned, kWaypointMarkerColor);
    I3dDrawArrow();
    Mat4 sphere;
    Mat4InitTranslation(&sphere, mTarget.x, mTarget.y, mTarget.z);
    for (int axis = 0; axis < 3; ++axis)
        sphere.m[axis][axis] = kTargetMarkerRadius;
    EntDebugStates(&sphere, kWaypointMarkerColor);
    I3dDrawSphere();
    if (Next())
    {
        WaypointSpan span = WaypointCamera::SpanOf(this);
        // The curve passes through the position at s = 0, so the first line can start there and
        // the loop at 1.
        Vec3 previous = mPos;
        for (int i = 1; i <= kWaypointCurveSteps; ++i)
        {
            Vec3 p;
            CurvePoint(span, 0, (float)i / kWaypointCurveSteps, &p);
            EntDrawLine(&previous, &p, kWaypointMarkerColor);
            previous = p;
        }
    }
    return Ent3Base::DebugRender();
}

void WaypointCamera::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&WaypointCamera::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "initWaypoint", EntFieldOffset(&WaypointCamera::mInitWaypoint), kEntNameSize,
                   kDefaultName, kFlags);
    VarDbAddButton(db, "Restart", RestartButton, kFlags);
    VarDbAddButton(db, "Next Waypoint", NextButton, kFlags);
    VarDbAddButton(db, "Previous Waypoint", PreviousButton, kFlags);
}

WaypointCamera* WaypointCamera::FromNode(Ent* e)
{
    if (!e || e->dead || e->proc != &WaypointCamera::Proc)
        return nullptr;
    return static_cast<WaypointCamera*>(e->object);
}

// Missing neighbours are replaced by the nearest waypoint present. In a chain A, B, C with B
// current, the span is A, B, C, C; with A current it is A, A, B, C. The length measure, the drawn
// curve and the camera all use this, so they agree on the route. A null current gives four nulls.
WaypointSpan WaypointCamera::SpanOf(CameraWaypoint* current)
{
    WaypointSpan span = {current, current, current, current};
    if (!current)
        return span;
    CameraWaypoint* prev = current->Prev();
    CameraWaypoint* next = current->Next();
    CameraWaypoint* afterNext = next ? next->Next() : nullptr;
    span.prev = prev ? prev : current;
    span.next = next ? next : current;
    span.afterNext = afterNext ? afterNext : span.next;
    return span;
}

int WaypointCamera::OnCreate(Ent*)
{
    mFov = kWaypointFov;
    mCurrent.Set(nullptr);
    mStarted = 0;
    return 0;
}

int WaypointCamera::Start()
{
    Ent3Base::Start();
    mRunning = 1;
    mSegmentTime = 0;
    // Only clears the flag: the first waypoint is looked up by the next Update, so none has to
    // exist yet.
    mStarted = 0;
    return 1;
}

void WaypointCamera::Resume()
{
    mRunning = 1;
}

// Searches the whole tree from its root. An unknown or null name stops the camera and clears
// mCurrent, while mEye, mLookAt and mFov keep their last values.
void WaypointCamera::SetWaypoint(const char* name)
{
    mSegmentTime = 0;
    CameraWaypoint* w = CameraWaypoint::Find(EntRoot(mNode), name);
    if (!w)
    {
        SlLog(SL_LOG_GENERAL, "WaypointCamera %s: no camera waypoint %s\n", mName, name ? name : "");
        mRunning = 0;
        mCurrent.Set(nullptr);
        return;
    }
    mRunning = 1;
    mCurrent.Set(w->mNode);
    Rebuild();
}

void WaypointCamera::StepWaypoint(int forward)
{
    CameraWaypoint* current = Current();
    // With no current waypoint, or no link in that direction, the camera carries on unchanged.
    CameraWaypoint* to = current ? (forward ? current->Next() : current->Prev()) : nullptr;
    if (!to)
        return;
    mSegmentTime = 0;
    mCurrent.Set(to->mNode);
    Rebuild();
    Place();
}

void WaypointCamera::Rebuild()
{
    CameraWaypoint* current = Current();
    if (!current)
        return;
    WaypointSpan span = SpanOf(current);
    mTravelTime = current->mTransTime;
    // Copies what the segment needs from its two ends; with no next waypoint both ends are the
    // same one and mFovChange is 0.
    mStartFov = current->mFov;
    mEndFov = span.next->mFov;
    mFovChange = mEndFov - mStartFov;
}

void WaypointCamera::Place()
{
    CameraWaypoint* current = Current();
    if (!current)
        return;
    WaypointSpan span = SpanOf(current);
    // A field of view going from 1.0 to 0.6 has a change of -0.4 and is 0.8 halfway.
    mFov = mStartFov + mFraction * mFovChange;
    // Eye and look-at point share one fraction, so both reach the next waypoint together.
    CurvePoint(span, 0, mFraction, &mEye);
    CurvePoint(span, 1, mFraction, &mLookAt);
}

void WaypointCamera::Advance()
{
    // The links are looked up again every step, so a waypoint deleted in the editor is never used.
    Rebuild();
    CameraWaypoint* current = Current();
    if (!current)
        return;
    // Keeps the division below valid when a waypoint's time is zero or negative; only the cached
    // copy changes, not the waypoint.
    if (mTravelTime <= 0.0f)
        mTravelTime = 1.0f;
    // A time exactly equal to the travel time stays in this segment with fraction 1, the same
    // point at which the next one starts.
    if (mSegmentTime > mTravelTime)
    {
        CameraWaypoint* next = current->Next();
        if (next)
        {
            // The remainder is carried over so that no time is lost at a waypoint: 2.05 in a
            // segment of 2.0 starts the next at 0.05.
            mSegmentTime -= mTravelTime;
            mCurrent.Set(next->mNode);
            // The travel time and field of view still belong to the segment just left.
            Rebuild();
            if (mTravelTime <= 0.0f)
                mTravelTime = 1.0f;
        }
        else
        {
            // The open end of a chain: the camera holds at the last waypoint.
            mSegmentTime = mTravelTime;
        }
    }
    mFraction = mSegmentTime / mTravelTime;
    Place();
}

int WaypointCamera::Update(float dt, int)
{
    // While stopped, mSegmentTime does not grow, so Resume continues from the same place.
    if (!mRunning)
        return 1;
    if (!mStarted)
    {
        mStarted = 1;
        SetWaypoint(mInitWaypoint);
        // SetWaypoint clears mRunning when the initial name cannot be found.
        if (!mRunning)
            return 1;
    }
    mSegmentTime += dt;
    Advance();
    return 1;
}

int WaypointCamera::UpdateTransform()
{
    // Before the first Update no waypoint has been chosen from mInitWaypoint, so there is nothing
    // to refresh.
    if (mStarted)
        Rebuild();
    for (int i = 0; i < 3; ++i)
    {
        mWorldBox[i] = (&mPos.x)[i] + mLocalBox[i];
        mWorldBox[i + 3] = (&mPos.x)[i] + mLocalBox[i + 3];
    }
    return 1;
}

int WaypointCamera::GetView(View* view)
{
    if (!view)
        return 0;
    // A fixed upward axis keeps the picture level. The view comes from mEye and mLookAt, not from
    // the entity's own mPos.
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    Mat4LookAt(&view->view, &mEye, &mLookAt, &up);
    view->perspective = 1;
    view->fov = mFov;
    view->position = mEye;
    return 1;
}
