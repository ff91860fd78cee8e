/*
 * Holds the current viewport and its aspect ratios, sends it to the device, and builds 2-D
 * matrices from it. The matrices are computed from the values at the time of the call, so they
 * have to be fetched again after a viewport change.
 */
#include "D3dViewport.h"

#include "Dx8Kernel.h"
#include "Mat4View.h"
#include "SlLog.h"

#include <cstring>

D3DVIEWPORT8 D3dViewport = {0, 0, 0, 0, 0.0f, 1.0f};
float D3dAspect = 4.0f / 3.0f;
float D3dInvAspect = 3.0f / 4.0f;

namespace
{

int Send()
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    return FAILED(device->SetViewport(&D3dViewport)) ? -1 : 0;
}

} // namespace

int D3dSetViewport(int x, int y, int w, int h)
{
    if (x < 0 || y < 0 || w < 0 || h < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dSetViewport(%i, %i, %i, %i): negative value refused\n", x, y, w, h);
        return -1;
    }
    D3dViewport.X = (DWORD)x;
    D3dViewport.Y = (DWORD)y;
    D3dViewport.Width = (DWORD)w;
    D3dViewport.Height = (DWORD)h;
    // Resets the depth range, so D3dSetDepthRange has to be called after this function to have
    // effect.
    D3dViewport.MinZ = 0.0f;
    D3dViewport.MaxZ = 1.0f;
    // Each ratio is updated only when its divisor is not 0.
    if (h > 0)
        D3dAspect = (float)w / (float)h;
    if (w > 0)
        D3dInvAspect = (float)h / (float)w;
    return Send();
}

int D3dSetViewportRel(float x, float y, float w, float h)
{
    float sw = (float)D3dScreen.screenWidth;
    float sh = (float)D3dScreen.screenHeight;
    // On an 800 x 600 screen, (0.25, 0, 0.5, 1) becomes 200, 0, 400, 600. The casts truncate
    // toward zero, so a negative product above -1 turns into 0 and is accepted.
    return D3dSetViewport((int)(x * sw), (int)(y * sh), (int)(w * sw), (int)(h * sh));
}

int D3dSetDepthRange(float minZ, float maxZ)
{
    D3dViewport.MinZ = minZ;
    D3dViewport.MaxZ = maxZ;
    return Send();
}

int D3dApplyViewport()
{
    return Send();
}

Mat4* Mat4OrthoAspect(Mat4* m)
{
    memset(m, 0, sizeof *m);
    // At aspect 4/3 the scale is 1.5, so x = 4/3 maps to 1.5 * 4/3 - 1 = 1, the right edge, and x
    // = 0 to -1. y = 0 is the bottom edge.
    m->m[0][0] = 2.0f / D3dAspect;
    m->m[1][1] = 2.0f;
    m->m[2][2] = 1.0f;
    m->m[3][0] = -1.0f;
    m->m[3][1] = -1.0f;
    m->m[3][3] = 1.0f;
    return m;
}

Mat4* Mat4AspectScale(Mat4* m)
{
    memset(m, 0, sizeof *m);
    m->m[0][0] = 1.0f / D3dAspect;
    m->m[1][1] = 1.0f;
    m->m[2][2] = 1.0f;
    m->m[3][3] = 1.0f;
    return m;
}

Mat4* D3dGetPixelOrthoMatrix(Mat4* out)
{
    return Mat4OrthoPixels(out, (int)D3dViewport.Width, (int)D3dViewport.Height);
}
