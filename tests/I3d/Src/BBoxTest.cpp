/*
 * Checks boxes, rays and segments against values worked out by hand. Small helpers build a box
 * from six numbers and compare a vector axis by axis; the tests then run the setters, growth
 * functions, transforms and hit queries on small boxes. The table tests loop over rows of input
 * and expected result, where 1 means yes and 0 means no. The tests share no changing state, so
 * they can run in any order.
 */
#include "BBox.h"
#include "I3dMath.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
const Mat4 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// BBoxSet must store the corners as given, since two tests pass a minimum above the maximum to get
// an inverted box.
BBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const Vec3 lo = {x0, y0, z0};
    const Vec3 hi = {x1, y1, z1};
    BBox b;
    BBoxSet(&b, &lo, &hi);
    return b;
}
} // namespace

TEST(BBox, SettersAndQueries)
{
    BBox b;
    // BBoxSetCube takes half the edge, so 2 gives -2..2, while BBoxSetSize below takes full edges,
    // so 4 gives -2..2 as well.
    EXPECT_EQ(BBoxSetCube(&b, 2.0f), &b);
    ExpectVec(b.min, -2, -2, -2);
    ExpectVec(b.max, 2, 2, 2);
    BBoxSetSize(&b, 4.0f, 2.0f, 6.0f);
    ExpectVec(b.min, -2, -1, -3);
    Vec3 v;
    ExpectVec(*BBoxGetSize(&b, &v), 4, 2, 6);
    const Vec3 d = {1, 1, 1};
    BBoxTranslate(&b, &d);
    ExpectVec(*BBoxGetCenter(&b, &v), 1, 1, 1);
    ExpectVec(*BBoxGetHalfSize(&b, &v), 2, 1, 3);
    const Vec3 p = {3, 4, 5};
    BBoxSetPoint(&b, &p);
    ExpectVec(b.min, 3, 4, 5);
    ExpectVec(b.max, 3, 4, 5);
    EXPECT_EQ(BBoxIsValid(&b), 1);
    BBoxSetCubeAt(&b, &p, 0.5f);
    ExpectVec(b.min, 2.5f, 3.5f, 4.5f);
    ExpectVec(b.max, 3.5f, 4.5f, 5.5f);
    EXPECT_EQ(BBoxIsValid(&b), 1);
    // Only y is reversed, 1 above 0.5, and one reversed axis is enough to make the box invalid.
    const BBox inverted = Box(0, 1, 0, 1, 0.5f, 1);
    EXPECT_EQ(BBoxIsValid(&inverted), 0);
}

TEST(BBox, AddPointGrowsPointBoxBothWays)
{
    const Vec3 points[] = {{0, 0, 0}, {2, -1, 0}, {-3, 4, 1}, {1, 1, -5}};
    BBox b;
    BBoxSetPoint(&b, &points[0]);
    // The starting point is added a second time, which must change nothing. The minimum ends up
    // with x from the third point, y from the second and z from the fourth.
    for (const Vec3& p : points)
        BBoxAddPoint(&b, &p);
    ExpectVec(b.min, -3, -1, -5);
    ExpectVec(b.max, 2, 4, 1);
}

TEST(BBox, AddPointToInvertedBoxSetsBothBounds)
{
    const float big = std::numeric_limits<float>::max();
    BBox b = Box(big, big, big, -big, -big, -big);
    const Vec3 p = {1, 2, 3};
    // The point lies below the minimum and above the maximum at once, so one call has to update
    // both. Testing the maximum only when the minimum did not change would leave it at -big.
    BBoxAddPoint(&b, &p);
    ExpectVec(b.min, 1, 2, 3);
    ExpectVec(b.max, 1, 2, 3);
}

TEST(BBox, AddSphereWiderThanBoxEnclosesIt)
{
    const Vec3 origin = {0, 0, 0};
    BBox b;
    BBoxSetPoint(&b, &origin);
    const Vec3 c = {1, 0, 0};
    BBoxAddSphere(&b, &c, 2.0f);
    ExpectVec(b.min, -1, -2, -2);
    ExpectVec(b.max, 3, 2, 2);
}

