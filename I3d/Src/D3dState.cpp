/*
 * Filters render-state changes through a cache, so that the device sees a value only when it
 * differs from the last one accepted. Integer states go through SetCached, which maps a slot to
 * its Direct3D state by table; fog start and end go through SetCachedFloat, and both end in Send.
 * Fog can be saved and put back as a group with D3dGetFogState and D3dSetFogState.
 * D3dResetStateCache makes the cache forget what was sent and has to follow a device reset. The
 * clear values at the end are merely stored and never reach the device from here.
 */
#include "D3dState.h"

#include "D3dStageState.h"
#include "Dx8Kernel.h"

#include <cmath>
#include <cstring>

namespace
{

// These are indexes into the cache arrays and kStateIds, not Direct3D state numbers.
enum CachedState
{
    CS_ZENABLE,
    CS_ZWRITEENABLE,
    CS_ZFUNC,
    CS_ZBIAS,
    CS_STENCILENABLE,
    CS_STENCILFUNC,
    CS_STENCILFAIL,
    CS_STENCILZFAIL,
    CS_STENCILPASS,
    CS_STENCILREF,
    CS_STENCILMASK,
    CS_STENCILWRITEMASK,
    CS_ALPHATESTENABLE,
    CS_ALPHAREF,
    CS_ALPHAFUNC,
    CS_FOGENABLE,
    CS_FOGTABLEMODE,
    CS_FOGCOLOR,
    CS_ALPHABLENDENABLE,
    CS_SRCBLEND,
    CS_DESTBLEND,
    CS_TEXTUREFACTOR,
    CS_LIGHTING,
    CS_AMBIENT,
    CS_SPECULARENABLE,
    CS_FILLMODE,
    CS_CULLMODE,
    CS_CLIPPING,
    CS_AMBIENTMATERIALSOURCE,
    CS_DIFFUSEMATERIALSOURCE,
    CS_SPECULARMATERIALSOURCE,
    CS_EMISSIVEMATERIALSOURCE,
    CS_NORMALIZENORMALS,
    CS_COUNT,
};

// Must list the states in the same order as CachedState, because the slot number is the index. A
// swapped pair would compile and silently set the wrong state.
const D3DRENDERSTATETYPE kStateIds[CS_COUNT] = {
    D3DRS_ZENABLE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ZFUNC,
    D3DRS_ZBIAS,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_FOGENABLE,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGCOLOR,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_TEXTUREFACTOR,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_SPECULARENABLE,
    D3DRS_FILLMODE,
    D3DRS_CULLMODE,
    D3DRS_CLIPPING,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_NORMALIZENORMALS,
};

// The device's own ambient after a reset is black, so the cache starts there.
constexpr int kAmbientReset = 0;
// Zero is also the device's default fog start, so it can count as already sent.
constexpr float kFogStartReset = 0.0f;
// What D3dGetFogColor3f reports for each channel after a reset, until D3dSetFogColor3f is called.
constexpr float kFogColorFloatReset = 1.0f;

struct StateCache
{
    // Any value is a state's possible value (a white fog colour is 0xFFFFFFFF), so "not sent since the
    // reset" is a mark of its own.
    int values[CS_COUNT];
    // Nonzero once the value in the same slot counts as known to the device; while it is 0 the
    // value means nothing.
    int set[CS_COUNT];
    // Fog end starts unset: the device's default is 1.0, so a remembered 0.0 would swallow a first 0.0.
    float fogStart;
    int fogStartSet;
    float fogEnd;
    int fogEndSet;
    float fogDensity;
    // The unpacked colours are kept because packing to 8 bits loses precision.
    float fogColor[3];
    float ambient[3];
};

struct ClearValues
{
    float rgb[3];
    unsigned color;
    float z;
    int stencil;
};

StateCache gCache;
// Opaque black, the farthest depth and stencil 0, until the setters below change them.
ClearValues gClear = {{0.0f, 0.0f, 0.0f}, 0xFF000000u, 1.0f, 0};
void ResetAtStart();
// Runs the reset during static initialisation, so ambient and fog start count as known before the
// first setter is called.
const int gResetAtStart = (ResetAtStart(), 0);

// Without a device this fails rather than pretending success, so the callers leave their cache
// entries as they were.
int Send(D3DRENDERSTATETYPE state, DWORD value)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    return FAILED(device->SetRenderState(state, value)) ? -1 : 0;
}

// The cache is updated after the device accepts the value. Updating it first would make a retry of
// a refused value look redundant and skip it.
int SetCached(int slot, int value)
{
    if (gCache.set[slot] && gCache.values[slot] == value)
        return 0;
    if (Send(kStateIds[slot], (DWORD)value) != 0)
        return -1;
    gCache.values[slot] = value;
    gCache.set[slot] = 1;
    return 0;
}

