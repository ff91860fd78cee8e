/*
 * Reads DDS image files from memory without copying pixels until asked. D3d8DdsParse checks the
 * header, maps its pixel description to a D3DFORMAT and lets LocateParts record the offset and
 * size of each level of each face. D3d8DdsPartImage then copies one recorded part into an image,
 * using the same file bytes that were parsed. Failures write a reason to the error string and
 * return -1, leaving the caller's D3d8Dds unchanged.
 */
#include "D3d8Dds.h"

#include "D3d8Format.h"

#include <cstring>

namespace
{
// The 4-byte magic plus the 124-byte header; pixel data starts here.
constexpr size_t kHeaderBytes = 128;
constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelAlphaOnly = 0x2;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

// Copies through memcpy because the data may be unaligned. The bytes are taken in host order, and
// the caller must have checked that offset + 4 lies inside the data.
uint32_t Read32(const uint8_t* data, size_t offset)
{
    uint32_t v;
    memcpy(&v, data + offset, 4);
    return v;
}

// Returns -1 so that a check can report and leave in one statement. error must not be null.
int Fail(std::string* error, const std::string& why)
{
    *error = why;
    return -1;
}

struct PixelFormat
{
    uint32_t flags, fourCc, bits, r, g, b, a;
};

// One row of the table below. A file matches when its bit count and all four masks are equal, so
// formats that differ just in alpha need separate rows.
struct MaskFormat
{
    uint32_t bits, r, g, b, a;
    D3DFORMAT format;
};

const MaskFormat kMaskFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kD3d8FmtA8B8G8R8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, kD3d8FmtX8B8G8R8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, kD3d8FmtB8G8R8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
};

D3DFORMAT FourCcFormat(uint32_t fourCc)
{
    switch (fourCc)
    {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return (D3DFORMAT)fourCc;
    // The four-character field can also carry a plain D3DFMT number, which is accepted for these
    // uncompressed formats.
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
        return (D3DFORMAT)fourCc;
    default:
        return D3DFMT_UNKNOWN;
    }
}

D3DFORMAT MaskedFormat(const PixelFormat& pf)
{
    // The alpha mask counts only when a flag announces alpha. A 32-bit file with mask 0xFF000000
    // but no flag therefore becomes X8R8G8B8, not A8R8G8B8.
    uint32_t a = (pf.flags & (kPixelAlpha | kPixelAlphaOnly)) ? pf.a : 0;
    if (pf.flags & kPixelLuminance)
    {
        if (pf.bits == 8 && pf.r == 0xFF && !a)
            return D3DFMT_L8;
        if (pf.bits == 16 && pf.r == 0xFF && a == 0xFF00)
            return D3DFMT_A8L8;
        return D3DFMT_UNKNOWN;
    }
    // Alpha without colour has one supported layout, 8 bits with mask 0xFF.
    if ((pf.flags & kPixelAlphaOnly) && !(pf.flags & kPixelRgb))
        return pf.bits == 8 && pf.a == 0xFF ? D3DFMT_A8 : D3DFMT_UNKNOWN;
    if (!(pf.flags & kPixelRgb))
        return D3DFMT_UNKNOWN;
    for (const MaskFormat& m : kMaskFormats)
        if (m.bits == pf.bits && m.r == pf.r && m.g == pf.g && m.b == pf.b && m.a == a)
            return m.format;
    return D3DFMT_UNKNOWN;
}

D3DFORMAT PixelFormatOf(const uint8_t* data)
{
    PixelFormat pf = {Read32(data, 80), Read32(data, 84),  Read32(data, 88), Read32(data, 92),
                      Read32(data, 96), Read32(data, 100), Read32(data, 104)};
    // The four-character code takes precedence; the bit count and masks are then ignored.
    if (pf.flags & kPixelFourCc)
        return FourCcFormat(pf.fourCc);
    return MaskedFormat(pf);
}

