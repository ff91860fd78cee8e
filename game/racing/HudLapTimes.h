// "HudLapTimes": the current lap's and the race's time at the viewport's top right.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

class TextFont;

class HudLapTimes : public EntClassOf<HudLapTimes, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudLapTimes";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 3;

    static void DeclareProperties(VarDb* db);
    static void SetFont(TextFont* font);
    // "LT mm:ss.hh" or "RT mm:ss.hh".
    static void FormatTime(const char* label, float seconds, char16_t* out, int size);

    int OnCreate(Ent* node) override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;

    float mLapTime = 0;
    float mRaceTime = 0;
    uint8_t mVisible = 1;
};
