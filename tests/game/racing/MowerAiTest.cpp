#include "MowerAi.h"
#include "LoopCourse.h"
#include "SlRand.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

using namespace racingtest;

namespace
{
class MowerAiTest : public LoopCourse
{
  protected:
    // A lane waypoint at (x, z) whose links 0 and 1 are set directly.
    Waypoint* Point(const char* name, float x, float z, Waypoint* next = nullptr)
    {
        Waypoint* w = Waypoint::FromNode(Add("Waypoint", name));
        if (!w)
            return nullptr;
        w->mPos = {x, 0, z};
        w->SetLink(0, next);
        w->SetLink(1, next);
        return w;
    }

    void Frames(const std::vector<Buggy1*>& mowers, float seconds)
    {
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i)
            LoopCourseFrame(mWorld, mowers.data(), static_cast<int>(mowers.size()));
    }
};

TEST_F(MowerAiTest, TargetSpeedFollowsSkillAndCorner)
{
    struct Case
    {
        float skill, corner, speed;
    } cases[] = {{0, 0, 26.255f}, {0, 0.5f, 26.255f - 6.57f * 0.3015f}, {0, 2, 19.685f},
                 {1, 0, 29.54f},  {1, 0.5f, 29.54f - 6.57f * 0.3015f},  {1, 2, 22.97f},
                 {-1, 0, 22.97f}, {-1, 0.5f, 22.97f - 6.57f * 0.3015f}, {-1, 2, 16.4f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Buggy1::AiTargetSpeed(c.skill, c.corner), c.speed, 1e-3f)
            << "skill " << c.skill << " corner " << c.corner;
}

TEST_F(MowerAiTest, SteeringRequestsAreShapedClampedAndCubed)
{
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    m->mSpec.mMaxSteer = 0.65f;
    const float full = 0.65f;
    struct Case
    {
        int form;
        float a, out;
    } cases[] = {
        {0, 0.0339f, 0},     {0, -0.0339f, 0},      {0, 0.034f, std::pow(0.034f / full, 3.0f)},
        {0, 0.325f, 0.125f}, {0, -0.325f, -0.125f}, {0, 2.0f, 1},
        {0, -2.0f, -1},      {1, 0.3f, 0},          {1, -0.02f, std::pow(-0.02f / full, 3.0f)},
        {1, -5.0f, -1},      {2, -0.3f, 0},         {2, 0.02f, std::pow(0.02f / full, 3.0f)},
        {2, 5.0f, 1},
    };
    for (const Case& c : cases)
    {
        m->mSteerOut = 99;
        if (c.form == 0)
            m->SetSteerOut(c.a);
        else if (c.form == 1)
            m->SetSteerLeftOnly(c.a);
        else
            m->SetSteerRightOnly(c.a);
        EXPECT_NEAR(m->mSteerOut, c.out, 1e-6f) << "form " << c.form << " a " << c.a;
    }
}

TEST_F(MowerAiTest, BearingIsSignedByTheRightAxisAndFiniteOnTheSpot)
{
    const Vec3 at = {10, 0, 10}, f = {0, 0, 1}, r = {1, 0, 0};
    float d = 0;
    EXPECT_NEAR(Buggy1::Bearing(at, f, r, {20, 5, 10}, &d), 1.5707963f, 1e-5f);
    EXPECT_NEAR(d, 10, 1e-5f);
    EXPECT_NEAR(Buggy1::Bearing(at, f, r, {0, 0, 10}, nullptr), -1.5707963f, 1e-5f);
    EXPECT_NEAR(Buggy1::Bearing(at, f, r, {10, 0, 0}, nullptr), 3.1415926f, 1e-5f);
    EXPECT_NEAR(Buggy1::Bearing(at, f, r, {11, 0, 11}, nullptr), 0.7853982f, 1e-5f);
    EXPECT_TRUE(std::isfinite(Buggy1::Bearing(at, f, r, at, &d)));
    EXPECT_GT(d, 0);
}

TEST_F(MowerAiTest, MissingStartWaypointTurnsTheDriverOffAndBrakes)
{
    BuildGround();
    Buggy1* m = StartMower(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mAiState, AI_OFF);
    EXPECT_EQ(m->mWaypoint, nullptr);
    EXPECT_NE(LogText().find("ERROR: No waypoint named WptStart has been created.  Turning off AI.\n"),
              std::string::npos);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    MowerCourse::Frames(m, 0.5f);
    EXPECT_EQ(m->mAiState, AI_OFF);
    EXPECT_EQ(m->mSteerOut, 0);
    EXPECT_EQ(m->mThrottleOut, 0);
    EXPECT_FLOAT_EQ(m->mBrakeOut, kAiBrakeFull);
    EXPECT_NEAR(m->mDrive.mControls.mBrake.GetTarget(), kAiBrakeFull, 1e-3f);
    EXPECT_EQ(m->mDrive.mControls.mThrottle.GetTarget(), 0);
    EXPECT_EQ(m->mDrive.mControls.mSteer.GetTarget(), 0);
    EXPECT_EQ(m->mDrive.mGearbox.mTarget, GEAR_NEUTRAL);
}

TEST_F(MowerAiTest, AChainThatEndsTurnsTheDriverOff)
{
    BuildGround();
    // Gate 0: a start waypoint without links fails the first advance. Gate 1: the lane ends after one
    // waypoint, so the driver has no target once it runs.
    Point("WptStart0", kCourseX, 300);
    Waypoint* last = Point("End", kCourseX + 10, 340);
    Point("WptStart1", kCourseX + 10, 300, last);
    last->SetLink(0, nullptr);
    last->SetLink(1, nullptr);
    Buggy1* a = StartMower(0);
    Buggy1* b = StartMower(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->mStartDelay = b->mStartDelay = 0.1f;
    EXPECT_EQ(a->mAiState, AI_WAIT);
    std::vector<Buggy1*> both = {a, b};
    LoopCourseGo(both.data(), 2);
    Frames(both, 1.0f);
    EXPECT_EQ(a->mAiState, AI_OFF);
    EXPECT_NE(LogText().find("ERROR: Waypoint Increment Failed!\n"), std::string::npos);
    EXPECT_EQ(b->mWaypoint, last);
    EXPECT_EQ(b->mAiState, AI_OFF);
    for (Buggy1* m : both)
    {
        EXPECT_FLOAT_EQ(m->mBrakeOut, kAiBrakeFull);
        EXPECT_EQ(m->mThrottleOut, 0);
    }
}

TEST_F(MowerAiTest, CornerSeverityEndsOnLoopsSelfLinksAndLongChains)
{
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    m->mLane = 0;
    // A closed square of 10 m sides: every turn counted once.
    Waypoint* sq[4] = {Point("S0", 0, 0), Point("S1", 0, 10), Point("S2", 10, 10), Point("S3", 10, 0)};
    for (int i = 0; i < 4; ++i)
        sq[i]->SetLink(0, sq[(i + 1) % 4]);
    EXPECT_NEAR(m->CornerSeverity(sq[0], sq[1]), 2 * 3.1415926f, 1e-4f);
    // A waypoint linked to itself, and two that coincide.
    Waypoint* self = Point("Self", 50, 50);
    self->SetLink(0, self);
    EXPECT_EQ(m->CornerSeverity(self, self), 0);
    Waypoint* c1 = Point("C1", 80, 80);
    Waypoint* c0 = Point("C0", 80, 80, c1);
    c1->SetLink(0, c0);
    float coincident = m->CornerSeverity(c0, c1);
    EXPECT_TRUE(std::isfinite(coincident));
    EXPECT_EQ(coincident, 0);
    // An open chain of 40 short links turning 0.1 rad each: cut after the depth cap.
    Waypoint* chain[40];
    float heading = 0;
    Vec3 p = {200, 0, 200};
    for (int i = 0; i < 40; ++i)
    {
        char name[16];
        snprintf(name, sizeof name, "Ch%02d", i);
        chain[i] = Point(name, p.x, p.z);
        if (i > 0)
            chain[i - 1]->SetLink(0, chain[i]);
        p = {p.x + 10 * std::sin(heading), 0, p.z + 10 * std::cos(heading)};
        heading += 0.1f;
    }
    EXPECT_NEAR(m->CornerSeverity(chain[0], chain[1]), kAiCornerMaxDepth * 0.1f, 1e-3f);
    // A long link ends the sum: the turn at b still counts, the next pair does not.
    EXPECT_NEAR(m->CornerSeverity(chain[37], chain[38]), 0.1f, 1e-4f);
}

TEST_F(MowerAiTest, LanesAcceptOnlyWaypointsAndAReacquireWithoutALinkTurnsOff)
{
    BuildGround();
    Ent* line = Add("EntNull", "Line0");
    Add("EntNull", "Line1");
    // The nearest child is not a waypoint; the waypoint child has no link 0.
    Add("EntNull", "Decoy", line);
    Waypoint* alone = Waypoint::FromNode(Add("Waypoint", "Alone", line));
    ASSERT_NE(alone, nullptr);
    alone->mPos = {kCourseX, 0, 320};
    Point("WptStart0", kCourseX, 300, alone);
    Buggy1* m = StartMower(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->NearestLaneWaypoint(0), alone);
    EXPECT_EQ(m->NearestLaneWaypoint(1), nullptr);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    m->AiReset();
    EXPECT_EQ(m->mAiState, AI_OFF);
    EXPECT_EQ(m->mWaypoint, nullptr);
    EXPECT_NE(LogText().find("ERROR: No waypoint has been found.  Turning off AI.\n"), std::string::npos);
    MowerCourse::Frames(m, 0.2f);
    EXPECT_FLOAT_EQ(m->mBrakeOut, kAiBrakeFull);
}

TEST_F(MowerAiTest, ReacquireTakesTheLaneWaypointAheadOfTheMower)
{
    BuildLoop();
    Buggy1* m = AddRacer(0);
    ASSERT_NE(m, nullptr);
    Go();
    // Just past lane 0's waypoint 5 on the way to 6: the target is 6 and the other lane's 6 beside it.
    const Vec3& w5 = mLoop.lanes[0][5]->mPos;
    const Vec3& d = mLoop.direction[5];
    m->mPos = {w5.x + 3 * d.x, 0.5f, w5.z + 3 * d.z};
    m->AiReset();
    EXPECT_EQ(m->mAiState, AI_REACQUIRE);
    EXPECT_EQ(m->mWaypoint, mLoop.lanes[0][6]);
    EXPECT_EQ(m->mOtherWaypoint, mLoop.lanes[1][6]);
    // Just before waypoint 5: it is the target, with its counterpart on the other lane.
    m->mPos = {w5.x - 3 * d.x, 0.5f, w5.z - 3 * d.z};
    m->AiReset();
    EXPECT_EQ(m->mWaypoint, mLoop.lanes[0][5]);
    EXPECT_EQ(m->mOtherWaypoint, mLoop.lanes[1][5]);
    EXPECT_EQ(m->mTargetDist, FLT_MAX);
    // A respawn and a hand-over to the computer re-acquire the lane after the go signal.
    m->mAiState = AI_OFF;
    m->SetController(-1);
    EXPECT_EQ(m->mAiState, AI_REACQUIRE);
    m->mAiState = AI_OFF;
    m->Respawn();
    EXPECT_EQ(m->mAiState, AI_REACQUIRE);
    EXPECT_EQ(m->mWaypoint, mLoop.lanes[0][5]);
    MowerCourse::Frame(m);
    EXPECT_EQ(m->mAiState, AI_FOLLOW);
}

TEST_F(MowerAiTest, FollowBrakesForACornerOnlyWhenTooFastAndTurnsAtItsWaypoint)
{
    // A at 30 m straight ahead, B 10 m on to the right (+x), then a bend of acos 0.6 at B.
    Waypoint* c = Point("C", 60, 138);
    Waypoint* b = Point("B", 6, 138, c);
    Waypoint* a = Point("A", 0, 130, b);
    const float bend = std::acos(0.6f);
    struct Case
    {
        float z, speed;
        int state;
        float brake, throttle;
    } cases[] = {
        // 30 m before A: inside (R, 2R) at 25 m/s and faster than the corner speed.
        {100, 25, AI_FOLLOW, kAiBrakeFull, 0},
        // The same place at 15 m/s: below the corner speed, second gear's throttle.
        {100, 15, AI_FOLLOW, 0, kAiSecondThrottleBase},
        // Within reach of A at 25 m/s with the next point to the right: a hard right turn, braking.
        {125, 25, AI_TURN_RIGHT, kAiBrakeFull, kAiSecondThrottleBase},
        // Within reach at 15 m/s: no hard turn.
        {125, 15, AI_FOLLOW, 0, kAiSecondThrottleBase},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "z " << k.z << " speed " << k.speed);
        Buggy1* m = AddMower(-1);
        ASSERT_NE(m, nullptr);
        m->mPos = {0, 0.5f, k.z};
        m->mAiState = AI_FOLLOW;
        m->mWaypoint = m->mOtherWaypoint = a;
        m->mLane = 0;
        m->mOtherLane = 1;
        m->mAdvance = 0;
        m->mLaneChange = 0;
        m->mSkill = 0;
        m->mSecondGearThrottle = kAiSecondThrottleBase;
        m->mDrive.mSpeed = k.speed;
        m->mDrive.mGearbox.SetGear(GEAR_SECOND);
        m->AiUpdate(1.0f / 60.0f);
        EXPECT_EQ(m->mAiState, k.state);
        EXPECT_NEAR(m->mCorner, bend, 1e-4f);
        EXPECT_FLOAT_EQ(m->mBrakeOut, k.brake);
        EXPECT_FLOAT_EQ(m->mThrottleOut, k.throttle);
        EXPECT_EQ(m->mAdvance, k.z > 120 ? 1 : 0);
        EntSend(m->mNode, EntMsg::Destroy);
        EntPurge(mRoot);
    }
}

TEST_F(MowerAiTest, SkillDriftsWithBumpsAndPlaces)
{
    BuildGround();
    PhysObject* other = mWorld->CreateObject(kPhysStatic);
    struct Case
    {
        uint32_t partner;
        float laneTimer;
        int position, prevPosition;
        float skill, laneTimerAfter;
    } cases[] = {
        // Another mower's chassis while the timer is low: more skill, the timer pushed back.
        {PHYS_CAT_CHASSIS, 1, 5, 5, 0.2f, 8.99f},
        // A reacting object: less skill.
        {PHYS_CAT_BUMP, 1, 5, 5, -0.2f, 8.99f},
        // A bump with the timer high changes nothing but the timer's run.
        {PHYS_CAT_CHASSIS, 6, 5, 5, 0, 5.99f},
        // The terrain: no skill change.
        {PHYS_CAT_TERRAIN, 1, 5, 5, 0, 0.99f},
        // The timer runs out with places gained: +0.1, then pulled a tenth back to the base skill.
        {0, 0.001f, 3, 5, 0.09f, 3.991f},
        // Places lost: only the pull (nothing to pull at the base).
        {0, 0.001f, 6, 5, 0, 3.991f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "partner " << k.partner << " timer " << k.laneTimer);
        Buggy1* m = StartMower(-1);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->mChassis, nullptr);
        m->mAggro = 0;
        m->mSkill = 0;
        m->mLaneTimer = k.laneTimer;
        m->mPosition = k.position;
        m->mPrevPosition = k.prevPosition;
        other->mCategoryBits = k.partner;
        m->mChassis->mPartner = k.partner ? other : nullptr;
        m->AiUpdate(0.01f);
        EXPECT_NEAR(m->mSkill, k.skill, 1e-5f);
        EXPECT_NEAR(m->mLaneTimer, k.laneTimerAfter, 1e-5f);
        EXPECT_EQ(m->mChassis->mPartner, nullptr);
        if (k.partner == PHYS_CAT_CHASSIS || k.partner == PHYS_CAT_BUMP)
        {
            EXPECT_FLOAT_EQ(m->mBumpTimer, kAiBumpTime);
        }
        EXPECT_FLOAT_EQ(m->mSecondGearThrottle, kAiSecondThrottleSkill * m->mSkill + kAiSecondThrottleBase);
        if (k.partner == 0 && k.position < k.prevPosition)
        {
            EXPECT_EQ(m->mPrevPosition, k.position);
        }
        EntSend(m->mNode, EntMsg::Destroy);
        EntPurge(mRoot);
    }
    delete other;
}

