/*
 * Checks how BuildMowerSpec turns optional parts into a complete MowerSpec. It takes a chassis,
 * then the spec to fill, then engine, tyres, brake, sprocket and starter, and each may be null.
 * The result starts from the "BP Class" values, and a part replaces only those for which it holds
 * a usable number. The tests without a fixture use no parts, the presets, or one brake item edited
 * in place. The fixture loads real catalogues, which must outlive the specs because a spec can
 * point into an engine item.
 */
#include "MowerSpec.h"
#include "PartCatalogue.h"
#include "PartsTestSupport.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Compares the three components one by one, so a failure prints the label together with the axis
// that differs.
void ExpectVec(const Vec3& v, float x, float y, float z, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// "BP Class" with the build defaults, written out from the tables rather than taken from the code.
void ExpectBpClassWithDefaults(const MowerSpec& s)
{
    EXPECT_STREQ(s.mName, "BP Class");
    EXPECT_STREQ(s.mModelFile, "Models\\Mowers\\MowerVariationA.md3");
    ExpectVec(s.mChassisBox, 1.1176f, 0.7112f, 1.6764f, "chassisBox");
    EXPECT_FLOAT_EQ(s.mChassisMass, 95);
    ExpectVec(s.mRiderBox, 0.2f, 0.65f, 0.2f, "riderBox");
    EXPECT_FLOAT_EQ(s.mRiderMass, 5);
    ExpectVec(s.mRiderPos, 0, 0.254f, 0, "riderPos");
    ExpectVec(s.mModelOffset, 0, -0.45f, 0, "modelOffset");
    ExpectVec(s.mCameraOffset, 0, 0, 0, "cameraOffset");
    ExpectVec(s.mRiderOffset, 0, 0, 0, "riderOffset");
    EXPECT_FLOAT_EQ(s.mMaxSteer, 0.65f);
    EXPECT_FLOAT_EQ(s.mMaxTorque, 17700);
    // Rows are in wheel index order: front left, front right, rear left, rear right, with left at
    // negative x and front at positive z. Only the front pair steers, and only the rear pair has
    // brake and torque shares. The driven flag is 0 in all four rows even where the torque share
    // is 1, so the one cannot be derived from the other.
    struct
    {
        float radius, mass, x, y, z;
        int driven;
        float steer, mu1, mu2, brakeShare, torqueShare;
    } wheels[] = {
        {0.2032f, 2.36f, -0.80264f, -0.3556f, 0.8382f, 0, 0.65f, 1, 1.1f, 0, 0},
        {0.2032f, 2.36f, 0.80264f, -0.3556f, 0.8382f, 0, 0.65f, 1, 1.1f, 0, 0},
        {0.254f, 3.38f, -0.8636f, -0.3556f, -0.8382f, 0, 0, 1.4f, 1.081f, 600, 1},
        {0.254f, 3.38f, 0.8636f, -0.3556f, -0.8382f, 0, 0, 1.4f, 1.081f, 600, 1},
    };
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        const MowerWheelSpec& w = s.mWheels[i];
        EXPECT_FLOAT_EQ(w.mRadius, wheels[i].radius) << i;
        EXPECT_FLOAT_EQ(w.mMass, wheels[i].mass) << i;
        ExpectVec(w.mPos, wheels[i].x, wheels[i].y, wheels[i].z, "wheel pos");
        EXPECT_EQ(w.mDriven, wheels[i].driven) << i;
        EXPECT_FLOAT_EQ(w.mSteer, wheels[i].steer) << i;
        EXPECT_FLOAT_EQ(w.mSuspCfm, 0.004f) << i;
        EXPECT_FLOAT_EQ(w.mSuspErp, 0.25f) << i;
        EXPECT_FLOAT_EQ(w.mMu1, wheels[i].mu1) << i;
        EXPECT_FLOAT_EQ(w.mMu2, wheels[i].mu2) << i;
        EXPECT_FLOAT_EQ(w.mRollA, 0) << i;
        EXPECT_FLOAT_EQ(w.mRollB, 0) << i;
        EXPECT_FLOAT_EQ(w.mBrakeShare, wheels[i].brakeShare) << i;
        EXPECT_FLOAT_EQ(w.mTorqueShare, wheels[i].torqueShare) << i;
        EXPECT_FLOAT_EQ(w.mMuRolling, 5) << i;
    }
    ExpectVec(s.mEyeOffset, 0, 2.1f, -4, "eyeOffset");
    EXPECT_EQ(s.mFourWheelBrake, 0);
    EXPECT_FLOAT_EQ(s.mBrakeTorque, 630);
    EXPECT_FLOAT_EQ(s.mFinalDrive, 6.5f);
    EXPECT_FLOAT_EQ(s.mStartMinDelay, 0.2f);
    EXPECT_FLOAT_EQ(s.mStartMaxDelay, 0.5f);
    EXPECT_EQ(s.mTorqueCurve, nullptr);
}

