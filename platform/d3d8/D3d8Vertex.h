// Flexible vertex formats as layouts of vertex arrays, and primitive counts as vertex counts.
#pragma once

#include "D3d8.h"

#include <epoxy/gl.h>

constexpr int kD3d8MaxTexSets = 8;

struct D3d8VertexLayout
{
    DWORD fvf;
    int stride;
    int pretransformed; // XYZRHW: positions are window coordinates with 1/w
    int positionFloats; // 3 (the blend weights of XYZB formats follow and are skipped) or 4
    int normal;         // byte offsets; -1 when absent
    int diffuse;
    int specular;
    int texCount;
    int tex[kD3d8MaxTexSets];
    int texDims[kD3d8MaxTexSets];
};

// The layout of a vertex format; -1 for formats without a position or with an unknown position type.
int D3d8VertexLayoutOf(DWORD fvf, D3d8VertexLayout* out);

// The vertices that primitiveCount primitives of a type use; 0 for an unknown type or count 0.
UINT D3d8PrimitiveVertices(D3DPRIMITIVETYPE type, UINT primitiveCount);
GLenum D3d8PrimitiveMode(D3DPRIMITIVETYPE type);
