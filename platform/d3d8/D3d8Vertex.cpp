/*
 * Translates Direct3D vertex format codes and primitive types into the offsets, counts and modes
 * that OpenGL drawing needs. The layout is found by walking the vertex in its fixed order and
 * adding up sizes. The functions keep no state and can be called in any order.
 */
#include "D3d8Vertex.h"

#include <cstring>

// XYZ with a normal and one 2-float texture set gives normal 12, tex[0] 24 and stride 32. On -1
// out may be partly filled.
int D3d8VertexLayoutOf(DWORD fvf, D3d8VertexLayout* out)
{
    memset(out, 0, sizeof(*out));
    out->fvf = fvf;
    out->normal = out->diffuse = out->specular = -1;
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    int offset;
    // In the blended formats each weight adds 4 bytes after the position: XYZB1 is 6 and XYZRHW is
    // 4, so (6 - 4) / 2 = 1 weight and offset 16.
    if (position == D3DFVF_XYZ)
        offset = 12, out->positionFloats = 3;
    else if (position == D3DFVF_XYZRHW)
        offset = 16, out->positionFloats = 4, out->pretransformed = 1;
    else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5)
        offset = 12 + 4 * (int)((position - D3DFVF_XYZRHW) / 2), out->positionFloats = 3;
    else
        return -1;
    if (fvf & D3DFVF_NORMAL)
        out->normal = offset, offset += 12;
    // The point size has no field in the layout, but its 4 bytes must be counted or everything
    // after it would shift.
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE)
        out->diffuse = offset, offset += 4;
    if (fvf & D3DFVF_SPECULAR)
        out->specular = offset, offset += 4;
    out->texCount = (int)((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The count field can hold more than 8, which would overrun tex and texDims.
    if (out->texCount > kD3d8MaxTexSets)
        return -1;
    for (int i = 0; i < out->texCount; ++i)
    {
        // Indexed by the two-bit size code of each set, from bit 16 up; code 0 means two floats
        // and code 3 means one.
        static const int kDims[4] = {2, 3, 4, 1};
        out->tex[i] = offset;
        out->texDims[i] = kDims[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * out->texDims[i];
    }
    out->stride = offset;
    return 0;
}

UINT D3d8PrimitiveVertices(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Without this a strip or fan of no primitives would claim 1 or 2 vertices.
    if (primitiveCount == 0)
        return 0;
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

GLenum D3d8PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    // Unknown types end up here with the fans, though D3d8PrimitiveVertices gives them no
    // vertices.
    default:
        return GL_TRIANGLE_FAN;
    }
}
