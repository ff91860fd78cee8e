/*
 * Checks that the tuning table lists its entries in a fixed order and that setting an entry from
 * text writes straight into the global it stands for.
 */
#include "MowerTuning.h"

#include "MowerSpec.h"
#include "VarDb.h"

#include <gtest/gtest.h>

TEST(MowerTuningTest, TheTableEditsTheClassWideValuesInItsOrder)
{
    VarDb* db = MowerTuningCreateTable();
    ASSERT_NE(db, nullptr);
    const char* order[kMowerTuningEntries] = {
        "torque",    "slipFact",      "frontMu1",      "frontMu2",      "rearMu1",         "rearMu2",
        "downForce", "brakeConst",    "wheelERP",      "wheelCFM",      "finalDriveRatio", "muFactor",
        "muRolling", "modelOffset.y", "riderAttach.y", "cameraOffset.y"};
    // The count has to match before the loop, because the loop indexes both arrays with it.
    ASSERT_EQ(db->count, kMowerTuningEntries);
    for (int i = 0; i < kMowerTuningEntries; ++i)
        EXPECT_STREQ(db->entries[i].name, order[i]);
    EXPECT_FLOAT_EQ(VarDbFind(db, "rearMu2")->step, 0.001f);
    EXPECT_FLOAT_EQ(VarDbFind(db, "wheelCFM")->step, 0.0001f);
    EXPECT_FLOAT_EQ(VarDbFind(db, "downForce")->step, 5.0f);
    EXPECT_FLOAT_EQ(VarDbFind(db, "torque")->def.f, 105.0f);

    ASSERT_EQ(VarDbSetFromText(VarDbFind(db, "downForce"), nullptr, "-40"), 0);
    EXPECT_FLOAT_EQ(gMowerTuning.mDownForce, -40.0f);
    ASSERT_EQ(VarDbSetFromText(VarDbFind(db, "cameraOffset.y"), nullptr, "1.5"), 0);
    EXPECT_FLOAT_EQ(gMowerTuneCameraOffset.y, 1.5f);
    MowerTuningSetDefaults(&gMowerTuning);
    EXPECT_FLOAT_EQ(gMowerTuning.mDownForce, 0.0f);
    // Resetting the tuning defaults is followed by clearing this offset by hand, as it is a
    // separate global.
    gMowerTuneCameraOffset.y = 0;
    VarDbFree(db);
}
