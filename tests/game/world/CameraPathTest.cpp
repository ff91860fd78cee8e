// Camera flights: the key path read from a track section in time order, the developer probe's
// acceleration and braking, the waypoint camera's timing along a chain, open chains and unknown names,
// a waypoint deleted under a flying camera, and the travel time worked out from the curve.
#include "CameraTrack.h"
#include "CameraWaypoint.h"

#include "Camera.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "GameFunction.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Cameras and tracks hang under mRoot and waypoints under mChain, which is itself a child of
// mRoot, so freeing mRoot in TearDown releases them all. That has to happen before the class list
// is destroyed.
class CameraPathTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(CameraTrack::Register(nullptr), 0);
        ASSERT_EQ(CameraWaypoint::Register(nullptr), 0);
        ASSERT_EQ(WaypointCamera::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        mChain = EntCreate("EntNull", mRoot, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }
    // Builds a one-section text in memory and creates an entity that reads its properties from it.
    // The entity gets the section's name before LoadProperties, and the text stays loaded until
    // that call returns. Start is left to the caller.
    template <class T> T* Load(const char* className, Ent* parent, const char* name, const std::string& keys)
    {
        std::string text = std::string("[") + name + "]\nname=" + name + "\n" + keys;
        SlTextLoadBuffer("path.ini", text.data(), (int)text.size());
        Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
        T* t = static_cast<T*>(e->object);
        t->SetName(name);
        t->LoadProperties(nullptr, nullptr);
        SlTextUnload();
        return t;
    }
    // Waypoints W0.. along x every 50 units at height 10, each looking along +z; closed when asked.
    void Chain(int count, int closed, float transTime)
    {
        for (int i = 0; i < count; ++i)
        {
            char name[16], keys[256];
            snprintf(name, sizeof name, "W%i", i);
            // A closed chain wraps round: with four waypoints W3's next is (3 + 1) % 4 = 0 and
            // W0's previous is (0 + 3) % 4 = 3. In an open chain of three, W2's next becomes
            // "none3" and W0's previous "none-1", names that no waypoint has.
            int next = closed ? (i + 1) % count : i + 1;
            int prev = closed ? (i + count - 1) % count : i - 1;
            snprintf(keys, sizeof keys,
                     "x=%g\ny=10\nz=100\nfov=%g\ntargetDist=20\ntransTime=%g\nnext=%s%i\nprev=%s%i\n",
                     50.0 * i, 0.5 + 0.5 * i, transTime, next < count ? "W" : "none", next,
                     prev >= 0 ? "W" : "none", prev);
            mWaypoints[i] = Load<CameraWaypoint>("CameraWaypoint", mChain, name, keys);
        }
        // Started in a second pass, when every waypoint is loaded, because a waypoint may name one
        // that is made after it.
        for (int i = 0; i < count; ++i)
            mWaypoints[i]->Start();
    }
    // Call this after Chain when init names one of its waypoints, since the camera is started
    // here.
    WaypointCamera* Flyer(const char* init)
    {
        std::string keys = std::string("initWaypoint=") + init + "\n";
        WaypointCamera* c = Load<WaypointCamera>("WaypointCamera", mRoot, "Flyer", keys);
        c->Start();
        return c;
    }
    Ent* mRoot = nullptr;
    Ent* mChain = nullptr;
    CameraWaypoint* mWaypoints[8] = {};
};

TEST_F(CameraPathTest, KeysComeOutInTimeOrderAndTheCameraFindsThePath)
{
    // The keys are given at times 2, 0 and 1, so reading them in file order would fail the checks
    // below.
    CameraTrack* t = Load<CameraTrack>("CameraTrack", mRoot, "Intro",
                                       "numKeys=3\nmode=1\n"
                                       "key000.time=2\nkey000.pos.x=20\n"
                                       "key001.time=0\nkey001.pos.x=0\n"
                                       "key002.time=1\nkey002.pos.x=10\nkey002.pos.y=5\n");
    ASSERT_NE(t->Path(), nullptr);
    EXPECT_EQ(t->Path()->mMode, kKeyPathSpline);
    float times[3] = {-1, -1, -1};
    int n = 0;
    // The bound on n keeps a list that is too long or circular from writing past the array.
    for (PathKey* k = t->Path()->mHead; k && n < 3; k = k->next)
        times[n++] = k->time;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(times[0], 0.0f);
    EXPECT_EQ(times[1], 1.0f);
    EXPECT_EQ(times[2], 2.0f);
    // The second key in time order is key002, so its position has moved along with its time.
    EXPECT_EQ(t->Path()->mHead->next->position.y, 5.0f);
    EXPECT_EQ(CameraTrack::FindPath(t->mNode), t->Path());
    EXPECT_EQ(CameraTrack::FindPath(mChain), nullptr) << "only a camera track has a path";

    // The count from the file is cut to the limit, so a huge value cannot decide how many keys are
    // handled.
    CameraTrack* big = Load<CameraTrack>("CameraTrack", mRoot, "Huge", "numKeys=100000\n");
    EXPECT_EQ(big->mNumKeys, kCameraTrackMaxKeys);
}

