// "ShadowBuilder": the developer's terrain shadow baker. Made a viewport's camera and started with its
// "Do Shadow!" button, it looks from one ground point after another toward the sun, one texel a frame,
// with the sky cleared to magenta: where magenta shows the point is lit, anything else shadows it. The
// finished map is written into the program's folder as kShadowMapFile.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

#include <cstdint>

struct I3dImage;

constexpr int kShadowMapSize = 2048;
constexpr float kShadowTexelSize = 0.5f;
constexpr float kShadowFov = 0.34906f;
constexpr float kShadowEyeLift = 0.1f;
constexpr uint32_t kShadowSkyPixel = 0xffff00ff;
constexpr unsigned char kShadowLit = 0xff;
constexpr unsigned char kShadowDark = 0;
constexpr float kShadowSunFallback = 10000.0f;
constexpr const char* kShadowMapFile = "ShadowMap.tga";

class ShadowBuilder : public EntClassOf<ShadowBuilder, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ShadowBuilder";
    static constexpr int kPropertyCount = 3;

    static void DeclareProperties(VarDb* db);
    // The texel a read-back pixel gives.
    static unsigned char TexelFor(uint32_t pixel);

    ~ShadowBuilder() override;
    int OnCreate(Ent* node) override;
    int Render() override;
    // Reads the centre pixel of the frame just drawn, before it is shown.
    int RenderOverlay() override;
    int GetView(View* view) override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int Destroy() override;

    // "Do Shadow!": a new bake from texel (0, 0).
    void StartBake();
    // The texel of the frame read back, then the cursor moves on; the last texel writes the map.
    void BakeStep(uint32_t pixel);
    int IsRunning() const { return mRunning; }
    const I3dImage* Image() const { return mImage; }

    int32_t mRunning = 0;
    int32_t mColumn = 0, mRow = 0;
    int32_t mWidth = kShadowMapSize, mHeight = kShadowMapSize;
    float mTexelX = kShadowTexelSize, mTexelZ = kShadowTexelSize;
    I3dImage* mImage = nullptr;
    float mFov = kShadowFov;
    Vec3 mSun = {0, 0, 0};
    int32_t mPixelRead = 0;
    uint32_t mPixel = 0;

  private:
    void Finish();
};
