// "HudOffTrack": while the mower is off its zone, the blinking "Wrong Way!", the count down to the reset
// and an arrow that turns towards the reset point.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "SpringSmoother.h"
#include "Vec3.h"

class TextFont;

constexpr float kHudArrowSmoothCreate = 1.0f;
constexpr float kHudArrowSmoothStart = 0.4f;
constexpr float kHudWarningDelay = 2.0f;
constexpr float kHudCountdownDelay = 8.0f;
constexpr float kHudCountdownLength = 5.0f;

class HudOffTrack : public EntClassOf<HudOffTrack, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudOffTrack";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 3;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void SetFont(TextFont* font);
    // The heading of (reset point - racer) against the racer's forward axis, wrapped into (-pi, pi].
    static float ArrowAngle(const Vec3& racer, const Vec3& forward, const Vec3& reset);

    HudOffTrack();
    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;

    int WarningShown() const;
    // The digit shown, or -1 for none.
    int CountdownDigit() const;
    int ArrowShown() const;

    Vec3 mRacerPos = {0, 0, 0};
    Vec3 mRacerForward = {0, 0, 1};
    Vec3 mResetPoint = {0, 0, 0};
    SpringSmoother mArrow;
    float mOffTrackTime = 0;
    float mWarningDelay = kHudWarningDelay;
    float mCountdownDelay = kHudCountdownDelay;
    float mCountdownLength = kHudCountdownLength;
    uint8_t mVisible = 1;

  private:
    void DrawArrow();
};
