/*
 * Puts a Buggy1 entity through its life in a test world: it is added, sent Start, stepped frame by
 * frame, and then judged by its chassis pose, wheels, drive state, camera rig and log text. The
 * ground and the start slots have to exist before Start, because Start is when the mower picks its
 * place and height. A player's mower also needs mLocal, a controller and a cleared pad, and the
 * tests that drive it send the countdown's go event before they press the throttle. Pad 0, the
 * tuning values, the class rules and the racer list are shared state, so tests that change them
 * put them back or clear them. The last tests cover which model names are accepted and what
 * remains when a model does not load.
 */
#include "MowerCourse.h"

#include "DInput.h"
#include "EntQuery.h"
#include "KernelDevice.h"
#include "MowerTuning.h"
#include "SlController.h"
#include "SlInput.h"
#include "SlRand.h"
#include "SlStr.h"
#include "TestText.h"
#include "TestWindow.h"
#include "TweakCursor.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace racingtest;

namespace
{
class Buggy1Test : public MowerCourse
{
};

TEST_F(Buggy1Test, SettlesOnItsWheelsAtItsGridSlot)
{
    // The ground is flat at height 0, so the spawn height is just kMowerSpawnLift. The pose is
    // checked once straight after the start and again after two seconds, when the mower has
    // dropped onto its wheels but must not have crept more than 0.2 away from its slot.
    BuildGround();
    BuildZones();
    AddStart(0, kCourseX, kCourseZ + 2, 0.3f);
    Buggy1* m = StartMower(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->mChassis, nullptr);
    Vec3 start = ChassisPos(m);
    EXPECT_NEAR(start.x, kCourseX, 1e-3);
    EXPECT_NEAR(start.y, kMowerSpawnLift, 1e-3);
    EXPECT_NEAR(start.z, kCourseZ + 2, 1e-3);
    EXPECT_NEAR(ChassisHeading(m), 0.3f, 1e-3);
    Frames(m, 2.0f);
    Vec3 p = ChassisPos(m);
    EXPECT_GT(ChassisUp(m).y, 0.95f);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(p.y, 1.0f);
    EXPECT_NEAR(p.x, kCourseX, 0.2f);
    EXPECT_NEAR(p.z, kCourseZ + 2, 0.2f);
    // Half the box height below the chassis centre is its underside, so this shows that the wheels
    // carry the mower and the body does not lie on the ground.
    EXPECT_GT(p.y - m->mSpec.mChassisBox.y / 2, 0.0f);
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        Vec3 w;
        m->mWheels[i]->GetPosition(&w);
        // On ground at height 0 a wheel that just touches has its centre one radius up; the 0.05
        // leaves room for tyre give.
        EXPECT_NEAR(w.y, m->mSpec.mWheels[i].mRadius, 0.05f) << "wheel " << i;
    }
    EXPECT_EQ(mBadForceSteps, 0);
    EXPECT_EQ(m->mZoneState, TZS_INCURRENT);
}

