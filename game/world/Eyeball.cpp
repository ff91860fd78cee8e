/*
 * Implements a flying camera behind a message procedure. Proc handles class-wide messages and
 * creation itself, then passes the rest to Answer, which falls through to AnswerState for plain
 * reads and writes. Input records key states and accumulates mouse angles; Step later turns those
 * into an orientation, a velocity and a position, and rebuilds mWorld. The property table
 * gProperties is shared by the whole class and must exist before an object loads, saves or hands
 * it out.
 */
#include "Eyeball.h"

#include "D3dTransform.h"
#include "D3dViewport.h"
#include "DInput.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntQuery.h"
#include "GameFunction.h"
#include "I3dFont.h"
#include "SlInput.h"
#include "VarDb.h"

#include <cstring>
#include <new>

namespace
{
constexpr int kFlags = 3;
constexpr int kPropertyCount = 6;
constexpr char kDefaultName[] = "!";
VarDb* gProperties;

enum Move
{
    MOVE_FORWARD,
    MOVE_BACK,
    MOVE_RIGHT,
    MOVE_LEFT
};

// Opposite keys held together cancel to 0 instead of letting one win.
float Axis(int plus, int minus)
{
    if (plus && !minus)
        return 1.0f;
    return minus && !plus ? -1.0f : 0.0f;
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Eyeball::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&Eyeball::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Eyeball::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Eyeball::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "thrustVel", EntFieldOffset(&Eyeball::mThrustVel), kEyeballCreatedSpeed, 0.0f, 1000.0f,
                  kFlags);
    VarDbAddFloat(db, "strafeVel", EntFieldOffset(&Eyeball::mStrafeVel), kEyeballCreatedSpeed, 0.0f, 1000.0f,
                  kFlags);
}
} // namespace

int Eyeball::Register(const char* dataFolder)
{
    return EntCreateClass(&Eyeball::Proc, dataFolder, 0);
}

int Eyeball::ClassInit()
{
    // A repeated ClsInit frees the former table first, so it is not leaked.
    VarDbFree(gProperties);
    gProperties = VarDbCreate(kPropertyCount);
    if (!gProperties)
        return -1;
    DeclareProperties(gProperties);
    return 0;
}

int Eyeball::Create(Ent* node)
{
    if (!node)
        return -1;
    Eyeball* eye = new (std::nothrow) Eyeball();
    if (!eye)
        return -1;
    // GetMatrix and GetOrientation can be asked before the first Step builds the matrices, so both
    // start as identity.
    Mat4InitIdentity(&eye->mWorld);
    Mat4InitIdentity(&eye->mOrientation);
    eye->mNode = node;
    node->object = eye;
    return 0;
}

int Eyeball::Proc(Ent* node, unsigned msg, intptr_t, void* p, void* q)
{
    switch (msg)
    {
    // These cases come before the object check because a class message needs no object and Create
    // is what makes it.
    case EntMsg::ClsInit:
        return ClassInit();
    case EntMsg::ClsShutdown:
        VarDbFree(gProperties);
        gProperties = nullptr;
        return 0;
    case EntMsg::GetClassName:
        if (p)
            memcpy(p, kClassName, sizeof kClassName);
        return 0;
    case EntMsg::Create:
        return Create(node);
    }
    if (!node || !node->object)
        return 0;
    return static_cast<Eyeball*>(static_cast<Obj3Base*>(node->object))->Answer(msg, p, q);
}

int Eyeball::Answer(unsigned msg, void* p, void* q)
{
    switch (msg)
    {
    case EntMsg::Shutdown:
    case EntMsg::Destroy:
        return Destroy();
    case EntMsg::Update:
        Step(EntArgToFloat(p));
        return 1;
    case EntMsg::OnInput:
        Input(static_cast<const SlInputEvent*>(p));
        return 1;
    case EntMsg::RenderOverlay:
        DrawOverlay();
        return 1;
    case EntMsg::GetPropertyTable:
        if (p)
            *static_cast<VarDb**>(p) = gProperties;
        if (q)
            *static_cast<void**>(q) = this;
        return 1;
    case EntMsg::SaveProperties:
        VarDbSave(gProperties, static_cast<const char*>(p), mName, this);
        return 1;
    case EntMsg::LoadProperties:
    {
        char section[kEntNameSize];
        // The name is itself a property, so loading may overwrite mName; the copy keeps the
        // section name steady through the load and the range check.
        memcpy(section, mName, sizeof section);
        VarDbLoad(gProperties, static_cast<const char*>(p), section, this);
        VarDbHoldToRanges(gProperties, this, section);
        if (q)
            static_cast<EntLoadInfo*>(q)->status = 0;
        return 1;
    }
    }
    return AnswerState(msg, p);
}