TEST_F(MowerAiTest, AMowerJustAheadStartsALaneChangeUnlessOneIsBeside)
{
    BuildGround();
    for (int beside = 0; beside < 2; ++beside)
    {
        SCOPED_TRACE(beside ? "mower beside" : "nobody beside");
        Buggy1* me = AddMower(-1, "Me");
        Buggy1* ahead = AddMower(-1, "Ahead");
        ASSERT_NE(me, nullptr);
        ASSERT_NE(ahead, nullptr);
        me->mAggro = 0.4f;
        me->mPos = {kCourseX, 0, 300};
        ahead->mPos = {kCourseX + 0.3f, 0, 302};
        for (Buggy1* m : {me, ahead})
            EntSend(m->mNode, EntMsg::Start);
        Buggy1* side = nullptr;
        if (beside)
        {
            side = AddMower(-1, "Side");
            side->mPos = {kCourseX + 3, 0, 303};
            EntSend(side->mNode, EntMsg::Start);
        }
        me->mLaneChange = 0;
        me->mAiState = AI_FOLLOW;
        me->AiUpdate(1.0f / 60.0f);
        EXPECT_EQ(me->mAheadMower, ahead);
        EXPECT_EQ(me->mSideMower, side);
        EXPECT_EQ(me->mSlowDown, 1);
        if (!beside)
        {
            EXPECT_EQ(me->mLaneChange, 1);
            EXPECT_FLOAT_EQ(me->mLaneBlend, 0.5f);
            EXPECT_FLOAT_EQ(me->mLaneChangeTime, 0.4f * 15 + 30);
            EXPECT_NE(LogText().find("Execute lane change.\n"), std::string::npos);
        }
        else
            EXPECT_EQ(me->mLaneChange, 0);
        for (Buggy1* m : {me, ahead, side})
            if (m)
                EntSend(m->mNode, EntMsg::Destroy);
        EntPurge(mRoot);
    }
}

