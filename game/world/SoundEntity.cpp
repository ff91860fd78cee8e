/*
 * Gives placed sounds their properties, their behaviour and a debug view of their ranges.
 * SoundEntity loads a sample in Start, hands it to an emitter and passes volume, distances and
 * position on through UpdateTransform, which has to run again after any of them changes.
 * IntervalSound only runs a random countdown. Both draw their near and far distances through
 * SoundDrawRanges when markers are shown.
 */
#include "SoundEntity.h"

#include "D3d8.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "EntDebugDraw.h"
#include "I3dShapes.h"
#include "SlRand.h"
#include "SoundEmitter.h"
#include "SoundSample.h"

#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";

// Exposes the three floats of mPos one by one; the offsets 0, 4 and 8 rely on x, y and z lying
// next to each other.
void DeclarePosition(VarDb* db)
{
    VarDbAddFloat(db, "x", EntFieldOffset(&Ent3Base::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Ent3Base::mPos) + 4, 0.0f, -200.0f, 1000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Ent3Base::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
}

void DrawSphere(const Vec3* pos, float radius, uint32_t argb)
{
    Mat4 sphere;
    Mat4InitTranslation(&sphere, pos->x, pos->y, pos->z);
    // Writing the diagonal of a pure translation matrix scales the sphere by radius and leaves its
    // centre at pos.
    for (int axis = 0; axis < 3; ++axis)
        sphere.m[axis][axis] = radius;
    EntDebugStates(&sphere, argb);
    I3dDrawSphere();
}
} // namespace

// The depth test stays on, so scenery in front hides the spheres. Depth writes are off so that the
// inner sphere, drawn first, does not block the outer one, and culling is off so that both can be
// seen from inside.
void SoundDrawRanges(const Vec3* pos, float inner, float outer)
{
    D3dSetFogEnable(1);
    D3dSetSpecularEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetAlphaTestEnable(0);
    DrawSphere(pos, inner, kSoundInnerColor);
    DrawSphere(pos, outer, kSoundOuterColor);
    D3dSetZWriteEnable(1);
}

void SoundEntity::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&SoundEntity::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "soundFile", EntFieldOffset(&SoundEntity::mSoundFile), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddBool(db, "enable", EntFieldOffset(&SoundEntity::mEnable), 0, kFlags);
    DeclarePosition(db);
    VarDbAddFloat(db, "volume", EntFieldOffset(&SoundEntity::mVolume), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, "maxDist", EntFieldOffset(&SoundEntity::mMaxDist), 0.0f, 2.0f, 1000.0f, kFlags);
    VarDbAddFloat(db, "minDist", EntFieldOffset(&SoundEntity::mMinDist), 0.0f, 2.0f, 1000.0f, kFlags);
}

int SoundEntity::OnCreate(Ent*)
{
    mEnable = 1;
    mVolume = 1.0f;
    mMaxDist = 200.0f;
    mMinDist = 4.0f;
    return 0;
}

// Each step runs only when its result is not yet held, so a second Start neither reloads the
// sample nor makes another emitter. Without a sample or emitter the entity stays silent, and Start
// still answers 1 through UpdateTransform.
int SoundEntity::Start()
{
    Ent3Base::Start();
    // An empty name and the default "!" both mean that no sound was chosen, so no load is tried.
    if (!mSample && mSoundFile[0] && strcmp(mSoundFile, kDefaultName) != 0)
    {
        DataPath path = DataFolder();
        path.SetFile(mSoundFile);
        mSample = SndLoadSample(path.Path());
    }
    if (mSample && !mEmitter)
    {
        // A failed allocation gives null instead of throwing, and UpdateTransform accepts a null
        // emitter.
        mEmitter = new (std::nothrow) SoundEmitter();
        if (mEmitter)
            mEmitter->SetSample(mSample);
    }
    return UpdateTransform();
}

int SoundEntity::UpdateTransform()
{
    if (!mEmitter)
        return 1;
    mEmitter->SetVolume(mVolume);
    mEmitter->SetDistances(mMinDist, mMaxDist);
    mEmitter->SetPosition(&mPos);
    return 1;
}

int SoundEntity::DebugRender()
{
    if (EntMarkersShown(GetClassFlags()))
        SoundDrawRanges(&mPos, mMinDist, mMaxDist);
    return 1;
}

int SoundEntity::Destroy()
{
    // The emitter goes first because it was given the sample; releasing the sample earlier could
    // leave it using a freed one. Clearing both pointers makes a repeated Destroy skip this work.
    delete mEmitter;
    mEmitter = nullptr;
    if (mSample)
        mSample->Release();
    mSample = nullptr;
    return Ent3Base::Destroy();
}

void IntervalSound::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&IntervalSound::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "soundFile", EntFieldOffset(&IntervalSound::mSoundFile), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    DeclarePosition(db);
    VarDbAddFloat(db, "volume", EntFieldOffset(&IntervalSound::mVolume), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, "cutoff", EntFieldOffset(&IntervalSound::mCutoff), 0.0f, 2.0f, 1000.0f, kFlags);
    VarDbAddFloat(db, "saturation", EntFieldOffset(&IntervalSound::mSaturation), 0.0f, 2.0f, 1000.0f, kFlags);
    VarDbAddInt(db, "loopMin", EntFieldOffset(&IntervalSound::mLoopMin), 0, 1, 20, kFlags | VAR_FLAG_HELD);
    VarDbAddInt(db, "loopMax", EntFieldOffset(&IntervalSound::mLoopMax), 0, 1, 20, kFlags | VAR_FLAG_HELD);
    VarDbAddFloat(db, "delayMin", EntFieldOffset(&IntervalSound::mDelayMin), 0.0f, 0.2f, 100.0f, kFlags);
    VarDbAddFloat(db, "delayMax", EntFieldOffset(&IntervalSound::mDelayMax), 0.0f, 0.2f, 100.0f, kFlags);
}

int IntervalSound::OnCreate(Ent*)
{
    mSampleHandle = -1;
    mVolume = 1.0f;
    mCutoff = 200.0f;
    mSaturation = 4.0f;
    return 0;
}

int IntervalSound::Start()
{
    Ent3Base::Start();
    // The first wait is random too, so sounds with the same settings do not all run in step.
    mTimer = SlRandFloatRange(mDelayMin, mDelayMax);
    return 1;
}

int IntervalSound::Update(float dt, int)
{
    mTimer -= dt;
    // A new wait starts from a fresh random value and any overshoot is dropped: 0.01 left with a
    // dt of 0.05 gives -0.04, which is not taken off the next wait.
    if (mTimer <= 0.0f)
    {
        // The loop count of an interval sound; nothing plays it.
        (void)SlRandIntRange(mLoopMin, mLoopMax);
        mTimer = SlRandFloatRange(mDelayMin, mDelayMax);
    }
    return 0;
}

int IntervalSound::DebugRender()
{
    // mSaturation is the inner radius and mCutoff the outer, matching mMinDist and mMaxDist of
    // SoundEntity.
    if (EntMarkersShown(GetClassFlags()))
        SoundDrawRanges(&mPos, mSaturation, mCutoff);
    return 1;
}

int IntervalSound::UpdateTransform()
{
    return 1;
}
