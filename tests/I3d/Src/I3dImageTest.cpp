/*
 * Checks how images are allocated, shared, filled and flipped, by looking straight at the bytes in
 * memory. Views made on an owning image point into its pixel block and keep its pitch, so a write
 * through a view shows up in the owner. The tests therefore write through one and read through the
 * other, and free a view before its owner goes out of scope.
 */
#include "I3dImage.h"
#include "ImageTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using imagetest::Bytes;
using imagetest::Span;

namespace
{

// Frees the image at the end of the scope, even when an ASSERT leaves the test early. The
// constructor uses EXPECT because ASSERT returns from the function, which a constructor does not
// allow.
struct Owned
{
    Owned(int w, int h, int format) : img(I3dImageCreate(w, h, format)) { EXPECT_NE(img, nullptr); }
    ~Owned() { I3dImageFree(img); }
    I3dImage* img;
};

TEST(I3dImage, CreatePadsRowsToFourBytes)
{
    struct Case
    {
        int width;
        int format;
        int pitch;
        int bytes;
    };
    // The pitch is width times bytes per pixel, rounded up to a multiple of 4: 3 * 3 = 9 becomes
    // 12, and 5 * 2 = 10 becomes 12.
    const Case cases[] = {
        {3, I3D_FMT_R8G8B8, 12, 3},
        {1, I3D_FMT_L8, 4, 1},
        {5, I3D_FMT_R5G6B5, 12, 2},
        {4, I3D_FMT_P8, 4, 1},
        {3, I3D_FMT_A8R8G8B8, 12, 4},
        {2, 10, 8, 4},
        {2, 11, 8, 3},
    };
    for (const Case& c : cases)
    {
        Owned o(c.width, 3, c.format);
        ASSERT_NE(o.img, nullptr);
        EXPECT_EQ(o.img->pitch, c.pitch) << c.width << " " << c.format;
        EXPECT_EQ(o.img->bytesPerPixel, c.bytes);
        EXPECT_EQ(o.img->flags, I3D_IMAGE_OWNS_PIXELS);
        // The whole pixel area is writable (ASan checks the block).
        memset(o.img->pixels, 1, (size_t)o.img->pitch * 3);
    }
    EXPECT_EQ(I3dImageCreate(4, 4, 0), nullptr);
    EXPECT_EQ(I3dImageCreate(4, 4, 12), nullptr);
    EXPECT_EQ(I3dImageCreate(0, 4, I3D_FMT_L8), nullptr);
    EXPECT_EQ(I3dImageCreate(4, -2, I3D_FMT_L8), nullptr);
    EXPECT_EQ(I3dImageCreate(I3D_IMAGE_MAX_SIDE + 1, 1, I3D_FMT_L8), nullptr);
    // Each side is allowed by itself, so it is the total size that is refused.
    EXPECT_EQ(I3dImageCreate(I3D_IMAGE_MAX_SIDE, I3D_IMAGE_MAX_SIDE, I3D_FMT_A8R8G8B8), nullptr);
    I3dImageFree(nullptr);
}

TEST(I3dImage, ViewsShareThePixels)
{
    Owned o(40, 40, I3D_FMT_R5G6B5);
    // The corners are inclusive: 10 to 19 makes 10 columns.
    I3dImage* view = I3dImageCreateView(o.img, 10, 20, 19, 29);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 10);
    EXPECT_EQ(view->height, 10);
    EXPECT_EQ(view->pitch, o.img->pitch);
    EXPECT_EQ(view->format, I3D_FMT_R5G6B5);
    EXPECT_EQ(view->flags, I3D_IMAGE_VIEW);
    EXPECT_EQ(view->pixels, o.img->pixels + 20 * o.img->pitch + 10 * 2);

    // The rectangle is clipped to the 40 x 40 source, leaving columns 35 to 39 and rows 38 to 39.
    ASSERT_EQ(I3dImageSetView(view, o.img, 35, 38, 60, 60), 0);
    EXPECT_EQ(view->width, 5);
    EXPECT_EQ(view->height, 2);
    EXPECT_EQ(view->pixels, o.img->pixels + 38 * o.img->pitch + 35 * 2);

