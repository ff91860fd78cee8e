/*
 * Records Direct3D 8 fixed-function state and turns it into OpenGL state just before a draw. The
 * setters store a value and raise dirty bits, and PrepareDraw runs the Apply methods whose bits
 * are up. SetArrays must follow PrepareDraw with the same layout, because it picks coordinate sets
 * from the layout stored there. Records of what OpenGL holds let repeated calls be skipped, so
 * changes made elsewhere have to go through the same helpers or be reported through the Forget
 * methods or AfterClear. Init needs a current OpenGL context. Render targets are upside down,
 * which explains the y signs, the culling and the sprite origin.
 */
#include "D3d8Pipeline.h"

#include "D3d8Lighting.h"
#include "D3d8Texture.h"

#include <cstdint>
#include <cstring>

namespace
{
// One bit for each group of state that is sent together. A setter may raise several bits when one
// value feeds several Apply methods.
enum : unsigned
{
    kDirtyDepth = 1u << 0,
    kDirtyStencil = 1u << 1,
    kDirtyAlpha = 1u << 2,
    kDirtyBlend = 1u << 3,
    kDirtyRaster = 1u << 4,
    kDirtyFog = 1u << 5,
    kDirtyPoints = 1u << 6,
    kDirtyViewport = 1u << 7,
    kDirtyProj = 1u << 8,
    kDirtyLighting = 1u << 9, // light model, material and colour material
    kDirtyLights = 1u << 10,
    kDirtyWorld = 1u << 11,
    kDirtyView = 1u << 12,
    kDirtyStages = 1u << 13,
    kDirtyTexMatrix = 1u << 14,
    // Covers bits 0 to 14, that is 0x7FFF. A new group at bit 15 needs the shift raised to 16, or
    // Reset would leave that group unsent.
    kDirtyAll = (1u << 15) - 1,
};

// The group a render state belongs to; 0 for states the stand-in does not know.
unsigned RenderStateGroup(DWORD state)
{
    switch (state)
    {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_ZBIAS:
        return kDirtyDepth;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
        return kDirtyStencil;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
        return kDirtyAlpha;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_COLORWRITEENABLE:
        return kDirtyBlend;
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_CULLMODE:
    case D3DRS_DITHERENABLE:
    case D3DRS_LASTPIXEL:
    case D3DRS_CLIPPING:
        return kDirtyRaster;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
        return kDirtyFog;
    case D3DRS_TEXTUREFACTOR:
        // The factor is one render state in Direct3D but a texture environment colour on each
        // OpenGL unit, so ApplyStage sends it.
        return kDirtyStages;
    case D3DRS_LIGHTING:
        return kDirtyLighting | kDirtyLights;
    case D3DRS_AMBIENT:
    case D3DRS_SPECULARENABLE:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        return kDirtyLighting;
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
        return kDirtyPoints | kDirtyViewport;
    default:
        return 0;
    }
}

// Gives the groups a texture stage state belongs to, or 0 for an unknown one, which SetStageState
// turns into a failure.
unsigned StageStateGroup(DWORD type)
{
    switch (type)
    {
    case D3DTSS_COLOROP:
        // The colour operation decides how many stages are active, and ApplyTexMatrices loads
        // matrices for active stages alone, so a newly active stage needs its matrix sent as well.
        return kDirtyStages | kDirtyTexMatrix;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_ADDRESSW:
    case D3DTSS_BORDERCOLOR:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
    case D3DTSS_MIPMAPLODBIAS:
    case D3DTSS_MAXMIPLEVEL:
    case D3DTSS_MAXANISOTROPY:
        return kDirtyStages;
    case D3DTSS_TEXCOORDINDEX:
    case D3DTSS_TEXTURETRANSFORMFLAGS:
        // Both states feed the matrix: the index picks the coordinate set, and so the input
        // dimensions, and the flags choose the projection handling in TexMatrixGl.
        return kDirtyStages | kDirtyTexMatrix;
    case D3DTSS_BUMPENVMAT00:
    case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10:
    case D3DTSS_BUMPENVMAT11:
        return kDirtyStages;
    default:
        return 0;
    }
}

// Both APIs list the eight comparisons in the same order, so an offset is enough: D3DCMP_LESSEQUAL
// is 4, which gives GL_NEVER + 3, or GL_LEQUAL. Values out of range pass every test.
GLenum CompareFunc(DWORD f)
{
    return f >= D3DCMP_NEVER && f <= D3DCMP_ALWAYS ? GL_NEVER + (f - D3DCMP_NEVER) : GL_ALWAYS;
}

// The default serves D3DBLEND_ONE and unknown values. The two BOTH factors also land there, and
// ApplyBlend replaces them because they set source and destination together.
GLenum BlendFactor(DWORD b)
{
    switch (b)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The names cross over: the Direct3D SAT forms clamp, as plain GL_INCR and GL_DECR do, while the
// plain Direct3D forms wrap around and need the WRAP versions.
GLenum StencilOp(DWORD op)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLint AddressMode(DWORD a)
{
    switch (a)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// OpenGL packs the filter within a level and the filter between levels into one value. Anything
// from D3DTEXF_LINEAR up, anisotropic included, counts as linear within a level; with D3DTEXF_NONE
// for mip, the smaller levels are not sampled.
GLint MinFilter(DWORD min, DWORD mip)
{
    int linear = min >= D3DTEXF_LINEAR;
    if (mip == D3DTEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

void Enable(GLenum cap, int on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Float render states are stored as the bit pattern of the float inside a DWORD, so they must be
// reinterpreted and not converted.
float Bits(const DWORD* rs, DWORD state)
{
    return D3d8BitsFloat(rs[state]);
}

// While a buffer is bound to GL_ARRAY_BUFFER, the gl*Pointer calls read their pointer argument as
// a byte offset into it.
const uint8_t* At(size_t offset)
{
    return (const uint8_t*)(uintptr_t)offset;
}

// Sets coordinate generation on the active unit, so the caller selects the unit first. The mode is
// the high word of D3DTSS_TEXCOORDINDEX: 1 is the eye-space normal, 2 the eye-space position, 3
// the reflection vector. Zero and values above 3 turn generation off.
void TexGen(int mode)
{
    static const GLenum kCoords[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    static const GLenum kNames[3] = {GL_S, GL_T, GL_R};
    static const GLint kModes[4] = {0, GL_NORMAL_MAP, GL_EYE_LINEAR, GL_REFLECTION_MAP};
    for (int i = 0; i < 3; ++i)
    {
        Enable(kCoords[i], mode > 0 && mode < 4);
        if (mode > 0 && mode < 4)
            glTexGeni(kNames[i], GL_TEXTURE_GEN_MODE, kModes[mode]);
    }
}

// Direct3D multiplies (u, v, 1, 0) for two-component coordinates and (x, y, z, 1) for three; OpenGL feeds
// (s, t, 0, 1). Without D3DTTFF_PROJECTED the fourth output is ignored, so it is made 1.
D3DMATRIX TexMatrixGl(const D3DMATRIX& m, DWORD flags, int inputDims)
{
    D3DMATRIX out = m;
    // The low byte holds the output count and D3DTTFF_PROJECTED sits above it, hence the mask. A
    // disabled transform yields identity whatever matrix was set.
    if ((flags & 0xFF) == D3DTTFF_DISABLE)
    {
        out = {};
        out._11 = out._22 = out._33 = out._44 = 1.0f;
        return out;
    }
    // The constant 1 is the third input in Direct3D and the fourth in OpenGL, so the third row
    // moves to the fourth. A scroll of 0.25 stored in m[2][0] ends up in m[3][0], where it is
    // multiplied by that 1.
    if (inputDims <= 2)
        for (int c = 0; c < 4; ++c)
        {
            out.m[3][c] = m.m[2][c];
            out.m[2][c] = 0.0f;
        }
    // OpenGL divides by the fourth output, while Direct3D divides by the last one counted. With a
    // count of 3, column 2 is copied into column 3; with a count of 4, the divisor is already in
    // place.
    int count = (int)(flags & 0xFF);
    for (int r = 0; r < 4; ++r)
    {
        if (!(flags & D3DTTFF_PROJECTED))
            out.m[r][3] = r == 3 ? 1.0f : 0.0f;
        else if (count >= 2 && count <= 3)
            out.m[r][3] = out.m[r][count - 1];
    }
    return out;
}
} // namespace

void D3d8Pipeline::Init(const D3d8GlInfo& gl)
{
    // The unit count is capped at kD3d8Stages, so loops up to mUnits stay within the per-stage
    // arrays.
    mUnits = gl.textureUnits < kD3d8Stages ? gl.textureUnits : kD3d8Stages;
    mMaxLights = gl.maxLights < 8 ? gl.maxLights : 8;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glFrontFace(GL_CCW);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Direct3D flat shading takes the colour of a primitive's first vertex, while OpenGL takes the
    // last by default.
    if (gl.provokingVertex)
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // With upside-down targets, OpenGL's lower left is the corner Direct3D calls the upper left.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // OpenGL multiplies an eye plane by the inverse of the current modelview matrix when the plane
    // is set. Identity must be loaded first so that generated coordinates are the plain eye-space
    // x, y and z.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    static const float kPlanes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int u = 0; u < mUnits; ++u)
    {
        ActiveUnit(u);
        glTexGenfv(GL_S, GL_EYE_PLANE, kPlanes[0]);
        glTexGenfv(GL_T, GL_EYE_PLANE, kPlanes[1]);
        glTexGenfv(GL_R, GL_EYE_PLANE, kPlanes[2]);
        // No generation mode is negative, so the first ApplyStage on the unit is certain to call
        // TexGen.
        mUnitGl[u].texgen = -1;
    }
    ActiveUnit(0);
    // A single white texel stands for a stage without a texture: ApplyStage binds it so that the
    // unit stays enabled and its combiner still runs, reading 1 in each channel.
    glGenTextures(1, &mWhite);
    BindUnitTexture(GL_TEXTURE_2D, mWhite);
    static const uint32_t kWhite = 0xFFFFFFFFu;
    // The texture has one level, and limiting the chain to it keeps the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &kWhite);
}

void D3d8Pipeline::Shutdown()
{
    if (mWhite)
        glDeleteTextures(1, &mWhite);
    mWhite = 0;
}

// Returns the recorded state to its defaults and marks all groups for sending. The records of what
// OpenGL holds on its units stay, since nothing is changed in OpenGL here. Texture pointers are
// dropped without being released.
void D3d8Pipeline::Reset(int autoDepthStencil, DWORD width, DWORD height)
{
    D3d8StateDefaults(&mState, autoDepthStencil, width, height);
    for (D3d8TexObject*& t : mTextures)
        t = nullptr;
    mDirty = kDirtyAll;
    // Makes the next PrepareDraw treat its layout as new, and the next SetArrays set its pointers
    // again.
    mLayoutKnown = 0;
    mArraysKnown = 0;
}

// Returns -1 for states out of range or without a group, leaving everything as it was. Writing the
// value already held raises no bit, so repeated calls cost no OpenGL work.
int D3d8Pipeline::SetRenderState(DWORD state, DWORD value)
{
    unsigned group = state < kD3d8RenderStateCount ? RenderStateGroup(state) : 0;
    if (!group)
        return -1;
    if (mState.render[state] == value)
        return 0;
    mState.render[state] = value;
    mDirty |= group;
    return 0;
}

int D3d8Pipeline::SetStageState(DWORD stage, DWORD type, DWORD value)
{
    unsigned group = stage < kD3d8Stages && type < kD3d8StageStateCount ? StageStateGroup(type) : 0;
    if (!group)
        return -1;
    if (mState.stage[stage][type] == value)
        return 0;
    mState.stage[stage][type] = value;
    mDirty |= group;
    return 0;
}

// The caller keeps stage within the array and keeps the object alive while it is set, because
// later draws read through the stored pointer.
void D3d8Pipeline::SetTexture(DWORD stage, D3d8TexObject* texture)
{
    if (mTextures[stage] == texture)
        return;
    mTextures[stage] = texture;
    mDirty |= kDirtyStages;
}

// Matrices are stored without comparison, so setting an equal one still marks it. A new view also
// marks the lights, because OpenGL transforms light positions at the moment they are sent.
int D3d8Pipeline::SetTransform(DWORD state, const D3DMATRIX& m)
{
    if (state == D3DTS_WORLD)
        mState.world = m, mDirty |= kDirtyWorld;
    else if (state == D3DTS_VIEW)
        mState.view = m, mDirty |= kDirtyView | kDirtyLights;
    else if (state == D3DTS_PROJECTION)
        mState.proj = m, mDirty |= kDirtyProj;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        mState.tex[state - D3DTS_TEXTURE0] = m, mDirty |= kDirtyTexMatrix;
    else
        return -1;
    return 0;
}

int D3d8Pipeline::GetTransform(DWORD state, D3DMATRIX* m) const
{
    if (state == D3DTS_WORLD)
        *m = mState.world;
    else if (state == D3DTS_VIEW)
        *m = mState.view;
    else if (state == D3DTS_PROJECTION)
        *m = mState.proj;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        *m = mState.tex[state - D3DTS_TEXTURE0];
    else
        return -1;
    return 0;
}

void D3d8Pipeline::SetViewport(const D3DVIEWPORT8& v)
{
    mState.viewport = v;
    // The projection contains the half-pixel shift and the window mapping, which depend on the
    // viewport size, and scaled point sizes depend on its height.
    mDirty |= kDirtyViewport | kDirtyProj | kDirtyPoints;
}

void D3d8Pipeline::SetMaterial(const D3DMATERIAL8& m)
{
    mState.material = m;
    mDirty |= kDirtyLighting;
}

// The list grows to reach the index, and the gap is filled with disabled default lights: setting
// light 5 first creates entries 0 to 5. Setting a light does not enable it.
int D3d8Pipeline::SetLight(DWORD index, const D3DLIGHT8& light)
{
    if (index > kD3d8MaxLightIndex)
        return -1;
    if (mState.lights.size() <= index)
        mState.lights.resize(index + 1, D3d8Light{D3d8DefaultLight(), 0, 0});
    mState.lights[index].light = light;
    mState.lights[index].set = 1;
    mDirty |= kDirtyLights;
    return 0;
}

// Enabling an index that was not set before creates a default light there. Any nonzero enable is
// stored as 1, so switching on a light that is already on marks nothing.
int D3d8Pipeline::LightEnable(DWORD index, int enable)
{
    if (index > kD3d8MaxLightIndex)
        return -1;
    if (mState.lights.size() <= index)
        mState.lights.resize(index + 1, D3d8Light{D3d8DefaultLight(), 0, 0});
    D3d8Light& l = mState.lights[index];
    l.set = 1;
    if (l.enabled != (enable != 0))
        mDirty |= kDirtyLights;
    l.enabled = enable != 0;
    return 0;
}

// Counts stages up to the first disabled one, where Direct3D ends the chain. With stage 0 on, 1
// disabled and 2 on, the result is 1. It is also limited by the units OpenGL offers.
int D3d8Pipeline::ActiveStages() const
{
    int n = 0;
    while (n < mUnits && mState.stage[n][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++n;
    return n;
}

// Brings OpenGL up to date for vertices of this layout. Layouts are compared by fvf alone, so two
// layouts with equal codes must agree on their components.
void D3d8Pipeline::PrepareDraw(const D3d8VertexLayout& layout)
{
    if (!mLayoutKnown || layout.fvf != mLayout.fvf)
    {
        // Pretransformed vertices use another projection, an identity modelview and no lighting,
        // so a switch either way renews all three.
        if (!mLayoutKnown || layout.pretransformed != mLayout.pretransformed)
            mDirty |= kDirtyProj | kDirtyWorld | kDirtyLights;
        mLayout = layout;
        mLayoutKnown = 1;
        // The layout decides which vertex colours can feed the material and which coordinate sets
        // exist, with their dimensions.
        mDirty |= kDirtyLighting | kDirtyStages | kDirtyTexMatrix;
    }
    if (!mDirty)
        return;
    // The bits are cleared before the Apply calls so that the lights bit raised again below
    // survives to the next draw.
    unsigned dirty = mDirty;
    mDirty = 0;
    if (dirty & kDirtyDepth)
        ApplyDepth();
    if (dirty & kDirtyStencil)
        ApplyStencil();
    if (dirty & kDirtyAlpha)
        ApplyAlphaTest();
    if (dirty & kDirtyBlend)
        ApplyBlend();
    if (dirty & kDirtyRaster)
        ApplyRaster();
    if (dirty & kDirtyFog)
        ApplyFog();
    if (dirty & kDirtyViewport)
        ApplyViewport();
    if (dirty & kDirtyPoints)
        ApplyPoints();
    if (dirty & kDirtyProj)
        ApplyProjection();
    if (dirty & kDirtyLighting)
        ApplyLighting();
    int lit = mState.render[D3DRS_LIGHTING] && !mLayout.pretransformed;
    // Lights go out before the modelview step, because ApplyLights leaves the view matrix alone in
    // that slot. The world bit then makes ApplyModelview restore view times world.
    if ((dirty & kDirtyLights) && lit)
    {
        ApplyLights();
        dirty |= kDirtyWorld;
    }
    else if (dirty & kDirtyLights)
        mDirty |= kDirtyLights; // sent when lighting is next used
    if (dirty & (kDirtyWorld | kDirtyView))
        ApplyModelview();
    if (dirty & kDirtyStages)
        ApplyStages();
    if (dirty & kDirtyTexMatrix)
        ApplyTexMatrices();
}

void D3d8Pipeline::ApplyDepth()
{
    const DWORD* rs = mState.render;
    Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    int bias = (int)rs[D3DRS_ZBIAS];
    // Offsets are enabled for all three polygon modes, because ApplyRaster may draw polygons as
    // points or lines.
    Enable(GL_POLYGON_OFFSET_FILL, bias != 0);
    Enable(GL_POLYGON_OFFSET_LINE, bias != 0);
    Enable(GL_POLYGON_OFFSET_POINT, bias != 0);
    // A larger Direct3D bias brings the surface nearer and OpenGL moves it nearer with negative
    // units, so a bias of 3 becomes -3.
    glPolygonOffset(0.0f, -(float)bias);
}

void D3d8Pipeline::ApplyStencil()
{
    const DWORD* rs = mState.render;
    Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
    glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), (GLint)(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                StencilOp(rs[D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void D3d8Pipeline::ApplyAlphaTest()
{
    const DWORD* rs = mState.render;
    Enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
    // The reference is a byte in Direct3D and a fraction in OpenGL: 128 becomes 128 / 255, about
    // 0.502.
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), (float)(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
}

void D3d8Pipeline::ApplyBlend()
{
    const DWORD* rs = mState.render;
    Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]), dst = BlendFactor(rs[D3DRS_DESTBLEND]);
    // These two source factors override whatever destination factor is set, so they are handled
    // after both have been translated.
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA)
        src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA)
        src = GL_ONE_MINUS_SRC_ALPHA, dst = GL_SRC_ALPHA;
    glBlendFunc(src, dst);
    glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
}

void D3d8Pipeline::ApplyRaster()
{
    const DWORD* rs = mState.render;
    DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                     : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                 : GL_FILL);
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);
    DWORD cull = rs[D3DRS_CULLMODE];
    Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // Flipping y reverses the winding: a triangle clockwise on the Direct3D screen is
    // counter-clockwise in OpenGL's window, which Init declared the front. Culling clockwise faces
    // therefore means culling GL_FRONT.
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
}

void D3d8Pipeline::ApplyFog()
{
    const DWORD* rs = mState.render;
    // Table fog wins over vertex fog when both are set. If neither has a mode, fog stays off even
    // with D3DRS_FOGENABLE on.
    DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    int on = rs[D3DRS_FOGENABLE] && mode != D3DFOG_NONE;
    Enable(GL_FOG, on);
    // The parameters can be skipped here, since any later fog change, enabling included, runs this
    // whole method again.
    if (!on)
        return;
    glFogi(GL_FOG_MODE, mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, Bits(rs, D3DRS_FOGSTART));
    glFogf(GL_FOG_END, Bits(rs, D3DRS_FOGEND));
    glFogf(GL_FOG_DENSITY, Bits(rs, D3DRS_FOGDENSITY));
    float colour[4];
    D3d8ColorToFloats(rs[D3DRS_FOGCOLOR], colour);
    glFogfv(GL_FOG_COLOR, colour);
}

void D3d8Pipeline::ApplyPoints()
{
    const DWORD* rs = mState.render;
    float size = Bits(rs, D3DRS_POINTSIZE), lo = Bits(rs, D3DRS_POINTSIZE_MIN),
          hi = Bits(rs, D3DRS_POINTSIZE_MAX);
    int scale = rs[D3DRS_POINTSCALEENABLE] != 0;
    // Scaled sizes are in viewport heights in Direct3D and in pixels in OpenGL.
    if (scale)
        size *= (float)mState.viewport.Height;
    // These factors divide by 1 at every distance, so unscaled points keep their size.
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
    if (scale)
        attenuation[0] = Bits(rs, D3DRS_POINTSCALE_A), attenuation[1] = Bits(rs, D3DRS_POINTSCALE_B),
        attenuation[2] = Bits(rs, D3DRS_POINTSCALE_C);
    // Clamps to the two limits. With size and minimum both 0 the result is 1, because glPointSize
    // rejects zero.
    glPointSize(size < lo ? lo : (size > hi ? hi : (size > 0.0f ? size : 1.0f)));
    glPointParameterf(GL_POINT_SIZE_MIN, lo);
    glPointParameterf(GL_POINT_SIZE_MAX, hi);
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    int sprites = rs[D3DRS_POINTSPRITEENABLE] != 0;
    Enable(GL_POINT_SPRITE, sprites);
    // Coordinate replacement is a setting of each texture unit, so all units are visited, active
    // or not.
    for (int u = 0; u < mUnits; ++u)
    {
        ActiveUnit(u);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, sprites ? GL_TRUE : GL_FALSE);
    }
}

void D3d8Pipeline::ApplyViewport()
{
    const D3DVIEWPORT8& v = mState.viewport;
    // Y is passed unchanged although OpenGL counts from the bottom, because row 0 of an
    // upside-down target is Direct3D's top row.
    glViewport((GLint)v.X, (GLint)v.Y, (GLsizei)v.Width, (GLsizei)v.Height);
    glDepthRange(v.MinZ, v.MaxZ);
}

void D3d8Pipeline::ApplyProjection()
{
    const D3DVIEWPORT8& v = mState.viewport;
    // An empty viewport counts as one pixel wide or high, which avoids dividing by zero.
    float w = v.Width ? (float)v.Width : 1.0f, h = v.Height ? (float)v.Height : 1.0f;
    glMatrixMode(GL_PROJECTION);
    if (mLayout.pretransformed)
    {
        // Window coordinates with Direct3D's pixel centres (integers) to OpenGL's (half integers).
        const float m[16] = {2.0f / w,
                             0,
                             0,
                             0,
                             0,
                             2.0f / h,
                             0,
                             0,
                             0,
                             0,
                             2.0f,
                             0,
                             (1.0f - 2.0f * v.X) / w - 1.0f,
                             (1.0f - 2.0f * v.Y) / h - 1.0f,
                             -1.0f,
                             1.0f};
        // For width 640 and X = 100, x = 100 becomes 200/640 - 199/640 - 1 = 1/640 - 1. The
        // viewport turns that into 100.5, the centre of pixel 100. X is subtracted here because
        // glViewport adds it back.
        glLoadMatrixf(m);
    }
    else
    {
        // y flipped for the upside-down targets, depth 0..1 to -1..1, and half a pixel to move Direct3D's
        // pixel centres onto OpenGL's.
        const float fix[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 1.0f / w, 1.0f / h, -1, 1};
        // The correction is loaded first and the projection multiplied onto it, so vertices meet
        // the projection first. The shifts sit in the last column and are scaled by the clip w, so
        // they survive the divide: 1/w in normalized units is half a pixel.
        glLoadMatrixf(fix);
        glMultMatrixf(&mState.proj.m[0][0]);
    }
    glMatrixMode(GL_MODELVIEW);
}

void D3d8Pipeline::ApplyLighting()
{
    const DWORD* rs = mState.render;
    int on = rs[D3DRS_LIGHTING] && !mLayout.pretransformed;
    Enable(GL_LIGHTING, on);
    Enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
    Enable(GL_COLOR_SUM, rs[D3DRS_SPECULARENABLE] && mLayout.specular >= 0);
    // While colour material is on, the current colour overwrites the tracked properties, so it
    // must be off when D3d8MaterialSend sends the material.
    glDisable(GL_COLOR_MATERIAL);
    if (!on)
        return;
    float ambient[4];
    D3d8ColorToFloats(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    D3d8MaterialSend(mState.material, rs[D3DRS_SPECULARENABLE] != 0);
    GLenum tracked = D3d8ColorMaterialMode(rs, mLayout);
    if (!tracked)
        return;
    // The tracked property is chosen before enabling, because enabling copies the current colour
    // at once into whichever property is selected.
    glColorMaterial(GL_FRONT_AND_BACK, tracked);
    glEnable(GL_COLOR_MATERIAL);
}

// Packs the enabled lights into consecutive OpenGL lights: Direct3D lights 0, 3 and 5 become 0, 1
// and 2. Lights past mMaxLights are left out, the lowest indices going first. The modelview matrix
// holds the view alone afterwards.
void D3d8Pipeline::ApplyLights()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&mState.view.m[0][0]);
    int n = 0;
    for (const D3d8Light& l : mState.lights)
    {
        if (!l.enabled || n >= mMaxLights)
            continue;
        D3d8LightSend(n, l.light);
        glEnable(GL_LIGHT0 + n);
        ++n;
    }
    // Turns off the lights left over from the previous call: going from three lights to two
    // disables light 2.
    for (int i = n; i < mLightsOnGl; ++i)
        glDisable(GL_LIGHT0 + i);
    mLightsOnGl = n;
}

void D3d8Pipeline::ApplyModelview()
{
    glMatrixMode(GL_MODELVIEW);
    if (mLayout.pretransformed)
    {
        glLoadIdentity();
        return;
    }
    // Direct3D's row-vector matrices have the same memory layout as OpenGL's column-vector ones,
    // so they load without a transpose. Multiplying world after view applies world to the vertex
    // first.
    glLoadMatrixf(&mState.view.m[0][0]);
    glMultMatrixf(&mState.world.m[0][0]);
}

void D3d8Pipeline::ApplyStages()
{
    int active = ActiveStages();
    for (int u = 0; u < mUnits; ++u)
        ApplyStage(u, u < active);
}

// Sends one unit's settings, skipping those its record shows are already in place. An inactive
// unit just loses its texture target; the rest of its record stays valid for when it is used
// again.
void D3d8Pipeline::ApplyStage(int u, int active)
{
    UnitGl& g = mUnitGl[u];
    if (!active)
    {
        if (g.enabled)
        {
            ActiveUnit(u);
            glDisable(g.enabled);
            g.enabled = 0;
        }
        return;
    }
    const DWORD* ss = mState.stage[u];
    D3d8TexObject* tex = mTextures[u];
    GLenum target = tex ? tex->Target() : GL_TEXTURE_2D;
    ActiveUnit(u);
    // The old target is disabled before the new one is enabled, because with both on OpenGL would
    // sample the cube map in preference to the 2D texture.
    if (g.enabled != target)
    {
        if (g.enabled)
            glDisable(g.enabled);
        glEnable(target);
        g.enabled = target;
    }
    BindUnitTexture(target, tex ? tex->Name() : mWhite);
    D3d8CombineGl combine;
    D3d8CombineBuild(ss, u, &combine);
    if (!g.combineKnown || !D3d8CombineEqual(combine, g.combine))
    {
        D3d8CombineApply(combine);
        g.combine = combine;
        g.combineKnown = 1;
    }
    DWORD factor = mState.render[D3DRS_TEXTUREFACTOR];
    if (!g.factorKnown || g.factor != factor)
    {
        float colour[4];
        D3d8ColorToFloats(factor, colour);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
        g.factor = factor;
        g.factorKnown = 1;
    }
    int texgen = (int)(ss[D3DTSS_TEXCOORDINDEX] >> 16);
    if (g.texgen != texgen)
    {
        TexGen(texgen);
        g.texgen = texgen;
    }
    float bias = D3d8BitsFloat(ss[D3DTSS_MIPMAPLODBIAS]);
    if (!g.lodKnown || g.lodBias != bias)
    {
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
        g.lodBias = bias;
        g.lodKnown = 1;
    }
    if (tex)
        ApplySampler(u, tex);
}

// Filter and wrap settings belong to the texture object, so the record of what was sent lives on
// the texture and not on the unit. The texture must already be bound on the active unit, as
// glTexParameter acts on that binding.
void D3d8Pipeline::ApplySampler(int stage, D3d8TexObject* tex)
{
    const DWORD* ss = mState.stage[stage];
    GLenum target = tex->Target();
    D3d8SamplerGl want = {};
    want.known = 1;
    want.minFilter = MinFilter(ss[D3DTSS_MINFILTER], ss[D3DTSS_MIPFILTER]);
    want.magFilter = ss[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    int cube = target == GL_TEXTURE_CUBE_MAP;
    want.wrapS = cube ? GL_CLAMP_TO_EDGE : AddressMode(ss[D3DTSS_ADDRESSU]);
    want.wrapT = cube ? GL_CLAMP_TO_EDGE : AddressMode(ss[D3DTSS_ADDRESSV]);
    want.wrapR = cube ? GL_CLAMP_TO_EDGE : AddressMode(ss[D3DTSS_ADDRESSW]);
    int top = tex->Levels() - 1;
    // The base level may not pass the last level, or the texture would be incomplete. With 4
    // levels, a setting of 2 stays 2 and a setting of 9 becomes 3.
    want.baseLevel = (int)ss[D3DTSS_MAXMIPLEVEL] < top ? (GLint)ss[D3DTSS_MAXMIPLEVEL] : top;
    want.border = ss[D3DTSS_BORDERCOLOR];
    D3d8SamplerGl& have = tex->Sampler();
    if (!have.known || have.minFilter != want.minFilter)
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, want.minFilter);
    if (!have.known || have.magFilter != want.magFilter)
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, want.magFilter);
    if (!have.known || have.wrapS != want.wrapS)
        glTexParameteri(target, GL_TEXTURE_WRAP_S, want.wrapS);
    if (!have.known || have.wrapT != want.wrapT)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, want.wrapT);
    if (!have.known || have.wrapR != want.wrapR)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, want.wrapR);
    if (!have.known || have.baseLevel != want.baseLevel)
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, want.baseLevel);
    if (!have.known || have.border != want.border)
    {
        float colour[4];
        D3d8ColorToFloats(want.border, colour);
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, colour);
    }
    have = want;
}