TEST(BBox, AddBoxTakesUnion)
{
    BBox a = Box(0, 0, 0, 1, 1, 1);
    const BBox b = Box(-1, 0.5f, 0.2f, 0.5f, 3, 0.8f);
    BBoxAddBox(&a, &b);
    ExpectVec(a.min, -1, 0, 0);
    ExpectVec(a.max, 1, 3, 1);
}

TEST(BBox, ContainsPointTable)
{
    const BBox b = Box(0, 0, 0, 1, 2, 3);
    struct Case
    {
        Vec3 p;
        int inside;
    };
    const Case cases[] = {
        {{0.5f, 1, 1}, 1},   {{0, 0, 0}, 1},          {{1, 2, 3}, 1},
        {{1.001f, 1, 1}, 0}, {{0.5f, -0.001f, 1}, 0}, {{0.5f, 1, 4}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BBoxContainsPoint(&b, &c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(BBox, OverlapsAndContainsBoxTable)
{
    const BBox a = Box(0, 0, 0, 2, 2, 2);
    struct Case
    {
        BBox b;
        int overlaps;
        int contains;
    };
    // Touching faces count as overlap, as at x = 2 in the first row, and a box contains its equal.
    // The box from -1 to 3 overlaps a without being contained in it.
    const Case cases[] = {
        {Box(2, 0, 0, 3, 2, 2), 1, 0},          {Box(2.01f, 0, 0, 3, 2, 2), 0, 0},
        {Box(0, -1, 0, 2, -0.01f, 2), 0, 0},    {Box(0, 0, 0, 2, 2, 2), 1, 1},
        {Box(0.5f, 0.5f, 0.5f, 1, 1, 1), 1, 1}, {Box(-1, -1, -1, 3, 3, 3), 1, 0},
        {Box(1, 1, 1, 2, 2, 2.5f), 1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BBoxOverlaps(&a, &c.b), c.overlaps) << c.b.min.x << " " << c.b.max.z;
        EXPECT_EQ(BBoxContainsBox(&a, &c.b), c.contains) << c.b.min.x << " " << c.b.max.z;
    }
}

TEST(BBox, TransformEnclosesTurnedAndMovedBox)
{
    const BBox b = Box(0, 0, 0, 2, 1, 1);
    Mat4 m = IDENTITY;
    Mat4RotateY(&m, I3D_HALF_PI);
    // Set after the turn, so the move is not itself rotated. The new x is the old z plus 10, which
    // gives 10..11.
    m.m[3][0] = 10.0f;
    BBox out;
    BBoxTransform(&b, &m, &out);
    // x (0..2) turns to -z, z (0..1) turns to +x.
    ExpectVec(out.min, 10, 0, -2);
    ExpectVec(out.max, 11, 1, 0);
    BBox inPlace = b;
    BBoxTransformInPlace(&inPlace, &m);
    ExpectVec(inPlace.min, 10, 0, -2);
    ExpectVec(inPlace.max, 11, 1, 0);
}

TEST(BBox, TransformByQuarterTurnAboutZGrowsToTheDiagonal)
{
    const BBox b = Box(-1, -1, -1, 1, 1, 1);
    Mat4 m = IDENTITY;
    Mat4RotateZ(&m, I3D_PI / 4.0f);
    BBox out;
    BBoxTransform(&b, &m, &out);
    // At 45 degrees the corner (1, 1) lands on an axis at distance sqrt(2), while z is untouched.
    EXPECT_NEAR(out.max.x, 1.41421f, 1e-4f);
    EXPECT_NEAR(out.min.y, -1.41421f, 1e-4f);
    EXPECT_NEAR(out.max.z, 1.0f, 1e-6f);
}

TEST(BBox, RayTestTable)
{
    const BBox b = Box(0, 0, 0, 1, 1, 1);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Ray ray;
        float tmin;
        float tmax;
        int hit;
    };
    // The limits count in multiples of the direction as given, not in units of length: from y = -3
    // with a step of 2 the face y = 0 is reached at 1.5, so a limit of 2 hits and 1.4 misses.
    // Along an axis with zero direction the origin itself must lie in the slab, faces included.
    const Case cases[] = {
        {"straight through", {{-1, 0.5f, 0.5f}, {1, 0, 0}}, 0, inf, 1},
        {"pointing away", {{-1, 0.5f, 0.5f}, {-1, 0, 0}}, 0, inf, 0},
        {"starts inside", {{0.5f, 0.5f, 0.5f}, {0, 0, 1}}, 0, inf, 1},
        {"interval below tmin", {{-5, 0.5f, 0.5f}, {1, 0, 0}}, 7, inf, 0},
        {"beyond tmax", {{-5, 0.5f, 0.5f}, {1, 0, 0}}, 0, 4, 0},
        {"diagonal", {{-1, -1, -1}, {1, 1, 1}}, 0, inf, 1},
        {"misses beside", {{-1, 2, 0.5f}, {1, 0.1f, 0}}, 0, inf, 0},
        {"parallel outside slab", {{-1, 1.5f, 0.5f}, {1, 0, 0}}, 0, inf, 0},
        {"parallel on slab face", {{-1, 1, 0.5f}, {1, 0, 0}}, 0, inf, 1},
        {"parallel inside slab", {{-1, 0.5f, 0.5f}, {1, 0, 0}}, 0, inf, 1},
        {"negative zero direction", {{-1, 0.5f, 0.5f}, {1, -0.0f, -0.0f}}, 0, inf, 1},
        {"zero direction inside", {{0.5f, 0.5f, 0.5f}, {0, 0, 0}}, 0, 1, 1},
        {"zero direction outside", {{2, 0.5f, 0.5f}, {0, 0, 0}}, 0, 1, 0},
        {"from below", {{0.5f, -3, 0.5f}, {0, 2, 0}}, 0, 2, 1},
        {"from below too short", {{0.5f, -3, 0.5f}, {0, 2, 0}}, 0, 1.4f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BBoxRayTest(&b, &c.ray, c.tmin, c.tmax), c.hit) << c.what;
}

TEST(BBox, SegmentTestTable)
{
    const BBox b = Box(0, 0, 0, 1, 1, 1);
    struct Case
    {
        const char* what;
        Segment s;
        int hit;
    };
    // A segment stops at its own ends, so a box behind the start or beyond the end is missed. With
    // zero length it becomes a point test.
    const Case cases[] = {
        {"crosses", {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}}, 1},
        {"ends short", {{-1, 0.5f, 0.5f}, {-0.1f, 0.5f, 0.5f}}, 0},
        {"ends inside", {{-1, 0.5f, 0.5f}, {0.1f, 0.5f, 0.5f}}, 1},
        {"starts past", {{1.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}}, 0},
        {"wholly inside", {{0.2f, 0.2f, 0.2f}, {0.8f, 0.7f, 0.6f}}, 1},
        {"zero length inside", {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, 1},
        {"zero length outside", {{1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BBoxSegmentTest(&b, &c.s), c.hit) << c.what;
}

TEST(Ray, SetAndSegmentDirection)
{
    const Vec3 a = {1, 2, 3};
    const Vec3 b = {1, 2, 7};
    Ray r;
    EXPECT_EQ(RaySet(&r, &a, &b), &r);
    // The second argument is stored as the direction itself, not as a point to aim at.
    ExpectVec(r.dir, 1, 2, 7);
    Segment s;
    SegmentSet(&s, &a, &b);
    Vec3 d;
    ExpectVec(*SegmentDirection(&s, &d), 0, 0, 1, 2e-3f);
    SegmentSet(&s, &a, &a);
    // Equal ends have no direction. Exact zeros are required here, where dividing by the length
    // would give NaN.
    ExpectVec(*SegmentDirection(&s, &d), 0, 0, 0, 0);
}
