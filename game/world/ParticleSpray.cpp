/*
 * Emits particles into a cone around an axis and retires itself when its time is up. Start builds
 * the pool and loads its texture; each Update runs down the lifetime, emits, advances the pool and
 * refits the world box, which Render uses for culling. Once stopping, the spray emits nothing more
 * and Update destroys it when the last particle has died. The texture handle lives in the pool, so
 * ReleaseTexture must run before the pool is deleted.
 */
#include "ParticleSpray.h"

#include "BBox.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dTransform.h"
#include "EntDebugDraw.h"
#include "I3dShapes.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "Mat4.h"
#include "SlRand.h"
#include "Vec3Random.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kNoTexture[] = "!";
constexpr float kSphereRadius = 1.0f;

// The variation is absolute and the result is held to 0..1: a base of 0.9 with var 0.2 ranges from
// 0.7 up to 1.0, not 1.1.
float Vary(float base, float var)
{
    return std::clamp(base + SlRandFloatRange(-1.0f, 1.0f) * var, 0.0f, 1.0f);
}

void AddFloat(VarDb* db, const char* key, intptr_t offset, float min, float max)
{
    VarDbAddFloat(db, key, offset, 0.0f, min, max, kFlags);
}
} // namespace

void ParticleSpray::DeclareProperties(VarDb* db)
{
    using S = ParticleSpray;
    VarDbAddInt(db, "maxParticles", EntFieldOffset(&S::mMaxParticles), 0, 10, 500, kFlags | VAR_FLAG_HELD);
    AddFloat(db, "x", EntFieldOffset(&S::mPos) + 0, 0.0f, 4000.0f);
    AddFloat(db, "y", EntFieldOffset(&S::mPos) + 4, 0.0f, 4000.0f);
    AddFloat(db, "z", EntFieldOffset(&S::mPos) + 8, 0.0f, 4000.0f);
    AddFloat(db, "radius", EntFieldOffset(&S::mRadius), 0.0f, 400.0f);
    AddFloat(db, "pitch", EntFieldOffset(&S::mPitch), 0.0f, 3.14159f);
    AddFloat(db, "yaw", EntFieldOffset(&S::mYaw), 0.0f, 6.28319f);
    AddFloat(db, "rate", EntFieldOffset(&S::mRate), 0.0f, 100.0f);
    AddFloat(db, "theta", EntFieldOffset(&S::mTheta), 0.0f, 3.14159f);
    AddFloat(db, "lifeSpan", EntFieldOffset(&S::mLifeSpan), 0.0f, 1000.0f);
    AddFloat(db, "gravity.x", EntFieldOffset(&S::mGravity) + 0, -10.0f, 10.0f);
    AddFloat(db, "gravity.y", EntFieldOffset(&S::mGravity) + 4, -10.0f, 10.0f);
    AddFloat(db, "gravity.z", EntFieldOffset(&S::mGravity) + 8, -10.0f, 10.0f);
    VarDbAddString(db, "textureFile", EntFieldOffset(&S::mTextureFile), SL_PATH_SIZE, kNoTexture, kFlags);
    AddFloat(db, "activeMin", EntFieldOffset(&S::mActiveMin), 0.0f, 100.0f);
    AddFloat(db, "activeMax", EntFieldOffset(&S::mActiveMax), 0.0f, 100.0f);
    AddFloat(db, "inactiveMin", EntFieldOffset(&S::mInactiveMin), 0.0f, 100.0f);
    AddFloat(db, "inactiveMax", EntFieldOffset(&S::mInactiveMax), 0.0f, 100.0f);
    AddFloat(db, "lifeSpanMin", EntFieldOffset(&S::mLifeMin), 0.0f, 100.0f);
    AddFloat(db, "lifeSpanMax", EntFieldOffset(&S::mLifeMax), 0.0f, 100.0f);
    AddFloat(db, "sizeInitial", EntFieldOffset(&S::mSizeInitial), 0.0f, 10.0f);
    AddFloat(db, "sizeFinal", EntFieldOffset(&S::mSizeFinal), 0.0f, 100.0f);
    AddFloat(db, "sizeVar", EntFieldOffset(&S::mSizeVar), 0.0f, 10.0f);
    AddFloat(db, "speedMin", EntFieldOffset(&S::mSpeedMin), 0.0f, 20.0f);
    AddFloat(db, "speedMax", EntFieldOffset(&S::mSpeedMax), 0.0f, 20.0f);
    VarDbAddColor4f(db, "colorInitial", EntFieldOffset(&S::mColorInitial), 0xFFFFFFFF, kFlags);
    VarDbAddColor4f(db, "colorFinal", EntFieldOffset(&S::mColorFinal), 0xFFFFFFFF, kFlags);
    VarDbAddColor4f(db, "colorVar", EntFieldOffset(&S::mColorVar), 0xFFFFFFFF, kFlags);
    VarDbAddBool(db, "destBlend", EntFieldOffset(&S::mDestBlend), 0, kFlags);
    VarDbAddFloat(db, "visDist", EntFieldOffset(&S::mVisDist), 0.0f, 10.0f, 1000.0f, kFlags);
}

