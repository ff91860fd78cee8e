/*
 * Converts between uncompressed TGA files held in memory and rows of pixels stored top row first.
 * For reading, I3dTgaParse checks the header against the file size and fills an I3dTgaInfo;
 * I3dTgaDecode and I3dTgaReadPalette then trust its offsets without checking again, so they need
 * the same data and a parse that returned 0. For writing, I3dTgaSave checks its arguments, builds
 * the complete file in one block, writes it in one call and frees the block. SwapRedBlue serves
 * both directions, for pixels as well as palettes.
 */
#include "I3dTga.h"

#include "I3dPixel.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"

#include <cstdint>

namespace
{

struct Header
{
    int idLength;
    int mapType;
    int type;
    int mapLength;
    int mapEntryBits;
    int width;
    int height;
    int depth;
    int descriptor;
};

// Reads low byte first, one byte at a time, so odd offsets such as the map length at 5 need no
// alignment: 0x34, 0x12 gives 0x1234.
inline int Get16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

inline void Put16(unsigned char* p, int v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

Header ReadHeader(const unsigned char* data)
{
    Header h;
    h.idLength = data[0];
    h.mapType = data[1];
    h.type = data[2];
    h.mapLength = Get16(data + 5);
    h.mapEntryBits = data[7];
    h.width = Get16(data + 12);
    h.height = Get16(data + 14);
    h.depth = data[16];
    h.descriptor = data[17];
    return h;
}

// The image format of a readable type and depth, or 0.
int FormatOf(const Header& h)
{
    if (h.type == I3D_TGA_COLOR_MAPPED)
    {
        // Exactly 256 entries are required so that any 8-bit pixel has a colour, and 24 bits
        // because I3dTgaReadPalette takes only 3-byte entries.
        int fullMap = h.mapType != 0 && h.mapLength == I3D_PALETTE_ENTRIES && h.mapEntryBits == 24;
        return h.depth == 8 && fullMap ? I3D_FMT_P8 : 0;
    }
    if (h.type == I3D_TGA_TRUE_COLOR)
    {
        // The file's 16-bit pixels hold 5 bits of green; X1R5G5B5To565 rewrites them to match this
        // format.
        if (h.depth == 16)
            return I3D_FMT_R5G6B5;
        if (h.depth == 24)
            return I3D_FMT_R8G8B8;
        if (h.depth == 32)
            return I3D_FMT_A8R8G8B8;
        return 0;
    }
    if (h.type == I3D_TGA_GREY)
        return h.depth == 8 ? I3D_FMT_L8 : 0;
    // Run-length types 9 to 11 end here as well; the decoder finds rows by multiplication, which
    // needs rows of equal size.
    return 0;
}

void X1R5G5B5To565(unsigned char* dst, const unsigned char* src, int w)
{
    for (int i = 0; i < w; i++)
    {
        int word = Get16(src + i * 2);
        // Red and green move up one bit, leaving the lowest green bit 0, and blue stays. The
        // file's top bit lands on bit 16, which Put16 drops: 0x7FFF becomes 0xFFC0 | 0x1F =
        // 0xFFDF.
        Put16(dst + i * 2, (word >> 5) << 6 | (word & 0x1F));
    }
}

// The buffers must not overlap: in place, the first byte would be overwritten before it is read
// for the third.
void SwapRedBlue(unsigned char* dst, const unsigned char* src, int w)
{
    for (int i = 0; i < w; i++)
    {
        dst[i * 3] = src[i * 3 + 2];
        dst[i * 3 + 1] = src[i * 3 + 1];
        dst[i * 3 + 2] = src[i * 3];
    }
}

// Swaps pixels from both ends inwards; with w = 5 it swaps 0 with 4 and 1 with 3, and pixel 2
// stays. A pixel may have at most 4 bytes, the size of t.
void ReverseRow(unsigned char* row, int w, int bytes)
{
    unsigned char t[4];
    for (int a = 0, b = w - 1; a < b; a++, b--)
    {
        SlMemCopy(t, row + a * bytes, bytes);
        SlMemCopy(row + a * bytes, row + b * bytes, bytes);
        SlMemCopy(row + b * bytes, t, bytes);
    }
}

void DecodeRow(const I3dTgaInfo* info, const unsigned char* src, unsigned char* dst)
{
    if (info->format == I3D_FMT_R5G6B5)
        X1R5G5B5To565(dst, src, info->width);
    else if (info->format == I3D_FMT_R8G8B8)
        SwapRedBlue(dst, src, info->width);
    else
        SlMemCopy(dst, src, (size_t)info->width * info->fileBytes);
    // Mirroring comes after conversion and works in dst, so it counts in bytes of the decoded
    // format and leaves the file data unchanged.
    if (info->rightToLeft)
        ReverseRow(dst, info->width, I3dBitmapFormatBytes(info->format));
}

void BuildHeader(unsigned char* out, int width, int height, int format)
{
    // Fields not set below, such as the ID length and the image origin, must be 0 in the file.
    SlMemZero(out, I3D_TGA_HEADER_SIZE);
    if (format == I3D_FMT_P8)
    {
        out[1] = 1;
        out[2] = I3D_TGA_COLOR_MAPPED;
        Put16(out + 5, I3D_PALETTE_ENTRIES);
        out[7] = 24;
    }
    else
        out[2] = format == I3D_FMT_L8 ? I3D_TGA_GREY : I3D_TGA_TRUE_COLOR;
    Put16(out + 12, width);
    Put16(out + 14, height);
    out[16] = (unsigned char)(I3dBitmapFormatBytes(format) * 8);
    out[17] = I3D_TGA_WRITE_DESCRIPTOR;
}

void EncodeRow(unsigned char* dst, const unsigned char* src, int width, int format)
{
    if (format == I3D_FMT_R8G8B8)
        SwapRedBlue(dst, src, width);
    else
        SlMemCopy(dst, src, (size_t)width * I3dBitmapFormatBytes(format));
}

// The whole file in one SlMalloc block, or NULL.
unsigned char* BuildFile(int width, int height, int format, const unsigned char* pixels, int pitch,
                         const unsigned char* palette, size_t* size)
{
    // Rows are packed without padding, whatever the pitch of the source. A 2 x 2 R8G8B8 image
    // takes 18 + 0 + 6 * 2 = 30 bytes.
    size_t rowBytes = (size_t)width * I3dBitmapFormatBytes(format);
    size_t mapBytes = format == I3D_FMT_P8 ? I3D_PALETTE_BYTES : 0;
    *size = I3D_TGA_HEADER_SIZE + mapBytes + rowBytes * height;
    unsigned char* file = static_cast<unsigned char*>(SlMalloc(*size));
    if (!file)
        return nullptr;
    BuildHeader(file, width, height, format);
    unsigned char* out = file + I3D_TGA_HEADER_SIZE;
    if (mapBytes)
        SwapRedBlue(out, palette, I3D_PALETTE_ENTRIES);
    out += mapBytes;
    // The source's last row goes first, matching the bottom-left origin in the written descriptor.
    for (int y = height - 1; y >= 0; y--, out += rowBytes)
        EncodeRow(out, pixels + (size_t)y * pitch, width, format);
    return file;
}

int Writable(int format)
{
    return format == I3D_FMT_A8R8G8B8 || format == I3D_FMT_R8G8B8 || format == I3D_FMT_P8 ||
           format == I3D_FMT_L8;
}

int WriteFile(const char* path, const unsigned char* file, size_t size)
{
    int handle = SlFileOpen(path, SL_FILE_WRITE);
    if (handle < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: cannot open for writing\n", path);
        return -1;
    }
    int written = SlFileWrite(handle, file, (int)size);
    // The file is closed before the result is judged: a failed close counts as a failed save, and
    // the deletion below acts on a closed file.
    int closed = SlFileClose(handle);
    if (written == (int)size && closed == 0)
        return 0;
    SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: write failed (%i of %i bytes), file removed\n", path, written,
          (int)size);
    SlFileDelete(path);
    return -1;
}

} // namespace

