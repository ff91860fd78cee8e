// "Observer2": the developer's free-flying camera, flown with the keyboard, the mouse or a game pad. The
// world manager and the editor use the entity named "Observer" as the developer view. Its O key bakes a
// terrain shadow map the way "ShadowBuilder" does (it neither clears the sky to magenta nor hides the sky
// itself: the bake needs a shadow builder's bake running beside it, or a sky that is magenta).
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "ShadowBake.h"
#include "SpringSmoother.h"

constexpr float kObserverSideSpeed = 50.0f;
constexpr float kObserverVerticalSpeed = 50.0f;
constexpr float kObserverForwardSpeed = 150.0f;
constexpr float kObserverHeldSmooth = 2.0f;
constexpr float kObserverReleasedSmooth = 0.2f;
constexpr float kObserverMouseTurn = 0.003f;
constexpr float kObserverPitchLimit = 1.57077f;
constexpr float kObserverStartFov = 1.04718f;
constexpr float kObserverFovRate = 0.2f;
constexpr float kObserverFovMin = 0.01f;
constexpr float kObserverFovMax = 3.141592f;
constexpr float kObserverPulse = 20.0f;
constexpr int kObserverBakeSize = 4092;
constexpr int kObserverBakeFirstRow = 2048;
constexpr float kObserverBakeTexel = 0.250244f;
// The sun direction of the bake: 50 degrees up.
constexpr float kObserverBakeAngle = -0.87265f;
constexpr float kObserverFireInterval = 1.0f / 60.0f;
constexpr float kObserverFireSpread = 0.025f;

class Observer2 : public EntClassOf<Observer2, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Observer2";
    static constexpr int kPropertyCount = 9;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int RenderOverlay() override;
    int OnInput(SlInputEvent* ev) override;
    int GetView(View* view) override;
    int GetOrientation(void* p) override;
    int GetCameraOffset(void* p) override;
    int GetCameraFactor(void* p) override;
    // p: a float, the angle in radians; NULL keeps it.
    void SetPitch(void* p) override;
    float GetPitch() override;
    void SetYaw(void* p) override;
    float GetYaw() override;
    void SetController(int controller) override;
    int Destroy() override;

    // The O key: a new bake, or the running one finished.
    void ToggleBake();
    // Bullets from the pad's left shoulder, one each fire interval (nothing calls it).
    void Fire(float dt);
    int IsBaking() const { return mBake.IsRunning(); }
    // The speed of the flight, units per second.
    float Speed() const;

    // Forward, back, strafe right, strafe left, down, up.
    int32_t mMove[6] = {};
    float mYaw = 0, mPitch = 0;
    Mat4 mOrientation;
    Vec3 mVelocity = {0, 0, 0};
    float mTrackSpeed = 0, mAccel = 0, mMaxVel = 0;
    int32_t mPad = -1;
    float mFov = kObserverStartFov;
    SpringSmoother mStrafe, mVertical, mForward;
    ShadowBake mBake;
    float mFireAccumulator = 0;
    float mFireInterval = kObserverFireInterval;

  private:
    struct PadInput
    {
        float side, vertical, forward, fovSpeed;
    };
    void SteerSmoothers();
    PadInput ReadPad(float dt);
    void Fly(float dt, const PadInput& pad);
    int OnGameFunction(int type);
    void ProbeView(View* view) const;
};
