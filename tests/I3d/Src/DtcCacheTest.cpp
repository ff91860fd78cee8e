// The texture-slot cache on the engine's device: least-recently-used refills with the evicted key, the
// request ring, failed requests, and the extension that picks the loader.
#include "DtcCache.h"
#include "D3dTexture.h"
#include "SlTime.h"
#include "TexTestSupport.h"

#include <string>
#include <vector>

using imagetest::MakeTga;
using imagetest::TgaSpec;
using textest::Bytes;
using textest::DdsSpec;
using textest::DeviceTest;
using textest::MakeDds;

namespace
{

// The tests move time by hand through this value, so the order in which slots were used doesn't
// depend on how fast the test runs.
uint64_t gNow = 0;

uint64_t Clock()
{
    return gNow;
}

struct Report
{
    int tex;
    std::string key;
    std::string evicted; // "" for a free slot
};

std::vector<Report> gReports;

// Copies both texts at once, so the reports stay valid whatever later becomes of the pointers. A
// null evicted pointer, meaning that a free slot was filled, is stored as an empty string.
void OnServed(int tex, const void* key, const void* evicted)
{
    gReports.push_back({tex, std::string(static_cast<const char*>(key)),
                        evicted ? std::string(static_cast<const char*>(evicted)) : std::string()});
}

// 16-byte keys holding a short text.
struct Key
{
    char text[DTC_KEY_SIZE] = {};
    explicit Key(const char* s) { snprintf(text, sizeof(text), "%s", s); }
};

// Two by two pixels at 32 bits take 16 bytes, which is the size of the pixel buffer.
Bytes Tga2x2()
{
    TgaSpec s;
    s.width = s.height = 2;
    s.depth = 32;
    Bytes pixels(16, 0xFF);
    return MakeTga(s, {}, pixels);
}

} // namespace

class DtcCacheTest : public DeviceTest
{
  protected:
    // Each test creates its own cache, because the queue capacity differs between them; TearDown
    // destroys it.
    DtcCache* mCache = nullptr;
    std::string mTga;

    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be checked before going on here.
        if (HasFatalFailure() || IsSkipped())
            return;
        gNow = 100;
        SlTimeSetSource(Clock);
        gReports.clear();
        mTga = Write("slot.tga", Tga2x2());
    }

    void TearDown() override
    {
        DtcDestroy(mCache);
        SlTimeSetSource(nullptr);
        DeviceTest::TearDown();
    }

    // Requests are served after Ask has returned, when the local k is gone, so its text can only
    // be used during the call. The pointer passed after it comes from string literals in the tests
    // and is still valid when the request is served.
    int Ask(const char* path, int size, const char* key, int format = I3D_TEX_A8R8G8B8)
    {
        Key k(key);
        return DtcRequest(mCache, path, format, size, k.text, key, OnServed);
    }
};

TEST_F(DtcCacheTest, TheLeastRecentlyUsedSlotOfTheSizeIsRefilledAndItsKeyReported)
{
    mCache = DtcCreate(8);
    ASSERT_NE(mCache, nullptr);
    ASSERT_EQ(DtcCreateSlots(mCache, 2, I3D_TEX_A8R8G8B8, 2), 0);
    ASSERT_EQ(DtcCreateSlots(mCache, 1, I3D_TEX_A8R8G8B8, 4), 0) << "another size is never chosen";
    for (const char* key : {"one", "two"})
    {
        // Moving the clock before each request gives the two slots different use times, 200 for
        // "one" and 300 for "two".
        gNow += 100;
        ASSERT_EQ(Ask(mTga.c_str(), 2, key), 0);
        DtcServeAll(mCache);
    }
    gNow = 1000;
    DtcSlot* one = DtcFindSlot(mCache, "one");
    ASSERT_NE(one, nullptr);
    // Binding counts as a use and lifts "one" from 200 to 1000. That leaves "two" as the oldest
    // slot of size 2, so "three" must take its place and its texture; without the bind, "one"
    // would go.
    EXPECT_EQ(DtcBindSlot(0, one), 0);
    ASSERT_EQ(Ask(mTga.c_str(), 2, "three"), 0);
    EXPECT_EQ(DtcServeOne(mCache), 0);

    ASSERT_EQ(gReports.size(), 3u);
    EXPECT_GE(gReports[0].tex, 0);
    EXPECT_EQ(gReports[0].evicted, "") << "a free slot evicts nothing";
    EXPECT_EQ(gReports[1].evicted, "");
    EXPECT_NE(gReports[1].tex, gReports[0].tex);
    EXPECT_EQ(gReports[2].key, "three");
    EXPECT_EQ(gReports[2].evicted, "two") << "one was used later";
    EXPECT_EQ(gReports[2].tex, gReports[1].tex);
    EXPECT_EQ(DtcFindSlot(mCache, "two"), nullptr);
    EXPECT_NE(DtcFindSlot(mCache, "three"), nullptr);
    EXPECT_EQ(I3dTexGet(gReports[2].tex)->lastUse, 1000u);
    EXPECT_EQ(DtcTouchSlot(nullptr), -1);

    // A reset forgets the keys but keeps the slots, so "four" can be loaded without creating new
    // ones.
    DtcResetSlots(mCache);
    EXPECT_EQ(DtcFindSlot(mCache, "one"), nullptr);
    ASSERT_EQ(Ask(mTga.c_str(), 2, "four"), 0);
    DtcServeAll(mCache);
    EXPECT_EQ(gReports.back().evicted, "") << "reset slots are free again";
}

