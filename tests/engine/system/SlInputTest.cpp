/*
 * Checks the input event queue, the key state table, the numeric event codes and the wait for
 * released input. Queue, mask and key states are shared by the whole process, so the fixture
 * empties the queue and opens the mask before each of its tests. It also replaces the time source
 * with a counter that moves only when a test advances it, which makes event times predictable.
 */
#include "SlInput.h"
#include "SlController.h"
#include "SlTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
uint64_t gFakeMs;

uint64_t FakeClock()
{
    return gFakeMs;
}

class SlInputRingTest : public ::testing::Test
{
  protected:
    // The mask has to be set here because one test narrows it to mouse events and TearDown does
    // not restore it.
    void SetUp() override
    {
        gFakeMs = 1000;
        SlTimeSetSource(FakeClock);
        SlEventFlush();
        SlEventSetMask(SL_EVENT_MASK_ALL);
    }

    // The null source takes FakeClock out again, so later tests do not run on a frozen time.
    void TearDown() override
    {
        SlTimeSetSource(nullptr);
        SlEventFlush();
    }

    // SlEventGet removes the oldest event and returns 0 until the queue is empty, so the result is
    // in posting order.
    static std::vector<SlInputEvent> Drain()
    {
        std::vector<SlInputEvent> all;
        SlInputEvent e;
        while (SlEventGet(&e) == 0)
            all.push_back(e);
        return all;
    }
};

TEST_F(SlInputRingTest, ThirtyEventsComeBackInOrderThenTheRingIsEmpty)
{
    for (int i = 0; i < SL_EVENT_RING_SIZE; ++i)
    {
        // The steps are 0, 1 and 2 ms, so some neighbours share a time. That is why the check
        // below allows equal times.
        gFakeMs += i % 3;
        // A post returns the number of events now waiting.
        EXPECT_EQ(SlEventPost(SL_KEYDOWN, i, -i), i + 1);
    }
    uint32_t lastTime = 0;
    for (int i = 0; i < SL_EVENT_RING_SIZE; ++i)
    {
        SlInputEvent e;
        ASSERT_EQ(SlEventGet(&e), 0);
        EXPECT_EQ(e.type, SL_KEYDOWN);
        EXPECT_EQ(e.a, i);
        EXPECT_EQ(e.b, -i);
        EXPECT_GE(e.time, lastTime);
        lastTime = e.time;
    }
    // On an empty ring only the type is seen to change, to SL_NONE. The old 77 in a stays, so
    // callers must check the result before using the other fields.
    SlInputEvent e;
    e.type = SL_CHAR;
    e.a = 77;
    EXPECT_EQ(SlEventGet(&e), -1);
    EXPECT_EQ(e.type, SL_NONE);
    EXPECT_EQ(e.a, 77);
}

// Five events too many push out entries 0 to 4, so the first one read back carries 5. The count
// never exceeds the ring size.
TEST_F(SlInputRingTest, AFullRingDropsTheOldestAndNeverRepeatsAnEntry)
{
    for (int i = 0; i < SL_EVENT_RING_SIZE + 5; ++i)
        EXPECT_LE(SlEventPost(SL_CHAR, i, 0), SL_EVENT_RING_SIZE);
    EXPECT_EQ(SlEventCount(), SL_EVENT_RING_SIZE);
    std::vector<SlInputEvent> all = Drain();
    ASSERT_EQ(all.size(), (size_t)SL_EVENT_RING_SIZE);
    for (int i = 0; i < SL_EVENT_RING_SIZE; ++i)
        EXPECT_EQ(all[i].a, i + 5);
}

// The event posted while handling SL_KEYDOWN queues behind SL_KEYUP and is still seen by the same
// loop. A handler that posts on every event would therefore never finish draining.
TEST_F(SlInputRingTest, EventsPostedDuringADrainArriveInTheSameDrainAndAFlushEndsIt)
{
    SlEventPost(SL_KEYDOWN, 17, 0);
    SlEventPost(SL_KEYUP, 17, 0);
    std::vector<int> types;
    SlInputEvent e;
    while (SlEventGet(&e) == 0)
    {
        types.push_back(e.type);
        if (e.type == SL_KEYDOWN)
            SlEventPost(1000, 0, 0);
    }
    EXPECT_EQ(types, (std::vector<int>{SL_KEYDOWN, SL_KEYUP, 1000}));

    SlEventPost(SL_KEYDOWN, 1, 0);
    SlEventPost(SL_KEYDOWN, 2, 0);
    SlEventPost(SL_KEYDOWN, 3, 0);
    ASSERT_EQ(SlEventGet(&e), 0);
    SlEventFlush();
    EXPECT_EQ(SlEventGet(&e), -1);
}

