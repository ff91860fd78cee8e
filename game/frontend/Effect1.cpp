/*
 * Sets a perspective camera for what is drawn after it, drifting on two slow sine waves and
 * sliding along a spring. Start puts the spring at a random distant offset and aims it home;
 * Shutdown aims it at another such offset and clears mPersistent. Update advances the clock and
 * the springs in both phases, and Render builds the view from their current values. Destruction
 * happens in a later Update, so updates must go on after Shutdown.
 */
#include "Effect1.h"

#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Mat4.h"
#include "Mat4View.h"
#include "SlRand.h"
#include "VarDb.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318531f;
constexpr float kSway = 0.05f;
constexpr float kAwayX = 10.0f;
constexpr float kAwayY = 7.0f;
constexpr float kAwayZ = 15.0f;
constexpr float kHomeZ = 1.5f;
constexpr float kFieldOfView = 1.0471799f;
constexpr float kNear = 0.1f;
constexpr float kFar = 1000.0f;
constexpr int kFlags = 3;
} // namespace

void Effect1::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Effect1::mName), kEntNameSize, "Unnamed", kFlags);
    VarDbAddFloat(db, "yawRate", EntFieldOffset(&Effect1::yawRate), kEffectRate, 0, 4, kFlags);
    VarDbAddFloat(db, "pitchRate", EntFieldOffset(&Effect1::pitchRate), kEffectRate, 0, 4, kFlags);
}

Effect1::Effect1()
{
    Obj3Base::SetName("Ctl3Effect");
}

void Effect1::AimOffScreen()
{
    Vec3 away = {SlRandFloatRange(-kAwayX, kAwayX), SlRandFloatRange(-kAwayY, kAwayY), kAwayZ};
    mSpring.SetTarget(&away);
}

int Effect1::Start()
{
    mPersistent = 1;
    mTime = 0.0f;
    Vec3 home = {0.0f, 0.0f, kHomeZ};
    Vec3 away = {SlRandFloatRange(-kAwayX, kAwayX), SlRandFloatRange(-kAwayY, kAwayY), kAwayZ};
    mSpring.SetTarget(&home);
    mSpring.SetValue(&away);
    mSpring.SetSmoothTime(kEffectSmoothTime);
    mFadeSpring.Reset(0.0f);
    mFadeSpring.SetTarget(1.0f);
    mFadeSpring.SetSmoothTime(kEffectSmoothTime);
    // Overwrites both rates, so values set before Start do not last.
    yawRate = pitchRate = kEffectRate;
    return 0;
}

int Effect1::Shutdown()
{
    AimOffScreen();
    mFadeSpring.SetTarget(0.0f);
    mPersistent = 0;
    return 0;
}

int Effect1::Update(float dt, int)
{
    mTime += dt;
    mSpring.Update(dt);
    mFadeSpring.Update(dt);
    if (mPersistent)
        return 1;
    const Vec3* v = mSpring.GetValue();
    const Vec3* t = mSpring.GetTarget();
    // Tested per axis: 0.0005 short on x but 0.002 short on z still counts as flying.
    if (fabsf(v->x - t->x) < kEffectArrived && fabsf(v->y - t->y) < kEffectArrived &&
        fabsf(v->z - t->z) < kEffectArrived)
    {
        Destroy();
        return 0;
    }
    return 1;
}

int Effect1::Render()
{
    Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    D3dSetWorldMatrix(&identity);
    Mat4 view = identity, projection;
    // With equal rates both angles would peak together and sway along one diagonal; the phase of 1
    // keeps them apart. A rate of 0.1 gives one cycle per 10 units of mTime.
    Mat4RotateX(&view, kSway * sinf(kTwoPi * pitchRate * mTime + 1.0f));
    Mat4RotateY(&view, kSway * sinf(kTwoPi * yawRate * mTime));
    const Vec3* offset = mSpring.GetValue();
    // Added after the rotations, so the sway does not turn the offset.
    view.m[3][0] += offset->x;
    view.m[3][1] += offset->y;
    view.m[3][2] += offset->z;
    D3dSetViewMatrix(&view);
    // Height over width, 0.75 at 640 by 480; a width of zero gives 1 instead of a division by
    // zero.
    float ratio = D3dViewport.Width > 0 ? (float)D3dViewport.Height / (float)D3dViewport.Width : 1.0f;
    D3dSetProjMatrix(Mat4Perspective(&projection, kFieldOfView, ratio, kNear, kFar));
    return 1;
}
