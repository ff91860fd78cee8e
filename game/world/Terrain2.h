// "Terrain2": the terrain of a track. It builds its own grid when its properties load, lays the physics
// height field over the grid's heights, draws the grid, and answers the ground queries of the world.
// Track files name it "Terrain", the entity every other entity stands on.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "TerrainGrid.h"

class PhysObject;
class PhysWorld;

constexpr float kTerrainFriction = 0.3f;
constexpr const char* kTerrainPhysName = "Terrain";
// Message SetTerrainDetail: unit = kTerrainDetailBase - kTerrainDetailRange x d.
constexpr float kTerrainDetailBase = 512.0f;
constexpr float kTerrainDetailRange = 480.0f;
constexpr int kTerrainNameSize = SL_PATH_SIZE;

class Terrain2 : public EntClassOf<Terrain2, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Terrain2";
    static constexpr int kPropertyCount = 18;

    ~Terrain2() override;

    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);
    // The shared "Terrain" entity when it is a Terrain2, else NULL.
    static Terrain2* Shared();

    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override;
    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int RenderOverlay() override;
    int UpdateTransform() override;
    int GetOrientation(void* p) override;
    int IntersectSegment(EntQuery* q) override;
    int Pick(PickQuery* q) override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;

    // The terrain height at (pos.x, pos.z) into *height (0 off the grid or without a grid). Answers 0.
    int GetElevation(const Vec3* pos, float* height);
    // TER_WANT_HEIGHT and TER_WANT_NORMAL of the sample at (pos.x, pos.z).
    int QueryGround(const Vec3* pos, TerrainSample* sample);
    TerrainGrid* Grid() const { return mGrid; }
    PhysObject* Physics() const { return mPhysics; }

    int32_t mFullAmbient = 0;
    int32_t mDraw = 0;
    float mDetailUTile = 0;
    float mDetailVTile = 0;
    float mDetailDist = 0;
    float mDetailControl = 0;
    char mMapName[kTerrainNameSize] = {};
    char mBaseTexName[kTerrainNameSize] = {};
    char mDetailTexName[kTerrainNameSize] = {};
    char mTerrainTexPath[kTerrainNameSize] = {};
    PhysObject* mPhysics = nullptr;
    TerrainGrid* mGrid = nullptr;
    float mFarCull = 0;
    int32_t mDrawDetailMap = 0;
    int32_t mTest = 0;
    float mScale = 0;
    float mElvScale = 0;
    int32_t mTileHeight = 0;
    int32_t mTileWidth = 0;

  private:
    void BuildGrid();
    void ApplySettings();
    void RebuildPhysics();
    void DestroyPhysics();
    int SetTerrainDetail(float d);

    static PhysWorld* sPhysWorld;
};
