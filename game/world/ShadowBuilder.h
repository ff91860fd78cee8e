// "ShadowBuilder": the developer's terrain shadow baker. Made a viewport's camera and started with its
// "Do Shadow!" button, it looks from one ground point after another toward the sun, one texel a frame,
// with the sky cleared to magenta: where magenta shows the point is lit, anything else shadows it. The
// finished map is written into the program's folder as kShadowMapFile.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "ShadowBake.h"

#include <cstdint>

constexpr int kShadowMapSize = 2048;
constexpr float kShadowTexelSize = 0.5f;
constexpr float kShadowFov = 0.34906f;
constexpr float kShadowSunFallback = 10000.0f;

class ShadowBuilder : public EntClassOf<ShadowBuilder, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ShadowBuilder";
    static constexpr int kPropertyCount = 3;

    static void DeclareProperties(VarDb* db);
    static unsigned char TexelFor(uint32_t pixel) { return ShadowBake::TexelFor(pixel); }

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
    int IsRunning() const { return mBake.IsRunning(); }
    const I3dImage* Image() const { return mBake.Image(); }

    ShadowBake mBake;
    float mFov = kShadowFov;
    Vec3 mSun = {0, 0, 0};
};
