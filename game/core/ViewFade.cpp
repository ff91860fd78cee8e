/*
 * Moves a value toward a target and turns it into an overlay's alpha and colour. Start sets the
 * rate and Advance applies it; OverlayColor packs the alpha that OverlayAlpha stored, so
 * OverlayAlpha has to be called first.
 */
#include "ViewFade.h"

void ViewFade::Start(float target, float duration)
{
    mTarget = target;
    mDuration = duration;
    if (duration <= 0.0f)
    {
        mRate = 0.0f;
        mValue = target;
        mActive = 0;
        return;
    }
    mRate = (target - mValue) / duration;
    mActive = 1;
}

void ViewFade::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    mRed = red;
    mGreen = green;
    mBlue = blue;
}

void ViewFade::Advance(float dt)
{
    if (!mActive)
        return;
    mValue += mRate * dt;
    // The rate's sign picks the side to test; a rate of 0 ends the fade at once.
    int reached = mRate > 0.0f ? mValue >= mTarget : mValue <= mTarget;
    if (!reached)
        return;
    mValue = mTarget;
    mActive = 0;
}

int ViewFade::OverlayAlpha()
{
    if (mValue > kViewFadeClearValue)
        return -1;
    float alpha = (1.0f - mValue) * 255.0f;
    if (alpha > 255.0f)
        alpha = 255.0f;
    if (alpha < 0.0f)
        alpha = 0.0f;
    mAlpha = static_cast<uint8_t>(alpha);
    return mAlpha;
}

uint32_t ViewFade::OverlayColor() const
{
    return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | mBlue;
}
