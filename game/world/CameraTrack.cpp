/*
 * Holds a key path loaded from text and flies a probe by input; the two halves share the object
 * but not their data. LoadProperties fills the fields and then has ReadKeys build a new KeyPath,
 * which FindPath lends to callers and DebugRender draws. OnInput only records held moves and adds
 * up turns; Update makes them into a local velocity, rotates it into the world and moves mPos.
 */
#include "CameraTrack.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dState.h"
#include "D3dVertexWriter.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "GameFunction.h"
#include "I3dShapes.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlText.h"
#include "VarDb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr int kMouseMoveEvent = 18;

struct MoveCode
{
    int press;
    int move;
};

const MoveCode kMoveCodes[] = {
    {GFN_THRT_UP, CAMERA_TRACK_FORWARD},  {GFN_THRT_DN, CAMERA_TRACK_BACK},
    {GFN_STRAFE_LEFT, CAMERA_TRACK_LEFT}, {GFN_STRAFE_RIGHT, CAMERA_TRACK_RIGHT},
    {GFN_JUMP, CAMERA_TRACK_UP},          {GFN_CROUCH, CAMERA_TRACK_DOWN},
};

// Gives -1, 0 or 1; two opposite moves held together cancel to 0, which StepVelocity treats as no
// input and brakes.
float AxisOf(const int32_t* moves, int plus, int minus)
{
    return (float)((moves[plus] ? 1 : 0) - (moves[minus] ? 1 : 0));
}
} // namespace

void CameraTrack::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&CameraTrack::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&CameraTrack::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&CameraTrack::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&CameraTrack::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "accel", EntFieldOffset(&CameraTrack::mAccel), 80.0f, 0.0f, 200.0f, kFlags);
    VarDbAddFloat(db, "maxVel", EntFieldOffset(&CameraTrack::mMaxVel), 500.0f, 0.0f, 1500.0f, kFlags);
    VarDbAddFloat(db, "trackSpeed", EntFieldOffset(&CameraTrack::mTrackSpeed), 2.0f, 0.0f, 50.0f, kFlags);
    VarDbAddInt(db, "numKeys", EntFieldOffset(&CameraTrack::mNumKeys), 0, 0, 0, kFlags);
    VarDbAddInt(db, "mode", EntFieldOffset(&CameraTrack::mMode), 0, 1, 0, kFlags);
}

CameraTrack* CameraTrack::FromNode(Ent* e)
{
    // The proc comparison is the type check that makes the cast below valid, since an Ent carries
    // its object as an untyped pointer.
    if (!e || e->dead || e->proc != &CameraTrack::Proc)
        return nullptr;
    return static_cast<CameraTrack*>(e->object);
}

// The track keeps ownership: the returned path is deleted by the next LoadProperties or by
// Destroy, so a caller should ask again and not store it.
KeyPath* CameraTrack::FindPath(Ent* source)
{
    CameraTrack* track = FromNode(source);
    return track ? track->mPath : nullptr;
}

CameraTrack::~CameraTrack()
{
    delete mPath;
}

int CameraTrack::OnCreate(Ent*)
{
    mTrackSpeed = 0.1f;
    mAccel = 80.0f;
    mMaxVel = 500.0f;
    mDeadSpeed = kCameraTrackDeadSpeed;
    return 0;
}

int CameraTrack::Start()
{
    Ent3Base::Start();
    // A key held during a restart would otherwise go on pushing the probe.
    std::fill(std::begin(mMoves), std::end(mMoves), 0);
    mYaw = mPitch = 0;
    mWorldVelocity = mLocalVelocity = mAxisInput = {0, 0, 0};
    Mat4InitIdentity(&mMatrix);
    return 1;
}

int CameraTrack::Destroy()
{
    delete mPath;
    // The destructor deletes mPath as well, so it must be null after this.
    mPath = nullptr;
    return Ent3Base::Destroy();
}

