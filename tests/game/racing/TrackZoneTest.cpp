/*
 * Loads the course file and checks the zones in it: which points lie inside, which values they
 * take, how they answer messages and how they are destroyed. Zones built in code stand beside the
 * loaded ones, because their starting values differ from the file defaults. The fixture supplies
 * the tree, the loader and the lookups by name.
 */
#include "TrackEntityFixture.h"

#include "EntQuery.h"

#include <cmath>

using TrackZoneTest = TrackEntityFixture;

TEST_F(TrackZoneTest, TheFootprintIgnoresHeightAndIncludesItsEdges)
{
    ASSERT_EQ(LoadCourse(), 9);
    TrackZone* zone = Zone("Zone0");
    ASSERT_NE(zone, nullptr);
    struct Case
    {
        float x, z;
        int in;
    };
    // Width 25 across x, length 100 along z, centred on (500, 500).
    const Case cases[] = {
        {512, 549, 1},    {513, 500, 0},    {500, 500, 1},    {512.5f, 550, 1}, {487.5f, 450, 1},
        {487.4f, 500, 0}, {500, 550.1f, 0}, {500, 449.9f, 0}, {NAN, 500, 0},
    };
    // Half sizes of 12.5 and 50 give x from 487.5 to 512.5 and z from 450 to 550, edges included.
    // So 487.4 and 550.1 fall just outside, and a NaN coordinate must count as outside too.
    for (const Case& c : cases)
        EXPECT_EQ(zone->ContainsXZ(c.x, c.z), c.in) << c.x << ", " << c.z;

    // Yaw turns the zone's length axis from z towards x.
    TrackZone* turned = Zone("Zone1");
    ASSERT_NE(turned, nullptr);
    // About 28.3 on each axis, which puts the test points 40 m from the centre on the diagonals of
    // a zone turned by 45 degrees.
    const float d = 40 * std::sqrt(0.5f);
    EXPECT_EQ(turned->ContainsXZ(500 + d, 600 + d), 1) << "40 m along its length";
    EXPECT_EQ(turned->ContainsXZ(500 - d, 600 + d), 0) << "40 m across it";
    // 8 on each axis is 8 * 1.414, about 11.3 m, near enough to stay within the width.
    EXPECT_EQ(turned->ContainsXZ(500 + 8, 600 - 8), 1) << "11 m across it";
}

