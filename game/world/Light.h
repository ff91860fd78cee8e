// "Light": a placeable engine light of a chosen type, colour, spot angle and range, aimed by pitch and yaw.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

class Light : public EntClassOf<Light, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Light";
    static constexpr int kPropertyCount = 16;

    static void DeclareProperties(VarDb* db);

    ~Light() override;

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int UpdateTransform() override;

    float mPitch = 0, mYaw = 0;
    int32_t mType = 0;
    int32_t mLight = -1;
    uint32_t mColor = 0xffffff;
    float mTheta = 0;
    float mRange = 0;

  private:
    void FreeLight();
};
