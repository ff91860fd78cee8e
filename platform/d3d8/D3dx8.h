// The part of D3DX 8 the engine calls: textures, cube textures and surfaces from DDS, TGA, BMP, PNG and JPG
// files, the names of result codes, and Catmull-Rom interpolation.
#pragma once

#include "D3d8.h"

#define D3DX_DEFAULT ((UINT)-1)

#define D3DX_FILTER_NONE (1u << 0)
#define D3DX_FILTER_POINT (2u << 0)
#define D3DX_FILTER_LINEAR (3u << 0)
#define D3DX_FILTER_TRIANGLE (4u << 0)
#define D3DX_FILTER_BOX (5u << 0)
#define D3DX_FILTER_DITHER (1u << 19)

#define D3DXERR_CANNOTMODIFYINDEXBUFFER ((HRESULT)0x88760B54)
#define D3DXERR_INVALIDMESH ((HRESULT)0x88760B55)
#define D3DXERR_CANNOTATTRSORT ((HRESULT)0x88760B56)
#define D3DXERR_SKINNINGNOTSUPPORTED ((HRESULT)0x88760B57)
#define D3DXERR_TOOMANYINFLUENCES ((HRESULT)0x88760B58)
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)
#define D3DXERR_LOADEDMESHASNODATA ((HRESULT)0x88760B5A)

enum D3DXIMAGE_FILEFORMAT : DWORD
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

#ifndef TB_PALETTEENTRY_DEFINED
#define TB_PALETTEENTRY_DEFINED
struct PALETTEENTRY
{
    BYTE peRed, peGreen, peBlue, peFlags;
};
#endif

struct D3DXVECTOR3
{
    float x, y, z;
};

// A texture in the managed pool with the file's size. DDS files keep their format and mip levels when the
// device has the format (else A8R8G8B8 or X8R8G8B8); other images get their own format and a full mip chain.
HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR file, IDirect3DTexture8** texture);

// A cube texture from a DDS cube map with all six faces.
HRESULT WINAPI D3DXCreateCubeTextureFromFileA(IDirect3DDevice8* device, LPCSTR file,
                                              IDirect3DCubeTexture8** texture);

// Loads the top level of an image file (or its srcRect) into destRect of a surface (the whole surface when
// null), converting the format and resampling to the destination size. Pixels equal to a non-zero colorKey
// become transparent black. Palettes are not supported.
HRESULT WINAPI D3DXLoadSurfaceFromFileA(IDirect3DSurface8* destSurface, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);

// Writes the name of a result code ("D3DERR_DEVICELOST") into buffer, cut to length - 1 characters.
HRESULT WINAPI D3DXGetErrorStringA(HRESULT hr, LPSTR buffer, UINT length);

D3DXVECTOR3* WINAPI D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                       const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s);
