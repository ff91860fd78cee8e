// "Sun": a far sun disc circling the viewer, the directional light it casts, a halo of lens flares while
// it stands above the horizon, and a screen glare when the viewer looks almost straight at it unblocked.
// "LensFlare": eight sprites along the line from the screen centre through a light's screen position,
// faded in and out by an occlusion ray.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr float kSunDistance = 8000.0f;
constexpr float kSunGlareThreshold = 0.97f;
constexpr float kSunGlareGain = 255.0f / (1.0f - kSunGlareThreshold);
constexpr float kSunGlareMax = 255.0f;
constexpr float kSunMinElevation = 0.087265f;
constexpr float kSunHaloSize = 4.0f;
constexpr float kSunGlareHalfWidth = 1.5f;
constexpr int kSunAlphaRef = 2;
constexpr const char* kSunHaloName = "Lens halos";
constexpr const char* kSunHaloParent = "VeryLast";
constexpr const char* kSunDiscTexture = "SunDisc";
constexpr const char* kSunGlareTexture = "Glare";

constexpr int kFlareCount = 8;
constexpr float kFlareFadeRate = 2.78f;
constexpr float kFlareFadeMin = 1.1920929e-7f;
constexpr float kFlareDepthBase = 0.125f;
constexpr float kFlareDepthGain = 0.087f;
constexpr uint32_t kFlareInitialColor = 0xAFFFFFFF;
constexpr const char* kFlareTextures[2] = {"Lens Flare 1", "Lens Flare 2"};

struct FlareSprite
{
    int32_t texture;
    int32_t colour;
    float halfSize;
    float axis;
    float spare;
};

class LensFlare : public EntClassOf<LensFlare, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "LensFlare";
    static constexpr int kPropertyCount = 15;

    ~LensFlare() override;

    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);
    // The fade after dt seconds with the source seen (1) or hidden or off screen (0).
    static float StepFade(float fade, int seen, float dt);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    void SetPos(const Vec3* pos) override;

    uint32_t mColor = 0;
    float mSizeScale = 1.0f;
    float mFade = 0;
    int32_t mFlareCount = kFlareCount;
    FlareSprite mFlares[kFlareCount] = {};
    int32_t mOnScreen = 0;
    // The owner's pointer to this flare, cleared when the flare goes first.
    LensFlare** mOwnerSlot = nullptr;

  private:
    void DrawSprites(float x, float y, float k);
};

class Sun : public EntClassOf<Sun, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Sun";
    static constexpr int kPropertyCount = 20;

    ~Sun() override;

    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);
    // The glare for a view-space alignment f (1: straight ahead) with nothing in the way.
    static float GlareFor(float f, float glare);
    // The glare after dt seconds of decay.
    static float DecayGlare(float glare, float rate, float dt);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int RenderOverlay() override;
    // The centre the sun circles: the world render gives the camera position.
    void SetPos(const Vec3* pos) override;

    // The sun's elevation with its accumulated offset.
    float Elevation() const { return mElevation + mElevationOffset; }
    // The halo, NULL once it is gone: the world's unload may destroy it before the sun.
    LensFlare* Halo() const { return mHalo; }
    int Light() const { return mLight; }

    Vec3 mCentre = {0, 0, 0};
    int32_t mDrawGlare = 1;
    uint32_t mSunColor = 0;
    Ent* mRoot = nullptr;
    LensFlare* mHalo = nullptr;
    int32_t mLight = -1;
    float mLightColor[3] = {};
    float mAzimuth = 0, mElevation = 0;
    float mAzimuthOffset = 0, mElevationOffset = 0;
    float mYawRate = 0, mPitchRate = 0;
    float mScale = 1.0f;
    int32_t mLightOn = 1;
    int32_t mDrawHalos = 1;
    int32_t mDiscTexture = -1;
    float mGlareDecayRate = 0;
    float mGlare = 0;

  private:
    void CreateHalo();
    void UpdateLight();
    int Blocked();
    void DrawGlare();
};

// 1 when a ray from `from` to `to` over the tree of root hits an entity other than `sender`.
int SunRayBlocked(Ent* root, Ent* sender, const Vec3* from, const Vec3* to);
