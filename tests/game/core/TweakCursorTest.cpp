/*
 * Moves a cursor through a table of tunable variables and changes the selected one in steps. The
 * VarDb table describes each entry by name, place and step, while the values live in a separate
 * Tuning struct that the cursor gets as its target. Next and Prev choose the entry; the increase
 * and decrease calls then write through the table into the target. The fixture builds a new table
 * and target for each test and frees the table afterwards.
 */
#include "TweakCursor.h"

#include "VarDb.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace
{
struct Tuning
{
    float grip;
    float power;
    int gears;
    float drag;
};

class TweakCursorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mDb = VarDbCreate(4);
        // The 1 after the offset marks the place as relative to the target; an entry with 0 there
        // holds an absolute address.
        VarDbAddFloat(mDb, "grip", offsetof(Tuning, grip), 1, 0, 2, 3);
        VarDbAddFloat(mDb, "power", offsetof(Tuning, power), 1, 0, 2, 3);
        VarDbAddInt(mDb, "gears", offsetof(Tuning, gears), 1, 0, 2, 3);
        VarDbAddFloat(mDb, "drag", offsetof(Tuning, drag), 1, 0, 2, 3);
        // The steps are powers of two, so the sums are exact and the tests can compare floats with
        // plain equality.
        mDb->entries[0].step = 0.5f;
        mDb->entries[1].step = 0.25f;
        mDb->entries[2].step = 1.0f;
        mDb->entries[3].step = 0.125f;
    }
    void TearDown() override { VarDbFree(mDb); }

    VarDb* mDb = nullptr;
    Tuning mTuning = {1.0f, 2.0f, 5, 0.0f};
};

TEST_F(TweakCursorTest, NextAndPrevWrapAround)
{
    TweakCursor cursor(mDb, &mTuning);
    EXPECT_EQ(4, cursor.GetCount());
    EXPECT_EQ(0, cursor.GetIndex());
    // Prev from entry 0 goes to 3, the last of four, and Next from there comes back to 0.
    cursor.Prev();
    EXPECT_EQ(3, cursor.GetIndex());
    cursor.Next();
    EXPECT_EQ(0, cursor.GetIndex());
    cursor.Next();
    cursor.Next();
    EXPECT_EQ(2, cursor.GetIndex());
    EXPECT_STREQ("gears", cursor.GetName(2));
}

TEST_F(TweakCursorTest, StepsChangeTheSelectedValueWithoutClamping)
{
    TweakCursor cursor;
    cursor.SetTable(mDb);
    cursor.SetTarget(&mTuning);
    cursor.Increase();
    EXPECT_EQ(1.5f, mTuning.grip);
    // The "More" calls move ten steps: 1.5 + 10 x 0.5 = 6.5 here, and 1.75 - 10 x 0.25 = -0.75 for
    // power below.
    cursor.IncreaseMore();
    EXPECT_EQ(6.5f, mTuning.grip);
    cursor.Next();
    cursor.Decrease();
    EXPECT_EQ(1.75f, mTuning.power);
    cursor.DecreaseMore();
    EXPECT_EQ(-0.75f, mTuning.power);
    EXPECT_EQ(-0.75f, cursor.GetValue(1));
    EXPECT_EQ(6.5f, cursor.GetValue(0));
    EXPECT_EQ(0.0f, cursor.GetValue(3));
}

TEST_F(TweakCursorTest, OnlyFloatEntriesChange)
{
    TweakCursor cursor(mDb, &mTuning);
    cursor.Next();
    cursor.Next();
    // Entry 2 is an int. The step leaves it at 5, and GetValue gives 0 for it instead of
    // converting.
    cursor.IncreaseMore();
    EXPECT_EQ(5, mTuning.gears);
    EXPECT_EQ(0.0f, cursor.GetValue(2));
}

TEST_F(TweakCursorTest, AbsoluteAddressesWithoutATarget)
{
    static float global = 3.0f;
    VarDb* db = VarDbCreate(1);
    // The entry stores the address of the variable itself, so the cursor can change it without a
    // target.
    VarDbAddFloat(db, "global", reinterpret_cast<intptr_t>(&global), 0, 0, 1, 3);
    db->entries[0].step = 0.5f;
    TweakCursor cursor(db);
    cursor.Decrease();
    EXPECT_EQ(2.5f, global);
    EXPECT_EQ(2.5f, cursor.GetValue(0));
    VarDbFree(db);
}

TEST_F(TweakCursorTest, EmptyOrMissingTablesSelectNothing)
{
    VarDb* empty = VarDbCreate(0);
    // No table and a table with no entries must behave alike. With a count of 0 there is nothing
    // to wrap to, so the index stays 0.
    TweakCursor cursors[] = {TweakCursor(), TweakCursor(empty)};
    for (TweakCursor& cursor : cursors)
    {
        cursor.Next();
        cursor.Prev();
        cursor.Increase();
        cursor.DecreaseMore();
        EXPECT_EQ(0, cursor.GetIndex());
        EXPECT_EQ(0, cursor.GetCount());
        EXPECT_STREQ("", cursor.GetName(0));
        EXPECT_EQ(0.0f, cursor.GetValue(0));
    }
    TweakCursor cursor(mDb, &mTuning);
    // The cursor stands on entry 3 when the table changes. SetTable puts it back to 0, as the old
    // index could lie past the end of the new table.
    cursor.Prev();
    cursor.SetTable(empty);
    EXPECT_EQ(0, cursor.GetIndex());
    EXPECT_STREQ("", cursor.GetName(-1));
    VarDbFree(empty);
}
} // namespace
