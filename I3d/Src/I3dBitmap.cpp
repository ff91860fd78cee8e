/*
 * Allocates bitmaps, fills them from TGA files and copies rectangles between them with a change of
 * pixel format. I3dBitmapFromTga loads the file, parses the header, allocates through
 * I3dBitmapAlloc and decodes into the new pixels. I3dImageConvert clips the rectangle against both
 * bitmaps and converts it row by row.
 */
#include "I3dBitmap.h"

#include "I3dTga.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"

namespace
{

// One width and height serve both sides, so clipping either side shortens the copy for both.
struct Rect
{
    int dx, dy, sx, sy, w, h;
};

// The pitch may exceed the packed row, as in a locked texture, but not fall below it, or a row
// would run into the next.
int Usable(const I3dBitmap* bmp)
{
    if (!bmp || !bmp->pixels || bmp->width <= 0 || bmp->height <= 0)
        return 0;
    int bytes = I3dBitmapFormatBytes(bmp->format);
    return bytes > 0 && bmp->pitch >= bmp->width * bytes;
}

// Moves a negative start of either side to 0, shortening the span.
void ClipStart(int* d, int* s, int* n)
{
    // The more negative start sets the shift, and both starts move by it to stay aligned: d = -3,
    // s = 2, n = 10 becomes d = 0, s = 5, n = 7.
    int shift = *d < *s ? *d : *s;
    if (shift >= 0)
        return;
    *d -= shift;
    *s -= shift;
    *n += shift;
}

// Expects starts that ClipStart has already made non-negative. The result is zero or less when a
// start lies past its end, which Clip turns into -1.
int ClipEnd(int n, int d, int dSize, int s, int sSize)
{
    if (n > dSize - d)
        n = dSize - d;
    if (n > sSize - s)
        n = sSize - s;
    return n;
}

int Clip(const I3dBitmap* dst, const I3dBitmap* src, Rect* r)
{
    ClipStart(&r->dx, &r->sx, &r->w);
    ClipStart(&r->dy, &r->sy, &r->h);
    r->w = ClipEnd(r->w, r->dx, dst->width, r->sx, src->width);
    r->h = ClipEnd(r->h, r->dy, dst->height, r->sy, src->height);
    return r->w > 0 && r->h > 0 ? 0 : -1;
}

} // namespace

int I3dBitmapAlloc(I3dBitmap* bmp, int width, int height, int format)
{
    // The old contents are overwritten without being freed, so a bitmap in use must go through
    // I3dBitmapFree first.
    SlMemZero(bmp, sizeof(*bmp));
    int bytes = I3dBitmapFormatBytes(format);
    if (!I3dPixelSizeOk(width, height, bytes))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dBitmapAlloc: bad size %i x %i or format %i\n", width, height,
              format);
        return -1;
    }
    // The cast comes first so that the whole product is computed in size_t.
    size_t pixelBytes = (size_t)width * height * bytes;
    size_t paletteBytes = format == I3D_FMT_P8 ? I3D_PALETTE_BYTES : 0;
    unsigned char* block = static_cast<unsigned char*>(SlMalloc(pixelBytes + paletteBytes));
    if (!block)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dBitmapAlloc: out of memory for %i x %i\n", width, height);
        return -3;
    }
    bmp->width = width;
    bmp->height = height;
    bmp->pitch = width * bytes;
    bmp->format = format;
    bmp->bytesPerPixel = bytes;
    bmp->pixels = block;
    if (paletteBytes)
    {
        bmp->palette = block + pixelBytes;
        // Only the palette is cleared here; the caller has to fill the pixels.
        SlMemZero(bmp->palette, paletteBytes);
    }
    return 0;
}

void I3dBitmapFree(I3dBitmap* bmp)
{
    if (!bmp)
        return;
    // A palette from I3dBitmapAlloc lies inside this block, so it must not be freed on its own.
    SlFree(bmp->pixels);
    SlFree(bmp->rows);
    SlMemZero(bmp, sizeof(*bmp));
}

int I3dBitmapFromTga(I3dBitmap* bmp, const char* path, unsigned char* palette)
{
    SlMemZero(bmp, sizeof(*bmp));
    void* data = nullptr;
    int size = SlFileLoad(&data, path, 0);
    if (size < 0)
        return -1;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    I3dTgaInfo info;
    int result = I3dTgaParse(bytes, (size_t)size, path, &info);
    // Running out of memory (-3) is reported as -1 too.
    if (result == 0)
        result = I3dBitmapAlloc(bmp, info.width, info.height, info.format) == 0 ? 0 : -1;
    if (result == 0)
    {
        I3dTgaDecode(&info, bytes, bmp->pixels, bmp->pitch);
        // The two palettes are independent: the bitmap's own exists for P8 only, while the
        // caller's is filled for any format that decoded.
        if (bmp->palette)
            I3dTgaReadPalette(&info, bytes, bmp->palette);
        if (palette)
            I3dTgaReadPalette(&info, bytes, palette);
    }
    SlFree(data);
    return result;
}

int I3dImageConvert(I3dBitmap* dst, int dx, int dy, int w, int h, const I3dBitmap* src, int sx, int sy)
{
    if (!Usable(dst) || !Usable(src) || !I3dPixelCanConvert(dst->format, src->format))
        return -1;
    // Only expanding indices to colours needs the palette; a P8 to P8 copy passes without one.
    if (src->format == I3D_FMT_P8 && dst->format != I3D_FMT_P8 && !src->palette)
        return -1;
    Rect r = {dx, dy, sx, sy, w, h};
    if (Clip(dst, src, &r) != 0)
        return -1;
    int dstBytes = I3dBitmapFormatBytes(dst->format);
    int srcBytes = I3dBitmapFormatBytes(src->format);
    for (int y = 0; y < r.h; y++)
    {
        // With a pitch of 256 and 4 bytes per pixel, column 5 of row 2 starts at byte 2 x 256 + 5
        // x 4 = 532.
        unsigned char* out = dst->pixels + (size_t)(r.dy + y) * dst->pitch + (size_t)r.dx * dstBytes;
        const unsigned char* in = src->pixels + (size_t)(r.sy + y) * src->pitch + (size_t)r.sx * srcBytes;
        I3dPixelConvertRow(out, dst->format, in, src->format, r.w, src->palette);
    }
    return 0;
}
