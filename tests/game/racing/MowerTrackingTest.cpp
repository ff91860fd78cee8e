/*
 * Drives mowers over a looped chain of three zones and checks lap counting, timing, respawning and
 * race order. Most tests set the position directly and call the tracking methods with a chosen
 * time step, which makes the expected times exact; the stuck-timer test runs whole frames instead.
 * A mower has to get the countdown's GO event before it can respawn, and it needs a current zone
 * before a crossing can count as a lap. Tests that look at the chassis body or camera also send
 * Start first.
 */
#include "MowerCourse.h"

#include "SlController.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace racingtest;

namespace
{
class MowerTrackingTest : public MowerCourse
{
  protected:
    // A mower without bodies, racing, standing in zone i.
    Buggy1* Racer()
    {
        Buggy1* m = AddMower(-1);
        // Placing the mower is left to MoveTo. If AddMower fails, null goes back to the caller,
        // which asserts on it.
        if (m)
            EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
        return m;
    }

    // Zones follow each other along z at intervals of kZoneLength, and dz shifts the mower from
    // the centre of its zone.
    static void MoveTo(Buggy1* m, int zone, float dz = 0)
    {
        m->mPos = {kCourseX, 0, kCourseZ + zone * kZoneLength + dz};
    }

    static void Visit(Buggy1* m, int zone, float dt = 1.0f)
    {
        MoveTo(m, zone);
        // Timing runs before tracking, so the step that reaches zone 0 still belongs to the lap it
        // closes. Three visits of 10 seconds therefore give a lap of 30, not 20.
        m->LapTiming(dt);
        m->TrackZones(dt);
    }
};

TEST_F(MowerTrackingTest, LapsCountOnlyThroughTheZonesInOrder)
{
    BuildZones();
    Buggy1* m = Racer();
    ASSERT_NE(m, nullptr);
    MoveTo(m, 2);
    m->TrackZones(0.1f);
    // The first zone entered becomes current whichever it is, since there is no predecessor to
    // compare it with, and no lap is counted.
    EXPECT_EQ(m->mCurrentZone, mZones[2]);
    EXPECT_EQ(m->mZoneState, TZS_INCURRENT);
    Visit(m, 0);
    EXPECT_EQ(m->mZoneState, TZS_INNEXT);
    // The first crossing into zone 0 starts lap 1 without finishing one, so the lap time restarts
    // but no best lap is recorded.
    EXPECT_EQ(m->mLaps, 1);
    EXPECT_EQ(m->mBestLap, 0);
    EXPECT_EQ(m->mLapTime, 0);
    for (int zone : {1, 2})
        Visit(m, zone, 10.0f);
    Visit(m, 0, 10.0f);
    EXPECT_EQ(m->mLaps, 2);
    EXPECT_FLOAT_EQ(m->mLastLap, 30.0f);
    EXPECT_FLOAT_EQ(m->mBestLap, 30.0f);
    // Cutting from zone 0 straight to zone 2 and back is not a lap.
    Visit(m, 2, 1.0f);
    // Zone 2 does not follow zone 0, so zone 0 stays current while the mower is elsewhere. Coming
    // back to it only ends the off-track state.
    EXPECT_EQ(m->mZoneState, TZS_OUTOFZONE);
    EXPECT_EQ(m->mCurrentZone, mZones[0]);
    Visit(m, 0, 1.0f);
    EXPECT_EQ(m->mLaps, 2);
    EXPECT_EQ(m->mOffTrackTime, 0);
    // Backwards: zone 0 to zone 2 is not its successor, and zone 1 to zone 0 is not either.
    for (int zone : {1, 2})
        Visit(m, zone, 5.0f);
    Visit(m, 1, 5.0f);
    EXPECT_EQ(m->mZoneState, TZS_OUTOFZONE);
    EXPECT_EQ(m->mCurrentZone, mZones[2]);
    Visit(m, 0, 5.0f);
    EXPECT_EQ(m->mLaps, 3);
    // Time spent out of order still counts towards the lap: 1 + 1 for the cut and the return, then
    // 5 each for zones 1, 2, 1 and 0, which makes 22.
    EXPECT_FLOAT_EQ(m->mLastLap, 22.0f);
    EXPECT_FLOAT_EQ(m->mBestLap, 22.0f);
    for (int zone : {1, 2, 0})
        Visit(m, zone, 20.0f);
    EXPECT_EQ(m->mLaps, 4);
    EXPECT_FLOAT_EQ(m->mLastLap, 60.0f);
    EXPECT_FLOAT_EQ(m->mBestLap, 22.0f);
}

TEST_F(MowerTrackingTest, RaceTimeStopsAfterTheRaceLaps)
{
    BuildZones();
    Buggy1::Rules().numLaps = 1;
    Buggy1* m = Racer();
    ASSERT_NE(m, nullptr);
    MoveTo(m, 2);
    m->TrackZones(0);
    for (int zone : {0, 1, 2, 0, 1, 2, 0})
        Visit(m, zone, 2.0f);
    EXPECT_EQ(m->mLaps, 3);
    // The first visit to zone 0 makes lap 1 and the fourth visit makes lap 2, which ends a race of
    // one lap. Those four visits of 2 seconds give 8, while laps go on being counted up to 3.
    EXPECT_FLOAT_EQ(m->mRaceTime, 8.0f);
}

TEST_F(MowerTrackingTest, OffTrackForMoreThanSixSecondsRespawnsAtTheZoneResetPoint)
{
    BuildGround(2.0f);
    Ent* zones = BuildZones();
    ASSERT_NE(zones, nullptr);
    mZones[1]->mResetX = 3;
    mZones[1]->mResetZ = -4;
    mZones[1]->mYaw = 0.5f;
    mZones[1]->mAgl = 1;
    // The reset fields were changed after BuildZones, so the zone is started again before a
    // respawn uses them.
    mZones[1]->Start();
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    m->mPos = {kCourseX, 0, kCourseZ + kZoneLength};
    EntSend(m->mNode, EntMsg::Start);
    // Where the start puts the camera, seen from the mower.
    auto eyeFromMower = [m]()
    {
        const Vec3 d = {m->mRig.mCamera.GetEye()->x - m->mPos.x, m->mRig.mCamera.GetEye()->y - m->mPos.y,
                        m->mRig.mCamera.GetEye()->z - m->mPos.z};
        // Turns the world offset into the mower's own frame, where z runs along the heading and a
        // negative z lies behind. Only then can camera positions be compared between two different
        // headings.
        const float c = std::cos(m->mHeading), s = std::sin(m->mHeading);
        return Vec3{d.x * c - d.z * s, d.y, d.x * s + d.z * c};
    };
    const Vec3 startEye = eyeFromMower();
    EXPECT_LT(startEye.z, -1.0f) << "behind the mower";
    // Before the GO event a respawn request is ignored.
    m->Respawn();
    EXPECT_EQ(m->mRespawns, 0);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    m->TrackZones(0);
    ASSERT_EQ(m->mCurrentZone, mZones[1]);
    m->mPos = {kCourseX + 100, 0, kCourseZ};
    // Twelve steps of 0.5 reach exactly 6.0, which is not yet too long. The limit is strict, so
    // the respawn comes with the next step, at 6.5.
    for (int i = 0; i < 12; ++i)
        m->TrackZones(0.5f);
    EXPECT_EQ(m->mRespawns, 0);
    EXPECT_FLOAT_EQ(m->mOffTrackTime, 6.0f);
    m->TrackZones(0.5f);
    EXPECT_EQ(m->mRespawns, 1);
    Vec3 p = ChassisPos(m);
    // The reset point is relative to the zone centre, here 3 along x and -4 along z. The height
    // comes from the ground at 2 plus the respawn lift.
    EXPECT_NEAR(p.x, kCourseX + 3, 1e-3);
    EXPECT_NEAR(p.y, 2.0f + kMowerRespawnLift, 1e-3);
    EXPECT_NEAR(p.z, kCourseZ + kZoneLength - 4, 1e-3);
    EXPECT_NEAR(ChassisHeading(m), 0.5f, 1e-3);
    EXPECT_EQ(m->mOffTrackTime, 0);
    // The camera goes with it, behind the mower as at the start, not left inside or beside it.
    const Vec3 eye = eyeFromMower();
    EXPECT_NEAR(eye.x, startEye.x, 0.05f);
    EXPECT_NEAR(eye.y, startEye.y, 0.05f);
    EXPECT_NEAR(eye.z, startEye.z, 0.05f);

    Buggy1::Rules().ignoreZones = 1;
    m->mPos = {kCourseX + 100, 0, kCourseZ};
    // Twenty seconds off the track would be far over the limit, but with zones ignored the
    // off-track time does not even start to run.
    for (int i = 0; i < 40; ++i)
        m->TrackZones(0.5f);
    EXPECT_EQ(m->mRespawns, 1);
    EXPECT_EQ(m->mOffTrackTime, 0);
}

TEST_F(MowerTrackingTest, TwoMowersRespawningAtOneZoneStandTwoMetresApart)
{
    BuildGround();
    BuildZones();
    // Each starts in zone 1, well away from its reset point (the centre).
    Buggy1* mowers[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        Buggy1*& m = mowers[i];
        m = AddMower(-1);
        ASSERT_NE(m, nullptr);
        m->mPos = {kCourseX - 3 + 3 * i, 0, kCourseZ + kZoneLength + 8};
        EntSend(m->mNode, EntMsg::Start);
        EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
        m->TrackZones(0);
        ASSERT_EQ(m->mCurrentZone, mZones[1]);
    }
    mZones[1]->mYaw = 0.4f;
    mZones[1]->Start();
    // The mowers respawn one after another, and each has to find the spots already taken by those
    // before it. Mower i therefore ends up i steps behind the reset point.
    for (Buggy1* m : mowers)
        m->Respawn();
    // The forward direction for a heading is (sin, cos) in x and z. The queue grows against it,
    // hence the minus signs below.
    const Vec3 f = {std::sin(0.4f), 0, std::cos(0.4f)};
    for (int i = 0; i < 3; ++i)
    {
        Vec3 p = ChassisPos(mowers[i]);
        EXPECT_NEAR(p.x, kCourseX - kMowerSpotStep * i * f.x, 1e-3) << i;
        EXPECT_NEAR(p.z, kCourseZ + kZoneLength - kMowerSpotStep * i * f.z, 1e-3) << i;
        EXPECT_NEAR(p.y, kMowerRespawnLift, 1e-3) << i;
    }
}

TEST_F(MowerTrackingTest, RespawnOnASlopeIsOrthonormalAndFollowsTheGround)
{
    BuildGround(0.0f, 0.3f);
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    m->mPos = {kCourseX, 0, kCourseZ};
    EntSend(m->mNode, EntMsg::Start);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    m->Respawn();
    Mat4 r;
    m->mChassis->GetRotation(&r);
    // Each pair of rows must have a dot product of 1 with itself and 0 with another. A matrix
    // tilted to the slope without being made orthonormal again would scale or skew the body.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            float dot = r.m[i][0] * r.m[j][0] + r.m[i][1] * r.m[j][1] + r.m[i][2] * r.m[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-4) << i << j;
        }
    Vec3 up = ChassisUp(m);
    // The ground rises 0.3 per unit of x, so its normal is (-0.3, 1, 0) divided by its length of
    // about 1.044.
    float len = std::sqrt(0.3f * 0.3f + 1);
    EXPECT_NEAR(up.x, -0.3f / len, 1e-3);
    EXPECT_NEAR(up.y, 1 / len, 1e-3);
    EXPECT_NEAR(ChassisPos(m).y, 0.3f * kCourseX + kMowerRespawnLift, 1e-2);
}

