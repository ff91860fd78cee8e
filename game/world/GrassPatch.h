// "GrassPatch": up to twelve grass layers, each a rectangle of one grass texture with a height range, a
// density and a kind (loose blades or crossed clumps), placed by a grey map or by a compiled ".fol" file.
// It builds static meshes, one per block of the map (or cell of the file), and hangs each as a
// "GrassMesh" under the world's static cell that holds it; the meshes fade out with distance.
#pragma once

#include "BBox.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "GrassBuild.h"
#include "MeshBuffer.h"

#include <vector>

constexpr int kGrassMeshFormat = 33;
constexpr float kGrassBladeSpread = 1.4f;
constexpr float kGrassBladeShift = 0.2f;
constexpr float kGrassFadeStart = 0.9f;
constexpr float kGrassAlphaRefScale = 150.0f;
constexpr const char* kGrassTerrainName = "Terrain";
constexpr const char* kGrassCullClass = "CullNode2d";

struct GrassLayer
{
    float vTop, vBottom, uLeft, uRight;
    float minHeight, maxHeight;
    int32_t density;
    int32_t type;
    char grassMapFile[SL_PATH_SIZE];
    float yOffset;
    int32_t flip90;
};

class GrassPatch;

// One built piece of grass: a mesh, its box and the patch's texture, drawn with a distance fade.
class GrassMesh : public EntClassOf<GrassMesh, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "GrassMesh";
    static constexpr int kPropertyCount = 1;

    ~GrassMesh() override;
    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Render() override;
    int DrawWorldBox(uint32_t colour) override;
    int UpdateTransform() override;
    void GetPos(Vec3* pos) override;
    int GetName(char (&out)[kEntNameSize]) override;
    int GetWorldBounds(float* box) override;
    float* GetWorldBoundsAddress() override;
    int Collide(EntQuery* q) override;
    int GetPropertyTable(VarDb** table, void** record) override;

    MeshBuffer mMesh;
    BBox mBox = {};
    float mBounds[6] = {};
    int32_t mTexture = -1;
    Vec3 mPosition = {0, 0, 0};
    float mVisDist = 0;
    // The patch that built it; cleared when either goes first.
    GrassPatch* mOwner = nullptr;
};

class GrassPatch : public EntClassOf<GrassPatch, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "GrassPatch";
    static constexpr int kPropertyCount = 139;

    ~GrassPatch() override;
    static int ClsReset();
    static void DeclareProperties(VarDb* db);
    // The editor's "Compile" button: the map placements into "<name>.fol" in the data folder.
    static void CompileButton(void* record);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int UpdateTransform() override;
    int Collide(EntQuery* q) override;

    // Writes the placements of every layer's map into the ".fol" file. The number of records written,
    // or -1 when the file cannot be written or the settings are refused.
    int Compile();
    // The grass meshes of the last build.
    const std::vector<GrassMesh*>& Meshes() const { return mMeshes; }
    void ForgetMesh(GrassMesh* mesh);
    // 1 when scale and block size can divide positions.
    int SettingsUsable() const;

    char mTextureFile[SL_PATH_SIZE] = {};
    char mPosFile[SL_PATH_SIZE] = {};
    int32_t mTexture = -1;
    int32_t mBlockSize = 0;
    float mScale = 0;
    float mVisDist = 0;
    GrassLayer mLayers[kGrassLayers] = {};
    float mAspect = 0;
    int32_t mBuilt = 0;

  private:
    struct Writer;

    void DestroyMeshes();
    void LoadTexture();
    void BuildFromRecords(const std::vector<GrassRecord>& records);
    void BuildFromMaps();
    void BuildBlock(const uint8_t* mask, int c0, int r0);
    void WriteSpotQuads(Writer* w, const GrassLayer& layer, float x, float z, int fromMap);
    void WriteBlade(Writer* w, const GrassLayer& layer, float x, float z);
    void WriteClump(Writer* w, const GrassLayer& layer, float x, float z);
    float Ground(float x, float z);
    void AddMeshEntity(GrassMesh* mesh);

    std::vector<GrassMesh*> mMeshes;
};
