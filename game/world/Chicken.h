// "Chicken": a roaming-animal prop standing on the terrain somewhere inside its roam area.
#pragma once

#include "StaticObject.h"

#include "SpringSmoother.h"

constexpr char kChickenModel[] = "Models\\Chicken.md3";
constexpr uint32_t kChickenRoamColor = 0x7f0000ff;

class Chicken : public EntClassOf<Chicken, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Chicken";
    static constexpr int kPropertyCount = 8;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    static MDL3* ClassModel();
    // A point uniformly inside the disc of radius around the centre (x, z).
    static void RoamPoint(float cx, float cz, float radius, float* x, float* z);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int UpdateTransform() override;
    int Collide(EntQuery* q) override;

    SpringSmoother mSpeed;
    int32_t mState = 0;
    Vec3 mRoamCentre = {0, 0, 0};
    float mRoamRadius = 0;
    float mRoamRadiusSq = 0;
    Vec3 mVelocity = {0, 0, 0};

  private:
    void UpdateBox();
};