TEST_F(MowerAiTest, ALinkLongerThanACornerSegmentEndsTheCornerAndALongSegmentHasNone)
{
    // a -> b -> c -> d -> e turning 0.3, 0.2 and 0.4 rad at b, c and d; every link 10 m but c -> d.
    Waypoint* e = Point("E", 0, 0);
    Waypoint* d = Point("D", 0, 0, e);
    Waypoint* c = Point("C", 0, 0, d);
    Waypoint* b = Point("B", 0, 10, c);
    Waypoint* a = Point("A", 0, 0, b);
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    auto along = [](const Vec3& from, float heading, float length) {
        return Vec3{from.x + length * std::sin(heading), 0, from.z + length * std::cos(heading)};
    };
    c->mPos = along(b->mPos, 0.3f, 10);
    struct Case
    {
        float link, severity, corner;
    } cases[] = {{10, 0.9f, 0.4f}, {21.9f, 0.9f, 0.4f}, {22.1f, 0.3f, 0}, {40, 0.3f, 0}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "link c-d " << k.link);
        d->mPos = along(c->mPos, 0.5f, k.link);
        e->mPos = along(d->mPos, 0.9f, 10);
        m->mLane = 0;
        EXPECT_NEAR(m->CornerSeverity(a, b), k.severity, 1e-4f);
        // Aiming at c, the current segment is the link c -> d.
        m->mPos = {-20, 0.5f, 0};
        m->mAiState = AI_FOLLOW;
        m->mWaypoint = m->mOtherWaypoint = c;
        m->mAdvance = 0;
        m->mLaneChange = 0;
        m->mCorner = 99;
        m->AiUpdate(1.0f / 60.0f);
        EXPECT_NEAR(m->mSegmentLength, k.link, 1e-3f);
        EXPECT_NEAR(m->mCorner, k.corner, 1e-4f);
    }
}

