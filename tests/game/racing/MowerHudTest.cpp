// A mower on the test course with its head-up display children and a stand-in "ParticleSpray" that keeps
// what the mower writes into its properties: which children the HUD mode's mask shows, what they are fed,
// and how the dust follows the wheels and the profile's option.
#include "MowerCourse.h"

#include "HudLapInfo.h"
#include "HudLapTimes.h"
#include "HudOffTrack.h"
#include "HudRacerList.h"
#include "HudRecorder.h"
#include "HudSpeedometer.h"
#include "Profile.h"
#include "TextFont.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace racingtest;

namespace
{
// The keys the mower writes, laid out as the real spray's table names them.
class SprayStandIn : public EntClassOf<SprayStandIn, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ParticleSpray";
    static constexpr int kPropertyCount = 32;
    // Each property is tied to a byte offset in the object, so a write by key lands straight in
    // the matching member. The calls below add 19 entries: one int, fourteen floats, one string
    // and three colours.
    static void DeclareProperties(VarDb* db)
    {
        VarDbAddInt(db, "maxParticles", EntFieldOffset(&SprayStandIn::mMax), 0, 10, 500, 3);
        // Key i goes to the i-th float of mFloats: "rate" is number 10, so its offset is the
        // array's start plus 40 bytes. Reordering kFloatKeys moves the values with it, and a test
        // that uses a bare index must follow.
        for (int i = 0; i < kFloats; ++i)
            VarDbAddFloat(db, kFloatKeys[i], EntFieldOffset(&SprayStandIn::mFloats) + i * sizeof(float), 0,
                          -10, 100, 3);
        VarDbAddString(db, "textureFile", EntFieldOffset(&SprayStandIn::mTexture), 260, "!", 3);
        // The three colours share one array, four floats each: initial in 0 to 3, final in 4 to 7,
        // variation in 8 to 11. The fourth float of each group is its alpha.
        VarDbAddColor4f(db, "colorInitial", EntFieldOffset(&SprayStandIn::mColours), 0xFFFFFFFF, 3);
        VarDbAddColor4f(db, "colorFinal", EntFieldOffset(&SprayStandIn::mColours) + 4 * sizeof(float),
                        0xFFFFFFFF, 3);
        VarDbAddColor4f(db, "colorVar", EntFieldOffset(&SprayStandIn::mColours) + 8 * sizeof(float),
                        0xFFFFFFFF, 3);
    }
    int Start() override
    {
        // Counting the calls lets a test tell one start from none or several.
        ++mStarts;
        return 1;
    }
    // Looks the key up by text in the same table that declared the properties. An unknown key
    // gives NAN, which equals nothing, so a misspelt key fails the comparison instead of passing
    // as 0.
    float Get(const char* key) const
    {
        for (int i = 0; i < kFloats; ++i)
            if (std::string(kFloatKeys[i]) == key)
                return mFloats[i];
        return NAN;
    }
    // Sizes both the key table and the value array, which must stay the same length because they
    // are matched by index.
    static constexpr int kFloats = 14;
    static constexpr const char* kFloatKeys[kFloats] = {
        "theta",   "lifeSpan", "gravity.x", "gravity.y", "gravity.z",   "sizeInitial", "sizeFinal",
        "sizeVar", "speedMin", "speedMax",  "rate",      "lifeSpanMin", "lifeSpanMax", "radius"};
    int32_t mMax = 0;
    float mFloats[kFloats] = {};
    char mTexture[260] = {};
    float mColours[12] = {};
    int mStarts = 0;
};

