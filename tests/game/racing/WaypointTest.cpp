/*
 * Checks how waypoints link to each other by name or by pointer, and that destroying one leaves
 * nothing pointing at it, neither another waypoint nor a driving mower. The first tests work on
 * the loaded course; the last builds its own ground, start waypoint and mower.
 */
#include "MowerCourse.h"
#include "TrackEntityFixture.h"

using WaypointTest = TrackEntityFixture;

TEST_F(WaypointTest, LinksResolveOnlyToWaypointsThatExist)
{
    ASSERT_EQ(LoadCourse(), 9);
    Waypoint* start = Wpt("WptStart0");
    Waypoint* w1 = Wpt("Wpt1");
    Waypoint* w2 = Wpt("Wpt2");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(start->GetLink(0), w1);
    EXPECT_EQ(start->GetLink(1), nullptr) << "\"!\" names no link";
    EXPECT_EQ(start->GetLink(2), nullptr) << "a trigger is not a waypoint";
    EXPECT_EQ(start->GetLink(3), nullptr) << "no entity of that name";
    // Wpt2 comes later in the file, so this link can resolve only once both waypoints exist.
    EXPECT_EQ(w1->GetLink(0), w2) << "a link to a waypoint later in the file";
    EXPECT_EQ(w1->GetLink(1), start);
    EXPECT_EQ(w1->GetLink(2), nullptr);
    EXPECT_EQ(w2->GetLink(0), start);
    // An index outside the link range answers null, on either side.
    EXPECT_EQ(start->GetLink(-1), nullptr);
    EXPECT_EQ(start->GetLink(kWaypointLinks), nullptr);
}

TEST_F(WaypointTest, PropertiesBoxAndTheValuesOfAWaypointMadeInCode)
{
    ASSERT_EQ(LoadCourse(), 9);
    Waypoint* start = Wpt("WptStart0");
    EXPECT_FLOAT_EQ(start->mHeading, 1.5f);
    EXPECT_EQ(start->mColorIdx, 3);
    EXPECT_EQ(start->mNull, 0);
    EXPECT_EQ(Wpt("Wpt2")->mNull, 1);
    EXPECT_STREQ(start->mLinkNames[3], "Nowhere");
    // Minimum corner first, then maximum: each axis spans 4, so the box is centred on (10, 1, 20).
    const float box[6] = {8, -1, 18, 12, 3, 22};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(start->mWorldBox[i], box[i]) << i;
    EXPECT_FLOAT_EQ(Wpt("Wpt1")->mSize, 0) << "the table's default size";

    Ent* e = Add("Waypoint", "Made");
    Waypoint* made = Waypoint::FromNode(e);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->mSize, 10);
    EXPECT_STREQ(made->mLinkNames[0], "");
    EntSend(e, EntMsg::Start);
    for (int i = 0; i < kWaypointLinks; ++i)
        EXPECT_EQ(made->GetLink(i), nullptr);
    // Index 3 is the maximum x. A size of 10 reaches 10 from the origin, so the size is half the
    // box's width.
    EXPECT_FLOAT_EQ(made->mWorldBox[3], 10);
    EXPECT_EQ(Waypoint::FromNode(Find("Gate")), nullptr);
}

TEST_F(WaypointTest, LinksSetInCodeAndLinksToADestroyedWaypoint)
{
    ASSERT_EQ(LoadCourse(), 9);
    Waypoint* start = Wpt("WptStart0");
    Waypoint* w2 = Wpt("Wpt2");
    start->SetLink0(w2);
    EXPECT_EQ(start->GetLink(0), w2);
    // SetLink answers 0 when it stores the link and -1 when the index is out of range.
    EXPECT_EQ(start->SetLink(3, w2), 0);
    EXPECT_EQ(start->GetLink(3), w2);
    EXPECT_EQ(start->SetLink(4, w2), -1);
    EXPECT_EQ(start->SetLink(-1, w2), -1);

    Waypoint* w1 = Wpt("Wpt1");
    // Clears three links at once: two set in code on the start and one that Wpt1 got from the
    // file. Wpt1's link to the start must survive.
    EntSend(Find("Wpt2"), EntMsg::Destroy);
    EXPECT_EQ(start->GetLink(0), nullptr) << "no link is left pointing at it";
    EXPECT_EQ(start->GetLink(3), nullptr);
    EXPECT_EQ(w1->GetLink(0), nullptr);
    EXPECT_EQ(w1->GetLink(1), start);
}

using WaypointMowerTest = racingtest::MowerCourse;

TEST_F(WaypointMowerTest, ADestroyedWaypointIsForgottenByTheDriversAimingAtIt)
{
    BuildGround();
    Waypoint* start = AddStart(0, racingtest::kCourseX, racingtest::kCourseZ, 0);
    ASSERT_NE(start, nullptr);
    Buggy1* mower = StartMower(0);
    ASSERT_NE(mower, nullptr);
    ASSERT_EQ(mower->mWaypoint, start);
    ASSERT_EQ(mower->mOtherWaypoint, start);
    EntSend(start->mNode, EntMsg::Destroy, 0, nullptr, nullptr);
    EXPECT_EQ(mower->mWaypoint, nullptr);
    EXPECT_EQ(mower->mOtherWaypoint, nullptr);
    EXPECT_STREQ(mower->mWaypointName, "");
    // One more frame shows that the mower does not pick the destroyed waypoint up again.
    Frame(mower);
    EXPECT_EQ(mower->mWaypoint, nullptr);
}
