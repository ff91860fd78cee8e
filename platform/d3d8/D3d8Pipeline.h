// Direct3D's fixed-function state kept as Direct3D keeps it and sent to OpenGL when drawing: only the
// groups that changed since the last draw are applied, and OpenGL state already in place is not sent again.
//
// Every render target, the back buffer included, is drawn upside down (Direct3D's top row is OpenGL's row
// 0), so one y flip in the projection serves all targets and the flip happens once, at Present. Clockwise
// faces in Direct3D's window coordinates are then counter-clockwise in OpenGL's.
#pragma once

#include "D3d8.h"
#include "D3d8Combiner.h"
#include "D3d8GlInfo.h"
#include "D3d8State.h"
#include "D3d8Vertex.h"

#include <cstddef>
#include <epoxy/gl.h>

class D3d8TexObject;

class D3d8Pipeline
{
  public:
    // With the context current: creates the white texture and sets what never changes.
    void Init(const D3d8GlInfo& gl);
    void Shutdown();
    // Direct3D's defaults with a viewport of width x height; everything is sent again at the next draw.
    void Reset(int autoDepthStencil, DWORD width, DWORD height);
    const D3d8State& State() const { return mState; }

    // -1 for a state or value the stand-in does not know.
    int SetRenderState(DWORD state, DWORD value);
    int SetStageState(DWORD stage, DWORD type, DWORD value);
    void SetTexture(DWORD stage, D3d8TexObject* texture);
    D3d8TexObject* Texture(DWORD stage) const { return mTextures[stage]; }
    int SetTransform(DWORD state, const D3DMATRIX& m);
    int GetTransform(DWORD state, D3DMATRIX* m) const;
    void SetViewport(const D3DVIEWPORT8& v);
    void SetMaterial(const D3DMATERIAL8& m);
    int SetLight(DWORD index, const D3DLIGHT8& light);
    int LightEnable(DWORD index, int enable);

    // Applies what changed for a draw with this vertex layout.
    void PrepareDraw(const D3d8VertexLayout& layout);
    // Points the vertex arrays at buffer + byteOffset; positions, when given, replace the buffer's positions
    // (four floats a vertex, client memory).
    void SetArrays(const D3d8VertexLayout& layout, GLuint buffer, size_t byteOffset, const float* positions);

    // OpenGL bookkeeping for the rest of the device. A texture bound for an upload displaces the stage's
    // texture on that unit, so the stages are applied again at the next draw.
    void BindTexture(GLenum target, GLuint name);
    void ForgetTexture(GLuint name);
    void BindBuffer(GLenum target, GLuint name);
    void ForgetBuffer(GLuint name);
    void AfterClear();

  private:
    struct UnitGl
    {
        GLenum enabled;
        GLuint bound2d, boundCube;
        int combineKnown;
        D3d8CombineGl combine;
        int factorKnown;
        DWORD factor;
        int texgen; // D3DTSS_TCI flag >> 16, or -1 when unknown
        float lodBias;
        int lodKnown;
    };
    struct ArrayKey
    {
        GLuint buffer;
        DWORD fvf;
        int stride;
        size_t offset;
        const float* positions;
        int source[kD3d8Stages];
    };

    int ActiveStages() const;
    void ApplyDepth();
    void ApplyStencil();
    void ApplyAlphaTest();
    void ApplyBlend();
    void ApplyRaster();
    void ApplyFog();
    void ApplyPoints();
    void ApplyViewport();
    void ApplyProjection();
    void ApplyLighting();
    void ApplyLights();
    void ApplyModelview();
    void ApplyStages();
    void ApplyStage(int unit, int active);
    void ApplySampler(int stage, D3d8TexObject* tex);
    void ApplyTexMatrices();
    int BindUnitTexture(GLenum target, GLuint name);
    void ActiveUnit(int unit);
    void ClientUnit(int unit);
    void ClientArray(int bit, GLenum array, int on);
    int SourceSet(int stage) const;

    D3d8State mState;
    D3d8TexObject* mTextures[kD3d8Stages] = {};
    unsigned mDirty = 0;
    int mLayoutKnown = 0;
    D3d8VertexLayout mLayout = {};
    int mUnits = 0;
    int mMaxLights = 8;
    GLuint mWhite = 0;
    UnitGl mUnitGl[kD3d8Stages] = {};
    int mActiveUnit = -1;
    int mClientUnit = -1;
    GLuint mArrayBuffer = ~0u;
    GLuint mElementBuffer = ~0u;
    unsigned mClientArrays = 0;
    int mArraysKnown = 0;
    ArrayKey mArrayKey = {};
    int mLightsOnGl = 0;
};
