// The text sources of the sample data through the game's own readers: every part catalogue, jersey list,
// roster, surface table and track list loads from the built tree, and every item sets every key its kind
// declares, so that no value silently falls back to a default.
#include "JerseyList.h"
#include "NpcRoster.h"
#include "PartCatalogue.h"
#include "SampleData.h"
#include "SlText.h"
#include "SurfaceTable.h"
#include "TestRequire.h"
#include "TrackList.h"
#include "VarDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string KeyOf(const char* section, const char* key)
{
    return std::string(section) + ":" + key;
}
} // namespace

class DataReadersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tb-sampledata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        TB_REQUIRE(std::filesystem::exists(std::string(kSampleDataDefaultTypefaces) + "/DejaVuSans-Bold.ttf"),
                   "DejaVu is not installed");
        SampleDataOptions options;
        options.sourceDir = TB_SAMPLE_SOURCES;
        options.outDir = mDir + "/Data";
        std::string error;
        ASSERT_EQ(SampleDataBuild(options, &error), 0) << error;
    }

    void TearDown() override
    {
        SlTextUnload();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    std::string File(const char* name) const { return mDir + "/Data/" + name; }

    // Every key of the kind's table is present in each of the count sections.
    template <typename Item> void ExpectEveryKey(const char* format, int count)
    {
        VarDb* db = Item::Table();
        ASSERT_NE(db, nullptr);
        ASSERT_GE(SlTextLoad(File("MowerData.ini").c_str()), 0);
        for (int i = 0; i < count; ++i)
        {
            char section[32];
            snprintf(section, sizeof section, format, i);
            ASSERT_EQ(SlTextSetSection(section), 0) << section;
            for (int k = 0; k < db->count; ++k)
            {
                const char* key = db->entries[k].name;
                if (!key[0])
                    continue;
                char value[SL_TEXT_VALUE_SIZE];
                EXPECT_EQ(SlTextGetString(value, key, "", sizeof value), 0) << KeyOf(section, key);
            }
        }
    }

    template <typename Item> void ExpectCatalogue(const char* format)
    {
        std::unique_ptr<PartCatalogue<Item>> catalogue(
            PartCatalogue<Item>::Load(File("MowerData.ini").c_str()));
        ASSERT_NE(catalogue, nullptr) << format;
        EXPECT_GE(catalogue->Count(), 2) << format;
        EXPECT_LE(catalogue->Count(), 3) << format;
        ExpectEveryKey<Item>(format, catalogue->Count());
    }

    std::string mDir;
};

TEST_F(DataReadersTest, PartCataloguesLoadWithEveryKeySet)
{
    ExpectCatalogue<ChassisItem>("Chassis%02i");
    ExpectCatalogue<EngineItem>("Engine%02i");
    ExpectCatalogue<TireItem>("Tire%02i");
    ExpectCatalogue<BrakeItem>("Brake%02i");
    ExpectCatalogue<SprocketItem>("Sprocket%02i");
    ExpectCatalogue<StarterItem>("Starter%02i");

    std::unique_ptr<EngineCatalogue> engines(EngineCatalogue::Load(File("MowerData.ini").c_str()));
    for (int i = 0; i < engines->Count(); ++i)
        EXPECT_GE(engines->GetItem(i)->mTorqueCurve.Count(), 2) << "engine " << i << " torque curve";
}

TEST_F(DataReadersTest, JerseysAndTheRosterFitTheCatalogues)
{
    JerseyList jerseys;
    ASSERT_EQ(jerseys.Load(File("MowerData.ini").c_str()), 0);
    EXPECT_GE(jerseys.Count(), 2);
    NpcRoster roster;
    ASSERT_EQ(roster.Load(File("MowerData.ini").c_str()), 0);
    ASSERT_GE(roster.Count(), 7);
    std::unique_ptr<ChassisCatalogue> chassis(ChassisCatalogue::Load(File("MowerData.ini").c_str()));
    std::unique_ptr<EngineCatalogue> engines(EngineCatalogue::Load(File("MowerData.ini").c_str()));
    std::unique_ptr<TireCatalogue> tires(TireCatalogue::Load(File("MowerData.ini").c_str()));
    std::unique_ptr<BrakeCatalogue> brakes(BrakeCatalogue::Load(File("MowerData.ini").c_str()));
    std::unique_ptr<SprocketCatalogue> sprockets(SprocketCatalogue::Load(File("MowerData.ini").c_str()));
    std::unique_ptr<StarterCatalogue> starters(StarterCatalogue::Load(File("MowerData.ini").c_str()));
    int lastBrags = -1;
    for (int i = 0; i < roster.Count(); ++i)
    {
        const NpcRacer& r = *roster.GetItem(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.mJersey >= 0 && r.mJersey < jerseys.Count());
        EXPECT_NE(chassis->GetItem(r.mChassis), nullptr);
        EXPECT_NE(engines->GetItem(r.mEngine), nullptr);
        EXPECT_NE(tires->GetItem(r.mTires), nullptr);
        EXPECT_NE(brakes->GetItem(r.mBrake), nullptr);
        EXPECT_NE(sprockets->GetItem(r.mSprocket), nullptr);
        EXPECT_NE(starters->GetItem(r.mStarter), nullptr);
        EXPECT_GE(r.mBrags, lastBrags) << "the roster is in ascending order of brags";
        lastBrags = r.mBrags;
    }
}