// SetRenderState takes a DWORD, and float states expect the bit pattern, not a converted number:
// 1.0f is sent as 0x3F800000, not as 1.
DWORD FloatBits(float f)
{
    DWORD bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

int SetCachedFloat(D3DRENDERSTATETYPE state, float value, float* cached, int* isSet)
{
    // This is a float comparison: -0.0 counts as equal to 0.0 and is skipped, while a NaN never
    // equals itself and is sent each time.
    if (*isSet && *cached == value)
        return 0;
    if (Send(state, FloatBits(value)) != 0)
        return -1;
    *cached = value;
    *isSet = 1;
    return 0;
}

unsigned PackChannel(float c)
{
    // Written as a negation so that NaN, for which every comparison is false, gives 0 along with
    // zero and negative values.
    if (!(c > 0.0f))
        return 0;
    if (c >= 1.0f)
        return 255;
    // The fraction is cut off, not rounded: 0.5 * 255 = 127.5 gives 127.
    return (unsigned)(c * 255.0f);
}

void CopyRgb(float* out, float r, float g, float b)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
}

} // namespace

// Alpha is fixed at 0xFF. For example (1.0, 0.5, 0.0) gives channels 255, 127 and 0, packed as
// 0xFFFF7F00.
unsigned D3dPackColor3f(float r, float g, float b)
{
    return 0xFF000000u | PackChannel(r) << 16 | PackChannel(g) << 8 | PackChannel(b);
}

int D3dSetZEnable(int value)
{
    return SetCached(CS_ZENABLE, value);
}
int D3dSetZWriteEnable(int value)
{
    return SetCached(CS_ZWRITEENABLE, value);
}
int D3dSetZFunc(int value)
{
    return SetCached(CS_ZFUNC, value);
}
int D3dSetZBias(int value)
{
    return SetCached(CS_ZBIAS, value);
}
int D3dSetStencilEnable(int value)
{
    return SetCached(CS_STENCILENABLE, value);
}
int D3dSetStencilFunc(int value)
{
    return SetCached(CS_STENCILFUNC, value);
}
int D3dSetStencilFail(int value)
{
    return SetCached(CS_STENCILFAIL, value);
}
int D3dSetStencilZFail(int value)
{
    return SetCached(CS_STENCILZFAIL, value);
}
int D3dSetStencilPass(int value)
{
    return SetCached(CS_STENCILPASS, value);
}
int D3dSetStencilRef(int value)
{
    return SetCached(CS_STENCILREF, value);
}
int D3dSetStencilMask(int value)
{
    return SetCached(CS_STENCILMASK, value);
}
int D3dSetStencilWriteMask(int value)
{
    return SetCached(CS_STENCILWRITEMASK, value);
}
int D3dSetAlphaTestEnable(int value)
{
    return SetCached(CS_ALPHATESTENABLE, value);
}
int D3dSetAlphaRef(int value)
{
    return SetCached(CS_ALPHAREF, value);
}
int D3dSetAlphaFunc(int value)
{
    return SetCached(CS_ALPHAFUNC, value);
}
int D3dSetFogEnable(int value)
{
    return SetCached(CS_FOGENABLE, value);
}

int D3dSetFogTableMode(int value)
{
    // Tested here as well as in SetCached, so that an unchanged mode also saves the vertex-mode
    // call, which has no cache slot.
    if (gCache.set[CS_FOGTABLEMODE] && gCache.values[CS_FOGTABLEMODE] == value)
        return 0;
    // If this succeeds but the table mode is then refused, the cache still holds the old mode, and
    // the next call sends both again.
    if (Send(D3DRS_FOGVERTEXMODE, D3DFOG_NONE) != 0)
        return -1;
    return SetCached(CS_FOGTABLEMODE, value);
}

int D3dSetFogStart(float value)
{
    return SetCachedFloat(D3DRS_FOGSTART, value, &gCache.fogStart, &gCache.fogStartSet);
}

int D3dSetFogEnd(float value)
{
    return SetCachedFloat(D3DRS_FOGEND, value, &gCache.fogEnd, &gCache.fogEndSet);
}

// Leaves the float colour alone, so D3dGetFogColor3f keeps reporting what D3dSetFogColor3f was
// last given.
int D3dSetFogColor(unsigned argb)
{
    return SetCached(CS_FOGCOLOR, (int)argb);
}

int D3dSetFogColor3f(float r, float g, float b)
{
    // The floats are stored before the device call, so they change even when the call is skipped
    // or fails. Two colours that pack to the same value differ here without a new send.
    CopyRgb(gCache.fogColor, r, g, b);
    return SetCached(CS_FOGCOLOR, (int)D3dPackColor3f(r, g, b));
}

int D3dSetFogDensity(float value)
{
    if (Send(D3DRS_FOGDENSITY, FloatBits(value)) != 0)
        return -1;
    gCache.fogDensity = value;
    return 0;
}

int D3dSetAlphaBlendEnable(int value)
{
    return SetCached(CS_ALPHABLENDENABLE, value);
}
int D3dSetSrcBlend(int value)
{
    return SetCached(CS_SRCBLEND, value);
}
int D3dSetDestBlend(int value)
{
    return SetCached(CS_DESTBLEND, value);
}
int D3dSetTextureFactor(unsigned argb)
{
    return SetCached(CS_TEXTUREFACTOR, (int)argb);
}
int D3dSetLighting(int value)
{
    return SetCached(CS_LIGHTING, value);
}

