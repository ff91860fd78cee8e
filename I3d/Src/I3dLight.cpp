/*
 * Keeps a table of lights as two parallel arrays: the engine's own records and the D3DLIGHT8
 * mirrors handed to the device. A setter checks the index, writes both arrays and sends the
 * mirror, so the two must be changed together. I3dLightCreateTable has to come first, since an
 * empty table refuses any index. I3dLightShade works from the engine's records alone, without
 * asking the device to light anything.
 */
#include "I3dLight.h"

#include "D3dState.h"
#include "Dx8Kernel.h"
#include "SlLog.h"
#include "SlMem.h"

namespace
{

constexpr float kDefaultRange = 10000.0f;
constexpr float kDefaultFalloff = 1.0f;
constexpr float kDefaultAttenuation[3] = {1.0f, 0.0f, 10.0f};
constexpr float kDefaultTheta = 0.5f;
constexpr float kDefaultPhi = 0.6f;

struct LightTable
{
    // Set only once both arrays are allocated, so an index below it is valid in both.
    int count;
    I3dLight* lights;
    D3DLIGHT8* mirrors;
};

LightTable gTable = {};

D3DCOLORVALUE Colour(const float* rgb, float a)
{
    return D3DCOLORVALUE{rgb[0], rgb[1], rgb[2], a};
}

// A type other than spot or directional is sent as a point light.
D3DLIGHTTYPE MirrorType(int type)
{
    if (type == I3D_LIGHT_SPOT)
        return D3DLIGHT_SPOT;
    if (type == I3D_LIGHT_DIRECTIONAL)
        return D3DLIGHT_DIRECTIONAL;
    return D3DLIGHT_POINT;
}

// Fills the mirror from the record so that both start out equal. Nothing is sent to the device
// here.
void ResetEntry(int n)
{
    I3dLight& l = gTable.lights[n];
    // Zeroing also marks the entry as unused and disabled, puts it at the origin and makes its
    // ambient and specular colours black.
    SlMemZero(&l, sizeof l);
    l.type = I3D_LIGHT_POINT;
    l.diffuse[0] = l.diffuse[1] = l.diffuse[2] = 1.0f;
    l.direction = {0.0f, 0.0f, 1.0f};
    l.range = kDefaultRange;
    l.falloff = kDefaultFalloff;
    l.attenuationMode = I3D_LIGHT_FALLOFF_QUADRATIC;
    for (int i = 0; i < 3; ++i)
        l.attenuation[i] = kDefaultAttenuation[i];
    l.theta = kDefaultTheta;
    l.phi = kDefaultPhi;

    D3DLIGHT8& m = gTable.mirrors[n];
    SlMemZero(&m, sizeof m);
    m.Type = MirrorType(l.type);
    m.Diffuse = Colour(l.diffuse, 1.0f);
    m.Specular = Colour(l.specular, 1.0f);
    m.Ambient = Colour(l.ambient, 1.0f);
    m.Direction = {l.direction.x, l.direction.y, l.direction.z};
    m.Range = l.range;
    m.Falloff = l.falloff;
    m.Attenuation0 = l.attenuation[0];
    m.Attenuation1 = l.attenuation[1];
    m.Attenuation2 = l.attenuation[2];
    m.Theta = l.theta;
    m.Phi = l.phi;
}

void SetAttenuation(int n, float a0, float a1, float a2)
{
    I3dLight& l = gTable.lights[n];
    D3DLIGHT8& m = gTable.mirrors[n];
    l.attenuation[0] = m.Attenuation0 = a0;
    l.attenuation[1] = m.Attenuation1 = a1;
    l.attenuation[2] = m.Attenuation2 = a2;
}

// Direct3D divides the light by a0 + a1 * d + a2 * d * d. The quadratic mode takes a2 from the
// current range: at range 100 it is 10 / 10000 = 0.001, which leaves 1/11 of the light at that
// distance. Other modes do not fade with distance.
void ApplyFalloff(int n)
{
    const I3dLight& l = gTable.lights[n];
    if (l.attenuationMode == I3D_LIGHT_FALLOFF_QUADRATIC)
        SetAttenuation(n, 1.0f, 0.0f, I3D_LIGHT_RANGE_ATTENUATION / (l.range * l.range));
    else
        SetAttenuation(n, 1.0f, 0.0f, 0.0f);
}

// Without a device the change stays in the table, and I3dLightRestoreAll can send it later for an
// enabled light. A refusal is only logged, so the setters still return 0.
void Send(int n)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return;
    if (FAILED(device->SetLight((DWORD)n, &gTable.mirrors[n])))
        SlLog(SL_LOG_GRAPHICS, "I3dLight: the device refused light %i\n", n);
}