// A capacity of 4 holds three requests. DtcServeOne returns how many are left, here 2, or -1 when
// there was nothing to serve. Serving "a" frees one place, so "d" fits, at the wrapped end of the
// ring, and "e" is refused again.
TEST_F(DtcCacheTest, TheQueueHoldsOneLessThanItsCapacityAndWraps)
{
    mCache = DtcCreate(4);
    ASSERT_EQ(DtcCreateSlots(mCache, 1, I3D_TEX_A8R8G8B8, 2), 0);
    EXPECT_EQ(DtcServeOne(mCache), -1) << "nothing pending";
    for (const char* key : {"a", "b", "c"})
        EXPECT_EQ(Ask(mTga.c_str(), 2, key), 0);
    EXPECT_EQ(Ask(mTga.c_str(), 2, "d"), -1) << "full at capacity - 1";
    EXPECT_EQ(DtcPending(mCache), 3);
    EXPECT_EQ(DtcServeOne(mCache), 2);
    EXPECT_EQ(Ask(mTga.c_str(), 2, "d"), 0);
    EXPECT_EQ(Ask(mTga.c_str(), 2, "e"), -1);
    DtcServeAll(mCache);
    EXPECT_EQ(DtcPending(mCache), 0);
    std::vector<std::string> order;
    for (const Report& r : gReports)
        order.push_back(r.key);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"})) << "served in order across the wrap";
    // There is a single slot, so each request after the first evicts the one before it: "d"
    // replaces "c".
    EXPECT_EQ(gReports[3].evicted, "c");
    Ask(mTga.c_str(), 2, "x");
    DtcClearRequests(mCache);
    EXPECT_EQ(DtcServeOne(mCache), -1);
}

// Queuing succeeds for all five, and the errors appear only when they are served: no slot of size
// 8, no slot of that format, a missing file, a path that is too long, and a 4 by 4 image for a
// slot of size 2. A failed request must still leave the queue, or DtcServeAll would never finish,
// and it must not evict anything.
TEST_F(DtcCacheTest, FailedRequestsAreDequeuedAndReportedWithMinusOne)
{
    mCache = DtcCreate(8);
    ASSERT_EQ(DtcCreateSlots(mCache, 1, I3D_TEX_A8R8G8B8, 2), 0);
    std::string longPath(400, 'p');
    ASSERT_EQ(Ask(mTga.c_str(), 8, "nosize"), 0);
    ASSERT_EQ(Ask(mTga.c_str(), 2, "noformat", I3D_TEX_R5G6B5), 0);
    ASSERT_EQ(Ask(Path("missing.tga").c_str(), 2, "missing"), 0);
    ASSERT_EQ(Ask(longPath.c_str(), 2, "long"), 0) << "a long path is cut, never overrun";
    ASSERT_EQ(Ask(Write("big.tga",
                        []
                        {
                            TgaSpec s;
                            s.width = s.height = 4;
                            s.depth = 32;
                            return MakeTga(s, {}, Bytes(64, 0xFF));
                        }())
                      .c_str(),
                  2, "oversize"),
              0);
    DtcServeAll(mCache);
    EXPECT_EQ(DtcPending(mCache), 0) << "ServeAll ends";
    ASSERT_EQ(gReports.size(), 5u);
    for (const Report& r : gReports)
    {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.tex, -1);
        EXPECT_EQ(r.evicted, "");
    }
    EXPECT_EQ(DtcFindSlot(mCache, "oversize"), nullptr) << "an image of another size is not loaded";
}

TEST_F(DtcCacheTest, TheExtensionNotTheLastLetterPicksTheLoader)
{
    mCache = DtcCreate(8);
    ASSERT_EQ(DtcCreateSlots(mCache, 1, I3D_TEX_A8R8G8B8, 2), 0);
    DdsSpec spec;
    spec.width = spec.height = 2;
    Bytes texels;
    // Four 32-bit texels fill the 2 by 2 image.
    textest::Append32(&texels, 0xFFFFFFFF, 4);
    std::string dds = Write("upper.DDS", MakeDds(spec, texels));
    // The name has no extension and ends in the same letter as .DDS. A check of the last character
    // alone would send this TGA to the wrong loader.
    std::string tgaEndingInS = Write("grass", Tga2x2());
    ASSERT_EQ(Ask(dds.c_str(), 2, "dds"), 0);
    ASSERT_EQ(Ask(tgaEndingInS.c_str(), 2, "tga"), 0);
    DtcServeAll(mCache);
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_GE(gReports[0].tex, 0) << "a .DDS file goes through D3DX";
    EXPECT_GE(gReports[1].tex, 0) << "a name ending in 's' is still a TGA";
}
