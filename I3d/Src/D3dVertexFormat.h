// The engine's vertex format codes and the vertex layout that follows from them.
#pragma once

// Bits of a D3dVertexFormat code. XYZRHW counts only without XYZ, TEX2 only without TEX1.
enum D3dVertexFormat
{
    VTX_XYZ = 0x01,
    VTX_NORMAL = 0x02,
    VTX_DIFFUSE = 0x04,
    VTX_SPECULAR = 0x08,
    VTX_XYZRHW = 0x10,
    VTX_TEX1 = 0x20,
    VTX_TEX2 = 0x40,
};

// Codes in use.
constexpr int VTX_FORMAT_MODEL = VTX_XYZ | VTX_NORMAL | VTX_TEX1;                 // 35: models, meshes
constexpr int VTX_FORMAT_DYNAMIC = VTX_XYZ | VTX_NORMAL | VTX_DIFFUSE | VTX_TEX2; // 71: the shared buffer
constexpr int VTX_FORMAT_POSITION = VTX_XYZ;                                      // 1

constexpr int VTX_POSITION_BYTES = 12;
constexpr int VTX_POSITION_RHW_BYTES = 16;
constexpr int VTX_NORMAL_BYTES = 12;
constexpr int VTX_COLOR_BYTES = 4;
constexpr int VTX_UV_BYTES = 8;

struct D3dVertexLayout
{
    unsigned fvf;
    int stride;
    // Byte offsets inside a vertex; -1 for parts the format does not have.
    int posOffset;
    int normalOffset;
    int diffuseOffset;
    int specularOffset;
    int uv0Offset;
    int uv1Offset;
};

// Fills the layout of a format code: parts in the order position, normal, diffuse, specular, uv sets.
void D3dVertexFormatLayout(int format, D3dVertexLayout* out);
// The Direct3D FVF bits of a format code.
unsigned D3dVertexFormatFvf(int format);
