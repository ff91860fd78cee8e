/*
 * Turns a TGA file in memory into a picture the texture loader can use. The header is parsed and
 * checked first, then the sizes of the ID field and colour map give the offset of the pixel data.
 * That data is copied or unpacked into file order, turned to top-down order, and, for
 * colour-mapped files, looked up in the map as the last step. Each helper that can fail writes its
 * reason through Fail, and its caller passes the -1 straight on.
 */
#include "D3d8Tga.h"

#include "D3d8Format.h"

#include <cstring>
#include <vector>

namespace
{
constexpr size_t kHeaderBytes = 18;

struct TgaHeader
{
    int idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits;
    int width, height, depth, descriptor;
};

int Read16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

TgaHeader ParseHeader(const uint8_t* p)
{
    TgaHeader h;
    h.idLength = p[0];
    h.mapType = p[1];
    h.imageType = p[2];
    h.mapFirst = Read16(p + 3);
    h.mapLength = Read16(p + 5);
    h.mapEntryBits = p[7];
    h.width = Read16(p + 12);
    h.height = Read16(p + 14);
    h.depth = p[16];
    h.descriptor = p[17];
    return h;
}

int IsMapped(const TgaHeader& h)
{
    return (h.imageType & 7) == 1;
}

int IsGrey(const TgaHeader& h)
{
    return (h.imageType & 7) == 3;
}

// Returns -1 so that a check can set the reason and leave in one statement; error must not be
// null.
int Fail(std::string* error, const char* why)
{
    *error = why;
    return -1;
}

int CheckHeader(const TgaHeader& h, std::string* error, int maxSide)
{
    int kind = h.imageType & 7;
    // Clearing bit 3, the run-length flag, folds types 9 to 11 onto 1 to 3. Stray high bits
    // survive the mask, so type 33 is refused here, and the low three bits can be relied on as the
    // kind from then on.
    if ((h.imageType & ~8) < 1 || (h.imageType & ~8) > 3)
        return Fail(error, "unsupported TGA image type");
    if (!D3d8ImageSizeOk((uint64_t)h.width, (uint64_t)h.height))
        return Fail(error, "TGA image size out of range");
    if (!D3d8ImageFits((uint64_t)h.width, (uint64_t)h.height, maxSide))
        return Fail(error, "TGA image larger than the largest texture");
    if (h.mapType > 1)
        return Fail(error, "bad TGA colour-map type");
    if (kind == 1)
    {
        if (h.mapType != 1 || h.mapLength < 1 || h.depth != 8)
            return Fail(error, "colour-mapped TGA needs a colour map and 8-bit indices");
        if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32)
            return Fail(error, "unsupported TGA colour-map entry size");
    }
    if (kind == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
        return Fail(error, "unsupported TGA pixel depth");
    if (kind == 3 && h.depth != 8 && h.depth != 16)
        return Fail(error, "unsupported TGA grey depth");
    return 0;
}

// The fewest bytes that can hold the picture: run-length packets cover at most 128 pixels each.
size_t SmallestPixelData(const TgaHeader& h, size_t bpp, size_t count)
{
    // Each packet has one head byte and at least one pixel: 300 pixels of 3 bytes need (300 + 127)
    // / 128 = 3 packets, so 12 bytes.
    if (h.imageType & 8)
        return (count + 127) / 128 * (1 + bpp);
    return count * bpp;
}

// Unpacks run-length packets into out; every packet must fit the image and the file.
int Unpack(const uint8_t* src, size_t srcSize, size_t bpp, size_t pixels, uint8_t* out, std::string* error)
{
    size_t in = 0, done = 0;
    while (done < pixels)
    {
        if (in >= srcSize)
            return Fail(error, "TGA run-length data truncated");
        uint8_t packet = src[in++];
        // The low seven bits store the count less one, so a packet covers 1 to 128 pixels and the
        // loop always advances.
        size_t count = (size_t)(packet & 0x7F) + 1;
        // Both limits are tested by subtraction, which cannot wrap because done never exceeds
        // pixels and in never exceeds srcSize.
        if (count > pixels - done)
            return Fail(error, "TGA run-length packet runs past the image");
        size_t need = (packet & 0x80) ? bpp : count * bpp;
        if (need > srcSize - in)
            return Fail(error, "TGA run-length data truncated");
        // A repeat packet reads the same source pixel each time; a raw packet steps through its
        // pixels.
        for (size_t i = 0; i < count; ++i)
            memcpy(out + (done + i) * bpp, src + in + ((packet & 0x80) ? 0 : i * bpp), bpp);
        in += need;
        done += count;
    }
    return 0;
}

uint32_t MapEntryToArgb(const uint8_t* p, int bits)
{
    if (bits == 24)
        return 0xFF000000u | ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
    if (bits == 32)
        return ((uint32_t)p[3] << 24) | ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
    // Entries of 15 and 16 bits are both read without alpha, in line with the X8R8G8B8 that
    // OutputFormat gives them.
    uint32_t argb;
    D3d8FormatRowToArgb(D3DFMT_X1R5G5B5, p, 1, &argb);
    return argb;
}

D3DFORMAT OutputFormat(const TgaHeader& h)
{
    if (IsMapped(h))
        return h.mapEntryBits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (IsGrey(h))
        return h.depth == 8 ? D3DFMT_L8 : D3DFMT_A8L8;
    if (h.depth == 32)
        return D3DFMT_A8R8G8B8;
    if (h.depth == 24)
        return kD3d8FmtB8G8R8;
    // The low four descriptor bits count the alpha bits, so a 16-bit file keeps its top bit as
    // alpha only when it declares exactly one.
    return h.depth == 16 && (h.descriptor & 0xF) == 1 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
}

int ExpandMap(const TgaHeader& h, const uint8_t* map, const std::vector<uint8_t>& indices, D3d8Image* out,
              std::string* error)
{
    // Rounds up to whole bytes: a 15-bit entry takes (15 + 7) / 8 = 2.
    size_t entryBytes = (size_t)(h.mapEntryBits + 7) / 8;
    std::vector<uint8_t> expanded(indices.size() * 4);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        // The stored map begins at colour mapFirst: with mapFirst 16, index 20 is entry 4 and
        // index 15 is refused.
        int entry = indices[i] - h.mapFirst;
        if (entry < 0 || entry >= h.mapLength)
            return Fail(error, "TGA colour index outside the colour map");
        uint32_t argb = MapEntryToArgb(map + (size_t)entry * entryBytes, h.mapEntryBits);
        memcpy(&expanded[i * 4], &argb, 4);
    }
    out->pixels.swap(expanded);
    return 0;
}