// The course with the HUD classes registered, one font shared by them, a fixed 640 x 480 screen
// and a default profile. Tests get a mower from LocalMower and then change mProfile, which the
// mower reads through a pointer.
class MowerHudTest : public MowerCourse
{
  protected:
    void SetUp() override
    {
        // The base has to run first: it creates the entity class list that the registrations below
        // add to.
        MowerCourse::SetUp();
        ASSERT_EQ(HudLapInfo::Register(nullptr), 0);
        ASSERT_EQ(HudLapTimes::Register(nullptr), 0);
        ASSERT_EQ(HudRacerList::Register(nullptr), 0);
        ASSERT_EQ(HudOffTrack::Register(nullptr), 0);
        ASSERT_EQ(HudSpeedometer::Register(nullptr), 0);
        // Without this class the mower finds nothing to make its sprays from, and its spray slots
        // stay null.
        if (mWithSprays)
            ASSERT_EQ(SprayStandIn::Register(nullptr), 0);
        HudLapInfo::SetFont(&mFont);
        HudLapTimes::SetFont(&mFont);
        HudRacerList::SetFont(&mFont);
        HudOffTrack::SetFont(&mFont);
        HudSpeedometer::SetFonts(&mFont, &mFont);
        // The row positions checked in the racer list test are worked out from this height of 480.
        hudtest::SetScreen(0, 0, 640, 480);
        mProfile.SetDefaults();
    }
    void TearDown() override
    {
        // The classes hold the font by pointer and mFont is a member of this fixture, so the
        // pointers are cleared before the fixture goes away.
        HudLapInfo::SetFont(nullptr);
        HudLapTimes::SetFont(nullptr);
        HudRacerList::SetFont(nullptr);
        HudOffTrack::SetFont(nullptr);
        HudSpeedometer::SetFonts(nullptr, nullptr);
        MowerCourse::TearDown();
    }
    // The ground and the start waypoint for gate 0 must exist before StartMower sends Start. The
    // local flag and the profile are set once Start has run. Returns null if the mower could not
    // be made.
    Buggy1* LocalMower()
    {
        BuildGround();
        AddStart(0, kCourseX, 300, 0);
        Buggy1* m = StartMower(0);
        if (m)
        {
            m->mLocal = 1;
            m->mProfile = &mProfile;
        }
        return m;
    }
    template <class T> T* Child(Buggy1* m, int i) { return m->HudChild<T>(i); }
    SprayStandIn* Spray(Buggy1* m, int i)
    {
        Ent* e = m->mSprays[i];
        return e && e->proc == &SprayStandIn::Proc
                   ? static_cast<SprayStandIn*>(static_cast<Obj3Base*>(e->object))
                   : nullptr;
    }
    TextFont mFont;
    Profile mProfile;
    bool mWithSprays = true;
};

class MowerWithoutSpraysTest : public MowerHudTest
{
  protected:
    // Set in the constructor because the test framework calls SetUp after construction, and SetUp
    // reads the flag to decide on the registration.
    MowerWithoutSpraysTest() { mWithSprays = false; }
};

// Draws the mower once per mask and reads each child's visible flag, then switches to the mode
// that shows the developer readout.
TEST_F(MowerHudTest, TheMaskChoosesWhichChildrenAreShown)
{
    Buggy1* m = LocalMower();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < MOWER_HUD_COUNT; ++i)
        ASSERT_NE(m->mHud[i], nullptr) << i;
    struct Case
    {
        uint32_t mask;
        int speedometer, list, times, info;
    };
    // One bit per child: 2 speedometer, 4 racer list, 8 lap times, 16 lap info. The last mask, 30,
    // is 2 + 4 + 8 + 16 and shows all four; 0 shows none.
    const Case cases[] = {{0, 0, 0, 0, 0}, {2, 1, 0, 0, 0},  {4, 0, 1, 0, 0},
                          {8, 0, 0, 1, 0}, {16, 0, 0, 0, 1}, {30, 1, 1, 1, 1}};
    hudtest::Recorder rec;
    m->mHudMode = 1;
    for (const Case& c : cases)
    {
        // The HUD mode is the index into the masks, so mode 1 set above reads entry 1.
        mProfile.mHudMask[1] = c.mask;
        EXPECT_EQ(m->RenderOverlay(), 1) << "the children draw after the mower";
        EXPECT_EQ(Child<HudSpeedometer>(m, MOWER_HUD_SPEEDOMETER)->mVisible, c.speedometer) << c.mask;
        EXPECT_EQ(Child<HudRacerList>(m, MOWER_HUD_RACER_LIST)->mVisible, c.list) << c.mask;
        EXPECT_EQ(Child<HudLapTimes>(m, MOWER_HUD_LAP_TIMES)->mVisible, c.times) << c.mask;
        EXPECT_EQ(Child<HudLapInfo>(m, MOWER_HUD_LAP_INFO)->mVisible, c.info) << c.mask;
        EXPECT_EQ(Child<HudOffTrack>(m, MOWER_HUD_OFF_TRACK)->mVisible, 0) << "no zone, no warning";
    }
    // The last case left the speedometer visible, so the 0 expected below has to come from this
    // mode's draw. Clearing the recorder first makes sure the readout texts found are from that
    // draw too.
    m->mHudMode = 3;
    rec.Clear();
    m->RenderOverlay();
    EXPECT_EQ(Child<HudSpeedometer>(m, MOWER_HUD_SPEEDOMETER)->mVisible, 0)
        << "the developer readout instead";
    EXPECT_NE(rec.Find(u"RollFrictState: "), nullptr);
    EXPECT_NE(rec.Find(u"deltaVMax  x="), nullptr);
    EXPECT_NE(rec.Find(u"ZONE: NONE"), nullptr);
    EXPECT_NE(rec.Find(u"Flag State: 0"), nullptr);
}