TEST_F(MowerAiTest, FollowBrakesOnlyInsideTheApproachWindowOrForASlowDown)
{
    // Straight ahead of the mower: target A at dist, the next point B seg beyond it (no corner).
    Waypoint* b = Point("B", 0, 0);
    Waypoint* a = Point("A", 0, 0, b);
    Buggy1* m = AddMower(-1, "Me");
    Buggy1* other = AddMower(-1, "Other");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(other, nullptr);
    struct Case
    {
        float seg, dist, speed;
        int ahead;
        float brake, throttle;
    } cases[] = {
        // At 28 m/s the reach R is 21.28 and the straight's target speed 26.255.
        {15, 15, 28, 0, 0, kAiSecondThrottleBase},
        {15, 30, 28, 0, kAiBrakeFull, 0},
        {15, 50, 28, 0, 0, kAiSecondThrottleBase},
        // At 24 m/s (window 18.24 .. 36.48) the target speed is above the speed.
        {15, 30, 24, 0, 0, kAiSecondThrottleBase},
        // A long segment ignores the window.
        {30, 30, 28, 0, 0, kAiSecondThrottleBase},
        // A slower mower 12 m ahead closing at 4 m/s: 3 s to reach it, brake 0.5, kept on a short segment
        // outside the window and full on a long one.
        {15, 50, 28, 1, 0.5f, kAiSecondThrottleBase},
        {30, 30, 28, 1, kAiBrakeFull, kAiSecondThrottleBase},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "seg " << k.seg << " dist " << k.dist << " speed " << k.speed
                                        << " ahead " << k.ahead);
        a->mPos = {0, 0, k.dist};
        b->mPos = {0, 0, k.dist + k.seg};
        other->mPos = k.ahead ? Vec3{0, 0.5f, 12} : Vec3{1000, 0.5f, 0};
        other->mDrive.mVelocity = {0, 0, k.speed - 4};
        m->mPos = {0, 0.5f, 0};
        m->mDrive.mVelocity = {0, 0, k.speed};
        m->mDrive.mSpeed = k.speed;
        m->mDrive.mGearbox.SetGear(GEAR_SECOND);
        m->mAiState = AI_FOLLOW;
        m->mWaypoint = m->mOtherWaypoint = a;
        m->mLane = 0;
        m->mOtherLane = 1;
        m->mAdvance = 0;
        m->mLaneChange = 0;
        m->mSkill = m->mAggro = 0;
        m->mLaneTimer = 10;
        m->mSecondGearThrottle = kAiSecondThrottleBase;
        m->mBrakeOut = m->mThrottleOut = 0.3f;
        m->AiUpdate(1.0f / 60.0f);
        EXPECT_EQ(m->mAiState, AI_FOLLOW);
        EXPECT_EQ(m->mAheadMower, k.ahead ? other : nullptr);
        EXPECT_NEAR(m->mBrakeOut, k.brake, 1e-5f);
        EXPECT_FLOAT_EQ(m->mThrottleOut, k.throttle);
    }
}

