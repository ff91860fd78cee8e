/*
 * Remembers the last value sent for each texture-stage state, so that repeated settings cost no
 * device call. The public setters pair a cache slot with its Direct3D state and leave the work to
 * SetStage. The bound-texture slot is different: it is plain bookkeeping, read and written by the
 * texture code, which makes the device call itself. After the device loses its states,
 * D3dResetStageCache must run, or the cache would suppress values the device no longer has.
 */
#include "D3dStageState.h"

#include "Dx8Kernel.h"

namespace
{

int gStages[D3D_NUM_STAGES][D3D_STAGE_SLOTS];
// A white border is 0xFFFFFFFF, the unset value: whether a slot was sent since the reset is kept apart.
int gStageSent[D3D_NUM_STAGES][D3D_STAGE_SLOTS];
void ResetAtStart();
// Runs the reset during static initialisation; otherwise the zero-filled table would claim that
// texture 0 is bound to every stage.
const int gResetAtStart = (ResetAtStart(), 0);

int StageOk(int stage)
{
    return stage >= 0 && stage < D3D_NUM_STAGES;
}

// The slot is not range-checked, so callers must pass a valid D3dStageSlot.
int SetStage(int stage, int slot, D3DTEXTURESTAGESTATETYPE state, int value)
{
    if (!StageOk(stage))
        return -1;
    if (gStageSent[stage][slot] && gStages[stage][slot] == value)
        return 0;
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device || FAILED(device->SetTextureStageState((DWORD)stage, state, (DWORD)value)))
        return -1;
    // Recorded after the device accepted the value, so a refused one is tried again on the next
    // call.
    gStages[stage][slot] = value;
    gStageSent[stage][slot] = 1;
    return 0;
}

} // namespace

int D3dSetMinFilter(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_MINFILTER, D3DTSS_MINFILTER, value);
}
int D3dSetMagFilter(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_MAGFILTER, D3DTSS_MAGFILTER, value);
}
int D3dSetAddressU(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_ADDRESSU, D3DTSS_ADDRESSU, value);
}
int D3dSetAddressV(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_ADDRESSV, D3DTSS_ADDRESSV, value);
}

int D3dSetBorderColor(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_BORDERCOLOR, D3DTSS_BORDERCOLOR, value);
}

int D3dSetColorOp(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_COLOROP, D3DTSS_COLOROP, value);
}
int D3dSetColorArg1(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_COLORARG1, D3DTSS_COLORARG1, value);
}
int D3dSetColorArg2(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_COLORARG2, D3DTSS_COLORARG2, value);
}
int D3dSetAlphaOp(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_ALPHAOP, D3DTSS_ALPHAOP, value);
}
int D3dSetAlphaArg1(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_ALPHAARG1, D3DTSS_ALPHAARG1, value);
}
int D3dSetAlphaArg2(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_ALPHAARG2, D3DTSS_ALPHAARG2, value);
}

int D3dSetTexCoordIndex(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_TEXCOORDINDEX, D3DTSS_TEXCOORDINDEX, value);
}

int D3dSetTexTransformFlags(int stage, int value)
{
    return SetStage(stage, D3D_STAGE_TEXTURETRANSFORMFLAGS, D3DTSS_TEXTURETRANSFORMFLAGS, value);
}

// The unset value can also be a real one: a white border colour, 0xFFFFFFFF, reads back as -1 as
// well.
int D3dGetStageState(int stage, int slot)
{
    if (!StageOk(stage) || slot < 0 || slot >= D3D_STAGE_SLOTS)
        return D3D_STAGE_UNSET;
    return gStages[stage][slot];
}

int D3dGetStageTexture(int stage)
{
    return D3dGetStageState(stage, D3D_STAGE_TEXTURE);
}

// Changes the record, not the device, so it belongs after a successful SetTexture call. A stage
// out of range is ignored.
void D3dSetStageTexture(int stage, int tex)
{
    if (StageOk(stage))
        gStages[stage][D3D_STAGE_TEXTURE] = tex;
}

// Nothing is unbound on the device. The next D3dSetTexture on a stage is sent, while
// D3dClearTexture sees nothing bound and does nothing.
void D3dForgetStageTextures()
{
    for (int s = 0; s < D3D_NUM_STAGES; ++s)
        gStages[s][D3D_STAGE_TEXTURE] = D3D_STAGE_UNSET;
}

void D3dResetStageCache()
{
    for (int s = 0; s < D3D_NUM_STAGES; ++s)
    {
        for (int i = 0; i < D3D_STAGE_SLOTS; ++i)
        {
            gStages[s][i] = D3D_STAGE_UNSET;
            gStageSent[s][i] = 0;
        }
        // The border colour starts as if already sent, so setting exactly this value after a reset
        // makes no device call; a different one is sent.
        gStages[s][D3D_STAGE_BORDERCOLOR] = D3D_STAGE_BORDER_RESET;
        gStageSent[s][D3D_STAGE_BORDERCOLOR] = 1;
    }
}

namespace
{
void ResetAtStart()
{
    D3dResetStageCache();
}
} // namespace