TEST_F(Buggy1Test, FullThrottleDrivesForwardWithFiniteForcesAndShiftsUp)
{
    // The mower starts at z = 300 with heading 0, so driving forward raises z and the distance
    // check further down can be read from that one coordinate.
    BuildGround();
    AddStart(0, kCourseX, 300, 0);
    Buggy1* m = StartMower(0);
    ASSERT_NE(m, nullptr);
    m->mLocal = 1;
    m->SetController(0);
    SlController* pad = SlControllerGet(0);
    SlControllerClear(pad);
    Frames(m, 0.5f);
    // The half second before this event lets the mower settle. It must not count as race time,
    // which is why the test ends by expecting 12 s and not 12.5.
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    EXPECT_EQ(m->mFlagState, 1);
    pad->rightTrigger = 1;
    int topGear = 0;
    float shiftSpeed = 0, shiftRpm = 0;
    // 720 frames at 60 a second are the 12 s that the race time is compared with.
    for (int i = 0; i < 60 * 12; ++i)
    {
        // Read before the frame runs, so that it holds the engine speed from just before the
        // shift; the road speed is read after the frame.
        const float rpm = m->mDrive.mRpm;
        Frame(m);
        topGear = std::max(topGear, (int)m->mDrive.mGearbox.mCurrent);
        // A shiftSpeed of 0 means nothing is recorded yet, so only the first frame that has second
        // gear as its target is kept. If the mower never shifts, both values stay 0 and the two
        // threshold checks fail.
        if (m->mDrive.mGearbox.mTarget == 2 && shiftSpeed == 0)
        {
            shiftSpeed = m->mDrive.mSpeed;
            shiftRpm = rpm;
        }
    }
    EXPECT_GT(shiftSpeed, kDriveShiftUpSpeed);
    EXPECT_GT(shiftRpm, kDriveShiftUpRpm);
    SlControllerClear(pad);
    EXPECT_TRUE(m->mDrive.mEngineRunning);
    EXPECT_GT(ChassisPos(m).z, 300 + 50);
    EXPECT_GE(topGear, 2);
    EXPECT_EQ(mBadForceSteps, 0);
    EXPECT_EQ(m->mDrive.mRefused, 0);
    EXPECT_NEAR(m->mRaceTime, 12.0f, 0.05f);
}

TEST_F(Buggy1Test, SettlesOnASlopeAndHoldsItWithFiniteForces)
{
    // The ground rises by 0.15 for each unit of x, so its height at the start is 0.15 * kCourseX.
    BuildGround(0.0f, 0.15f);
    AddStart(0, kCourseX, kCourseZ, 0);
    Buggy1* m = StartMower(0);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(ChassisPos(m).y, 0.15f * kCourseX + kMowerSpawnLift, 1e-2);
    Frames(m, 2.0f);
    Vec3 up = ChassisUp(m);
    const float len = std::sqrt(0.15f * 0.15f + 1);
    // The slope's unit normal is (-0.15, 1, 0) / len. Its dot product with the chassis's up axis
    // is the cosine of the angle between them, and 0.98 allows about 11 degrees of tilt against
    // the ground.
    EXPECT_GT(up.x * -0.15f / len + up.y / len, 0.98f);
    Vec3 p = ChassisPos(m);
    EXPECT_GT(p.y, 0.15f * p.x);
    EXPECT_LT(p.y, 0.15f * p.x + 1.0f);
    EXPECT_EQ(mBadForceSteps, 0);
}

TEST_F(Buggy1Test, PadSteersAndBrakesThePlayersMower)
{
    // Each stick direction gets a mower of its own, placed by its mPos because gate -1 asks for no
    // start slot.
    BuildGround();
    for (float stick : {0.7f, -0.7f})
    {
        SCOPED_TRACE(testing::Message() << "stick " << stick);
        Buggy1* m = AddMower(-1);
        ASSERT_NE(m, nullptr);
        m->mPos = {kCourseX, 0, 300};
        EntSend(m->mNode, EntMsg::Start);
        m->mLocal = 1;
        m->SetController(0);
        SlController* pad = SlControllerGet(0);
        SlControllerClear(pad);
        EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
        pad->rightTrigger = 1;
        // Waits at most 4 s for a speed of 6, as steering is only worth measuring on a mower that
        // is rolling.
        for (int i = 0; i < 60 * 4 && m->mChassis->GetSpeed() < 6; ++i)
            Frame(m);
        ASSERT_GE(m->mChassis->GetSpeed(), 6.0f);
        float start = ChassisHeading(m);
        pad->rightTrigger = 0.3f;
        pad->leftX = stick;
        Frames(m, 1.0f);
        // The remainder brings the difference into the range from -pi to pi. A heading that goes
        // from 3.1 to -3.0 differs by -6.1 as plain numbers, but comes out as the true turn of
        // about 0.18.
        float turned = std::remainder(ChassisHeading(m) - start, 6.2831853f);
        // Multiplying by the stick makes one check serve both directions: the product is positive
        // only when the mower turned to the side the stick points to.
        EXPECT_GT(turned * stick, 0.3f);
        EXPECT_LT(turned * stick, 3.0f);
        EXPECT_GT(ChassisUp(m).y, 0.9f);
        pad->rightTrigger = 0;
        pad->leftX = 0;
        pad->leftTrigger = 1;
        float slowest = m->mChassis->GetSpeed();
        // The loop stops at the first frame that is slow enough. With an automatic gearbox a left
        // trigger held on past standstill engages reverse, and the speed would rise again.
        for (int i = 0; i < 60 * 8 && slowest > 0.3f; ++i)
        {
            Frame(m);
            slowest = std::min(slowest, m->mChassis->GetSpeed());
        }
        EXPECT_LE(slowest, 0.3f);
        SlControllerClear(pad);
        EXPECT_EQ(mBadForceSteps, 0);
        // Destroy followed by the purge removes this mower from the world, so the next round does
        // not drive into it.
        EntSend(m->mNode, EntMsg::Destroy);
        EntPurge(mRoot);
    }
}

