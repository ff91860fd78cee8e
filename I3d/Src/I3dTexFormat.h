// The engine's texture format codes, their Direct3D formats, the image format of a locked level, and the
// substitution map that picks the texture format for an image read from a file.
#pragma once

enum I3dTexFormat
{
    I3D_TEX_R8G8B8 = 0,
    I3D_TEX_A8R8G8B8 = 1,
    I3D_TEX_X8R8G8B8 = 2,
    I3D_TEX_R5G6B5 = 3,
    I3D_TEX_X1R5G5B5 = 4,
    I3D_TEX_A1R5G5B5 = 5,
    I3D_TEX_A4R4G4B4 = 6,
    I3D_TEX_R3G3B2 = 7,
    I3D_TEX_A8 = 8,
    I3D_TEX_A8R3G3B2 = 9,
    I3D_TEX_X4R4G4B4 = 10,
    I3D_TEX_A8P8 = 11,
    I3D_TEX_P8 = 12,
    I3D_TEX_L8 = 13,
    I3D_TEX_A8L8 = 14,
    I3D_TEX_A4L4 = 15,
    I3D_TEX_V8U8 = 16,
    I3D_TEX_L6V5U5 = 17,
    I3D_TEX_X8L8V8U8 = 18,
    I3D_TEX_Q8W8V8U8 = 19,
    I3D_TEX_V16U16 = 20,
    I3D_TEX_W11V11U10 = 21,
    I3D_TEX_UYVY = 22,
    I3D_TEX_YUY2 = 23,
    I3D_TEX_DXT1 = 24,
    I3D_TEX_DXT2 = 25,
    I3D_TEX_DXT3 = 26,
    I3D_TEX_DXT4 = 27,
    I3D_TEX_DXT5 = 28,
    I3D_TEX_FORMAT_COUNT = 29,
};

// The D3DFORMAT number of a code, 0 (unknown) for -1 or any other code; and back, -1 for formats without
// a code.
unsigned I3dTexFormatToD3d(int format);
int I3dTexFormatFromD3d(unsigned d3dFormat);

// The I3dImageFormat that a locked level of this texture format is described with, or -1.
int I3dTexImageFormat(int format);

// The texture format an image of this I3dImageFormat is created in, or -1 for image formats with none.
int I3dTexFormatMap(int imageFormat);
// The substitution map as at device creation: 24-bit images into R5G6B5, grey images into A8R8G8B8 (the
// grey value becoming alpha); palette, 1555 and 4444 images into A8R8G8B8, since Direct3D's R8G8B8 is
// stored B, G, R while a converted image is R, G, B, and few devices have it.
void I3dTexResetFormatMap();
// One entry of the substitution map; -1 for an index outside it.
int I3dTexGetFormatSubst(int format);
int I3dTexSetFormatSubst(int format, int substitute);
