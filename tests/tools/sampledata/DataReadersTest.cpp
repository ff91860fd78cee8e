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

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
