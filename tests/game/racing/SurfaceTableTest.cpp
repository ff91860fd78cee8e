/*
 * Loads surface definitions from ini files and checks the resulting list, the table of pair
 * records and the lookup by name. The fixture takes one reference on the shared table and gives it
 * back after each test, while the singleton tests count references on their own. Most tests load
 * the shared fixture file or a small file written on the spot, then walk the list or ask for
 * pairs. The last test looks at single records and the variable tables their classes share.
 */
#include "SurfaceTable.h"
#include "RacingTestSupport.h"
#include "Surface.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
const std::string kFixture = std::string(TB_FIXTURES) + "/racing/Surfaces.ini";

class SurfaceTableTest : public racingtest::LogTest
{
  protected:
    void SetUp() override
    {
        racingtest::LogTest::SetUp();
        mTable = SurfaceTable::Acquire();
    }

    void TearDown() override
    {
        SurfaceTable::Release();
        // The size is static and outlives the table, so it is put back for the tests that follow.
        SurfaceTable::sPairTableSize = kSurfacePairTableSize;
        racingtest::LogTest::TearDown();
    }

    int Count() const
    {
        int n = 0;
        for (Surface* s = mTable->mHead; s; s = s->mNext)
            ++n;
        return n;
    }

    Surface* ById(int id) const
    {
        // Ids are searched, not names, because two surfaces in the fixture share the name Grass.
        for (Surface* s = mTable->mHead; s; s = s->mNext)
        {
            if (s->mId == id)
                return s;
        }
        return nullptr;
    }

    SurfaceTable* mTable = nullptr;
};

TEST_F(SurfaceTableTest, TheFixtureLoadsItsSurfaces)
{
    ASSERT_EQ(0, mTable->Load(kFixture.c_str()));
    EXPECT_EQ(4, Count());
    Surface* grass = ById(0);
    ASSERT_NE(nullptr, grass);
    EXPECT_STREQ("Grass", grass->name);
    EXPECT_FLOAT_EQ(1.5f, grass->mu1);
    EXPECT_FLOAT_EQ(0.75f, grass->mu2);
    EXPECT_FLOAT_EQ(0.1f, grass->elasticity);
    EXPECT_EQ(2, grass->flags);
    EXPECT_FLOAT_EQ(0.02f, grass->slip2);
    EXPECT_EQ(1, grass->cats);
    // -3 has each bit set except the one worth 2.
    EXPECT_EQ(-3, grass->collideCats);

    // A missing key takes the declared default, not the fresh record's value.
    Surface* dirt = SurfaceTable::FindSurface("Dirt");
    ASSERT_NE(nullptr, dirt);
    EXPECT_EQ(1, dirt->mId);
    // The declared default is 0, while a Surface made in code starts with 100000.
    EXPECT_EQ(0.0f, dirt->mu1);
    EXPECT_FLOAT_EQ(0.5f, dirt->mu2);
    EXPECT_EQ(-1, dirt->cats);
    EXPECT_EQ(-1, dirt->collideCats);

    // The later of two definitions wins; names are exact.
    Surface* found = SurfaceTable::FindSurface("Grass");
    ASSERT_NE(nullptr, found);
    // Surfaces 0 and 3 are both called Grass; the lookup returns 3.
    EXPECT_EQ(3, found->mId);
    EXPECT_FLOAT_EQ(3.0f, found->mu1);
    EXPECT_EQ(nullptr, SurfaceTable::FindSurface("grass"));
    EXPECT_EQ(nullptr, SurfaceTable::FindSurface("Ice"));
    EXPECT_EQ(nullptr, SurfaceTable::FindSurface(nullptr));
}

