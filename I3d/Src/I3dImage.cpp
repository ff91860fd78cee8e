/*
 * Keeps images as a header followed by its pixels in one block, and views as a bare header
 * pointing into another image's pixels. Fills and flips step from row to row by the pitch but
 * touch only the row's own pixels, so they work on both kinds and leave the surroundings of a view
 * alone. A view must not be used after the image that owns its pixels is freed.
 */
#include "I3dImage.h"

#include "I3dTga.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlVfs.h"

namespace
{

// Keeps the pixels that follow the header aligned for any pixel width.
constexpr size_t HEADER_BYTES = (sizeof(I3dImage) + 15) & ~(size_t)15;

int HasPixels(const I3dImage* img)
{
    return img && img->pixels && img->width > 0 && img->height > 0 && img->bytesPerPixel > 0;
}

// The pixels without the padding: 3 pixels of 3 bytes give 9, where the pitch is 12.
size_t RowBytes(const I3dImage* img)
{
    return (size_t)img->width * img->bytesPerPixel;
}

unsigned char* Row(const I3dImage* img, int y)
{
    return img->pixels + (size_t)y * img->pitch;
}

// Clips (x0, y0)-(x1, y1) to src and points view at it; -1 when nothing is left.
int AimView(I3dImage* view, const I3dImage* src, int x0, int y0, int x1, int y1)
{
    if (!HasPixels(src))
        return -1;
    // On a source 100 wide, -5 to 120 becomes 0 to 99. A rectangle wholly outside ends up with its
    // end before its start and is refused.
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 >= src->width ? src->width - 1 : x1;
    y1 = y1 >= src->height ? src->height - 1 : y1;
    if (x1 < x0 || y1 < y0)
        return -1;
    view->width = x1 - x0 + 1;
    view->height = y1 - y0 + 1;
    // The source's pitch is kept, as the next row of the view is one full source row further on.
    view->pitch = src->pitch;
    view->format = src->format;
    view->bytesPerPixel = src->bytesPerPixel;
    // Points straight at the pixels, so a view made from another view does not depend on that
    // view's header.
    view->pixels = src->pixels + (size_t)y0 * src->pitch + (size_t)x0 * src->bytesPerPixel;
    view->flags = I3D_IMAGE_VIEW;
    return 0;
}

// Builds the first row byte by byte and copies it to the others.
void FillRgb(I3dImage* img, unsigned value)
{
    unsigned char* first = Row(img, 0);
    for (int x = 0; x < img->width; x++)
    {
        first[x * 3] = (unsigned char)(value >> 16);
        first[x * 3 + 1] = (unsigned char)(value >> 8);
        first[x * 3 + 2] = (unsigned char)value;
    }
    for (int y = 1; y < img->height; y++)
        SlMemCopy(Row(img, y), first, RowBytes(img));
}

} // namespace

int I3dImagePitch(int width, int bytesPerPixel)
{
    int bytes = width * bytesPerPixel;
    // Rounding with a mask works because the alignment is a power of two: 5 pixels of 3 bytes give
    // 15, rounded to 16.
    return (bytes + I3D_IMAGE_ROW_ALIGN - 1) & ~(I3D_IMAGE_ROW_ALIGN - 1);
}

I3dImage* I3dImageCreate(int width, int height, int format)
{
    int bytes = I3dImageFormatBytes(format);
    // The size must pass before the pitch and block size are computed from it.
    if (!I3dPixelSizeOk(width, height, bytes))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dImageCreate: bad size %i x %i or format %i\n", width, height,
              format);
        return nullptr;
    }
    int pitch = I3dImagePitch(width, bytes);
    // One block for header and pixels lets I3dImageFree release either kind of image with a single
    // call.
    unsigned char* block = static_cast<unsigned char*>(SlMalloc(HEADER_BYTES + (size_t)pitch * height));
    if (!block)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dImageCreate: out of memory for %i x %i\n", width, height);
        return nullptr;
    }
    I3dImage* img = reinterpret_cast<I3dImage*>(block);
    img->width = width;
    img->height = height;
    img->pitch = pitch;
    img->format = format;
    img->bytesPerPixel = bytes;
    img->pixels = block + HEADER_BYTES;
    img->reserved = 0;
    img->flags = I3D_IMAGE_OWNS_PIXELS;
    return img;
}

