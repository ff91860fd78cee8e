// Ambient sound placed in a track. "Sound" hands its sample to a positional emitter that the sound system
// starts and stops by the listener's distance; "ISound" keeps the timer of an interval sound and plays
// nothing. The developer view shows both ranges as two translucent spheres.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "SlSystem.h"

#include <cstdint>

class SoundEmitter;
class SoundSample;

constexpr uint32_t kSoundInnerColor = 0x50FF0000;
constexpr uint32_t kSoundOuterColor = 0x5000FFFF;

class SoundEntity : public EntClassOf<SoundEntity, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Sound";
    static constexpr int kPropertyCount = 11;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int DebugRender() override;
    // Volume, range and position into the emitter, when there is one. Answers 1.
    int UpdateTransform() override;

    SoundEmitter* Emitter() const { return mEmitter; }

    char mSoundFile[SL_PATH_SIZE] = {};
    SoundSample* mSample = nullptr;
    SoundEmitter* mEmitter = nullptr;
    float mVolume = 1.0f;
    int32_t mEnable = 1;
    float mMaxDist = 200.0f;
    float mMinDist = 4.0f;
};

class IntervalSound : public EntClassOf<IntervalSound, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ISound";
    static constexpr int kPropertyCount = 12;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int DebugRender() override;
    int UpdateTransform() override;

    char mSoundFile[SL_PATH_SIZE] = {};
    int32_t mSampleHandle = -1;
    float mVolume = 1.0f;
    float mCutoff = 200.0f;
    float mSaturation = 4.0f;
    int32_t mLoopMin = 0, mLoopMax = 0;
    float mDelayMin = 0, mDelayMax = 0;
    float mTimer = 0;
};

// The two range spheres at pos, inner in translucent red, outer in translucent cyan.
void SoundDrawRanges(const Vec3* pos, float inner, float outer);