TEST(MowerSpecTest, NoPartsGiveBpClassWithTheDefaults)
{
    MowerSpec spec;
    // The spec is filled with a nonzero pattern first, so a field that the builder forgets to
    // write cannot pass by happening to be zero or null.
    memset(&spec, 0x5A, sizeof(spec));
    BuildMowerSpec(nullptr, &spec, nullptr, nullptr, nullptr, nullptr, nullptr);
    ExpectBpClassWithDefaults(spec);
}

TEST(MowerSpecTest, PresetsMirrorTheRightWheelsAndCanDrive)
{
    const MowerSpec* truck = MowerSpecPreset(MOWER_PRESET_MONSTER_TRUCK);
    EXPECT_STREQ(truck->mName, "Monster Truck");
    EXPECT_FLOAT_EQ(truck->mWheels[MOWER_WHEEL_FR].mPos.x, 2.34f);
    EXPECT_FLOAT_EQ(truck->mWheels[MOWER_WHEEL_RL].mPos.z, -2.0f);
    EXPECT_EQ(truck->mWheels[MOWER_WHEEL_FL].mDriven, 1);
    EXPECT_FLOAT_EQ(truck->mWheels[MOWER_WHEEL_FL].mSuspCfm, 0.01f);
    EXPECT_FLOAT_EQ(truck->mRiderMass, 0);
    const MowerSpec* test = MowerSpecPreset(MOWER_PRESET_TEST_LAWN_MOWER);
    EXPECT_FLOAT_EQ(test->mWheels[MOWER_WHEEL_RR].mPos.x, 1.8f);
    EXPECT_FLOAT_EQ(test->mWheels[MOWER_WHEEL_RR].mMu1, 16500);
    EXPECT_FLOAT_EQ(test->mWheels[MOWER_WHEEL_FL].mRollB, 0.027f);
    ExpectVec(test->mEyeOffset, -0.4f, 1, -2.5f, "test eye");
    EXPECT_STREQ(MowerSpecPreset(MOWER_PRESET_COMPACT_SUV)->mName, "Compact SUV");
    // The count is one past the last valid preset, and asking for it gives null. The loop below
    // stays under it and may therefore dereference without a check.
    EXPECT_EQ(MowerSpecPreset(MOWER_PRESET_COUNT), nullptr);
    // Steering limit, brake torque and final drive are common to all presets, however different
    // their bodies and wheels are.
    for (int p = 0; p < MOWER_PRESET_COUNT; ++p)
    {
        const MowerSpec* spec = MowerSpecPreset(p);
        EXPECT_FLOAT_EQ(spec->mMaxSteer, 0.65f) << spec->mName;
        EXPECT_FLOAT_EQ(spec->mBrakeTorque, 630) << spec->mName;
        EXPECT_FLOAT_EQ(spec->mFinalDrive, 6.5f) << spec->mName;
    }
}