int ParticleSpray::EmitCount(float rate, float dt, float* carry)
{
    if (rate <= 0.0f)
        return 0;
    *carry += dt;
    int n = (int)(rate * *carry);
    *carry -= (float)n / rate;
    return n;
}

// The matrix's second row is where the rotation sends the +Y axis, so zero pitch and yaw give a
// spray straight up, (0, 1, 0).
Vec3 ParticleSpray::ConeAxis(float pitch, float yaw)
{
    Mat4 m;
    Mat4InitIdentity(&m);
    Mat4RotateX(&m, pitch);
    Mat4RotateY(&m, yaw);
    return {m.m[1][0], m.m[1][1], m.m[1][2]};
}

ParticleSpray::~ParticleSpray()
{
    ReleaseTexture();
    delete mPool;
}

int ParticleSpray::OnCreate(Ent*)
{
    mVisible = 1;
    mVisDist = kSprayVisDist;
    mSeen = 1;
    return 1;
}

int ParticleSpray::Start()
{
    Ent3Base::Start();
    // A repeated Start replaces the pool, so the old texture must be released while the old pool
    // still holds its handle.
    ReleaseTexture();
    delete mPool;
    mPool = new (std::nothrow) ParticlePool(mMaxParticles);
    if (mPool && mTextureFile[0] && strcmp(mTextureFile, kNoTexture) != 0)
    {
        DataPath path = DataFolder();
        path.SetFile(mTextureFile);
        mPool->mTexture = I3dTexLoad(path.Path(), nullptr, 1);
    }
    // A lifeSpan of zero or less means the spray runs until Shutdown or Destroy.
    mState = mLifeSpan <= 0.0f ? SPRAY_ENDLESS : SPRAY_TIMED;
    mLifeLeft = mLifeSpan;
    mCarry = 0.0f;
    ResetBox();
    UpdateTransform();
    return 0;
}

void ParticleSpray::ReleaseTexture()
{
    if (mPool && mPool->mTexture >= 0)
        I3dTexRelease(mPool->mTexture);
    if (mPool)
        mPool->mTexture = -1;
}

// Caches the axis so that Emit need not rebuild it for each particle. It must run again after a
// change of mPitch, mYaw or mDestBlend; SetPitch and SetYaw see to that themselves.
int ParticleSpray::UpdateTransform()
{
    mAxis = ConeAxis(mPitch, mYaw);
    if (mPool)
        mPool->mAdditive = mDestBlend;
    return 1;
}

// Shrinks the box to the emitter's position. GrowBox can only enlarge, so without this the box
// would keep the extent of particles long gone.
void ParticleSpray::ResetBox()
{
    mWorldBox[0] = mWorldBox[3] = mPos.x;
    mWorldBox[1] = mWorldBox[4] = mPos.y;
    mWorldBox[2] = mWorldBox[5] = mPos.z;
}

void ParticleSpray::SetPos(const Vec3* pos)
{
    if (!pos)
        return;
    mPos = *pos;
    ResetBox();
}

void ParticleSpray::SetPosXYZ(float x, float y, float z)
{
    Vec3Set(&mPos, x, y, z);
    ResetBox();
}

void ParticleSpray::SetPitch(void* p)
{
    mPitch = EntArgToFloat(p);
    UpdateTransform();
}

float ParticleSpray::GetPitch()
{
    return mPitch;
}

void ParticleSpray::SetYaw(void* p)
{
    mYaw = EntArgToFloat(p);
    UpdateTransform();
}

float ParticleSpray::GetYaw()
{
    return mYaw;
}

int ParticleSpray::SetRadius(void* p)
{
    mRadius = EntArgToFloat(p);
    return 1;
}

int ParticleSpray::Collide(EntQuery*)
{
    return 0;
}

void ParticleSpray::EmitForTime(float dt)
{
    int n = EmitCount(mRate, dt, &mCarry);
    for (int i = 0; i < n; ++i)
        Emit(&mPos);
}

