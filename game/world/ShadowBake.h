// A terrain shadow map baked one texel a frame: the camera looks from each ground point toward the sun,
// and where the magenta sky shows at the centre of the frame the point is lit. Shared by the developer's
// two bakers, "ShadowBuilder" and "Observer2"; the map is written into the program's folder as
// kShadowMapFile.
#pragma once

#include "Vec3.h"

#include <cstdint>

struct I3dImage;

constexpr uint32_t kShadowSkyPixel = 0xffff00ff;
constexpr unsigned char kShadowLit = 0xff;
constexpr unsigned char kShadowDark = 0;
constexpr float kShadowEyeLift = 0.1f;
constexpr const char* kShadowMapFile = "ShadowMap.tga";

class ShadowBake
{
  public:
    ShadowBake() = default;
    ~ShadowBake();
    ShadowBake(const ShadowBake&) = delete;
    ShadowBake& operator=(const ShadowBake&) = delete;

    // The texel a read-back pixel gives.
    static unsigned char TexelFor(uint32_t pixel);

    // A width x height 8-bit map filled with fill, texels of texel units, baked from (0, firstRow). A map
    // still held is kept and the cursor starts again. 0, or -1 (logged) without memory for the map.
    int Start(int width, int height, float texel, int firstRow, unsigned char fill);
    // The eye over the texel at the cursor: on the shared terrain (0 without one), kShadowEyeLift above it.
    Vec3 Eye() const;
    // The centre pixel of the viewport just drawn, read before the frame is shown.
    void ReadCentrePixel();
    // The texel of the pixel last read, when one was; the last texel finishes the bake.
    void Advance();
    // The texel of pixel at the cursor, then the cursor moves on.
    void Step(uint32_t pixel);
    // Not running; the map (when one is held) written and freed.
    void Finish();
    int IsRunning() const { return mRunning; }
    const I3dImage* Image() const { return mImage; }

    int32_t mRunning = 0;
    int32_t mColumn = 0, mRow = 0;
    int32_t mWidth = 0, mHeight = 0;
    float mTexelX = 0, mTexelZ = 0;
    I3dImage* mImage = nullptr;
    int32_t mPixelRead = 0;
    uint32_t mPixel = 0;
};