// Counts levels down to 1x1, holding a side at 1 once it gets there. 256x64 gives 9, since the
// longer side needs eight halvings.
int FullChain(int width, int height)
{
    int levels = 1;
    while (width > 1 || height > 1)
    {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

// Walks the parts in file order, face by face with all levels of a face together, and appends one
// entry for each.
int LocateParts(size_t size, D3d8Dds* dds, std::string* error)
{
    const D3d8FormatInfo* info = D3d8FormatFind(dds->format);
    size_t offset = kHeaderBytes;
    for (int face = 0; face < dds->faces; ++face)
        for (int level = 0; level < dds->levels; ++level)
        {
            // Each level halves the sides, rounding down, with 1 as the least: a 16x4 image has
            // 2x1 at level 3, where 4 >> 3 would be 0.
            int w = dds->width >> level, h = dds->height >> level;
            w = w > 0 ? w : 1;
            h = h > 0 ? h : 1;
            uint64_t bytes = D3d8FormatLevelBytes(info, w, h);
            // offset stays at or below size: it starts at 128, which the caller has checked, and
            // grows by amounts that passed this test. The subtraction therefore cannot wrap.
            if (bytes > size - offset)
                return Fail(error, "DDS data truncated: level " + std::to_string(level) + " of face " +
                                       std::to_string(face) + " needs " + std::to_string(bytes) +
                                       " bytes at " + std::to_string(offset) + ", the file has " +
                                       std::to_string(size));
            dds->parts.push_back({face, level, w, h, offset, (size_t)bytes});
            offset += (size_t)bytes;
        }
    return 0;
}
} // namespace

int D3d8DdsParse(const uint8_t* data, size_t size, D3d8Dds* out, std::string* error, int maxSide)
{
    // This comes before any field is read, so the fixed header offsets used below lie inside the
    // data.
    if (!data || size < kHeaderBytes)
        return Fail(error, "DDS file shorter than its header");
    if (Read32(data, 0) != kMagic)
        return Fail(error, "not a DDS file (bad magic)");
    if (Read32(data, 4) != kHeaderSize)
        return Fail(error, "bad DDS header size");
    uint32_t height = Read32(data, 12), width = Read32(data, 16), caps2 = Read32(data, 112);
    if (!D3d8ImageSizeOk(width, height))
        return Fail(error, "DDS image size out of range");
    if (!D3d8ImageFits(width, height, maxSide))
        return Fail(error, "DDS image larger than the largest texture");
    if (caps2 & kCaps2Volume)
        return Fail(error, "DDS volume textures are not supported");
    D3d8Dds dds;
    dds.format = PixelFormatOf(data);
    if (dds.format == D3DFMT_UNKNOWN)
        return Fail(error, "unsupported DDS pixel format");
    dds.width = (int)width;
    dds.height = (int)height;
    // Writers disagree on the mip-map flag, so the count is read whenever it is there (0 meaning 1).
    uint32_t levels = Read32(data, 28);
    levels = levels ? levels : 1;
    // Besides refusing bad files, this bounds the part list and keeps the level shifts in
    // LocateParts small.
    if (levels > (uint32_t)FullChain(dds.width, dds.height))
        return Fail(error, "DDS mip-map count larger than the size allows");
    dds.levels = (int)levels;
    dds.faces = 1;
    if (caps2 & kCaps2Cube)
    {
        // The part list assumes six consecutive faces, so a partial cube map cannot be located.
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces)
            return Fail(error, "DDS cube map without all six faces");
        if (width != height)
            return Fail(error, "DDS cube map faces are not square");
        dds.faces = 6;
    }
    if (LocateParts(size, &dds, error) != 0)
        return -1;
    *out = std::move(dds);
    return 0;
}

void D3d8DdsPartImage(const uint8_t* data, const D3d8Dds& dds, const D3d8DdsPart& part, D3d8Image* out)
{
    out->width = part.width;
    out->height = part.height;
    out->format = dds.format;
    // The range was checked during parsing and is not checked again, so data must be the buffer
    // that dds was parsed from.
    out->pixels.assign(data + part.offset, data + part.offset + part.size);
}
