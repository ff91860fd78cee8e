/*
 * Loads jersey lists from data files and from text held in memory, then checks the items, the
 * joined texture paths and the failure cases. Load fills a list that Count, GetItem and
 * GetTexturePath then read, and a new Load replaces what was there. Rejected or trimmed input is
 * checked through return codes and through the messages that LogText returns.
 */
#include "JerseyList.h"
#include "PartKind.h"
#include "PartsTestSupport.h"
#include "RacingTestSupport.h"

#include "SlText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

class JerseyListTest : public racingtest::LogTest
{
};

TEST_F(JerseyListTest, LoadsNamesPricesAndTextureNames)
{
    JerseyList jerseys;
    ASSERT_EQ(jerseys.Load(partstest::MowerData().c_str()), 0);
    ASSERT_EQ(jerseys.Count(), 3);
    // The third name is cut to 31 characters. Its texture is null here to skip the comparison,
    // since the next test checks that path by length. Missing prices take the default.
    struct
    {
        std::u16string name;
        std::u16string description;
        const char* texture;
        int price;
    } expected[] = {
        {u"Red", u"Bright red", "Textures\\Jerseys\\Red.dds", 4},
        {u"Blue", u"", "", kJerseyDefaultPrice},
        {u"A jersey name far longer than t", u"", nullptr, kJerseyDefaultPrice},
    };
    for (int i = 0; i < 3; ++i)
    {
        const JerseyItem* item = jerseys.GetItem(i);
        // Loading records only the file name; no texture is attached yet.
        EXPECT_EQ(item->mTexture, kJerseyNoTexture);
        EXPECT_EQ(std::u16string(item->mName), expected[i].name);
        EXPECT_EQ(std::u16string(item->mDescription), expected[i].description);
        if (expected[i].texture)
        {
            EXPECT_STREQ(item->mTextureFile, expected[i].texture);
        }
        EXPECT_EQ(item->mPrice, expected[i].price);
    }
    EXPECT_EQ(jerseys.GetItem(3), nullptr);
    EXPECT_EQ(jerseys.GetItem(-1), nullptr);
    // Load must not leave its data file as the current text file.
    EXPECT_EQ(SlTextGetFileName()[0], 0);
}

TEST_F(JerseyListTest, TexturePathsAreBounded)
{
    JerseyList jerseys;
    ASSERT_EQ(jerseys.Load(partstest::MowerData().c_str()), 0);
    char path[SL_PATH_SIZE];
    // The two parts are joined as they are, with no separator added or converted.
    ASSERT_EQ(jerseys.GetTexturePath(0, "/game/Data\\", path, sizeof(path)), 0);
    EXPECT_STREQ(path, "/game/Data\\Textures\\Jerseys\\Red.dds");
    EXPECT_GT(strlen(jerseys.GetItem(2)->mTextureFile), (size_t)250);
    EXPECT_EQ(jerseys.GetTexturePath(2, "/game/Data\\", path, sizeof(path)), -1);
    // The buffer held the first jersey's path, so an empty string proves that failure clears it.
    EXPECT_STREQ(path, "");
    EXPECT_NE(LogText().find("JerseyList: texture path too long"), std::string::npos);
    EXPECT_EQ(jerseys.GetTexturePath(7, "/game/Data\\", path, sizeof(path)), -1);
    // Eight bytes cannot hold even the 11 character folder.
    EXPECT_EQ(jerseys.GetTexturePath(0, "/game/Data\\", path, 8), -1);
}

TEST_F(JerseyListTest, MissingOrEmptyListsAndTheCap)
{
    JerseyList jerseys;
    // Fills the list first, so that the count of 0 after the failed load means something.
    ASSERT_EQ(jerseys.Load(partstest::MowerData().c_str()), 0);
    EXPECT_EQ(jerseys.Load(partstest::MissingMowerData().c_str()), -1);
    EXPECT_EQ(jerseys.Count(), 0) << "a failed load leaves the list empty";
    EXPECT_EQ(jerseys.Load(partstest::TruncatedMowerData().c_str()), -1);

    const char zero[] = "[Jerseys]\nnumItems=0\n";
    // The terminating zero is left out of the length. Load then finds the buffer by its name.
    ASSERT_EQ(SlTextLoadBuffer("Zero.ini", zero, sizeof(zero) - 1), 0);
    EXPECT_EQ(jerseys.Load("Zero.ini"), -1);
    // Too many items is not an error: the count is capped and logged, item 19 is kept, and unnamed
    // items still count.
    const char many[] = "[Jerseys]\nnumItems=99\n19.name=Last\n20.name=Dropped\n";
    ASSERT_EQ(SlTextLoadBuffer("Many.ini", many, sizeof(many) - 1), 0);
    ASSERT_EQ(jerseys.Load("Many.ini"), 0);
    EXPECT_EQ(jerseys.Count(), kPartKindItemMax);
    EXPECT_EQ(std::u16string(jerseys.GetItem(19)->mName), u"Last");
    EXPECT_NE(LogText().find("JerseyList: numItems is 99"), std::string::npos);
    SlTextUnload();
    jerseys.Clear();
    EXPECT_EQ(jerseys.Count(), 0);
}

} // namespace
