/*
 * Keeps global copies of the matrices sent to the device and derives from them the products and
 * clip planes. A setter stores its matrix, rebuilds what depends on it and sends it last, so the
 * copies are current even when Send returns -1. Texture matrices go straight to the device without
 * a copy.
 */
#include "D3dTransform.h"

#include "D3dDraw.h"
#include "Dx8Kernel.h"
#include "I3dMath.h"

namespace
{

float gFarClip = D3D_DEFAULT_FAR_CLIP;
float gObjDistance = 1.0f;

int Send(D3DTRANSFORMSTATETYPE state, const Mat4* m)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    // The cast relies on Mat4 having the layout of D3DMATRIX: sixteen floats, row by row.
    return FAILED(device->SetTransform(state, reinterpret_cast<const D3DMATRIX*>(m))) ? -1 : 0;
}

// Points are row vectors, so a column of m yields one clip coordinate and column 3 yields w.
// Column 3 plus column 0 gives w + x, which is negative for points left of the view; sign -1 gives
// w - x for the right side. Since m includes the world matrix, the planes are in object space.
void SetPlane(float* plane, const Mat4* m, int column, float sign)
{
    for (int i = 0; i < 4; ++i)
        plane[i] = m->m[i][3] + sign * m->m[i][column];
    float len2 = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
    float inv = I3dFastInvSqrt(len2);
    for (int i = 0; i < 3; ++i)
        plane[i] *= inv;
}

void UpdateClipPlanes()
{
    const Mat4* m = &D3dCurWorldViewProjMatrix;
    SetPlane(D3dClipPlanes[0], m, 0, 1.0f);
    SetPlane(D3dClipPlanes[1], m, 0, -1.0f);
    SetPlane(D3dClipPlanes[2], m, 1, -1.0f);
    SetPlane(D3dClipPlanes[3], m, 1, 1.0f);
    SetPlane(D3dClipPlanes[4], m, 2, 1.0f);
    SetPlane(D3dClipPlanes[5], m, 2, -1.0f);
}

void UpdateProducts()
{
    // The order matters: the second product reads the first, and the planes read the second.
    Mat4Multiply(&D3dCurWorldMatrix, &D3dCurViewMatrix, &D3dCurWorldViewMatrix);
    Mat4Multiply(&D3dCurWorldViewMatrix, &D3dCurProjMatrix, &D3dCurWorldViewProjMatrix);
    UpdateClipPlanes();
}

void UpdateViewProj()
{
    Mat4Multiply(&D3dCurViewMatrix, &D3dCurProjMatrix, &D3dCurViewProjMatrix);
}

} // namespace

Mat4 D3dCurWorldMatrix = kMat4Identity;
Mat4 D3dCurInvWorldMatrix = kMat4Identity;
Mat4 D3dCurViewMatrix = kMat4Identity;
Mat4 D3dCurProjMatrix = kMat4Identity;
Mat4 D3dCurWorldViewMatrix = kMat4Identity;
Mat4 D3dCurWorldViewProjMatrix = kMat4Identity;
Mat4 D3dCurViewProjMatrix = kMat4Identity;
int D3dProjChangeCount = 0;
unsigned D3dViewChangeCount = 0;
float D3dClipPlanes[D3D_NUM_CLIP_PLANES][4];
Vec3 D3dCameraPos = {0.0f, 0.0f, 0.0f};

// m must not point at a product matrix, because UpdateProducts overwrites those before Send reads
// m. D3dCurViewProjMatrix does not depend on the world matrix and is left alone.
int D3dSetWorldMatrix(const Mat4* m)
{
    D3dCurWorldMatrix = *m;
    Mat4InverseRigid(m, &D3dCurInvWorldMatrix);
    UpdateProducts();
    return Send(D3DTS_WORLD, m);
}

int D3dSetViewMatrix(const Mat4* m)
{
    ++D3dViewChangeCount;
    D3dCurViewMatrix = *m;
    UpdateProducts();
    UpdateViewProj();
    D3dUpdateBillboardOffsets(m);
    return Send(D3DTS_VIEW, m);
}

int D3dSetProjMatrix(const Mat4* m)
{
    ++D3dProjChangeCount;
    D3dCurProjMatrix = *m;
    UpdateProducts();
    UpdateViewProj();
    return Send(D3DTS_PROJECTION, m);
}

int D3dSetTexMatrix(int stage, const Mat4* m)
{
    if (stage < 0 || stage >= D3D_NUM_STAGES)
        return -1;
    return Send((D3DTRANSFORMSTATETYPE)(D3DTS_TEXTURE0 + stage), m);
}

void D3dGetWorldMatrix(Mat4* out)
{
    *out = D3dCurWorldMatrix;
}
void D3dGetViewMatrix(Mat4* out)
{
    *out = D3dCurViewMatrix;
}
void D3dGetProjMatrix(Mat4* out)
{
    *out = D3dCurProjMatrix;
}
void D3dGetWorldViewMatrix(Mat4* out)
{
    *out = D3dCurWorldViewMatrix;
}

void D3dSetCameraPos(const Vec3* pos)
{
    D3dCameraPos = *pos;
}
void D3dSetFarClip(float distance)
{
    gFarClip = distance;
}
float D3dGetFarClip()
{
    return gFarClip;
}
void D3dSetObjDistance(float scale)
{
    gObjDistance = scale;
}
float D3dGetObjDistance()
{
    return gObjDistance;
}
