/*
 * Tests how a DriveTrain turns pad input into throttle, brake, steering, gear shifts and requests
 * to the mower, without bodies or a world. Each frame passes a pad through PlayerControls,
 * ShapeControls and UpdateGearbox in that order; the tests then read the targets, the gearbox
 * state and the sounds sent to the host. Most tests call StartEngine first, because without it the
 * pedals do nothing and the gearbox is held in neutral. The throttle is negative when it drives,
 * so a fully pulled trigger is -1.
 */
#include "DriveTrain.h"
#include "SlController.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the mower as the drive train's host and keeps the sounds in the order they were
// asked for. Only the volume of the latest one is kept.
class SoundRecorder : public DriveTrainHost
{
  public:
    void PlayDriveSound(int sound, float volume) override
    {
        mSounds.push_back(sound);
        mVolume = volume;
    }
    // Empties the list as it reads it, so each check sees only the sounds since the previous Take.
    std::vector<int> Take()
    {
        std::vector<int> out = mSounds;
        mSounds.clear();
        return out;
    }

    std::vector<int> mSounds;
    float mVolume = 0;
};

// All fields not named here are zero, so the sticks are centred and no other button is down.
SlController PadState(float rightTrigger, float leftTrigger, uint32_t pressed = 0, uint32_t released = 0)
{
    SlController pad = {};
    pad.rightTrigger = rightTrigger;
    pad.leftTrigger = leftTrigger;
    pad.pressed = pressed;
    pad.released = released;
    return pad;
}

// A drive train without bodies, driven through the per-frame calls a player's mower makes.
class DriveTrainControlsTest : public ::testing::Test
{
  protected:
    void SetUp() override { mDrive.SetHost(&mSounds); }

    // Returns what the pad asked the mower to do in this one frame. The three calls between them
    // set the targets, move the control values and carry a running gear shift forward.
    MowerPadActions Frame(const SlController& pad)
    {
        MowerPadActions actions;
        mDrive.PlayerControls(&pad, kFrame, &actions);
        mDrive.ShapeControls(kFrame);
        mDrive.UpdateGearbox(kFrame);
        return actions;
    }

    void Frames(const SlController& pad, int n)
    {
        for (int i = 0; i < n; ++i)
            Frame(pad);
    }

    DriveTrain mDrive;
    SoundRecorder mSounds;
};
} // namespace

TEST_F(DriveTrainControlsTest, WithTheEngineOffThePedalsStayAtZero)
{
    // Both triggers and the stick are fully used, so a pedal target of 0 can only come from the
    // engine being off.
    SlController pad = PadState(1, 1);
    pad.leftX = 1;
    Frames(pad, 30);
    EXPECT_EQ(mDrive.mControls.mThrottle.GetTarget(), 0.0f);
    EXPECT_EQ(mDrive.mControls.mBrake.GetTarget(), 0.0f);
    EXPECT_EQ(mDrive.mGearbox.mCurrent, GEAR_NEUTRAL);
    EXPECT_EQ(mDrive.mGearbox.mTarget, GEAR_NEUTRAL);
    EXPECT_GT(mDrive.mControls.mSteer.GetValue(), 0.5f) << "steering works all the same";

    mDrive.mAutomatic = 0;
    // Even a gear set by hand in a manual gearbox is back in neutral after one frame.
    mDrive.mGearbox.SetGear(GEAR_SECOND);
    Frame(PadState(0, 0));
    EXPECT_EQ(mDrive.mGearbox.mCurrent, GEAR_NEUTRAL) << "held in neutral until the engine runs";
}

TEST_F(DriveTrainControlsTest, SticksAndTriggersSetTheTargets)
{
    // The triggers and the lean stick reach their targets unshaped, apart from the throttle's
    // sign: 0.75 becomes -0.75. Steering alone goes through a response curve.
    mDrive.StartEngine();
    SlController pad = PadState(0.75f, 0.5f);
    pad.leftX = -0.2f;
    pad.rightX = 0.3f;
    pad.rightY = -0.6f;
    Frame(pad);
    EXPECT_FLOAT_EQ(mDrive.mControls.mThrottle.GetTarget(), -0.75f) << "the right trigger accelerates";
    EXPECT_FLOAT_EQ(mDrive.mControls.mBrake.GetTarget(), 0.5f);
    EXPECT_FLOAT_EQ(mDrive.mControls.mSteer.GetTarget(), MowerControls::SteerResponse(-0.2f));
    EXPECT_FLOAT_EQ(mDrive.mControls.mLeanInputX, 0.3f);
    EXPECT_FLOAT_EQ(mDrive.mControls.mLeanInputY, -0.6f);
    EXPECT_FLOAT_EQ(mDrive.mControls.mLeanFwd.GetTarget(), -0.6f);

    // Both the pad and the actions may be null.
    mDrive.PlayerControls(nullptr, kFrame, nullptr);
    EXPECT_EQ(mDrive.mControls.mThrottle.GetTarget(), 0.0f) << "no pad reads as a pad at rest";
    EXPECT_EQ(mDrive.mControls.mSteer.GetTarget(), 0.0f);
}

