/*
 * Spawns short-lived sprites at random points inside a turned box. UpdateTransform derives the
 * matrix, boxes, spawn interval and slot array from the properties, so it must run before Update,
 * as Start sees to. Update spawns on a timer and ages the slots, and Render adds the live ones to
 * a sprite batch group. That group and the texture are shared by the whole class.
 */
#include "FlashEffect.h"

#include "I3dSpriteBatch.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "ParticlePool.h"
#include "SlRand.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int kFlags = 3;
constexpr char kTextureName[] = "Flare1";

int gTexture = -1;
int gGroup = -1;

int FlashStates(void*)
{
    ParticleSetStates(gTexture, 0);
    return 0;
}

void AddGroup()
{
    // The guard lets ClsInit and each Start call this while the effects still share one group.
    if (gGroup < 0)
        gGroup = I3dSpriteBatchAddGroup(kFlashGroupQuads, FlashStates, &gTexture);
}
} // namespace

void FlashEffect::DeclareProperties(VarDb* db)
{
    using F = FlashEffect;
    VarDbAddString(db, "name", EntFieldOffset(&F::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&F::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&F::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&F::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&F::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&F::mPitch), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "size.x", EntFieldOffset(&F::mSize) + 0, 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "size.y", EntFieldOffset(&F::mSize) + 4, 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "size.z", EntFieldOffset(&F::mSize) + 8, 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "flashRadMin", EntFieldOffset(&F::mRadMin), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "flashRadMax", EntFieldOffset(&F::mRadMax), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "rate", EntFieldOffset(&F::mRate), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddInt(db, "maxFlashes", EntFieldOffset(&F::mMaxFlashes), 0, 1, 100, kFlags | VAR_FLAG_HELD);
    VarDbAddArgb(db, "color", EntFieldOffset(&F::mColor), 0xffffffff, kFlags);
}

int FlashEffect::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    I3dTexRelease(gTexture);
    DataPath path = DataFolder();
    path.SetFile(kTextureName);
    gTexture = I3dTexLoad(path.Path(), nullptr, 1);
    AddGroup();
    return 0;
}

void FlashEffect::ClsShutdown()
{
    // The group goes first because its state callback uses the texture.
    if (gGroup >= 0)
        I3dSpriteBatchFreeGroup(gGroup);
    gGroup = -1;
    if (gTexture >= 0)
        I3dTexRelease(gTexture);
    gTexture = -1;
    EntClassOf::ClsShutdown();
}

FlashEffect::~FlashEffect()
{
    delete[] mFlashes;
}

int FlashEffect::OnCreate(Ent*)
{
    Vec3Set(&mSize, 10.0f, 10.0f, 10.0f);
    mRadMin = 1.0f;
    mRadMax = 10.0f;
    mRate = 10.0f;
    return 1;
}

int FlashEffect::Start()
{
    Ent3Base::Start();
    AddGroup();
    mNext = 0;
    return UpdateTransform();
}

int FlashEffect::UpdateTransform()
{
    Mat4InitIdentity(&mMatrix);
    Mat4RotateX(&mMatrix, mPitch);
    Mat4RotateY(&mMatrix, mYaw);
    for (int i = 0; i < 3; ++i)
    {
        float half = (&mSize.x)[i] / 2.0f;
        // Minimums sit in elements 0 to 2 and maximums in 3 to 5: size 10 at position 100 gives 95
        // and 105 in the world box.
        mLocalBox[i] = -half;
        mLocalBox[i + 3] = half;
        mWorldBox[i] = (&mPos.x)[i] - half;
        mWorldBox[i + 3] = (&mPos.x)[i] + half;
    }
    mInterval = mRate > 0.0f ? 1.0f / mRate : 0.0f;
    mTimer = mInterval;
    // The array grows but does not shrink; a lower maxFlashes keeps the larger one. Growing drops
    // the flashes still showing, and a failed allocation leaves the old array in use.
    if (mCount < mMaxFlashes)
    {
        Flash* grown = new (std::nothrow) Flash[mMaxFlashes];
        if (grown)
        {
            // A negative life marks a free slot.
            for (int i = 0; i < mMaxFlashes; ++i)
                grown[i] = {{0, 0, 0}, 0.0f, -1.0f};
            delete[] mFlashes;
            mFlashes = grown;
            mCount = mMaxFlashes;
            mNext = 0;
        }
    }
    return 1;
}

// Without slots (maxFlashes 0) nothing is spawned.
void FlashEffect::Spawn()
{
    if (mCount <= 0)
        return;
    Vec3 local, world;
    Vec3Set(&local, SlRandFloatRange(0.0f, mSize.x) - mSize.x / 2.0f,
            SlRandFloatRange(0.0f, mSize.y) - mSize.y / 2.0f,
            SlRandFloatRange(0.0f, mSize.z) - mSize.z / 2.0f);
    Mat4TransformVector(&local, &mMatrix, &world);
    Flash& f = mFlashes[mNext];
    Vec3Add(&world, &mPos, &f.pos);
    f.life = kFlashLife;
    f.size = SlRandFloatRange(mRadMin, mRadMax);
    // The slots form a ring, so when all are in use the oldest flash is replaced.
    mNext = (mNext + 1) % mCount;
}

int FlashEffect::Update(float dt, int)
{
    // A rate of 0 has no interval and spawns nothing.
    mTimer -= dt;
    if (mInterval > 0.0f && mTimer <= 0.0f)
    {
        Spawn();
        // Adding the interval keeps the remainder: at 0.1 s, a timer of -0.01 becomes 0.09. One
        // flash at most is spawned per call, so a long frame is caught up over later calls.
        mTimer += mInterval;
    }
    for (int i = 0; i < mCount; ++i)
        if (mFlashes[i].life >= 0.0f)
            mFlashes[i].life -= dt;
    return 0;
}

int FlashEffect::LiveCount() const
{
    int n = 0;
    for (int i = 0; i < mCount; ++i)
        n += mFlashes[i].life >= 0.0f;
    return n;
}

int FlashEffect::Render()
{
    if (gGroup < 0)
        return 1;
    for (int i = 0; i < mCount; ++i)
    {
        const Flash& f = mFlashes[i];
        if (f.life < 0.0f)
            continue;
        // Opacity falls with the remaining life: with a colour alpha of 255, a life of 0.25 gives
        // 127, and from 0.5 up the clamp holds it at 255.
        float a = std::clamp((float)(mColor >> 24) * 2.0f * f.life, 0.0f, 255.0f);
        I3dSpriteBatchAdd(gGroup, &f.pos, f.size, ((uint32_t)a << 24) | (mColor & 0x00ffffff));
    }
    return 1;
}

int FlashEffect::Destroy()
{
    // A count of 0 with a null array keeps later Update and Render calls from touching freed
    // slots, and leaves the destructor nothing to delete.
    delete[] mFlashes;
    mFlashes = nullptr;
    mCount = 0;
    return Ent3Base::Destroy();
}
