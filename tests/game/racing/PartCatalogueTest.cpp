/*
 * Loads each kind of part catalogue from the mower-data fixtures and checks what ends up in its
 * items, whether the file is whole, truncated or absent. Summarise reduces every catalogue type to
 * the same Summary, so one table can drive all kinds through function pointers. The later tests
 * look at single fields, then at state that outlives one load: the text file that SlText holds and
 * the key table that an item type shares. Both are global, so each test has to leave no file
 * loaded and no catalogue alive.
 */
#include "PartCatalogue.h"
#include "PartsTestSupport.h"
#include "RacingTestSupport.h"

#include "SlText.h"
#include "VarDb.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

using partstest::MissingMowerData;
using partstest::MowerData;
using partstest::TruncatedMowerData;

// Common result for catalogues whose item types differ. It holds copies only, so it stays valid
// after the catalogue is gone.
struct Summary
{
    // A value of -1 means Load returned null, which no row of the table expects.
    int count;
    std::u16string firstName;
    int firstPrice;
    // 1 when the indexes just outside the range, -1 and count, both give null.
    int outsideIsNull;
};

// Works for any catalogue with a static Load, Count and GetItem whose items carry an mHead. The
// catalogue is freed on return, so the name is copied into a string first.
template <class Catalogue> Summary Summarise(const std::string& path)
{
    std::unique_ptr<Catalogue> catalogue(Catalogue::Load(path.c_str()));
    // A null catalogue becomes an ordinary mismatch on the count, so the remaining rows still run.
    if (!catalogue)
        return {-1, u"", 0, 0};
    int count = catalogue->Count();
    int outside = catalogue->GetItem(-1) == nullptr && catalogue->GetItem(count) == nullptr;
    // A missing first item shows as an empty name and price -1, which differs from the built-in
    // item's "!" and 1.
    auto* first = catalogue->GetItem(0);
    return {count, first ? std::u16string(first->mHead.mName) : u"", first ? first->mHead.mPrice : -1,
            outside};
}

class PartCatalogueTest : public racingtest::LogTest
{
};

TEST_F(PartCatalogueTest, CountsNamesAndFallbacks)
{
    // One row per catalogue and file. A row expecting {1, u"!", 1, 1} means that the load found no
    // items and supplied the single built-in one; this holds for a zero count, an absent section
    // and an absent file alike.
    struct
    {
        const char* what;
        Summary (*summarise)(const std::string&);
        std::string path;
        Summary expected;
    } cases[] = {
        {"chassis", Summarise<ChassisCatalogue>, MowerData(), {2, u"Deck Hand", 5, 1}},
        {"engines", Summarise<EngineCatalogue>, MowerData(), {2, u"Putter", 12, 1}},
        {"tyres", Summarise<TireCatalogue>, MowerData(), {1, u"Knobbly", 0, 1}},
        {"brakes: numBrakes 0", Summarise<BrakeCatalogue>, MowerData(), {1, u"!", 1, 1}},
        {"sprockets: capped", Summarise<SprocketCatalogue>, MowerData(), {kPartKindItemMax, u"Small", 3, 1}},
        {"starters: no section", Summarise<StarterCatalogue>, MowerData(), {1, u"!", 1, 1}},
        {"truncated chassis", Summarise<ChassisCatalogue>, TruncatedMowerData(), {3, u"Whole", 0, 1}},
        {"truncated engines", Summarise<EngineCatalogue>, TruncatedMowerData(), {1, u"!", 1, 1}},
        {"missing chassis", Summarise<ChassisCatalogue>, MissingMowerData(), {1, u"!", 1, 1}},
        {"missing engines", Summarise<EngineCatalogue>, MissingMowerData(), {1, u"!", 1, 1}},
        {"missing tyres", Summarise<TireCatalogue>, MissingMowerData(), {1, u"!", 1, 1}},
        {"missing brakes", Summarise<BrakeCatalogue>, MissingMowerData(), {1, u"!", 1, 1}},
        {"missing sprockets", Summarise<SprocketCatalogue>, MissingMowerData(), {1, u"!", 1, 1}},
        {"missing starters", Summarise<StarterCatalogue>, MissingMowerData(), {1, u"!", 1, 1}},
    };
    for (const auto& c : cases)
    {
        Summary s = c.summarise(c.path);
        EXPECT_EQ(s.count, c.expected.count) << c.what;
        EXPECT_EQ(s.firstName, c.expected.firstName) << c.what;
        EXPECT_EQ(s.firstPrice, c.expected.firstPrice) << c.what;
        EXPECT_EQ(s.outsideIsNull, 1) << c.what;
    }
    // The fixture declares 25 sprockets and the cap keeps 20, so the row above expects
    // kPartKindItemMax and the cut must also be reported in the log.
    EXPECT_NE(LogText().find("SprocketCatalogue: numSprockets is 25, only the first 20 items are kept"),
              std::string::npos);
    EXPECT_EQ(SlTextGetFileName()[0], 0) << "every load unloads the file it loaded";
}

