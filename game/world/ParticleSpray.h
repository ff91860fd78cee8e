// "ParticleSpray": the tracks' particle emitter (smoke, sparks, dust, spray). Particles leave a point or a
// square patch into a cone, fall under a constant acceleration and fade their colour and size.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "ParticlePool.h"
#include "SlPath.h"

struct SprayColor
{
    float r, g, b, a;
};

constexpr float kSprayVisDist = 400.0f;
constexpr uint32_t kSpraySphereColor = 0x300000ff;
constexpr uint32_t kSprayBoxColor = 0xffff0000;

enum SprayState
{
    SPRAY_TIMED = 0,
    SPRAY_STOPPING = 1,
    SPRAY_ENDLESS = 2,
};

class ParticleSpray : public EntClassOf<ParticleSpray, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ParticleSpray";
    static constexpr int kPropertyCount = 44;

    static void DeclareProperties(VarDb* db);
    // The emission of one frame: whole particles due at rate for dt, the fraction left in *carry.
    static int EmitCount(float rate, float dt, float* carry);
    // The cone axis: the up axis of a rotation about x by pitch, then about y by yaw.
    static Vec3 ConeAxis(float pitch, float yaw);

    ~ParticleSpray() override;

    int OnCreate(Ent* node) override;
    int Start() override;
    int Shutdown() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int UpdateTransform() override;
    void SetPos(const Vec3* pos) override;
    void SetPosXYZ(float x, float y, float z) override;
    void SetPitch(void* p) override;
    float GetPitch() override;
    void SetYaw(void* p) override;
    float GetYaw() override;
    int SetRadius(void* p) override;
    int Collide(EntQuery* q) override;

    virtual void EmitForTime(float dt);
    virtual void Emit(const Vec3* pos);

    int32_t mMaxParticles = 0;
    float mRadius = 0;
    float mLifeMin = 0, mLifeMax = 0;
    float mSizeInitial = 0, mSizeFinal = 0, mSizeVar = 0;
    SprayColor mColorInitial = {}, mColorFinal = {}, mColorVar = {};
    float mSpeedMin = 0, mSpeedMax = 0;
    float mTheta = 0;
    float mRate = 0;
    Vec3 mGravity = {0, 0, 0};
    char mTextureFile[SL_PATH_SIZE] = {};
    float mPitch = 0, mYaw = 0;
    float mLifeSpan = 0;
    int32_t mDestBlend = 0;
    float mActiveMin = 0, mActiveMax = 0, mInactiveMin = 0, mInactiveMax = 0;
    float mVisDist = 0;
    float mFloorHeight = 0;
    int32_t mFloor = 0;
    ParticlePool* mPool = nullptr;
    int32_t mState = SPRAY_ENDLESS;
    int32_t mSeen = 1;
    float mLifeLeft = 0;
    Vec3 mAxis = {0, 1, 0};
    float mCarry = 0;

  private:
    void ResetBox();
    void ReleaseTexture();
};
