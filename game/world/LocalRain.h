// "LocalRain": falling rain as three scrolling, tinted texture layers on a spindle around the viewer.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "MeshBuffer.h"

constexpr int kRainLayers = 3;
constexpr int kRainLonSegsMin = 8;
constexpr int kRainLonSegsMax = 32;
constexpr float kRainTipRadius = 0.1f;
constexpr uint32_t kRainEdgeColor = 0x00FFFFFF;
constexpr uint32_t kRainMiddleColor = 0xFFFFFFFF;
constexpr int kRainAlphaRef = 2;

class LocalRain : public EntClassOf<LocalRain, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "LocalRain";
    static constexpr int kPropertyCount = 24;

    static void DeclareProperties(VarDb* db);
    // Layer i's tiling and v scroll: tileFactor x 1, 2, 4 scrolling at scroll x 1, 1/2, 1/4.
    static void LayerMatrix(int layer, float tileFactor, float scroll, Mat4* out);
    // The ring count the mesh is built with: mLonSegs held to kRainLonSegsMin..kRainLonSegsMax.
    static int LonSegs(int requested);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;

    float mSize = 0, mHeight = 0;
    int32_t mLatSegs = 0, mLonSegs = 0;
    int32_t mTexture = -1;
    float mTileFactor = 0, mRate = 0, mYawRate = 0;
    int32_t mDraw = 0;
    uint32_t mColor = 0;
    char mTextureName[SL_PATH_SIZE] = {};
    int32_t mFogEnable = 0;
    float mFogStart = 0, mFogEnd = 0;
    uint32_t mFogColor = 0;
    MeshBuffer mMesh;
    float mScroll = 0, mYaw = 0;

  private:
    void BuildMesh();
    void ReloadTexture();
    void SetStates();
};