// Gives the vertex coordinate set a stage reads, or -1 when its coordinates are generated or the
// vertex lacks that set. It reads mLayout, so PrepareDraw must have stored the current layout.
int D3d8Pipeline::SourceSet(int stage) const
{
    DWORD tci = mState.stage[stage][D3DTSS_TEXCOORDINDEX];
    if (tci >> 16)
        return -1;
    int set = (int)(tci & 0xFFFF);
    return set < mLayout.texCount ? set : -1;
}

void D3d8Pipeline::ApplyTexMatrices()
{
    int active = ActiveStages();
    for (int u = 0; u < active; ++u)
    {
        const DWORD* ss = mState.stage[u];
        int set = SourceSet(u);
        // Generated coordinates have three components, a vertex set has its declared size, and a
        // missing set counts as two.
        int dims = (ss[D3DTSS_TEXCOORDINDEX] >> 16) ? 3 : (set >= 0 ? mLayout.texDims[set] : 2);
        D3DMATRIX m = TexMatrixGl(mState.tex[u], ss[D3DTSS_TEXTURETRANSFORMFLAGS], dims);
        ActiveUnit(u);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(&m.m[0][0]);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Points OpenGL at the vertex data, unless the same arrangement is already set. When positions is
// given, it replaces the buffer's positions with tightly packed groups of four floats in client
// memory, which must remain valid until the draw has read them.
void D3d8Pipeline::SetArrays(const D3d8VertexLayout& layout, GLuint buffer, size_t offset,
                             const float* positions)
{
    ArrayKey key;
    // The keys are compared with memcmp, so padding bytes have to be zero too.
    memset(&key, 0, sizeof(key));
    key.buffer = buffer;
    key.fvf = layout.fvf;
    key.stride = layout.stride;
    key.offset = offset;
    key.positions = positions;
    int active = ActiveStages();
    // An inactive stage gets -2, distinct from the -1 of an active stage without a vertex set.
    // Both leave the coordinate array off.
    for (int u = 0; u < kD3d8Stages; ++u)
        key.source[u] = u < active ? SourceSet(u) : -2;
    if (mArraysKnown && memcmp(&key, &mArrayKey, sizeof(key)) == 0)
        return;
    mArrayKey = key;
    mArraysKnown = 1;
    GLsizei stride = layout.stride;
    if (positions)
    {
        // glVertexPointer remembers the buffer bound at the time of the call, so buffer 0 has to
        // be bound for a client memory address.
        BindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexPointer(4, GL_FLOAT, 0, positions);
    }
    BindBuffer(GL_ARRAY_BUFFER, buffer);
    if (!positions)
        glVertexPointer(3, GL_FLOAT, stride, At(offset));
    ClientArray(0, GL_VERTEX_ARRAY, 1);
    ClientArray(1, GL_NORMAL_ARRAY, layout.normal >= 0);
    if (layout.normal >= 0)
        glNormalPointer(GL_FLOAT, stride, At(offset + layout.normal));
    else
        glNormal3f(0.0f, 0.0f, 0.0f);
    ClientArray(2, GL_COLOR_ARRAY, layout.diffuse >= 0);
    // A D3DCOLOR such as 0xFF112233 lies in little-endian memory as 33 22 11 FF, which is the BGRA
    // order.
    if (layout.diffuse >= 0)
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, At(offset + layout.diffuse));
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ClientArray(3, GL_SECONDARY_COLOR_ARRAY, layout.specular >= 0);
    if (layout.specular >= 0)
        glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, At(offset + layout.specular));
    else
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    for (int u = 0; u < mUnits; ++u)
    {
        int set = key.source[u];
        // Coordinate arrays are enabled and set for the client unit, which OpenGL keeps apart from
        // the active unit used for textures.
        ClientUnit(u);
        ClientArray(4 + u, GL_TEXTURE_COORD_ARRAY, set >= 0);
        if (set >= 0)
            glTexCoordPointer(layout.texDims[set], GL_FLOAT, stride, At(offset + layout.tex[set]));
        else
            glMultiTexCoord4f(GL_TEXTURE0 + u, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void D3d8Pipeline::ActiveUnit(int unit)
{
    if (mActiveUnit == unit)
        return;
    glActiveTexture(GL_TEXTURE0 + unit);
    mActiveUnit = unit;
}

void D3d8Pipeline::ClientUnit(int unit)
{
    if (mClientUnit == unit)
        return;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    mClientUnit = unit;
}

// Bits 0 to 3 stand for position, normal, colour and secondary colour, and bit 4 + u for the
// coordinates of unit u. For the latter the caller selects the client unit first.
void D3d8Pipeline::ClientArray(int bit, GLenum array, int on)
{
    unsigned mask = 1u << bit;
    if (((mClientArrays & mask) != 0) == (on != 0))
        return;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    // Reached when the state differs, so flipping the bit records the new state.
    mClientArrays ^= mask;
}

// Binds on the active unit and returns 1 if the binding changed. Targets other than the cube map
// share the 2D record.
int D3d8Pipeline::BindUnitTexture(GLenum target, GLuint name)
{
    if (mActiveUnit < 0)
        ActiveUnit(0);
    UnitGl& g = mUnitGl[mActiveUnit];
    GLuint& bound = target == GL_TEXTURE_CUBE_MAP ? g.boundCube : g.bound2d;
    if (bound == name)
        return 0;
    glBindTexture(target, name);
    bound = name;
    return 1;
}

// For binding outside a draw. It may displace a stage's texture on the active unit, so the stages
// are marked and ApplyStage binds the right one again.
void D3d8Pipeline::BindTexture(GLenum target, GLuint name)
{
    if (BindUnitTexture(target, name))
        mDirty |= kDirtyStages;
}

// Call this when a texture is deleted. OpenGL then reverts its bindings to 0 and may hand the same
// name out again; a stale record would make BindUnitTexture skip the bind for the new texture.
void D3d8Pipeline::ForgetTexture(GLuint name)
{
    for (UnitGl& g : mUnitGl)
    {
        if (g.bound2d == name)
            g.bound2d = 0, mDirty |= kDirtyStages;
        if (g.boundCube == name)
            g.boundCube = 0, mDirty |= kDirtyStages;
    }
}

void D3d8Pipeline::BindBuffer(GLenum target, GLuint name)
{
    GLuint& bound = target == GL_ARRAY_BUFFER ? mArrayBuffer : mElementBuffer;
    if (bound == name)
        return;
    glBindBuffer(target, name);
    bound = name;
}

void D3d8Pipeline::ForgetBuffer(GLuint name)
{
    if (mArrayBuffer == name)
        mArrayBuffer = 0;
    if (mElementBuffer == name)
        mElementBuffer = 0;
    // The vertex pointers still refer to the deleted buffer, so they must be set again even if a
    // new buffer gets the same name and the key would match.
    if (mArrayKey.buffer == name)
        mArraysKnown = 0;
}

// glClear obeys the depth, stencil and colour write masks. Marking the three groups that set those
// masks makes the next PrepareDraw send the recorded values again, whatever masks the clear used.
void D3d8Pipeline::AfterClear()
{
    mDirty |= kDirtyDepth | kDirtyStencil | kDirtyBlend;
}