TEST_F(Buggy1Test, StartDelayLocalWaitsLongestComputerRacersVary)
{
    // Each seed sends Start again to the same mower, which draws a new delay each time. A mower
    // that is not local gets a delay from lo up to but not including hi.
    BuildGround();
    Buggy1* m = StartMower(-1);
    ASSERT_NE(m, nullptr);
    float lo = m->mSpec.mStartMinDelay, hi = m->mSpec.mStartMaxDelay;
    ASSERT_LT(lo, hi);
    // The two start at the opposite ends, so the first draw replaces seenMin and each later one
    // can only widen the span. The strict comparison after the loop holds only if at least two
    // seeds gave different delays.
    float seenMin = hi, seenMax = lo;
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SlRandSetSeed(seed);
        EntSend(m->mNode, EntMsg::Start);
        EXPECT_GE(m->mStartDelay, lo);
        EXPECT_LT(m->mStartDelay, hi);
        seenMin = std::min(seenMin, m->mStartDelay);
        seenMax = std::max(seenMax, m->mStartDelay);
    }
    EXPECT_LT(seenMin, seenMax);
    // A local mower gets exactly hi, which is longer than any drawn delay because those stay below
    // hi.
    m->mLocal = 1;
    EntSend(m->mNode, EntMsg::Start);
    EXPECT_EQ(m->mStartDelay, hi);
}

TEST_F(Buggy1Test, WithoutAStartSlotKeepsItsPropertyPositionAtTerrainHeight)
{
    // The one real start slot has number 0. Gate -1 asks for none, gate 3 has no waypoint, and
    // gate 2 finds an entity with a fitting name but of class EntNull, which must not be taken for
    // a start.
    BuildGround(3.0f);
    AddStart(0, 450, 450, 1.0f);
    Ent* fake = Add("EntNull", "WptStart2");
    ASSERT_NE(fake, nullptr);
    struct Case
    {
        int gate;
        const char* logged;
    } cases[] = {{-1, nullptr}, {3, "Waypoint Start Pos failed!\n"}, {2, "Waypoint Start Pos failed!\n"}};
    for (const Case& c : cases)
    {
        Buggy1* m = AddMower(c.gate);
        ASSERT_NE(m, nullptr);
        m->mPos = {520, 40, 480};
        m->mHeading = 0.5f;
        EntSend(m->mNode, EntMsg::Start);
        Vec3 p = ChassisPos(m);
        EXPECT_NEAR(p.x, 520, 1e-3) << c.gate;
        // The property height of 40 is dropped in favour of the terrain's 3 plus the lift, while
        // x, z and heading are kept.
        EXPECT_NEAR(p.y, 3.0f + kMowerSpawnLift, 1e-3) << c.gate;
        EXPECT_NEAR(p.z, 480, 1e-3) << c.gate;
        EXPECT_NEAR(ChassisHeading(m), 0.5f, 1e-3) << c.gate;
        if (c.logged)
        {
            EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.gate;
        }
        EntSend(m->mNode, EntMsg::Destroy);
    }
}

