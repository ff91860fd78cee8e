// "Effect1": a gently swaying camera for the controls under it, flying in at start and out at shutdown.
#pragma once

#include "Ctl3Base.h"
#include "SpringSmoother.h"
#include "Vec3Spring.h"

constexpr float kEffectSmoothTime = 0.15f;
constexpr float kEffectRate = 0.1f;
constexpr float kEffectArrived = 0.001f;

class Effect1 : public EntClassOf<Effect1, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Effect1";
    static constexpr int kPropertyCount = 3;
    static void DeclareProperties(VarDb* db);

    Effect1();

    int Start() override;
    // Flies off; the control destroys itself once it has arrived.
    int Shutdown() override;
    int Update(float dt, int timeMs) override;
    int Render() override;

    int mPersistent = 0;
    float mTime = 0.0f;
    Vec3Spring mSpring;
    SpringSmoother mFadeSpring;
    float yawRate = kEffectRate;
    float pitchRate = kEffectRate;
    uint32_t mColor = 0xFFF0F0F0;

  private:
    void AimOffScreen();
};
