// "Terrain": the older terrain entity. Every entity of the class shares one grid, built by the first one
// whose properties load; the grid lives until the last of them is freed. It has no physics shape.
#pragma once

#include "EntClassOf.h"
#include "TerrainGrid.h"
#include "Vec3.h"

constexpr float kTerrainOldDetailDist = 520.0f;
constexpr const char* kTerrainFreedLog = "TD ";

class Terrain : public EntClassOf<Terrain, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Terrain";
    static constexpr int kPropertyCount = 17;

    ~Terrain() override;

    static void DeclareProperties(VarDb* db);
    // The class's grid, or NULL before any entity built it.
    static TerrainGrid* ClassGrid();
    static int GridUsers();

    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override;
    int OnCreate(Ent* node) override;
    int Start() override;
    int Shutdown() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    void SetPos(const Vec3* pos) override;
    void GetPos(Vec3* pos) override;
    int SetVisible(int visible) override;
    int GetVisible(int* visible) override;
    int IntersectSegment(EntQuery* q) override;
    int GetPropertyTable(VarDb** table, void** record) override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;
    int SaveProperties(const char* path) override;
    void SetSourceFile(int index) override;
    int GetSourceFile() override;

    Vec3 mPosition = {0, 0, 0};
    Vec3 mViewerPos = {0, 0, 0};
    int32_t mFullAmbient = 0;
    int32_t mDrawDetailMap = 0;
    int32_t mDraw = 0;
    float mDetailUTile = 0;
    float mDetailVTile = 0;
    float mDetailDist = 0;
    float mDetailControl = 0;
    float mScale = 0;
    float mElvScale = 0;
    char mMapName[SL_PATH_SIZE] = {};
    char mBaseTexName[SL_PATH_SIZE] = {};
    char mDetailTexName[SL_PATH_SIZE] = {};
    char mTerrainTexPath[SL_PATH_SIZE] = {};
    int32_t mTileWidth = 0;
    int32_t mTileHeight = 0;
    int32_t mTest = 0;
    int32_t mSourceFile = -1;
    // Set by SetViewerPos; until then the level of detail follows the engine's camera.
    int32_t mViewerSet = 0;
    // This entity holds one reference to the class grid.
    int32_t mHoldsGrid = 0;

  private:
    void JoinGrid();
    void LeaveGrid();
    void ApplySettings();
    int FreeAll();
};