TEST_F(Buggy1Test, TerrainNamedEntityOfAnotherClassGivesNoHeight)
{
    // An entity found by the terrain's name has to be of the terrain's class as well. Here it is
    // not, so the height query returns -1 and the mower keeps its own y of 40, without even the
    // spawn lift.
    Add("EntNull", "Terrain");
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    m->mPos = {520, 40, 480};
    EntSend(m->mNode, EntMsg::Start);
    float h = 0;
    EXPECT_EQ(m->TerrainHeight(520, 480, &h), -1);
    EXPECT_NEAR(ChassisPos(m).y, 40, 1e-3);
}

TEST_F(Buggy1Test, NoRiderMassBuildsNoRiderBodyOrJoint)
{
    BuildGround();
    Buggy1* m = StartMower(-1);
    ASSERT_NE(m, nullptr);
    // Counted with the rider's body included. CreateBodies then runs a second time on the same
    // mower, and a total of exactly one less shows that it replaced the old bodies and did not add
    // a second set beside them.
    int before = mWorld->LiveObjects();
    ASSERT_NE(m->mSpec.mRiderMass, 0);
    EXPECT_NE(m->mRider, nullptr);
    EXPECT_NE(m->mRiderJoint, nullptr);
    m->mSpec.mRiderMass = 0;
    ASSERT_EQ(m->CreateBodies(), 0);
    EXPECT_EQ(m->mRider, nullptr);
    EXPECT_EQ(m->mRiderJoint, nullptr);
    EXPECT_EQ(mWorld->LiveObjects(), before - 1);
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        EXPECT_NE(m->mWheels[i], nullptr);
        EXPECT_NE(m->mWheelJoints[i], nullptr);
    }
}

TEST_F(Buggy1Test, RacerListHoldsEachLiveMowerOnceAndRefusesPastItsSize)
{
    // Three more mowers than the list can hold. The surplus ones still exist as entities; they are
    // only not listed, and the log says so.
    std::vector<Ent*> nodes;
    for (int i = 0; i < kRacerListMax + 3; ++i)
    {
        nodes.push_back(Add("Buggy1", "Mower"));
        EXPECT_LE(RacerList::Count(), kRacerListMax);
    }
    EXPECT_EQ(RacerList::Count(), kRacerListMax);
    EXPECT_NE(LogText().find("RacerList full"), std::string::npos);
    Buggy1* first = Buggy1::FromNode(nodes[0]);
    // A mower that is already listed and a null pointer both give -1 and leave the count alone.
    EXPECT_EQ(RacerList::Add(first), -1);
    EXPECT_EQ(RacerList::Add(nullptr), -1);
    EXPECT_EQ(RacerList::Count(), kRacerListMax);
    // Destroys every second mower. Each has to leave the list on the Destroy message itself,
    // before EntPurge runs, or the list would point at entities that are gone.
    for (size_t i = 0; i < nodes.size(); i += 2)
    {
        Buggy1* m = Buggy1::FromNode(nodes[i]);
        EntSend(nodes[i], EntMsg::Destroy);
        EXPECT_FALSE(RacerList::Contains(m));
    }
    EntPurge(mRoot);
    // Each remaining entry must still lead back from its node to a mower, and the inner loop
    // compares it with all later entries to show that none is listed twice.
    for (int i = 0; i < RacerList::Count(); ++i)
    {
        Buggy1* m = RacerList::Get(i);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(Buggy1::FromNode(m->mNode), nullptr);
        for (int j = i + 1; j < RacerList::Count(); ++j)
            EXPECT_NE(RacerList::Get(j), m);
    }
    // Count() is one past the last entry, so it must give null just as -1 does.
    EXPECT_EQ(RacerList::Get(RacerList::Count()), nullptr);
    EXPECT_EQ(RacerList::Get(-1), nullptr);
    // Half of these pointers belong to purged entities. The 20 new mowers then show that the
    // places given up are used again, and that the limit holds as before.
    nodes.clear();
    for (int i = 0; i < 20; ++i)
        nodes.push_back(Add("Buggy1", "Again"));
    EXPECT_EQ(RacerList::Count(), kRacerListMax);
}

