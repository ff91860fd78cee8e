/*
 * Flies a projectile through three stages: dark flight until the fuse runs out, burning with high
 * drag and a billboard, then removal. Start turns the launch vector into a one-time force and
 * creates a particle spray as a separate entity under the tree's root. Update counts the fuse and
 * moves the flare, with the spray following; PostUpdate then tests the path from mLastPos to mPos
 * against the tree and the end point against the terrain. The texture is shared by the class and
 * lives from ClsInit to ClsShutdown.
 */
#include "Flare.h"

#include "D3d8.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "EntWalk.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "ParticleSpray.h"
#include "SlRand.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr int kAlphaRef = 2;
constexpr float kHalfSizeMin = 10.0f;
constexpr float kHalfSizeMax = 15.0f;
constexpr char kFlareTexture[] = "SignalFlareFlare";
constexpr char kTwinkleTexture[] = "ParticleTwinkle";

int gTexture = -1;
int gTwinkleCount = 0;

void SetupTwinkle(ParticleSpray* s)
{
    s->mMaxParticles = 120;
    s->mPitch = s->mYaw = 0.0f;
    s->mRate = 80.0f;
    s->mTheta = 1.0f;
    s->mLifeSpan = 0.0f;
    Vec3Set(&s->mGravity, 0.0f, -2.0f, 0.0f);
    snprintf(s->mTextureFile, sizeof(s->mTextureFile), "%s", kTwinkleTexture);
    s->mLifeMin = 1.0f;
    s->mLifeMax = 1.5f;
    s->mSizeInitial = 0.1f;
    s->mSizeFinal = 0.4f;
    s->mSizeVar = 0.5f;
    s->mSpeedMin = 0.2f;
    s->mSpeedMax = 0.4f;
    s->mColorInitial = {1.0f, 1.0f, 1.0f, 1.0f};
    s->mColorFinal = {1.0f, 1.0f, 1.0f, 0.0f};
    s->mColorVar = {0.0f, 0.0f, 0.0f, 0.0f};
    s->mDestBlend = 1;
    s->mRadius = 0.0f;
}
} // namespace

void Flare::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Flare::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&Flare::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Flare::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Flare::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
}

int Flare::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    I3dTexRelease(gTexture);
    DataPath path = DataFolder();
    path.SetFile(kFlareTexture);
    gTexture = I3dTexLoad(path.Path(), nullptr, 1);
    return 0;
}

void Flare::ClsShutdown()
{
    if (gTexture >= 0)
        I3dTexRelease(gTexture);
    gTexture = -1;
    EntClassOf::ClsShutdown();
}

void Flare::SetPos(const Vec3* pos)
{
    if (!pos)
        return;
    // Moving both ends means a flare placed between Update and PostUpdate tests a zero-length
    // segment instead of the whole jump.
    mPos = *pos;
    mLastPos = *pos;
}

void Flare::SetVelocity(const Vec3* v)
{
    // The vector is kept as the launch direction and strength and is read by Start, so it has to
    // be set before that; mVelocity is not touched.
    if (v)
        mLaunch = *v;
}

void Flare::GetVelocity(Vec3* v)
{
    if (v)
        *v = mLaunch;
}

int Flare::Collide(EntQuery*)
{
    // Queries pass through a flare, its own path test included.
    return 0;
}

int Flare::Start()
{
    Ent3Base::Start();
    StartTwinkle();
    mFuse = kFlareFuse;
    mBurning = 0;
    // With a launch vector of length 1 the force is 1000; over a first step of 0.01 s it adds 1000
    // / 0.2 * 0.01 = 50 units a second.
    Vec3Scale(&mLaunch, kFlareLaunchForce, &mForce);
    mDrag = kFlareDragDark;
    return 0;
}

void Flare::StartTwinkle()
{
    Ent* root = EntRoot(mNode);
    mTwinkle = root ? EntCreate(ParticleSpray::kClassName, root, 0, nullptr, nullptr) : nullptr;
    ParticleSpray* spray = mTwinkle ? static_cast<ParticleSpray*>(mTwinkle->object) : nullptr;
    if (!spray)
    {
        mTwinkle = nullptr;
        return;
    }
    // The running number gives each spray its own name, which Twinkle needs to find the right one.
    snprintf(mTwinkleName, sizeof(mTwinkleName), "FlareTwinkle-%d", gTwinkleCount++);
    spray->SetName(mTwinkleName);
    SetupTwinkle(spray);
    spray->mPos = mPos;
    spray->Start();
}

