/*
 * Turns what an OpenGL context reports into the answers a Direct3D 8 program asks its adapter for.
 * D3d8GlInfoRead takes a snapshot of the current context in a plain struct, and everything after
 * that is worked out from the struct or from the arguments alone, without calling OpenGL again.
 * The snapshot therefore has to be taken first, with the context current. The capabilities and the
 * format answers have to agree: what one advertises, the other should not refuse.
 */
#include "D3d8GlInfo.h"

#include "D3d8Format.h"

#include <cstdio>
#include <cstring>
#include <epoxy/gl.h>

namespace
{
// Direct3D 8 has eight texture stages and eight sets of texture coordinates; the number serves for
// both in the caps.
constexpr int kMaxStages = 8;

// glGetString returns NULL when it fails, for instance without a context, and "%s" must not be
// given NULL, so an empty string is stored. Longer names are cut to fit and stay terminated.
void CopyString(char* out, size_t size, GLenum name)
{
    const char* s = (const char*)glGetString(name);
    snprintf(out, size, "%s", s ? s : "");
}

int Limit(int value, int most)
{
    return value < most ? value : most;
}

// Builds the TextureOpCaps mask from the operations listed, relying on each capability bit being 1
// << (operation - 1). D3DTOP_MODULATE is 4 and gives 0x8; D3DTOP_DOTPRODUCT3 is 24 and gives
// 0x800000. An operation added to the list is advertised to programs at once.
DWORD TextureOpCaps()
{
    static const DWORD kOps[] = {D3DTOP_DISABLE,
                                 D3DTOP_SELECTARG1,
                                 D3DTOP_SELECTARG2,
                                 D3DTOP_MODULATE,
                                 D3DTOP_MODULATE2X,
                                 D3DTOP_MODULATE4X,
                                 D3DTOP_ADD,
                                 D3DTOP_ADDSIGNED,
                                 D3DTOP_ADDSIGNED2X,
                                 D3DTOP_SUBTRACT,
                                 D3DTOP_BLENDDIFFUSEALPHA,
                                 D3DTOP_BLENDTEXTUREALPHA,
                                 D3DTOP_BLENDFACTORALPHA,
                                 D3DTOP_BLENDCURRENTALPHA,
                                 D3DTOP_DOTPRODUCT3};
    DWORD caps = 0;
    for (DWORD op : kOps)
        caps |= 1u << (op - 1);
    return caps;
}
} // namespace

void D3d8GlInfoRead(D3d8GlInfo* info)
{
    // A glGet that raises an error leaves its target alone, so the limits start from 0 and a
    // failed query reads as "none".
    memset(info, 0, sizeof(*info));
    CopyString(info->renderer, sizeof(info->renderer), GL_RENDERER);
    CopyString(info->vendor, sizeof(info->vendor), GL_VENDOR);
    CopyString(info->version, sizeof(info->version), GL_VERSION);
    // epoxy packs the version as 10 x major + minor, so 3.2 is 32; the comparisons below depend on
    // that.
    info->glVersion = epoxy_gl_version();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info->maxTextureSize);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &info->maxCubeSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &info->textureUnits);
    glGetIntegerv(GL_MAX_LIGHTS, &info->maxLights);
    glGetIntegerv(GL_MAX_CLIP_PLANES, &info->maxClipPlanes);
    // Starts at 1 so that a failed query still leaves a usable point size; only the upper end of
    // the range is kept.
    float range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    info->maxPointSize = range[1];
    int v = info->glVersion;
    // Asked by extension alone, while the features below also count as present from the core
    // version that took them in.
    info->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    info->framebuffer = v >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
    // GL_ARB_framebuffer_object itself includes the packed depth and stencil format, hence its
    // second appearance here.
    info->packedDepthStencil = v >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object") ||
                               epoxy_has_gl_extension("GL_EXT_packed_depth_stencil");
    info->bgraArrays = v >= 32 || epoxy_has_gl_extension("GL_ARB_vertex_array_bgra");
    info->provokingVertex = v >= 32 || epoxy_has_gl_extension("GL_EXT_provoking_vertex");
}