TEST_F(Buggy1Test, ClassHoldsItsTablesAndFlags)
{
    EXPECT_EQ(Buggy1::Info().flags, 27u);
    ASSERT_NE(Buggy1::TuningTable(), nullptr);
    EXPECT_EQ(Buggy1::TuningTable()->count, kMowerTuningEntries);
    ASSERT_NE(Buggy1::Properties(), nullptr);
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    // The values are exact in a float, so x, z and the gate can be compared with plain equality.
    std::string path = WriteFile("Mower.ini", "[Mower]\nx=510\ny=4\nz=490\ngate=-1\nheading=1.25\n");
    EntLoadInfo info = {-1, "Buggy1", mRoot, mRoot, 0};
    EXPECT_EQ(m->LoadProperties(path.c_str(), &info), 1);
    EXPECT_EQ(m->mPos.x, 510);
    EXPECT_EQ(m->mPos.z, 490);
    EXPECT_EQ(m->mGate, -1);
    EXPECT_FLOAT_EQ(m->mHeading, 1.25f);
}

// In developer mode the tuning keys walk the class's tuning table: = raises the torque the drive train then
// takes, ] moves to the next entry and - lowers that one.
TEST_F(Buggy1Test, TheDeveloperKeysTuneTheValuesTheDriveTrainUses)
{
    BuildGround();
    Buggy1::Rules().developer = 1;
    Buggy1* m = StartMower(0);
    ASSERT_NE(m, nullptr);
    m->mLocal = 1;
    ASSERT_EQ(gTweakCursor.GetCount(), kMowerTuningEntries);
    // The cursor is global and may stand anywhere after another test, so it is walked round until
    // it is back at the first entry.
    while (gTweakCursor.GetIndex() != 0)
        gTweakCursor.Next();
    EXPECT_STREQ(gTweakCursor.GetName(gTweakCursor.GetIndex()), "torque");
    const float torque = gMowerTuning.mTorque, slip = gMowerTuning.mSlipFact;
    auto key = [&](int code)
    {
        SlInputEvent ev = {};
        ev.type = SL_KEYDOWN;
        ev.a = code;
        m->OnInput(&ev);
    };
    // Each press adds 1.0 to the torque, so two presses make 2.0. The frame that follows is needed
    // because it carries the tuning into the spec the drive train works with.
    key(DIK_EQUALS);
    key(DIK_EQUALS);
    Frame(m);
    EXPECT_FLOAT_EQ(gMowerTuning.mTorque, torque + 2.0f);
    ASSERT_NE(m->mSpecInUse, nullptr);
    EXPECT_FLOAT_EQ(m->mSpecInUse->mMaxTorque, torque + 2.0f);
    key(DIK_RBRACKET);
    // The slip factor is entry 1 and has a step of 0.01, a hundredth of the torque's: steps belong
    // to the entry, not to the key.
    key(DIK_MINUS);
    EXPECT_FLOAT_EQ(gMowerTuning.mSlipFact, slip - 0.01f);
    EXPECT_FLOAT_EQ(gTweakCursor.GetValue(1), slip - 0.01f);
    // Without developer mode the keys change nothing.
    Buggy1::Rules().developer = 0;
    key(DIK_MINUS);
    EXPECT_FLOAT_EQ(gMowerTuning.mSlipFact, slip - 0.01f);
    key(DIK_LBRACKET);
    // The tuning is one global object, so the defaults have to return or later tests would drive
    // with the changed values.
    MowerTuningSetDefaults(&gMowerTuning);
}

TEST_F(Buggy1Test, SetControllerTakesThePersistentPadStateAndRefusesBadIndices)
{
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mPadState, SlControllerGetNull());
    m->SetController(2);
    EXPECT_EQ(m->mPadState, SlControllerGet(2));
    EXPECT_EQ(m->mIsAI, 0);
    // A refused index must leave both the controller number and the pad pointer as they were. That
    // includes 4, the first one past the last pad, and -2, the first one below the accepted -1.
    for (int bad : {4, -2, 1000})
    {
        m->SetController(bad);
        EXPECT_EQ(m->mController, 2);
        EXPECT_EQ(m->mPadState, SlControllerGet(2));
    }
    // -1 is the one negative index that is accepted: it hands the mower to the computer and gives
    // it the null pad.
    m->SetController(-1);
    EXPECT_EQ(m->mIsAI, 1);
    EXPECT_EQ(m->mPadState, SlControllerGetNull());
}