TEST_F(CameraPathTest, TheProbeReachesItsTopSpeedAndBrakesAtFourTimesItsAcceleration)
{
    struct Case
    {
        float seconds;
        float v;
    };
    float v = 0;
    // 1/64 is exact in binary, and so is the gain of 80 / 64 = 1.25 per frame, so the steps add up
    // without rounding error.
    const float dt = 1.0f / 64.0f;
    int frame = 0;
    // The seconds are totals, since frame and v carry over from case to case: 80 a second gives 80
    // after 1 s and reaches the top speed of 500 after 6.25 s, where it stays.
    const Case held[] = {{1.0f, 80.0f}, {6.25f, 500.0f}, {10.0f, 500.0f}};
    for (const Case& c : held)
    {
        for (; frame < (int)(c.seconds * 64); ++frame)
            v = CameraTrack::StepVelocity(v, 1, dt, 80.0f, 500.0f);
        EXPECT_NEAR(v, c.v, 0.01f) << "held for " << c.seconds << " s";
    }
    int brakeFrames = 0;
    // The loop waits for exactly zero, so braking must stop there and not swing past it; the frame
    // limit ends the test if it does.
    while (v != 0.0f && brakeFrames < 1000)
    {
        v = CameraTrack::StepVelocity(v, 0, dt, 80.0f, 500.0f);
        ++brakeFrames;
    }
    // Braking takes off 4 * 80 = 320 a second, and 500 / 320 = 1.5625 s, which is 100 frames.
    EXPECT_NEAR(brakeFrames * dt, 1.5625f, dt);

    // The entity: forward through the movement functions, the pitch held at 85 degrees.
    CameraTrack* t = Load<CameraTrack>("CameraTrack", mRoot, "Probe", "accel=80\nmaxVel=500\n");
    t->Start();
    SlInputEvent forward = {GFN_THRT_UP, 0, 0, 0};
    EXPECT_EQ(t->OnInput(&forward), 1);
    // A movement of 1000 is large enough to run into the pitch limit, so the update below flies at
    // that limit.
    SlInputEvent mouse = {18, 0, 1000, 0};
    t->OnInput(&mouse);
    t->Update(0.5f, 0);
    EXPECT_FLOAT_EQ(t->GetPitch(), kCameraTrackPitchLimit);
    EXPECT_GT(t->mPos.z, 0.0f);
    EXPECT_LT(t->mPos.y, 0.0f) << "pitched down, forward goes down";
    // The release of a movement function is its press code plus one.
    SlInputEvent release = {GFN_THRT_UP + 1, 0, 0, 0};
    t->OnInput(&release);
    EXPECT_EQ(t->mMoves[CAMERA_TRACK_FORWARD], 0);
}

