/*
 * Checks two clamps that change a width and height in place through pointers. One keeps a window
 * between the menus' minimum and the display, the other cuts a back buffer to the device's largest
 * size. Tables give the input, the limits, the expected size and the returned flag, which is 1
 * when either dimension was changed.
 */
#include "WindowFit.h"

#include <gtest/gtest.h>

#include <climits>

TEST(WindowFit, TheWindowKeepsWithinTheDisplayAndAboveTheMenusScreen)
{
    struct Case
    {
        int width, height, displayWidth, displayHeight;
        int fittedWidth, fittedHeight, changed;
    };
    // Each dimension is clamped apart from the other, so 99999 x 600 on 1280 x 1024 becomes 1280 x
    // 600 and the shape is not kept. Sizes below 640 x 480 rise to it, negative ones too. The
    // display limit wins over that minimum when the two conflict.
    const Case cases[] = {
        {800, 600, 1280, 1024, 800, 600, 0},
        {640, 480, 1280, 1024, 640, 480, 0},
        {1280, 1024, 1280, 1024, 1280, 1024, 0},
        {INT_MAX, INT_MAX, 1280, 1024, 1280, 1024, 1},
        {100000, 100000, 1920, 1080, 1920, 1080, 1},
        {16384, 16384, 1280, 1024, 1280, 1024, 1},
        {99999, 600, 1280, 1024, 1280, 600, 1},
        {800, 99999, 1280, 1024, 800, 1024, 1},
        {0, 0, 1280, 1024, 640, 480, 1},
        {-1, -480, 1280, 1024, 640, 480, 1},
        {INT_MIN, INT_MIN, 1280, 1024, 640, 480, 1},
        {320, 200, 1280, 1024, 640, 480, 1},
        // A display smaller than the menus' screen takes the whole display.
        {800, 600, 600, 400, 600, 400, 1},
        {0, 0, 600, 400, 600, 400, 1},
        // No display size known: the smallest window.
        {INT_MAX, 100000, 0, 0, 640, 480, 1},
        {800, 600, -1, 0, 640, 480, 1},
    };
    for (const Case& c : cases)
    {
        int width = c.width, height = c.height;
        EXPECT_EQ(WindowFitToDisplay(&width, &height, c.displayWidth, c.displayHeight), c.changed)
            << c.width << " x " << c.height << " on " << c.displayWidth << " x " << c.displayHeight;
        EXPECT_EQ(width, c.fittedWidth) << c.width << " on " << c.displayWidth;
        EXPECT_EQ(height, c.fittedHeight) << c.height << " on " << c.displayHeight;
    }
}

TEST(WindowFit, TheBackBufferIsCutToTheLargestTheDeviceTakes)
{
    struct Case
    {
        int width, height, maxWidth, maxHeight;
        int fittedWidth, fittedHeight, changed;
    };
    // Here too the shape may change: 7680 x 4320 within 4096 x 4096 becomes a square 4096 x 4096.
    const Case cases[] = {
        {1280, 1024, 16384, 16384, 1280, 1024, 0},
        {16384, 16384, 16384, 16384, 16384, 16384, 0},
        {20000, 1024, 16384, 16384, 16384, 1024, 1},
        {7680, 4320, 4096, 4096, 4096, 4096, 1},
        // A device that reports no limit limits nothing.
        {7680, 4320, 0, 0, 7680, 4320, 0},
    };
    for (const Case& c : cases)
    {
        int width = c.width, height = c.height;
        EXPECT_EQ(WindowFitToDevice(&width, &height, c.maxWidth, c.maxHeight), c.changed)
            << c.width << " x " << c.height;
        EXPECT_EQ(width, c.fittedWidth) << c.width << " within " << c.maxWidth;
        EXPECT_EQ(height, c.fittedHeight) << c.height << " within " << c.maxHeight;
    }
}
