// A turntable viewer for a model set or an MDL3 model, drawn into a part of the screen with an optional
// backdrop.
#pragma once

#include "Mat4.h"
#include "Vec3.h"

class ModelInstance;
class ModelSet;
struct MDL3;

constexpr unsigned kModelPreviewBackdrop = 0x7F0000FFu;
constexpr float kModelPreviewFov = 1.0471799f;
constexpr float kModelPreviewNear = 0.1f;
constexpr float kModelPreviewFar = 100.0f;
constexpr int kModelPreviewAlphaRef = 2;

class ModelPreview
{
  public:
    ModelPreview() = default;
    ~ModelPreview();
    ModelPreview(const ModelPreview&) = delete;
    ModelPreview& operator=(const ModelPreview&) = delete;

    void SetModel(MDL3* model);
    void SetModelSet(ModelSet* set);
    void Update(float dt);
    void Render();
    void DrawModelAt(const Mat4* world);
    void DrawInstance();
    void ReleaseInstance();
    // The turntable's world transform for the current angle.
    void WorldMatrix(Mat4* out) const;

    MDL3* mModel = nullptr;
    ModelSet* mSet = nullptr;
    ModelInstance* mInstance = nullptr;
    float mDistance = -3.0f;
    float mSpinRate = 0.05f;
    float mAngle = 0;
    float mTilt = 1.0f;
    float mViewX = 0, mViewY = 0, mViewW = 1, mViewH = 1;
    float mAlpha = 1.0f;
    Vec3 mBoundsMin = {0, 0, 0};
    Vec3 mBoundsMax = {0, 0, 0};
    unsigned mBackdropColour = kModelPreviewBackdrop;
    Vec3 mCentreOffset = {0, 0, 0};
    int mBackdrop = 0;

  private:
    void Fit();
    void DrawBackdrop();
};
