// Uncompressed TGA files (types 1, 2 and 3): the checked reader over a file held in memory, and the writer.
// Files come from anywhere, so every size, offset and count of the header is checked against the file.
#pragma once

#include <cstddef>

constexpr int I3D_TGA_HEADER_SIZE = 18;

enum I3dTgaType
{
    I3D_TGA_COLOR_MAPPED = 1,
    I3D_TGA_TRUE_COLOR = 2,
    I3D_TGA_GREY = 3,
};

// Descriptor bits for where the first stored pixel lies: the right edge, the top edge.
constexpr int I3D_TGA_RIGHT_TO_LEFT = 0x10;
constexpr int I3D_TGA_TOP_DOWN = 0x20;
// The descriptor the writer stores (8 attribute bits, bottom-left origin).
constexpr int I3D_TGA_WRITE_DESCRIPTOR = 8;

struct I3dTgaInfo
{
    int width;
    int height;
    int format;      // the I3dImageFormat the pixels decode into
    int fileBytes;   // bytes per pixel in the file
    int topDown;     // rows stored top row first
    int rightToLeft; // pixels of a row stored right to left
    int mapEntries;  // 0 without a colour map
    int mapEntryBytes;
    size_t mapOffset;
    size_t pixelOffset;
};

// Reads the header of a whole file of size bytes and checks it against the file. 0, or -1 after a log line
// that names the file by name.
int I3dTgaParse(const unsigned char* data, size_t size, const char* name, I3dTgaInfo* info);
// Writes info's pixels top row first, left to right, in info->format, into rows pitch bytes apart.
void I3dTgaDecode(const I3dTgaInfo* info, const unsigned char* data, unsigned char* pixels, int pitch);
// Stores the first 256 entries (fewer when the map is shorter) of a map of 24-bit entries as R, G, B.
// 0 when stored, -1 when the file has no such map (palette untouched).
int I3dTgaReadPalette(const I3dTgaInfo* info, const unsigned char* data, unsigned char* palette);

// Writes rows pitch bytes apart, bottom row first: A8R8G8B8 (as stored), R8G8B8 (as B, G, R), P8 (with the
// 768-byte R, G, B palette) or L8. The file is built in memory before it is opened, and removed when it
// cannot be written whole, so a failed save never leaves a partial file. 0, or -1 with a log line.
int I3dTgaSave(const char* path, int width, int height, int format, const unsigned char* pixels, int pitch,
               const unsigned char* palette);