int Eyeball::AnswerState(unsigned msg, void* p)
{
    switch (msg)
    {
    case EntMsg::SetPos:
        // This changes mPos alone; the translation in mWorld follows at the next Step.
        SetPos(static_cast<const Vec3*>(p));
        return 1;
    case EntMsg::GetPos:
        GetPos(static_cast<Vec3*>(p));
        return 1;
    case EntMsg::SetMatrix:
        // The next Step rebuilds mWorld from the angles and mPos, so a matrix set here lasts until
        // then.
        if (p)
            mWorld = *static_cast<const Mat4*>(p);
        return 1;
    case EntMsg::GetMatrix:
        if (p)
            *static_cast<Mat4*>(p) = mWorld;
        return 1;
    case EntMsg::Reserved63:
        mText = EntArgToInt(p);
        return 1;
    case EntMsg::Reserved64:
        if (p)
            *static_cast<int*>(p) = mText;
        return 1;
    case EntMsg::GetHeading:
        if (p)
            *static_cast<float*>(p) = mYaw;
        return 1;
    case EntMsg::GetOrientation:
        if (p)
            *static_cast<Mat4*>(p) = mOrientation;
        return 1;
    case EntMsg::SetName:
        SetName(static_cast<const char*>(p));
        return 1;
    case EntMsg::GetName:
        return p ? GetName(*static_cast<char(*)[kEntNameSize]>(p)) : 0;
    }
    return 0;
}

void Eyeball::Input(const SlInputEvent* ev)
{
    if (!ev)
        return;
    if (ev->type == SL_MOUSEMOVE)
    {
        // A motion of 100 counts turns by 0.3 radians. Pitch may pass its limit here, as Step
        // clamps it before use.
        mYaw += kEyeballMouseTurn * (float)ev->a;
        mPitch += kEyeballMouseTurn * (float)ev->b;
        return;
    }
    // The order matches the Move enum, since i indexes mMove too. A release event is the press
    // code plus 1, and clears the flag.
    static const int kPresses[4] = {GFN_THRT_UP, GFN_THRT_DN, GFN_STRAFE_RIGHT, GFN_STRAFE_LEFT};
    for (int i = 0; i < 4; ++i)
        if (ev->type == kPresses[i] || ev->type == kPresses[i] + 1)
            mMove[i] = ev->type == kPresses[i] ? 1 : 0;
}

int Eyeball::OnInput(SlInputEvent* ev)
{
    Input(ev);
    return 1;
}

void Eyeball::SetPos(const Vec3* pos)
{
    if (pos)
        mPos = *pos;
}

void Eyeball::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPos;
}

// The modifiers do not multiply: the first one held in this order wins, so Shift with Alt gives
// 10, not 100 or 1000.
float Eyeball::Boost()
{
    if (SlKeyDown(DIK_LSHIFT))
        return kEyeballShiftBoost;
    if (SlKeyDown(DIK_LCONTROL))
        return kEyeballCtrlBoost;
    return SlKeyDown(DIK_LMENU) ? kEyeballAltBoost : 1.0f;
}

void Eyeball::Step(float dt)
{
    // The limit is about 85 degrees, which keeps the view short of straight up or down.
    mPitch = Clamp(mPitch, -kEyeballPitchLimit, kEyeballPitchLimit);
    mStrafeInput = Axis(mMove[MOVE_RIGHT], mMove[MOVE_LEFT]);
    mForwardInput = Axis(mMove[MOVE_FORWARD], mMove[MOVE_BACK]);
    Mat4 orientation;
    Mat4InitIdentity(&orientation);
    Mat4RotateX(&orientation, mPitch);
    Mat4RotateY(&orientation, mYaw);
    float boost = Boost();
    // Forward at speed 50 with Shift held gives 10 * 50 = 500 units a second along local z. The
    // two axes are not normalised, so forward and strafe together at 50 move at about 70.7.
    const Vec3 local = {boost * mStrafeVel * mStrafeInput, 0.0f, boost * mThrustVel * mForwardInput};
    Mat4TransformVector(&local, &orientation, &mVelocity);
    mPos.x += dt * mVelocity.x;
    mPos.y += dt * mVelocity.y;
    mPos.z += dt * mVelocity.z;
    mOrientation = orientation;
    // mWorld gets the position in its fourth row, while mOrientation stays a pure rotation.
    mWorld = orientation;
    mWorld.m[3][0] = mPos.x;
    mWorld.m[3][1] = mPos.y;
    mWorld.m[3][2] = mPos.z;
}

void Eyeball::DrawOverlay() const
{
    if (!mText)
        return;
    // View and projection are saved because the text needs its own, and both are put back after
    // the draw; the world matrix is left at identity.
    Mat4 view, projection, overlay;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&projection);
    D3dSetWorldMatrix(&kMat4Identity);
    D3dSetViewMatrix(&kMat4Identity);
    D3dSetProjMatrix(Mat4OrthoAspect(&overlay));
    I3dFontSetSlant(0.0f);
    I3dFontSetAspect(1.0f);
    I3dFontSetHeight(kEyeballTextHeight);
    I3dFontSetAlign(1);
    I3dFontSetShadow(0);
    I3dFontSetColor(kEyeballTextColor);
    // The overlay projection has y up: the top of the screen is 1.
    I3dFontDraw(D3dAspect * 0.5f, 1.0f - kEyeballTextTop, kEyeballText);
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&projection);
}