TEST_F(PartCatalogueTest, LoadedKeysAndDefaults)
{
    std::unique_ptr<ChassisCatalogue> chassis(ChassisCatalogue::Load(MowerData().c_str()));
    ChassisItem* deck = chassis->GetItem(0);
    EXPECT_EQ(std::u16string(deck->mHead.mDescription), u"Basic deck");
    EXPECT_FLOAT_EQ(deck->mHead.mMass, 120);
    EXPECT_STREQ(deck->mHead.mModelFile, "Models\\Mowers\\DeckHand.md3");
    EXPECT_FLOAT_EQ(deck->mChassisBox.z, 1.9f);
    EXPECT_FLOAT_EQ(deck->mModelOffset.x, 0);
    EXPECT_FLOAT_EQ(deck->mModelOffset.y, 0.1f);
    EXPECT_FLOAT_EQ(deck->mCameraOffset.z, -0.4f);
    EXPECT_FLOAT_EQ(deck->mRiderOffset.z, 0.6f);
    EXPECT_FLOAT_EQ(deck->mSteerAngle[0], 0.7f);
    EXPECT_FLOAT_EQ(deck->mSteerAngle[1], 0.6f);
    EXPECT_FLOAT_EQ(deck->mTorqueMul[2], 1);

    // Missing keys take the declared defaults, not the built-in values.
    ChassisItem* bare = chassis->GetItem(1);
    // The name has a letter outside ASCII, which must arrive as the single UTF-16 unit 00FC.
    EXPECT_EQ(std::u16string(bare->mHead.mName), u"Gr\u00fcner Rahmen");
    // A size of kPartDescriptionSize - 1 is a full buffer, with the last unit left for the
    // terminator.
    EXPECT_EQ(std::u16string(bare->mHead.mDescription).size(), (size_t)kPartDescriptionSize - 1);
    // Mass and price tell the two kinds of fallback apart: an item with missing keys gets 0 for
    // both, while the built-in chassis costs 1.
    EXPECT_FLOAT_EQ(bare->mHead.mMass, 0);
    EXPECT_EQ(bare->mHead.mPrice, 0);
    EXPECT_STREQ(bare->mHead.mModelFile, "!");
    EXPECT_FLOAT_EQ(bare->mChassisBox.x, 0);
    EXPECT_FLOAT_EQ(bare->mRearAxle.z, 0);
    EXPECT_FLOAT_EQ(bare->mSteerAngle[0], 0);

    std::unique_ptr<TireCatalogue> tires(TireCatalogue::Load(MowerData().c_str()));
    EXPECT_FLOAT_EQ(tires->GetItem(0)->mHead.mMass, 10) << "tyres have no mass key";
    EXPECT_FLOAT_EQ(tires->GetItem(0)->mRearMuRolling, 6);

    std::unique_ptr<SprocketCatalogue> sprockets(SprocketCatalogue::Load(MowerData().c_str()));
    // Index 19 is the last one that the cap of 20 leaves, so it must exist and hold usable values.
    EXPECT_EQ(std::u16string(sprockets->GetItem(19)->mHead.mName), u"!");
    EXPECT_FLOAT_EQ(sprockets->GetItem(19)->mRatio, 0);
}

