/*
 * Simulates and draws a cloud of flies around a point. Start allocates and scatters the flies,
 * Update moves them, refits the bounding box and re-aims a few in turn, and Render queues a sprite
 * for each one and then draws the glowing ones directly. Render also stores its visibility result
 * in mSeen, and the next Update does nothing while that is 0. The two textures and the sprite
 * group belong to the whole class: ClsInit sets them up and ClsShutdown lets them go.
 */
#include "FlySwarm.h"

#include "BBox.h"
#include "D3d8.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "EntDebugDraw.h"
#include "I3dShapes.h"
#include "I3dSpriteBatch.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "ParticlePool.h"
#include "SlRand.h"
#include "Vec3Random.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace
{
constexpr int kFlags = 3;
constexpr uint32_t kDebugColor = 0xffffffff;

// A negative value means nothing is held; Release and AddGroup both test the sign.
int gFlyTexture = -1;
int gGlareTexture = -1;
int gGroup = -1;

// Reads gFlyTexture when it is called, so a texture reloaded by ClsInit is picked up without
// making the group again.
int FlyStates(void*)
{
    ParticleSetStates(gFlyTexture, 0);
    return 0;
}

// Called from ClsInit and from each Start, so it adds a group only while none is held.
void AddGroup()
{
    if (gGroup < 0)
        gGroup = I3dSpriteBatchAddGroup(kFlyGroupQuads, FlyStates, &gFlyTexture);
}

int LoadTexture(const char* name)
{
    DataPath path = FlySwarm::DataFolder();
    path.SetFile(name);
    return I3dTexLoad(path.Path(), nullptr, 1);
}

// Resets the handle to -1, so a second call on the same variable releases nothing.
void Release(int* tex)
{
    if (*tex >= 0)
        I3dTexRelease(*tex);
    *tex = -1;
}
} // namespace

// Ties each property name to a byte offset in the object. The offsets 0, 4 and 8 into mPos need
// Vec3 to stay three adjacent floats.
void FlySwarm::DeclareProperties(VarDb* db)
{
    using F = FlySwarm;
    VarDbAddString(db, "name", EntFieldOffset(&F::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&F::mPos) + 0, 0.0f, 0.0f, 5000.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&F::mPos) + 4, 0.0f, 0.0f, 5000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&F::mPos) + 8, 0.0f, 0.0f, 5000.0f, kFlags);
    VarDbAddString(db, "texture", EntFieldOffset(&F::mTexture), kFlyNameSize, "!", kFlags);
    VarDbAddString(db, "sound", EntFieldOffset(&F::mSound), kFlyNameSize, "!", kFlags);
    VarDbAddFloat(db, "minY", EntFieldOffset(&F::mMinY), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "maxY", EntFieldOffset(&F::mMaxY), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "radius", EntFieldOffset(&F::mRadius), 0.0f, 0.0f, 40.0f, kFlags);
    VarDbAddInt(db, "numFlies", EntFieldOffset(&F::mNumFlies), 0, 1, 400, kFlags | VAR_FLAG_HELD);
    VarDbAddFloat(db, "size", EntFieldOffset(&F::mSize), 0.0f, 0.0f, 0.1f, kFlags);
    VarDbAddFloat(db, "speed", EntFieldOffset(&F::mSpeed), 0.0f, 0.0f, 10.0f, kFlags);
    VarDbAddFloat(db, "updatePerSec", EntFieldOffset(&F::mPerSec), 0.0f, 0.1f, 20.0f, kFlags);
    VarDbAddInt(db, "numGlowing", EntFieldOffset(&F::mNumGlowing), 0, 1, 400, kFlags | VAR_FLAG_HELD);
    VarDbAddFloat(db, "glowRefresh", EntFieldOffset(&F::mGlowRefresh), 0.0f, 1.0f, 400.0f, kFlags);
}

int FlySwarm::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    // Letting go of the old handles first allows ClsInit to run again without leaking them.
    Release(&gFlyTexture);
    Release(&gGlareTexture);
    gFlyTexture = LoadTexture("Fly");
    gGlareTexture = LoadTexture("Glare");
    AddGroup();
    return 0;
}

