/*
 * Limits a width and height in place, to a display or to a device, treating each side separately
 * and reporting whether either changed.
 */
#include "WindowFit.h"

#include <algorithm>

namespace
{
int FitSide(int* side, int minimum, int display)
{
    int most = display > 0 ? display : minimum;
    // The display's limit is applied last: 500 with minimum 640 and display 600 becomes 640, then
    // 600.
    int fitted = std::min(std::max(*side, minimum), most);
    int changed = fitted != *side;
    *side = fitted;
    return changed;
}

int CutSide(int* side, int limit)
{
    if (limit <= 0 || *side <= limit)
        return 0;
    *side = limit;
    return 1;
}
} // namespace

int WindowFitToDisplay(int* width, int* height, int displayWidth, int displayHeight)
{
    int changed = FitSide(width, kWindowMinWidth, displayWidth);
    return FitSide(height, kWindowMinHeight, displayHeight) | changed;
}

int WindowFitToDevice(int* width, int* height, int maxWidth, int maxHeight)
{
    int changed = CutSide(width, maxWidth);
    return CutSide(height, maxHeight) | changed;
}
