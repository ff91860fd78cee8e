// "Ctl3Model": a model spinning in a viewport of its own, cross-fading when the model changes.
#pragma once

#include "Ctl3Base.h"
#include "I3dTexTable.h"

struct MDL3;

constexpr float kModelFadeTime = 0.5f;
constexpr float kModelFieldOfView = 1.0471799f;
constexpr float kModelNear = 0.1f;
constexpr float kModelFar = 100.0f;
constexpr float kModelDistanceFactor = 0.8f;

enum ModelFade
{
    MODEL_FADING_OUT = 0,
    MODEL_FADING_IN = 1,
    MODEL_SHOWN = 2,
};

using ModelLoadFunction = MDL3* (*)(const char* path);
using ModelReleaseFunction = void (*)(MDL3* model);

class Ctl3Model : public EntClassOf<Ctl3Model, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Ctl3Model";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 0); }

    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;

    // Loads the model (class data folder + file, with its textures) into the slot that is not shown and
    // fades over to it; NULL empties that slot.
    void SetModel(const char* file);
    MDL3* CurrentModel() const { return mModels[mCurrentSlot]; }

    // Where models come from (the model registry unless replaced, for tests); NULL restores it.
    static void SetModelLoader(ModelLoadFunction load, ModelReleaseFunction release);

    MDL3* mModels[2] = {};
    int mCurrentSlot = 0;
    float mFadeTime = kModelFadeTime;
    float mAlpha = 1.0f;
    float mViewX = 0.0f, mViewY = 0.0f, mViewWidth = 320.0f, mViewHeight = 200.0f;
    float mSpin = 0.0f;
    I3dTexture mTextureOverride = I3D_TEX_NONE;
    int mFade = MODEL_FADING_IN;
    float mTimeLeft = 0.0f;

  private:
    void ReleaseSlot(int slot);
    void DrawModel(MDL3* model);
};
