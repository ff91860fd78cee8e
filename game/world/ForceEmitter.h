// "ForceEmitter": offers its force field to every entity each frame.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "EntQuery.h"

// In ARGB order this is red with alpha 0x5f, about 37 percent opaque.
constexpr uint32_t kForceDebugColor = 0x5fff0000;

class ForceEmitter : public EntClassOf<ForceEmitter, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ForceEmitter";
    static constexpr int kPropertyCount = 12;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int UpdateTransform() override;
    int Collide(EntQuery* q) override;

    float mYaw = 0;
    ForceField mField = {};
    // Holds the property value; UpdateTransform reduces it to 0 or 1 in mField.radial, so writing
    // that field directly does not last.
    int32_t mRadial = 0;
};