// The a field must be wide enough for a pointer. -0.375 is exact in binary, so the float can be
// compared without a tolerance.
TEST_F(SlInputRingTest, PadStateCarriesItsPointerAndAnalogEventsTheirFloat)
{
    SlController* pad = SlControllerGet(3);
    SlEventPost(SL_PADSTATE, (intptr_t)pad, 3);
    SlEventPost(1071, SlEventFloatToValue(-0.375f), 0);
    SlInputEvent e;
    ASSERT_EQ(SlEventGet(&e), 0);
    EXPECT_EQ((SlController*)e.a, pad);
    EXPECT_EQ(e.b, 3);
    ASSERT_EQ(SlEventGet(&e), 0);
    EXPECT_EQ(SlEventValueToFloat(e.a), -0.375f);
}

// Setting the mask returns the previous one. Key indexes outside the table are ignored on write
// and read as not pressed.
TEST_F(SlInputRingTest, MaskAndKeyStateAreBounded)
{
    EXPECT_EQ(SlEventSetMask(SL_EVENT_MASK_MOUSE), SL_EVENT_MASK_ALL);
    EXPECT_EQ(SlEventGetMask(), SL_EVENT_MASK_MOUSE);
    SlKeySetState(30, 1);
    SlKeySetState(256, 1);
    SlKeySetState(-1, 1);
    EXPECT_EQ(SlKeyDown(30), 1);
    EXPECT_EQ(SlKeyDown(256), 0);
    EXPECT_EQ(SlKeyDown(-1), 0);
    EXPECT_EQ(SlKeyDown(1 << 20), 0);
    SlKeyClearAll();
    EXPECT_EQ(SlKeyDown(30), 0);
}

// The numbers are written out so that an enumerator inserted in the middle, which would shift the
// ones after it, fails here.
TEST(SlInputTypes, CodesAreTheOnesScriptsAndDataUse)
{
    const int codes[][2] = {
        {SL_NONE, 0},        {SL_VOID, 1},         {SL_KEYDOWN, 2},     {SL_KEYUP, 3},
        {SL_CHAR, 4},        {SL_MOUSE0UP, 6},     {SL_MOUSE0DOWN, 7},  {SL_MOUSE3UP, 15},
        {SL_MOUSE3DOWN, 16}, {SL_MOUSEMOVE, 18},   {SL_MOUSEWHEEL, 19}, {SL_JOYBUTTONUP, 21},
        {SL_JOYPOV, 22},     {SL_MENUCONTROL, 26}, {SL_JOYAXIS, 29},    {SL_JOYAXIS4, 36},
        {SL_MENUSTART, 37},  {SL_MENUUP, 39},      {SL_MENUDOWN, 41},   {SL_MENULEFT, 43},
        {SL_MENURIGHT, 45},  {SL_MENURIGHTUP, 46}, {SL_MENUSELECT, 47}, {SL_MENUSELECTUP, 48},
        {SL_MENUBACK, 49},   {SL_MENUBACKUP, 50},  {SL_JOYAXIS5, 107},  {SL_JOYAXIS6, 108},
        {SL_PADSTATE, 109},
    };
    for (const auto& c : codes)
        EXPECT_EQ(c[0], c[1]);
}

// Even when there is no device to wait for, the call empties the queue: the posted SL_KEYUP is
// gone afterwards.
TEST(SlInputWaitRelease, ReturnsAtOnceWithoutKeyboardOrMouse)
{
    SlEventPost(SL_KEYUP, 5, 0);
    EXPECT_EQ(SlEventWaitRelease(), nullptr);
    EXPECT_EQ(SlEventCount(), 0);
}
} // namespace
