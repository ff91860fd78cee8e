/*
 * Animates and draws a stack of sixteen picture layers. Update turns milliseconds into seconds and
 * advances the fade, pan and zoom of the slides; Draw renders the visible ones in array order, so
 * a higher index covers a lower one. Both return at once while mRunning is 0. The fade copies
 * mAlpha into the top byte of mColor, so a new alpha shows only after the next Update.
 * Slide::LoadTexture uses the folder set beforehand by SetDataPath.
 */
#include "SlideShow.h"

#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "Dx8Kernel.h"
#include "I3dTexFile.h"
#include "Mat4.h"

#include <cfloat>

namespace
{

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kFadeOutEnd = 0.001f;
constexpr float kFadeInEnd = 0.999f;
constexpr int kSlideAlphaRef = 1;
constexpr int kNoSlot = -1;

// Negative values and NaN give 0, because NaN fails the first comparison. The fraction is dropped:
// 0.5 becomes 127.5, then 127.
uint8_t UnitToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return (uint8_t)(v * 255.0f);
}

void SlideStates(int textured, uint32_t color)
{
    D3dSetLighting(0);
    D3dSetFogEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    // With a reference of 1 and GREATER, pixels whose alpha byte is 0 or 1 are dropped before
    // blending.
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kSlideAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetAddressU(0, D3DTADDRESS_WRAP);
    D3dSetAddressV(0, D3DTADDRESS_WRAP);
    // A textured slide multiplies the texture by the colour factor, in colour and in alpha.
    // Without a texture the first argument is the factor itself, which gives a plain coloured
    // rectangle that still fades.
    int op = textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    int arg1 = textured ? D3DTA_TEXTURE : D3DTA_TFACTOR;
    D3dSetColorOp(0, op);
    D3dSetColorArg1(0, arg1);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, op);
    D3dSetAlphaArg1(0, arg1);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    D3dSetTextureFactor(color);
}

} // namespace

// mTexture must hold I3D_TEX_NONE before Reset runs, since Reset releases whatever handle it finds
// there.
Slide::Slide() : mTexture(I3D_TEX_NONE)
{
    Reset();
}

void Slide::ReleaseTexture()
{
    if (mTexture != I3D_TEX_NONE)
        I3dTexRelease(mTexture);
    mTexture = I3D_TEX_NONE;
}

void Slide::Reset()
{
    ReleaseTexture();
    mVisible = 0;
    mAlpha = 0.0f;
    mFadeRate = 0.0f;
    mColor = kWhite;
    ResetPanZoom();
}

void Slide::ResetPanZoom()
{
    mX = mY = 0.0f;
    mXPanRate = mYPanRate = 0.0f;
    mZoom = 1.0f;
    mZoomRate = 0.0f;
}

void Slide::SetFolder(const char* folder)
{
    mPath.SetDir(folder);
}

int Slide::LoadTexture(const char* file)
{
    // The old texture goes first, so a failed load leaves the slide untextured and drawn in plain
    // colour.
    ReleaseTexture();
    mPath.SetFile(file);
    if (mPath.mEnd[0] == 0)
        return -1; // the name did not fit after the folder
    mTexture = I3dTexLoad(mPath.Path(), nullptr, 1);
    return mTexture != I3D_TEX_NONE ? 0 : -1;
}

void Slide::Fade(float dt)
{
    mAlpha += mFadeRate * dt;
    // A rate of zero takes this branch too, so a resting slide at alpha 0.001 or less snaps to 0.
    // On reaching either end the rate is cleared, which stops the fade there.
    if (mFadeRate < FLT_EPSILON)
    {
        if (mAlpha <= kFadeOutEnd)
        {
            mAlpha = 0.0f;
            mFadeRate = 0.0f;
        }
    }
    else if (mAlpha >= kFadeInEnd)
    {
        mAlpha = 1.0f;
        mFadeRate = 0.0f;
    }
    // Written on every update, even without a fade; this is how an alpha set directly by a script
    // reaches the drawn colour.
    mColor = (mColor & 0x00FFFFFF) | (uint32_t)UnitToByte(mAlpha) << 24;
}

void Slide::Update(float dt)
{
    Fade(dt);
    // The rates are subtracted: a positive X pan rate moves the picture toward negative x, as if
    // the view panned across it.
    mX -= mXPanRate * dt;
    mY -= mYPanRate * dt;
    mZoom += mZoomRate * dt;
}

void Slide::SetColor(float r, float g, float b)
{
    mColor = (mColor & 0xFF000000) | (uint32_t)UnitToByte(r) << 16 | (uint32_t)UnitToByte(g) << 8 |
             (uint32_t)UnitToByte(b);
}

void Slide::Draw() const
{
    Mat4 world;
    Mat4InitIdentity(&world);
    world.m[0][0] = mZoom;
    world.m[1][1] = mZoom;
    // The offset is scaled too, so a vertex x lands at mZoom * (x + mX). The picture point at -mX,
    // -mY therefore stays at the origin while the zoom changes.
    world.m[3][0] = mX * mZoom;
    world.m[3][1] = mY * mZoom;
    D3dSetWorldMatrix(&world);
    int textured = mTexture != I3D_TEX_NONE;
    SlideStates(textured, mColor);
    if (textured)
        D3dSetTexture(0, mTexture);
    else
        D3dClearTexture(0);
    D3dDrawRect(-1.0f, 1.0f, 1.0f, -1.0f, 0.0f);
}

SlideShow::SlideShow()
{
    // Reset does not touch the sound and stream slots, so they get their empty value separately
    // below.
    Reset();
    for (int& s : mSounds)
        s = kNoSlot;
    for (int& s : mStreams)
        s = kNoSlot;
}

SlideShow::~SlideShow()
{
    for (int i = 0; i < kSlideSoundSlots; i++)
        ForgetSound(i);
    for (int i = 0; i < kSlideStreamSlots; i++)
        ForgetStream(i);
    // Slide has no destructor of its own, so its texture has to be released here.
    for (Slide& s : mSlides)
        s.ReleaseTexture();
}

void SlideShow::Reset()
{
    mRunning = 0;
    mSkipFlag = 0;
    mSkipEnabled = 0;
    for (Slide& s : mSlides)
        s.Reset();
}

void SlideShow::SetDataPath(const char* path)
{
    mPath.SetDir(path);
    for (Slide& s : mSlides)
        s.SetFolder(path);
}

void SlideShow::Update(int ms)
{
    if (!mRunning)
        return;
    float dt = (float)ms * 0.001f;
    for (Slide& s : mSlides)
        s.Update(dt);
}

void SlideShow::Draw()
{
    if (!mRunning)
        return;
    for (const Slide& s : mSlides)
        if (s.mVisible)
            s.Draw();
}

Slide* SlideShow::GetSlide(int i)
{
    return i >= 0 && i < kSlideCount ? &mSlides[i] : nullptr;
}

int SlideShow::ForgetSound(int i)
{
    if (i < 0 || i >= kSlideSoundSlots)
        return -1;
    mSounds[i] = kNoSlot;
    return 0;
}

int SlideShow::ForgetStream(int i)
{
    if (i < 0 || i >= kSlideStreamSlots)
        return -1;
    mStreams[i] = kNoSlot;
    return 0;
}
