/*
 * Turns the device's current viewport and screen into a scale and four edge margins; HudLayoutFor
 * works from its argument alone, so it can be called without a device.
 */
#include "HudLayout.h"

#include "D3dViewport.h"
#include "Dx8Kernel.h"

HudLayout HudLayoutFor(const HudScreen& s)
{
    HudLayout l;
    // Only the height counts, so halves side by side keep the full scale.
    l.k = s.height >= s.screenHeight ? kHudScaleFull : kHudScaleSplit;
    l.left = s.x < kHudEdgeSlack ? s.safeLeft : kHudInnerMargin;
    l.top = s.y < kHudEdgeSlack ? s.safeTop : kHudInnerMargin;
    // On a screen 640 wide the left half gives 640 < 330, false, and the inner margin; the right
    // half gives 640 < 650 and the safe margin, which is the same as on the left.
    l.right = s.screenWidth < s.x + s.width + kHudEdgeSlack ? s.safeLeft : kHudInnerMargin;
    l.bottom = s.screenHeight < s.y + s.height + kHudEdgeSlack ? s.safeTop : kHudInnerMargin;
    l.width = s.width;
    l.height = s.height;
    return l;
}

HudScreen HudCurrentScreen()
{
    HudScreen s;
    s.x = (int)D3dViewport.X;
    s.y = (int)D3dViewport.Y;
    s.width = (int)D3dViewport.Width;
    s.height = (int)D3dViewport.Height;
    s.screenWidth = D3dScreen.screenWidth;
    s.screenHeight = D3dScreen.screenHeight;
    s.safeLeft = D3dScreen.safeLeft;
    s.safeTop = D3dScreen.safeTop;
    return s;
}

HudLayout HudCurrentLayout()
{
    return HudLayoutFor(HudCurrentScreen());
}
