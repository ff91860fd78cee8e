// Drawing MDL3 models with the fixed-function pipeline: distance culling and fading of the whole model,
// per-node transforms and distance culling, and one of six texture-stage programs per material. All
// states go through the render-state cache.
#pragma once

#include "I3dModel.h"
#include "Mat4.h"
#include "Vec3.h"

constexpr float I3D_MODEL_MIN_DISTANCE_SCALE = 0.01f;
constexpr unsigned I3D_MODEL_WIREFRAME_COLOR = 0xFFFFFFFF;
constexpr unsigned I3D_MODEL_BOUNDS_COLOR = 0xFF00FF00;
constexpr int I3D_MODEL_ALPHA_REF = 2;

enum I3dMaterialProgram
{
    I3D_PROGRAM_PLAIN,
    I3D_PROGRAM_DIFFUSE,
    I3D_PROGRAM_DETAIL,
    I3D_PROGRAM_BUMP,
    I3D_PROGRAM_REFLECTIVE,
    I3D_PROGRAM_REFLECTIVE_DIFFUSE,
};

// Counters for the graphics overlay; nothing increments them.
struct I3dModelStats
{
    int tried;
    int zCulled;
    int boxCulled;
    int rendered;
};

void I3dModelSetDrawEnable(int on);
// 1: every visible node's bounds are tested against the frustum.
void I3dModelSetNodeCulling(int on);
// Multiplies the draw distances; below 0.01 becomes 0.01.
void I3dModelSetDistanceScale(float scale);
// Multiplies the materials' diffuse and ambient alpha.
void I3dModelSetAlpha(float alpha);
// The cube texture of reflective materials, -1 none.
void I3dModelSetEnvTexture(int tex);
void I3dModelSetWireFrame(int on);
void I3dModelSetShowBounds(int on);
// The light direction of the bump program.
void I3dModelSetLightDir(const Vec3* dir);
void I3dModelSetSpareFlag1(int value);
void I3dModelSetSpareFlag2(int value);
// Puts every setting back to its start value (device creation, tests).
void I3dModelResetSettings();

const I3dModelStats* I3dModelGetStats();
void I3dModelBeginFrame();

// Draws the model under world: nothing beyond distance scale x root maxDist (limited by the far
// visibility distance) or outside the frustum; fades out over the root's fade band; the node tree with
// each node's distances, flags and material (a material repeated by consecutive nodes is applied once).
void I3dModelDraw(MDL3* model, const Mat4* world);

// The program a material selects with the current environment texture.
I3dMaterialProgram I3dMaterialGetProgram(const MDL3MTRL* material);
// Sets the material, the states and the stage program of material; its alphas are multiplied by the
// current fade and model alpha.
void I3dMaterialApply(const MDL3MTRL* material);
// The texture factor of the bump program: the negated, normalised light direction packed as ARGB.
unsigned I3dModelBumpFactor(const Vec3* lightDir);