TEST_F(MowerAiTest, AClosingMowerAheadBrakesByTheTimeToReachItAndSteersAway)
{
    Buggy1* m = AddMower(-1, "Me");
    Buggy1* other = AddMower(-1, "Ahead");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(other, nullptr);
    m->mSpec.mMaxSteer = 0.65f;
    struct Case
    {
        float df, dr, closing;
        int reacts;
        float brake, steer;
        int laneChange;
    } cases[] = {
        // 7 m ahead closing at 1 m/s: more than 3.5 s away, no reaction.
        {7, 0.3f, 1, 0, 0.2f, 0, 0},
        // 3 s away: brake 0.5 and steer away from the side the mower is on.
        {6, 0.3f, 2, 1, 0.5f, -0.325f, 0},
        {6, -0.3f, 2, 1, 0.5f, 0.325f, 0},
        // 1 s away: braking capped.
        {4, 0.3f, 4, 1, kAiBrakeFull, -0.65f * kAiBrakeFull, 0},
        // Within 3 m even when 10 s away, and when pulling away: no braking; below 2.5 m a lane change.
        {2, 0.3f, 0.2f, 1, 0, 0, 1},
        {2.4f, -0.3f, -1, 1, 0, 0, 1},
        {2.4f, 0.3f, 0.8f, 1, 0.5f, -0.325f, 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "df " << k.df << " dr " << k.dr << " closing " << k.closing);
        m->mPos = {0, 0.5f, 0};
        m->mDrive.mVelocity = {0, 0, 10};
        m->mDrive.mSpeed = 10;
        other->mPos = {k.dr, 0.5f, k.df};
        other->mDrive.mVelocity = {0, 0, 10 - k.closing};
        m->mAiState = AI_WAIT;
        m->mSkill = 0.6f;
        m->mAggro = -0.2f;
        m->mLaneTimer = 10;
        m->mLaneChange = 0;
        m->mLaneChangeTime = 0;
        m->mBrakeOut = 0.2f;
        m->mAvoidSteer = 0;
        m->AiUpdate(1.0f / 60.0f);
        EXPECT_EQ(m->mAheadMower, other);
        EXPECT_EQ(m->mSideMower, nullptr);
        EXPECT_EQ(m->mSlowDown, k.reacts);
        EXPECT_EQ(m->mAvoiding, k.reacts);
        EXPECT_NEAR(m->mBrakeOut, k.brake, 1e-5f);
        EXPECT_NEAR(m->mAvoidSteer, k.steer, 1e-5f);
        EXPECT_EQ(m->mLaneChange, k.laneChange);
        if (k.laneChange)
        {
            EXPECT_FLOAT_EQ(m->mLaneChangeTime, 0.6f * 15 + 30);
        }
    }
}

