// "LightBeam": a translucent light cone sweeping to and fro about its yaw.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

class LightBeam : public EntClassOf<LightBeam, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "LightBeam";
    static constexpr int kPropertyCount = 16;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int Render() override;

    // The sweep's turn about the beam's own y at the current phase.
    float SweepYaw() const;
    void BeamMatrix(Mat4* out) const;

    float mLength = 0, mWidth = 0;
    float mYaw = 0, mPitch = 0, mRoll = 0;
    float mSweepAngle = 0;
    float mSweepRate = 0;
    uint32_t mColor = 0xffffffff;
    float mPhase = 0;
};
