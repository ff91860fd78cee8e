// "StaticObject": one shared model placed in the world (fences, cones, signs); the base of the other props.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "SlSystem.h"

struct MDL3;

constexpr float kStaticVisFactor = 1.0f;

// The placement matrix: roll about z, pitch about x, yaw about y, scaled, at pos.
void StaticPlacementMatrix(float yaw, float pitch, float roll, float scale, const Vec3* pos, Mat4* out);

// The fields every static prop begins with, and their behaviour.
class StaticBase : public Ent3Base
{
  public:
    ~StaticBase() override;

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Render() override;
    int UpdateTransform() override;
    void SetPos(const Vec3* pos) override;
    void SetPosXYZ(float x, float y, float z) override;
    void ScalePosition(const Vec3* scale) override;
    void SetYaw(void* p) override;
    float GetYaw() override;
    void SetPitch(void* p) override;
    float GetPitch() override;
    int GetOrientation(void* p) override;
    int SetHidden(int hidden) override;
    int GetHidden(void* p) override;
    int Collide(EntQuery* q) override;
    int Pick(PickQuery* q) override;

    void SetModelFile(const char* file);
    // The terrain's elevation under (x, z), 0 without a terrain.
    static float GroundAt(float x, float z);

    uint8_t mAgl = 0;
    float mHeight = 0;
    float mYaw = 0, mPitch = 0, mRoll = 0;
    float mScale = 1.0f;
    MDL3* mModel = nullptr;
    char mModelFile[SL_PATH_SIZE] = {};
    int32_t mHidden = 0;
    uint8_t mCollisionBox = 0;
    float mVisFactor = kStaticVisFactor;

  protected:
    // The class folder and flag word of the concrete class.
    virtual const DataPath& ModelFolder() = 0;
    // The model's world matrix for drawing, collision and picking: the placement from the Euler angles.
    virtual void WorldMatrix(Mat4* out);
    // The path whose folder holds the model's textures: the model's own.
    virtual DataPath TexturePath(const DataPath& model) { return model; }
    void DrawModel();
    void ReleaseModel();
};

// The keys every static prop shares; with captions in the "StaticObject" order, else in the plain order of
// the props built on it.
void StaticDeclareProperties(VarDb* db, int captions);

class StaticObject : public EntClassOf<StaticObject, StaticBase>
{
  public:
    static constexpr char kClassName[] = "StaticObject";
    static constexpr int kPropertyCount = 20;

    static void DeclareProperties(VarDb* db);

  protected:
    const DataPath& ModelFolder() override { return DataFolder(); }
};