// After a reset the cache holds 0 for ambient, yet even black packs to 0xFF000000 here, so the
// first call is still sent.
int D3dSetAmbient3f(float r, float g, float b)
{
    CopyRgb(gCache.ambient, r, g, b);
    return SetCached(CS_AMBIENT, (int)D3dPackColor3f(r, g, b));
}

int D3dSetSpecularEnable(int value)
{
    return SetCached(CS_SPECULARENABLE, value);
}
int D3dSetFillMode(int value)
{
    return SetCached(CS_FILLMODE, value);
}
int D3dSetCullMode(int value)
{
    return SetCached(CS_CULLMODE, value);
}
int D3dSetClipping(int value)
{
    return SetCached(CS_CLIPPING, value);
}
int D3dSetAmbientMaterialSource(int value)
{
    return SetCached(CS_AMBIENTMATERIALSOURCE, value);
}
int D3dSetDiffuseMaterialSource(int value)
{
    return SetCached(CS_DIFFUSEMATERIALSOURCE, value);
}
int D3dSetSpecularMaterialSource(int value)
{
    return SetCached(CS_SPECULARMATERIALSOURCE, value);
}
int D3dSetEmissiveMaterialSource(int value)
{
    return SetCached(CS_EMISSIVEMATERIALSOURCE, value);
}
int D3dSetNormalizeNormals(int value)
{
    return SetCached(CS_NORMALIZENORMALS, value);
}

// Copies values together with their flags. A value whose flag is 0 is a leftover, since a reset
// clears flags and not values, so check the flag before using it. Density and the float colour are
// not part of the snapshot.
void D3dGetFogState(D3dFogState* out)
{
    out->enable = gCache.values[CS_FOGENABLE];
    out->tableMode = gCache.values[CS_FOGTABLEMODE];
    out->color = (unsigned)gCache.values[CS_FOGCOLOR];
    out->enableSet = gCache.set[CS_FOGENABLE];
    out->tableModeSet = gCache.set[CS_FOGTABLEMODE];
    out->colorSet = gCache.set[CS_FOGCOLOR];
    out->start = gCache.fogStart;
    out->end = gCache.fogEnd;
    out->startSet = gCache.fogStartSet;
    out->endSet = gCache.fogEndSet;
}

// Goes through the normal setters, so parts that did not change cost no device call. A part that
// was unsent when saved is skipped, and keeps whatever has been set since.
void D3dSetFogState(const D3dFogState* fog)
{
    if (fog->tableModeSet)
        D3dSetFogTableMode(fog->tableMode);
    if (fog->startSet)
        D3dSetFogStart(fog->start);
    if (fog->endSet)
        D3dSetFogEnd(fog->end);
    if (fog->colorSet)
        D3dSetFogColor(fog->color);
    // The switch comes last, so fog is not turned on before its mode, range and colour are back.
    if (fog->enableSet)
        D3dSetFogEnable(fog->enable);
}

int D3dGetFogEnable()
{
    // The flag decides, because the stored value may date from before the reset.
    return gCache.set[CS_FOGENABLE] ? gCache.values[CS_FOGENABLE] : -1;
}

void D3dGetFogColor3f(float* rgb)
{
    CopyRgb(rgb, gCache.fogColor[0], gCache.fogColor[1], gCache.fogColor[2]);
}
void D3dGetAmbient3f(float* rgb)
{
    CopyRgb(rgb, gCache.ambient[0], gCache.ambient[1], gCache.ambient[2]);
}

// Touches the caches alone and sends nothing. Called without a real device reset it costs some
// redundant calls; left out after one, it lets setters skip values the device has lost. The clear
// values survive it.
void D3dResetStateCache()
{
    // Clearing the flags is enough, as SetCached ignores a value whose flag is 0.
    for (int i = 0; i < CS_COUNT; ++i)
        gCache.set[i] = 0;
    gCache.values[CS_AMBIENT] = kAmbientReset;
    gCache.set[CS_AMBIENT] = 1;
    gCache.fogStart = kFogStartReset;
    gCache.fogStartSet = 1;
    gCache.fogEnd = 0.0f;
    gCache.fogEndSet = 0;
    CopyRgb(gCache.fogColor, kFogColorFloatReset, kFogColorFloatReset, kFogColorFloatReset);
    // Stage states and bound textures are forgotten along with the render states, so callers need
    // just this one reset.
    D3dResetStageCache();
}

// The packed form is computed once here, so D3dGetClearColor just returns it, always with alpha
// 0xFF.
void D3dSetClearColor(float r, float g, float b)
{
    CopyRgb(gClear.rgb, r, g, b);
    gClear.color = D3dPackColor3f(r, g, b);
}

void D3dSetClearZ(float z)
{
    gClear.z = z;
}
void D3dSetClearStencil(int stencil)
{
    gClear.stencil = stencil;
}
unsigned D3dGetClearColor()
{
    return gClear.color;
}
float D3dGetClearZ()
{
    return gClear.z;
}
int D3dGetClearStencil()
{
    return gClear.stencil;
}

namespace
{
void ResetAtStart()
{
    D3dResetStateCache();
}
} // namespace