// Sets race values on the mower, draws once and reads them back from the children: it is the
// mower's RenderOverlay that hands them over.
TEST_F(MowerHudTest, ChildrenGetTheRaceValues)
{
    Buggy1* m = LocalMower();
    ASSERT_NE(m, nullptr);
    hudtest::Recorder rec;
    mProfile.mHudMask[0] = 30;
    mProfile.mMetricUnits = 1;
    m->mHudMode = 0;
    m->mLaps = 2;
    m->mPosition = 4;
    m->mLapTime = 12.5f;
    // In metric units 10 m/s is shown as 10 x 3.6 = 36 km/h, the figure expected below.
    m->mDrive.mSpeed = 10;
    m->RenderOverlay();
    HudLapInfo* info = Child<HudLapInfo>(m, MOWER_HUD_LAP_INFO);
    EXPECT_EQ(info->mLap, 2);
    EXPECT_EQ(info->mPosition, 4);
    // The test sets no lap total; 3 is the last value the course's SetUp gives to Rules().
    EXPECT_EQ(info->mNumLaps, 3);
    EXPECT_FLOAT_EQ(Child<HudLapTimes>(m, MOWER_HUD_LAP_TIMES)->mLapTime, 12.5f);
    HudSpeedometer* s = Child<HudSpeedometer>(m, MOWER_HUD_SPEEDOMETER);
    EXPECT_EQ(s->ShownSpeed(), 36);
    EXPECT_EQ(s->mMetric, 1);
    HudOffTrack* off = Child<HudOffTrack>(m, MOWER_HUD_OFF_TRACK);
    EXPECT_FLOAT_EQ(off->mWarningDelay, 0.0f);
    EXPECT_FLOAT_EQ(off->mCountdownDelay, 1.0f);
    EXPECT_FLOAT_EQ(off->mCountdownLength, 5.0f);
}

