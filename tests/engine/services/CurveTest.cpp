/*
 * Checks piecewise linear curves built from arrays or loaded from sections of an ini file.
 * Evaluate finds the segment around x, blends its two ends and holds the end values outside. Load
 * goes through the shared SlText cache, so the tests also check that it leaves the cache as it
 * found it.
 */
#include "Curve.h"

#include "SlText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{

std::string CurveFile()
{
    return std::string(TB_FIXTURES) + "/parts/Curves.ini";
}

TEST(CurveTest, EvaluateClampsAndInterpolates)
{
    const CurvePoint line[] = {{0, 0}, {10, 100}};
    const CurvePoint one[] = {{5, 7}};
    // Two points at x = 1 make a step: 0.5 blends 0 and 10 to 5, x = 1 takes the later point's 20,
    // and 1.5 blends 20 and 30 to 25.
    const CurvePoint duplicate[] = {{0, 0}, {1, 10}, {1, 20}, {2, 30}};
    struct
    {
        const CurvePoint* points;
        int count;
        float x;
        float y;
    } cases[] = {
        {line, 2, 5, 50},   {line, 2, -3, 0},      {line, 2, 12, 100},      {line, 2, 0, 0},
        {line, 2, 10, 100}, {line, 2, NAN, 0},     {one, 1, -100, 7},       {one, 1, 5, 7},
        {one, 1, 100, 7},   {duplicate, 4, 1, 20}, {duplicate, 4, 0.5f, 5}, {duplicate, 4, 1.5f, 25},
        {nullptr, 0, 5, 0},
    };
    for (const auto& c : cases)
    {
        Curve curve(c.points, c.count);
        EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.y) << "x " << c.x << ", " << c.count << " points";
    }
    EXPECT_FLOAT_EQ(gMenuArcCurve.Evaluate(240), 344);
    EXPECT_FLOAT_EQ(gMenuArcCurve.Evaluate(62), 401);
    EXPECT_FLOAT_EQ(gMenuArcCurve.Evaluate(417), 401);
    EXPECT_FLOAT_EQ(gMenuArcCurve.Evaluate(270.5f), 346.5f);
}

TEST(CurveTest, FindSegmentBounds)
{
    // Before the first point the result is -1, inside it is the index of the segment's left point,
    // and from the last point on it is the count, here 3.
    const CurvePoint points[] = {{0, 0}, {1, 1}, {2, 2}};
    Curve curve(points, 3);
    EXPECT_EQ(curve.FindSegment(-1), -1);
    EXPECT_EQ(curve.FindSegment(0), 0);
    EXPECT_EQ(curve.FindSegment(1.5f), 1);
    EXPECT_EQ(curve.FindSegment(2), 3);
}

TEST(CurveTest, CallerPointsOutOfOrderNeverDivideByZero)
{
    // The x values step back from 2 to 1. No particular value is expected for such input, only a
    // finite one.
    const CurvePoint points[] = {{0, 0}, {2, 5}, {1, 9}, {3, 1}};
    Curve curve(points, 4);
    for (float x = -1; x < 4; x += 0.25f)
        EXPECT_TRUE(std::isfinite(curve.Evaluate(x))) << x;
}

TEST(CurveTest, LoadSections)
{
    // A failed load leaves no points, and the curve then evaluates to 0. Too many points are cut
    // to kCurveMaxPoints and still count as success. At 1000, where two points open the curve, the
    // first one's y applies.
    struct
    {
        const char* section;
        int result;
        int count;
        float x;
        float y;
    } cases[] = {
        {nullptr, 0, 2, 5, 50},
        {"Unsorted", 0, 4, 1500, 0.85f},
        {"Unsorted", 0, 4, 1000, 1},
        {"OnePoint", 0, 1, -3, 7},
        {"NoCount", -1, 0, 1, 0},
        {"Missing", -1, 0, 1, 0},
        {"TooMany", 0, kCurveMaxPoints, 1, 2},
    };
    for (const auto& c : cases)
    {
        Curve curve;
        EXPECT_EQ(curve.Load(CurveFile().c_str(), c.section), c.result) << (c.section ? c.section : "Curve");
        EXPECT_EQ(curve.Count(), c.count);
        EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.y) << (c.section ? c.section : "Curve");
    }
    EXPECT_EQ(SlTextGetFileName()[0], 0) << "a file this call loaded is unloaded again";
}

TEST(CurveTest, LoadSortsKeepingOrderOfEqualX)
{
    // The order of the two points at 1000 matters: 1500 blends 0.9 and 0.8 to 0.85, but with the
    // pair swapped it would blend 1 and 0.8 to 0.9.
    Curve curve(CurveFile().c_str(), "Unsorted");
    ASSERT_EQ(curve.Count(), 4);
    const float xs[] = {1000, 1000, 2000, 3000};
    const float ys[] = {1, 0.9f, 0.8f, 0.5f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(curve.Points()[i].x, xs[i]);
        EXPECT_FLOAT_EQ(curve.Points()[i].y, ys[i]);
    }
}

TEST(CurveTest, LoadReplacesNonNumbersAndKeepsCachedFile)
{
    // With the file already cached, Load must use it without unloading it. The test therefore
    // unloads it at the end, or later tests would find it still cached.
    ASSERT_EQ(SlTextLoad(CurveFile().c_str()), 0);
    Curve curve;
    ASSERT_EQ(curve.Load(CurveFile().c_str(), "NotANumber"), 0);
    EXPECT_FLOAT_EQ(curve.Points()[0].x, 0);
    EXPECT_FLOAT_EQ(curve.Points()[0].y, 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_STREQ(SlTextGetFileName(), CurveFile().c_str()) << "a file cached before stays cached";
    SlTextUnload();
}

TEST(CurveTest, ReloadAndFreeLeaveNoBlocks)
{
    Curve curve(CurveFile().c_str(), nullptr);
    // A failed load also drops the points loaded before it, and the curve can be filled again
    // afterwards.
    EXPECT_EQ(curve.Load(CurveFile().c_str(), "NoCount"), -1);
    EXPECT_EQ(curve.Count(), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(3), 0);
    const CurvePoint points[] = {{1, 2}};
    curve.SetPoints(points, 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(9), 2);
    curve.Free();
    EXPECT_EQ(curve.Count(), 0);
}

} // namespace
