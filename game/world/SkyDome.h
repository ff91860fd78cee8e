// "SkyDome": a vertex-coloured hemisphere around the viewer with a horizon gradient, a sun highlight and a
// flat ground disc. The world render moves it to the camera every viewport; when the camera goes under the
// dome's water level the horizon takes the underwater fog colour.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "MeshBuffer.h"

constexpr int kSkyDomeRings = 8;
constexpr int kSkyDomeSegments = 16;
constexpr int kSkyDomeVertices = kSkyDomeRings * kSkyDomeSegments + 2;
constexpr int kSkyDomeTriangles = (kSkyDomeRings - 1) * kSkyDomeSegments * 2 + 2 * kSkyDomeSegments;
constexpr float kSkyDomeScale = 1000.0f;
// Rings at or above this angle (radians) are the plain sky colour.
constexpr float kSkyDomeGradientTop = 0.785398f;

class SkyDome : public EntClassOf<SkyDome, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "SkyDome";
    static constexpr int kPropertyCount = 26;

    static void DeclareProperties(VarDb* db);
    // Each channel of a moved towards b by t (0 .. 1); the top byte is 0xFF.
    static uint32_t Blend(uint32_t a, uint32_t b, float t);
    // The colour of ring i before the sun highlight.
    static uint32_t RingColor(int ring, uint32_t horizon, uint32_t sky);
    // The colour of a dome point (unit vector) with ring colour k: the sun's when it lies within 1 of the
    // sun direction, blended to k with the distance.
    static uint32_t SunBlend(const Vec3* point, const Vec3* sunDir, uint32_t sun, uint32_t k);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    // The camera position: crossing waterElv either way rebuilds the colours.
    void SetPos(const Vec3* pos) override;
    int SetVisible(int visible) override;
    int GetVisible(int* visible) override;

    int Rebuilds() const { return mRebuilds; }

    int32_t mDraw = 1;
    uint32_t mSkyColor = 0, mFogColor = 0, mSunColor = 0, mGroundColor = 0;
    float mSunAzimuth = 0, mSunElevation = 0;
    float mYaw = 0, mYawRate = 0, mPitch = 0, mPitchRate = 0;
    float mYOffset = 0;
    float mWaterElv = 0;
    int32_t mUnderwater = -1;
    uint32_t mUwFogColor = 0;
    MeshBuffer mMesh;

  private:
    void BuildMesh();
    void WriteVertices(uint32_t horizon, const Vec3* sunDir);
    void WriteIndices();

    int32_t mRebuilds = 0;
};
