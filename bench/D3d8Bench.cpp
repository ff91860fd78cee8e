// Small batches through the Direct3D 8 stand-in against the same batches in plain OpenGL: each frame draws
// 10,000 textured quads of four vertices, appended to a dynamic vertex buffer, with a texture-factor change
// every 16 batches. Both render into an off-screen target and blit it to the window, as the stand-in does.
#include "D3d8.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <epoxy/gl.h>
#include <map>
#include <string>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBatches = 10000;
// The wrap test below leaves the last four vertices unused, so one pass holds 999 quads and a
// frame of 10,000 wraps about ten times.
constexpr int kRingVertices = 4000;
constexpr int kFactorEvery = 16;

// The field order must follow kFvf: position, diffuse colour, one texture coordinate pair. PlainGl
// hard-codes the offsets 12 and 16 and must change along with it.
struct Vertex
{
    float x, y, z;
    DWORD colour;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Setup fills these and main releases them. StandIn draws through the device, while PlainGl uses
// only the window.
HWND gWindow;
IDirect3D8* gD3d;
IDirect3DDevice8* gDevice;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Quad i of the frame: a small square on a grid over the screen.
void WriteQuad(int i, Vertex* out)
{
    // Neither benchmark sets a transform, so these are clip-space positions: 100 columns and 100
    // rows, 0.02 apart. Quad 9999 starts at (0.98, -0.98), and the side of 0.012 leaves gaps
    // between neighbours.
    float x = -1.0f + (float)(i % 100) * 0.02f, y = 1.0f - (float)((i / 100) % 100) * 0.02f, s = 0.012f;
    // The unsigned product wraps, and the shift keeps its upper 24 bits as red, green and blue
    // under a fixed opaque alpha.
    DWORD colour = 0xFF000000u | (DWORD)(i * 2654435761u >> 8);
    out[0] = {x, y, 0.5f, colour, 0, 0};
    out[1] = {x + s, y, 0.5f, colour, 1, 0};
    out[2] = {x + s, y - s, 0.5f, colour, 1, 1};
    out[3] = {x, y - s, 0.5f, colour, 0, 1};
}

// The value depends only on the batch number, so both benchmarks set the same factors. Batch 16
// gives 648048, or 0x9E370, hence 0xFF09E370.
DWORD Factor(int i)
{
    return 0xFF000000u | (DWORD)(i * 40503u);
}

int Setup()
{
    if (!Win32HasDisplay())
        return -1;
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "D3d8Bench";
    RegisterClassEx(&wc);
    RECT frame = {0, 0, kWidth, kHeight};
    // Grows the rectangle by the borders and caption, so that the client area, not the whole
    // window, matches the 640 x 480 back buffer.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    gWindow =
        CreateWindowEx(0, "D3d8Bench", "d3d8 bench", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                       frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    gD3d = gWindow ? Direct3DCreate8(D3D_SDK_VERSION) : nullptr;
    if (!gD3d)
        return -1;
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return gD3d->CreateDevice(0, D3DDEVTYPE_HAL, gWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                              &gDevice) == D3D_OK
               ? 0
               : -1;
}

// Setup and release stay outside the timed loop, because the library may call this function
// several times while it settles on an iteration count.
void StandIn(benchmark::State& state)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* tex = nullptr;
    gDevice->CreateVertexBuffer(kRingVertices * sizeof(Vertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kFvf,
                                D3DPOOL_DEFAULT, &vb);
    gDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
    gDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With depth testing off, the frame needs to clear only the colour target.
    gDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    gDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    gDevice->SetTexture(0, tex);
    // The colour is the texture factor times the vertex colour. The texture stays bound but its
    // texels, which are never written, don't enter this product.
    gDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    gDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    gDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Starting at the end makes the first batch take the discard path, so the buffer starts out
    // with fresh storage.
    int next = kRingVertices;
    for (auto _ : state)
    {
        gDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        gDevice->BeginScene();
        // In Direct3D 8 a vertex format code in place of a shader handle selects the
        // fixed-function pipeline.
        gDevice->SetVertexShader(kFvf);
        gDevice->SetStreamSource(0, vb, sizeof(Vertex));
        for (int i = 0; i < kBatches; ++i)
        {
            if (i % kFactorEvery == 0)
                gDevice->SetRenderState(D3DRS_TEXTUREFACTOR, Factor(i));
            // Promises not to touch vertices that earlier draws may still be reading, so the lock
            // needn't wait. This holds because next only moves forward until the wrap, where the
            // discard flag asks for new storage instead.
            DWORD flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
            if (next + 4 >= kRingVertices)
                next = 0, flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
            BYTE* data = nullptr;
            vb->Lock(next * sizeof(Vertex), 4 * sizeof(Vertex), &data, flags);
            WriteQuad(i, (Vertex*)data);
            vb->Unlock();
            // The count is in triangles: a fan of two uses the four vertices just written.
            gDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, next, 2);
            next += 4;
        }
        gDevice->EndScene();
        gDevice->Present(nullptr, nullptr, nullptr, nullptr);
        // Waits until the drawing is done, so that the measured time covers the rendering and not
        // just the queuing of commands. PlainGl does the same.
        glFinish();
    }
    // The device holds references to bound resources, so they are unbound before the final
    // releases.
    gDevice->SetTexture(0, nullptr);
    gDevice->SetStreamSource(0, nullptr, 0);
    tex->Release();
    vb->Release();
}

// The same frame in OpenGL calls on a context of its own, with nothing cached or checked.
void PlainGl(benchmark::State& state)
{
    SDL_Window* window = (SDL_Window*)Win32NativeWindow(gWindow);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, context);
    // Waiting for the display's refresh would cap the frame rate and hide the cost being measured.
    SDL_GL_SetSwapInterval(0);
    GLuint colour, depth, fbo, vbo, tex;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const DWORD texels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter expects mipmaps. With only level 0 present the texture would be
    // incomplete, and its unit would act as if texturing were off.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    // Mirrors the stage set up in StandIn: the constant colour times the vertex colour, with the
    // texture bound but not an operand of the RGB result.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, kRingVertices * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), (void*)0);
    // A colour of the form 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha,
    // which is what GL_BGRA reads.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), (void*)12);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), (void*)16);
    glViewport(0, 0, kWidth, kHeight);
    int next = kRingVertices;
    Vertex quad[4];
    for (auto _ : state)
    {
        // The blit at the end of the previous frame left the window as the draw target.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kBatches; ++i)
        {
            if (i % kFactorEvery == 0)
            {
                DWORD f = Factor(i);
                // OpenGL takes the constant as floats in red, green, blue, alpha order; alpha is 1
                // because Factor always sets it to 0xFF.
                float c[4] = {((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                              1.0f};
                glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
            }
            if (next + 4 >= kRingVertices)
            {
                next = 0;
                // Respecifying the store with no data lets the driver hand out new memory while
                // queued draws keep the old, the counterpart of the discard lock in StandIn.
                glBufferData(GL_ARRAY_BUFFER, kRingVertices * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
            }
            WriteQuad(i, quad);
            glBufferSubData(GL_ARRAY_BUFFER, next * sizeof(Vertex), sizeof(quad), quad);
            glDrawArrays(GL_TRIANGLE_FAN, next, 4);
            next += 4;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The swapped destination rows, kHeight to 0, turn the image upside down on its way to the
        // window.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    // These names belong to the context, so they are deleted while it is still current.
    glDeleteBuffers(1, &vbo);
    glDeleteTextures(1, &tex);
    glDeleteTextures(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
}

// Notes each benchmark's time per iteration under its name and then prints as usual. Aggregate
// rows such as means are left out; with repetitions, the last one overwrites the earlier ones.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (Setup() != 0)
    {
        fprintf(stderr, "bench_d3d8: no display or no device (run it under xvfb-run -a)\n");
        return 1;
    }
    benchmark::RegisterBenchmark("StandIn/10000_batches", StandIn)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainGl/10000_batches", PlainGl)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must equal the registered names. A benchmark excluded by a command-line filter
    // reads as 0 here, and the ratio is then not printed. Both use milliseconds, so the quotient
    // needs no conversion.
    double standIn = reporter.times["StandIn/10000_batches"], plain = reporter.times["PlainGl/10000_batches"];
    if (standIn > 0 && plain > 0)
        printf("stand-in / plain OpenGL frame time: %.2f (aim: at most 1.5)\n", standIn / plain);
    // Goes in reverse order of creation: the device, then the interface that made it, then the
    // window it drew to.
    gDevice->Release();
    gD3d->Release();
    DestroyWindow(gWindow);
    benchmark::Shutdown();
    return 0;
}
