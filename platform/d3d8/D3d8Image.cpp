/*
 * Moves pictures between file bytes, Direct3D surface formats and plain ARGB words. A file is
 * decoded into a D3d8Image; to be resized or given another format it goes through D3d8Argb, where
 * the halving and scaling work, and back. In each direction the DXT formats are converted as whole
 * pictures and the others row by row. Nothing is shared between calls, and results are written to
 * the caller's object, whose vector owns the pixels.
 */
#include "D3d8Image.h"

#include "D3d8Dxt.h"
#include "D3d8Format.h"

#include <climits>
#include <cstring>
#include <stb_image.h>

namespace
{
// Block-compressed formats are the ones with a nonzero blockBytes. An unknown format gives 0 and
// is left for the caller's conversion check to refuse.
int IsDxt(D3DFORMAT format)
{
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    return info && info->blockBytes;
}

// Averages each of the four bytes on its own, rounding halves up: 10, 10, 11, 11 sum to 42, and
// (42 + 2) / 4 = 11. The sum is at most 1020, so a result never spills into the next channel.
uint32_t Average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t sum =
            ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        out |= ((sum + 2) / 4) << shift;
    }
    return out;
}

// Blends each byte with weight t256 in 1/256 steps. t256 must lie in 0..256, as 256 - t256 is
// unsigned; 0 returns a and 256 returns b exactly. From 0 to 255 at 128: (255 x 128 + 128) >> 8 =
// 128.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t t256)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (256 - t256) + cb * t256 + 128) >> 8) << shift;
    }
    return out;
}

// Coordinates count from the centre of the first pixel, so 0.5 lies midway between pixels 0 and 1.
// Positions beyond an edge take the edge pixel. src must hold at least one pixel.
uint32_t SampleBilinear(const D3d8Argb& src, float fx, float fy)
{
    fx = fx < 0 ? 0 : fx;
    fy = fy < 0 ? 0 : fy;
    int x0 = (int)fx, y0 = (int)fy;
    x0 = x0 < src.width - 1 ? x0 : src.width - 1;
    y0 = y0 < src.height - 1 ? y0 : src.height - 1;
    int x1 = x0 + 1 < src.width ? x0 + 1 : x0, y1 = y0 + 1 < src.height ? y0 + 1 : y0;
    uint32_t tx = (uint32_t)((fx - x0) * 256), ty = (uint32_t)((fy - y0) * 256);
    // The fraction can pass 1 when x0 or y0 was pulled back to the last pixel; Lerp needs at most
    // 256.
    tx = tx > 256 ? 256 : tx;
    ty = ty > 256 ? 256 : ty;
    const uint32_t* row0 = &src.pixels[(size_t)y0 * src.width];
    const uint32_t* row1 = &src.pixels[(size_t)y1 * src.width];
    return Lerp(Lerp(row0[x0], row0[x1], tx), Lerp(row1[x0], row1[x1], tx), ty);
}

void StbToImage(const uint8_t* rgba, int width, int height, int channels, D3d8Image* out)
{
    // Indexed by the channel count, which the caller has checked to be 1 to 4.
    static const D3DFORMAT kByChannels[5] = {D3DFMT_UNKNOWN, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_X8R8G8B8,
                                             D3DFMT_A8R8G8B8};
    out->width = width;
    out->height = height;
    out->format = kByChannels[channels];
    size_t count = (size_t)width * height;
    // Grey and grey with alpha already have the byte order of L8 and A8L8, so they are copied as
    // they are.
    if (channels <= 2)
    {
        out->pixels.assign(rgba, rgba + count * channels);
        return;
    }
    out->pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = rgba + i * channels;
        uint8_t* q = &out->pixels[i * 4];
        // stb_image delivers red first, while the Direct3D formats are little-endian words with
        // blue in the lowest byte. Three-channel pictures get 0xFF in the unused byte.
        q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = channels == 4 ? p[3] : 0xFF;
    }
}
} // namespace

int D3d8ImageSizeOk(uint64_t width, uint64_t height)
{
    // The sides are tested first, so the product is at most 2^28 and cannot overflow. 8192 x 8192
    // is exactly 2^26 and passes; 16384 x 16384 does not. A negative int cast to uint64_t becomes
    // huge and is refused.
    return width >= 1 && height >= 1 && width <= (uint64_t)kD3d8MaxImageSide &&
           height <= (uint64_t)kD3d8MaxImageSide && width * height <= kD3d8MaxImagePixels;
}

// image.pixels must hold every row its size and format call for. On -1 out has already been
// resized but holds no converted picture.
int D3d8ImageToArgb(const D3d8Image& image, D3d8Argb* out)
{
    out->width = image.width;
    out->height = image.height;
    out->pixels.resize((size_t)image.width * image.height);
    if (IsDxt(image.format))
    {
        D3d8DxtDecode(image.format, image.pixels.data(), image.width, image.height, out->pixels.data());
        return 0;
    }
    if (!D3d8FormatConverts(image.format))
        return -1;
    size_t rowBytes = D3d8FormatRowBytes(D3d8FormatFind(image.format), image.width);
    for (int y = 0; y < image.height; ++y)
        D3d8FormatRowToArgb(image.format, &image.pixels[rowBytes * y], image.width,
                            &out->pixels[(size_t)y * image.width]);
    return 0;
}

