// "Eyeball": the developer's simplest free camera, flown with the keyboard and the mouse. Its class
// procedure answers its own short list of messages and nothing else; it answers no view query, so it
// cannot be a viewport's camera. Its object is still an Obj3Base, since code across the tree reaches
// node objects as such.
#pragma once

#include "Ent.h"
#include "Mat4.h"
#include "Obj3Base.h"
#include "Vec3.h"

#include <cstdint>

constexpr float kEyeballCreatedSpeed = 50.0f;
constexpr float kEyeballMouseTurn = 0.003f;
constexpr float kEyeballPitchLimit = 1.483505f;
constexpr float kEyeballShiftBoost = 10.0f;
constexpr float kEyeballCtrlBoost = 4.0f;
constexpr float kEyeballAltBoost = 100.0f;
constexpr float kEyeballTextHeight = 0.08f;
constexpr float kEyeballTextTop = 0.001f;
constexpr uint32_t kEyeballTextColor = 0x80808080;
constexpr const char* kEyeballText = "OBSERVER";

class Eyeball : public Obj3Base
{
  public:
    static constexpr char kClassName[] = "Eyeball";

    static int Proc(Ent* node, unsigned msg, intptr_t a, void* p, void* q);
    static int Register(const char* dataFolder);

    // Mouse motion and the movement game functions.
    void Input(const SlInputEvent* ev);
    // Callers that reach the object directly (a viewport's player) see the same answers as the messages.
    int OnInput(SlInputEvent* ev) override;
    void SetPos(const Vec3* pos) override;
    void GetPos(Vec3* pos) override;
    void Step(float dt);
    void DrawOverlay() const;
    // The speed multiplier of the held modifier keys.
    static float Boost();

    // Forward, back, strafe right, strafe left.
    int32_t mMove[4] = {};
    float mStrafeInput = 0, mForwardInput = 0;
    float mYaw = 0, mPitch = 0;
    Mat4 mWorld;
    Mat4 mOrientation;
    Vec3 mPos = {0, 0, 0};
    Vec3 mVelocity = {0, 0, 0};
    int32_t mText = 0;
    float mThrustVel = kEyeballCreatedSpeed;
    float mStrafeVel = kEyeballCreatedSpeed;

  private:
    static int Create(Ent* node);
    static int ClassInit();
    int Answer(unsigned msg, void* p, void* q);
    int AnswerState(unsigned msg, void* p);
};
