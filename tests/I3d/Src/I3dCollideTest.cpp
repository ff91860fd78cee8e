/*
 * Checks the sphere and box tests on hand-placed shapes whose answers can be worked out on paper.
 * Simple pairs are asserted directly, while the segment and ray cases sit in tables that one loop
 * feeds to the function, printing the case's label on a mismatch. Many cases lie just on either
 * side of a boundary, so a changed comparison shows up here.
 */
#include "I3dCollide.h"

#include <gtest/gtest.h>

TEST(Collide, SphereOverlapAndContainment)
{
    const Vec3 o = {0, 0, 0};
    const Vec3 two = {2, 0, 0};
    // The radii add up to 2, so a distance of 1.999 overlaps while exactly 2 does not.
    const Vec3 near = {1.999f, 0, 0};
    EXPECT_EQ(SphereOverlap(&o, 1, &two, 1), 0) << "touching spheres do not overlap";
    EXPECT_EQ(SphereOverlap(&o, 1, &near, 1), 1);
    EXPECT_EQ(SphereOverlap(&two, 0.5f, &o, 2), 1);
    const Vec3 surface = {0, 0, -1};
    // The squared length is 0.36 + 0.64016 = 1.00016, barely above the squared radius of 1.
    const Vec3 outside = {0, 0.6f, 0.8001f};
    EXPECT_EQ(SphereContainsPoint(&o, &surface, 1), 1) << "a point on the surface is inside";
    EXPECT_EQ(SphereContainsPoint(&o, &outside, 1), 0);
}

TEST(Collide, SphereSegmentCases)
{
    struct Case
    {
        const char* what;
        Vec3 start, end, centre;
        float r;
        int hit;
    };
    // A hit means the segment itself meets the ball, not its endless line. "behind and large"
    // reaches only from x = -59.5 to -0.5, short of the start at 0. "grazes" passes at exactly the
    // radius and counts, unlike two touching spheres in SphereOverlap.
    const Case cases[] = {
        {"ends just before the surface", {0, 0, 0}, {1.99f, 0, 0}, {3, 0, 0}, 1, 0},
        {"ends just past the entry", {0, 0, 0}, {2.01f, 0, 0}, {3, 0, 0}, 1, 1},
        // Shorter than the tangent length sqrt(D^2 - r^2) yet reaching the sphere straight on.
        {"short and straight on", {0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, 2, 1},
        {"passes through", {0, 0, 0}, {10, 0, 0}, {5, 0.5f, 0}, 1, 1},
        {"passes beside", {0, 0, 0}, {10, 0, 0}, {5, 1.01f, 0}, 1, 0},
        {"grazes", {0, 0, 0}, {10, 0, 0}, {5, 0, 1}, 1, 1},
        {"wholly behind the start", {0, 0, 0}, {10, 0, 0}, {-3, 0, 0}, 1, 0},
        {"behind and large", {0, 0, 0}, {10, 0, 0}, {-30, 0, 0}, 29.5f, 0},
        {"starts inside", {0, 0, 0}, {10, 0, 0}, {0.2f, 0.2f, 0}, 1, 1},
        {"starts inside, points away", {0, 0, 0}, {-10, 0, 0}, {0.5f, 0, 0}, 1, 1},
        {"zero length outside", {0, 0, 0}, {0, 0, 0}, {3, 0, 0}, 1, 0},
        {"zero length inside", {3, 0, 0}, {3, 0, 0}, {3, 0.5f, 0}, 1, 1},
        {"beyond the end", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SphereSegmentTest(&c.start, &c.end, &c.centre, c.r), c.hit) << c.what;
}

TEST(Collide, RayBoxCases)
{
    struct Case
    {
        const char* what;
        Vec3 origin, dir;
        float tmin, tmax;
        int hit;
    };
    const Vec3 lo = {-1, -1, -1};
    const Vec3 hi = {1, 1, 1};
    // Along x from -5 the ray enters the box at t = 4 and leaves at t = 6, so intervals ending at
    // 3.9 or starting at 6.1 just miss it.
    const Case cases[] = {
        {"straight in", {-5, 0, 0}, {1, 0, 0}, 0, 100, 1},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, 0, 100, 0},
        {"parallel outside the slab", {-5, 2, 0}, {1, 0, 0}, 0, 100, 0},
        {"parallel inside the slab, through", {-5, 0.5f, 0.5f}, {1, 0, 0}, 0, 100, 1},
        {"parallel inside the slab, beside in z", {-5, 0.5f, 3}, {1, 0, 0}, 0, 100, 0},
        {"interval ends before the box", {-5, 0, 0}, {1, 0, 0}, 0, 3.9f, 0},
        {"interval starts after the box", {-5, 0, 0}, {1, 0, 0}, 6.1f, 100, 0},
        {"origin inside", {0, 0, 0}, {0, 1, 0}, 0, 0.5f, 1},
        {"diagonal", {-3, -3, -3}, {0.57735f, 0.57735f, 0.57735f}, 0, 100, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayBoxTest(&c.origin, &c.dir, &lo, &hi, c.tmin, c.tmax), c.hit) << c.what;
}
