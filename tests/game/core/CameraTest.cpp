// The camera's modes and the mower rig, driven by a scripted target entity.
#include "Camera.h"
#include "CameraRig.h"
#include "Ent.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "I3dMath.h"
#include "KeyPath.h"
#include "Mat4.h"
#include "Obj3Base.h"
#include "SlRand.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// One simulated frame. The camera takes milliseconds and the rig takes seconds, hence the factor
// 0.001 in the rig tests.
constexpr uint32_t kFrameMs = 16;

// A target with a scripted pose: answers its position, orientation and world matrix, records SetVisible.
class CamTarget : public EntClassOf<CamTarget, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "CamTarget";

    Vec3 mAt = {0, 0, 0};
    float mHeading = 0;
    // Keeps every argument in order, so a test can check how often visibility was set as well as
    // the value.
    std::vector<int> mShown;

    void GetPos(Vec3* pos) override { *pos = mAt; }
    // Writes a rotation about the y axis by mHeading, starting from identity, and returns 1 to say
    // that it has an answer.
    int GetOrientation(void* p) override
    {
        Mat4* m = static_cast<Mat4*>(p);
        Mat4InitIdentity(m);
        Mat4RotateY(m, mHeading);
        return 1;
    }
    int GetWorldMatrix(Mat4* m) override
    {
        // Must come before the translation is written, because it resets the whole matrix to
        // identity.
        GetOrientation(m);
        m->m[3][0] = mAt.x;
        m->m[3][1] = mAt.y;
        m->m[3][2] = mAt.z;
        return 1;
    }
    int SetVisible(int visible) override
    {
        mShown.push_back(visible);
        return 1;
    }
};

// Walks the sixteen elements as one run of floats. isfinite rejects infinities as well as NaN.
int Finite(const Mat4& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite((&m.m[0][0])[i]))
            return 0;
    return 1;
}

// The eye of a view matrix: the translation of its rigid inverse.
Vec3 EyeOf(const Mat4& view)
{
    // A view matrix takes world space to eye space, so its inverse holds the eye's world position
    // in the translation row. The rigid inverse is enough because a view only rotates and moves.
    Mat4 inv;
    Mat4InverseRigid(&view, &inv);
    return {inv.m[3][0], inv.m[3][1], inv.m[3][2]};
}

class CameraTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fixed seed makes the random parts of the camera repeat from run to run.
        SlRandSetSeed(1234);
        // The order matters: the list must exist before a class is registered in it, and the class
        // must be registered before EntCreate can find it by name.
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(CamTarget::Register(nullptr), 0);
        mNode = EntCreate("CamTarget", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mNode, nullptr);
        mTarget = static_cast<CamTarget*>(static_cast<Obj3Base*>(mNode->object));
    }
    void TearDown() override
    {
        EntFreeNode(mNode);
        EntClassListDestroy();
    }

    Ent* mNode = nullptr;
    CamTarget* mTarget = nullptr;
};

TEST_F(CameraTest, ANewCameraEntersTheCockpitAndHidesItsTarget)
{
    Camera camera;
    EXPECT_EQ(camera.GetMode(), kCameraModeNone);
    camera.SetTargetEnt(mNode);
    mTarget->mAt = {1, 2, 3};
    camera.Update(kFrameMs);
    EXPECT_EQ(camera.GetMode(), CMX_COCKPIT);
    EXPECT_STREQ(camera.GetViewName(), "Cockpit View");
    // Exactly one call with 0: the target is hidden once when the cockpit is entered.
    ASSERT_EQ(mTarget->mShown.size(), 1u);
    EXPECT_EQ(mTarget->mShown[0], 0);
    Vec3 eye = EyeOf(camera.mView);
    EXPECT_NEAR(eye.x, 1, 1e-4);
    EXPECT_NEAR(eye.y, 2, 1e-4);
    EXPECT_NEAR(eye.z, 3, 1e-4);
}

TEST_F(CameraTest, LeavingFlybySetsTheRepositionFlagSoReturningRepositionsAtOnce)
{
    Camera camera;
    camera.SetTargetEnt(mNode);
    camera.SetRequestedMode(CMX_FLYBYENTITY);
    camera.Update(kFrameMs);
    // Entering the mode has already placed the eye, so the flag is down. The target is at the
    // origin, so the length of the eye vector is its distance from the target: sqrt(200 * 200 + 50
    // * 50), about 206.2.
    EXPECT_EQ(camera.mFlybyReposition, 0);
    // A mower answers no camera offset: its forward axis stands in, and the eye is 200 ahead and 50 aside.
    EXPECT_NEAR(Vec3Length(camera.GetEye()), std::sqrt(200.0f * 200 + 50 * 50), 0.1f);
    EXPECT_TRUE(Finite(camera.mView));
    camera.SetRequestedMode(kCameraModeStatic);
    camera.Update(kFrameMs);
    EXPECT_EQ(camera.mFlybyReposition, 1);
}

