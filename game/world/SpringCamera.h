// "SpringCamera": a camera whose eye, look-at point and field of view glide toward their targets.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "SpringCameraTargets.h"
#include "SpringSmoother.h"
#include "Vec3Spring.h"

constexpr float kSpringCameraSmooth = 0.5f;
constexpr float kSpringCameraFovSmooth = 0.2f;
constexpr float kSpringCameraFov = 1.04718f;

// The eye, the look-at point and the field of view each have a smoother of their own, so one can
// settle before the others. The three accessors return pointers into this object, so a caller does
// not own them and must drop them before the camera goes.
class SpringCamera : public EntClassOf<SpringCamera, Ent3Base>, public SpringCameraTargets
{
  public:
    static constexpr char kClassName[] = "SpringCamera";
    static constexpr int kPropertyCount = 1;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int GetView(View* view) override;
    Vec3Spring* EyeSpring() override { return &mEye; }
    Vec3Spring* LookAtSpring() override { return &mLookAt; }
    SpringSmoother* FovSpring() override { return &mFov; }

    Vec3Spring mEye;
    Vec3Spring mLookAt;
    SpringSmoother mFov;
};