int CameraTrack::LoadProperties(const char* path, EntLoadInfo* info)
{
    char section[kEntNameSize];
    // The name is itself a loaded property, so the section is copied before VarDbLoad can change
    // mName; the keys must come from the same section.
    memcpy(section, mName, sizeof section);
    // With a path, 0 means that this call loaded the text and must unload it below. Without one,
    // the text already in memory is read and left there.
    int loaded = path ? SlTextLoad(path) : 1;
    VarDbLoad(mProperties, nullptr, section, this);
    VarDbHoldToRanges(mProperties, this, section);
    SlTextSetSection(section);
    // Has to follow the property load, which supplies mNumKeys and mMode, and the section choice,
    // which the key reads depend on.
    ReadKeys();
    if (loaded == 0)
        SlTextUnload();
    if (info)
        info->status = 0;
    return 1;
}

void CameraTrack::ReadKeys()
{
    delete mPath;
    mPath = new (std::nothrow) KeyPath();
    if (!mPath)
        return;
    mPath->mMode = mMode;
    if (mNumKeys > kCameraTrackMaxKeys)
    {
        // Logged before the cut so that the message shows the number from the file.
        SlLog(SL_LOG_GENERAL, "CameraTrack %s: numKeys %i cut to %i\n", mName, mNumKeys, kCameraTrackMaxKeys);
        mNumKeys = kCameraTrackMaxKeys;
    }
    for (int i = 0; i < mNumKeys; ++i)
    {
        PathKey* key = new (std::nothrow) PathKey{{0, 0, 0}, 0.0f, nullptr};
        // Out of memory ends the reading, and the path keeps the keys inserted so far.
        if (!key)
            return;
        char name[32];
        // Key 7 is read from "key007.time" and "key007.pos.x"; three digits are a minimum, so key
        // 1000 becomes "key1000.time".
        snprintf(name, sizeof name, "key%03i.time", i);
        SlTextGetFloat(&key->time, name, 0.0f);
        snprintf(name, sizeof name, "key%03i.pos.x", i);
        SlTextGetFloat(&key->position.x, name, 0.0f);
        snprintf(name, sizeof name, "key%03i.pos.y", i);
        SlTextGetFloat(&key->position.y, name, 0.0f);
        snprintf(name, sizeof name, "key%03i.pos.z", i);
        SlTextGetFloat(&key->position.z, name, 0.0f);
        mPath->InsertKey(key);
    }
}

int CameraTrack::OnInput(SlInputEvent* ev)
{
    if (!ev)
        return 0;
    if (ev->type == kMouseMoveEvent)
    {
        mYaw += kCameraTrackMouseTurn * (float)ev->a;
        // Pitch may pass its limit here, as Update clamps it before use. A mouse move of 100 turns
        // the view by 0.3 radians.
        mPitch += kCameraTrackMouseTurn * (float)ev->b;
        return 1;
    }
    for (const MoveCode& code : kMoveCodes)
    {
        // Each press code is followed by its release code, so the comparison below stores 1 for a
        // press and 0 for a release.
        if (ev->type == code.press || ev->type == code.press + 1)
        {
            mMoves[code.move] = ev->type == code.press;
            return 1;
        }
    }
    return 0;
}

// With input the speed changes by dt * accel: 1.6 a step at dt 0.02 and accel 80. Without input it
// brakes four times as hard, by 6.4, so 10 falls to 3.6 and then to 0, because a result beyond the
// dead speed is cut and cannot swing into reverse.
float CameraTrack::StepVelocity(float v, int input, float dt, float accel, float maxVel)
{
    if (input != 0)
        return std::clamp(v + dt * accel * (float)input, -maxVel, maxVel);
    float brake = kCameraTrackBrakeFactor * dt * accel;
    if (v > kCameraTrackDeadSpeed)
    {
        v -= brake;
        return v < kCameraTrackDeadSpeed ? 0.0f : v;
    }
    if (v < -kCameraTrackDeadSpeed)
    {
        v += brake;
        return v > -kCameraTrackDeadSpeed ? 0.0f : v;
    }
    return 0.0f;
}