TEST_F(CameraTest, ModesWithoutTheirEntityKeepTheLastView)
{
    const int modes[] = {CMX_COCKPIT,           CMX_THIRDPERSON, CMX_FLYBYENTITY,        CMX_TRACKENTITY,
                         kCameraModeFlybyAlong, CMX_KEYFRAME,    kCameraModeTargetVector};
    for (int mode : modes)
    {
        Camera camera;
        // Taken before the mode is requested. The byte comparison below then catches any change to
        // the view, even one that would compare equal as a number.
        Mat4 before = camera.mView;
        camera.SetRequestedMode(mode);
        camera.Update(kFrameMs);
        // The second update covers a frame in which the mode was already entered.
        camera.Update(kFrameMs);
        EXPECT_EQ(memcmp(&before, &camera.mView, sizeof before), 0) << mode;
    }
}

TEST_F(CameraTest, AFreedTargetIsForgotten)
{
    Camera camera;
    camera.SetTargetEnt(mNode);
    // The same node fills three roles, so freeing it once has to clear all three pointers.
    camera.SetSourceEnt(mNode);
    camera.SetGroundEnt(mNode);
    Ent* other = EntCreate("CamTarget", nullptr, 0, nullptr, nullptr);
    camera.SetTrackedEntities(other, "CamTarget", 4);
    ASSERT_EQ(camera.mTrackedCount, 1);
    EntFreeNode(other);
    EXPECT_EQ(camera.mTracked[0], nullptr);
    EntFreeNode(mNode);
    // Keeps TearDown from freeing the same node a second time.
    mNode = nullptr;
    EXPECT_EQ(camera.mTarget, nullptr);
    EXPECT_EQ(camera.mSource, nullptr);
    EXPECT_EQ(camera.mGround, nullptr);
    // Tracking now has only a null entry to work with, so this update must get by without the
    // freed entity.
    camera.SetRequestedMode(CMX_TRACKENTITY);
    camera.Update(kFrameMs);
}

KeyPath* StillPath(Ent*)
{
    static KeyPath path;
    // The path is static and lasts as long as the program, so the key is inserted on the first
    // call only. Otherwise each lookup would make the path longer.
    if (!path.mHead)
        path.InsertKey(new PathKey{{3, 4, 5}, 0, nullptr});
    return &path;
}

// Every mode with the eye on its target or straight above it, a still target and a mower's zero camera
// offset: nothing becomes NaN.
TEST_F(CameraTest, NoModeTurnsAZeroVectorIntoNaN)
{
    const int modes[] = {CMX_COCKPIT,
                         CMX_THIRDPERSON,
                         CMX_FLYBYENTITY,
                         CMX_TRACKENTITY,
                         CMX_LAGVIEW,
                         CMX_ORBIT,
                         kCameraModeFlybyAlong,
                         kCameraModeStatic,
                         CMX_KEYFRAME,
                         CMX_THIRDPERSONSPRING,
                         kCameraModeTargetVector,
                         CMX_SLEWER,
                         CMX_EXTERNALPLAYER};
    // Both offsets are degenerate. At zero the eye has no direction to its target, and at 30
    // straight up the look direction is parallel to the up axis, so their cross product is zero.
    const Vec3 eyes[] = {{0, 0, 0}, {0, 30, 0}};
    // The finder is set on the class and not on one camera, so it is taken away again after the
    // loops to keep it out of other tests.
    Camera::SetKeyPathFinder(StillPath);
    for (int mode : modes)
        for (const Vec3& offset : eyes)
        {
            Camera camera;
            camera.SetTargetEnt(mNode);
            camera.SetSourceEnt(mNode);
            camera.SetTrackedEntities(mNode, "CamTarget", 2);
            Vec3 eye;
            Vec3Add(&mTarget->mAt, &offset, &eye);
            camera.SetSourcePos(&eye);
            camera.SetRequestedMode(mode);
            camera.EnableShake(1);
            // 120 frames of 16 ms, about 1.9 seconds, so values that build up over time are tested
            // as well as the first step.
            for (int i = 0; i < 120; ++i)
            {
                camera.Update(kFrameMs);
                ASSERT_TRUE(Finite(camera.mView)) << "mode " << mode << " frame " << i;
                const Vec3* e = camera.GetEye();
                ASSERT_TRUE(std::isfinite(e->x) && std::isfinite(e->y) && std::isfinite(e->z)) << mode;
            }
        }
    Camera::SetKeyPathFinder(nullptr);
}

