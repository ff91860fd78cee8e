// The mower class's developer tuning values: class-wide, not per mower. The drive train always reads
// "downForce"; the others replace the spec's values only while the "developer" variable is set. The
// table binds them by address (its record is NULL), with the three offset keys on the y components of
// the last built spec's offsets (MowerSpec.h).
#pragma once

struct VarDb;

struct MowerTuning
{
    float mTorque;
    float mSlipFact;
    float mFrontMu1;
    float mFrontMu2;
    float mRearMu1;
    float mRearMu2;
    float mDownForce;
    float mBrakeConst;
    float mWheelErp;
    float mWheelCfm;
    float mFinalDriveRatio;
    float mMuFactor;
    float mMuRolling;
};

constexpr int kMowerTuningEntries = 16;
constexpr MowerTuning kMowerTuningDefaults = {105.0f, 0.0f,  2.0f,   1.2f, 3.0f, 1.2f, 0.0f,
                                              300.0f, 0.25f, 0.004f, 6.5f, 1.0f, 5.0f};

extern MowerTuning gMowerTuning;

void MowerTuningSetDefaults(MowerTuning* t);
// The sixteen entries in table order with their editor ranges and steps; NULL without memory. The caller
// frees it with VarDbFree.
VarDb* MowerTuningCreateTable();
