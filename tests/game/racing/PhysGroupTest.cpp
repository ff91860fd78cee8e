/*
 * Checks how a group links its members into a list and moves them as one rigid set. Add records
 * each object's current position as its rest position, and Place and Translate work from that, not
 * from where the member is now, so repeated calls do not add up. The objects have no category or
 * collide bits and the world is not stepped, so only the group's own calls move them.
 */
#include "PhysGroup.h"
#include "PhysObject.h"
#include "RacingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PhysGroupTest : public racingtest::WorldTest
{
};

void ExpectAt(PhysObject* o, Vec3 want)
{
    Vec3 p;
    o->GetPosition(&p);
    EXPECT_NEAR(want.x, p.x, 1e-4f);
    EXPECT_NEAR(want.y, p.y, 1e-4f);
    EXPECT_NEAR(want.z, p.z, 1e-4f);
}

// The walk stops at 100, so a list that loops back on itself fails the count and does not hang the
// test.
int Members(const PhysGroup& group)
{
    int n = 0;
    for (PhysObject* o = group.mHead; o && n < 100; o = o->mNext)
        ++n;
    return n;
}

Mat4 TurnY(float angle)
{
    Mat4 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    return *Mat4RotateY(&m, angle);
}

TEST_F(PhysGroupTest, PlaceAndTranslateMoveMembersFromTheirRestPositions)
{
    PhysObject* chassis = Sphere(0.5f, 1, {0, 0, 0}, 0, 0);
    PhysObject* wheel = Sphere(0.5f, 1, {1, 0, 0}, 0, 0);
    PhysObject* rider = Sphere(0.5f, 1, {0, 2, 0}, 0, 0);
    PhysGroup group;
    ASSERT_EQ(0, group.Add(chassis));
    ASSERT_EQ(0, group.Add(wheel));
    ASSERT_EQ(0, group.Add(rider));
    // Add links at the front, so the newest member is the head.
    EXPECT_EQ(rider, group.mHead);

    Mat4 identity = TurnY(0);
    Vec3 at = {10, 0, 5};
    group.Place(&identity, &at);
    ExpectAt(chassis, {10, 0, 5});
    // The offset plus the rest position: (10, 0, 5) + (1, 0, 0).
    ExpectAt(wheel, {11, 0, 5});
    ExpectAt(rider, {10, 2, 5});

    Mat4 turned = TurnY(1.5707963f);
    group.Place(&turned, &at);
    // The expected offset comes from the same matrix, so the test assumes nothing about the
    // direction of the turn. The rider's rest position lies on the y axis, so turning leaves it at
    // (10, 2, 5).
    Vec3 rest = {1, 0, 0}, offset;
    Mat4TransformVector(&rest, &turned, &offset);
    ExpectAt(wheel, {10 + offset.x, offset.y, 5 + offset.z});
    ExpectAt(rider, {10, 2, 5});
    Mat4 rot;
    wheel->GetRotation(&rot);
    EXPECT_NEAR(turned.m[0][2], rot.m[0][2], 1e-6f);

    Vec3 up = {0, 1, 0};
    group.Translate(&up);
    // Rest position (1, 0, 0) plus (0, 1, 0). The earlier Place to (10, 0, 5) leaves no trace in
    // the position.
    ExpectAt(wheel, {1, 1, 0});
    ExpectAt(rider, {0, 3, 0});
    wheel->GetRotation(&rot);
    EXPECT_NEAR(turned.m[0][2], rot.m[0][2], 1e-6f) << "translation keeps the rotation";
}

TEST_F(PhysGroupTest, ZeroVelocitiesStopsEveryMember)
{
    PhysObject* a = Sphere(0.5f, 1, {0, 0, 0}, 0, 0);
    PhysObject* b = Sphere(0.5f, 1, {3, 0, 0}, 0, 0);
    PhysGroup group;
    group.Add(a);
    group.Add(b);
    // One member gets linear and the other angular speed, so both kinds must be cleared and along
    // the whole list.
    a->SetLinearVelXYZ(1, 2, 3);
    b->SetAngularVelXYZ(4, 5, 6);
    group.ZeroVelocities();
    EXPECT_EQ(0.0f, a->GetSpeed());
    EXPECT_EQ(0.0f, b->GetAngularSpeed());
}

TEST_F(PhysGroupTest, AnObjectBelongsToOneGroupAtATime)
{
    PhysObject* a = Sphere(0.5f, 1, {0, 0, 0}, 0, 0);
    PhysObject* tail = Sphere(0.5f, 1, {3, 0, 0}, 0, 0);
    PhysGroup group, other;
    // Added first, so it ends up last with a null mNext. Membership therefore has to be read from
    // mGroup; going by mNext would let this object join twice.
    ASSERT_EQ(0, group.Add(tail));
    ASSERT_EQ(0, group.Add(a));
    // The tail has no next member, yet it is taken.
    EXPECT_EQ(-1, group.Add(tail));
    EXPECT_EQ(-1, other.Add(tail));
    EXPECT_EQ(-1, other.Add(a));
    EXPECT_EQ(-1, group.Add(nullptr));
    // Refused calls must leave both lists as they were.
    EXPECT_EQ(2, Members(group));
    EXPECT_EQ(0, Members(other));

    group.UnlinkAll();
    EXPECT_EQ(nullptr, group.mHead);
    // Each member's links are cleared too, not just the head, or the object could not join another
    // group.
    EXPECT_EQ(nullptr, a->mNext);
    EXPECT_EQ(nullptr, a->mGroup);
    EXPECT_EQ(nullptr, tail->mGroup);
    EXPECT_EQ(0, other.Add(tail));
    EXPECT_EQ(&other, tail->mGroup);
}

TEST_F(PhysGroupTest, TheRestPositionIsTakenWhenJoining)
{
    PhysObject* a = Sphere(0.5f, 1, {4, 5, 6}, 0, 0);
    PhysGroup group;
    group.Add(a);
    EXPECT_EQ(4.0f, a->mRestPos.x);
    EXPECT_EQ(6.0f, a->mRestPos.z);
    // Moved after joining, so a Translate by zero must bring it back to (4, 5, 6).
    a->SetPositionXYZ(0, 0, 0);
    Vec3 none = {0, 0, 0};
    group.Translate(&none);
    ExpectAt(a, {4, 5, 6});
}
} // namespace
