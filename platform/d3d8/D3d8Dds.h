// DDS files: 2-D textures and cube maps with their mip levels, DXT1 to DXT5 or uncompressed.
#pragma once

#include "D3d8Image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct D3d8DdsPart
{
    int face;
    int level;
    int width;
    int height;
    size_t offset; // from the start of the file
    size_t size;
};

struct D3d8Dds
{
    D3DFORMAT format = D3DFMT_UNKNOWN; // a DXT format or a pixel format of D3d8Format.h
    int width = 0;
    int height = 0;
    int levels = 0;
    int faces = 0;                  // 1, or 6 for a cube map (faces +x, -x, +y, -y, +z, -z)
    std::vector<D3d8DdsPart> parts; // face by face, each from level 0 down
};

// Reads the header of a DDS file held in memory and locates every level of every face. The magic, the
// header size, the sizes, the level count and the pixel format are checked and every level must lie inside
// the file; on a bad file the result is -1 and error says why.
// A side longer than maxSide (the device's largest texture) is refused.
int D3d8DdsParse(const uint8_t* data, size_t size, D3d8Dds* out, std::string* error,
                 int maxSide = kD3d8MaxImageSide);

// Copies one part of a parsed file into an image.
void D3d8DdsPartImage(const uint8_t* data, const D3d8Dds& dds, const D3d8DdsPart& part, D3d8Image* out);
