/*
 * Holds the live tuning values and builds the table through which they can be edited. Each entry
 * points straight at its global variable, so the table keeps no values of its own and a write
 * through an entry changes gMowerTuning or an offset vector directly.
 */
#include "MowerTuning.h"

#include "MowerSpec.h"
#include "VarDb.h"

MowerTuning gMowerTuning = kMowerTuningDefaults;

namespace
{
constexpr int kTuningFlags = 3;

struct TuningKey
{
    const char* name;
    float* field;
    float def;
    float min;
    float max;
    float step;
};

// VarDbAddFloat takes no step, so the entry is looked up afterwards to set it. A key that could
// not be added is skipped and the rest still go in.
void Add(VarDb* db, const TuningKey& key)
{
    // The absolute address goes where a table with a record has an offset into that record.
    if (VarDbAddFloat(db, key.name, reinterpret_cast<intptr_t>(key.field), key.def, key.min, key.max,
                      kTuningFlags) != 0)
        return;
    VarDbEntry* entry = VarDbFind(db, key.name);
    if (entry)
        entry->step = key.step;
}
} // namespace

void MowerTuningSetDefaults(MowerTuning* t)
{
    *t = kMowerTuningDefaults;
}

VarDb* MowerTuningCreateTable()
{
    VarDb* db = VarDbCreate(kMowerTuningEntries);
    if (!db)
        return nullptr;
    MowerTuning& t = gMowerTuning;
    const MowerTuning& d = kMowerTuningDefaults;
    // The array size rejects an extra row at compile time but not a missing one, which would reach
    // Add with a null name.
    const TuningKey keys[kMowerTuningEntries] = {
        {"torque", &t.mTorque, d.mTorque, -1000, 1000, 1.0f},
        {"slipFact", &t.mSlipFact, d.mSlipFact, -1000, 1000, 0.01f},
        {"frontMu1", &t.mFrontMu1, d.mFrontMu1, -1000, 1000, 0.01f},
        {"frontMu2", &t.mFrontMu2, d.mFrontMu2, -1000, 1000, 0.01f},
        {"rearMu1", &t.mRearMu1, d.mRearMu1, -1000, 1000, 0.01f},
        {"rearMu2", &t.mRearMu2, d.mRearMu2, -1000, 1000, 0.001f},
        {"downForce", &t.mDownForce, d.mDownForce, -1000, 1000, 5.0f},
        {"brakeConst", &t.mBrakeConst, d.mBrakeConst, -1000, 1000, 20.0f},
        {"wheelERP", &t.mWheelErp, d.mWheelErp, 0, 1, 0.01f},
        {"wheelCFM", &t.mWheelCfm, d.mWheelCfm, 0, 1, 0.0001f},
        {"finalDriveRatio", &t.mFinalDriveRatio, d.mFinalDriveRatio, 0, 1, 0.1f},
        {"muFactor", &t.mMuFactor, d.mMuFactor, 0, 1, 0.01f},
        {"muRolling", &t.mMuRolling, d.mMuRolling, 0, 10, 0.1f},
        {"modelOffset.y", &gMowerTuneModelOffset.y, 0, -5, 5, 0.01f},
        {"riderAttach.y", &gMowerTuneRiderAttach.y, 0, -5, 5, 0.01f},
        {"cameraOffset.y", &gMowerTuneCameraOffset.y, 0, -5, 5, 0.01f},
    };
    for (const TuningKey& key : keys)
        Add(db, key);
    return db;
}
