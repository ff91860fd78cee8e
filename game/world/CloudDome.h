// "CloudDome2": a textured, tinted, slowly turning and scrolling cloud hemisphere, with an optional fog of
// its own; and "CloudGrid", a flat scrolling cloud layer on the class's shared 20 x 20 mesh.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "MeshBuffer.h"

constexpr int kCloudLatSegsMin = 4;
constexpr int kCloudLatSegsMax = 16;
constexpr int kCloudLonSegsMin = 8;
constexpr int kCloudLonSegsMax = 32;
constexpr int kCloudGridCells = 20;
constexpr int kCloudGridFormat = 103;

class CloudDome : public EntClassOf<CloudDome, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "CloudDome2";
    static constexpr int kPropertyCount = 24;

    static void DeclareProperties(VarDb* db);
    // The segment counts the mesh is built with, held to sizes that neither divide by zero nor overflow
    // the 16-bit indices.
    static int LatSegs(int requested);
    static int LonSegs(int requested);
    static int VertexCount(int latSegs, int lonSegs) { return latSegs * lonSegs + 3; }
    static int TriangleCount(int latSegs, int lonSegs) { return lonSegs * (2 * latSegs - 1); }
    // The texture matrix: u and v tiled, u scrolled.
    static void TexMatrix(float tileFactor, float uScroll, Mat4* out);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    int SetVisible(int visible) override;
    int GetVisible(int* visible) override;

    float mSize = 0, mHeight = 0;
    int32_t mLatSegs = 0, mLonSegs = 0;
    int32_t mTexture = -1;
    float mTileFactor = 0, mXRate = 0, mYawRate = 0;
    int32_t mDraw = 0;
    uint32_t mColor = 0;
    char mTextureName[SL_PATH_SIZE] = {};
    int32_t mFogOverride = 0;
    float mFogStart = 0, mFogEnd = 0;
    uint32_t mFogColor = 0;
    MeshBuffer mMesh;
    float mUScroll = 0, mYaw = 0;

  private:
    void BuildMesh();
    void SetStates();
};

class CloudGrid : public EntClassOf<CloudGrid, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "CloudGrid";
    static constexpr int kPropertyCount = 13;

    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int SetVisible(int visible) override;
    int GetVisible(int* visible) override;

    char mTextureFile[SL_PATH_SIZE] = {};
    float mSpeed = 0, mScale = 0, mTileFactor = 0;
    uint32_t mColor = 0;
    float mScroll = 0;
    int32_t mTexture = -1;
    int32_t mDraw = 0;

  private:
    void SetStates();
};
