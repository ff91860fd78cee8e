// "Flare": a signal flare. A small projectile with gravity and air drag that trails a twinkling spray,
// lights up after its fuse and dies on hitting an entity or the ground.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

#include <cstdint>

class ParticleSpray;

constexpr float kFlareGravity = 9.8f;
constexpr float kFlareMass = 0.2f;
constexpr float kFlareLaunchForce = 1000.0f;
constexpr float kFlareDragDark = 0.001f;
constexpr float kFlareDragBurning = 0.3f;
constexpr float kFlareFuse = 2.4f;
constexpr float kFlareBurnTime = 8.0f;
constexpr float kFlareMinSpeed = 1.1920929e-7f;
constexpr uint32_t kFlareColor = 0xffbf3fbf;

class Flare : public EntClassOf<Flare, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Flare";
    static constexpr int kPropertyCount = 4;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();

    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int PostUpdate(float dt, int timeMs) override;
    int Render() override;
    void SetPos(const Vec3* pos) override;
    void SetVelocity(const Vec3* v) override;
    void GetVelocity(Vec3* v) override;
    int Collide(EntQuery* q) override;

    // One step of the flight: gravity, drag, then the move; the pending force is used up.
    void Step(float dt);
    // The twinkle spray while it lives, else NULL.
    ParticleSpray* Twinkle();

    Vec3 mForce = {0, 0, 0};
    Vec3 mVelocity = {0, 0, 0};
    Vec3 mLaunch = {0, 0, 0};
    Vec3 mLastPos = {0, 0, 0};
    float mDrag = 0;
    float mFuse = 0;
    int32_t mBurning = 0;
    Ent* mTwinkle = nullptr;
    char mTwinkleName[kEntNameSize] = {};

  private:
    void StartTwinkle();
};
