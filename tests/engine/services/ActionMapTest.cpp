/*
 * Binds key names to codes in an ActionMap, feeds it raw key, mouse and joystick events and checks
 * what it posts in return. A press posts the bound code and the matching release posts that code
 * plus one, so 1003 and 1004 belong together. TranslateEvent answers through the event ring, which
 * lies outside the map, so Send passes in one event and then drains the ring, and Codes keeps only
 * the types. The ring and the key states are shared by all maps, so the fixture clears both around
 * each test.
 */
#include "ActionMap.h"

#include "SlInput.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The part of a posted event that tests compare; Send checks the remaining field b by itself.
struct Posted
{
    int type;
    intptr_t a;
    bool operator==(const Posted& o) const { return type == o.type && a == o.a; }
};

// Has to stay in the namespace of Posted: gtest finds it by argument-dependent lookup and would
// otherwise print a failed comparison as raw bytes.
void PrintTo(const Posted& p, std::ostream* os)
{
    *os << "{" << p.type << ", " << p.a << "}";
}

// Key numbers as SlKeySetState and the key events take them. They are also the slot numbers of
// layer 0, so W is slot 17 there.
constexpr int kShift = 42;
constexpr int kRightCtrl = 157;
constexpr int kRightAlt = 184;
constexpr int kScanW = 17;

class ActionMapTest : public ::testing::Test
{
  protected:
    ActionMap mMap;

    void SetUp() override
    {
        // An event left in the ring would come out of the next Send as if the map had posted it.
        SlEventFlush();
        SlKeyClearAll();
    }

    void TearDown() override
    {
        SlEventFlush();
        SlKeyClearAll();
    }

    // Returns what the map posts for one event, in posting order. The ring must be empty on entry,
    // and the drain leaves it empty for the next call.
    std::vector<Posted> Send(int type, intptr_t a)
    {
        SlInputEvent e = {type, a, 0, 0};
        // Kept to show that TranslateEvent leaves the caller's event as it was; the answer comes
        // only through the ring.
        SlInputEvent copy = e;
        mMap.TranslateEvent(&e);
        EXPECT_EQ(e.type, copy.type);
        EXPECT_EQ(e.a, copy.a);
        std::vector<Posted> out;
        SlInputEvent got;
        while (SlEventGet(&got) == 0)
        {
            EXPECT_EQ(got.b, 0);
            out.push_back({got.type, got.a});
        }
        return out;
    }

    std::vector<int> Codes(int type, intptr_t a)
    {
        std::vector<int> codes;
        for (const Posted& p : Send(type, a))
            codes.push_back(p.type);
        return codes;
    }

    // Counts over all layers and the mouse and pad slots, so a binding that lands in a wrong place
    // shows up too.
    int BoundSlots() const
    {
        int n = 0;
        for (int slot = 0; slot < kActionMapSlots; ++slot)
            n += mMap.GetCode(slot) != kActionMapUnbound;
        return n;
    }
};

// A keyboard slot is layer * 256 + key number: "w" in layer 2 is 2 * 256 + 17 = 529, and case does
// not matter. Pad buttons start at 1024 and count from one in their names, so PadButton3 is 1024 +
// 2. Mouse buttons start at 1088, which puts MouseRight, index 1, at 1089.
TEST_F(ActionMapTest, NamesBindTheirSlotByLayerAndDevice)
{
    const struct
    {
        const char* name;
        int layer;
        int slot;
    } cases[] = {
        {"W", 0, 17},
        {"w", 2, 512 + 17},
        {"ExUp", 0, 200},
        {"RAlt", 0, 184},
        {"LCtrl", 3, 768 + 29},
        {"MouseRight", 0, 1089},
        {"MouseSide", 0, 1093},
        {"PadButton3", 0, 1026},
        {"PadButton11", 0, 1034},
        // A mouse or pad name in a modifier layer lands on the keyboard slot of its index.
        {"MouseRight", 1, 256 + 1},
        {"PadButton3", 3, 768 + 2},
    };
    for (const auto& c : cases)
    {
        // A new map for each case, so the count of exactly one bound slot below proves that
        // nothing else was written.
        ActionMap map;
        ASSERT_EQ(map.BindKey(c.name, c.layer, 1013), 0) << c.name;
        EXPECT_EQ(map.GetCode(c.slot), 1013) << c.name << " layer " << c.layer;
        int bound = 0;
        for (int slot = 0; slot < kActionMapSlots; ++slot)
            bound += map.GetCode(slot) != kActionMapUnbound;
        EXPECT_EQ(bound, 1) << c.name;
    }
}

