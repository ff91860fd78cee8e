// "SKYBOX1" (bound for scripts as "SkyBox1"): a textured box without a floor drawn behind everything. Its
// three textures are the class's, named by the prefix followed by "12", "34" and "5"; each of the first
// two holds two sides, one in each half of v.
#pragma once

#include "EntClassOf.h"
#include "Vec3.h"

constexpr int kSkyBoxVertices = 20;
constexpr int kSkyBoxTextures = 3;
constexpr float kSkyBoxScale = 10.0f;
constexpr float kSkyBoxDrop = 2.0f;
constexpr unsigned kSkyBoxMsgSetYawRate = 61;
constexpr unsigned kSkyBoxMsgSetPitchRate = 63;
constexpr const char* kSkyBoxSuffixes[kSkyBoxTextures] = {"12", "34", "5"};

class SkyBox : public EntClassOf<SkyBox, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "SKYBOX1";
    static constexpr int kPropertyCount = 5;

    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static void DeclareProperties(VarDb* db);
    // The class texture of a face group, -1 when it did not load.
    static int Texture(int group);

    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override;
    int OnCreate(Ent* node) override;
    int Shutdown() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    void SetPos(const Vec3* pos) override;
    void GetPos(Vec3* pos) override;
    int SetVisible(int visible) override;
    int GetVisible(int* visible) override;
    int GetPropertyTable(VarDb** table, void** record) override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;
    int SaveProperties(const char* path) override;

    // Releases the class textures and loads the prefix's three (a longer prefix is cut).
    void ReloadTextures(const char* prefix);

    Vec3 mPosition = {0, 0, 0};
    int32_t mDraw = 1;
    float mYaw = 0, mYawRate = 0, mPitch = 0, mPitchRate = 0;
    char mTexturePrefix[kEntNameSize] = {};
};
