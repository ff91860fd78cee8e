// "HudLapInfo": the lap and race position panel at the viewport's top left, with the blinking badge of
// the go signal, the final lap and the finish.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

class TextFont;

constexpr float kHudBadgeTime = 12.0f;
constexpr uint32_t kHudBadgeFactor = 0xAFFFFFFF;

enum HudBadge
{
    HUD_BADGE_NONE = -1,
    HUD_BADGE_FINISHED = 0,
    HUD_BADGE_GO = 1,
    HUD_BADGE_FINAL_LAP = 2,
};

class HudLapInfo : public EntClassOf<HudLapInfo, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudLapInfo";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 3;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void SetFont(TextFont* font);

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;
    int GameEvent(int kind, int value) override;

    // The badge the panel shows now, blinking aside.
    int Badge() const;
    // 1 while the blinking badge is lit.
    int BadgeLit() const;
    // "LAP: ..." and the second line.
    void FirstLine(char16_t* out, int size) const;
    void SecondLine(char16_t* out, int size) const;
    void DrawBadge(float x, float y);

    int32_t mLap = 0;
    int32_t mNumLaps = 0;
    int32_t mPosition = 0;
    int32_t mNumRacers = 0;
    uint8_t mVisible = 1;
    uint8_t mHighlight = 0;
    uint8_t mFinished = 0;
    uint8_t mPractice = 0;
    float mBadgeTimer = 0;
    float mBadgeClock = 0;
};