void I3dImageFree(I3dImage* img)
{
    SlFree(img);
}

I3dImage* I3dImageCreateView(const I3dImage* src, int x0, int y0, int x1, int y1)
{
    // Aimed on the stack first, so an empty rectangle costs no allocation.
    I3dImage probe;
    SlMemZero(&probe, sizeof(probe));
    if (AimView(&probe, src, x0, y0, x1, y1) != 0)
        return nullptr;
    I3dImage* view = static_cast<I3dImage*>(SlMalloc(sizeof(I3dImage)));
    if (!view)
        return nullptr;
    *view = probe;
    return view;
}

int I3dImageSetView(I3dImage* view, const I3dImage* src, int x0, int y0, int x1, int y1)
{
    // An image with its own pixels is refused, because aiming it elsewhere would lose track of
    // them.
    if (!view || !(view->flags & I3D_IMAGE_VIEW))
        return -1;
    // Working on a copy keeps the view unchanged on failure, and lets src be the view itself.
    I3dImage aimed = *view;
    if (AimView(&aimed, src, x0, y0, x1, y1) != 0)
        return -1;
    *view = aimed;
    return 0;
}

void I3dImageFill(I3dImage* img, unsigned value)
{
    if (!HasPixels(img))
        return;
    if (img->bytesPerPixel == 3)
    {
        FillRgb(img, value);
        return;
    }
    for (int y = 0; y < img->height; y++)
    {
        unsigned char* row = Row(img, y);
        if (img->bytesPerPixel == 2)
            SlMemSet16(row, (uint16_t)value, img->width);
        else if (img->bytesPerPixel == 4)
            SlMemSet32(row, value, img->width);
        else
            SlMemSet(row, (int)(value & 0xFF), RowBytes(img));
    }
}

int I3dImageFlip(I3dImage* img)
{
    if (!HasPixels(img))
        return -1;
    size_t bytes = RowBytes(img);
    unsigned char* temp = static_cast<unsigned char*>(SlMalloc(bytes));
    if (!temp)
        return -1;
    // With 5 rows, 0 and 4 then 1 and 3 are swapped; the middle row stays.
    for (int i = 0; i < img->height / 2; i++)
    {
        unsigned char* a = Row(img, i);
        unsigned char* b = Row(img, img->height - 1 - i);
        SlMemCopy(temp, a, bytes);
        SlMemCopy(a, b, bytes);
        SlMemCopy(b, temp, bytes);
    }
    SlFree(temp);
    return 0;
}

I3dImage* I3dImageLoadTga(const char* path, unsigned char* palette)
{
    void* data = nullptr;
    int size = SlVfsLoad(&data, path, 0);
    if (size < 0)
        return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    I3dTgaInfo info;
    I3dImage* img = nullptr;
    // The header is parsed before the image is created, as it supplies the size and format. The
    // palette is written only when an image was made.
    if (I3dTgaParse(bytes, (size_t)size, path, &info) == 0)
        img = I3dImageCreate(info.width, info.height, info.format);
    if (img)
    {
        // The padding is zeroed so that whole rows never carry undefined bytes.
        SlMemZero(img->pixels, (size_t)img->pitch * img->height);
        I3dTgaDecode(&info, bytes, img->pixels, img->pitch);
        if (palette)
            I3dTgaReadPalette(&info, bytes, palette);
    }
    // The image holds its own decoded copy, so the file data is released on success and failure
    // alike.
    SlFree(data);
    return img;
}

int I3dImageSaveTga(const I3dImage* img, const char* path, const unsigned char* palette)
{
    if (!HasPixels(img))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dImageSaveTga(%.200s): no image\n", path);
        return -1;
    }
    // The pitch goes along with the pixels, so a view can be saved as well.
    return I3dTgaSave(path, img->width, img->height, img->format, img->pixels, img->pitch, palette);
}
