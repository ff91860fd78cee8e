// "Tree": the many static scenery models of a track. Each entity is a position, a rotation and a model
// number; the models are listed once in section "Tree" of "Entities.ini" in the class's data folder,
// with their scale, sway, collision, fruit and water-snapping settings.
#pragma once

#include "BBox.h"
#include "EntClassOf.h"
#include "Mat4.h"
#include "Vec3.h"

struct MDL3;
struct MDL3NODE;

constexpr int kTreeModels = 256;
constexpr int kTreeFruitNodes = 3;
constexpr int kTreeFruitNameSize = 64;
constexpr const char* kTreeIniFile = "Entities.ini";
constexpr const char* kTreeSection = "Tree";
constexpr const char* kTreeTextureFolder = "Models\\";
constexpr const char* kTreeTerrainName = "Terrain";
constexpr const char* kTreePickupClass = "Pickup";
constexpr float kTreeWaterLift = 0.15f;
constexpr float kTreeSwayX = 0.03f;
constexpr float kTreeSwayZ = 0.02f;
constexpr float kTreeSwayPeriodMin = 1000.0f;
constexpr float kTreeSwayPeriodMax = 3000.0f;
constexpr float kTreeUpright = -1.5707963f;
constexpr float kTreeFruitImpulse = 2.0f;

// One entry of the model table as the file gives it.
struct TreeModelSpec
{
    char model[SL_PATH_SIZE];
    float scale;
    float visRange;
    int32_t blow;
    int32_t solid;
    char fruitNode[kTreeFruitNodes][kTreeFruitNameSize];
    int32_t pickupType;
    int32_t snapToWater;
};

struct TreeModelEntry
{
    TreeModelSpec spec;
    MDL3* model;
    MDL3NODE* fruitNode[kTreeFruitNodes];
};

class Tree : public EntClassOf<Tree, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Tree";
    static constexpr int kPropertyCount = 8;

    static int ClsInit(const char* dataFolder, int count);
    static int ClsReset();
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);
    // Entry i from the selected section of the cached text; 0, or -1 when its model is missing or "!".
    static int ReadSpec(int i, TreeModelSpec* out);
    // The table entry of a model number, NULL outside 0..255.
    static TreeModelEntry* Entry(int modelId);
    // scale, upright, sway shear (when blowing), roll, pitch, yaw, then the position.
    static void BuildMatrix(float scale, const Vec3* pos, float yaw, float pitch, float roll, int blowing,
                            float sway, Mat4* out);

    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override;
    int OnCreate(Ent* node) override;
    int Start() override;
    int Shutdown() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    int DrawWorldBox(uint32_t colour) override;
    int DrawLocalBox(uint32_t colour) override;
    void SetPos(const Vec3* pos) override;
    void GetPos(Vec3* pos) override;
    int GetMatrix(Mat4* m) override;
    void SetHeading(void* p) override;
    int SetModel(void* p) override;
    int GetModel(void* p) override;
    int GetWorldBounds(float* box) override;
    int Collide(EntQuery* q) override;
    int OnHit(EntQuery* q) override;
    int Pick(PickQuery* q) override;
    int GetPropertyTable(VarDb** table, void** record) override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;
    int SaveProperties(const char* path) override;

    // The matrix with the sway of the class time.
    void SwayMatrix(Mat4* out) const;
    float Sway() const;

    Vec3 mPosition = {0, 0, 0};
    float mYaw = 0, mPitch = 0, mRoll = 0;
    Mat4 mWorld = {};
    int32_t mModelId = 0;
    float mSwayValue = 0;
    float mSwayPeriod = 0;
    float mSwayPhase = 0;
    BBox mBox = {};

  private:
    const TreeModelEntry* Model() const;
    int MeetsCopyLoadedBounds(MDL3* model, const PickQuery* q) const;
    void SnapToWater();
    int FreeAll();
};