// Reorders the file's rows and columns into top-down, left-to-right order.
void Reorient(const TgaHeader& h, size_t bpp, std::vector<uint8_t>* pixels)
{
    // Bit 5 marks rows stored from the top, bit 4 columns stored from the right. In a bottom-up
    // file of 4 rows, output row 0 comes from file row 3.
    int topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    if (topDown && !rightToLeft)
        return;
    std::vector<uint8_t> out(pixels->size());
    size_t rowBytes = (size_t)h.width * bpp;
    for (int y = 0; y < h.height; ++y)
    {
        const uint8_t* src = pixels->data() + (size_t)(topDown ? y : h.height - 1 - y) * rowBytes;
        uint8_t* dst = out.data() + (size_t)y * rowBytes;
        if (!rightToLeft)
        {
            memcpy(dst, src, rowBytes);
            continue;
        }
        for (int x = 0; x < h.width; ++x)
            memcpy(dst + (size_t)x * bpp, src + (size_t)(h.width - 1 - x) * bpp, bpp);
    }
    pixels->swap(out);
}
} // namespace

int D3d8TgaDecode(const uint8_t* data, size_t size, D3d8Image* out, std::string* error, int maxSide)
{
    if (!data || size < kHeaderBytes)
        return Fail(error, "TGA file shorter than its header");
    TgaHeader h = ParseHeader(data);
    if (CheckHeader(h, error, maxSide) != 0)
        return -1;
    // Depends on mapType, not on the image type, because a true-colour or grey file may also carry
    // a map that has to be stepped over.
    size_t mapBytes = h.mapType ? (size_t)h.mapLength * (size_t)((h.mapEntryBits + 7) / 8) : 0;
    size_t offset = kHeaderBytes + (size_t)h.idLength + mapBytes;
    // Must come before the later uses of size - offset, which is unsigned and would wrap to a huge
    // number.
    if (offset > size)
        return Fail(error, "TGA colour map runs past the end of the file");
    size_t bpp = (size_t)(h.depth + 7) / 8, count = (size_t)h.width * (size_t)h.height;
    // Checked before anything is reserved: a short file claiming a huge picture costs nothing.
    if (SmallestPixelData(h, bpp, count) > size - offset)
        return Fail(error, "TGA pixel data truncated");
    std::vector<uint8_t> pixels(count * bpp);
    if (h.imageType & 8)
    {
        if (Unpack(data + offset, size - offset, bpp, count, pixels.data(), error) != 0)
            return -1;
    }
    else
        memcpy(pixels.data(), data + offset, count * bpp);
    // Runs while mapped pixels are still one-byte indices, since bpp is the size in the file and
    // no longer fits after ExpandMap.
    Reorient(h, bpp, &pixels);
    out->width = h.width;
    out->height = h.height;
    out->format = OutputFormat(h);
    if (IsMapped(h))
        return ExpandMap(h, data + kHeaderBytes + h.idLength, pixels, out, error);
    out->pixels.swap(pixels);
    return 0;
}