TEST_F(MowerTrackingTest, FreeSpotStepsBackPastOtherMowers)
{
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    const Vec3 p = {kCourseX, 1, kCourseZ};
    const float heading = 1.5707963f;
    // Candidates lie 2 m apart behind p along the heading: -x here.
    struct Case
    {
        // The mowers add up from case to case, each one close to the next candidate spot. With all
        // three spots taken the search gives up and returns the first one, which is why {3, 0}
        // follows {2, 2}.
        int others;
        int chosen;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}};
    std::vector<Buggy1*> others;
    for (const Case& c : cases)
    {
        while ((int)others.size() < c.others)
        {
            Buggy1* o = AddMower(-1);
            ASSERT_NE(o, nullptr);
            float back = kMowerSpotStep * others.size();
            o->mPos = {p.x - back + 0.3f, 0, p.z - 0.3f};
            others.push_back(o);
        }
        Vec3 out;
        EXPECT_EQ(m->FindFreeSpot(&p, heading, &out), c.chosen) << c.others;
        EXPECT_NEAR(out.x, p.x - kMowerSpotStep * c.chosen, 1e-4) << c.others;
        EXPECT_NEAR(out.z, p.z, 1e-4) << c.others;
    }
    // The mower itself never blocks a spot, and one just outside the clearance does not either.
    m->mPos = p;
    others[0]->mPos = {p.x + 1.5f, 0, p.z};
    Vec3 out;
    EXPECT_EQ(m->FindFreeSpot(&p, heading, &out), 0);
}