TEST_F(DriveTrainControlsTest, ButtonsAskTheMowerForCameraHudRespawnAndLookOffsets)
{
    // With A and B pressed together A decides. A release beats a press in the same frame, so B
    // pressed while A is released ends with no look offset.
    struct Case
    {
        uint32_t pressed;
        uint32_t released;
        int rig, respawn, hud, setLook, look;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {SL_PAD_LEFT_SHOULDER, 0, 1, 0, 0, 0, 0},
        {SL_PAD_Y, 0, 0, 1, 0, 0, 0},
        {SL_PAD_RIGHT_SHOULDER, 0, 0, 0, 1, 0, 0},
        {SL_PAD_B, 0, 0, 0, 0, 1, kLookOffsetB},
        {SL_PAD_X, 0, 0, 0, 0, 1, kLookOffsetX},
        {SL_PAD_A, 0, 0, 0, 0, 1, kLookOffsetA},
        {SL_PAD_A | SL_PAD_B, 0, 0, 0, 0, 1, kLookOffsetA},
        {0, SL_PAD_B, 0, 0, 0, 1, kLookOffsetNone},
        {SL_PAD_B, SL_PAD_A, 0, 0, 0, 1, kLookOffsetNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " released " << c.released);
        MowerPadActions a = Frame(PadState(0, 0, c.pressed, c.released));
        EXPECT_EQ(a.stepRigMode, c.rig);
        EXPECT_EQ(a.respawn, c.respawn);
        EXPECT_EQ(a.stepHudMode, c.hud);
        EXPECT_EQ(a.setLookOffset, c.setLook);
        if (c.setLook)
        {
            // The offset only has a meaning when setLookOffset is 1, so it is not checked
            // otherwise.
            EXPECT_EQ(a.lookOffset, c.look);
        }
    }
    EXPECT_TRUE(mSounds.Take().empty());
    EXPECT_EQ(mDrive.mGearbox.mTarget, GEAR_NEUTRAL) << "B and X do not shift an automatic";
}

TEST_F(DriveTrainControlsTest, AManualGearboxShiftsOnBAndXWithTheirSounds)
{
    // Has to be set before StartEngine, which then goes straight into first gear; an automatic
    // waits in neutral for the throttle.
    mDrive.mAutomatic = 0;
    mDrive.StartEngine();
    EXPECT_EQ(mDrive.mGearbox.mCurrent, GEAR_FIRST) << "straight into first gear";
    MowerPadActions a = Frame(PadState(0, 0, SL_PAD_B));
    EXPECT_EQ(a.setLookOffset, 0);
    EXPECT_EQ(mDrive.mGearbox.mTarget, GEAR_SECOND);
    EXPECT_EQ(mSounds.Take(), (std::vector<int>{DRIVE_SOUND_SHIFT_UP}));
    EXPECT_FLOAT_EQ(mSounds.mVolume, kDriveShiftVolume);
    Frame(PadState(0, 0, SL_PAD_B));
    EXPECT_TRUE(mSounds.Take().empty()) << "no sound for a shift past second";

    // Already in second gear, B has nowhere to go. If X had been obeyed, the target would now be
    // first gear.
    Frame(PadState(0, 0, SL_PAD_B | SL_PAD_X));
    EXPECT_EQ(mDrive.mGearbox.mTarget, GEAR_SECOND) << "B wins over X";
    // Three presses in three successive frames each move the target by one, so a press counts even
    // while the 0.1 s shift of the last one is still running. The step from neutral to reverse
    // plays the down sound as well.
    for (int gear : {GEAR_FIRST, GEAR_NEUTRAL, GEAR_REVERSE})
    {
        Frame(PadState(0, 0, SL_PAD_X));
        EXPECT_EQ(mDrive.mGearbox.mTarget, gear);
    }
    EXPECT_EQ(mSounds.Take(), (std::vector<int>(3, DRIVE_SOUND_SHIFT_DOWN)));

    Frames(PadState(0, 0.8f), 20);
    EXPECT_EQ(mDrive.mGearbox.mCurrent, GEAR_REVERSE) << "a manual gearbox never leaves reverse by itself";
    EXPECT_FLOAT_EQ(mDrive.mControls.mBrake.GetTarget(), 0.8f) << "the brake trigger only brakes";
}