TEST_F(SurfaceTableTest, PairRecordsAreSymmetricAndOnlyForEarlierWithLater)
{
    mTable->Load(kFixture.c_str());
    SurfaceInterface* grassDirt = mTable->GetPair(0, 1);
    ASSERT_NE(nullptr, grassDirt);
    // Both orders give the very same record, so a change made through one is seen through the
    // other.
    EXPECT_EQ(grassDirt, mTable->GetPair(1, 0));
    EXPECT_FLOAT_EQ(0.5f, grassDirt->mu1);
    EXPECT_FLOAT_EQ(0.25f, grassDirt->mu2);
    EXPECT_FLOAT_EQ(0.125f, grassDirt->elasticity);
    EXPECT_EQ(1, grassDirt->flags);

    ASSERT_NE(nullptr, mTable->GetPair(0, 2));
    EXPECT_EQ(0.0f, mTable->GetPair(0, 2)->mu2) << "a loaded pair takes 0 for a missing key";
    ASSERT_NE(nullptr, mTable->GetPair(2, 1));
    // The loader reads only sections with the lower id first, so the pair 2 and 1 takes its values
    // from I-001-002.
    EXPECT_FLOAT_EQ(2.0f, mTable->GetPair(2, 1)->mu1) << "I-002-001 is never read";
    ASSERT_NE(nullptr, mTable->GetPair(3, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, mTable->GetPair(i, i)) << i;
    // A pair within range is null when it has no record. Ids outside the table, such as 16 or -1,
    // also give null instead of reading past its ends.
    EXPECT_EQ(nullptr, mTable->GetPair(1, 3));
    EXPECT_EQ(nullptr, mTable->GetPair(0, 16));
    EXPECT_EQ(nullptr, mTable->GetPair(-1, 0));
}

TEST_F(SurfaceTableTest, AMissingFileLeavesTheTableEmptyAndSaysSo)
{
    // Loaded first so that the failed load has old surfaces, pairs and names to clear.
    mTable->Load(kFixture.c_str());
    // The result is 0 even for a file that cannot be read, so a caller learns of the failure only
    // from the log or the empty table.
    EXPECT_EQ(0, mTable->Load((mDir + "/Nowhere.ini").c_str()));
    EXPECT_EQ(0, Count());
    EXPECT_EQ(nullptr, mTable->GetPair(0, 1));
    EXPECT_EQ(nullptr, SurfaceTable::FindSurface("Grass"));
    EXPECT_NE(std::string::npos, LogText().find("Surfaces: cannot read"));

    mTable->Load(WriteFile("Empty.ini", "[General]\nnumSurfaces=0\n").c_str());
    EXPECT_EQ(0, Count());
    // "!" is the default name of a surface without a section, so finding none shows that no
    // default surface was slipped in.
    EXPECT_EQ(nullptr, SurfaceTable::FindSurface("!"));
}

TEST_F(SurfaceTableTest, LoadingAgainReplacesTheOldSurfaces)
{
    mTable->Load(kFixture.c_str());
    // The file announces two surfaces but describes only the second, so surface 0 is built purely
    // from defaults.
    mTable->Load(
        WriteFile("One.ini", "[General]\nnumSurfaces=2\n[Surf001]\nname=Mud\n[I-000-001]\nmu1=7\n").c_str());
    EXPECT_EQ(2, Count());
    // Numbering starts again at 0 with each load. Carrying on after the four fixture surfaces
    // would give ids 4 and 5, and the pair sections would no longer match.
    EXPECT_EQ(2, mTable->mNextId);
    Surface* first = ById(0);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("!", first->name) << "a missing section leaves the declared defaults";
    EXPECT_EQ(0.0f, first->mu1);
    EXPECT_EQ(1, SurfaceTable::FindSurface("Mud")->mId);
    EXPECT_FLOAT_EQ(7.0f, mTable->GetPair(0, 1)->mu1);
    // The fixture had a record for this pair, so a null here shows that old pairs go together with
    // the old surfaces.
    EXPECT_EQ(nullptr, mTable->GetPair(0, 2));
}

TEST_F(SurfaceTableTest, FileCountsAreBounded)
{
    // Twenty surfaces are more than the 16 the pair table covers. Pairs 3-4 and 14-15 fit, while
    // 17-18 is dropped with a log message, though the surfaces themselves stay.
    std::string text =
        "[General]\nnumSurfaces=20\n[I-003-004]\nmu1=1\n[I-017-018]\nmu1=2\n[I-014-015]\nmu1=3\n";
    mTable->Load(WriteFile("Twenty.ini", text).c_str());
    EXPECT_EQ(20, Count());
    EXPECT_NE(nullptr, mTable->GetPair(3, 4));
    EXPECT_NE(nullptr, mTable->GetPair(14, 15));
    EXPECT_EQ(nullptr, mTable->GetPair(17, 18));
    EXPECT_NE(std::string::npos, LogText().find("pairs of surfaces 16 and above are not kept"));

    mTable->Load(WriteFile("Huge.ini", "[General]\nnumSurfaces=100000\n").c_str());
    // An oversized count is cut to the limit and logged, and a negative one is treated as no
    // surfaces.
    EXPECT_EQ(kSurfaceMaxCount, Count());
    EXPECT_NE(std::string::npos, LogText().find("numSurfaces 100000"));

    mTable->Load(WriteFile("Negative.ini", "[General]\nnumSurfaces=-5\n").c_str());
    EXPECT_EQ(0, Count());
}

TEST_F(SurfaceTableTest, LongNamesAreCut)
{
    std::string name(60, 'n');
    mTable->Load(WriteFile("Long.ini", "[General]\nnumSurfaces=1\n[Surf000]\nname=" + name + "\n").c_str());
    ASSERT_EQ(1, Count());
    // One byte of the name buffer is kept for the terminator, so at most kSurfaceNameSize - 1
    // characters survive.
    EXPECT_EQ(std::string(kSurfaceNameSize - 1, 'n'), mTable->mHead->name);
}

TEST_F(SurfaceTableTest, MixedPairsComeFromBothSurfaces)
{
    mTable->Load(WriteFile("Two.ini", "[General]\nnumSurfaces=2\n[Surf000]\nmu1=4\nmu2=2\nelasticity=0.5\n"
                                      "[Surf001]\nmu1=9\nmu2=8\nelasticity=0.5\n")
                     .c_str());
    SurfaceInterface* mixed = mTable->MixPair(ById(0), ById(1));
    ASSERT_NE(nullptr, mixed);
    // Friction is the geometric mean: the root of 4 * 9 is 6 and the root of 2 * 8 is 4.
    // Elasticity is the plain product, 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(6.0f, mixed->mu1);
    EXPECT_FLOAT_EQ(4.0f, mixed->mu2);
    EXPECT_FLOAT_EQ(0.25f, mixed->elasticity);
    // Mixing also stores the record in the table, where both orders find it.
    EXPECT_EQ(mixed, mTable->GetPair(1, 0));
    EXPECT_EQ(-1, mTable->SetPair(0, 16, nullptr));
}

TEST(SurfaceTableSingleton, GetAndReleaseCountReferences)
{
    EXPECT_EQ(nullptr, SurfaceTable::FindSurface("Grass"));
    EXPECT_EQ(nullptr, SurfaceTable::Instance()) << "a lookup alone leaves no table behind";

    SurfaceTable* a = SurfaceTable::Acquire();
    SurfaceTable* b = SurfaceTable::Acquire();
    EXPECT_EQ(a, b);
    EXPECT_EQ(2, SurfaceTable::References());
    a->Load(kFixture.c_str());
    SurfaceTable::Release();
    // The second reference keeps the table and its loaded surfaces alive after the first release.
    EXPECT_NE(nullptr, SurfaceTable::FindSurface("Tarmac"));
    EXPECT_EQ(1, SurfaceTable::References());
    SurfaceTable::Release();
    EXPECT_EQ(nullptr, SurfaceTable::Instance());
    SurfaceTable::Release();
    EXPECT_EQ(0, SurfaceTable::References());
}

TEST(SurfaceTableSingleton, ThePairTableSizeIsTakenAtCreation)
{
    SurfaceTable::sPairTableSize = 4;
    SurfaceTable* table = SurfaceTable::Acquire();
    // Restored at once, because this test has no fixture to do it. The table keeps its size of 4,
    // which shows that the setting is read only at creation.
    SurfaceTable::sPairTableSize = kSurfacePairTableSize;
    EXPECT_EQ(4, table->mSize);
    table->Load(kFixture.c_str());
    // With size 4 the highest usable id is 3, so creating a pair with id 4 must fail.
    EXPECT_NE(nullptr, table->GetPair(0, 3));
    EXPECT_EQ(nullptr, table->CreatePair(0, 4));
    SurfaceTable::Release();
}

TEST(SurfaceRecords, FreshRecordsAndTheClassWideTables)
{
    // The variable table exists only while records do: the first record creates it, later ones
    // share it, and it is gone once the last is destroyed.
    EXPECT_EQ(nullptr, Surface::Vars());
    {
        Surface first;
        EXPECT_EQ(100000.0f, first.mu1);
        EXPECT_EQ(100000.0f, first.mu2);
        EXPECT_EQ(-1, first.cats);
        EXPECT_STREQ("", first.name);
        VarDb* shared = Surface::Vars();
        ASSERT_NE(nullptr, shared);
        Surface second;
        EXPECT_EQ(shared, Surface::Vars());
    }
    EXPECT_EQ(nullptr, Surface::Vars());

    EXPECT_EQ(nullptr, SurfaceInterface::Vars());
    {
        SurfaceInterface pair;
        EXPECT_EQ(100000.0f, pair.mu1);
        // Here mu2 starts at a tenth of mu1, unlike Surface, where both start at 100000.
        EXPECT_EQ(10000.0f, pair.mu2);
        EXPECT_EQ(0.0f, pair.elasticity);
        EXPECT_NE(nullptr, SurfaceInterface::Vars());
    }
    EXPECT_EQ(nullptr, SurfaceInterface::Vars());
}
} // namespace