TEST_F(MowerTrackingTest, ProgressKeysOrderTheRaceWithoutOverflow)
{
    // The key is (laps * 100 + zone + 2) * 1000000 minus the squared distance to the next zone.
    // Here that is 207 million minus 100, so a mower closer to its next zone ranks higher.
    EXPECT_EQ(Buggy1::ProgressKey(2, 5, 100.0f), 206999900);
    struct Case
    {
        int laps;
        int zone;
        float d2;
        // The key needs 64 bits: at 25 laps it already exceeds the largest signed 32-bit number.
        int64_t key;
    } cases[] = {
        {0, 0, 0, 2000000},
        {25, 3, 400.0f, 2505000000LL - 400},
        {1000, 0, 0, 100002000000LL},
        {1, 4, 5e9f, 106000000LL - 999999},
        {1, 4, NAN, 106000000LL - 999999},
        {1, 4, -5.0f, 106000000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Buggy1::ProgressKey(c.laps, c.zone, c.d2), c.key) << c.laps << " " << c.zone << " " << c.d2;
    // The last zones of a lap stay behind the first zone of the next, however far its next zone is.
    for (int laps = 0; laps < 30; ++laps)
        for (int zone : {97, 98, 255})
            EXPECT_LT(Buggy1::ProgressKey(laps, zone, 0), Buggy1::ProgressKey(laps + 1, 0, 1e9f)) << laps;
    EXPECT_NE(LogText().find("Track zone id 98 above 97"), std::string::npos);
}

TEST_F(MowerTrackingTest, ProgressKeyOfAMowerUsesItsNextZone)
{
    BuildZones();
    Buggy1* m = Racer();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetProgressKey(), 0);
    MoveTo(m, 0, 3);
    m->TrackZones(0);
    EXPECT_EQ(m->GetProgressKey(), Buggy1::ProgressKey(0, 0, (kZoneLength - 3) * (kZoneLength - 3)));
    // Out of the chain at zone 2: still zone 0's key, measured from where the mower is.
    MoveTo(m, 2);
    m->TrackZones(0);
    EXPECT_EQ(m->mZoneState, TZS_OUTOFZONE);
    EXPECT_EQ(m->GetProgressKey(), Buggy1::ProgressKey(0, 0, kZoneLength * kZoneLength));
    Visit(m, 1);
    Visit(m, 2);
    // From zone 2 the next zone is zone 0, two zone lengths back, and squaring that gives the
    // factor 4. The lap count is still 0 because zone 0 has not been entered again.
    EXPECT_EQ(m->GetProgressKey(), Buggy1::ProgressKey(0, 2, 4 * kZoneLength * kZoneLength));
}