TEST_F(DriveTrainControlsTest, HoldingTheBrakeInNeutralEngagesReverseWhichTheBrakeTriggerDrives)
{
    mDrive.StartEngine();
    SlController brake = PadState(0, 1);
    // The brake value has to pass 0.01 and then 0.1 s has to run before the shift begins.
    int frames = 0;
    // At 60 frames a second 0.1 s is 6 frames, and up to 3 more are allowed for the brake value to
    // rise. The limit of 60 only ends the loop if reverse never comes.
    while (mDrive.mGearbox.mTarget != GEAR_REVERSE && frames < 60)
    {
        Frame(brake);
        ++frames;
    }
    ASSERT_EQ(mDrive.mGearbox.mTarget, GEAR_REVERSE);
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 9);
    EXPECT_EQ(mDrive.mGearbox.mCurrent, GEAR_SHIFTING);
    EXPECT_EQ(mSounds.Take(), (std::vector<int>{DRIVE_SOUND_SHIFT_DOWN}));
    EXPECT_FLOAT_EQ(mDrive.mControls.mBrake.GetTarget(), 1.0f) << "still braking while the shift runs";

    // Seven frames are about 0.117 s, just enough for the 0.1 s shift to finish. The next frame is
    // the first to read the pad in reverse, where the left trigger moves over from the brake to
    // the throttle.
    Frames(brake, 7);
    ASSERT_EQ(mDrive.mGearbox.mCurrent, GEAR_REVERSE);
    Frame(brake);
    EXPECT_FLOAT_EQ(mDrive.mControls.mThrottle.GetTarget(), -1.0f) << "the brake trigger drives backwards";
    EXPECT_EQ(mDrive.mControls.mBrake.GetTarget(), 0.0f);

    struct Case
    {
        const char* what;
        SlController pad;
    };
    const Case cases[] = {{"right trigger pressed", PadState(0.5f, 1)},
                          {"left trigger released", PadState(0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Puts the gearbox into reverse at once, and the throttle to full, so both cases start
        // alike. In the first the left trigger is still held, which shows that the right one alone
        // is enough to leave reverse.
        mDrive.mGearbox.SetGear(GEAR_REVERSE);
        mDrive.mControls.mThrottle.Reset(-1);
        mSounds.Take();
        Frame(c.pad);
        EXPECT_EQ(mDrive.mGearbox.mTarget, GEAR_NEUTRAL);
        EXPECT_EQ(mSounds.Take(), (std::vector<int>{DRIVE_SOUND_SHIFT_UP}));
        EXPECT_FLOAT_EQ(mDrive.mReverseTimer, kDriveReverseDelay);
        EXPECT_LE(mDrive.mControls.mThrottle.GetValue(), 0.0f);
        EXPECT_GT(mDrive.mControls.mThrottle.GetValue(), -0.2f) << "the throttle was dropped to 0";
    }
}

TEST_F(DriveTrainControlsTest, AutomaticShiftPoints)
{
    // A sound of -1 means that none is expected.
    struct Case
    {
        int target;
        float rpm, speed, throttle;
        int newTarget;
        int sound;
    };
    // Shifting up needs both the rpm and the speed: 3799 rpm fails even at speed 20, and 7000 rpm
    // fails at 13.5. Second gear is kept down to just above 9, well below the speed for shifting
    // up, so the gearbox does not hunt between the two.
    const Case cases[] = {
        {GEAR_NEUTRAL, 0, 0, -0.5f, GEAR_FIRST, DRIVE_SOUND_SHIFT_UP},
        {GEAR_NEUTRAL, 0, 0, -0.005f, GEAR_NEUTRAL, -1},
        {GEAR_FIRST, 3801, 13.7f, -1, GEAR_SECOND, DRIVE_SOUND_SHIFT_UP},
        {GEAR_FIRST, 3799, 20, -1, GEAR_FIRST, -1},
        {GEAR_FIRST, 7000, 13.5f, -1, GEAR_FIRST, -1},
        {GEAR_FIRST, 1000, 0.4f, 0, GEAR_NEUTRAL, DRIVE_SOUND_SHIFT_DOWN},
        {GEAR_FIRST, 1000, 0.4f, -0.5f, GEAR_FIRST, -1},
        {GEAR_SECOND, 5000, 9.0f, -1, GEAR_FIRST, DRIVE_SOUND_SHIFT_DOWN},
        {GEAR_SECOND, 5000, 9.1f, 0, GEAR_SECOND, -1},
    };
    mDrive.StartEngine();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gear " << c.target << " rpm " << c.rpm << " speed " << c.speed);
        mDrive.mGearbox.SetGear(c.target);
        mDrive.mRpm = c.rpm;
        mDrive.mSpeed = c.speed;
        mDrive.mControls.mThrottle.Reset(c.throttle);
        mDrive.mReverseTimer = 0.05f;
        mSounds.Take();
        // Called by itself and not through Frame, so it judges exactly the rpm, speed and throttle
        // set above.
        mDrive.AutomaticGearbox(nullptr, kFrame);
        EXPECT_EQ(mDrive.mGearbox.mTarget, c.newTarget);
        std::vector<int> expected;
        if (c.sound >= 0)
            expected.push_back(c.sound);
        EXPECT_EQ(mSounds.Take(), expected);
        if (c.target == GEAR_FIRST && c.newTarget == GEAR_NEUTRAL)
        {
            EXPECT_FLOAT_EQ(mDrive.mReverseTimer, kDriveReverseDelay) << "the reverse delay starts again";
        }
    }
}