// Checks the properties written when the mower starts, then the emission rates: first over whole
// frames with dust off, later by setting wheel state by hand and calling UpdateSprays directly.
TEST_F(MowerHudTest, SpraysAreSetUpAndFollowTheDustOption)
{
    Buggy1* m = LocalMower();
    ASSERT_NE(m, nullptr);
    SprayStandIn* smoke = Spray(m, MOWER_SPRAY_SMOKE);
    SprayStandIn* left = Spray(m, MOWER_SPRAY_LEFT_CLODS);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(smoke->mMax, 150);
    EXPECT_STREQ(smoke->mTexture, "Smoke Trail 1.dds");
    EXPECT_STREQ(left->mTexture, "DirtClod.dds");
    EXPECT_EQ(left->mMax, 50);
    EXPECT_FLOAT_EQ(smoke->Get("sizeFinal"), 3.5f);
    EXPECT_FLOAT_EQ(smoke->Get("lifeSpanMax"), 4.0f);
    // Entry 3 is the alpha of the initial colour and entry 7 the alpha of the final one, so
    // particles go from opaque to fully transparent.
    EXPECT_FLOAT_EQ(smoke->mColours[3], 1.0f) << "dust colour, opaque";
    EXPECT_FLOAT_EQ(smoke->mColours[7], 0.0f) << "fading out";
    EXPECT_EQ(smoke->mStarts, 1);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    // The race is on, so the zero rates after a second of frames come with the option off, and
    // they hold for every spray.
    mProfile.mDrawDust = 0;
    Frames(m, 1.0f);
    for (int i = 0; i < MOWER_SPRAY_COUNT; ++i)
        EXPECT_FLOAT_EQ(Spray(m, i)->Get("rate"), 0.0f) << i;
    mProfile.mDrawDust = 1;
    // Clods need both slip and ground contact. Slip 0.5 gives a rate of 20 and a top speed of 3,
    // the same figures MowerClodsForSlip returns for 0.5.
    m->mDrive.mWheelSlip[MOWER_WHEEL_RL] = 0.5f;
    m->mWheels[MOWER_WHEEL_RL]->mTouched = 1;
    m->UpdateSprays();
    EXPECT_FLOAT_EQ(left->Get("rate"), 20.0f);
    EXPECT_FLOAT_EQ(left->Get("speedMax"), 3.0f);
    EXPECT_FLOAT_EQ(Spray(m, MOWER_SPRAY_RIGHT_CLODS)->Get("rate"), 0.0f) << "its wheel is in the air";
    // The smoke follows the spin of the rear-right wheel on the ground and keeps that rate in the air, while
    // the clods stop.
    PhysObject* rr = m->mWheels[MOWER_WHEEL_RR];
    rr->mTouched = 1;
    m->mDrive.mWheelSlip[MOWER_WHEEL_RR] = 0.5f;
    Mat4 axes;
    rr->GetRotation(&axes);
    // Row 0 of the rotation is the wheel's own x axis in world space. Turning at 20 about it makes
    // the whole angular velocity count as spin, whichever way the wheel points.
    rr->SetAngularVelXYZ(20 * axes.m[0][0], 20 * axes.m[0][1], 20 * axes.m[0][2]);
    m->UpdateSprays();
    const float rate = smoke->Get("rate");
    EXPECT_NEAR(rate, 7.5f, 0.1f) << "15 x 20 x 0.025";
    EXPECT_GT(Spray(m, MOWER_SPRAY_RIGHT_CLODS)->Get("rate"), 0.0f);
    // Only the contact flag changes here; slip and spin stay as they were, so the difference
    // between smoke and clods comes from the contact alone.
    rr->mTouched = 0;
    m->UpdateSprays();
    EXPECT_FLOAT_EQ(smoke->Get("rate"), rate);
    EXPECT_FLOAT_EQ(Spray(m, MOWER_SPRAY_RIGHT_CLODS)->Get("rate"), 0.0f);
}

// A script frees the mower's smoke and its lap panel, and the next entities made take their nodes' memory:
// the mower neither sets the new spray nor takes the new panel for its own.
TEST_F(MowerHudTest, ChildrenFreedByAScriptAreNotTakenForTheEntitiesMadeInTheirPlace)
{
    Buggy1* m = LocalMower();
    ASSERT_NE(m, nullptr);
    Ent* smoke = m->mSprays[MOWER_SPRAY_SMOKE];
    Ent* panel = m->mHud[MOWER_HUD_LAP_INFO];
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(panel, nullptr);
    // The order matters: the node freed last is handed out first. The panel is freed before the
    // smoke, so the spray made first takes the smoke's address and the lap info made second takes
    // the panel's. The two address checks below confirm this, as the rest proves nothing without
    // it.
    EntFreeNode(panel);
    EntFreeNode(smoke);
    Ent* spray = EntCreate("ParticleSpray", m->mNode, 0, nullptr, nullptr);
    Ent* info = EntCreate("HudLapInfo", m->mNode, 0, nullptr, nullptr);
    ASSERT_EQ(spray, smoke) << "the new entities take the freed ones' addresses";
    ASSERT_EQ(info, panel);
    // The node has the remembered address and even the right class, yet it is not the child the
    // mower made, so comparing addresses or classes would not be enough.
    EXPECT_EQ(Child<HudLapInfo>(m, MOWER_HUD_LAP_INFO), nullptr);
    SprayStandIn* made = static_cast<SprayStandIn*>(static_cast<Obj3Base*>(spray->object));
    // Index 10 is "rate" in kFloatKeys; the next line checks that, so a reordered table shows up
    // here. The value 7 is a marker that any write by the mower would replace.
    made->mFloats[10] = 7.0f;
    ASSERT_FLOAT_EQ(made->Get("rate"), 7.0f);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    Frames(m, 1.0f);
    // After these frames the mower has dropped its stale pointer, not merely skipped the write.
    EXPECT_EQ(m->mSprays[MOWER_SPRAY_SMOKE], nullptr);
    EXPECT_FLOAT_EQ(made->Get("rate"), 7.0f) << "the new spray keeps the rate it was given";
    EXPECT_TRUE(BodiesFinite(m));
}

