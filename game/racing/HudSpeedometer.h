// "HudSpeedometer": the speed and gear at the viewport's bottom right, as a dial with a needle or as
// digits, and the start's "READY", "SET", "MOW!" in the middle of the screen.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "HudParts.h"

class TextFont;

constexpr float kHudMphFactor = 2.236936f;
constexpr float kHudKphFactor = 3.6f;
constexpr float kHudSweep = 5.246214f;
constexpr float kHudAngleOffset = 3.669282f;
constexpr float kHudFullScaleMph = 44.72f;
constexpr float kHudFullScaleKph = 44.444447f;
constexpr int kHudSmallViewport = 260;

enum HudCountdownWord
{
    HUD_WORD_READY = 0,
    HUD_WORD_SET = 1,
    HUD_WORD_MOW = 2,
    HUD_WORD_NONE = 3,
};

class HudSpeedometer : public EntClassOf<HudSpeedometer, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudSpeedometer";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 7;

    static void DeclareProperties(VarDb* db);
    // The digits' font and the countdown's font.
    static void SetFonts(TextFont* font, TextFont* title);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;
    int GameEvent(int kind, int value) override;

    void SetGear(int gear);
    // The needle's angle before the offset, for the current speed and face.
    float NeedleAngle() const;
    // The shown number: trunc(unit factor x speed).
    int ShownSpeed() const;
    void DrawDigital(float x, float y);
    void DrawDial(float x, float y);

    float mStartAngle = 0;
    float mSweep = kHudSweep;
    float mAngleOffset = kHudAngleOffset;
    float mMinSpeed = 0;
    float mFullScaleMph = kHudFullScaleMph;
    float mFullScaleKph = kHudFullScaleKph;
    float mNeedleTexOffset = 0;
    float mNeedleScreenOffset = 0;
    float mSpeed = 0;
    int32_t mTexture = -1;
    int32_t mGear = 0;
    float mGearX = 54.0f;
    float mGearY = 123.0f;
    uint8_t mVisible = 1;
    float mCountdownTimer = 0;
    int32_t mCountdownWord = HUD_WORD_NONE;
    float mDialSize[2] = {};
    float mNeedleSize[2] = {};
    float mNeedleRect[4] = {};
    float mMarkerSize[2] = {};
    char16_t mGearLetter[2] = {u'N', 0};
    uint8_t mDigital = 0;
    uint8_t mMetric = 0;
    float mUnitFactor = kHudMphFactor;

  private:
    void DrawCountdown();
};