// A starting position for the eye and the distance at which the given rig mode should come to
// rest.
struct ChaseCase
{
    int rigMode;
    float distance;
    Vec3 startEye; // relative to the target
};

// After a jump the spring brings the eye to the chase distance, 22.5 degrees up, without passing it.
TEST_F(CameraTest, TheRigsChaseModesConvergeWithoutOvershoot)
{
    const ChaseCase cases[] = {
        {CAMERA_RIG_NEAR_CHASE, 1.5f, {0, 0, -30}},
        {CAMERA_RIG_FAR_CHASE, 6.0f, {0, 0, -30}},
        {CAMERA_RIG_FAR_CHASE, 6.0f, {0, 20, 0}}, // straight above the target
        {CAMERA_RIG_NEAR_CHASE, 1.5f, {0, 0, 0}}, // on the target
    };
    for (const ChaseCase& c : cases)
    {
        mTarget->mAt = {100, 5, 100};
        CameraRig rig;
        rig.SetOwner(mNode);
        rig.SetMode(c.rigMode);
        Vec3 eye;
        Vec3Add(&mTarget->mAt, &c.startEye, &eye);
        // Set after the mode, so the spring starts from a displaced eye and has to pull it in.
        rig.mCamera.SetSourcePos(&eye);
        // Larger than any gap in these cases, so the first comparison has a harmless previous
        // value.
        float prev = 1e9f;
        int overshoot = 0;
        for (int i = 0; i < 300; ++i)
        {
            rig.Update(kFrameMs * 0.001f);
            Vec3 d;
            Vec3Sub(rig.mCamera.GetEye(), &mTarget->mAt, &d);
            float dist = Vec3Length(&d);
            ASSERT_TRUE(std::isfinite(dist)) << c.rigMode << " frame " << i;
            float gap = std::fabs(dist - c.distance);
            // The gap to the wanted distance may only shrink. An eye that passed the distance
            // would make it grow again on the far side. The first frames are left out, and 1e-4
            // allows for rounding.
            if (i > 10 && gap > prev + 1e-4f)
                overshoot = 1;
            prev = gap;
        }
        Vec3 d;
        Vec3Sub(rig.mCamera.GetEye(), &mTarget->mAt, &d);
        EXPECT_NEAR(Vec3Length(&d), c.distance, 0.01f) << c.startEye.y;
        // The height divided by the distance is the sine of the elevation. At distance 6 the
        // expected 22.5 degrees put the eye about 2.3 above the target.
        EXPECT_NEAR(std::asin(d.y / Vec3Length(&d)), 22.5f * kCameraDegrees, 0.01f) << c.startEye.y;
        EXPECT_FALSE(overshoot) << c.rigMode << " " << c.startEye.y;
        Mat4 view;
        float fov;
        rig.GetView(&view, &fov);
        EXPECT_TRUE(Finite(view));
        EXPECT_FLOAT_EQ(fov, kCameraDefaultFov);
    }
}

TEST_F(CameraTest, LagViewStaysStillAboveAStillTargetWithinItsHeight)
{
    // Runs with seeds 1 to 5, so that the height limits do not hold for one random sequence only.
    for (int seed = 1; seed < 6; ++seed)
    {
        SlRandSetSeed(seed);
        mTarget->mAt = {10, 3, -4};
        Camera camera;
        camera.SetTargetEnt(mNode);
        camera.SetRequestedMode(CMX_LAGVIEW);
        for (int i = 0; i < 400; ++i)
        {
            camera.Update(kFrameMs);
            const Vec3* eye = camera.GetEye();
            ASSERT_TRUE(std::isfinite(eye->x) && std::isfinite(eye->y) && std::isfinite(eye->z));
            // The target does not move, so x and z must stay exactly over it. Only the height may
            // vary.
            ASSERT_NEAR(eye->x, 10, 1e-4);
            ASSERT_NEAR(eye->z, -4, 1e-4);
            ASSERT_GE(eye->y, 3.0f) << i;
            ASSERT_LE(eye->y, 3.0f + kCameraLagMaxHeight) << "frame " << i;
        }
        EXPECT_GE(camera.GetFov(), 20.0f * kCameraDegrees);
    }
}

