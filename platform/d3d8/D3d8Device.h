// The device: an OpenGL 2.1 compatibility context on the SDL window behind the HWND. Every render target,
// the back buffer included, is a texture attached to one framebuffer object; Present blits the back buffer
// to the window, flipping it upright.
#pragma once

#include "D3d8.h"
#include "D3d8GammaPass.h"
#include "D3d8GlInfo.h"
#include "D3d8Pipeline.h"
#include "D3d8Vertex.h"

#include <SDL.h>
#include <cstdint>
#include <memory>
#include <vector>

class D3d8Direct3D;
class D3d8Resource;
class D3d8Surface;
class D3d8TexObject;
class D3d8VertexBuffer;
class D3d8IndexBuffer;

// The constructor and destructor are private and the class is final, so a device starts in Create
// and cannot live on the stack or be deleted from outside; its lifetime runs through AddRef and
// Release.
class D3d8Device final : public IDirect3DDevice8
{
  public:
    // The reference count begins at 1, so a caller that gets a device back already owns one
    // reference and must not add another for itself.
    static HRESULT Create(D3d8Direct3D* direct3d, UINT adapter, HWND focusWindow, DWORD behavior,
                          D3DPRESENT_PARAMETERS* params, D3d8Device** out);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    // Direct3D 8 expects the application to have released its D3DPOOL_DEFAULT resources before
    // this call, which is the rule that CountDefaultPool lets the device check.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    // There is no result to return, so a caller cannot learn from this call whether the ramp took
    // effect.
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(D3DGAMMARAMP* ramp) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                      const POINT* destPoints) override;

    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    // Direct3D confines a clear to the viewport and ignores the colour write mask, while glClear
    // ignores the viewport and obeys both the scissor box and the write masks. State left over
    // from a draw can therefore change what gets cleared.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    // Direct3D projections give clip depth from 0 to w, OpenGL expects -w to w. The two agree only
    // after a remap such as z' = 2z - w: with w = 1, depth 0 becomes -1 and depth 1 stays 1.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;

    HRESULT SetVertexShader(DWORD fvf) override;
    HRESULT GetVertexShader(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    // The base vertex belongs to the index binding in Direct3D 8, not to the draw call. With a
    // base of 100, index 5 means vertex 105, which at a stride of 32 lies 3360 bytes into the
    // stream.
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;

    // For the device's resources.
    void MakeCurrent();
    uint64_t DrawSerial() const { return mDrawSerial; }
    D3d8Pipeline& Pipe() { return mPipe; }
    const D3d8GlInfo& Gl() const { return mGl; }
    // The list holds plain pointers, so a resource must be untracked before it is destroyed or the
    // device is left with a dangling entry.
    void Track(D3d8Resource* resource);
    void Untrack(D3d8Resource* resource);
    // Reads rectangle r of a colour render-target surface (a level-0 texture level) in an OpenGL format.
    void ReadColor(D3d8Surface* surface, const RECT& r, GLenum format, GLenum type, uint8_t* dst);

    void LoseForTest(int lostChecks);
    int ReadWindow(DWORD* out, int width, int height);
    int GammaPassActive() const { return mGammaPass.Active(); }

  private:
    D3d8Device(D3d8Direct3D* direct3d, UINT adapter);
    ~D3d8Device();
    // Set-up that can fail sits here because a constructor has no HRESULT to return.
    HRESULT Init(HWND window, D3DPRESENT_PARAMETERS* params);
    // The parameters are not const here, unlike in ApplyDisplayMode, so corrected values can be
    // written back to the caller's structure.
    HRESULT CheckParams(D3DPRESENT_PARAMETERS* params);
    HRESULT ApplyDisplayMode(const D3DPRESENT_PARAMETERS& params);
    HRESULT EnterFullScreen(const SDL_DisplayMode& mode);
    HRESULT CreateContext();
    HRESULT CreateTargets();
    void DestroyTargets();
    void ReleaseBindings();
    void ResetState();
    HRESULT AttachTargets(D3d8Surface* colour, D3d8Surface* depth);
    // Takes vertices, whereas the draw methods take primitives, so the count must be converted
    // first: 10 triangles are 30 vertices as a list but 12 as a strip.
    HRESULT PrepareDrawCall(UINT vertexCount);
    int IndexRange(UINT startIndex, UINT count, UINT* lo, UINT* hi) const;
    const float* PretransformedPositions(UINT first, UINT count);
    // Direct3D rectangles count rows from the top and OpenGL windows from the bottom. In a window
    // 480 high, rows 10 to 110 become y 370 to 470.
    void Blit(const RECT* sourceRect, const RECT* destRect);
    void ApplyGamma();
    int CountDefaultPool() const;
    int WindowAlive() const;

    ULONG mRefs = 1;
    D3d8Direct3D* mDirect3D;
    UINT mAdapter;
    HWND mHwnd = nullptr;
    SDL_Window* mWindow = nullptr;
    SDL_Window* mSpareWindow = nullptr; // keeps the context usable after the window is destroyed
    SDL_GLContext mContext = nullptr;
    D3DPRESENT_PARAMETERS mParams = {};
    D3d8GlInfo mGl = {};
    D3DCAPS8 mCaps = {};
    D3d8Pipeline mPipe;
    std::vector<D3d8Resource*> mResources;

    GLuint mFbo = 0;
    GLuint mScratchFbo = 0;
    // D3d8TexObject is only declared in this header, so the device's constructor and destructor
    // must be defined where the full type is visible.
    std::unique_ptr<D3d8TexObject> mBackBuffer;
    D3d8Surface* mAutoDepth = nullptr;
    // These surface pointers are raw, so any reference held through them has to be released by
    // hand; destroying the device object does not do it.
    D3d8Surface* mRenderTarget = nullptr;
    D3d8Surface* mDepthStencil = nullptr;

    D3d8VertexBuffer* mStream = nullptr;
    UINT mStride = 0;
    D3d8IndexBuffer* mIndices = nullptr;
    UINT mBaseVertex = 0;
    DWORD mFvf = 0;
    D3d8VertexLayout mLayout = {};
    // Starts at 0 because an FVF of 0 describes no vertex position, so mLayout cannot serve a draw
    // yet.
    int mLayoutOk = 0;
    std::vector<float> mPositions;

    int mInScene = 0;
    // Starts at 1 so that a serial remembered as 0 does not match the device's first value.
    uint64_t mDrawSerial = 1;
    int mLost = 0; // 0 working, 1 lost, 2 lost and ready for Reset
    int mLostChecks = 0;
    int mFullScreen = 0;
    // Zeroed memory is not a neutral ramp, since it maps every level to black. An identity ramp
    // holds i * 257 at entry i, so entry 255 is 65535.
    D3DGAMMARAMP mGamma = {};
    D3DGAMMARAMP mSavedGamma = {};
    // Needed beside mSavedGamma because a zeroed ramp is itself a valid ramp, so its contents
    // cannot show whether anything was saved.
    int mGammaSaved = 0;
    D3d8GammaPass mGammaPass;
    int mGammaPassLogged = 0;
    int mGammaOnDisplay = 0;
};