TEST_F(MowerTrackingTest, ZonesOnlyFromTheChainAndForgottenWhenDestroyed)
{
    Ent* zones = BuildZones();
    // This child of the chain is not a track zone, and NextZone has to pass over it when it wraps
    // from zone 2 to zone 0.
    Ent* stray = Add("EntNull", "Stray", zones);
    ASSERT_NE(stray, nullptr);
    EntUnlink(stray);
    EntInsertChild(stray, zones);
    Buggy1* m = Racer();
    ASSERT_NE(m, nullptr);
    MoveTo(m, 2);
    m->TrackZones(0);
    ASSERT_EQ(m->mCurrentZone, mZones[2]);
    EXPECT_EQ(m->NextZone(mZones[2]), mZones[0]);
    Visit(m, 0);
    EXPECT_EQ(m->mLaps, 1);
    // Once its current zone is destroyed, the mower starts afresh: its key is 0 and the next zone
    // it enters is accepted in any order. The chain closes over the gap, so zone 2 now leads to
    // zone 1.
    EntSend(mZones[0]->mNode, EntMsg::Destroy);
    EXPECT_EQ(m->CurrentZone(), nullptr);
    EXPECT_EQ(m->GetProgressKey(), 0);
    MoveTo(m, 1);
    m->TrackZones(0);
    EXPECT_EQ(m->mCurrentZone, mZones[1]);
    EXPECT_EQ(m->NextZone(mZones[1]), mZones[2]);
    EXPECT_EQ(m->NextZone(mZones[2]), mZones[1]);
}