int I3dTgaParse(const unsigned char* data, size_t size, const char* name, I3dTgaInfo* info)
{
    // Clearing first means that a failed parse leaves zero rows and no map, so nothing stale from
    // an earlier file remains in info.
    SlMemZero(info, sizeof(*info));
    if (!data || size < (size_t)I3D_TGA_HEADER_SIZE)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: truncated header (%zu bytes)\n", name, data ? size : 0);
        return -1;
    }
    Header h = ReadHeader(data);
    int format = FormatOf(h);
    if (!format)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: unreadable type %i, depth %i, map %i x %i bits\n", name,
              h.type, h.depth, h.mapType ? h.mapLength : 0, h.mapType ? h.mapEntryBits : 0);
        return -1;
    }
    int fileBytes = h.depth / 8;
    // The format has to be known by now, because the size check depends on the bytes per pixel.
    if (!I3dPixelSizeOk(h.width, h.height, I3dImageFormatBytes(format)))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: unsupported size %i x %i\n", name, h.width, h.height);
        return -1;
    }
    // Rounds up to whole bytes, so 15-bit entries take 2.
    int mapEntryBytes = (h.mapEntryBits + 7) / 8;
    size_t mapOffset = (size_t)I3D_TGA_HEADER_SIZE + h.idLength;
    // A map is skipped even when a true-colour or grey file carries one. With no ID, a 64 x 64
    // mapped file has its map at 18, its pixels at 18 + 256 * 3 = 786 and its end at 786 + 4096 =
    // 4882.
    size_t pixelOffset = mapOffset + (h.mapType ? (size_t)h.mapLength * mapEntryBytes : 0);
    size_t end = pixelOffset + (size_t)h.width * h.height * fileBytes;
    // Only a file that is too short fails; extra bytes after the pixels are accepted.
    if (end > size)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: truncated (%zu of %zu bytes)\n", name, size, end);
        return -1;
    }
    info->width = h.width;
    info->height = h.height;
    info->format = format;
    info->fileBytes = fileBytes;
    info->topDown = (h.descriptor & I3D_TGA_TOP_DOWN) != 0;
    info->rightToLeft = (h.descriptor & I3D_TGA_RIGHT_TO_LEFT) != 0;
    info->mapEntries = h.mapType ? h.mapLength : 0;
    info->mapEntryBytes = mapEntryBytes;
    info->mapOffset = mapOffset;
    info->pixelOffset = pixelOffset;
    return 0;
}

