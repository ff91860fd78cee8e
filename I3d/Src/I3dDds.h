// DDS texture files of the engine's own reader: DXT1 to DXT5 or uncompressed 32-bit, with mip levels.
// Files come from anywhere, so the header is checked against the file before anything is copied.
#pragma once

#include <cstddef>

constexpr size_t I3D_DDS_HEADER_BYTES = 128;
constexpr int I3D_DDS_MAX_SIDE = 16384;
constexpr int I3D_DDS_MAX_LEVELS = 15; // the full chain of a 16384 side

struct I3dDdsInfo
{
    int width;
    int height;
    int levels;
    int format;                             // I3dTexFormat: a DXT format, A8R8G8B8 or X8R8G8B8
    size_t levelOffset[I3D_DDS_MAX_LEVELS]; // from the start of the file
    size_t levelBytes[I3D_DDS_MAX_LEVELS];
};

// Bytes of a w x h level: 4 per pixel for the 32-bit formats; per 4 x 4 block (partial blocks counted)
// 8 for DXT1 and 16 for DXT2 to DXT5. 0 for other formats.
size_t I3dDdsLevelBytes(int format, int width, int height);
// Rows of blocks or pixels of a level and the bytes of one such row.
int I3dDdsLevelRows(int format, int height);
size_t I3dDdsRowBytes(int format, int width);
// The size of level i of a side: side >> i, at least 1.
int I3dDdsLevelSide(int side, int level);

// Reads the header of a whole file of size bytes: the magic, the header size, the sizes (1 to 16384), the
// level count (0 taken as 1, at most the full chain), the pixel format (a DXT FourCC, or 32 bits with the
// masks of A8R8G8B8 or X8R8G8B8), the pitch when the file gives one, and that every level lies inside the
// file. 0, or -1 after a log line naming the file.
int I3dDdsParse(const unsigned char* data, size_t size, const char* name, I3dDdsInfo* info);