void SendEnable(int n, int on)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (device)
        device->LightEnable((DWORD)n, on ? TRUE : FALSE);
}

// The mirror's alpha becomes 0 here, where ResetEntry starts it at 1.
void SetColour(float* rgb, D3DCOLORVALUE* mirror, float r, float g, float b)
{
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
    *mirror = Colour(rgb, 0.0f);
}

// Limits only from above.
float Clamp1(float v)
{
    return v > 1.0f ? 1.0f : v;
}

} // namespace

int I3dLightCreateTable(int count)
{
    // The old table goes first, even when the new count is then refused, so pointers from
    // I3dLightGet and I3dLightGetMirror end here.
    I3dLightFreeTable();
    if (count <= 0)
        return -1;
    gTable.lights = static_cast<I3dLight*>(SlMalloc(sizeof(I3dLight) * (size_t)count));
    gTable.mirrors = static_cast<D3DLIGHT8*>(SlMalloc(sizeof(D3DLIGHT8) * (size_t)count));
    if (!gTable.lights || !gTable.mirrors)
    {
        SlLog(SL_LOG_GRAPHICS, "I3dLightCreateTable(%i): out of memory\n", count);
        // One of the two arrays may have been allocated; this releases it and leaves an empty
        // table.
        I3dLightFreeTable();
        return -1;
    }
    gTable.count = count;
    // The memory comes undefined, and I3dLightFindFree relies on inUse being 0.
    for (int n = 0; n < count; ++n)
        ResetEntry(n);
    return 0;
}

void I3dLightFreeTable()
{
    SlFree(gTable.lights);
    SlFree(gTable.mirrors);
    // The count returns to 0 with the pointers, so later calls fail the index check instead of
    // reaching freed memory.
    gTable = {};
}

int I3dLightCount()
{
    return gTable.count;
}

// On an empty table index 0 already fails the first test. The caller's name is used only in the
// log line.
int I3dLightCheck(int n, const char* caller)
{
    if (n >= gTable.count)
    {
        SlLog(SL_LOG_GRAPHICS, "%s(%i): light > numLights!\n", caller, n);
        return -1;
    }
    if (n < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "%s(%i): light < 0!\n", caller, n);
        return -1;
    }
    return 0;
}

int I3dLightFindFree()
{
    for (int n = 0; n < gTable.count; ++n)
    {
        if (!gTable.lights[n].inUse)
            return n;
    }
    return -1;
}

int I3dLightAlloc()
{
    int n = I3dLightFindFree();
    if (n < 0)
        return -1;
    // Clears what the previous user of the entry had set. It also zeroes inUse, so the mark must
    // be made afterwards.
    ResetEntry(n);
    gTable.lights[n].inUse = 1;
    // Sends the fresh defaults and switches the light on, so a new light shines before its first
    // setter is called.
    I3dLightEnable(n, 1);
    return n;
}

// The entry keeps its values until I3dLightAlloc hands it out again and resets it.
int I3dLightFree(int n)
{
    if (I3dLightCheck(n, "I3dLightFree") != 0)
        return -1;
    gTable.lights[n].enabled = 0;
    Send(n);
    SendEnable(n, 0);
    gTable.lights[n].inUse = 0;
    return 0;
}

int I3dLightEnable(int n, int on)
{
    if (I3dLightCheck(n, "I3dLightEnable") != 0)
        return -1;
    gTable.lights[n].enabled = on;
    // The data goes before the switch, so the light comes on with its current values.
    Send(n);
    SendEnable(n, on);
    return 0;
}

int I3dLightSetType(int n, int type)
{
    if (I3dLightCheck(n, "I3dLightSetType") != 0)
        return -1;
    // The record keeps the type as given, while the mirror gets a Direct3D type.
    gTable.lights[n].type = type;
    gTable.mirrors[n].Type = MirrorType(type);
    Send(n);
    return 0;
}

int I3dLightSetPosition(int n, float x, float y, float z)
{
    if (I3dLightCheck(n, "I3dLightSetPosition") != 0)
        return -1;
    gTable.lights[n].position = {x, y, z};
    gTable.mirrors[n].Position = {x, y, z};
    Send(n);
    return 0;
}

int I3dLightSetPositionV(int n, const float* xyz)
{
    if (!xyz)
        return -1;
    return I3dLightSetPosition(n, xyz[0], xyz[1], xyz[2]);
}

int I3dLightSetDirection(int n, float x, float y, float z)
{
    if (I3dLightCheck(n, "I3dLightSetDirection") != 0)
        return -1;
    // Stored without normalizing, so the vector's length also scales the result of I3dLightShade.
    gTable.lights[n].direction = {x, y, z};
    gTable.mirrors[n].Direction = {x, y, z};
    Send(n);
    return 0;
}

