/*
 * Checks the strength and direction of a force field at a point. The distance from the centre sets
 * the magnitude: full force inside the inner radius, a ramp from zero back up to full between the
 * radii, and nothing beyond the outer one. The direction is either away from the centre or the
 * field's own.
 */
#include "EntQuery.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
ForceField Field(int shape, int radial, float rMin, float rMax)
{
    ForceField f = {};
    f.shape = shape;
    f.radial = radial;
    f.centre = {10, 5, 10};
    f.radiusMin = rMin;
    f.radiusMax = rMax;
    f.force = 8.0f;
    // Length 2 on purpose: the direction must be normalised, or the force would come out twice as
    // strong.
    f.direction = {0, 2, 0};
    return f;
}
} // namespace

TEST(ForceFieldAt, MagnitudeFollowsTheRamp)
{
    struct Case
    {
        const char* what;
        int shape;
        float rMin;
        float rMax;
        Vec3 point;
        float magnitude;
    };
    // With radii 2 and 6 and force 8, the ramp is 8 * (distance - 2) / 4. Distance 2.01 gives
    // 0.02, 4 gives 4 and 6 gives 8. Equal radii leave no ramp to divide by, so the force is full
    // up to the radius and zero past it.
    const Case cases[] = {
        {"just inside radiusMin", FORCE_FIELD_SPHERE, 2, 6, {11.99f, 5, 10}, 8.0f},
        {"just outside radiusMin", FORCE_FIELD_SPHERE, 2, 6, {12.01f, 5, 10}, 0.02f},
        {"half way", FORCE_FIELD_SPHERE, 2, 6, {14, 5, 10}, 4.0f},
        {"at radiusMax", FORCE_FIELD_SPHERE, 2, 6, {16, 5, 10}, 8.0f},
        {"beyond radiusMax", FORCE_FIELD_SPHERE, 2, 6, {16.01f, 5, 10}, 0.0f},
        {"at the centre", FORCE_FIELD_SPHERE, 2, 6, {10, 5, 10}, 8.0f},
        {"equal radii at the radius", FORCE_FIELD_SPHERE, 3, 3, {13, 5, 10}, 8.0f},
        {"equal radii beyond", FORCE_FIELD_SPHERE, 3, 3, {13.5f, 5, 10}, 0.0f},
        {"radiusMin above radiusMax", FORCE_FIELD_SPHERE, 5, 3, {12, 5, 10}, 8.0f},
        {"sphere counts y", FORCE_FIELD_SPHERE, 2, 6, {10, 105, 10}, 0.0f},
        {"cylinder ignores y", FORCE_FIELD_CYLINDER, 2, 6, {14, 105, 10}, 4.0f},
    };
    for (const Case& c : cases)
    {
        ForceField f = Field(c.shape, 0, c.rMin, c.rMax);
        float magnitude = -1.0f;
        // The result is 1 even beyond the outer radius, so only the magnitude tells whether the
        // point is affected. The force vector may be left out.
        EXPECT_EQ(ForceFieldAt(&f, &c.point, &magnitude, nullptr), 1) << c.what;
        EXPECT_NEAR(magnitude, c.magnitude, 1e-3f) << c.what;
    }
}

TEST(ForceFieldAt, ForceVectorHasTheMagnitudeAsLength)
{
    ForceField radial = Field(FORCE_FIELD_CYLINDER, 1, 2, 6);
    // Offsets of 3 and 4 give distance 5 and magnitude 8 * 3 / 4 = 6, split 0.6 and 0.8. The
    // height difference of 45 counts for nothing in a cylinder.
    Vec3 point = {13, 50, 14};
    float magnitude = 0.0f;
    Vec3 force;
    ASSERT_EQ(ForceFieldAt(&radial, &point, &magnitude, &force), 1);
    EXPECT_NEAR(magnitude, 6.0f, 1e-4f);
    EXPECT_NEAR(force.x, 6.0f * 0.6f, 1e-4f);
    EXPECT_NEAR(force.y, 0.0f, 1e-6f);
    EXPECT_NEAR(force.z, 6.0f * 0.8f, 1e-4f);

    ForceField along = Field(FORCE_FIELD_SPHERE, 0, 2, 6);
    Vec3 inside = {10, 5, 11};
    ASSERT_EQ(ForceFieldAt(&along, &inside, &magnitude, &force), 1);
    EXPECT_NEAR(force.x, 0.0f, 1e-6f);
    EXPECT_NEAR(force.y, 8.0f, 1e-4f);
    EXPECT_NEAR(force.z, 0.0f, 1e-6f);
}

TEST(ForceFieldAt, DegenerateCasesGiveNumbers)
{
    // At the centre there is no outward direction, so the vector is zero although the magnitude is
    // the full 8.
    ForceField radial = Field(FORCE_FIELD_SPHERE, 1, 0, 0);
    Vec3 centre = radial.centre;
    float magnitude = -1.0f;
    Vec3 force = {1, 1, 1};
    ASSERT_EQ(ForceFieldAt(&radial, &centre, &magnitude, &force), 1);
    EXPECT_EQ(magnitude, 8.0f);
    EXPECT_EQ(force.x, 0.0f);
    EXPECT_EQ(force.y, 0.0f);
    EXPECT_EQ(force.z, 0.0f);

    // A shape the function does not handle returns 0 and still sets the magnitude to 0.
    ForceField odd = Field(2, 1, 2, 6);
    EXPECT_EQ(ForceFieldAt(&odd, &centre, &magnitude, &force), 0);
    EXPECT_EQ(magnitude, 0.0f);
    EXPECT_FALSE(std::isnan(force.x));
    EXPECT_EQ(ForceFieldAt(nullptr, &centre, &magnitude, nullptr), 0);
}