TEST_F(PartCatalogueTest, BuiltInItems)
{
    // The file itself loads here, but its brake count is 0, so item 0 is the built-in one.
    std::unique_ptr<BrakeCatalogue> brakes(BrakeCatalogue::Load(MowerData().c_str()));
    const BrakeItem* brake = brakes->GetItem(0);
    EXPECT_FLOAT_EQ(brake->mTorque, 0);
    EXPECT_EQ(brake->mFourWheel, 0);
    EXPECT_EQ(std::u16string(brake->mHead.mDescription), u"!");
    EXPECT_FLOAT_EQ(brake->mHead.mMass, 10);
    // The built-in item has an empty model file, whereas a loaded item without that key gets "!".
    EXPECT_STREQ(brake->mHead.mModelFile, "");

    std::unique_ptr<ChassisCatalogue> chassis(ChassisCatalogue::Load(MissingMowerData().c_str()));
    const ChassisItem* c = chassis->GetItem(0);
    // The built-in chassis has a real box, unlike the loaded chassis without keys, whose box is 0.
    EXPECT_FLOAT_EQ(c->mChassisBox.y, 1);
    EXPECT_FLOAT_EQ(c->mRearAxle.z, -1);
    EXPECT_FLOAT_EQ(c->mSteerAngle[0], 0);
    std::unique_ptr<TireCatalogue> tires(TireCatalogue::Load(MissingMowerData().c_str()));
    EXPECT_FLOAT_EQ(tires->GetItem(0)->mFrontRadius, 0.2032f);
    EXPECT_FLOAT_EQ(tires->GetItem(0)->mRearMu1, 1.74f);
    std::unique_ptr<StarterCatalogue> starters(StarterCatalogue::Load(MissingMowerData().c_str()));
    EXPECT_FLOAT_EQ(starters->GetItem(0)->mMaxDelay, 0.5f);
    std::unique_ptr<EngineCatalogue> engines(EngineCatalogue::Load(MissingMowerData().c_str()));
    EXPECT_FLOAT_EQ(engines->GetItem(0)->mMaxTorque, 100);
    // The built-in engine has a maximum torque but no curve points, so code that uses the curve
    // must cope with a count of 0.
    EXPECT_EQ(engines->GetItem(0)->mTorqueCurve.Count(), 0);
}

TEST_F(PartCatalogueTest, EngineCurvesAreSortedAndTheFileStaysCachedForTheGame)
{
    // The file is loaded by hand before the catalogue asks for it. Load must then leave it in
    // place, whereas a catalogue that had to load the file itself also unloads it.
    ASSERT_EQ(SlTextLoad(MowerData().c_str()), 0);
    std::unique_ptr<EngineCatalogue> engines(EngineCatalogue::Load(MowerData().c_str()));
    EXPECT_STREQ(SlTextGetFileName(), MowerData().c_str());
    const Curve& curve = engines->GetItem(0)->mTorqueCurve;
    ASSERT_EQ(curve.Count(), 3);
    // The lowest x comes first. Evaluate at 1500 and 5000 then checks lookups above that point.
    EXPECT_FLOAT_EQ(curve.Points()[0].x, 1000);
    EXPECT_FLOAT_EQ(curve.Evaluate(1500), 0.95f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5000), 0.6f);
    EXPECT_EQ(engines->GetItem(1)->mTorqueCurve.Count(), 0);
    EXPECT_FLOAT_EQ(engines->GetItem(1)->mMaxTorque, 9000) << "never held to the editor range";
    // This test loaded the file, so it must unload it, or a later check for an empty file name
    // would fail.
    SlTextUnload();
}

TEST_F(PartCatalogueTest, KeyTableLivesAsLongAsItsItems)
{
    // Holds only if no chassis catalogue from an earlier test is still alive, since the table
    // belongs to the item type and not to one catalogue.
    EXPECT_EQ(ChassisItem::Table(), nullptr);
    // Raw pointers let the test choose when each catalogue dies. The second comes from an absent
    // file, so its built-in item alone must keep the table alive.
    ChassisCatalogue* a = ChassisCatalogue::Load(MowerData().c_str());
    ChassisCatalogue* b = ChassisCatalogue::Load(MissingMowerData().c_str());
    ASSERT_NE(ChassisItem::Table(), nullptr);
    EXPECT_NE(VarDbFind(ChassisItem::Table(), "steerAngle.rr"), nullptr);
    // The item has an mModelOffset.x field but the table has no key for it, so a file cannot set
    // it.
    EXPECT_EQ(VarDbFind(ChassisItem::Table(), "modelOffset.x"), nullptr);
    std::unique_ptr<TireCatalogue> tires(TireCatalogue::Load(MissingMowerData().c_str()));
    ASSERT_NE(TireItem::Table(), nullptr);
    EXPECT_EQ(VarDbFind(TireItem::Table(), "mass"), nullptr);
    EXPECT_NE(VarDbFind(TireItem::Table(), "rearMuRolling"), nullptr);
    // The catalogue that was loaded first goes first, and the table must survive because the other
    // one still has items. Only the last deletion removes it.
    delete a;
    EXPECT_NE(ChassisItem::Table(), nullptr);
    delete b;
    EXPECT_EQ(ChassisItem::Table(), nullptr);
}

} // namespace
