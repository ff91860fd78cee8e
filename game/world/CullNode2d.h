// "CullNode2d": one cell of the world's static quadtree. Static props placed under a cell are never
// updated, stepped or pushed by forces, and the collision and pick walks only enter a cell they touch.
#pragma once

#include "BBox.h"
#include "Ent3Base.h"
#include "EntClassOf.h"

// The y range of a cell's grid box: a cell covers its area at every height.
constexpr float kCullGridYMin = -10000000.0f;
constexpr float kCullGridYMax = 10000000.0f;
// The y range of a cell's world box.
constexpr float kCullWorldYMin = -40.0f;
constexpr float kCullWorldYMax = 250.0f;
// A cell further than this from the eye is not drawn, whatever the far clip of the frame.
constexpr float kCullFarDistance = 500.0f;

class CullNode2d : public EntClassOf<CullNode2d, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "CullNode2d";

    static constexpr int kPropertyCount = 10;
    // The "bb" keys are the world box, the "grid" keys the grid box.
    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    int Start() override;
    // p = BBox*: the area x0..x1, z0..z1 with any y range. Answers 1.
    int SetVolume(void* p) override;
    // p = BBox* out: the grid box. Answers 1.
    int GetVolume(void* p) override;
    // 1 (the walk draws the props under the cell) when the world box is in view within kCullFarDistance.
    int Render() override;
    int Update(float dt, int timeMs) override;
    int FixedStep(float step) override;
    int PostUpdate(float dt, int timeMs) override;
    int ApplyForce(ForceField* f) override;
    int ApplyRadialEffect(void* p) override;
    // A bounds segment meeting the world box, or a box overlapping it: 1; else 0.
    int Collide(EntQuery* q) override;
    // The pick ray meeting the world box: 1; else 0.
    int Pick(PickQuery* q) override;
    int DebugRender() override;

    BBox mGridBox = {};
};
