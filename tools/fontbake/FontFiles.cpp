/*
 * Builds the metrics file and the two texture formats as byte vectors in memory, and writes such a
 * vector to disk in one go. Numbers pass through the Put helpers, which emit the low byte first by
 * shifting, so integers come out alike whatever the host's byte order. PutPixel's blue, green,
 * red, alpha order serves both TGA and DDS; the two differ in their headers and in row order.
 */
#include "FontFiles.h"

#include "TextFontFile.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr int TGA_HEADER = 18;
constexpr uint8_t TGA_TRUE_COLOUR = 2;
constexpr uint8_t TGA_ALPHA_BITS = 8;
constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
constexpr uint32_t DDS_HEADER_SIZE = 124;
constexpr uint32_t DDS_FLAGS = 0x100F; // caps, height, width, pitch, pixel format
constexpr uint32_t DDS_PIXELFORMAT_SIZE = 32;
constexpr uint32_t DDS_RGB_ALPHA = 0x41;
constexpr uint32_t DDS_CAPS_TEXTURE = 0x1000;

void Put16(std::vector<uint8_t>* out, uint32_t v)
{
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out->push_back((uint8_t)(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>* out, float f)
{
    // Copying the bits keeps the float's exact pattern, where a cast would convert the value: 1.0
    // is 0x3F800000 and is written 00 00 80 3F.
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    Put32(out, bits);
}

void PutGlyph(std::vector<uint8_t>* out, const BakedGlyph& g, int cellHeight, const FontAtlas& atlas)
{
    float w = (float)atlas.width, h = (float)atlas.height;
    // The corners are stored as fractions of the texture: column 64 of a 256-wide atlas becomes
    // 0.25. The clear texels around the glyph stay outside.
    PutFloat(out, (float)g.atlasX / w);
    PutFloat(out, (float)g.atlasY / h);
    PutFloat(out, (float)(g.atlasX + g.width) / w);
    // A glyph without an image gets a rectangle of no height as well as no width.
    PutFloat(out, (float)(g.atlasY + (g.width ? cellHeight : 0)) / h);
    // The lead can be negative; going through int16_t keeps its two's complement form.
    Put16(out, (uint16_t)(int16_t)g.lead);
    Put16(out, (uint16_t)(int16_t)g.width);
    // Counted from the image's left edge, not from the pen: lead 1 and advance 9 store 8, so the
    // first and third values add up to the advance.
    Put16(out, (uint16_t)(int16_t)(g.advance - g.lead));
    Put16(out, 0);
}

void PutPixel(std::vector<uint8_t>* out, uint32_t argb)
{
    out->push_back((uint8_t)argb);         // B
    out->push_back((uint8_t)(argb >> 8));  // G
    out->push_back((uint8_t)(argb >> 16)); // R
    out->push_back((uint8_t)(argb >> 24)); // A
}

} // namespace

std::vector<uint8_t> FontFileAbc(const FontFileHeader& header, const std::vector<uint16_t>& map,
                                 const std::vector<BakedGlyph>& glyphs, const FontAtlas& atlas)
{
    std::vector<uint8_t> out;
    Put32(&out, (uint32_t)kTextFontVersion);
    PutFloat(&out, header.cellHeight);
    Put32(&out, header.baseline);
    Put32(&out, header.pixelSize);
    PutFloat(&out, header.lineAdvance);
    // The highest code is stored, not the count, so a full map of 65536 entries still fits as
    // 65535. The map must not be empty.
    Put16(&out, (uint32_t)map.size() - 1);
    for (uint16_t g : map)
        Put16(&out, g);
    Put32(&out, (uint32_t)glyphs.size());
    for (const BakedGlyph& g : glyphs)
        PutGlyph(&out, g, (int)header.cellHeight, atlas);
    return out;
}

std::vector<uint8_t> FontFileTga(const FontAtlas& atlas)
{
    // Twelve bytes without image ID or palette; the sizes, depth and descriptor below complete the
    // 18-byte header.
    std::vector<uint8_t> out = {0, 0, TGA_TRUE_COLOUR, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(&out, (uint32_t)atlas.width);
    Put16(&out, (uint32_t)atlas.height);
    out.push_back(32);
    out.push_back(TGA_ALPHA_BITS);
    out.reserve(TGA_HEADER + atlas.argb.size() * 4);
    // The atlas holds its top row first, so the rows are walked backwards to match a descriptor
    // that sets no top-origin bit.
    for (int y = atlas.height - 1; y >= 0; y--)
        for (int x = 0; x < atlas.width; x++)
            PutPixel(&out, atlas.argb[(size_t)y * atlas.width + x]);
    return out;
}

std::vector<uint8_t> FontFileDds(const FontAtlas& atlas)
{
    std::vector<uint8_t> out;
    Put32(&out, DDS_MAGIC);
    // The size leaves out the magic number before it, so the pixels start at byte 128.
    Put32(&out, DDS_HEADER_SIZE);
    Put32(&out, DDS_FLAGS);
    Put32(&out, (uint32_t)atlas.height);
    Put32(&out, (uint32_t)atlas.width);
    Put32(&out, (uint32_t)atlas.width * 4);
    Put32(&out, 0);              // depth
    Put32(&out, 0);              // mip levels
    for (int i = 0; i < 11; i++) // reserved
        Put32(&out, 0);
    Put32(&out, DDS_PIXELFORMAT_SIZE);
    Put32(&out, DDS_RGB_ALPHA);
    Put32(&out, 0); // no four-character code
    Put32(&out, 32);
    // The red, green, blue and alpha masks, which match PutPixel's bytes when read as a
    // low-byte-first 32-bit value.
    Put32(&out, 0x00FF0000);
    Put32(&out, 0x0000FF00);
    Put32(&out, 0x000000FF);
    Put32(&out, 0xFF000000);
    Put32(&out, DDS_CAPS_TEXTURE);
    for (int i = 0; i < 4; i++) // caps 2 to 4, reserved
        Put32(&out, 0);
    for (uint32_t p : atlas.argb)
        PutPixel(&out, p);
    return out;
}

int FontFileWrite(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return -1;
    size_t written = fwrite(bytes.data(), 1, bytes.size(), f);
    // Buffered bytes may reach the disk only at the close, so its result counts as much as the
    // write's.
    int closed = fclose(f);
    if (written != bytes.size() || closed != 0)
    {
        // Removes the partial file, so a failed write does not leave a truncated font behind.
        remove(path.c_str());
        return -1;
    }
    return 0;
}