// A script frees the mower's current zone and another zone is made at once: it takes the freed node's
// memory (and in most builds the zone object's), and must not be taken for the mower's current zone.
TEST_F(MowerTrackingTest, AZoneMadeWhereTheCurrentOneWasIsNotTakenForIt)
{
    Ent* zones = BuildZones();
    Buggy1* m = Racer();
    ASSERT_NE(m, nullptr);
    MoveTo(m, 2);
    m->TrackZones(0);
    ASSERT_EQ(m->mCurrentZone, mZones[2]);
    Ent* node = mZones[2]->mNode;
    EntFreeNode(node);
    mZones[2] = nullptr;
    TrackZone* made = AddZone(zones, "Made", 7, kCourseX + 500, kCourseZ);
    ASSERT_NE(made, nullptr);
    // Without the same address the test would prove nothing, since a plain pointer comparison
    // would then also tell the two zones apart.
    ASSERT_EQ(made->mNode, node) << "the new zone takes the freed node's address";
    EXPECT_EQ(m->CurrentZone(), nullptr);
    EXPECT_EQ(m->mZoneState, TZS_NOCURRENT);
}

TEST_F(MowerTrackingTest, StuckTimersRespawnFlippedPushingAndReversingMowers)
{
    BuildGround();
    BuildZones();
    struct Case
    {
        const char* what;
        float seconds;
    } cases[] = {{"flipped", kMowerStuckFlippedTime},
                 {"pushing", kMowerStuckPushingTime},
                 {"reversing", kMowerStuckReversingTime}};
    for (const Case& c : cases)
    {
        Buggy1* m = AddMower(-1);
        ASSERT_NE(m, nullptr);
        m->mPos = {kCourseX, 0, kCourseZ + kZoneLength};
        EntSend(m->mNode, EntMsg::Start);
        EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
        // The start delay is far longer than the case runs, so it cannot expire in the middle of
        // it.
        m->mStartDelay = 1e9f;
        const std::string what = c.what;
        // The pedals of a player's mower in neutral: a computer driver would set the controls itself.
        SlController* pad = SlControllerGet(0);
        SlControllerClear(pad);
        if (what != "flipped")
        {
            m->SetController(0);
            m->mDrive.mAutomatic = 0;
            m->mDrive.mEngineRunning = 1;
        }
        Frames(m, 1.0f);
        if (what == "flipped")
        {
            // The diagonal (1, -1, -1) is a half turn about x. Two signs change, so it remains a
            // proper rotation and not a mirror image, with the up axis pointing down.
            Mat4 flip;
            memset(&flip, 0, sizeof flip);
            flip.m[0][0] = flip.m[3][3] = 1;
            flip.m[1][1] = flip.m[2][2] = -1;
            // The mower is put 2 to the side, so that the later check on x shows it really went
            // back to the reset point.
            Vec3 at = {kCourseX + 2, 1.5f, kCourseZ + kZoneLength};
            m->mPhysGroup.Place(&flip, &at);
        }
        int frames = 0;
        // The limit of 720 frames, or 12 seconds, turns a timer that never fires into a failed
        // check rather than an endless loop.
        while (m->mRespawns == 0 && frames < 60 * 12)
        {
            if (what == "pushing")
            {
                // Trigger and contact flag are set again before each frame, so the stuck condition
                // holds without a gap whatever the frame does to them.
                pad->rightTrigger = 1;
                m->mChassis->mTouched = 1;
            }
            if (what == "reversing")
                pad->leftTrigger = 1;
            Frame(m);
            ++frames;
        }
        EXPECT_EQ(m->mRespawns, 1) << c.what;
        EXPECT_GE(frames / 60.0f, c.seconds) << c.what;
        EXPECT_LE(frames / 60.0f, c.seconds + 0.5f) << c.what;
        EXPECT_GT(ChassisUp(m).y, 0.99f) << c.what;
        EXPECT_NEAR(ChassisPos(m).x, kCourseX, 0.5f) << c.what;
        EXPECT_EQ(mBadForceSteps, 0) << c.what;
        // The pad is shared between the cases and must not carry a pressed trigger into the next
        // one. The old mower is purged as well, or it would still occupy the respawn spot.
        SlControllerClear(pad);
        EntSend(m->mNode, EntMsg::Destroy);
        EntPurge(mRoot);
    }
}
} // namespace
