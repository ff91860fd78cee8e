// "HudGearShift": a vertical gear strip with a marker at the gear, in the caller's projection, for
// entity files and scripts.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr const char* kHudGearShiftFile = "HUDGearShift.dds";

class HudGearShift : public EntClassOf<HudGearShift, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudGearShift";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 12;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;

    void SetGear(int gear);

    float mStripHeight = 0.35f;
    int32_t mGear = 0;
    float mMarkerOffset = 0;
    int32_t mTexture = -1;
};
