/*
 * Checks how the screen is divided among one to four viewports, and the aspect that the world
 * manager derives from each part. Rectangles are fractions of the screen, collected by asking for
 * index after index until the layout function refuses. The aspect test sets the global D3dScreen
 * size by hand and puts it back at the end, since other tests share it.
 */
#include "WorldViewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<WorldViewportRect> Layout(int count)
{
    std::vector<WorldViewportRect> rects;
    WorldViewportRect r;
    // The refusal of an index past the last viewport is what ends this loop. A count outside 1 to
    // 4 is refused at index 0 and gives an empty list.
    for (int i = 0; WorldViewportLayout(count, i, &r) == 0; ++i)
        rects.push_back(r);
    return rects;
}

bool Same(const std::vector<WorldViewportRect>& a, const std::vector<WorldViewportRect>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Exact comparison works because 0, 0.5 and 1 have exact float values.
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].w != b[i].w || a[i].h != b[i].h)
            return false;
    }
    return true;
}
} // namespace

TEST(WorldViewportTest, LayoutsForOneToFourViewportsAndNoneOtherwise)
{
    struct Case
    {
        int count;
        std::vector<WorldViewportRect> rects;
    };
    const Case cases[] = {
        {1, {{0, 0, 1, 1}}},
        {2, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}}},
        {3, {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
        {4, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
        {5, {}},
        {0, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Same(Layout(c.count), c.rects)) << c.count;
        EXPECT_EQ(WorldViewportCount(c.count), static_cast<int>(c.rects.size())) << c.count;
    }
    WorldViewportRect r;
    EXPECT_EQ(WorldViewportLayout(2, -1, &r), -1);
    EXPECT_EQ(WorldViewportLayout(1, 0, nullptr), -1);
}

#include "Dx8Kernel.h"
#include "WorldManager.h"

namespace
{
// A 640 x 480 screen: each viewport's projection takes the viewport's own height over width.
TEST(WorldViewportAspect, EachViewportOfEachLayoutHasItsOwnAspect)
{
    const struct
    {
        int viewports;
        float aspects[kWorldMaxViewports];
    } cases[] = {
        {1, {0.75f}},
        {2, {0.375f, 0.375f}},
        {3, {0.375f, 0.75f, 0.75f}},
        {4, {0.75f, 0.75f, 0.75f, 0.75f}},
    };
    const int savedW = D3dScreen.screenWidth, savedH = D3dScreen.screenHeight;
    D3dScreen.screenWidth = 640;
    D3dScreen.screenHeight = 480;
    WorldManager world;
    for (const auto& c : cases)
    {
        world.mNumViewports = c.viewports;
        for (int i = 0; i < c.viewports; ++i)
            EXPECT_FLOAT_EQ(world.ViewportAspect(i), c.aspects[i]) << c.viewports << " viewport " << i;
    }
    // A width of 0 cannot be divided by, so the default aspect is expected.
    D3dScreen.screenWidth = 0;
    EXPECT_FLOAT_EQ(world.ViewportAspect(0), kWorldDefaultAspect);
    D3dScreen.screenWidth = savedW;
    D3dScreen.screenHeight = savedH;
}
} // namespace