// Layers run from 0 to 3, so 4 and -1 are the nearest bad ones. Each refused call must return -1
// and leave the map empty, which the slot count at the end checks for all of them together.
TEST_F(ActionMapTest, BadBindingsChangeNothing)
{
    EXPECT_EQ(mMap.BindKey("NoSuchKey", 0, 1003), -1);
    EXPECT_EQ(mMap.BindKey("", 0, 1003), -1);
    EXPECT_EQ(mMap.BindKey(nullptr, 0, 1003), -1);
    EXPECT_EQ(mMap.BindKey("W", 4, 1003), -1);
    EXPECT_EQ(mMap.BindKey("W", -1, 1003), -1);
    // An engine event type bound to a key would be translated again, without end.
    EXPECT_EQ(mMap.BindKey("W", 0, SL_KEYDOWN), -1);
    EXPECT_EQ(mMap.BindKey("W", 0, 999), -1);
    EXPECT_EQ(mMap.BindKey("W", 0, 0x10000), -1);
    EXPECT_EQ(BoundSlots(), 0);
    // The nearest indices outside the table at either end read as unbound.
    EXPECT_EQ(mMap.GetCode(-1), kActionMapUnbound);
    EXPECT_EQ(mMap.GetCode(kActionMapSlots), kActionMapUnbound);
}

TEST_F(ActionMapTest, RebindingReplacesAndTheNullCodeUnbinds)
{
    ASSERT_EQ(mMap.BindKey("W", 0, 1003), 0);
    // Both spellings share slot 17, so the second call replaces 1003 and the release follows with
    // 1006.
    ASSERT_EQ(mMap.BindKey("w", 0, 1005), 0);
    EXPECT_EQ(Codes(SL_KEYDOWN, kScanW), (std::vector<int>{1005}));
    EXPECT_EQ(Codes(SL_KEYUP, kScanW), (std::vector<int>{1006}));
    // The unbound code is accepted with result 0. Afterwards neither press nor release posts, so
    // no stray code plus one is sent for an empty slot.
    ASSERT_EQ(mMap.BindKey("W", 0, kActionMapUnbound), 0);
    EXPECT_EQ(Codes(SL_KEYDOWN, kScanW), (std::vector<int>{}));
    EXPECT_EQ(Codes(SL_KEYUP, kScanW), (std::vector<int>{}));
}