// The spray may have been destroyed with the tree it lives in: it is looked up again by its name.
ParticleSpray* Flare::Twinkle()
{
    if (!mTwinkleName[0])
        return nullptr;
    Ent* root = EntRoot(mNode);
    mTwinkle = root ? EntFindName(root, mTwinkleName) : nullptr;
    if (!mTwinkle || mTwinkle->dead || !mTwinkle->object)
        return nullptr;
    // The cast yields NULL if the entity found by that name is of another class.
    return dynamic_cast<ParticleSpray*>(static_cast<Obj3Base*>(mTwinkle->object));
}

void Flare::Step(float dt)
{
    mForce.y -= kFlareGravity * kFlareMass;
    float s = Vec3Length(&mVelocity);
    if (s > kFlareMinSpeed)
    {
        // The drag force grows with the square of the speed; the guard avoids dividing by zero at
        // rest. While dark it balances gravity near 44 units a second, while burning near 2.6, so
        // a lit flare sinks slowly.
        float k = mDrag * s * s / s;
        mForce.x -= k * mVelocity.x;
        mForce.y -= k * mVelocity.y;
        mForce.z -= k * mVelocity.z;
    }
    Vec3 accel;
    Vec3Scale(&mForce, 1.0f / kFlareMass, &accel);
    // The move uses the velocity from before this step, so it comes ahead of the velocity update.
    mPos.x += mVelocity.x * dt + accel.x * dt * dt / 2.0f;
    mPos.y += mVelocity.y * dt + accel.y * dt * dt / 2.0f;
    mPos.z += mVelocity.z * dt + accel.z * dt * dt / 2.0f;
    mVelocity.x += accel.x * dt;
    mVelocity.y += accel.y * dt;
    mVelocity.z += accel.z * dt;
    // Clearing the force makes the launch push act for one step.
    Vec3Set(&mForce, 0, 0, 0);
}

int Flare::Update(float dt, int)
{
    mLastPos = mPos;
    mFuse -= dt;
    if (mBurning && mFuse <= 0.0f)
        return Destroy();
    if (!mBurning && mFuse <= 0.0f)
    {
        mBurning = 1;
        // The same timer now counts the burn, for about 2.4 + 8 seconds of life in all.
        mFuse = kFlareBurnTime;
        mDrag = kFlareDragBurning;
    }
    Step(dt);
    if (ParticleSpray* spray = Twinkle())
        spray->SetPos(&mPos);
    return 0;
}

int Flare::PostUpdate(float, int)
{
    EntQuery q = {};
    q.type = ENT_QUERY_BOUNDS_SEGMENT;
    q.sender = mNode;
    q.p0 = mLastPos;
    q.p1 = mPos;
    EntSendTreeUntil(EntRoot(mNode), EntMsg::Collide, 0, &q, nullptr);
    if (q.hitEnt)
    {
        Vec3Set(&mVelocity, 0, 0, 0);
        return Destroy();
    }
    Obj3Base* terrain = SharedTerrain();
    float ground = 0.0f;
    if (terrain && terrain->mNode)
    {
        EntSend(terrain->mNode, EntMsg::GetElevation, 0, &mPos, &ground);
        if (ground > mPos.y)
        {
            Destroy();
            return -1;
        }
    }
    return 0;
}

int Flare::Render()
{
    if (!mBurning)
        return 1;
    Mat4 identity;
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESS);
    // Depth is tested but not written, so solid things hide the glow while it does not block what
    // is drawn after it.
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_ONE);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetTextureFactor(kFlareColor);
    D3dSetTexture(0, gTexture);
    D3dDrawBillboard(&mPos, SlRandFloatRange(kHalfSizeMin, kHalfSizeMax));
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    D3dSetAlphaTestEnable(0);
    return 1;
}

int Flare::Destroy()
{
    // The lookup starts from mNode, so it comes before the base class takes the flare down.
    if (ParticleSpray* spray = Twinkle())
        spray->Shutdown();
    mTwinkle = nullptr;
    return Ent3Base::Destroy();
}