// The mower's camera: it follows the mower from the start, steps with the rig-mode button through cockpit
// and both chases, looks round on the look buttons and answers the view query from the rig.
TEST_F(Buggy1Test, TheRigFollowsTheMowerAndAnswersTheView)
{
    BuildGround();
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    m->mPos = {kCourseX, 0, 300};
    EntSend(m->mNode, EntMsg::Start);
    EXPECT_EQ(m->mRig.mCamera.mTarget, m->mNode);
    EXPECT_EQ(m->mRig.mHeadOffset.y, m->mSpec.mCameraOffset.y);
    m->mLocal = 1;
    m->SetController(0);
    SlController* pad = SlControllerGet(0);
    SlControllerClear(pad);
    const int order[] = {CAMERA_RIG_COCKPIT, CAMERA_RIG_NEAR_CHASE, CAMERA_RIG_FAR_CHASE, CAMERA_RIG_COCKPIT};
    // The mower and its rig each hold the mode, so both are set to the far chase here. The first
    // press then wraps round to the cockpit.
    m->mRigMode = CAMERA_RIG_FAR_CHASE;
    m->mRig.SetMode(CAMERA_RIG_FAR_CHASE);
    for (int expected : order)
    {
        // The button is marked as pressed for a single frame, because each frame that sees it
        // steps the mode once more.
        pad->pressed = SL_PAD_LEFT_SHOULDER;
        Frame(m);
        pad->pressed = 0;
        EXPECT_EQ(m->mRigMode, expected);
        EXPECT_EQ(m->mRig.GetMode(), expected);
    }
    pad->pressed = SL_PAD_A;
    Frames(m, 0.5f);
    EXPECT_NEAR(m->mRig.mLook.GetValue(), -2.6f, 0.01f) << "A looks behind";
    pad->pressed = 0;
    pad->released = SL_PAD_A;
    Frames(m, 0.5f);
    pad->released = 0;
    EXPECT_NEAR(m->mRig.mLook.GetValue(), 0.0f, 0.01f) << "and ahead again when released";
    // Two seconds in the far chase let the camera come to rest behind the mower before its
    // distance is measured.
    m->mRig.SetMode(CAMERA_RIG_FAR_CHASE);
    Frames(m, 2.0f);
    View view = {};
    ASSERT_EQ(EntSend(m->mNode, EntMsg::GetView, 0, &view), 1);
    EXPECT_EQ(view.perspective, 1);
    EXPECT_EQ(view.position.x, m->mPos.x);
    // The mower seen from the view's eye (the view's axes are normalised only closely, so the eye is
    // not taken back out of it).
    Vec3 seen;
    // Takes the mower's position into the camera's space. There its length is the distance from
    // the eye, and an x near 0 means the mower is in the middle of the picture from left to right.
    Mat4TransformPoint(&m->mPos, &view.view, &seen);
    EXPECT_NEAR(Vec3Length(&seen), kCameraRigFarDistance, 0.05f);
    EXPECT_NEAR(seen.x, 0, 0.05f) << "straight ahead";
    SlControllerClear(pad);
}
} // namespace