void FlySwarm::ClsShutdown()
{
    // The group goes before the textures because its state callback uses gFlyTexture. Setting
    // gGroup to -1 lets AddGroup make a new one later.
    if (gGroup >= 0)
        I3dSpriteBatchFreeGroup(gGroup);
    gGroup = -1;
    Release(&gFlyTexture);
    Release(&gGlareTexture);
    EntClassOf::ClsShutdown();
}

// The remainder is taken off at the re-aim rate, so the count per second does not follow the frame rate.
int FlySwarm::ReaimCount(float perSecond, float dt, float* accumulator)
{
    // Also keeps the division below away from zero.
    if (perSecond <= 0.0f)
        return 0;
    *accumulator += dt;
    // At 10 per second, an empty accumulator and dt 0.25 give 2.5, so 2 re-aims are due and 0.05 s
    // stays for the next call. The clamp to 0 absorbs a small negative remainder from rounding.
    int n = (int)(*accumulator * perSecond);
    *accumulator = std::max(0.0f, *accumulator - (float)n / perSecond);
    return n;
}

FlySwarm::~FlySwarm()
{
    delete[] mFlies;
}

int FlySwarm::Start()
{
    Ent3Base::Start();
    AddGroup();
    delete[] mFlies;
    mFlies = nullptr;
    mAllocated = 0;
    // If the allocation fails, mFlies stays null and mAllocated stays 0. The loops over flies are
    // bounded by mAllocated, not mNumFlies, so they then do nothing.
    if (mNumFlies > 0)
        mFlies = new (std::nothrow) Fly[mNumFlies];
    if (mFlies)
        mAllocated = mNumFlies;
    for (int i = 0; i < mAllocated; ++i)
    {
        float angle = SlRandFloatRange(0.0f, 2.0f * std::numbers::pi_v<float>);
        // An even spread of distances, not of area, makes the cloud denser towards its axis.
        float dist = SlRandFloatRange(0.0f, mRadius);
        Vec3Set(&mFlies[i].pos, std::cos(angle) * dist, SlRandFloatRange(mMinY, mMaxY),
                std::sin(angle) * dist);
        Vec3RandomUnit(&mFlies[i].vel);
        Vec3Scale(&mFlies[i].vel, mSpeed, &mFlies[i].vel);
    }
    mNextFly = 0;
    // Lets the first Update run before Render has judged visibility.
    mSeen = 1;
    mAccum = 0.0f;
    return UpdateTransform();
}

// Shifts the swarm-relative box to world space. Both boxes hold the minimum x, y, z at 0 to 2 and
// the maximum at 3 to 5.
int FlySwarm::UpdateTransform()
{
    for (int i = 0; i < 3; ++i)
    {
        mWorldBox[i] = mLocalBox[i] + (&mPos.x)[i];
        mWorldBox[i + 3] = mLocalBox[i + 3] + (&mPos.x)[i];
    }
    return 1;
}

// With 4 flies and numGlowing 10 this gives 4. With no flies it gives 0, and Render then returns
// before it takes a remainder by mAllocated.
int FlySwarm::GlowCount() const
{
    return std::clamp(mNumGlowing, 0, mAllocated);
}

void FlySwarm::Reaim(Fly* fly) const
{
    // A fly outside the radius is sent back to the centre, since minus its relative position
    // points there; one inside gets a random direction.
    if (Vec3Length(&fly->pos) > mRadius)
        Vec3Scale(&fly->pos, -1.0f, &fly->vel);
    else
        Vec3RandomUnit(&fly->vel);
    // The homing vector is as long as the fly's distance, so it is rescaled: at (3, 0, 4) with
    // speed 1 the velocity becomes (-0.6, 0, -0.8). A zero vector gives zero velocity instead of a
    // division by zero.
    float len = Vec3Length(&fly->vel);
    Vec3Scale(&fly->vel, len > 0.0f ? mSpeed / len : 0.0f, &fly->vel);
}

