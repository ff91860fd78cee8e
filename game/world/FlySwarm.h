// "FlySwarm": a cloud of insect sprites around a point, re-aimed a few times a second, some glowing.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr int kFlyGroupQuads = 1000;
constexpr float kFlyVisFactor = 40.0f;
constexpr float kFlyGlowHalfSize = 0.1f;
constexpr uint32_t kFlyGlowColor = 0xffffff00;
constexpr int kFlyNameSize = 32;

struct Fly
{
    Vec3 pos; // relative to the swarm
    Vec3 vel;
};

class FlySwarm : public EntClassOf<FlySwarm, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "FlySwarm";
    static constexpr int kPropertyCount = 16;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    // Re-aims due this frame at perSecond for dt; the accumulator keeps the remainder.
    static int ReaimCount(float perSecond, float dt, float* accumulator);

    ~FlySwarm() override;

    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int UpdateTransform() override;
    int SetRadius(void* p) override;
    int Collide(EntQuery* q) override;

    // The glowing flies drawn: numGlowing held to the fly count.
    int GlowCount() const;
    void Reaim(Fly* fly) const;

    float mMinY = 0, mMaxY = 0;
    char mTexture[SL_PATH_SIZE] = {};
    char mSound[SL_PATH_SIZE] = {};
    Fly* mFlies = nullptr;
    float mRadius = 0;
    float mSpeed = 0;
    float mSize = 0;
    int32_t mNumFlies = 0;
    int32_t mSeen = 1;
    int32_t mNextFly = 0;
    float mAccum = 0;
    float mPerSec = 0;
    int32_t mNumGlowing = 0;
    float mGlowTimer = 0;
    float mGlowRefresh = 0;
    int32_t mFirstGlowing = 0;
    int32_t mAllocated = 0;
};