int CameraTrack::Update(float dt, int)
{
    // The limit of about 85 degrees keeps the view short of straight up or down.
    mPitch = std::clamp(mPitch, -kCameraTrackPitchLimit, kCameraTrackPitchLimit);
    mAxisInput.x = AxisOf(mMoves, CAMERA_TRACK_RIGHT, CAMERA_TRACK_LEFT);
    mAxisInput.y = AxisOf(mMoves, CAMERA_TRACK_UP, CAMERA_TRACK_DOWN);
    mAxisInput.z = AxisOf(mMoves, CAMERA_TRACK_FORWARD, CAMERA_TRACK_BACK);
    Mat4InitIdentity(&mMatrix);
    // Pitch goes in before yaw, so the probe tilts about its own side axis and turns about the
    // upright one without rolling.
    Mat4RotateX(&mMatrix, mPitch);
    Mat4RotateY(&mMatrix, mYaw);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Steps through x, y and z by pointer, which needs the three floats of Vec3 to stay
        // adjacent and in this order.
        float* v = &mLocalVelocity.x + axis;
        *v = StepVelocity(*v, (int)(&mAxisInput.x)[axis], dt, mAccel, mMaxVel);
    }
    // Speed is kept in the probe's own axes, so turning swings the motion round with the view at
    // once.
    Mat4TransformVector(&mLocalVelocity, &mMatrix, &mWorldVelocity);
    mPos.x += dt * mWorldVelocity.x;
    mPos.y += dt * mWorldVelocity.y;
    mPos.z += dt * mWorldVelocity.z;
    mOrientation = mMatrix;
    return 1;
}

int CameraTrack::GetOrientation(void* p)
{
    if (p)
        *static_cast<Mat4*>(p) = mOrientation;
    return 1;
}

int CameraTrack::DebugRender()
{
    if (!EntMarkersShown(GetClassFlags()) || !mPath)
        return 1;
    D3dSetAlphaBlendEnable(1);
    for (PathKey* key = mPath->mHead; key; key = key->next)
    {
        Mat4 sphere;
        Mat4InitTranslation(&sphere, key->position.x, key->position.y, key->position.z);
        // Overwriting the diagonal scales the sphere, which works only because this matrix holds
        // no rotation.
        for (int axis = 0; axis < 3; ++axis)
            sphere.m[axis][axis] = kCameraTrackKeyRadius;
        EntDebugStates(&sphere, kCameraTrackKeyColor);
        I3dDrawSphere();
    }
    float end = mPath->GetEndTime();
    // A path without duration stops here before the buffer is locked.
    if (end <= 0.0f || D3dDynamicVbLock(kCameraTrackRibbonSteps) != 0)
        return 1;
    // One strip of kCameraTrackRibbonSteps points along the path, every other one raised.
    for (int i = 0; i < kCameraTrackRibbonSteps; ++i)
    {
        Vec3 p;
        // The last sample falls one step short of the end: for a path of 15 it is taken at 15 *
        // 149 / 150 = 14.9.
        mPath->GetPosition(end * (float)i / kCameraTrackRibbonSteps, &p);
        D3dVertexPos(p.x, p.y + ((i & 1) ? kCameraTrackRibbonHeight : 0.0f), p.z);
        D3dVertexColor(kCameraTrackRibbonColor);
        D3dVertexNext();
    }
    if (D3dDynamicVbUnlock() != 0 || D3dDynamicVbBind() != 0)
        return 1;
    EntDebugStates(nullptr, kCameraTrackRibbonColor);
    // The band is seen from both sides. A strip of 150 points makes 148 triangles.
    D3dSetCullMode(D3DCULL_NONE);
    D3dDrawPrimitive(D3DPT_TRIANGLESTRIP, kCameraTrackRibbonSteps - 2);
    return 1;
}
