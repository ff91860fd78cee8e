/*
 * Flies a free camera and supplies its view. Input events set held flags in mMove; Update eases
 * them through spring smoothers, adds the pad's input and moves mPos along the orientation built
 * from mPitch and mYaw. While a shadow bake runs, GetView answers with the bake's probe view
 * instead, and RenderOverlay reads the resulting pixel back. Update steers either way, so the
 * flight goes on behind the bake.
 */
#include "Observer2.h"

#include "DInput.h"
#include "EntQuery.h"
#include "GameFunction.h"
#include "I3dMath.h"
#include "RadialEfx.h"
#include "SlController.h"
#include "SlInput.h"
#include "SlRand.h"

#include <cmath>
#include <initializer_list>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kCreatedTrackSpeed = 0.1f;
constexpr float kCreatedAccel = 80.0f;
constexpr float kCreatedMaxVel = 250.0f;
const Vec3 kGunOffset = {0.6f, -0.4f, 0.0f};

enum Move
{
    MOVE_FORWARD,
    MOVE_BACK,
    MOVE_RIGHT,
    MOVE_LEFT,
    MOVE_DOWN,
    MOVE_UP
};

float SignedSquare(float v)
{
    return v * std::fabs(v);
}

// +1 when only plus is held, -1 when only minus is, else 0.
float Axis(int plus, int minus)
{
    return (float)((plus ? 1 : 0) - (minus ? 1 : 0));
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void Orientation(Mat4* m, float pitch, float yaw)
{
    Mat4InitIdentity(m);
    Mat4RotateX(m, pitch);
    Mat4RotateY(m, yaw);
}

// Puts the eye into the translation row, then inverts camera-to-world into a view matrix.
// Mat4InverseRigid presumes rotation plus translation, so the orientation must carry no scale.
void ViewAt(View* view, const Mat4* orientation, const Vec3& eye, float fov)
{
    Mat4 world = *orientation;
    world.m[3][0] = eye.x;
    world.m[3][1] = eye.y;
    world.m[3][2] = eye.z;
    Mat4InverseRigid(&world, &view->view);
    view->perspective = 1;
    view->fov = fov;
    view->position = eye;
}
} // namespace

void Observer2::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Observer2::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&Observer2::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Observer2::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Observer2::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "accel", EntFieldOffset(&Observer2::mAccel), 80.0f, 0.0f, 200.0f, kFlags);
    VarDbAddFloat(db, "maxVel", EntFieldOffset(&Observer2::mMaxVel), 500.0f, 0.0f, 1500.0f, kFlags);
    VarDbAddFloat(db, "trackSpeed", EntFieldOffset(&Observer2::mTrackSpeed), 2.0f, 0.0f, 50.0f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&Observer2::mPitch), 0.0f, 0.0f, 3.14159f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&Observer2::mYaw), 0.0f, 0.0f, 3.14159f, kFlags);
}

int Observer2::OnCreate(Ent*)
{
    mTrackSpeed = kCreatedTrackSpeed;
    mAccel = kCreatedAccel;
    mMaxVel = kCreatedMaxVel;
    mPad = -1;
    mFireAccumulator = 0;
    mFireInterval = kObserverFireInterval;
    Mat4InitIdentity(&mOrientation);
    return 0;
}

int Observer2::Start()
{
    Ent3Base::Start();
    for (SpringSmoother* s : {&mStrafe, &mVertical, &mForward})
    {
        s->Reset(0.0f);
        s->SetSmoothTime(kObserverHeldSmooth);
    }
    mYaw = mPitch = 0;
    mFov = kObserverStartFov;
    for (int32_t& move : mMove)
        move = 0;
    mPad = -1;
    mVelocity = {0, 0, 0};
    Mat4InitIdentity(&mMatrix);
    Mat4InitIdentity(&mOrientation);
    return UpdateTransform();
}

// Strafe and forward take the long smoothing time, 2.0, while a direction is held and the short
// one, 0.2, once released, so the camera gathers speed slowly and stops quickly. Opposite keys
// cancel to 0 and count as released. The vertical spring keeps the time Start gave it.
void Observer2::SteerSmoothers()
{
    float strafe = Axis(mMove[MOVE_RIGHT], mMove[MOVE_LEFT]);
    mStrafe.SetTarget(strafe);
    mStrafe.SetSmoothTime(strafe != 0 ? kObserverHeldSmooth : kObserverReleasedSmooth);
    float forward = Axis(mMove[MOVE_FORWARD], mMove[MOVE_BACK]);
    mForward.SetTarget(forward);
    mForward.SetSmoothTime(forward != 0 ? kObserverHeldSmooth : kObserverReleasedSmooth);
    mVertical.SetTarget(Axis(mMove[MOVE_UP], mMove[MOVE_DOWN]));
}