TEST_F(MowerAiTest, AFullResetPicksTheLaneByGateAndSpreadsTheGrid)
{
    for (int gate = 0; gate < kMowerStartGates; ++gate)
        ASSERT_NE(AddStart(gate, kCourseX + gate, 300, 0), nullptr);
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    SlRandSetSeed(7);
    float blends[kMowerStartGates + 2] = {};
    for (int gate = -1; gate <= kMowerStartGates; ++gate)
    {
        SCOPED_TRACE(testing::Message() << "gate " << gate);
        const int onGrid = gate >= 0 && gate < kMowerStartGates;
        m->mGate = gate;
        m->mAggro = 0.25f * (gate % 4) - 0.5f;
        m->mSkill = 0.9f;
        m->mLaneChange = 0;
        m->mLaneChangeTime = 0;
        m->AiFullReset();
        EXPECT_EQ(m->mAiState, onGrid ? AI_WAIT : AI_OFF);
        if (gate >= 0)
        {
            EXPECT_EQ(m->mLane, gate % 2);
            EXPECT_EQ(m->mOtherLane, 1 - gate % 2);
        }
        EXPECT_FLOAT_EQ(m->mSkill, m->mAggro);
        EXPECT_FLOAT_EQ(m->mLaneTimer, onGrid ? 10 + 0.1f * gate : 10);
        EXPECT_EQ(m->mLaneChange, onGrid);
        if (!onGrid)
            continue;
        EXPECT_FLOAT_EQ(m->mLaneChangeTime, m->mAggro * 12 + 10);
        EXPECT_GE(m->mLaneBlend, 0);
        EXPECT_LT(m->mLaneBlend, 0.4f);
        blends[gate] = m->mLaneBlend;
    }
    EXPECT_NE(blends[0], blends[1]);
}