namespace
{
TEST(MowerDataNameTest, NamesStayInsideTheDataFolder)
{
    // Only ".." as a whole path part is refused, whichever slash is used and also at the end, so
    // "a..b.md3" passes. A leading slash, a drive letter, an empty name and a null pointer are
    // refused too.
    struct Case
    {
        const char* name;
        int safe;
    } cases[] = {
        {"Models\\Mowers\\MowerVariationA.md3", 1},
        {"Models/Mowers/a..b.md3", 1},
        {"..\\Saves\\Profile.dat", 0},
        {"Models\\..\\..\\x.md3", 0},
        {"Models/../x.md3", 0},
        {"Models\\Mowers\\..", 0},
        {"\\etc\\passwd", 0},
        {"/etc/passwd", 0},
        {"C:\\ShadowMap.tga", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MowerDataNameSafe(c.name), c.safe) << (c.name ? c.name : "NULL");
    // A name of SL_PATH_SIZE characters leaves no room for the terminating zero in a buffer of
    // that size, so the longest accepted name is one shorter.
    std::string longName(SL_PATH_SIZE, 'a');
    EXPECT_EQ(MowerDataNameSafe(longName.c_str()), 0);
    longName.resize(SL_PATH_SIZE - 1);
    EXPECT_EQ(MowerDataNameSafe(longName.c_str()), 1);
}

class Buggy1ModelTest : public MowerCourse
{
};

TEST_F(Buggy1ModelTest, ARefusedOrMissingModelLeavesTheUnitBox)
{
    Buggy1* m = AddMower(-1);
    ASSERT_NE(m, nullptr);
    EntSend(m->mNode, EntMsg::Start);
    EXPECT_EQ(m->mModel, nullptr);
    for (const char* name : {"..\\..\\Saves\\Profile.dat", "Models\\Mowers\\NoSuchMower.md3"})
    {
        SlStrCopy(m->mSpec.mModelFile, name, sizeof m->mSpec.mModelFile);
        // Spoils one value of the box first, so the check below can pass only if the failed load
        // writes the unit box anew.
        m->mLocalBox[3] = 7;
        EXPECT_EQ(m->LoadModel(), -1) << name;
        EXPECT_EQ(m->mModel, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(m->mLocalBox[i], -0.5f);
            EXPECT_EQ(m->mLocalBox[i + 3], 0.5f);
        }
        for (MDL3NODE* node : m->mModelNodes)
            EXPECT_EQ(node, nullptr);
    }
    EXPECT_NE(LogText().find("Buggy1: model name refused: ..\\..\\Saves\\Profile.dat"), std::string::npos);
}

// The player is told which model is missing or damaged, once for all the mowers of a world that share it.
// Without a device no model loads at all, so the test opens one.
TEST_F(Buggy1ModelTest, AMissingModelIsReportedByNameOncePerWorld)
{
    const std::string told = "A mower model is missing or damaged, so a mower races without its body. (";
    HWND hwnd = testwindow::Open("Buggy1ModelTest", "mower model", 64, 64);
    ASSERT_NE(hwnd, nullptr) << "no display";
    ASSERT_EQ(kerneldevice::Open(hwnd, 64, 64), 0);
    Buggy1* a = AddMower(-1, "A");
    Buggy1* b = AddMower(-1, "B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (Buggy1* m : {a, b})
    {
        SlStrCopy(m->mSpec.mModelFile, "Models\\Mowers\\NoSuchMower.md3", sizeof m->mSpec.mModelFile);
        EXPECT_EQ(m->LoadModel(), -1);
    }
    EXPECT_EQ(testtext::Count(LogText(), "NoSuchMower.md3)"), 1) << LogText();
    EXPECT_NE(LogText().find(told), std::string::npos) << LogText();
    // The mower still names the same file, so the only thing that changes is that the record of
    // reported models is gone.
    EntResetClasses(); // as the world does when it is unloaded
    EXPECT_EQ(a->LoadModel(), -1);
    EXPECT_EQ(testtext::Count(LogText(), "NoSuchMower.md3)"), 2) << "a new world tells again";
    // Counted before the last two names are tried. They fail with -1 like a missing file but must
    // not add a message for the player.
    int reports = testtext::Count(LogText(), told);
    for (const char* name : {"Models\\Mowers\\!None.md3", "..\\Saves\\Profile.dat"})
    {
        SlStrCopy(a->mSpec.mModelFile, name, sizeof a->mSpec.mModelFile);
        EXPECT_EQ(a->LoadModel(), -1) << name;
    }
    EXPECT_EQ(testtext::Count(LogText(), told), reports)
        << "no model asked for, or a name refused, is no damaged file";
    kerneldevice::Close(hwnd);
}
} // namespace
