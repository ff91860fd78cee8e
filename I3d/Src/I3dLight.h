// The table of hardware lights: each entry is a record and its D3DLIGHT8 mirror, and every change goes to
// the device at once. Game code holds light indices (-1 for none).
#pragma once

#include "D3d8.h"
#include "Vec3.h"

// The size D3dInit gives the table.
constexpr int I3D_NUM_LIGHTS = 50;

// Values of I3dLight.type; any other value is a point light.
constexpr int I3D_LIGHT_POINT = 1;
constexpr int I3D_LIGHT_SPOT = 2;
constexpr int I3D_LIGHT_DIRECTIONAL = 3;

// I3dLight.attenuationMode: quadratic fall-off with the range; any other value is none.
constexpr int I3D_LIGHT_FALLOFF_QUADRATIC = 1;

// The spot cone's outer angle over its inner one.
constexpr float I3D_LIGHT_PHI_PER_THETA = 1.5f;
// The quadratic attenuation is this over the squared range.
constexpr float I3D_LIGHT_RANGE_ATTENUATION = 10.0f;

struct I3dLight
{
    int inUse;
    int enabled;
    int type;
    float diffuse[3];
    float specular[3];
    float ambient[3];
    Vec3 position;
    float unused[3];
    Vec3 direction;
    float range;
    float falloff;
    int attenuationMode;
    float attenuation[3]; // constant, linear, quadratic
    float theta;          // inner spot angle, radians
    float phi;            // outer spot angle
};

// Allocates both arrays and resets every entry; any old table is freed first. -1 (count 0) when count is
// not positive or the allocation fails.
int I3dLightCreateTable(int count);
// Frees the table (D3dShutdown); the count becomes 0.
void I3dLightFreeTable();
int I3dLightCount();

// 0 when 0 <= n < count; otherwise -1 after "%s(%i): light > numLights!\n" or "%s(%i): light < 0!\n" with
// caller and n at the graphics level.
int I3dLightCheck(int n, const char* caller);

// The first entry not in use, without taking it; -1 when all are taken.
int I3dLightFindFree();
// Takes the first free entry, resets it to the defaults and enables it; -1 when all are taken.
int I3dLightAlloc();

// Every function below returns -1 for an index outside the table (logged, nothing changes), else 0. The
// record and its mirror always change; they reach the device when there is one.
int I3dLightFree(int n);
int I3dLightEnable(int n, int on);
int I3dLightSetType(int n, int type);
int I3dLightSetPosition(int n, float x, float y, float z);
int I3dLightSetPositionV(int n, const float* xyz);
int I3dLightSetDirection(int n, float x, float y, float z);
int I3dLightSetDirectionV(int n, const float* xyz);
// The mirror colour's alpha is 0.
int I3dLightSetDiffuse(int n, float r, float g, float b);
int I3dLightSetSpecular(int n, float r, float g, float b);
// theta = a, phi = 1.5 a, falloff 1.
int I3dLightSetSpotAngle(int n, float a);
// Quadratic mode: attenuation (1, 0, 10 / range^2); else (1, 0, 0).
int I3dLightSetFalloff(int n, int mode);
// Attenuation (0, 0, 10 / range^2) whatever the mode; a range that is not positive is refused (-1).
int I3dLightSetRange(int n, float range);

// After a device reset: every enabled entry is sent and switched on again.
void I3dLightRestoreAll();

// out = the ambient colour of D3dSetAmbient3f plus, for every directional entry in use (enabled or not),
// max(0, -(normal . direction)) x its diffuse colour; channels above 1 become 1. unused is ignored.
Vec3* I3dLightShade(Vec3* out, const void* unused, const Vec3* normal);

// The record and the mirror of entry n, or NULL outside the table.
const I3dLight* I3dLightGet(int n);
const D3DLIGHT8* I3dLightGetMirror(int n);
