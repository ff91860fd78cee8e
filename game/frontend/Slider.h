// "Slider": a value from 0 to 1 shown as a bar, moved at half its range a second while left or right is
// held; while it moves the screen hears {id, 0} every frame.
#pragma once

#include "Ctl3Base.h"

constexpr float kSliderRate = 0.5f;
constexpr float kSliderLabelGap = 20.0f;
constexpr float kSliderBorder = 2.0f;

class Slider : public EntClassOf<Slider, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Slider";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db);

    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;
    void Focus() override;

    // Clamped to 0..1.
    void SetValue(float value);

    uint32_t mColor = kCtlColorPlain;
    float mBarWidth = 0.0f;
    float mBarHeight = 0.0f;
    float mValue = 0.0f;
    int mDirection = 0;
    float mLabelGap = kSliderLabelGap;

  private:
    uint32_t FrameColor() const;
};