TEST_F(CameraPathTest, TheWaypointCameraIsHalfwayAlongItsSegmentAtHalfItsTravelTime)
{
    Chain(4, 1, 2.0f);
    WaypointCamera* c = Flyer("W1");
    // An update of no time puts the camera on its first waypoint without moving it along the
    // segment.
    c->Update(0.0f, 0);
    ASSERT_EQ(c->Current(), mWaypoints[1]);
    // One second of W1's two-second segment gives a fraction of 0.5. W1 is at x 50 and W2 at x
    // 100, so the eye is at 75, and the target 20 ahead of z 100 is at 120.
    c->Update(1.0f, 0);
    EXPECT_FLOAT_EQ(c->mFraction, 0.5f);
    EXPECT_FLOAT_EQ(c->mFov, 1.25f) << "halfway between 1.0 and 1.5";
    EXPECT_NEAR(c->mEye.x, 75.0f, 1e-3f) << "evenly spaced points: halfway along the curve";
    EXPECT_NEAR(c->mLookAt.z, 120.0f, 1e-3f);
    View view = {};
    ASSERT_EQ(c->GetView(&view), 1);
    EXPECT_EQ(view.position.x, c->mEye.x);

    // A closed chain of four 2 s segments comes round again after 8 s.
    for (int frame = 0; frame < 8 * 4; ++frame)
        c->Update(0.25f, 0);
    EXPECT_EQ(c->Current(), mWaypoints[1]);
    EXPECT_NEAR(c->mFraction, 0.5f, 1e-4f);

    // The paused second must not count: after Resume, half a second of a two-second segment adds
    // 0.25 to the fraction.
    c->Pause();
    c->Update(1.0f, 0);
    EXPECT_NEAR(c->mFraction, 0.5f, 1e-4f) << "paused";
    c->Resume();
    c->Update(0.5f, 0);
    EXPECT_NEAR(c->mFraction, 0.75f, 1e-4f);
}

TEST_F(CameraPathTest, OpenChainsHoldAtTheirEndsAndUnknownNamesStopTheCamera)
{
    Chain(3, 0, 1.0f);
    WaypointCamera* c = Flyer("W0");
    // Ten seconds in all, far more than the two segments of one second each, so the camera has
    // long reached the end.
    for (int frame = 0; frame < 40; ++frame)
        c->Update(0.25f, 0);
    EXPECT_EQ(c->Current(), mWaypoints[2]);
    EXPECT_NEAR(c->mEye.x, 100.0f, 1e-3f) << "held at the last waypoint";

    c->SetWaypoint("Nowhere");
    EXPECT_EQ(c->mRunning, 0);
    EXPECT_EQ(c->Current(), nullptr);
    // An update with no current waypoint must do nothing.
    c->Update(1.0f, 0);

    // "Flyer" is the camera's own name, so the lookup has an entity to find, but one of the wrong
    // class.
    c->SetWaypoint("Flyer");
    EXPECT_EQ(c->mRunning, 0) << "a name of another class is no waypoint";

    WaypointCamera* lost = Flyer("!");
    lost->Update(1.0f, 0);
    EXPECT_EQ(lost->mRunning, 0);
}

TEST_F(CameraPathTest, AWaypointDeletedUnderTheCameraIsNeverUsedAgain)
{
    Chain(4, 1, 1.0f);
    WaypointCamera* c = Flyer("W0");
    // The camera is halfway from W0 to W1 when W1 is freed, so the segment it is flying loses its
    // end.
    c->Update(0.5f, 0);
    EntFreeNode(mWaypoints[1]->mNode);
    // The object went with its node, so the fixture's pointer is cleared as well.
    mWaypoints[1] = nullptr;
    for (int frame = 0; frame < 20; ++frame)
        c->Update(0.25f, 0);
    EXPECT_EQ(c->Current(), mWaypoints[0]) << "W0's next is gone: the camera holds at W0";
    EXPECT_NEAR(c->mEye.x, 0.0f, 1e-3f);
}

TEST_F(CameraPathTest, TheTravelTimeComesFromTheCurveLengthAtTheSpeed)
{
    Chain(4, 0, 1.0f);
    mWaypoints[1]->mSpeed = 10.0f;
    EXPECT_EQ(mWaypoints[1]->CalculateTransTime(), 1);
    EXPECT_NEAR(mWaypoints[1]->mTransTime, 5.0f, 0.01f) << "a straight 50 units at 10 a second";
    // A speed of zero gives no travel time to work out: the call answers 0 and the loaded time of
    // 1 s stays.
    mWaypoints[0]->mSpeed = 0.0f;
    EXPECT_EQ(mWaypoints[0]->CalculateTransTime(), 0);
    EXPECT_EQ(mWaypoints[0]->mTransTime, 1.0f);
    mWaypoints[3]->mSpeed = 10.0f;
    EXPECT_EQ(mWaypoints[3]->CalculateTransTime(), 0) << "the open end has no segment";

    View view = {};
    // GetView also works out the waypoint's target, 20 ahead of z 100.
    EXPECT_EQ(mWaypoints[2]->GetView(&view), 1);
    EXPECT_EQ(view.perspective, 1);
    EXPECT_NEAR(mWaypoints[2]->mTarget.z, 120.0f, 1e-4f);
}
} // namespace