// The prices are set against the brags a race pays (14, 10, 8 and 2 by place, 1 for a practice run): a
// player who finishes third can buy a first part within three races, and everything on offer costs
// less than the Part's own "unlock everything" profile spends (720 earned, 73 left).
TEST_F(DataReadersTest, PricesFitTheBragsARacePays)
{
    const std::string data = File("MowerData.ini");
    std::unique_ptr<ChassisCatalogue> chassis(ChassisCatalogue::Load(data.c_str()));
    std::unique_ptr<EngineCatalogue> engines(EngineCatalogue::Load(data.c_str()));
    std::unique_ptr<TireCatalogue> tires(TireCatalogue::Load(data.c_str()));
    std::unique_ptr<BrakeCatalogue> brakes(BrakeCatalogue::Load(data.c_str()));
    std::unique_ptr<SprocketCatalogue> sprockets(SprocketCatalogue::Load(data.c_str()));
    std::unique_ptr<StarterCatalogue> starters(StarterCatalogue::Load(data.c_str()));
    JerseyList jerseys;
    ASSERT_EQ(jerseys.Load(data.c_str()), 0);

    std::vector<std::vector<int>> kinds(6);
    auto prices = [](auto& catalogue, std::vector<int>* out)
    {
        for (int i = 0; i < catalogue->Count(); ++i)
            out->push_back(catalogue->GetItem(i)->mHead.mPrice);
    };
    prices(chassis, &kinds[0]);
    prices(engines, &kinds[1]);
    prices(tires, &kinds[2]);
    prices(brakes, &kinds[3]);
    prices(sprockets, &kinds[4]);
    prices(starters, &kinds[5]);
    int total = 0;
    int cheapest = 1 << 30;
    for (size_t k = 0; k < kinds.size(); ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_GE(kinds[k].size(), 2u);
        EXPECT_EQ(kinds[k][0], 0) << "the stock part is free";
        for (size_t i = 1; i < kinds[k].size(); ++i)
        {
            EXPECT_GT(kinds[k][i], kinds[k][i - 1]) << "a better part costs more";
            total += kinds[k][i];
            cheapest = std::min(cheapest, kinds[k][i]);
        }
    }
    for (int i = 0; i < jerseys.Count(); ++i)
    {
        EXPECT_LE(jerseys.GetItem(i)->mPrice, 5) << "jersey " << i;
        total += jerseys.GetItem(i)->mPrice;
    }
    EXPECT_GT(cheapest, 8) << "one third place does not buy a part";
    EXPECT_LE(cheapest, 3 * 8) << "three third places buy a part";
    EXPECT_LE(total, 720 - 73);
    EXPECT_GE(total, 10 * 2 * 14) << "everything takes several perfect two-track seasons";

    // The stock starter is the one a player starts with and always waits its longest delay for.
    const StarterItem* stock = starters->GetItem(0);
    EXPECT_LE(stock->mMaxDelay, 1.0f);
    for (int i = 1; i < starters->Count(); ++i)
    {
        EXPECT_LT(starters->GetItem(i)->mMinDelay, starters->GetItem(i - 1)->mMinDelay) << i;
        EXPECT_LT(starters->GetItem(i)->mMaxDelay, starters->GetItem(i - 1)->mMaxDelay) << i;
    }

    // The computer racers rise with the player: the first twenty race stock mowers at a moderate skill,
    // and no racer holds parts worth more than its brags would have bought.
    NpcRoster roster;
    ASSERT_EQ(roster.Load(data.c_str()), 0);
    EXPECT_GE(roster.Count(), 30);
    EXPECT_LE(roster.Count(), 40);
    for (int i = 0; i < roster.Count(); ++i)
    {
        const NpcRacer& r = *roster.GetItem(i);
        SCOPED_TRACE(i);
        const int held = kinds[0][r.mChassis] + kinds[1][r.mEngine] + kinds[2][r.mTires] +
                         kinds[3][r.mBrake] + kinds[4][r.mSprocket] + kinds[5][r.mStarter];
        EXPECT_LE(held, r.mBrags);
        EXPECT_GE(r.mAggro, 0.5f);
        EXPECT_LE(r.mAggro, 1.0f);
        if (i < 20)
        {
            EXPECT_EQ(held, 0) << "stock parts";
            EXPECT_LE(r.mAggro, 0.8f);
        }
    }
    // A new player (no brags yet) meets only stock mowers.
    for (int n = 0; n < 5; ++n)
    {
        NpcRacer* picked = roster.PickForRace(0);
        ASSERT_NE(picked, nullptr);
        EXPECT_LT(picked - roster.GetItem(0), 20);
    }
}

TEST_F(DataReadersTest, SurfacesAndTracksLoad)
{
    SurfaceTable* table = SurfaceTable::Acquire();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Load(File("Surfaces.ini").c_str()), 0);
    for (const char* name : {"Grass", "Dirt", "Tarmac", "HayBale"})
        EXPECT_NE(SurfaceTable::FindSurface(name), nullptr) << name;
    SurfaceTable::Release();

    TrackList tracks;
    ASSERT_EQ(tracks.Load(File("Maps/Tracks.ini").c_str()), 0);
    ASSERT_EQ(tracks.Count(), 2);
    // The trophy den's places are the uuids 1 to 18.
    EXPECT_EQ(tracks.Find(0)->uuid, 1);
    EXPECT_EQ(tracks.Find(1)->uuid, 2);
    EXPECT_EQ(tracks.Find(0)->lastInSeason, 0);
    EXPECT_EQ(tracks.Find(1)->lastInSeason, 1);
    tracks.Free();
}