int D3d8ImageFromArgb(const D3d8Argb& argb, D3DFORMAT format, D3d8Image* out)
{
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    // Checked before out is touched, so on -1 the caller's image is unchanged.
    if (!info || (!info->blockBytes && !D3d8FormatConverts(format)))
        return -1;
    out->width = argb.width;
    out->height = argb.height;
    out->format = format;
    out->pixels.resize(D3d8FormatLevelBytes(info, argb.width, argb.height));
    if (info->blockBytes)
    {
        D3d8DxtEncode(format, argb.pixels.data(), argb.width, argb.height, out->pixels.data());
        return 0;
    }
    size_t rowBytes = D3d8FormatRowBytes(info, argb.width);
    for (int y = 0; y < argb.height; ++y)
        D3d8FormatRowFromArgb(format, &argb.pixels[(size_t)y * argb.width], argb.width,
                              &out->pixels[rowBytes * y]);
    return 0;
}

// src and dst must be different objects, since dst is resized before src is read. With an odd side
// the last column or row is left out: width 5 gives 2, from columns 0-1 and 2-3.
void D3d8ArgbHalve(const D3d8Argb& src, D3d8Argb* dst)
{
    int w = src.width > 1 ? src.width / 2 : 1, h = src.height > 1 ? src.height / 2 : 1;
    dst->width = w;
    dst->height = h;
    dst->pixels.resize((size_t)w * h);
    for (int y = 0; y < h; ++y)
    {
        // A side of 1 cannot be halved, so the same row is read twice and the average runs along
        // the other axis only.
        int y0 = src.height > 1 ? y * 2 : 0, y1 = src.height > 1 ? y * 2 + 1 : 0;
        for (int x = 0; x < w; ++x)
        {
            int x0 = src.width > 1 ? x * 2 : 0, x1 = src.width > 1 ? x * 2 + 1 : 0;
            const uint32_t* p = src.pixels.data();
            dst->pixels[(size_t)y * w + x] =
                Average4(p[(size_t)y0 * src.width + x0], p[(size_t)y0 * src.width + x1],
                         p[(size_t)y1 * src.width + x0], p[(size_t)y1 * src.width + x1]);
        }
    }
}

// Maps the centre of each target pixel back into src, which must be a different object from dst.
// From width 4 to 2 the step is 2: target 0 lands on 1.0, which is pixel 1 with point sampling,
// and bilinear sampling at 0.5 mixes pixels 0 and 1 equally.
void D3d8ArgbScale(const D3d8Argb& src, int width, int height, int point, D3d8Argb* dst)
{
    dst->width = width;
    dst->height = height;
    dst->pixels.resize((size_t)width * height);
    float sx = (float)src.width / width, sy = (float)src.height / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t c;
            if (point)
            {
                int px = (int)((x + 0.5f) * sx), py = (int)((y + 0.5f) * sy);
                // Keeps float rounding at the far edge from stepping past the last pixel.
                px = px < src.width ? px : src.width - 1;
                py = py < src.height ? py : src.height - 1;
                c = src.pixels[(size_t)py * src.width + px];
            }
            else
                c = SampleBilinear(src, (x + 0.5f) * sx - 0.5f, (y + 0.5f) * sy - 0.5f);
            dst->pixels[(size_t)y * width + x] = c;
        }
}

int D3d8ImageFits(uint64_t width, uint64_t height, int maxSide)
{
    // maxSide is tested for being positive before the casts, as a negative one would turn into a
    // huge limit.
    return D3d8ImageSizeOk(width, height) && maxSide > 0 && width <= (uint64_t)maxSide &&
           height <= (uint64_t)maxSide;
}

// Returns 0, or -1 with error set. out is written only once decoding has succeeded.
int D3d8ImageDecodeFile(const uint8_t* data, size_t size, D3d8Image* out, std::string* error, int maxSide)
{
    // stb_image takes the length as an int.
    if (size > (size_t)INT_MAX)
    {
        *error = "file too large";
        return -1;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, (int)size, &width, &height, &channels))
    {
        *error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return -1;
    }
    if (!D3d8ImageSizeOk((uint64_t)width, (uint64_t)height) || channels < 1 || channels > 4)
    {
        *error = "image size out of range";
        return -1;
    }
    if (!D3d8ImageFits((uint64_t)width, (uint64_t)height, maxSide))
    {
        *error = std::to_string(width) + " x " + std::to_string(height) +
                 " is larger than the largest texture (" + std::to_string(maxSide) + ")";
        return -1;
    }
    // The final 0 keeps the file's own channel count, which StbToImage uses to choose the format.
    uint8_t* pixels = stbi_load_from_memory(data, (int)size, &width, &height, &channels, 0);
    if (!pixels)
    {
        *error = std::string("image data unreadable (") + stbi_failure_reason() + ")";
        return -1;
    }
    StbToImage(pixels, width, height, channels, out);
    stbi_image_free(pixels);
    return 0;
}

const char* D3d8ImageForeignFormat(const uint8_t* data, size_t size)
{
    struct Magic
    {
        const char* name;
        size_t offset;
        const char* bytes;
        size_t count;
    };
    // Lengths are given explicitly because the TIFF marks contain a zero byte. WebP's mark stands
    // at offset 8, after "RIFF" and a four-byte size.
    static const Magic kMagics[] = {
        {"GIF", 0, "GIF87a", 6}, {"GIF", 0, "GIF89a", 6}, {"TIFF", 0, "II*\0", 4},
        {"TIFF", 0, "MM\0*", 4}, {"WebP", 8, "WEBP", 4},  {"PSD", 0, "8BPS", 4},
    };
    for (const Magic& m : kMagics)
    {
        // The size test comes first so that memcmp stays inside a short file; WebP needs 12 bytes.
        if (size >= m.offset + m.count && memcmp(data + m.offset, m.bytes, m.count) == 0)
            return m.name;
    }
    return nullptr;
}