TEST_F(CameraTest, LagViewFollowsAMovingTargetAboutThreeIntervalsBehind)
{
    Camera camera;
    camera.SetTargetEnt(mNode);
    camera.SetRequestedMode(CMX_LAGVIEW);
    const float speed = 10.0f;
    uint32_t ms = 0;
    for (int i = 0; i < 600; ++i)
    {
        ms += kFrameMs;
        // Computed from the total time and not added up frame by frame, so rounding errors do not
        // gather. After 600 frames, 9.6 seconds, x is 96.
        mTarget->mAt = {speed * ms * 0.001f, 0, 0};
        camera.Update(kFrameMs);
    }
    const Vec3* eye = camera.GetEye();
    // Distance divided by speed gives the lag in seconds. Between 1 and 2 seconds means that the
    // eye ends with x between 76 and 86.
    float behind = (mTarget->mAt.x - eye->x) / speed;
    EXPECT_NEAR(eye->z, 0, 1e-3);
    EXPECT_GT(behind, 1.0f);
    EXPECT_LT(behind, 2.0f);
}

TEST_F(CameraTest, OrbitWrapsPastTwoPi)
{
    Camera camera;
    camera.SetTargetPos(&mTarget->mAt);
    camera.SetOrbitRadius(10);
    // At one radian per second each frame adds 0.016 to the angle.
    camera.SetOrbitRate(1);
    camera.SetRequestedMode(CMX_ORBIT);
    float largest = 0;
    int wrapped = 0;
    float prev = 0;
    for (int i = 0; i < 500; ++i) // 8 s
    {
        camera.Update(kFrameMs);
        largest = std::fmax(largest, camera.mOrbitAngle);
        // A smaller angle than before means a wrap. It comes on update 393, where 6.288 passes two
        // pi by about 0.005, so the remainder is under 0.02. The loop index is then 392, which
        // gives 6.272 seconds.
        if (camera.mOrbitAngle < prev)
        {
            wrapped = i;
            EXPECT_LT(camera.mOrbitAngle, 0.02f);
        }
        prev = camera.mOrbitAngle;
        Vec3 d;
        Vec3Sub(camera.GetEye(), &mTarget->mAt, &d);
        ASSERT_NEAR(Vec3Length(&d), 10, 1e-3);
    }
    EXPECT_LE(largest, I3D_TWO_PI);
    EXPECT_NEAR(wrapped * kFrameMs * 0.001f, 6.28f, 0.03f);
}

TEST_F(CameraTest, ShakeStaysWithinItsMagnitude)
{
    Camera camera;
    camera.SetTargetPos(&mTarget->mAt);
    Vec3 eye = {0, 5, -20};
    camera.SetSourcePos(&eye);
    // With the wobble at zero and a static eye, the shake channels are what is left to move the
    // view.
    camera.SetWobble(0);
    camera.SetRequestedMode(kCameraModeStatic);
    camera.EnableShake(1);
    for (int axis = 0; axis < kCameraShakeAxes; ++axis)
    {
        camera.ShakeChannel(axis)->SetMagnitude(0.1f);
        // Each axis gets its own frequency, starting at 4 and rising by 1.
        camera.ShakeChannel(axis)->SetFrequency(4.0f + axis);
    }
    float largest = 0;
    for (int i = 0; i < 2000; ++i)
    {
        camera.Update(kFrameMs);
        for (const CameraShakeChannel& c : camera.mShakeChannels)
        {
            ASSERT_LE(std::fabs(c.mValue), 0.1f) << i;
            largest = std::fmax(largest, std::fabs(c.mValue));
        }
        ASSERT_TRUE(Finite(camera.mView));
    }
    // A shake that stayed at zero would meet the upper limit too, so this shows that the channels
    // really moved.
    EXPECT_GT(largest, 0.05f);
}

TEST_F(CameraTest, ShakeFrequencies)
{
    const struct
    {
        float hertz;
        float period;
    } cases[] = {{4, 0.25f}, {0.5f, 2.0f}, {0, INFINITY}, {-3, INFINITY}};
    // The period is 1 / hertz, so 4 gives 0.25. Zero and negative frequencies give an infinite
    // period, and updating with it must not turn the value into NaN.
    for (const auto& c : cases)
    {
        CameraShakeChannel channel;
        channel.SetFrequency(c.hertz);
        // Exact comparison works here because 0.25 and 2 have exact float values and infinity
        // equals itself.
        EXPECT_EQ(channel.mPeriod, c.period) << c.hertz;
        for (int i = 0; i < 10; ++i)
            channel.Update(0.016f);
        EXPECT_TRUE(std::isfinite(channel.mValue)) << c.hertz;
    }
}

