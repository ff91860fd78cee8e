/*
 * Reads the header of a DDS file held in memory and works out where each mip level lies, without
 * copying or decoding pixels. I3dDdsParse checks the signature, size, level count, pixel format
 * and pitch in turn, then walks the levels and records their offsets and byte counts. The level
 * helpers do the size arithmetic for it and can also be called alone.
 */
#include "I3dDds.h"

#include "I3dTexFormat.h"
#include "SlLog.h"

#include <cstdint>

namespace
{

constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
constexpr uint32_t DDS_HEADER_SIZE = 124;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr int UNCOMPRESSED_BITS = 32;

// Offsets count from the start of the file, so they include the 4 signature bytes in front of the
// header.
constexpr size_t OFF_HEADER_SIZE = 4;
constexpr size_t OFF_FLAGS = 8;
constexpr size_t OFF_HEIGHT = 12;
constexpr size_t OFF_WIDTH = 16;
constexpr size_t OFF_PITCH = 20;
constexpr size_t OFF_MIP_COUNT = 28;
constexpr size_t OFF_PF_FLAGS = 80;
constexpr size_t OFF_FOURCC = 84;
constexpr size_t OFF_BIT_COUNT = 88;
constexpr size_t OFF_RED_MASK = 92;
constexpr size_t OFF_GREEN_MASK = 96;
constexpr size_t OFF_BLUE_MASK = 100;
constexpr size_t OFF_ALPHA_MASK = 104;

// DXT data is stored in blocks of 4 x 4 pixels, 8 bytes each for DXT1 and 16 for the others.
constexpr int DXT_BLOCK_SIDE = 4;
constexpr int DXT1_BLOCK_BYTES = 8;
constexpr int DXT_BLOCK_BYTES = 16;
constexpr int PIXEL_BYTES = 4;

// Builds the value byte by byte from little-endian data, so the pointer needs no alignment.
uint32_t Get32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Uses the same byte order as Get32, so a code read from the file compares directly with these
// constants.
constexpr uint32_t FourCc(char a, char b, char c, char d)
{
    return (uint32_t)(unsigned char)a | (uint32_t)(unsigned char)b << 8 | (uint32_t)(unsigned char)c << 16 |
           (uint32_t)(unsigned char)d << 24;
}

int IsDxt(int format)
{
    // Relies on the five DXT constants being consecutive, as does DxtFormat, which adds an index
    // to the first: 'DXT3' has index 2 and gives I3D_TEX_DXT1 + 2.
    return format >= I3D_TEX_DXT1 && format <= I3D_TEX_DXT5;
}

int DxtFormat(uint32_t fourCc)
{
    static const uint32_t CODES[] = {FourCc('D', 'X', 'T', '1'), FourCc('D', 'X', 'T', '2'),
                                     FourCc('D', 'X', 'T', '3'), FourCc('D', 'X', 'T', '4'),
                                     FourCc('D', 'X', 'T', '5')};
    for (int i = 0; i < 5; i++)
        if (CODES[i] == fourCc)
            return I3D_TEX_DXT1 + i;
    return -1;
}

// The texture format of the pixel format block, or -1 when it is not one the reader takes.
int PixelFormat(const unsigned char* data)
{
    uint32_t flags = Get32(data + OFF_PF_FLAGS);
    int dxt = DxtFormat(Get32(data + OFF_FOURCC));
    if (dxt >= 0)
        return dxt;
    // A known DXT code has already returned, so a set FOURCC flag means some other compressed or
    // special format. What remains must be 32 bits with red, green and blue at the masks below.
    if ((flags & DDPF_FOURCC) || Get32(data + OFF_BIT_COUNT) != UNCOMPRESSED_BITS)
        return -1;
    if (Get32(data + OFF_RED_MASK) != 0xFF0000 || Get32(data + OFF_GREEN_MASK) != 0xFF00 ||
        Get32(data + OFF_BLUE_MASK) != 0xFF)
        return -1;
    uint32_t alpha = Get32(data + OFF_ALPHA_MASK);
    if (alpha == 0xFF000000u)
        return I3D_TEX_A8R8G8B8;
    // No alpha mask means the top byte is unused; a partial mask is refused.
    return alpha == 0 ? I3D_TEX_X8R8G8B8 : -1;
}

// Counts levels down to 1 x 1 along the longer side: 256 x 64 halves eight times and gives 9.
int FullChain(int width, int height)
{
    int side = width > height ? width : height;
    int levels = 1;
    while (side > 1)
    {
        side >>= 1;
        levels++;
    }
    return levels;
}

} // namespace