// With no spray class registered the slots are null, and starting, a second of racing and drawing
// the HUD must all cope with that.
TEST_F(MowerWithoutSpraysTest, TheMowerStillRaces)
{
    Buggy1* m = LocalMower();
    ASSERT_NE(m, nullptr);
    for (Ent* e : m->mSprays)
        EXPECT_EQ(e, nullptr);
    EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    Frames(m, 1.0f);
    EXPECT_TRUE(BodiesFinite(m));
    hudtest::Recorder rec;
    EXPECT_EQ(m->RenderOverlay(), 1);
}
} // namespace

namespace
{
// Gives the list its own slot array and count and draws it directly, so that what is on screen
// depends only on the values set here.
TEST_F(MowerHudTest, RacerListRowsAreBoundedAndSkipEmptySlots)
{
    Buggy1* m = LocalMower();
    ASSERT_NE(m, nullptr);
    Buggy1* other = AddMower(1, "Other");
    ASSERT_NE(other, nullptr);
    const char16_t name[] = u"Rival";
    // Six characters are the five letters and the terminating zero.
    std::copy(name, name + 6, other->mRacerName);
    std::copy(name, name + 6, m->mRacerName);
    // Zeroed slots have no entity and count as empty. Only 0 and 3 are filled, and their positions
    // count from 0, so the other racer is second and the mower itself first.
    RacerSlot slots[kRacerSlots] = {};
    slots[0].entity = other;
    slots[0].position = 1;
    slots[3].entity = m;
    slots[3].position = 0;
    HudRacerList* list = m->HudChild<HudRacerList>(MOWER_HUD_RACER_LIST);
    ASSERT_NE(list, nullptr);
    list->mSlots = slots;
    list->mVisible = 1;
    hudtest::Recorder rec;
    struct Case
    {
        int count, rows, names;
    };
    // The count is held to 0 to 12 rows, and slots below it are scanned. Count 2 reaches slot 0
    // only and draws one name; 12 reaches slot 3 as well and draws two; 14 is cut to 12 rows; -1
    // gives none. A count of 1 is one row but draws nothing.
    const Case cases[] = {{1, 1, 0}, {2, 2, 1}, {12, 12, 2}, {14, 12, 2}, {-1, 0, 0}};
    for (const Case& c : cases)
    {
        list->mCount = c.count;
        rec.Clear();
        list->RenderOverlay();
        EXPECT_EQ(list->Rows(), c.rows) << c.count;
        EXPECT_EQ(rec.bands.size(), c.rows >= 2 ? 1u : 0u) << c.count << ": a one-racer race has no list";
        EXPECT_EQ((int)rec.texts.size(), c.names) << c.count;
    }
    list->mCount = 12;
    // A second of drawing and updating lets the rows reach their places before their positions are
    // checked. Each pass clears the recorder, so what remains is the last draw alone, made after
    // 59 updates.
    for (int i = 0; i < 60; ++i)
    {
        rec.Clear();
        list->RenderOverlay();
        list->Update(1.0f / 60, 16);
    }
    ASSERT_EQ(rec.texts.size(), 2u);
    const float line = mFont.lineAdvance - 2;
    // Twelve lines stacked upwards from 24 above the bottom edge of the 480-high screen give the y
    // of the first row; a racer's row is top plus position times line.
    const float top = 480 - 24 - line * 12;
    // Texts come in slot order, not in race order: entry 0 is slot 0, the rival in second place,
    // and entry 1 is the mower from slot 3.
    EXPECT_EQ(rec.texts[0].colour, kHudListColour);
    EXPECT_NEAR(rec.texts[0].y, top + line, 0.5f) << "second place in the second row";
    EXPECT_EQ(rec.texts[1].colour, kHudListOwnColour) << "the owner in yellow";
    EXPECT_NEAR(rec.texts[1].y, top, 0.5f);
    EXPECT_EQ(rec.texts[1].text, u"Rival");
}
} // namespace
