/*
 * Builds the state a device starts from: render states, then each stage's states and texture
 * matrix, then the transforms, viewport, material and lights. The render and stage tables are
 * zeroed before the other values go in, so a state not named here starts as 0. D3d8StateDefaults
 * overwrites the whole structure, so nothing set earlier survives it.
 */
#include "D3d8State.h"

namespace
{
D3DMATRIX Identity()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

void RenderDefaults(DWORD* rs, int autoDepthStencil)
{
    // Must come first: states left out below, such as alpha blending, fog and the stencil test,
    // are off because of this zero.
    memset(rs, 0, sizeof(DWORD) * kD3d8RenderStateCount);
    // Depth testing starts on only when the device made its own depth buffer.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float states are stored as raw bits, so 1.0f is kept as 0x3F800000; a plain conversion to
    // DWORD would store 1.
    rs[D3DRS_FOGSTART] = D3d8FloatBits(0.0f);
    rs[D3DRS_FOGEND] = D3d8FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = D3d8FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = D3d8FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = D3d8FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_A] = D3d8FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = D3d8FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = D3d8FloatBits(0.0f);
    rs[D3DRS_POINTSIZE_MAX] = D3d8FloatBits(64.0f);
    // One bit for each channel: red 1, green 2, blue 4, alpha 8.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
}

void StageDefaults(DWORD* ss, int stage)
{
    memset(ss, 0, sizeof(DWORD) * kD3d8StageStateCount);
    // Only stage 0 starts active; the disabled stage 1 ends the chain.
    ss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number; the upper 16 bits stay 0, so no
    // coordinates are generated.
    ss[D3DTSS_TEXCOORDINDEX] = (DWORD)stage;
    ss[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ss[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ss[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ss[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DTSS_MAXANISOTROPY] = 1;
    ss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
}
} // namespace

void D3d8StateDefaults(D3d8State* state, int autoDepthStencil, DWORD width, DWORD height)
{
    RenderDefaults(state->render, autoDepthStencil);
    for (int i = 0; i < kD3d8Stages; ++i)
    {
        StageDefaults(state->stage[i], i);
        state->tex[i] = Identity();
    }
    state->world = state->view = state->proj = Identity();
    state->viewport = {0, 0, width, height, 0.0f, 1.0f};
    state->material = {};
    // An empty list means no light is set or enabled.
    state->lights.clear();
}

D3DLIGHT8 D3d8DefaultLight()
{
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_DIRECTIONAL;
    // Alpha is 0 here; ambient, specular, position and attenuation also stay 0 from the
    // initialiser.
    l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    return l;
}
