// "OrthoCamera": the developer tools' top-down orthographic view, 1024 x 1024 units, which culls no model
// by distance.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr float kOrthoCameraSize = 1024.0f;
// Multiplies an object's own visibility distance: in ParticleSpray's test, a visDist of 10 then
// reaches 1,000,000 units.
constexpr float kOrthoObjectDistance = 100000.0f;
constexpr float kOrthoCameraCreatedPitch = 1.570796f;

class OrthoCamera : public EntClassOf<OrthoCamera, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "OrthoCamera";
    static constexpr int kPropertyCount = 6;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int GetView(View* view) override;

    float mYaw = 0;
    float mPitch = kOrthoCameraCreatedPitch;
    // The extents of the view in world units. Neither is a declared property, and GetView reads
    // both afresh on each call.
    float mWidth = kOrthoCameraSize;
    float mHeight = kOrthoCameraSize;
};