TEST_F(MowerAiTest, HardTurnsKeepTurningByTheirOwnConditionsAndFollowAfterALongSegment)
{
    Waypoint* b = Point("B", 0, 0);
    Waypoint* a = Point("A", 0, 0, b);
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    // At a standstill the reach is 8 m; prev is the distance of the frame before.
    struct Case
    {
        float x, z, prev, seg;
        int keepLeft, keepRight;
    } cases[] = {
        // Outside the reach and nearing, on bearing: both keep turning.
        {0, 20, 21, 15, 1, 1},
        // Outside but not nearing, or nearing within the reach: only the left turn keeps going.
        {0, 20, 19, 15, 1, 0},
        {0, 5, 6, 15, 1, 0},
        // Neither, or off bearing: both stop.
        {0, 5, 4, 15, 0, 0},
        {20, 2, 30, 15, 0, 0},
        {0, 5, 4, 30, 0, 0},
        {0, 20, 19, 30, 1, 0},
    };
    for (int right = 0; right < 2; ++right)
        for (const Case& k : cases)
        {
            SCOPED_TRACE(testing::Message() << (right ? "right" : "left") << " at " << k.x << ", " << k.z
                                            << " prev " << k.prev << " seg " << k.seg);
            const int keep = right ? k.keepRight : k.keepLeft;
            const int turnState = right ? AI_TURN_RIGHT : AI_TURN_LEFT;
            a->mPos = {k.x, 0, k.z};
            b->mPos = {k.x, 0, k.z + k.seg};
            m->mPos = {0, 0.5f, 0};
            m->mDrive.mSpeed = 0;
            m->mAiState = turnState;
            m->mWaypoint = m->mOtherWaypoint = a;
            m->mLane = 0;
            m->mAdvance = 0;
            m->mLaneChange = 0;
            m->mTargetDist = k.prev;
            m->AiUpdate(1.0f / 60.0f);
            EXPECT_EQ(m->mAdvance, keep ? 0 : 1);
            EXPECT_EQ(m->mAiState, keep || k.seg < 22 ? turnState : AI_FOLLOW);
        }
}

