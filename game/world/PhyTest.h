// "PhyTest": a loose prop simulated by the physics layer (hay bales, barrels, cones), pushed about by the
// mowers and, for spheres, by the wind of the "Environment" entity.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "SlSystem.h"

// Declares a prop that holds both a model and a physics body, with the declared properties, the
// matrices derived from them and the limits and drag factors the simulation uses. Position and
// angles flow to the body through UpdateTransform; Update brings the body's motion back.
class PhysObject;
struct MDL3;

// The values are those of the bodyType property, whose range is 0 to 3, so changing them changes
// what stored data means.
enum PhysBodyType
{
    PHYS_BODY_SPHERE = 0,
    PHYS_BODY_BOX = 1,
    PHYS_BODY_CAPSULE = 2,
    PHYS_BODY_NONE = 3,
};

constexpr int kPhySurfaceNameSize = 48;
constexpr int kPhyWindFloats = 7;
constexpr float kPhyMinSize = 0.1f;
// The masses stand in when the property is zero or negative.
constexpr float kPhyStaticMass = 100000.0f;
constexpr float kPhyDynamicMass = 1000.0f;
constexpr float kPhyDrag = 3.0278502f;
constexpr float kPhyWindDrag = 302.785f;
// Also the ceiling for a prop's height, with or without a terrain.
constexpr float kPhyDefaultExtent = 1024.0f;
constexpr char kPhyDefaultSurface[] = "HayBale";

class PhyTest : public EntClassOf<PhyTest, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "PhyTest";
    static constexpr int kPropertyCount = 28;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static int ClsReset();
    static void ClsShutdown();
    // The terrain's extent along x and z; kPhyDefaultExtent each without a terrain.
    static void TerrainExtent(float* maxX, float* maxZ);

    ~PhyTest() override;

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int UpdateTransform() override;
    void SetYaw(void* p) override;
    float GetYaw() override;
    int GetOrientation(void* p) override;

    char mModelFile[SL_PATH_SIZE] = {};
    MDL3* mModel = nullptr;
    // The full placement including translation, used for drawing; the inherited mMatrix has the
    // rotation alone.
    Mat4 mRotation;
    // Full edge lengths for a box; after BuildShape a sphere holds its radius in all three.
    Vec3 mSize = {0, 0, 0};
    float mMass = 0;
    // Owned: deleted by Start, Destroy and the destructor.
    PhysObject* mObject = nullptr;
    int32_t mBodyType = PHYS_BODY_BOX;
    float mYaw = 0, mPitch = 0, mRoll = 0;
    char mSurfaceName[kPhySurfaceNameSize] = {};
    uint8_t mStatic = 0;
    int32_t mCategories = 0, mCollides = 0;
    // Centre of the model's bounds in model space, the offset between mPos and the body.
    Vec3 mCentre = {0, 0, 0};
    float mVisFactor = 1.0f;
    float mWind[kPhyWindFloats] = {};
    float mMu = 0;

  private:
    void LoadModel();
    void BuildShape();
    void ClampToTerrain();
    void ApplyDrag(float dt);
    void ApplyWind(float dt);
    void ReleaseModel();
    void WorldBoxFromBody();
};
