// "RadialEfx": a spherical force pulse that decays away.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr float kRadialInnerRadius = 1.0f;
constexpr uint32_t kRadialCentreColor = 0x00ff0000;
constexpr uint32_t kRadialRimColor = 0x40ff0000;

class RadialEfx : public EntClassOf<RadialEfx, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "RadialEfx";
    static constexpr int kPropertyCount = 4;

    static void DeclareProperties(VarDb* db);

    int Start() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int DebugRender() override;
    int Pick(PickQuery* q) override;

    void SetInitial(float v) { mInitial = v; }
    void SetCurrent(float v) { mCurrent = v; }
    void SetMinimum(float v) { mMinimum = v; }
    void SetAutoDestroy(int v) { mAutoDestroy = v; }
    void SetActive(int v) { mActive = v; }
    void SetDecay(float v) { mDecay = v; }
    void SetInner(float v) { mInner = v; }
    void SetOuter(float v) { mOuter = v; }

    float mInitial = 0, mCurrent = 0, mMinimum = 0;
    int32_t mAutoDestroy = 0;
    int32_t mActive = 0;
    float mDecay = 0;
    float mInner = 0;
    float mOuter = 0;
};

// A pulse of strength value under parent at pos that decays to nothing in one second; NULL when it could
// not be made.
RadialEfx* RadialEfxCreate(Ent* parent, const Vec3* pos, float value);