// One stick turns mYaw and mPitch directly, at I3D_PI radians a second when full; the rest is
// returned for Fly and Update. Without a pad the result is all zeros, leaving movement to the
// keyboard.
Observer2::PadInput Observer2::ReadPad(float dt)
{
    PadInput in = {0, 0, 0, 0};
    if (mPad < 0)
        return in;
    const SlController* pad = SlControllerGet(mPad);
    mYaw += dt * I3D_PI * SignedSquare(pad->leftX);
    mPitch += dt * I3D_PI * SignedSquare(pad->leftY);
    in.side = SignedSquare(pad->rightX);
    in.vertical = SignedSquare(pad->rightY);
    in.forward = pad->rightTrigger * pad->rightTrigger - pad->leftTrigger * pad->leftTrigger;
    if (pad->bits & SL_PAD_LEFT_SHOULDER)
        in.fovSpeed += 1.0f;
    if (pad->bits & SL_PAD_RIGHT_SHOULDER)
        in.fovSpeed -= 1.0f;
    return in;
}

void Observer2::Fly(float dt, const PadInput& pad)
{
    // The limit lies just short of a quarter turn, so the view cannot tip over through the
    // vertical. Mouse and pad change mPitch unchecked and rely on this clamp.
    mPitch = Clamp(mPitch, -kObserverPitchLimit, kObserverPitchLimit);
    Orientation(&mOrientation, mPitch, mYaw);
    const Vec3 local = {(pad.side + mStrafe.GetValue()) * kObserverSideSpeed,
                        (pad.vertical + mVertical.GetValue()) * kObserverVerticalSpeed,
                        (pad.forward + mForward.GetValue()) * kObserverForwardSpeed};
    Mat4TransformVector(&local, &mOrientation, &mVelocity);
    mPos.x += dt * mVelocity.x;
    mPos.y += dt * mVelocity.y;
    mPos.z += dt * mVelocity.z;
    mMatrix = mOrientation;
}

int Observer2::Update(float dt, int)
{
    // The springs advance towards the targets of the previous step before SteerSmoothers sets new
    // ones, so a key press starts to move the camera one Update later.
    mStrafe.Update(dt);
    mVertical.Update(dt);
    mForward.Update(dt);
    SteerSmoothers();
    PadInput pad = ReadPad(dt);
    Fly(dt, pad);
    UpdateTransform();
    mBake.Advance();
    mFov = Clamp(mFov + dt * pad.fovSpeed * kObserverFovRate, kObserverFovMin, kObserverFovMax);
    return 1;
}

int Observer2::UpdateTransform()
{
    // Both boxes hold three minimums, then three maximums, and mPos is read as an array of three
    // floats. The box is shifted by the position but not rotated.
    for (int i = 0; i < 3; ++i)
    {
        mWorldBox[i] = (&mPos.x)[i] + mLocalBox[i];
        mWorldBox[i + 3] = (&mPos.x)[i] + mLocalBox[i + 3];
    }
    return 1;
}

float Observer2::Speed() const
{
    return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
}

// The bake's frame is read before it is shown: after the present the back buffer holds nothing defined.
int Observer2::RenderOverlay()
{
    if (mBake.IsRunning() && mActiveView)
        mBake.ReadCentrePixel();
    return 1;
}

void Observer2::ToggleBake()
{
    if (mBake.IsRunning())
    {
        mBake.Finish();
        return;
    }
    mBake.Start(kObserverBakeSize, kObserverBakeSize, kObserverBakeTexel, kObserverBakeFirstRow, kShadowDark);
}

// A release code is taken to be the press code plus one, so each table row serves both: GFN_JUMP
// sets the MOVE_UP flag and GFN_JUMP + 1 clears it. Returns 1 when the code was handled, else 0.
int Observer2::OnGameFunction(int type)
{
    struct Binding
    {
        int press;
        int move;
    };
    static const Binding kBindings[] = {{GFN_THRT_UP, MOVE_FORWARD},  {GFN_THRT_DN, MOVE_BACK},
                                        {GFN_STRAFE_LEFT, MOVE_LEFT}, {GFN_STRAFE_RIGHT, MOVE_RIGHT},
                                        {GFN_CROUCH, MOVE_DOWN},      {GFN_JUMP, MOVE_UP}};
    for (const Binding& b : kBindings)
    {
        if (type != b.press && type != b.press + 1)
            continue;
        mMove[b.move] = type == b.press ? 1 : 0;
        if (type == GFN_JUMP)
            RadialEfxCreate(mNode ? mNode->parent : nullptr, &mPos, kObserverPulse);
        return 1;
    }
    return 0;
}

