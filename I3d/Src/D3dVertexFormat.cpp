/*
 * Translates a format code into FVF bits and byte offsets, packing the parts without gaps in the
 * order Direct3D expects for an FVF vertex.
 */
#include "D3dVertexFormat.h"

#include "D3d8.h"

namespace
{

// Adds a part of bytes at the running offset when present; -1 otherwise.
int Place(int present, int bytes, int* stride)
{
    if (!present)
        return -1;
    int offset = *stride;
    *stride += bytes;
    return offset;
}

} // namespace

unsigned D3dVertexFormatFvf(int format)
{
    // The position and texture constants are values of multi-bit fields, not independent flags.
    // Combining both of a pair would name a different format, hence the else branches.
    unsigned fvf = 0;
    if (format & VTX_XYZ)
        fvf |= D3DFVF_XYZ;
    else if (format & VTX_XYZRHW)
        fvf |= D3DFVF_XYZRHW;
    if (format & VTX_NORMAL)
        fvf |= D3DFVF_NORMAL;
    if (format & VTX_DIFFUSE)
        fvf |= D3DFVF_DIFFUSE;
    if (format & VTX_SPECULAR)
        fvf |= D3DFVF_SPECULAR;
    if (format & VTX_TEX1)
        fvf |= D3DFVF_TEX1;
    else if (format & VTX_TEX2)
        fvf |= D3DFVF_TEX2;
    return fvf;
}

void D3dVertexFormatLayout(int format, D3dVertexLayout* out)
{
    int stride = 0;
    // Without any position bit this picks the RHW size, but Place then adds nothing.
    int positionBytes = (format & VTX_XYZ) ? VTX_POSITION_BYTES : VTX_POSITION_RHW_BYTES;
    out->fvf = D3dVertexFormatFvf(format);
    // Format 71 gives position 0, normal 12, diffuse 24, specular -1, uv0 28, uv1 36 and stride
    // 44.
    out->posOffset = Place(format & (VTX_XYZ | VTX_XYZRHW), positionBytes, &stride);
    out->normalOffset = Place(format & VTX_NORMAL, VTX_NORMAL_BYTES, &stride);
    out->diffuseOffset = Place(format & VTX_DIFFUSE, VTX_COLOR_BYTES, &stride);
    out->specularOffset = Place(format & VTX_SPECULAR, VTX_COLOR_BYTES, &stride);
    int oneSet = format & VTX_TEX1;
    int twoSets = !oneSet && (format & VTX_TEX2);
    out->uv0Offset = Place(oneSet || twoSets, VTX_UV_BYTES, &stride);
    out->uv1Offset = Place(twoSets, VTX_UV_BYTES, &stride);
    out->stride = stride;
}
