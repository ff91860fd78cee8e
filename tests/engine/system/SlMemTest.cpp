/*
 * Checks the memory helpers: allocation counters, fills, moves, copies and the system memory
 * figures. The counters are shared by the process, so they are compared with values read at the
 * start of the test, while the fills are checked by guard bytes on both sides of the written
 * range.
 */
#include "SlMem.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(SlMem, CountersTrackLiveBlocks)
{
    int allocs = SlMemAllocCount(), releases = SlMemReleaseCount();
    void* a = SlMalloc(16);
    void* b = SlMallocTagged(32, "NumVars:", 2);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(allocs + 2, SlMemAllocCount());
    SlFree(a);
    SlFree(nullptr);
    // The release counter runs downwards, and freeing null does not count. After two allocations
    // and two frees the sum is (allocs + 2) + (releases - 2), the same as before.
    EXPECT_EQ(releases - 1, SlMemReleaseCount());
    SlFree(b);
    EXPECT_EQ(allocs + releases, SlMemAllocCount() + SlMemReleaseCount());
}

TEST(SlMem, FillsWriteExactlyTheirCountAtAnyAlignment)
{
    unsigned char buf[32];
    memset(buf, 0xEE, sizeof(buf));
    // Three 16-bit values from offset 1 fill bytes 1 to 6. The last one starts at byte 5, and
    // bytes 0 and 7 must keep 0xEE.
    SlMemSet16(buf + 1, 0x1234, 3);
    uint16_t w;
    memcpy(&w, buf + 5, 2);
    EXPECT_EQ(0x1234, w);
    EXPECT_EQ(0xEE, buf[0]);
    EXPECT_EQ(0xEE, buf[7]);

    memset(buf, 0xEE, sizeof(buf));
    // Two 32-bit values from offset 3 fill bytes 3 to 10, so bytes 2 and 11 are the guards.
    SlMemSet32(buf + 3, 0xA1B2C3D4u, 2);
    uint32_t d;
    memcpy(&d, buf + 7, 4);
    EXPECT_EQ(0xA1B2C3D4u, d);
    EXPECT_EQ(0xEE, buf[2]);
    EXPECT_EQ(0xEE, buf[11]);

    memset(buf, 0xEE, sizeof(buf));
    // Only the low byte of the fill value counts: 0x1FF writes 0xFF.
    SlMemSet(buf, 0x1FF, 4);
    EXPECT_EQ(0xFF, buf[3]);
    EXPECT_EQ(0xEE, buf[4]);

    EXPECT_EQ(0, SlMemZero32(buf + 4, 2));
    EXPECT_EQ(0, buf[11]);
    EXPECT_EQ(0xEE, buf[12]);
    SlMemZero16(buf + 12, 1);
    EXPECT_EQ(0, buf[13]);
    EXPECT_EQ(0xEE, buf[14]);
}

TEST(SlMem, MovesHandleOverlapBothWays)
{
    uint16_t w[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in elements but the result is in bytes: 5 * 2 = 10. A plain front-to-back copy
    // would overwrite the source before reading it and spread the 1.
    EXPECT_EQ(10u, SlMemMove16(w + 1, w, 5));
    const uint16_t up[8] = {1, 1, 2, 3, 4, 5, 7, 8};
    EXPECT_EQ(0, memcmp(up, w, sizeof(w)));

    uint32_t d[6] = {1, 2, 3, 4, 5, 6};
    SlMemMove32(d, d + 2, 4);
    const uint32_t down[6] = {3, 4, 5, 6, 5, 6};
    EXPECT_EQ(0, memcmp(down, d, sizeof(d)));

    char s[] = "abcdef";
    EXPECT_EQ(4u, SlMemMove(s + 2, s, 4));
    EXPECT_STREQ("ababcd", s);
}

TEST(SlMem, CopiesCountElements)
{
    const uint32_t src[3] = {7, 8, 9};
    uint32_t dst[4] = {0, 0, 0, 0};
    SlMemCopy32(dst, src, 3);
    EXPECT_EQ(9u, dst[2]);
    EXPECT_EQ(0u, dst[3]);
    uint16_t h[3] = {0, 0, 0};
    // One 16-bit element takes just the low half of the 7 on a little-endian machine.
    SlMemCopy16(h, src, 1);
    EXPECT_EQ(7, h[0]);
    EXPECT_EQ(0, h[2]);
}

TEST(SlMem, MemoryStatusIsPlausible)
{
    EXPECT_GT(SlMemTotalPhys(), 0u);
    EXPECT_LE(SlMemAvailPhys(), SlMemTotalPhys());
    EXPECT_LE(SlMemAvailVirtual(), SlMemTotalVirtual());
}
