/*
 * Projects points with the current matrices, turns them into clip codes and uses those codes to
 * reject boxes. Every visibility query ends in CornersVisible, which differs only in the matrix:
 * world x view x projection for object space, view x projection for world space. The matrices are
 * read at call time, so the transforms must be set first.
 */
#include "D3dCull.h"

#include "D3dTransform.h"

namespace
{

struct Clip
{
    float x, y, z, w;
};

Clip Transform(const Vec3* p, const Mat4* m)
{
    // The point is a row vector with an implied w of 1, which is why row 3 is added unscaled.
    Clip c;
    c.x = p->x * m->m[0][0] + p->y * m->m[1][0] + p->z * m->m[2][0] + m->m[3][0];
    c.y = p->x * m->m[0][1] + p->y * m->m[1][1] + p->z * m->m[2][1] + m->m[3][1];
    c.z = p->x * m->m[0][2] + p->y * m->m[1][2] + p->z * m->m[2][2] + m->m[3][2];
    c.w = p->x * m->m[0][3] + p->y * m->m[1][3] + p->z * m->m[2][3] + m->m[3][3];
    return c;
}

int CodeInFront(float x, float y, float z)
{
    int code = 0;
    if (x < -1.0f)
        code |= D3D_CLIP_LEFT;
    else if (x > 1.0f)
        code |= D3D_CLIP_RIGHT;
    if (y > 1.0f)
        code |= D3D_CLIP_TOP;
    else if (y < -1.0f)
        code |= D3D_CLIP_BOTTOM;
    // z is the undivided clip z, so it is compared with the far distance rather than with 1.
    if (z > D3dGetFarClip())
        code |= D3D_CLIP_FAR;
    return code;
}

// Behind the eye the divide by a negative w mirrors x and y.
int CodeBehind(float x, float y)
{
    int code = D3D_CLIP_BEHIND;
    if (x > 1.0f)
        code |= D3D_CLIP_LEFT;
    else if (x < -1.0f)
        code |= D3D_CLIP_RIGHT;
    if (y < -1.0f)
        code |= D3D_CLIP_TOP;
    else if (y > 1.0f)
        code |= D3D_CLIP_BOTTOM;
    return code;
}

int CodeOf(const Vec3* p, const Mat4* m, float* clipZ)
{
    Clip c = Transform(p, m);
    if (clipZ)
        *clipZ = c.z;
    // No divide is possible at w = 0, so the signs and sizes of the raw x and y decide the side
    // bits.
    if (c.w == 0.0f)
        return CodeBehind(c.x, c.y);
    float x = c.x / c.w;
    float y = c.y / c.w;
    return c.z > 0.0f ? CodeInFront(x, y, c.z) : CodeBehind(x, y);
}

void Corners(const Vec3* min, const Vec3* max, Vec3* out)
{
    for (int i = 0; i < D3D_BOX_CORNERS; ++i)
    {
        out[i].x = (i & 1) ? max->x : min->x;
        out[i].y = (i & 2) ? max->y : min->y;
        out[i].z = (i & 4) ? max->z : min->z;
    }
}

int CornersVisible(const Vec3* min, const Vec3* max, const Mat4* m, float* depthOut)
{
    Vec3 corners[D3D_BOX_CORNERS];
    Corners(min, max, corners);
    // Starts with all bits set, so that after the AND a bit survives only if every corner has it.
    // Codes 1 and 5 leave 1 and reject the box; codes 1 and 2 leave 0 and keep it, even if it may
    // still miss the view.
    int all = ~0;
    float depth = 0.0f;
    for (const Vec3& corner : corners)
    {
        float z = 0.0f;
        all &= CodeOf(&corner, m, &z);
        depth += z;
    }
    if (all != 0)
        return 0;
    // A rejected box returns before this, leaving the caller's depth untouched.
    if (depthOut)
        *depthOut = depth / (float)D3D_BOX_CORNERS;
    return 1;
}

} // namespace

Vec3* D3dProjectPoint(const Vec3* in, Vec3* out)
{
    Clip c = Transform(in, &D3dCurWorldViewProjMatrix);
    float inv = c.w != 0.0f ? 1.0f / c.w : 0.0f;
    out->x = c.x * inv;
    out->y = c.y * inv;
    out->z = c.z;
    return out;
}

int D3dClipCodeOf(const Vec3* p, float* clipZ)
{
    return CodeOf(p, &D3dCurWorldViewProjMatrix, clipZ);
}

int D3dBoxVisible(const Vec3* min, const Vec3* max, float* depthOut)
{
    return CornersVisible(min, max, &D3dCurWorldViewProjMatrix, depthOut);
}

int D3dBBoxVisible(const BBox* box, float* depthOut)
{
    return D3dBoxVisible(&box->min, &box->max, depthOut);
}

int D3dWorldBBoxVisible(const BBox* box)
{
    return CornersVisible(&box->min, &box->max, &D3dCurViewProjMatrix, nullptr);
}