int I3dLightSetDirectionV(int n, const float* xyz)
{
    if (!xyz)
        return -1;
    return I3dLightSetDirection(n, xyz[0], xyz[1], xyz[2]);
}

int I3dLightSetDiffuse(int n, float r, float g, float b)
{
    if (I3dLightCheck(n, "I3dLightSetDiffuse") != 0)
        return -1;
    SetColour(gTable.lights[n].diffuse, &gTable.mirrors[n].Diffuse, r, g, b);
    Send(n);
    return 0;
}

int I3dLightSetSpecular(int n, float r, float g, float b)
{
    if (I3dLightCheck(n, "I3dLightSetSpecular") != 0)
        return -1;
    SetColour(gTable.lights[n].specular, &gTable.mirrors[n].Specular, r, g, b);
    Send(n);
    return 0;
}

// The angle is the inner cone, in radians as Direct3D takes it. The outer cone follows in a fixed
// ratio, and the fall-off between the two returns to its default.
int I3dLightSetSpotAngle(int n, float a)
{
    if (I3dLightCheck(n, "I3dLightSetSpotAngle") != 0)
        return -1;
    I3dLight& l = gTable.lights[n];
    D3DLIGHT8& m = gTable.mirrors[n];
    l.theta = m.Theta = a;
    l.phi = m.Phi = I3D_LIGHT_PHI_PER_THETA * a;
    l.falloff = m.Falloff = kDefaultFalloff;
    Send(n);
    return 0;
}

int I3dLightSetFalloff(int n, int mode)
{
    if (I3dLightCheck(n, "I3dLightSetFalloff") != 0)
        return -1;
    // Uses the range as it stands now, so a later I3dLightSetRange replaces the attenuation set
    // here.
    gTable.lights[n].attenuationMode = mode;
    ApplyFalloff(n);
    Send(n);
    return 0;
}

int I3dLightSetRange(int n, float range)
{
    if (I3dLightCheck(n, "I3dLightSetRange") != 0)
        return -1;
    // Written as a negated test so that a NaN is refused too. A zero range would be a division by
    // zero here and in ApplyFalloff.
    if (!(range > 0.0f))
    {
        SlLog(SL_LOG_GRAPHICS, "I3dLightSetRange(%i): range %g is not positive\n", n, (double)range);
        return -1;
    }
    gTable.lights[n].range = gTable.mirrors[n].Range = range;
    // The fall-off mode is overridden here on purpose: callers that want (1, 0, 10 / range^2) set the
    // fall-off after the range.
    SetAttenuation(n, 0.0f, 0.0f, I3D_LIGHT_RANGE_ATTENUATION / (range * range));
    Send(n);
    return 0;
}

// Sends the enabled lights again from the table, for a device that does not hold them yet or has
// lost them. Disabled lights are passed over.
void I3dLightRestoreAll()
{
    for (int n = 0; n < gTable.count; ++n)
    {
        if (!gTable.lights[n].enabled)
            continue;
        Send(n);
        I3dLightEnable(n, 1);
    }
}

// Starts from the ambient colour and adds the diffuse part of directional lights. The unnamed
// parameter is ignored, as such lights do not depend on a position.
Vec3* I3dLightShade(Vec3* out, const void*, const Vec3* normal)
{
    float rgb[3];
    D3dGetAmbient3f(rgb);
    for (int n = 0; n < gTable.count; ++n)
    {
        const I3dLight& l = gTable.lights[n];
        if (!l.inUse || l.type != I3D_LIGHT_DIRECTIONAL)
            continue;
        // The direction is the way the light travels, so a surface facing it has a negative dot
        // product. Normal (0, 0, -1) against direction (0, 0, 1) gives k = 1; surfaces turned away
        // are skipped.
        float k = -Vec3Dot(normal, &l.direction);
        if (k <= 0.0f)
            continue;
        for (int i = 0; i < 3; ++i)
            rgb[i] += k * l.diffuse[i];
    }
    // Clamped after the sum, so bright lights cut off at 1 together and not one by one.
    return Vec3Set(out, Clamp1(rgb[0]), Clamp1(rgb[1]), Clamp1(rgb[2]));
}

// Points into the table, so it holds only until the table is freed or created anew. An index out
// of range gives NULL without a log line.
const I3dLight* I3dLightGet(int n)
{
    return n >= 0 && n < gTable.count ? &gTable.lights[n] : nullptr;
}

const D3DLIGHT8* I3dLightGetMirror(int n)
{
    return n >= 0 && n < gTable.count ? &gTable.mirrors[n] : nullptr;
}
