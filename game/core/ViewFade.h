// The colour overlay of one viewport: a value that moves toward a target at a constant rate. The value
// 1.0 shows the world clear; lower values cover it with the fade's colour.
#pragma once

#include <cstdint>

// Above this value a fade draws nothing.
constexpr float kViewFadeClearValue = 0.995f;

class ViewFade
{
  public:
    // rate = (target - value) / duration, and the fade runs. A duration of 0 or less jumps to the target.
    void Start(float target, float duration);
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    // While active: value += rate x dt, stopping at the target once it is reached.
    void Advance(float dt);
    // The overlay's alpha, (1 - value) x 255 in 0..255, kept in mAlpha; -1 when nothing is drawn.
    int OverlayAlpha();
    // 0xAARRGGBB of the overlay with mAlpha.
    uint32_t OverlayColor() const;

    float mRate = 0.0f;
    float mDuration = 0.0f;
    uint8_t mBlue = 0;
    uint8_t mGreen = 0;
    uint8_t mRed = 0;
    uint8_t mAlpha = 0;
    // The covered part of the viewport, from -1 to 1.
    float mLeft = -1.0f;
    float mTop = 1.0f;
    float mRight = 1.0f;
    float mBottom = -1.0f;
    float mTarget = 1.0f;
    float mValue = 1.0f;
    int32_t mActive = 0;
};
