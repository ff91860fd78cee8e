/*
 * Looks up split-screen rectangles by viewport count and index, as fractions with y running down
 * from the top.
 */
#include "WorldViewport.h"

namespace
{
// Three players: viewport 0 spans the top half, the other two share the bottom half.
constexpr WorldViewportRect kLayouts[kWorldMaxViewports][kWorldMaxViewports] = {
    {{0.0f, 0.0f, 1.0f, 1.0f}},
    {{0.0f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 1.0f, 0.5f}},
    {{0.0f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
};
} // namespace

int WorldViewportCount(int numViewports)
{
    return numViewports >= 1 && numViewports <= kWorldMaxViewports ? numViewports : 0;
}

int WorldViewportLayout(int numViewports, int index, WorldViewportRect* out)
{
    // A count outside 1..4 gives 0 here, which no index is below, so row numViewports - 1 always
    // exists.
    if (!out || index < 0 || index >= WorldViewportCount(numViewports))
        return -1;
    *out = kLayouts[numViewports - 1][index];
    return 0;
}