// A particle of no life would give infinite fade rates; an empty pool has nothing to hand out.
void ParticleSpray::Emit(const Vec3* pos)
{
    float life = SlRandFloatRange(mLifeMin, mLifeMax);
    if (!mPool || life <= 0.0f)
        return;
    // A full pool returns a particle still in use, so every field is set below except next, which
    // holds its place in the list and must not be touched.
    Particle* p = mPool->Alloc();
    if (!p)
        return;
    // Rates are the remaining change over the lifetime: red from 0.8 to 0.2 over 2 s gives -0.3 a
    // second and arrives as the particle dies.
    float k = 1.0f / life;
    p->life = life;
    p->a = Vary(mColorInitial.a, mColorVar.a);
    p->r = Vary(mColorInitial.r, mColorVar.r);
    p->g = Vary(mColorInitial.g, mColorVar.g);
    p->b = Vary(mColorInitial.b, mColorVar.b);
    p->aRate = (mColorFinal.a - p->a) * k;
    p->rRate = (mColorFinal.r - p->r) * k;
    p->gRate = (mColorFinal.g - p->g) * k;
    p->bRate = (mColorFinal.b - p->b) * k;
    // Unlike the colours, size varies in proportion: 2.0 with var 0.25 gives 1.5 to 2.5. The final
    // size gets a random factor of its own.
    p->size = (1.0f + SlRandFloatRange(-1.0f, 1.0f) * mSizeVar) * mSizeInitial;
    p->sizeRate = ((1.0f + SlRandFloatRange(-1.0f, 1.0f) * mSizeVar) * mSizeFinal - p->size) * k;
    float speed = SlRandFloatRange(mSpeedMin, mSpeedMax);
    Vec3 dir;
    Vec3RandomInCone(&dir, &mAxis, mTheta);
    Vec3Scale(&dir, speed, &p->vel);
    p->pos = *pos;
    if (mRadius > 0.0f)
    {
        // x and z vary independently, so particles start in a flat square of side 2 x mRadius, not
        // a disc.
        p->pos.x += SlRandFloatRange(-mRadius, mRadius);
        p->pos.z += SlRandFloatRange(-mRadius, mRadius);
    }
}

int ParticleSpray::Update(float dt, int)
{
    // With the class's update flag off everything freezes, the remaining lifetime included.
    if (!(GetClassFlags() & ENT_CLASS_UPDATE))
        return 0;
    if (mState == SPRAY_TIMED)
    {
        mLifeLeft -= dt;
        if (mLifeLeft < 0.0f)
            mState = SPRAY_STOPPING;
    }
    // Emission comes before the pool's update, so new particles are aged and moved by this dt too.
    if (mState != SPRAY_STOPPING)
        EmitForTime(dt);
    int living = 0;
    if (mPool)
    {
        living = mPool->Update(dt, &mGravity);
        // The floor is applied before the box is refitted, so the box matches the positions drawn.
        if (mFloor)
            mPool->ClampFloor(mFloorHeight);
    }
    ResetBox();
    if (mPool)
        mPool->GrowBox(mWorldBox);
    // A spray therefore outlasts its lifeSpan until its last particle dies. With no pool, living
    // is 0 and it goes at once. The pool is gone after Destroy, so nothing may use it afterwards.
    if (mState == SPRAY_STOPPING && living == 0)
        return Destroy();
    return 0;
}

int ParticleSpray::Shutdown()
{
    mState = SPRAY_STOPPING;
    return -1;
}

int ParticleSpray::Render()
{
    Mat4 identity;
    // Particle positions are already in world space, so the world matrix must not move them again.
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    BBox box;
    Vec3Set(&box.min, mWorldBox[0], mWorldBox[1], mWorldBox[2]);
    Vec3Set(&box.max, mWorldBox[3], mWorldBox[4], mWorldBox[5]);
    Vec3 centre;
    BBoxGetCenter(&box, &centre);
    // Both tests must pass: the box in view, and its centre within the scaled distance. With an
    // object distance of 0.5 and a visDist of 200, the limit is 100 units.
    mSeen = D3dBBoxVisible(&box, nullptr) &&
                    Vec3Distance(&centre, &D3dCameraPos) <= D3dGetObjDistance() * mVisDist
                ? 1
                : 0;
    if (mSeen && mPool)
        mPool->Draw();
    return 1;
}

int ParticleSpray::DebugRender()
{
    if (!(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    Mat4 sphere;
    Mat4InitTranslation(&sphere, mPos.x, mPos.y, mPos.z);
    for (int axis = 0; axis < 3; ++axis)
        sphere.m[axis][axis] = kSphereRadius;
    EntDebugStates(&sphere, kSpraySphereColor);
    I3dDrawSphere();
    DrawWorldBox(kSprayBoxColor);
    return 1;
}

int ParticleSpray::Destroy()
{
    ReleaseTexture();
    delete mPool;
    // Cleared so that the destructor, which deletes mPool as well, does not free it twice.
    mPool = nullptr;
    return Ent3Base::Destroy();
}