void I3dTgaDecode(const I3dTgaInfo* info, const unsigned char* data, unsigned char* pixels, int pitch)
{
    size_t fileRow = (size_t)info->width * info->fileBytes;
    for (int y = 0; y < info->height; y++)
    {
        // Finds the stored row for output row y: in a bottom-up file of height 4, row 0 comes from
        // stored row 3.
        int stored = info->topDown ? y : info->height - 1 - y;
        DecodeRow(info, data + info->pixelOffset + stored * fileRow, pixels + (size_t)y * pitch);
    }
}

// The palette needs room for 768 bytes when the map has 256 entries or more; a shorter map leaves
// the remaining bytes as they were.
int I3dTgaReadPalette(const I3dTgaInfo* info, const unsigned char* data, unsigned char* palette)
{
    if (info->mapEntries == 0 || info->mapEntryBytes != 3)
        return -1;
    int entries = info->mapEntries < I3D_PALETTE_ENTRIES ? info->mapEntries : I3D_PALETTE_ENTRIES;
    SwapRedBlue(palette, data + info->mapOffset, entries);
    return 0;
}

int I3dTgaSave(const char* path, int width, int height, int format, const unsigned char* pixels, int pitch,
               const unsigned char* palette)
{
    if (!Writable(format))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: format %i cannot be saved\n", path, format);
        return -1;
    }
    // The pitch may exceed a row's bytes but not fall below them, or EncodeRow would read into the
    // next row and past the last one.
    if (!pixels || !I3dPixelSizeOk(width, height, I3dBitmapFormatBytes(format)) ||
        pitch < width * I3dBitmapFormatBytes(format) || (format == I3D_FMT_P8 && !palette))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: no pixels or palette to save\n", path);
        return -1;
    }
    size_t size = 0;
    unsigned char* file = BuildFile(width, height, format, pixels, pitch, palette, &size);
    if (!file)
    {
        // BuildFile sets size before it allocates, so the message can give the amount that was
        // refused.
        SlLog(SL_LOG_GRAPHICS, "(WARN) TGA %.200s: out of memory for %zu bytes\n", path, size);
        return -1;
    }
    int result = WriteFile(path, file, size);
    SlFree(file);
    return result;
}
