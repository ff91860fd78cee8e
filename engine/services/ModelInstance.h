// One animated copy of a ModelSet: its own Cal3D model and mixer, skinned into the shared buffer and drawn
// with the world transform the owner set. Every call is safe on an instance whose set failed to give a
// model: it does nothing.
#pragma once

#include "BBox.h"

class CalModel;
class ModelSet;

constexpr float kModelInstanceSpecularScale = 0.5f;
constexpr float kModelMaterialPower = 10.0f;
constexpr int kModelAlphaRef = 128;

class ModelInstance
{
  public:
    ModelInstance() = default;
    ~ModelInstance();
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    void Create(ModelSet* set);
    void Destroy();
    void Render();
    int BlendCycle(int anim, float weight, float delay);
    int ClearCycle(int anim, float delay);
    int ExecuteAction(int anim, float weight, bool autoLock);
    int ExecuteAction(int anim, bool autoLock);
    void Update(float dt);
    // The bone turns by angle about (x, y, z); its state is recalculated.
    void SetBoneRotation(int boneId, float angle, float x, float y, float z);
    void SetDrawMesh(int mesh);
    void DrawBounds();
    float GetSetScale() const;
    // The set's box; an empty box at the origin when the set has no mesh.
    BBox GetBounds() const;
    // The skinned vertices of the draw mesh (position, normal, uv: 8 floats each) into out, which holds
    // room for max vertices. The count written, or -1 when there is nothing to skin or no room.
    int Skin(float* out, int max);
    // Vertices of the draw mesh.
    int DrawMeshVertexCount() const;

    ModelSet* mSet = nullptr;
    CalModel* mCalModel = nullptr;
    int mAnimate = 1;
    int mVisible = 1;
    float mAlpha = 1.0f;
    float mColourScale = 1.0f;
    float mSpecularScale = kModelInstanceSpecularScale;
    int mDrawMesh = 0;
    int mTextureOverride = -1;

  private:
    int ValidAnimation(int anim) const;
    void SetStates();
    void SetMaterial();
    void DrawSkinned();
};