TEST_F(CameraTest, TargetVectorWithNoSmoothTimeSnapsToItsFraction)
{
    Camera camera;
    Ent* source = EntCreate("CamTarget", nullptr, 0, nullptr, nullptr);
    // With the source at 0, the target at 10 and a fraction of 0.5, the eye should stand at 5
    // after a single update.
    static_cast<CamTarget*>(static_cast<Obj3Base*>(source->object))->mAt = {0, 0, 0};
    mTarget->mAt = {10, 0, 0};
    camera.SetSourceEnt(source);
    camera.SetTargetEnt(mNode);
    camera.SetFractionGoal(0.5f);
    camera.SetRequestedMode(kCameraModeTargetVector);
    camera.Update(kFrameMs);
    EXPECT_NEAR(camera.GetEye()->x, 5, 1e-4);
    // The fixture frees only its own node, so the second one is freed here.
    EntFreeNode(source);
}

TEST_F(CameraTest, LookOffsetsTurnTheCockpitView)
{
    const struct
    {
        // The angle the look must settle on. Kinds 1 and 7 are expected to look straight ahead.
        int kind;
        float yaw;
    } cases[] = {{CAMERA_LOOK_AHEAD, 0},    {1, 0}, {CAMERA_LOOK_BEHIND, -2.6f}, {CAMERA_LOOK_RIGHT, 1.5f},
                 {CAMERA_LOOK_LEFT, -1.5f}, {7, 0}};
    for (const auto& c : cases)
    {
        CameraRig rig;
        rig.SetOwner(mNode);
        rig.SetMode(CAMERA_RIG_COCKPIT);
        rig.SetLookOffset(c.kind);
        // The look turns gradually, so it gets about 1.9 seconds to settle before the value is
        // compared.
        for (int i = 0; i < 120; ++i)
            rig.Update(kFrameMs * 0.001f);
        EXPECT_NEAR(rig.mLook.GetValue(), c.yaw, 1e-3) << c.kind;
    }
}

TEST_F(CameraTest, TheCockpitViewSitsAtTheHeadOffsetInTheOwnersFrame)
{
    CameraRig rig;
    rig.SetOwner(mNode);
    rig.SetMode(CAMERA_RIG_COCKPIT);
    rig.mHeadOffset = {0, 1.2f, -0.3f};
    mTarget->mAt = {50, 2, 70};
    mTarget->mHeading = I3D_HALF_PI;
    // Update is not called in this test, so the matrix and the sway that GetView works from are
    // put in by hand.
    mTarget->GetWorldMatrix(&rig.mOwnerMatrix);
    rig.mSway[0] = 1.0f;
    Mat4 view;
    float fov;
    rig.GetView(&view, &fov);
    Vec3 eye = EyeOf(view);
    // Heading pi/2 turns the mower's +z to world +x; the sideways sway moves the head 0.15 along its x.
    Vec3 local = {0.15f, 1.2f, -0.3f}, expect;
    // Builds the expected eye in two steps: the swayed head offset is turned by the sway yaw in
    // the owner's frame, and the result is then taken to the world by the owner's matrix. Swapping
    // the steps would give another point.
    Mat4 turn;
    Mat4InitIdentity(&turn);
    Mat4RotateY(&turn, kCameraRigSwayYaw);
    Mat4TransformVector(&local, &turn, &local);
    Mat4TransformPoint(&local, &rig.mOwnerMatrix, &expect);
    EXPECT_NEAR(eye.x, expect.x, 1e-4);
    // Both turns are about the y axis and leave the height alone: 2 + 1.2 = 3.2.
    EXPECT_NEAR(eye.y, 3.2f, 1e-4);
    EXPECT_NEAR(eye.z, expect.z, 1e-4);
    EXPECT_FLOAT_EQ(fov, kCameraDefaultFov);
}

TEST(CameraSpherical, RoundTripsAndZeroVectors)
{
    // Covers both signs of x, x equal to zero, a vector straight up and the zero vector, the
    // places where a ratio of components loses the quadrant or divides by zero.
    const Vec3 cases[] = {{3, 4, 5}, {-3, 1, 2}, {-3, -1, -2}, {0, 2, 5}, {0, 7, 0}, {0, 0, 0}};
    for (const Vec3& v : cases)
    {
        float r, a, p;
        CameraToSpherical(&v, &r, &a, &p);
        // A zero vector has no direction, but its angles must still be finite so that converting
        // back gives zero and not NaN.
        ASSERT_TRUE(std::isfinite(a) && std::isfinite(p));
        Vec3 back;
        CameraFromSpherical(&back, r, a, p);
        EXPECT_NEAR(back.x, v.x, 1e-4);
        EXPECT_NEAR(back.y, v.y, 1e-4);
        EXPECT_NEAR(back.z, v.z, 1e-4);
    }
}
} // namespace
