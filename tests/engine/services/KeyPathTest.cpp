/*
 * Checks a path of timed keys held as a linked list sorted by time. GetPosition finds the segment
 * for a time and blends its keys, either linearly or with a Catmull-Rom spline that also uses the
 * keys on both sides. Times outside the path give the first key's position.
 */
#include "KeyPath.h"

#include <gtest/gtest.h>

namespace
{

// The key comes from new and no test deletes it; once inserted it is left to the path.
PathKey* Key(float t, float x, float y, float z)
{
    return new PathKey{{x, y, z}, t, nullptr};
}

// Keys at times 0, 1, 2 on a bent line.
void FillPath(KeyPath* path)
{
    // Inserted out of time order on purpose, so the tests rely on InsertKey sorting them.
    path->InsertKey(Key(2, 4, 2, 0));
    path->InsertKey(Key(0, 0, 0, 0));
    path->InsertKey(Key(1, 2, 0, 0));
}

void ExpectVec(const Vec3& v, float x, float y, float z, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

TEST(KeyPathTest, LinearAndSplinePositions)
{
    struct
    {
        int mode;
        float t;
        Vec3 expected;
        const char* what;
    } cases[] = {
        {kKeyPathLinear, 1.5f, {3, 1, 0}, "linear midpoint of the second segment"},
        {kKeyPathLinear, 0.25f, {0.5f, 0, 0}, "linear first segment"},
        {kKeyPathLinear, 2.5f, {0, 0, 0}, "linear after the end: first key"},
        {kKeyPathLinear, 2, {0, 0, 0}, "linear at the last key: first key"},
        {kKeyPathLinear, -1, {0, 0, 0}, "linear before the start: first key"},
        {kKeyPathSpline, 1, {2, 0, 0}, "spline hits the interior key"},
        {kKeyPathSpline, 0, {0, 0, 0}, "spline at the first key"},
        // k0 = k1 = key 0, k2 = key 1, k3 = key 2 at f = 0.5.
        {kKeyPathSpline, 0.5f, {0.875f, -0.125f, 0}, "spline first segment"},
        {kKeyPathSpline, 2.5f, {0, 0, 0}, "spline after the end: first key"},
        {kKeyPathSpline, -1, {0, 0, 0}, "spline before the start: first key"},
    };
    for (const auto& c : cases)
    {
        KeyPath path;
        FillPath(&path);
        path.mMode = c.mode;
        // The 9s show that GetPosition really writes the result, since many expected positions are
        // zero.
        Vec3 out = {9, 9, 9};
        EXPECT_EQ(path.GetPosition(c.t, &out), 0);
        ExpectVec(out, c.expected.x, c.expected.y, c.expected.z, c.what);
    }
}

// Middle segments, where the four keys of the spline are all different, against values worked by hand from
// the uniform Catmull-Rom sum.
TEST(KeyPathTest, SplineMiddleSegmentsUseTheKeysEitherSide)
{
    KeyPath path;
    path.mMode = kKeyPathSpline;
    path.InsertKey(Key(3, 4, 1, 2));
    path.InsertKey(Key(0, 0, 0, 0));
    path.InsertKey(Key(4, 6, 0, 0));
    path.InsertKey(Key(1, 1, 2, 0));
    path.InsertKey(Key(2, 3, 3, 1));
    // At f = 0.5 the four keys weigh -1, 9, 9 and -1 sixteenths. For t = 2.5 the x values 1, 3, 4,
    // 6 give (-1 + 27 + 36 - 6) / 16 = 3.5.
    const struct
    {
        float t;
        Vec3 expected;
        const char* what;
    } cases[] = {
        {1.25f, {1.453125f, 2.390625f, 0.1796875f}, "keys 0, 1, 2, 3 at f = 0.25"},
        {2.5f, {3.5f, 2.125f, 1.6875f}, "keys 1, 2, 3, 4 at f = 0.5"},
        {2.0f, {3, 3, 1}, "on the middle key"},
    };
    for (const auto& c : cases)
    {
        Vec3 out = {9, 9, 9};
        EXPECT_EQ(path.GetPosition(c.t, &out), 0);
        ExpectVec(out, c.expected.x, c.expected.y, c.expected.z, c.what);
    }
}

TEST(KeyPathTest, EqualTimesKeepInsertionOrder)
{
    KeyPath path;
    PathKey* a = Key(1, 1, 0, 0);
    PathKey* b = Key(1, 2, 0, 0);
    PathKey* c = Key(0.5f, 3, 0, 0);
    path.InsertKey(a);
    path.InsertKey(b);
    path.InsertKey(c);
    // The earlier time 0.5 moves c to the front, while b goes behind a, which has the same time.
    EXPECT_EQ(path.mHead, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->next, b);
    // The last key has no successor and returns itself, so a caller never gets null.
    EXPECT_EQ(b->NextOrSelf(), b);
    EXPECT_FLOAT_EQ(path.GetEndTime(), 1);
}

TEST(KeyPathTest, FindKeyBeforeAndEmptyPath)
{
    KeyPath path;
    Vec3 out = {9, 9, 9};
    // An empty path reports -1 but still sets the output to zero.
    EXPECT_EQ(path.GetPosition(1, &out), -1);
    ExpectVec(out, 0, 0, 0, "empty path");
    EXPECT_EQ(path.FindKeyBefore(0), nullptr);
    EXPECT_FLOAT_EQ(path.GetEndTime(), 0);

    FillPath(&path);
    EXPECT_EQ(path.FindKeyBefore(-0.5f), nullptr);
    EXPECT_EQ(path.FindKeyBefore(0), path.mHead);
    EXPECT_EQ(path.FindKeyBefore(1.5f), path.mHead->next);
    // At the last key's time no segment follows, so the result is null just as before the start.
    // This matches GetPosition, which gives the first key in linear mode at that time.
    EXPECT_EQ(path.FindKeyBefore(2), nullptr);
    path.Clear();
    EXPECT_EQ(path.mHead, nullptr);
}

} // namespace