int Observer2::OnInput(SlInputEvent* ev)
{
    if (!ev)
        return 1;
    if (ev->type == SL_KEYDOWN && ev->a == DIK_O)
        ToggleBake();
    else if (ev->type == SL_MOUSEMOVE)
    {
        // Mouse movement is a distance, not a rate, so dt plays no part: a movement of 100 turns
        // the view 0.3 radians.
        mYaw += kObserverMouseTurn * (float)ev->a;
        mPitch += kObserverMouseTurn * (float)ev->b;
    }
    else
        OnGameFunction(ev->type);
    return 1;
}

// Looks along the fixed bake angles from the eye the bake asks for, so steering does not disturb
// the probe; only the field of view is shared with the flight camera.
void Observer2::ProbeView(View* view) const
{
    Mat4 orientation;
    Orientation(&orientation, kObserverBakeAngle, kObserverBakeAngle);
    ViewAt(view, &orientation, mBake.Eye(), mFov);
}

int Observer2::GetView(View* view)
{
    if (!view)
        return 0;
    if (mBake.IsRunning())
        ProbeView(view);
    else
        ViewAt(view, &mOrientation, mPos, mFov);
    return 1;
}

int Observer2::GetOrientation(void* p)
{
    if (!p)
        return 0;
    *static_cast<Mat4*>(p) = mOrientation;
    return 1;
}

int Observer2::GetCameraOffset(void* p)
{
    if (!p)
        return 0;
    *static_cast<Vec3*>(p) = mVelocity;
    return 1;
}

int Observer2::GetCameraFactor(void* p)
{
    if (!p)
        return 0;
    *static_cast<float*>(p) = 0.0f;
    return 1;
}

void Observer2::SetPitch(void* p)
{
    mPitch = EntArgToFloat(p);
}

float Observer2::GetPitch()
{
    return mPitch;
}

void Observer2::SetYaw(void* p)
{
    mYaw = EntArgToFloat(p);
}

float Observer2::GetYaw()
{
    return mYaw;
}

// An index out of range is stored as -1, which ReadPad and Fire take as no pad, so they skip
// SlControllerGet.
void Observer2::SetController(int controller)
{
    mPad = controller >= 0 && controller < SL_PAD_COUNT ? controller : -1;
}

void Observer2::Fire(float dt)
{
    if (mPad < 0 || !(SlControllerGet(mPad)->bits & SL_PAD_LEFT_SHOULDER))
        return;
    mFireAccumulator += dt;
    Vec3 gun;
    Mat4 world = mMatrix;
    world.m[3][0] = mPos.x;
    world.m[3][1] = mPos.y;
    world.m[3][2] = mPos.z;
    Mat4TransformPoint(&kGunOffset, &world, &gun);
    // Time beyond whole intervals is carried over, so the rate does not depend on frame length: at
    // 1/60, a step of 0.04 s fires two bullets and leaves about 0.0067 s. The interval must be
    // above zero for the loop to end.
    while (mFireAccumulator >= mFireInterval)
    {
        mFireAccumulator -= mFireInterval;
        Ent* e = EntCreate("Bullet1", mNode, 0, nullptr, nullptr);
        if (!e || !e->object)
            return;
        float spread = SlRandFloat(kObserverFireSpread);
        float around = SlRandFloat(2.0f * I3D_PI);
        // A direction of length 1, tilted from the forward axis by spread and turned about that
        // axis by around.
        const Vec3 local = {std::sin(spread) * std::cos(around), std::sin(spread) * std::sin(around),
                            std::cos(spread)};
        Vec3 direction;
        Mat4TransformVector(&local, &mOrientation, &direction);
        Obj3Base* bullet = static_cast<Obj3Base*>(e->object);
        bullet->SetPos(&gun);
        bullet->SetVelocity(&direction);
    }
}

int Observer2::Destroy()
{
    mBake.Finish();
    return Ent3Base::Destroy();
}
