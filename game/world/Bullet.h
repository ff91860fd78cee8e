// "Bullet1": a tracer projectile with air drag and gravity, drawn as one additive triangle.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr float kBulletSpeed = 200.0f;
constexpr float kBulletAirDensity = 0.01f;
constexpr float kBulletDrag = 0.60557f;
constexpr float kBulletGravity = 9.8f;
constexpr uint32_t kBulletColor = 0x4fffff4f;
constexpr float kBulletLife = 10.0f;
constexpr float kBulletMinSpeed = 1.1920929e-7f;

class Bullet1 : public EntClassOf<Bullet1, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Bullet1";
    static constexpr int kPropertyCount = 4;

    static void DeclareProperties(VarDb* db);

    int Update(float dt, int timeMs) override;
    int Render() override;
    void SetPos(const Vec3* pos) override;
    void SetVelocity(const Vec3* v) override;
    void GetVelocity(Vec3* v) override;
    void SetSpeed(float speed);
    // One step of the flight; the pending force is used up.
    void Step(float dt);
    void DrawTracer() const;

    float mSpeed = kBulletSpeed;
    float mScale = 1.0f, mInvMass = 1.0f;
    Vec3 mDirection = {0, 1, 0};
    Vec3 mVelocity = {0, kBulletSpeed, 0};
    Vec3 mForce = {0, 0, 0};
    Vec3 mLastPos = {0, 0, 0};
    Vec3 mUnit = {0, 1, 0};
    uint32_t mColor = kBulletColor;
    float mAge = 0;
};