    I3dImage before = *view;
    // Column 40 is one past the last, so nothing is left after clipping. A failed call must leave
    // the view as it was.
    EXPECT_EQ(I3dImageSetView(view, o.img, 40, 0, 45, 5), -1);
    EXPECT_EQ(memcmp(&before, view, sizeof(before)), 0);
    // Turning an owning image into a view would lose track of the block it has to free.
    EXPECT_EQ(I3dImageSetView(o.img, o.img, 0, 0, 1, 1), -1);
    EXPECT_EQ(o.img->width, 40);
    EXPECT_EQ(o.img->flags, I3D_IMAGE_OWNS_PIXELS);
    I3dImageFree(view);

    // Clipping at the top left moves the start to 0, so -5 to 2 leaves 3 columns and -5 to 1
    // leaves 2 rows.
    view = I3dImageCreateView(o.img, -5, -5, 2, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 3);
    EXPECT_EQ(view->height, 2);
    EXPECT_EQ(view->pixels, o.img->pixels);
    I3dImageFree(view);
    EXPECT_EQ(I3dImageCreateView(o.img, 5, 5, 4, 9), nullptr);
    EXPECT_EQ(I3dImageCreateView(nullptr, 0, 0, 1, 1), nullptr);
}

TEST(I3dImage, FillWritesEachWidthInsideAView)
{
    struct Case
    {
        int format;
        unsigned value;
        Bytes pixel;
    };
    // Only the low bytes of the value are used, so 0xABCD1234 fills 16-bit pixels with 0x1234, low
    // byte first. The three-byte format is the exception in order: 0x112233 is stored as 11 22 33.
    const Case cases[] = {
        {I3D_FMT_R5G6B5, 0xABCD1234u, {0x34, 0x12}},
        {I3D_FMT_R8G8B8, 0x00112233u, {0x11, 0x22, 0x33}},
        {I3D_FMT_A8R8G8B8, 0x11223344u, {0x44, 0x33, 0x22, 0x11}},
        {I3D_FMT_L8, 0x1234u, {0x34}},
    };
    for (const Case& c : cases)
    {
        Owned o(5, 4, c.format);
        const size_t area = (size_t)o.img->pitch * 4;
        // The 0xEE background reveals any write outside the view.
        memset(o.img->pixels, 0xEE, area);
        I3dImage* view = I3dImageCreateView(o.img, 1, 1, 3, 3);
        ASSERT_NE(view, nullptr);
        I3dImageFill(view, c.value);
        const int bpp = o.img->bytesPerPixel;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++)
            {
                Bytes got = Span(o.img->pixels + y * o.img->pitch + x * bpp, bpp);
                int inside = x >= 1 && x <= 3 && y >= 1;
                EXPECT_EQ(got, inside ? c.pixel : Bytes(bpp, 0xEE)) << c.format << " at " << x << "," << y;
            }
        I3dImageFree(view);
        I3dImageFill(o.img, c.value);
        EXPECT_EQ(Span(o.img->pixels + 3 * o.img->pitch + 4 * bpp, bpp), c.pixel) << c.format;
    }
}

TEST(I3dImage, FlipTurnsRowsOver)
{
    Owned o(2, 3, I3D_FMT_L8);
    // Rows are 4 bytes apart though only 2 pixels wide, so the loop fills the padding too.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            o.img->pixels[y * 4 + x] = (uint8_t)(y * 10 + x);
    ASSERT_EQ(I3dImageFlip(o.img), 0);
    EXPECT_EQ(Span(o.img->pixels, 2), Bytes({20, 21}));
    EXPECT_EQ(Span(o.img->pixels + 4, 2), Bytes({10, 11}));
    EXPECT_EQ(Span(o.img->pixels + 8, 2), Bytes({0, 1}));

    Owned wide(4, 2, I3D_FMT_L8);
    for (int i = 0; i < 8; i++)
        wide.img->pixels[i] = (uint8_t)i;
    I3dImage* view = I3dImageCreateView(wide.img, 1, 0, 2, 1);
    ASSERT_EQ(I3dImageFlip(view), 0);
    // Only columns 1 and 2 trade rows; the bytes outside the view, 0, 3, 4 and 7, stay put.
    EXPECT_EQ(Span(wide.img->pixels, 8), Bytes({0, 5, 6, 3, 4, 1, 2, 7}));
    I3dImageFree(view);
    EXPECT_EQ(I3dImageFlip(nullptr), -1);
}

} // namespace