class MowerSpecPartsTest : public racingtest::LogTest
{
  protected:
    void SetUp() override
    {
        racingtest::LogTest::SetUp();
        std::string data = partstest::MowerData();
        mChassis.reset(ChassisCatalogue::Load(data.c_str()));
        mEngines.reset(EngineCatalogue::Load(data.c_str()));
        mTires.reset(TireCatalogue::Load(data.c_str()));
        mSprockets.reset(SprocketCatalogue::Load(data.c_str()));
        mStarters.reset(StarterCatalogue::Load(data.c_str()));
    }

    // The catalogues own the items that GetItem returns, so they are kept as members for the whole
    // test rather than as locals of SetUp.
    std::unique_ptr<ChassisCatalogue> mChassis;
    std::unique_ptr<EngineCatalogue> mEngines;
    std::unique_ptr<TireCatalogue> mTires;
    std::unique_ptr<SprocketCatalogue> mSprockets;
    std::unique_ptr<StarterCatalogue> mStarters;
};

TEST_F(MowerSpecPartsTest, ChassisOffsetsMoveTheModelNotTheBoxes)
{
    MowerSpec spec;
    BuildMowerSpec(mChassis->GetItem(0), &spec, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(spec.mChassisMass, 120);
    EXPECT_STREQ(spec.mModelFile, "Models\\Mowers\\DeckHand.md3");
    ExpectVec(spec.mModelOffset, 0, 0.1f, 0.2f, "model");
    ExpectVec(spec.mCameraOffset, 0, 0.3f, -0.4f, "camera");
    ExpectVec(spec.mRiderOffset, 0, 0.5f, 0.6f, "rider");
    ExpectVec(spec.mChassisBox, 1.1176f, 0.7112f, 1.6764f, "the box stays BP Class");
    ExpectVec(spec.mRiderPos, 0, 0.254f, 0, "the rider body stays");
    EXPECT_FLOAT_EQ(spec.mMaxSteer, 0.7f);
    EXPECT_FLOAT_EQ(spec.mWheels[MOWER_WHEEL_FR].mSteer, 0.65f) << "wheel angles stay BP Class";
    // Building from a chassis has a side effect: the class-wide tuning offsets take on the chassis
    // values too. A later reader of these globals sees what an earlier build left there.
    ExpectVec(gMowerTuneModelOffset, 0, 0.1f, 0.2f, "tuning model offset");
    ExpectVec(gMowerTuneCameraOffset, 0, 0.3f, -0.4f, "tuning camera offset");
    ExpectVec(gMowerTuneRiderAttach, 0, 0.5f, 0.6f, "tuning rider attach");
}

TEST_F(MowerSpecPartsTest, MissingPartValuesKeepWorkingDefaults)
{
    MowerSpec spec;
    // No mass, no steering angle, model "!": the defaults stay.
    BuildMowerSpec(mChassis->GetItem(1), &spec, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(spec.mChassisMass, 95);
    EXPECT_FLOAT_EQ(spec.mMaxSteer, 0.65f);
    EXPECT_STREQ(spec.mModelFile, "Models\\Mowers\\MowerVariationA.md3");
    // A chassis without offsets gives 0, not the -0.45 that the model offset has when no chassis
    // is passed at all. Offsets therefore come from the chassis as soon as there is one, unlike
    // mass and steering angle, which fall back.
    ExpectVec(spec.mModelOffset, 0, 0, 0, "a loaded chassis without offsets");

    std::unique_ptr<ChassisCatalogue> builtIn(ChassisCatalogue::Load(partstest::MissingMowerData().c_str()));
    std::unique_ptr<EngineCatalogue> builtInEngine(
        EngineCatalogue::Load(partstest::MissingMowerData().c_str()));
    // The same spec is built again without clearing it. The mass goes from 95 to the 10 of this
    // chassis, so nothing may leak from the previous build.
    BuildMowerSpec(builtIn->GetItem(0), &spec, builtInEngine->GetItem(0), nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(spec.mChassisMass, 10);
    EXPECT_FLOAT_EQ(spec.mMaxSteer, 0.65f);
    EXPECT_STREQ(spec.mModelFile, "Models\\Mowers\\MowerVariationA.md3");
    EXPECT_FLOAT_EQ(spec.mMaxTorque, 100);
    EXPECT_EQ(spec.mTorqueCurve, nullptr) << "an empty curve counts as none";
}

TEST_F(MowerSpecPartsTest, EngineTyresSprocketAndStarter)
{
    MowerSpec spec;
    BuildMowerSpec(nullptr, &spec, mEngines->GetItem(0), mTires->GetItem(0), nullptr, mSprockets->GetItem(0),
                   mStarters->GetItem(0));
    EXPECT_FLOAT_EQ(spec.mMaxTorque, 17000);
    // The addresses are compared, not the contents: the spec borrows the curve from the engine
    // item and holds no copy of it.
    EXPECT_EQ(spec.mTorqueCurve, &mEngines->GetItem(0)->mTorqueCurve);
    EXPECT_FLOAT_EQ(spec.mFinalDrive, 7.5f);
    // One tyre item carries separate front and rear values, so each axle is checked against its
    // own set, for example a mass of 2.5 in front and 3.5 behind.
    for (int w = MOWER_WHEEL_FL; w <= MOWER_WHEEL_FR; ++w)
    {
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMass, 2.5f);
        EXPECT_FLOAT_EQ(spec.mWheels[w].mRadius, 0.21f);
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMu1, 1.2f);
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMu2, 1.3f);
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMuRolling, 4);
    }
    for (int w = MOWER_WHEEL_RL; w <= MOWER_WHEEL_RR; ++w)
    {
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMass, 3.5f);
        EXPECT_FLOAT_EQ(spec.mWheels[w].mRadius, 0.254f) << "a radius of 0 keeps BP Class";
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMu1, 1.5f);
        EXPECT_FLOAT_EQ(spec.mWheels[w].mMuRolling, 6);
    }
    // With this starter the minimum becomes 0 in place of the default 0.2, so zero is a legal
    // delay and does not mean "unset" as it does for a radius or a ratio.
    EXPECT_FLOAT_EQ(spec.mStartMinDelay, 0);
    EXPECT_FLOAT_EQ(spec.mStartMaxDelay, 0.5f);

    // The spec still holds the curve pointer of the first engine here. The second build has to
    // reset it to null, or the mower would run on the curve of an engine it no longer has.
    BuildMowerSpec(nullptr, &spec, mEngines->GetItem(1), nullptr, nullptr, mSprockets->GetItem(1), nullptr);
    EXPECT_EQ(spec.mTorqueCurve, nullptr);
    EXPECT_FLOAT_EQ(spec.mFinalDrive, 6.5f) << "a ratio of 0 keeps the default";
}