int I3dDdsLevelSide(int side, int level)
{
    // The shorter side reaches 0 before the longer one is done, so it is held at 1: an 8 x 2
    // texture is 1 x 1 at level 3.
    int s = side >> level;
    return s > 0 ? s : 1;
}

int I3dDdsLevelRows(int format, int height)
{
    // A partial block still takes a full row of blocks, so 10 pixel rows make 3 and a height of 1
    // makes 1.
    return IsDxt(format) ? (height + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE : height;
}

// A width of 10 takes 3 blocks: 24 bytes for DXT1, 48 for the other DXT formats, against 40 for
// 32-bit pixels. An unknown format gives 0.
size_t I3dDdsRowBytes(int format, int width)
{
    if (IsDxt(format))
    {
        size_t blocks = (size_t)(width + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE;
        return blocks * (format == I3D_TEX_DXT1 ? DXT1_BLOCK_BYTES : DXT_BLOCK_BYTES);
    }
    if (format == I3D_TEX_A8R8G8B8 || format == I3D_TEX_X8R8G8B8)
        return (size_t)width * PIXEL_BYTES;
    return 0;
}

size_t I3dDdsLevelBytes(int format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return I3dDdsRowBytes(format, width) * (size_t)I3dDdsLevelRows(format, height);
}

// Returns 0, or -1 after logging the reason. A file truncated within its levels leaves info partly
// filled, so its contents count only after 0.
int I3dDdsParse(const unsigned char* data, size_t size, const char* name, I3dDdsInfo* info)
{
    if (!name)
        name = "";
    // The size is tested before the first Get32, so the fixed header fields read from here on lie
    // inside the data.
    if (!data || size < I3D_DDS_HEADER_BYTES || Get32(data) != DDS_MAGIC ||
        Get32(data + OFF_HEADER_SIZE) != DDS_HEADER_SIZE)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) DDS %.200s: not a DDS file\n", name);
        return -1;
    }
    uint32_t width = Get32(data + OFF_WIDTH), height = Get32(data + OFF_HEIGHT);
    // Compared as unsigned, so huge values are refused before the casts to int further down.
    if (width == 0 || height == 0 || width > I3D_DDS_MAX_SIDE || height > I3D_DDS_MAX_SIDE)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) DDS %.200s: unsupported size %u x %u\n", name, width, height);
        return -1;
    }
    uint32_t levels = Get32(data + OFF_MIP_COUNT);
    // Files without mip levels may store 0 here; the base level still counts as one.
    if (levels == 0)
        levels = 1;
    if (levels > (uint32_t)FullChain((int)width, (int)height))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) DDS %.200s: %u levels for %u x %u\n", name, levels, width, height);
        return -1;
    }
    int format = PixelFormat(data);
    if (format < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) DDS %.200s: unsupported pixel format\n", name);
        return -1;
    }
    // The pitch is compared only when the header flags it as present, and it must equal the packed
    // row, because the level sizes below assume rows without padding.
    if (!IsDxt(format) && (Get32(data + OFF_FLAGS) & DDSD_PITCH) &&
        Get32(data + OFF_PITCH) != (uint32_t)I3dDdsRowBytes(format, (int)width))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) DDS %.200s: pitch %u for width %u\n", name, Get32(data + OFF_PITCH),
              width);
        return -1;
    }
    info->width = (int)width;
    info->height = (int)height;
    info->levels = (int)levels;
    info->format = format;
    size_t offset = I3D_DDS_HEADER_BYTES;
    for (int i = 0; i < info->levels; i++)
    {
        size_t bytes =
            I3dDdsLevelBytes(format, I3dDdsLevelSide(info->width, i), I3dDdsLevelSide(info->height, i));
        // offset never exceeds size, so the subtraction cannot wrap, where offset + bytes might. A
        // DXT1 file of 8 x 8 with 4 levels needs 32 + 8 + 8 + 8 = 56 bytes after the header; extra
        // bytes at the end are accepted.
        if (bytes > size - offset)
        {
            SlLog(SL_LOG_GRAPHICS, "(WARN) DDS %.200s: truncated at level %i (%zu bytes)\n", name, i, size);
            return -1;
        }
        info->levelOffset[i] = offset;
        info->levelBytes[i] = bytes;
        offset += bytes;
    }
    return 0;
}
