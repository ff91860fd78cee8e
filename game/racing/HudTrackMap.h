// "HudTrackMap": a needle dial in the caller's projection, for entity files and scripts; its value stays
// at the minimum unless a script sets it.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

class HudTrackMap : public EntClassOf<HudTrackMap, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudTrackMap";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 12;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;

    float NeedleAngle() const;

    float mStartAngle = 0;
    float mSweep = 5.246214f;
    float mAngleOffset = 3.669282f;
    float mMinimum = 0;
    float mMaximum = 44.72f;
    float mDialSize = 1.1f;
    float mNeedleTexOffset = 0.065f;
    float mNeedleScreenOffset = 0.04f;
    float mValue = 0;
    int32_t mTexture = -1;
    uint8_t mVisible = 1;
};
