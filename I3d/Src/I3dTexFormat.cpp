/*
 * Translates texture format codes to and from Direct3D numbers, to the image layout of a locked
 * level, and from a file's image format to the texture format to create. The first two uses read
 * constant tables; the last goes through gSubst, one map shared by all callers. That map starts as
 * zeros, which means R8G8B8 for each code, so I3dTexResetFormatMap has to run before
 * I3dTexFormatMap gives the default choices. A later reset discards what I3dTexSetFormatSubst
 * stored.
 */
#include "I3dTexFormat.h"

#include "D3d8.h"
#include "I3dPixel.h"

namespace
{

// Indexed by I3dTexFormat, so the order must follow the enum; a swapped pair would pick the wrong
// Direct3D format without any error.
constexpr unsigned D3D_FORMATS[I3D_TEX_FORMAT_COUNT] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2,  D3DFMT_X4R4G4B4, D3DFMT_A8P8,
    D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,      D3DFMT_V8U8,     D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_W11V11U10, D3DFMT_UYVY,     D3DFMT_YUY2,
    D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,      D3DFMT_DXT5,
};

struct FormatPair
{
    int texture;
    int image;
};

// Not the inverse of IMAGE_TO_TEXTURE: X formats are described by their A twins, whose colour bits
// lie in the same places.
constexpr FormatPair IMAGE_FORMATS[] = {
    {I3D_TEX_R8G8B8, I3D_FMT_R8G8B8},
    {I3D_TEX_A8R8G8B8, I3D_FMT_A8R8G8B8},
    {I3D_TEX_X8R8G8B8, I3D_FMT_A8R8G8B8},
    {I3D_TEX_R5G6B5, I3D_FMT_R5G6B5},
    {I3D_TEX_X1R5G5B5, I3D_FMT_A1R5G5B5},
    {I3D_TEX_A1R5G5B5, I3D_FMT_A1R5G5B5},
    {I3D_TEX_A4R4G4B4, I3D_FMT_A4R4G4B4},
    {I3D_TEX_X4R4G4B4, I3D_FMT_A4R4G4B4},
    {I3D_TEX_A8, I3D_FMT_A8},
    {I3D_TEX_P8, I3D_FMT_P8},
    {I3D_TEX_L8, I3D_FMT_L8},
};

// The texture format an image format stands for, before substitution.
constexpr FormatPair IMAGE_TO_TEXTURE[] = {
    {I3D_TEX_P8, I3D_FMT_P8},
    {I3D_TEX_X1R5G5B5, I3D_FMT_X1R5G5B5},
    {I3D_TEX_R5G6B5, I3D_FMT_R5G6B5},
    {I3D_TEX_A8R8G8B8, I3D_FMT_A8R8G8B8},
    {I3D_TEX_R8G8B8, I3D_FMT_R8G8B8},
    {I3D_TEX_A8, I3D_FMT_A8},
    {I3D_TEX_L8, I3D_FMT_L8},
    {I3D_TEX_A1R5G5B5, I3D_FMT_A1R5G5B5},
    {I3D_TEX_A4R4G4B4, I3D_FMT_A4R4G4B4},
};

int gSubst[I3D_TEX_FORMAT_COUNT] = {};

int InMap(int format)
{
    return format >= 0 && format < I3D_TEX_FORMAT_COUNT;
}

} // namespace

unsigned I3dTexFormatToD3d(int format)
{
    return InMap(format) ? D3D_FORMATS[format] : (unsigned)D3DFMT_UNKNOWN;
}

int I3dTexFormatFromD3d(unsigned d3dFormat)
{
    for (int i = 0; i < I3D_TEX_FORMAT_COUNT; i++)
        if (D3D_FORMATS[i] == d3dFormat)
            return i;
    return -1;
}

int I3dTexImageFormat(int format)
{
    for (const FormatPair& p : IMAGE_FORMATS)
        if (p.texture == format)
            return p.image;
    return -1;
}

// Substitutes once: an L8 image finds I3D_TEX_L8, which a reset maps to A8R8G8B8, and that result
// is not looked up again.
int I3dTexFormatMap(int imageFormat)
{
    for (const FormatPair& p : IMAGE_TO_TEXTURE)
        if (p.image == imageFormat)
            return gSubst[p.texture];
    return -1;
}

void I3dTexResetFormatMap()
{
    for (int& s : gSubst)
        s = I3D_TEX_R8G8B8;
    gSubst[I3D_TEX_R8G8B8] = I3D_TEX_R5G6B5;
    gSubst[I3D_TEX_A8R8G8B8] = I3D_TEX_A8R8G8B8;
    gSubst[I3D_TEX_R5G6B5] = I3D_TEX_R5G6B5;
    gSubst[I3D_TEX_L8] = I3D_TEX_A8R8G8B8;
    gSubst[I3D_TEX_P8] = I3D_TEX_A8R8G8B8;
    gSubst[I3D_TEX_A1R5G5B5] = I3D_TEX_A8R8G8B8;
    gSubst[I3D_TEX_A4R4G4B4] = I3D_TEX_A8R8G8B8;
}

int I3dTexGetFormatSubst(int format)
{
    return InMap(format) ? gSubst[format] : -1;
}

int I3dTexSetFormatSubst(int format, int substitute)
{
    // Checking both codes keeps each value in gSubst a valid index into D3D_FORMATS.
    if (!InMap(format) || !InMap(substitute))
        return -1;
    gSubst[format] = substitute;
    return 0;
}