// The tests run in order and stop at the first failure, so a context lacking several things
// reports one. On success missing is not written. S3TC and the provoking vertex are not demanded;
// without S3TC, D3d8GlInfoFormatOk refuses the block-compressed formats instead.
int D3d8GlInfoUsable(const D3d8GlInfo& info, const char** missing)
{
    if (info.glVersion < 21)
        *missing = "OpenGL 2.1";
    else if (!info.framebuffer)
        *missing = "framebuffer objects";
    else if (!info.packedDepthStencil)
        *missing = "packed depth and stencil buffers";
    else if (!info.bgraArrays)
        *missing = "BGRA colour arrays";
    else if (info.textureUnits < 2)
        *missing = "two texture units";
    else
        return 1;
    return 0;
}

void D3d8GlInfoCaps(const D3d8GlInfo& info, UINT adapter, D3DCAPS8* caps)
{
    // Whatever is not set below stays 0, which in D3DCAPS8 means unsupported: the vertex and pixel
    // shader versions and the volume texture limits, for example.
    memset(caps, 0, sizeof(*caps));
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_DYNAMICTEXTURES;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                    D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                    D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                    D3DDEVCAPS_HWRASTERIZATION;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                              D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                       D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS;
    caps->ZCmpCaps = caps->AlphaCmpCaps = D3DPCMPCAPS_ALL;
    caps->SrcBlendCaps = caps->DestBlendCaps = D3DPBLENDCAPS_ALL;
    caps->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                      D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    // No power-of-two or square-only flag is set, so programs may create textures of any shape up
    // to the maximum size. OpenGL 2.0 and later allow this, and D3d8GlInfoUsable insists on 2.1.
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                        D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                              D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                              D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->CubeTextureFilterCaps = caps->TextureFilterCaps;
    caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                               D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    caps->MaxTextureWidth = caps->MaxTextureHeight = (DWORD)info.maxTextureSize;
    caps->MaxTextureRepeat = 8192;
    // The same as the largest side, so the aspect ratio adds no limit of its own.
    caps->MaxTextureAspectRatio = (DWORD)info.maxTextureSize;
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1.0e10f;
    caps->GuardBandLeft = caps->GuardBandTop = -8192.0f;
    caps->GuardBandRight = caps->GuardBandBottom = 8192.0f;
    caps->StencilCaps = D3DSTENCILCAPS_ALL;
    // The low word of FVFCaps is a number, the count of texture coordinate sets, combined here
    // with a flag from the high bits.
    caps->FVFCaps = D3DFVFCAPS_DONOTSTRIPELEMENTS | kMaxStages;
    caps->TextureOpCaps = TextureOpCaps();
    // 4 units give 4 stages, 32 units give 8.
    caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = (DWORD)Limit(info.textureUnits, kMaxStages);
    caps->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                                 D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                                 D3DVTXPCAPS_LOCALVIEWER;
    caps->MaxActiveLights = (DWORD)Limit(info.maxLights, 8);
    caps->MaxUserClipPlanes = (DWORD)info.maxClipPlanes;
    caps->MaxPointSize = info.maxPointSize;
    caps->MaxPrimitiveCount = 0xFFFFF;
    // A maximum of 0xFFFF tells programs to keep to 16-bit indices.
    caps->MaxVertexIndex = 0xFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
}

int D3d8GlInfoFormatOk(const D3d8GlInfo& info, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type)
{
    const D3d8FormatInfo* f = D3d8FormatFind(format);
    if (!f || type == D3DRTYPE_VOLUME || type == D3DRTYPE_VOLUMETEXTURE)
        return 0;
    // Must come before the next test, which refuses depth formats for any other usage. A format
    // with stencil bits also needs the packed buffer; one with depth alone does not.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return f->depthBits > 0 && (f->stencilBits == 0 || info.packedDepthStencil);
    if (f->depthBits)
        return 0;
    // Render targets need a format marked for it and cannot be cube maps.
    if ((usage & D3DUSAGE_RENDERTARGET) && (!f->renderTarget || type == D3DRTYPE_CUBETEXTURE))
        return 0;
    if (f->blockBytes && !info.s3tc)
        return 0;
    return f->texture;
}

int D3d8GlInfoBackBufferOk(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}