// The built-in set: the plain driving keys and switches, the Ctrl digits and letters, Alt+X to quit and
// pad buttons 1 to 9; a key it does not name stays unbound, and the set's keys post their codes.
TEST_F(ActionMapTest, TheDefaultsBindTheBuiltInSet)
{
    mMap.LoadDefaults();
    // Slots from 512 are the Ctrl layer, from 768 the Alt layer and from 1024 the pad: 768 + 45 is
    // Alt with key 45, and 1024 + 9 is the tenth pad button, one past the last bound one.
    const struct
    {
        int slot;
        int code;
    } cases[] = {
        {kScanW, 1003},
        {31, 1005},
        {57, 1166},
        {15, 1045},
        {197, 1200},
        {59, 1120},
        {66, 1118},
        {512 + 2, 1254},
        {512 + 11, 1252},
        {512 + 30, 1272},
        {512 + 12, 1206},
        {768 + 45, 1083},
        {1024, 1013},
        {1024 + 8, 1083},
        {21, kActionMapUnbound},
        {1024 + 9, kActionMapUnbound},
        {768 + kScanW, kActionMapUnbound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mMap.GetCode(c.slot), c.code) << "slot " << c.slot;
    // 26 plain keys, 10 digits, 26 letters and 10 more in the Ctrl layer, Alt+X, 9 pad buttons.
    EXPECT_EQ(BoundSlots(), 26 + 10 + 26 + 8 + 1 + 9);
    EXPECT_EQ(Codes(SL_KEYDOWN, kScanW), (std::vector<int>{1003}));
    // With Alt held, key 45 is looked up at 768 + 45 and posts the same 1083 as the ninth pad
    // button.
    SlKeySetState(kRightAlt, 1);
    EXPECT_EQ(Codes(SL_KEYDOWN, 45), (std::vector<int>{1083}));
}

// Left and right modifier keys count alike. When several are held, Shift wins over Ctrl and Ctrl
// over Alt. A layer without a binding does not fall back to layer 0: with Shift held and nothing
// bound there, W posts nothing, which the table writes as press 0.
TEST_F(ActionMapTest, HeldModifiersChooseTheLayer)
{
    const struct
    {
        std::vector<int> held;
        bool bindShift;
        int press;
    } cases[] = {
        {{}, true, 1003},
        {{kShift}, false, 0},
        {{kShift}, true, 1005},
        {{54}, true, 1005},
        {{kRightCtrl}, true, 1007},
        {{29}, false, 1007},
        {{kRightAlt}, true, 1009},
        {{56}, true, 1009},
        {{kShift, kRightCtrl, kRightAlt}, true, 1005},
        {{kRightCtrl, kRightAlt}, true, 1007},
    };
    for (const auto& c : cases)
    {
        ActionMap map;
        map.BindKey("W", 0, 1003);
        if (c.bindShift)
            map.BindKey("W", 1, 1005);
        map.BindKey("W", 2, 1007);
        map.BindKey("W", 3, 1009);
        // Key states outlive the map of the previous case, so its held modifiers must go before
        // this case sets its own.
        SlKeyClearAll();
        for (int key : c.held)
            SlKeySetState(key, 1);
        SlEventFlush();
        SlInputEvent down = {SL_KEYDOWN, kScanW, 0, 0};
        map.TranslateEvent(&down);
        SlInputEvent up = {SL_KEYUP, kScanW, 0, 0};
        map.TranslateEvent(&up);
        std::vector<int> expected;
        // A press of 1005 expects 1005 and then 1006; press 0 keeps the list empty.
        if (c.press)
            expected = {c.press, c.press + 1};
        std::vector<int> got;
        SlInputEvent e;
        while (SlEventGet(&e) == 0)
            got.push_back(e.type);
        EXPECT_EQ(got, expected) << "press " << c.press;
    }
}

// The release ends the function the press started, whatever the modifiers do in between.
TEST_F(ActionMapTest, ReleaseUsesTheLayerOfThePress)
{
    mMap.BindKey("W", 0, 1003);
    mMap.BindKey("W", 1, 1005);
    // Shift is down for the press only. Looking the layer up again at the release would post 1004
    // and leave function 1005 running; the second pair checks the opposite change.
    SlKeySetState(kShift, 1);
    EXPECT_EQ(Codes(SL_KEYDOWN, kScanW), (std::vector<int>{1005}));
    SlKeySetState(kShift, 0);
    EXPECT_EQ(Codes(SL_KEYUP, kScanW), (std::vector<int>{1006}));
    EXPECT_EQ(Codes(SL_KEYDOWN, kScanW), (std::vector<int>{1003}));
    SlKeySetState(kShift, 1);
    EXPECT_EQ(Codes(SL_KEYUP, kScanW), (std::vector<int>{1004}));
    // A press that posted nothing ends with nothing.
    mMap.BindKey("S", 1, 1011);
    // S is bound in the Shift layer only, so this press finds nothing. Shift then goes down before
    // the release, which must still not post 1012 for a function that never started.
    SlKeySetState(kShift, 0);
    EXPECT_EQ(Codes(SL_KEYDOWN, 31), (std::vector<int>{}));
    SlKeySetState(kShift, 1);
    EXPECT_EQ(Codes(SL_KEYUP, 31), (std::vector<int>{}));
    // A release whose press the map never saw goes by the modifiers of the moment.
    EXPECT_EQ(Codes(SL_KEYUP, kScanW), (std::vector<int>{1006}));
}

TEST_F(ActionMapTest, MouseAndJoystickButtonsPostTheirSlots)
{
    mMap.BindKey("MouseLeft", 0, 1089);
    mMap.BindKey("MouseRight", 0, 1091);
    mMap.BindKey("MouseCenter", 0, 1013);
    mMap.BindKey("MouseWheelUp", 0, 1045);
    mMap.BindKey("PadButton6", 0, 1051);
    mMap.BindKey("PadButton1", 0, 1053);
    // The modifiers belong to the keyboard only.
    SlKeySetState(kShift, 1);
    // Mouse events carry the button in their type, joystick events in a, counted from zero, so
    // PadButton6 is a = 5. Out-of-range numbers must be dropped before the slot sum: joystick
    // button 64 would reach 1024 + 64 = 1088, the first mouse slot, and key 256 would run into
    // another layer. The last row passes in an engine code, which must post nothing or translation
    // would feed itself.
    const struct
    {
        int type;
        intptr_t a;
        std::vector<int> codes;
    } cases[] = {
        {SL_MOUSE0DOWN, 0, {1089}},
        {SL_MOUSE0UP, 0, {1090}},
        {SL_MOUSE1DOWN, 0, {1091}},
        {SL_MOUSE1UP, 0, {1092}},
        {SL_MOUSE2DOWN, 0, {1013}},
        {SL_MOUSE2UP, 0, {1014}},
        {SL_MOUSE3DOWN, 0, {1045}},
        {SL_MOUSE3UP, 0, {1046}},
        {SL_JOYBUTTONDOWN, 5, {1051}},
        {SL_JOYBUTTONUP, 5, {1052}},
        {SL_JOYBUTTONDOWN, 0, {1053}},
        {SL_JOYBUTTONDOWN, 1, {}},
        {SL_JOYBUTTONDOWN, 64, {}},
        {SL_JOYBUTTONUP, -1, {}},
        {SL_KEYDOWN, 256, {}},
        {SL_KEYUP, -1, {}},
        {SL_CHAR, 'w', {}},
        {SL_MENUSELECT, 0, {}},
        {SL_MOUSEMOVE, 0, {}},
        {SL_PADSTATE, 0, {}},
        {1003, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Codes(c.type, c.a), c.codes) << "type " << c.type << " a " << c.a;
}

TEST_F(ActionMapTest, HatDirections)
{
    // The diagonals join a neighbour: 4500 goes with 9000, 31500 with 27000, and both 13500 and
    // 22500 with 18000. Only the eight exact 45-degree steps count; others, 36000 and -1 among
    // them, post 1081.
    const struct
    {
        intptr_t hundredths;
        int code;
    } cases[] = {
        {0, 1079},     {4500, 1075},  {9000, 1075}, {13500, 1073}, {18000, 1073}, {22500, 1073},
        {27000, 1077}, {31500, 1077}, {-1, 1081},   {1000, 1081},  {36000, 1081},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(SL_JOYPOV, c.hundredths), (std::vector<Posted>{{c.code, 0}})) << c.hundredths;
}

TEST_F(ActionMapTest, AxisResponseHasADeadZoneAndASquaredCurve)
{
    // Past the dead zone of 20 the value is ((|a| - 20) / (1024 - 20)) squared, with the sign put
    // back and the size capped at 1. For 512 that is (492 / 1004) squared, about 0.2401. Starting
    // the curve at the edge of the zone avoids a jump there.
    const struct
    {
        intptr_t a;
        float v;
    } cases[] = {
        {0, 0.0f},
        {19, 0.0f},
        {-19, 0.0f},
        {20, 0.0f},
        {-20, 0.0f},
        {1024, 1.0f},
        {-1024, -1.0f},
        {2000, 1.0f},
        {-5000, -1.0f},
        {512, (492.0f / 1004.0f) * (492.0f / 1004.0f)},
        {-512, -(492.0f / 1004.0f) * (492.0f / 1004.0f)},
        {1023, (1003.0f / 1004.0f) * (1003.0f / 1004.0f)},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(mMap.AxisValue(c.a), c.v) << c.a;
    EXPECT_NEAR(mMap.AxisValue(512), 0.2401f, 0.0001f);

    mMap.SetScale(0.5f);
    // The scale is applied before squaring: 0.5 * 0.5 = 0.25. Scaling the squared value would give
    // 0.5.
    EXPECT_FLOAT_EQ(mMap.AxisValue(1024), 0.25f);
    mMap.SetScale(1.0f);
    mMap.SetDeadZone(100);
    EXPECT_EQ(mMap.AxisValue(99), 0.0f);
    // (562 - 100) / (1024 - 100) = 462 / 924 = 0.5, squared 0.25.
    EXPECT_FLOAT_EQ(mMap.AxisValue(562), 0.25f);
    // A dead zone as wide as the full range makes the divisor 1024 - 1024 = 0, and the result must
    // still be finite.
    mMap.SetDeadZone(1024);
    EXPECT_TRUE(std::isfinite(mMap.AxisValue(1023)));
}

TEST_F(ActionMapTest, AxesPostTheirAnalogCodes)
{
    float squared = mMap.AxisValue(512);
    // Axes 2, 5 and 6 are linear and have no dead zone, so 512 gives 512 / 1024 = 0.5; the others
    // use the squared curve. Axis 3 posts two codes with the same value, and their order is
    // checked. The float travels packed in the integer field a.
    const struct
    {
        int type;
        std::vector<Posted> posted;
    } cases[] = {
        {SL_JOYAXIS, {{1071, SlEventFloatToValue(squared)}}},
        {SL_JOYAXIS1, {{1072, SlEventFloatToValue(squared)}}},
        {SL_JOYAXIS2, {{1248, SlEventFloatToValue(0.5f)}}},
        {SL_JOYAXIS3, {{1097, SlEventFloatToValue(squared)}, {1170, SlEventFloatToValue(squared)}}},
        {SL_JOYAXIS4, {{1171, SlEventFloatToValue(squared)}}},
        {SL_JOYAXIS5, {{1250, SlEventFloatToValue(0.5f)}}},
        {SL_JOYAXIS6, {{1251, SlEventFloatToValue(0.5f)}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(c.type, 512), c.posted) << c.type;
    std::vector<Posted> linear = Send(SL_JOYAXIS2, -1024);
    ASSERT_EQ(linear.size(), 1u);
    EXPECT_EQ(SlEventValueToFloat(linear[0].a), -1.0f);
}

// What the map posts arrives later in the same drain of the ring.
TEST_F(ActionMapTest, PostedFunctionsFollowInTheSameDrain)
{
    mMap.BindKey("Space", 0, 1166);
    // Both raw events are queued before any is translated, so 1166 lines up behind the waiting
    // release. The loop ends because the posted codes translate to nothing.
    SlEventPost(SL_KEYDOWN, 57, 0);
    SlEventPost(SL_KEYUP, 57, 0);
    std::vector<int> seen;
    SlInputEvent e;
    while (SlEventGet(&e) == 0)
    {
        seen.push_back(e.type);
        mMap.TranslateEvent(&e);
    }
    EXPECT_EQ(seen, (std::vector<int>{SL_KEYDOWN, SL_KEYUP, 1166, 1167}));
}
} // namespace