TEST_F(TrackZoneTest, AZoneWithoutWidthOrLengthContainsNothing)
{
    ASSERT_EQ(LoadCourse(), 9);
    TrackZone* flat = Zone("Flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->ContainsXZ(600, 500), 0);
    EXPECT_EQ(flat->mHasArea, 0);
    // A zero size must not be divided by when the inverse is built, or infinities and NaNs would
    // spread through the matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(std::isfinite(flat->mInvMatrix.m[i][j]));

    Ent* e = Add("TrackZone", "Sliver");
    TrackZone* sliver = TrackZone::FromNode(e);
    sliver->mLength = 0;
    // The sizes are written straight to the fields, so this message is needed to bring the cached
    // matrices up to date before the next test.
    EntSend(e, EntMsg::UpdateTransform);
    EXPECT_EQ(sliver->ContainsXZ(0, 0), 0);
    sliver->mLength = 1;
    sliver->mHeight = 0;
    EntSend(e, EntMsg::UpdateTransform);
    EXPECT_EQ(sliver->ContainsXZ(0, 0), 1) << "no height is fine: height is not tested";
}

TEST_F(TrackZoneTest, PropertiesFromTheFileAndTheValuesOfAZoneMadeInCode)
{
    ASSERT_EQ(LoadCourse(), 9);
    TrackZone* zone = Zone("Zone0");
    EXPECT_FLOAT_EQ(zone->mHeight, 25) << "missing keys take the table's defaults";
    EXPECT_EQ(zone->mAgl, 0);
    EXPECT_FLOAT_EQ(zone->mYaw, 0);
    Vec3 reset;
    zone->GetResetPoint(&reset);
    EXPECT_FLOAT_EQ(reset.x, 503);
    // The reset point has only x and z properties; its height matches the zone's own centre height
    // of 7.
    EXPECT_FLOAT_EQ(reset.y, 7);
    EXPECT_FLOAT_EQ(reset.z, 496);
    EXPECT_EQ(Zone("Zone1")->mAgl, 1);
    EXPECT_EQ(Zone("Zone1")->mId, 1);

    float box[6];
    EntSend(Find("Zone0"), EntMsg::GetWorldBounds, 0, box);
    // The order is the three minima, then the three maxima: 500 - 12.5, 7 - 12.5 and 500 - 50,
    // then the same with plus.
    const float expected[6] = {487.5f, 7 - 12.5f, 450, 512.5f, 7 + 12.5f, 550};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box[i], expected[i], 1e-3f) << i;

    float yaw = 0;
    EntSend(Find("Zone1"), EntMsg::GetYaw, 0, &yaw);
    // The angle is in radians: a quarter of pi, or 45 degrees.
    EXPECT_FLOAT_EQ(yaw, 0.7853982f);

    TrackZone* made = TrackZone::FromNode(Add("TrackZone", "Made"));
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->mLength, 50);
    EXPECT_FLOAT_EQ(made->mWidth, 150);
    EXPECT_FLOAT_EQ(made->mHeight, 150);
    EXPECT_EQ(made->mAgl, 1);
    // Centred on the origin, the zone reaches 75 in x and 25 in z, so (74, 24) is inside and z =
    // 26 is not.
    EXPECT_EQ(made->ContainsXZ(74, 24), 1);
    EXPECT_EQ(made->ContainsXZ(0, 26), 0);

    VarDb* table = nullptr;
    EntSend(Find("Zone0"), EntMsg::GetPropertyTable, 0, &table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, TrackZone::kPropertyCount);
    // Headings such as "Position:" are entries too, which makes 15. Adding or moving a property
    // means changing this list.
    const char* order[] = {"name",   "Position:", "x",   "y",      "z",      "Size:", "length", "width",
                           "height", "Misc:",     "yaw", "resetX", "resetZ", "agl",   "id"};
    for (int i = 0; i < table->count; ++i)
        EXPECT_STREQ(table->entries[i].name, order[i]);
}

TEST_F(TrackZoneTest, PickingNeedsTheClassFlagsAndOnlyZonesPassTheClassCheck)
{
    ASSERT_EQ(LoadCourse(), 9);
    Ent* e = Find("Zone0");
    PickQuery q = {{500, 100, 500}, {0, -1, 0}, nullptr, kPickRayLength};
    EXPECT_EQ(EntSend(e, EntMsg::Pick, 0, &q), 1);
    EXPECT_EQ(q.nearest, e);

    TrackZone* zone = Zone("Zone0");
    uint32_t flags = zone->GetClassFlags();
    zone->SetClassFlags(0);
    // A query keeps its nearest hit and distance, so both are reset before it is used again;
    // otherwise the earlier hit would still be in it.
    q.nearest = nullptr;
    q.nearestDistance = kPickRayLength;
    // The return value is 1 with or without a hit, so only q.nearest tells whether something was
    // picked.
    EXPECT_EQ(EntSend(e, EntMsg::Pick, 0, &q), 1);
    EXPECT_EQ(q.nearest, nullptr) << "no hit is reported";
    zone->SetClassFlags(flags);

    EXPECT_EQ(TrackZone::FromNode(Find("Gate")), nullptr);
    EXPECT_EQ(TrackZone::FromNode(Find("Track0Zones")), nullptr);
    EXPECT_EQ(TrackZone::FromNode(nullptr), nullptr);
}

TEST_F(TrackZoneTest, DestroyingAZoneDestroysWhatHangsBelowIt)
{
    Ent* zone = Add("TrackZone", "Z");
    Ent* child = Add("EntNull", "Marker", zone);
    Ent* grandchild = Add("EntNull", "Pin", child);
    EntSend(zone, EntMsg::Destroy);
    // Destroy only marks the nodes and drops their objects. The nodes stay in memory until
    // EntPurge, so their flags can still be read here.
    EXPECT_NE(zone->dead, 0);
    EXPECT_NE(child->dead, 0);
    EXPECT_NE(grandchild->dead, 0);
    EXPECT_EQ(child->object, nullptr);
    EXPECT_EQ(TrackZone::FromNode(zone), nullptr);
    EntPurge(mRoot);
    EXPECT_EQ(Find("Marker"), nullptr);
}
