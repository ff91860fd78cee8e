// A scripted show of up to sixteen full-screen picture layers that fade, pan and zoom.
#pragma once

#include "DataPath.h"
#include "I3dTexTable.h"

#include <cstdint>

constexpr int kSlideCount = 16;
constexpr int kSlideSoundSlots = 10;
constexpr int kSlideStreamSlots = 4;

class Slide
{
  public:
    Slide();
    void Reset();
    void ResetPanZoom();
    // Releases the old texture and loads the slide's folder + file as a shared texture. 0 / -1.
    int LoadTexture(const char* file);
    void ReleaseTexture();
    void SetFolder(const char* folder);
    void Update(float dt);
    // Each of r, g, b clamped to 0..1; the alpha byte is left to the fade.
    void SetColor(float r, float g, float b);
    void Draw() const;

    I3dTexture mTexture;
    int mVisible;
    float mAlpha;
    float mFadeRate;
    float mX, mY;
    float mXPanRate, mYPanRate;
    float mZoom;
    float mZoomRate;
    uint32_t mColor;
    DataPath mPath;

  private:
    void Fade(float dt);
};

class SlideShow
{
  public:
    SlideShow();
    ~SlideShow();
    SlideShow(const SlideShow&) = delete;
    SlideShow& operator=(const SlideShow&) = delete;

    void Reset();
    void SetDataPath(const char* path);
    void Start() { mRunning = 1; }
    void Stop() { mRunning = 0; }
    void Update(int ms);
    void Draw();
    // NULL for an index outside 0..kSlideCount - 1.
    Slide* GetSlide(int i);
    // -1 for an index outside each table; the slot is forgotten (nothing is played).
    int ForgetSound(int i);
    int ForgetStream(int i);

    Slide mSlides[kSlideCount];
    int mSkipFlag;
    int mSkipEnabled;
    int mRunning;
    int mSounds[kSlideSoundSlots];
    int mStreams[kSlideStreamSlots];
    DataPath mPath;
};
