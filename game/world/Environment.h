// "Environment": a track's global look, applied every frame by its render: the ambient light, the distance
// fog above and below the water, the reflection cube of reflective materials, and the gusting wind that
// physics props feel. The world manager and the props find it by its name, "Environment".
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr const char* kEnvironmentName = "Environment";
constexpr const char* kEnvironmentCubeName = "ENVIRON";
constexpr int kEnvironmentWindFloats = 7;
constexpr float kWindGustStep = 0.1f;
constexpr float kWindMagMin = 1.1920929e-7f;
constexpr float kWindMagMax = 1.0f;
constexpr float kWindSpreadGain = 0.0087f;
constexpr float kWindSpeed = 5.0f;
// The fourth wind value: negative tells the props that the wind blows.
constexpr float kWindBlowing = -1.0f;

class Environment : public EntClassOf<Environment, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Environment";
    static constexpr int kPropertyCount = 28;

    static void DeclareProperties(VarDb* db);
    // One gust: the magnitude wanders by up to kWindGustStep within its limits, the direction by a spread
    // that shrinks as the wind grows, and record becomes (5m sin d, 0, 5m cos d, -1).
    static void GustStep(float* windMag, float* windDir, float* record);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;

    // The wind record, seven floats.
    void GetWind(float* out) const;
    // Whether the fog in use is the underwater one, for a camera at height y.
    int UnderwaterFog(float cameraY) const;

    int32_t mFogEnable = 0;
    float mFogStart = 0, mFogEnd = 0;
    float mFogClr[3] = {};
    int32_t mUwFogEnable = 0;
    float mUwFogStart = 0, mUwFogEnd = 0;
    float mUwFogClr[3] = {};
    float mUwFogElv = 0;
    float mAmbient[3] = {};
    float mWindVec[3] = {};
    float mWindMag = 0;
    float mWindDir = 0;
    char mEnvironTexName[SL_PATH_SIZE] = {};
    int32_t mCube = -1;
    float mWind[kEnvironmentWindFloats] = {};
};