int FlySwarm::Update(float dt, int)
{
    // An unseen swarm is frozen: positions, re-aim accumulator and glow timer all wait until
    // Render sees it again.
    if (!mSeen)
        return 0;
    BBox box;
    Vec3Set(&box.min, 0, 0, 0);
    box.max = box.min;
    for (int i = 0; i < mAllocated; ++i)
    {
        Fly& f = mFlies[i];
        f.pos.x += dt * f.vel.x;
        f.pos.y += dt * f.vel.y;
        f.pos.z += dt * f.vel.z;
        // The first fly seeds the box; otherwise the swarm's centre would always be inside it.
        if (i == 0)
            box.min = box.max = f.pos;
        BBoxAddPoint(&box, &f.pos);
    }
    mLocalBox[0] = box.min.x, mLocalBox[1] = box.min.y, mLocalBox[2] = box.min.z;
    mLocalBox[3] = box.max.x, mLocalBox[4] = box.max.y, mLocalBox[5] = box.max.z;
    UpdateTransform();
    int n = ReaimCount(mPerSec, dt, &mAccum);
    // Flies are re-aimed in turn, and one can come up twice when n exceeds their number.
    for (int i = 0; i < n && mAllocated > 0; ++i)
    {
        Reaim(&mFlies[mNextFly]);
        mNextFly = (mNextFly + 1) % mAllocated;
    }
    if (mNumGlowing != 0 && mAllocated > 0)
    {
        mGlowTimer -= dt;
        // The glowing run moves on by one fly each time the timer runs out, and by at most one per
        // Update because the timer is set anew, not added to.
        if (mGlowTimer < 0.0f)
        {
            mFirstGlowing = (mFirstGlowing + 1) % mAllocated;
            mGlowTimer = mGlowRefresh;
        }
    }
    return 0;
}

int FlySwarm::Render()
{
    Mat4 identity;
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    BBox box;
    Vec3Set(&box.min, mWorldBox[0], mWorldBox[1], mWorldBox[2]);
    Vec3Set(&box.max, mWorldBox[3], mWorldBox[4], mWorldBox[5]);
    // Visible means the box is in view and the swarm's centre is within the object distance times
    // kFlyVisFactor.
    mSeen = D3dBBoxVisible(&box, nullptr) &&
                    Vec3Distance(&mPos, &D3dCameraPos) <= D3dGetObjDistance() * kFlyVisFactor
                ? 1
                : 0;
    if (!mSeen)
        return 1;
    for (int i = 0; i < mAllocated && gGroup >= 0; ++i)
    {
        Vec3 at;
        Vec3Add(&mPos, &mFlies[i].pos, &at);
        I3dSpriteBatchAdd(gGroup, &at, mSize, 0xffffffff);
    }
    int glowing = GlowCount();
    if (glowing == 0)
        return 1;
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESS);
    // Depth writes are off so that overlapping glares do not cut each other out; the depth test
    // still hides them behind nearer geometry. Writes are turned on again after the loop.
    D3dSetZWriteEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetTextureFactor(kFlyGlowColor);
    D3dSetTexture(0, gGlareTexture);
    for (int k = 0; k < glowing; ++k)
    {
        Vec3 at;
        // The run wraps round the array: with 5 flies, mFirstGlowing 4 and 2 glowing, flies 4 and
        // 0 are drawn.
        Vec3Add(&mPos, &mFlies[(mFirstGlowing + k) % mAllocated].pos, &at);
        D3dDrawBillboard(&at, kFlyGlowHalfSize);
    }
    D3dSetZWriteEnable(1);
    return 1;
}

int FlySwarm::DebugRender()
{
    if (!(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    Mat4 sphere;
    Mat4InitTranslation(&sphere, mPos.x, mPos.y, mPos.z);
    for (int axis = 0; axis < 3; ++axis)
        sphere.m[axis][axis] = mRadius;
    EntDebugStates(&sphere, kDebugColor);
    I3dDrawSphere();
    DrawWorldBox(kDebugColor);
    return 1;
}

// Moves no fly; those now outside the radius turn back when Update next re-aims them.
int FlySwarm::SetRadius(void* p)
{
    mRadius = EntArgToFloat(p);
    return 1;
}

int FlySwarm::Collide(EntQuery*)
{
    return 0;
}

// Clears the pointer and the count, so the destructor frees nothing twice and a later Update finds
// no flies.
int FlySwarm::Destroy()
{
    delete[] mFlies;
    mFlies = nullptr;
    mAllocated = 0;
    return Ent3Base::Destroy();
}
