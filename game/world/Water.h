// "Water": the settings of the terrain's water surface. It finds the terrain at start, loads the caustic
// frames and the class's reflection cube, scrolls and animates the surface, and draws the water pass.
#pragma once

#include "EntClassOf.h"
#include "TerrainGrid.h"

constexpr int kWaterMaxCaustics = 64;
constexpr int kWaterFrameMs = 33;
constexpr float kWaterScrollU = 0.2f;
constexpr float kWaterScrollV = 0.1f;
constexpr float kWaterWaveRate = 0.3f;
constexpr const char* kWaterCubeFile = "sky_cube_mipmap.dds";
constexpr const char* kWaterCubeName = "ENVIRON";
constexpr const char* kWaterCausticFormat = "Caustic1\\Test_0%02i";
// Message 131: p <- wave phase, q <- wave height.
constexpr unsigned kWaterMsgGetWave = 131;

class Water : public EntClassOf<Water, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Water";
    static constexpr int kPropertyCount = 18;

    ~Water() override;

    static int ClsInit(const char* dataFolder, int count);
    static int ClsReset();
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);
    // The class's reflection cube, -1 when it did not load.
    static int ReflectionCube();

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

    // The caustic texture the next draw binds: -1 without frames.
    int CurrentCaustic() const;
    TerrainGrid* Grid() const;

    int32_t mDraw = 1;
    float mDiffuse[4] = {};
    float mSpecular[4] = {};
    float mEmissive[4] = {};
    float mShininess = 0;
    float mElv = 0;
    float mWaveHeight = 0;
    float mScrollU = 0, mScrollV = 0, mWavePhase = 0;
    int32_t mNumCausticTex = 0;
    int32_t mCaustics[kWaterMaxCaustics] = {};
    int32_t mCausticFrame = 0;
    int32_t mFrameInterval = kWaterFrameMs;
    int32_t mNextFrameMs = 0;
    int32_t mStarted = 0;

  private:
    void FindGrid();
    void LoadCaustics();
    void ReleaseCaustics();
    void ApplySettings();
    int FreeAll();
};

// A terrain frees its grid: the water forgets it when it is the one it draws on, so that nothing reaches the
// freed grid (a terrain the editor deletes goes before the water).
void WaterForgetGrid(const TerrainGrid* grid);
