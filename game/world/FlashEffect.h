// "FlashEffect": short-lived sprites popping at random points inside a box (photo flashes, sparks).
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

constexpr float kFlashLife = 0.5f;
constexpr int kFlashGroupQuads = 200;

struct Flash
{
    Vec3 pos;
    float size;
    float life; // negative: a free slot
};

// The class passes itself to EntClassOf, so the template is instantiated just for it and shares no
// static members with other entity classes.
class FlashEffect : public EntClassOf<FlashEffect, Ent3Base>
{
  public:
    // Spelled the same as the key beside FlashEffect::Proc in kGameClasses, so a rename has to
    // consider both places.
    static constexpr char kClassName[] = "FlashEffect";
    static constexpr int kPropertyCount = 16;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();

    ~FlashEffect() override;

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;

    void Spawn();
    int LiveCount() const;

    float mYaw = 0, mPitch = 0;
    Vec3 mSize = {0, 0, 0};
    float mRadMin = 0, mRadMax = 0;
    float mRate = 0;
    int32_t mMaxFlashes = 0;
    uint32_t mColor = 0xffffffff;
    float mTimer = 0, mInterval = 0;
    int32_t mCount = 0;
    // Starts null, so a new object has no slots until an array is assigned.
    Flash* mFlashes = nullptr;
    int32_t mNext = 0;
};