TEST_F(MowerAiTest, LoopCourseChainsZonesLanesAndGrid)
{
    BuildLoop();
    EXPECT_GT(mLoop.lapLength, 400);
    for (int i = 0; i < kLoopVertices; ++i)
    {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        TrackZone* zone = mLoop.zones[i];
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->mId, i);
        const Vec3& a = mLoop.vertex[i];
        const Vec3& b = mLoop.vertex[(i + 1) % kLoopVertices];
        const Vec3& d = mLoop.direction[i];
        const Vec3 r = {d.z, 0, -d.x};
        const Vec3 mid = {(a.x + b.x) / 2, 0, (a.z + b.z) / 2};
        const float half = std::hypot(b.x - a.x, b.z - a.z) / 2;
        // The segment with 3 m past its ends and 14 m either side lies in its zone, 16 m out does not.
        for (float along : {-half - 3, 0.0f, half + 3})
            for (float across : {-14.0f, 0.0f, 14.0f})
                EXPECT_TRUE(
                    zone->ContainsXZ(mid.x + along * d.x + across * r.x, mid.z + along * d.z + across * r.z))
                    << along << " " << across;
        EXPECT_FALSE(zone->ContainsXZ(mid.x + 16 * r.x, mid.z + 16 * r.z));
        EXPECT_FALSE(zone->ContainsXZ(mid.x - 16 * r.x, mid.z - 16 * r.z));
        EXPECT_FALSE(zone->ContainsXZ(mid.x + (half + 5) * d.x, mid.z + (half + 5) * d.z));
        for (int lane = 0; lane < 2; ++lane)
        {
            Waypoint* w = mLoop.lanes[lane][i];
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(zone->ContainsXZ(w->mPos.x, w->mPos.z));
            for (int link = 0; link < 2; ++link)
                EXPECT_EQ(w->GetLink(link), mLoop.lanes[link][(i + 1) % kLoopVertices]);
        }
    }
    for (int gate = 0; gate < kLoopGates; ++gate)
    {
        Waypoint* s = mLoop.starts[gate];
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(mLoop.zones[0]->ContainsXZ(s->mPos.x, s->mPos.z)) << gate;
        EXPECT_TRUE(mLoop.zones[kLoopVertices - 1]->ContainsXZ(s->mPos.x, s->mPos.z)) << gate;
        EXPECT_EQ(s->GetLink(gate % 2), mLoop.lanes[gate % 2][0]);
    }
}

TEST_F(MowerAiTest, SixComputerRacersLapTheLoopCourse)
{
    BuildLoop();
    SlRandSetSeed(1);
    const float aggro[] = {0.2f, -0.4f, 0.6f, 0.0f, -0.8f, 1.0f};
    for (int gate = 0; gate < 6; ++gate)
        ASSERT_NE(AddRacer(gate, aggro[gate]), nullptr);
    for (int i = 0; i < 60; ++i)
        RaceFrame();
    for (Buggy1* m : mRacers)
        EXPECT_EQ(m->mAiState, AI_WAIT) << m->mGate;
    Go();
    const float limit = 200;
    float t = 0;
    float stuck[6] = {};
    float longestStuck[6] = {};
    auto allDone = [&]
    {
        for (Buggy1* m : mRacers)
            if (m->mLaps <= 3)
                return false;
        return true;
    };
    for (; t < limit && !allDone(); t += 1.0f / 60.0f)
    {
        RaceFrame();
        for (int i = 0; i < 6; ++i)
        {
            Buggy1* m = mRacers[i];
            stuck[i] = m->mDrive.mSpeed < 1.0f ? stuck[i] + 1.0f / 60.0f : 0;
            longestStuck[i] = std::max(longestStuck[i], stuck[i]);
        }
    }
    for (int i = 0; i < 6; ++i)
    {
        Buggy1* m = mRacers[i];
        SCOPED_TRACE(testing::Message() << "gate " << m->mGate);
        EXPECT_GT(m->mLaps, 3);
        EXPECT_LE(m->mRespawns, 3);
        EXPECT_NE(m->mAiState, AI_OFF);
        EXPECT_LT(longestStuck[i], 6.0f);
        EXPECT_TRUE(BodiesFinite(m));
        EXPECT_GT(m->mBestLap, 0);
        EXPECT_EQ(m->mDrive.mRefused, 0);
    }
    EXPECT_LT(t, limit);
}
} // namespace
