/*
 * Draws the window icon from circles and rectangles and registers it as an icon resource's image.
 * AppIconRegister has AppIconDraw fill a static buffer, one PixelAt call per pixel, and must run
 * before the icon is loaded.
 */
#include "AppIcon.h"

#include "Win32.h"

namespace
{
constexpr unsigned kGrass = 0xFF3C9A2E;
constexpr unsigned kGrassDark = 0xFF2E7A22;
constexpr unsigned kBody = 0xFFD02A1E;
constexpr unsigned kSeat = 0xFF202020;
constexpr unsigned kWheel = 0xFF141414;
constexpr unsigned kHub = 0xFFB0B0B0;

int InCircle(int x, int y, int cx, int cy, int r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

unsigned PixelAt(int x, int y)
{
    // The first match wins, so shapes are tested front to back: (9, 23) lies in hub and wheel
    // alike.
    if (InCircle(x, y, 9, 23, 2) || InCircle(x, y, 24, 24, 1))
        return kHub;
    if (InCircle(x, y, 9, 23, 5) || InCircle(x, y, 24, 24, 4))
        return kWheel;
    if (x >= 12 && x <= 17 && y >= 6 && y <= 12)
        return kSeat;
    if (x >= 5 && x <= 28 && y >= 13 && y <= 20)
        return kBody;
    // Dark where x + y divides by 4: in row 28 at x = 0, 4, 8, one step further left in each next
    // row.
    if (y >= 26)
        return ((x + y) & 3) ? kGrass : kGrassDark;
    return 0; // transparent
}
} // namespace

void AppIconDraw(unsigned int* argb)
{
    for (int y = 0; y < kAppIconSize; ++y)
        for (int x = 0; x < kAppIconSize; ++x)
            argb[y * kAppIconSize + x] = PixelAt(x, y);
}

void AppIconRegister()
{
    static unsigned int pixels[kAppIconSize * kAppIconSize];
    AppIconDraw(pixels);
    Win32SetIconImage(kAppIconResource, pixels, kAppIconSize, kAppIconSize);
}
