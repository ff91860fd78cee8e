// The base class of placed world entities: position, orientation, bounding boxes, property table.
#pragma once

#include "Mat4.h"
#include "Obj3Base.h"
#include "Vec3.h"

class Ent3Base : public Obj3Base
{
  public:
    Ent3Base();
    ~Ent3Base() override;

    // The first Start after a reset looks up the entity named "Terrain" from the tree root.
    int Start() override;
    int Render() override;
    // With class flag 4: the name in green over the position, then both boxes in green. Answers 1.
    int DebugRender() override;
    // The world box when it is a valid box: 1; else 0.
    int DrawWorldBox(uint32_t argb) override;
    // The local box at the entity's place and orientation. Answers 1.
    int DrawLocalBox(uint32_t argb) override;
    // DebugRender with class flag 4 set for the call.
    void ForceDebugRender() override;
    void SetPos(const Vec3* pos) override;
    void GetPos(Vec3* pos) override;
    int GetMatrix(Mat4* m) override;
    int GetWorldMatrix(Mat4* m) override;
    // The translation row of mMatrix stays zero: the position is mPos.
    int SetMatrix(const Mat4* m) override;
    int GetWorldBounds(float* box) override;
    float* GetWorldBoundsAddress() override;
    int SetWorldBounds(const float* box) override;
    int SetAttributes(int attributes) override;
    int GetAttributes(int* attributes) override;
    int SetVisible(int visible) override;
    int GetVisible(int* visible) override;
    int IntersectSegment(EntQuery* q) override;
    int Collide(EntQuery* q) override;
    int Pick(PickQuery* q) override;
    int GetPropertyTable(VarDb** table, void** record) override;
    // mProperties from path (NULL: the file already loaded), section mName; info's status becomes 0.
    int LoadProperties(const char* path, EntLoadInfo* info) override;
    // mProperties into path, section mName: 1, or -1 when the file could not be written.
    int SaveProperties(const char* path) override;
    void SetSourceFile(int index) override;
    int GetSourceFile() override;
    void ScalePosition(const Vec3* scale) override;

    virtual void SetPosXYZ(float x, float y, float z);
    virtual void SetPitch(void* p);
    virtual float GetPitch();
    virtual Vec3* GetPosAddress();

    // The object of the "Terrain" entity found by the first Start, or NULL.
    static Obj3Base* SharedTerrain();
    // Forget the terrain (the world unload calls it) so that the next Start looks it up again.
    static void ResetSharedTerrain();

    Vec3 mPos = {0.0f, 0.0f, 0.0f};
    int32_t mVisible = 0;
    int32_t mAttributes = 0;
    Mat4 mMatrix;
    VarDb* mProperties = nullptr;
    float mLocalBox[6] = {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f};
    float mWorldBox[6] = {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f};
    int32_t mSourceFile = -1;
};