TEST(MowerSpecBrakeTest, OnlyFourWheelOneBrakesTheFront)
{
    std::unique_ptr<BrakeCatalogue> brakes(BrakeCatalogue::Load(partstest::MissingMowerData().c_str()));
    BrakeItem* brake = brakes->GetItem(0);
    // A torque of 0 is accepted as it is, while a negative one or NaN falls back to 630. The
    // four-wheel flag becomes 1 only for exactly 1, so 2, 0 and -1 all give 0. The two values are
    // judged separately: {-5, 1} keeps the default torque and still brakes the front.
    struct
    {
        float torque;
        int fourWheel;
        float expectedTorque;
        int expectedFourWheel;
    } cases[] = {{500, 1, 500, 1}, {500, 2, 500, 0}, {0, 0, 0, 0}, {-5, 1, 630, 1}, {NAN, -1, 630, 0}};
    for (const auto& c : cases)
    {
        // The item belongs to the catalogue and is changed through its pointer, so one loaded
        // brake serves all cases.
        brake->mTorque = c.torque;
        brake->mFourWheel = c.fourWheel;
        MowerSpec spec;
        BuildMowerSpec(nullptr, &spec, nullptr, nullptr, brake, nullptr, nullptr);
        EXPECT_FLOAT_EQ(spec.mBrakeTorque, c.expectedTorque) << c.torque;
        EXPECT_EQ(spec.mFourWheelBrake, c.expectedFourWheel) << c.fourWheel;
    }
}

} // namespace
