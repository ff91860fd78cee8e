/*
 * Drives the vertex and index buffers, the vertex writer and the draw helpers against a recording
 * fake device. The fixture tests create buffers, lock, write, bind or draw, then compare the
 * fake's bytes, locks and calls with worked values. A dynamic buffer acts as a ring, and its last
 * lock supplies the base for later binds and draws, so the order of locks and binds decides the
 * numbers expected. Many offsets rest on the 44-byte dynamic vertex: position at 0, normal at 12,
 * colour at 24 and texture coordinates at 28 and 36.
 */
#include "BufferFakeDevice.h"
#include "D3dDraw.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"

#include <cstring>

namespace
{

// The discard flag gives up the old contents, so the driver can hand out fresh memory while
// earlier draws still read the old. The no-overwrite flag in APPEND promises to leave vertices
// already in use alone.
constexpr DWORD RESTART = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
constexpr DWORD APPEND = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;

// Takes a byte offset; memcpy reads the value without alignment or aliasing trouble.
float FloatAt(const std::vector<BYTE>& bytes, size_t offset)
{
    float f;
    memcpy(&f, bytes.data() + offset, sizeof(f));
    return f;
}

uint32_t WordAt(const std::vector<BYTE>& bytes, size_t offset)
{
    uint32_t w;
    memcpy(&w, bytes.data() + offset, sizeof(w));
    return w;
}

} // namespace

TEST(D3dVertexFormat, LayoutFollowsTheBitsInTheirFixedOrder)
{
    struct Case
    {
        // Offsets and stride are in bytes, and -1 marks an element that the format does not have.
        int format;
        unsigned fvf;
        int stride, pos, normal, diffuse, specular, uv0, uv1;
    };
    // The stride is the sum of the parts: 12 for a position or normal, 16 for a transformed
    // position, 4 for a colour and 8 for a texture coordinate pair, so the dynamic format has 12 +
    // 12 + 4 + 8 + 8 = 44. When both position bits are set, VTX_XYZ wins. VTX_TEX1 and VTX_TEX2
    // together still give a single pair.
    const Case cases[] = {
        {VTX_FORMAT_MODEL, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, 0, 12, -1, -1, 24, -1},
        {VTX_FORMAT_DYNAMIC, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 44, 0, 12, 24, -1, 28,
         36},
        {VTX_FORMAT_POSITION, D3DFVF_XYZ, 12, 0, -1, -1, -1, -1, -1},
        {VTX_XYZ | VTX_XYZRHW, D3DFVF_XYZ, 12, 0, -1, -1, -1, -1, -1},
        {VTX_XYZRHW | VTX_DIFFUSE | VTX_TEX1, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28, 0, -1, 16, -1,
         20, -1},
        {VTX_XYZ | VTX_TEX1 | VTX_TEX2, D3DFVF_XYZ | D3DFVF_TEX1, 20, 0, -1, -1, -1, 12, -1},
        {VTX_XYZ | VTX_DIFFUSE | VTX_SPECULAR, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 20, 0, -1, 12,
         16, -1, -1},
    };
    for (const Case& c : cases)
    {
        D3dVertexLayout l;
        D3dVertexFormatLayout(c.format, &l);
        // Adds the format number to a failure in this pass, since the checks below do not name the
        // row.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(l.fvf, c.fvf);
        EXPECT_EQ(l.stride, c.stride);
        EXPECT_EQ(l.posOffset, c.pos);
        EXPECT_EQ(l.normalOffset, c.normal);
        EXPECT_EQ(l.diffuseOffset, c.diffuse);
        EXPECT_EQ(l.specularOffset, c.specular);
        EXPECT_EQ(l.uv0Offset, c.uv0);
        EXPECT_EQ(l.uv1Offset, c.uv1);
    }
}

TEST_F(BufferFakeTest, CreationPicksUsageAndPoolByKind)
{
    D3dVertexBuffer* dyn = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES);
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(mDevice.lastVb->store.bytes.size(), 44u * 4000);
    EXPECT_EQ(mDevice.lastVb->usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
    EXPECT_EQ(mDevice.lastVb->pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(mDevice.lastVb->fvf, dyn->fvf);
    D3dVertexBuffer* stat = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, 10);
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(mDevice.lastVb->usage, D3DUSAGE_WRITEONLY);
    // Direct3D keeps a copy of managed buffers and restores them after a device reset, while
    // buffers in the default pool have to be released before one.
    EXPECT_EQ(mDevice.lastVb->pool, D3DPOOL_MANAGED);
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES);
    ASSERT_NE(ib, nullptr);
    // 16000 bytes at 2 bytes an index make room for 8000 indices.
    EXPECT_EQ(mDevice.lastIb->store.bytes.size(), 16000u);
    EXPECT_EQ(mDevice.lastIb->format, D3DFMT_INDEX16);
    EXPECT_EQ(mDevice.lastIb->pool, D3DPOOL_DEFAULT);
    // Until the first lock there is no base, which -1 stands for.
    EXPECT_EQ(dyn->baseVertex, -1);
    EXPECT_EQ(ib->baseIndex, -1);
    D3dVbFree(dyn);
    D3dVbFree(stat);
    D3dIbFree(ib);
    EXPECT_EQ(mDevice.released, 3);
}

TEST_F(BufferFakeTest, FailedCreationIsSeenByTheCaller)
{
    mDevice.refuseCreate = 1;
    EXPECT_EQ(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, 16), nullptr);
    EXPECT_EQ(D3dIbCreate(D3D_BUFFER_DYNAMIC, 16), nullptr);
    // The device accepts buffers again from here on, so the failures below come from the count
    // checks and not from the fake.
    mDevice.refuseCreate = 0;
    EXPECT_EQ(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, 0), nullptr);
    EXPECT_EQ(D3dIbCreate(D3D_BUFFER_STATIC, -5), nullptr);
    // 2147483647 vertices of 44 bytes need about 94 billion bytes. A product wrapped to 32 bits
    // would ask the device for the wrong size.
    EXPECT_EQ(D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_DYNAMIC, 0x7FFFFFFF), nullptr) << "size overflows";
    EXPECT_EQ(D3dVbLock(nullptr, 4), -1);
    EXPECT_EQ(D3dIbLock(nullptr, 4), nullptr);
    EXPECT_EQ(D3dVbFree(nullptr), -1);
    EXPECT_EQ(D3dIbFree(nullptr), -1);
}

TEST_F(BufferFakeTest, DynamicRingDiscardsFirstAppendsThenRestartsBeforeTheEnd)
{
    D3dVertexBuffer* vb = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES);
    ASSERT_NE(vb, nullptr);
    FakeVertexBuffer* fake = mDevice.lastVb;
    // Lock number i starts at vertex 4 * i. After number 998, at 3992, the next free vertex is
    // 3996, and 3996 + 4 is not below 4000, so number 999 goes back to 0.
    for (int i = 0; i < 1000; i++)
    {
        ASSERT_EQ(D3dVbLock(vb, 4), 0) << i;
        ASSERT_EQ(D3dVbUnlock(vb), 0);
    }
    ASSERT_EQ(fake->store.locks.size(), 1000u);
    EXPECT_EQ(fake->store.locks[0].offset, 0u);
    EXPECT_EQ(fake->store.locks[0].flags, RESTART);
    EXPECT_EQ(fake->store.locks[0].size, 4u * 44);
    EXPECT_EQ(fake->store.locks[1].offset, 4u * 44);
    EXPECT_EQ(fake->store.locks[1].flags, APPEND);
    EXPECT_EQ(fake->store.locks[998].offset, 3992u * 44);
    EXPECT_EQ(fake->store.locks[998].flags, APPEND);
    EXPECT_EQ(fake->store.locks[999].offset, 0u) << "3996 + 4 reaches the end: vertices 3996..3999 unused";
    EXPECT_EQ(fake->store.locks[999].flags, RESTART);
    EXPECT_EQ(vb->baseVertex, 0);
    EXPECT_EQ(vb->next, 4);

    // Asking for 4001 vertices, or for none, is refused before the device is called, so the fake's
    // list of locks does not grow.
    EXPECT_EQ(D3dVbLock(vb, D3D_DYNAMIC_VB_VERTICES + 1), -1);
    EXPECT_EQ(D3dVbLock(vb, 0), -1);
    EXPECT_EQ(fake->store.locks.size(), 1000u);
    EXPECT_EQ(vb->next, 4);
    EXPECT_EQ(vb->discardNext, 0) << "a refused lock changes nothing";
    EXPECT_EQ(vb->baseVertex, 0);
    D3dVbFree(vb);
}

TEST_F(BufferFakeTest, StaticBuffersAlwaysLockFromTheStart)
{
    D3dVertexBuffer* vb = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, 100);
    ASSERT_NE(vb, nullptr);
    FakeVertexBuffer* fake = mDevice.lastVb;
    // The 100 fills the buffer exactly and is still accepted. Unlike in the ring, the earlier
    // counts do not move the start.
    for (int n : {10, 30, 100, 5})
    {
        ASSERT_EQ(D3dVbLock(vb, n), 0);
        D3dVbUnlock(vb);
        EXPECT_EQ(fake->store.locks.back().offset, 0u);
        EXPECT_EQ(fake->store.locks.back().size, (UINT)n * 32);
        EXPECT_EQ(fake->store.locks.back().flags, 0u);
        EXPECT_EQ(vb->baseVertex, 0);
    }
    D3dVbFree(vb);
}

TEST_F(BufferFakeTest, IndexRingFollowsTheSameRules)
{
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_DYNAMIC, 10);
    ASSERT_NE(ib, nullptr);
    FakeIndexBuffer* fake = mDevice.lastIb;
    const struct
    {
        int n;
        UINT offset;
        // With room for 10 indices, the free position goes 4, 8, then 8 + 2 reaches the end and
        // restarts, leaving 2. The 7 fits because 2 + 7 = 9 is below 10, and 9 + 1 reaches the end
        // again. Offsets are in bytes, so index 4 is at 8.
        DWORD flags;
    } steps[] = {{4, 0, RESTART}, {4, 8, APPEND}, {2, 0, RESTART}, {7, 4, APPEND}, {1, 0, RESTART}};
    for (const auto& s : steps)
    {
        uint16_t* p = D3dIbLock(ib, s.n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(D3dGetWrittenIb(), ib);
        D3dIbUnlock(ib);
        EXPECT_EQ(fake->store.locks.back().offset, s.offset);
        EXPECT_EQ(fake->store.locks.back().size, (UINT)s.n * 2);
        EXPECT_EQ(fake->store.locks.back().flags, s.flags);
        EXPECT_EQ(ib->baseIndex, (int)s.offset / 2);
    }
    EXPECT_EQ(D3dIbLock(ib, 11), nullptr);
    // The refused lock above must not leave the buffer marked as locked, so there is nothing to
    // unlock.
    EXPECT_EQ(D3dIbUnlock(ib), -1);
    D3dIbFree(ib);
    // Freeing the buffer also clears the record of the last one written, which would otherwise
    // dangle.
    EXPECT_EQ(D3dGetWrittenIb(), nullptr);
}

TEST_F(BufferFakeTest, SecondLockOfALockedBufferIsRefused)
{
    D3dVertexBuffer* vb = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, 100);
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_DYNAMIC, 100);
    ASSERT_EQ(D3dVbLock(vb, 4), 0);
    EXPECT_EQ(D3dVbLock(vb, 4), -1);
    // The refused second lock leaves the count at 1 and the ring where it was, so a single unlock
    // is enough.
    EXPECT_EQ(vb->lockCount, 1);
    EXPECT_EQ(vb->next, 4);
    EXPECT_EQ(D3dVbUnlock(vb), 0);
    EXPECT_EQ(D3dVbUnlock(vb), -1);
    EXPECT_EQ(D3dVbGetLocked(vb), nullptr);
    ASSERT_NE(D3dIbLock(ib, 4), nullptr);
    EXPECT_EQ(D3dIbLock(ib, 4), nullptr);
    EXPECT_EQ(ib->next, 4);
    EXPECT_EQ(D3dIbUnlock(ib), 0);
    // This time the buffer is unlocked and the request fits, so the refusal comes from the device
    // itself. The lock count and ring position must still be unchanged.
    mDevice.lastVb->store.refuseLock = 1;
    EXPECT_EQ(D3dVbLock(vb, 4), -1);
    EXPECT_EQ(vb->lockCount, 0);
    EXPECT_EQ(vb->next, 4);
    D3dVbFree(vb);
    D3dIbFree(ib);
}

TEST_F(BufferFakeTest, WriterFillsTheLockedVerticesAndRefusesWhatLiesOutside)
{
    D3dVertexBuffer* vb = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, 8);
    ASSERT_NE(vb, nullptr);
    // Refers to memory owned by the fake, so it is good only until D3dVbFree below.
    std::vector<BYTE>& bytes = mDevice.lastVb->store.bytes;
    ASSERT_EQ(D3dVbLock(vb, 2), 0);
    ASSERT_EQ(D3dVbGetLocked(vb), bytes.data());
    EXPECT_EQ(D3dVertexPos(1.0f, 2.0f, 3.0f), 0);
    EXPECT_EQ(D3dVertexNormal(0.0f, 1.0f, 0.0f), 0);
    // The arguments fill the colour from the top byte down: 1 gives FF, 2 is held to 1 and gives
    // FF, 0.5 gives 127.5 cut to 7F, and -1 is held to 0, which makes FFFF7F00.
    EXPECT_EQ(D3dVertexColor4f(1.0f, 2.0f, 0.5f, -1.0f), 0) << "channels held to 0..1";
    EXPECT_EQ(D3dVertexUv(0.25f, 0.75f), 0);
    EXPECT_EQ(D3dVertexNext(), 0);
    EXPECT_EQ(D3dVertexColor(0x11223344), 0);
    // Stepping past the second vertex succeeds; it is the write after it that is refused.
    EXPECT_EQ(D3dVertexNext(), 0);
    EXPECT_EQ(D3dVertexPos(9.0f, 9.0f, 9.0f), -1) << "past the two locked vertices";
    // The limit is the two locked vertices, not the eight that the buffer can hold.
    EXPECT_EQ(D3dVertexSelect(vb, 2), -1);
    EXPECT_EQ(D3dVertexUv(9.0f, 9.0f), -1) << "a refused select leaves nothing to write into";
    EXPECT_EQ(D3dVertexSelect(vb, -1), -1);
    // A valid select makes writing possible again after the refused ones.
    EXPECT_EQ(D3dVertexSelect(vb, 1), 0);
    EXPECT_EQ(D3dVertexPos(4.0f, 5.0f, 6.0f), 0);

    EXPECT_EQ(FloatAt(bytes, 0), 1.0f);
    EXPECT_EQ(FloatAt(bytes, 8), 3.0f);
    // Byte 16 is the normal's y, 4 bytes into the normal at 12.
    EXPECT_EQ(FloatAt(bytes, 16), 1.0f);
    EXPECT_EQ(WordAt(bytes, 24), 0xFFFF7F00u);
    EXPECT_EQ(FloatAt(bytes, 28), 0.25f);
    EXPECT_EQ(FloatAt(bytes, 32), 0.75f);
    EXPECT_EQ(WordAt(bytes, 44 + 24), 0x11223344u);
    EXPECT_EQ(FloatAt(bytes, 44), 4.0f);
    // Two locked vertices end at byte 2 * 44 = 88.
    for (size_t i = 88; i < bytes.size(); i++)
        ASSERT_EQ(bytes[i], 0) << "nothing written past the lock, at byte " << i;
    D3dVbUnlock(vb);
    EXPECT_EQ(D3dVertexPos(1.0f, 1.0f, 1.0f), -1) << "nothing to write after the unlock";
    EXPECT_EQ(D3dVertexSelect(vb, 0), -1);
    D3dVbFree(vb);

    D3dVertexBuffer* plain = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_POSITION, 4);
    ASSERT_EQ(D3dVbLock(plain, 4), 0);
    EXPECT_EQ(D3dVertexPos(1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(D3dVertexNormal(0.0f, 1.0f, 0.0f), -1) << "the format has no normal";
    EXPECT_EQ(D3dVertexColor(0xFFFFFFFF), -1);
    EXPECT_EQ(D3dVertexUv(0.0f, 0.0f), -1);
    std::vector<BYTE>& plainBytes = mDevice.lastVb->store.bytes;
    // The one position written takes bytes 0..11. A refused normal, colour or texture coordinate
    // must not have spilled into what follows.
    for (size_t i = 12; i < plainBytes.size(); i++)
        ASSERT_EQ(plainBytes[i], 0);
    D3dVbFree(plain);
}

TEST_F(BufferFakeTest, VertexBindsAreCachedIndexBindsAlwaysSentAtTheLastVertexLock)
{
    D3dVertexBuffer* vb = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, 100);
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_DYNAMIC, 100);
    // An index bind also sends a base vertex, which comes from the bound vertex buffer, so that
    // one has to be bound first.
    EXPECT_EQ(D3dIbBind(ib), -1) << "no vertex buffer bound yet";
    D3dVbLock(vb, 10);
    D3dVbUnlock(vb);
    // The first lock took vertices 0..9, so this one starts at 10, and 10 is the base expected
    // below.
    D3dVbLock(vb, 6);
    D3dVbUnlock(vb);
    EXPECT_EQ(D3dVbBind(vb), 0);
    EXPECT_EQ(D3dVbBind(vb), 0);
    EXPECT_EQ(mDevice.Count(FAKE_SET_STREAM), 1);
    EXPECT_EQ(mDevice.Count(FAKE_SET_SHADER), 1);
    EXPECT_EQ(mDevice.Last(FAKE_SET_SHADER)->a, vb->fvf);
    EXPECT_EQ(mDevice.Last(FAKE_SET_STREAM)->b, 44u);
    EXPECT_EQ(D3dIbBind(ib), 0);
    // Sent again although the buffer is the same, because a vertex lock in between may have moved
    // the base vertex.
    EXPECT_EQ(D3dIbBind(ib), 0);
    EXPECT_EQ(mDevice.Count(FAKE_SET_INDICES), 2);
    EXPECT_EQ(mDevice.Last(FAKE_SET_INDICES)->a, 10u) << "base vertex = first vertex of the last lock";

    ASSERT_NE(D3dIbLock(ib, 6), nullptr);
    D3dIbUnlock(ib);
    // The first index lock took 0..5, so this one starts at 6.
    ASSERT_NE(D3dIbLock(ib, 6), nullptr);
    D3dIbUnlock(ib);
    EXPECT_EQ(D3dDrawPrimitive(D3DPT_TRIANGLELIST, 2), 0);
    // A draw without indices uses the base of the last vertex lock as its start vertex.
    EXPECT_EQ(mDevice.Last(FAKE_DRAW)->b, 10u);
    EXPECT_EQ(D3dDrawIndexed(D3DPT_TRIANGLELIST, 2, 6), 0);
    const FakeCall* d = mDevice.Last(FAKE_DRAW_INDEXED);
    EXPECT_EQ(d->a, (DWORD)D3DPT_TRIANGLELIST);
    EXPECT_EQ(d->b, 0u);
    EXPECT_EQ(d->c, 6u);
    EXPECT_EQ(d->d, 6u) << "start index = first index of the last index lock";
    EXPECT_EQ(d->e, 2u);
    EXPECT_EQ(D3dDrawIndexedAt(D3DPT_TRIANGLELIST, 1, 6, 3), 0);
    // The offset 3 is added to the lock's first index: 6 + 3 = 9.
    EXPECT_EQ(mDevice.Last(FAKE_DRAW_INDEXED)->d, 9u);
    // Lowest index 2 and highest 7 cover 7 - 2 + 1 = 6 vertices, and the start index is 6 + 1 = 7.
    EXPECT_EQ(D3dDrawIndexedRange(D3DPT_TRIANGLESTRIP, 4, 2, 7, 1), 0);
    d = mDevice.Last(FAKE_DRAW_INDEXED);
    EXPECT_EQ(d->b, 2u);
    EXPECT_EQ(d->c, 6u);
    EXPECT_EQ(d->d, 7u);

    D3dForgetBufferBindings();
    EXPECT_EQ(D3dDrawPrimitive(D3DPT_TRIANGLELIST, 1), -1) << "nothing bound after the reset";
    // Same buffer as before, yet the bind must be sent, since forgetting also clears the cache
    // that would skip it.
    EXPECT_EQ(D3dVbBind(vb), 0);
    EXPECT_EQ(mDevice.Count(FAKE_SET_STREAM), 2) << "the bind after forgetting reaches the device";
    D3dVbFree(vb);
    D3dIbFree(ib);
}

TEST_F(BufferFakeTest, AFreedBufferLeavesNoBindingBehind)
{
    D3dVertexBuffer* a = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, 4);
    D3dVbLock(a, 4);
    D3dVbBind(a);
    EXPECT_EQ(D3dVbFree(a), 0) << "freeing a locked buffer unlocks it";
    EXPECT_EQ(D3dGetBoundVb(), nullptr);
    // The allocator may hand out the address just freed. A cache comparing pointers would then
    // take this buffer for the bound one and skip the bind, unless the free has cleared it.
    D3dVertexBuffer* b = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, 4);
    D3dVbLock(b, 4);
    D3dVbUnlock(b);
    EXPECT_EQ(D3dVbBind(b), 0);
    EXPECT_EQ(mDevice.Count(FAKE_SET_STREAM), 2) << "even when the new buffer reuses the old address";
    EXPECT_EQ(mDevice.Last(FAKE_SET_STREAM)->object, b->buffer);
    D3dVbFree(b);
}

TEST_F(BufferFakeTest, SharedBuffersFreeOnceHoweverOftenTheResetRetries)
{
    // The shared slots take over the new buffers, and D3dFreeDynamicBuffers is what frees them.
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    ASSERT_NE(D3dGetDynamicVb(), nullptr);
    ASSERT_EQ(D3dDynamicVbLock(4), 0);
    D3dDynamicVbUnlock();
    D3dDynamicVbBind();
    D3dFreeDynamicBuffers();
    // The second call finds empty slots and must release nothing, so the count stays at 2.
    // TearDown calls it once more.
    D3dFreeDynamicBuffers();
    EXPECT_EQ(mDevice.released, 2);
    EXPECT_EQ(D3dGetDynamicVb(), nullptr);
    EXPECT_EQ(D3dGetDynamicIb(), nullptr);
    EXPECT_EQ(D3dGetBoundVb(), nullptr);
    // Without the shared buffers, the locks and the draw helper report failure instead of using a
    // null buffer.
    EXPECT_EQ(D3dDynamicVbLock(4), -1);
    EXPECT_EQ(D3dDynamicIbLock(4), nullptr);
    EXPECT_EQ(D3dDrawRect(0, 0, 1, 1, 0), -1);
}

TEST_F(BufferFakeTest, BoxLinesAndBillboardsWriteTheSharedBuffer)
{
    // With room for 64 vertices, the box's 8 and the billboard's 4 fit without a restart, so their
    // positions are known.
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, 64));
    FakeVertexBuffer* vb = mDevice.lastVb;
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, 64));
    FakeIndexBuffer* ib = mDevice.lastIb;
    Vec3 a = {0, 0, 0}, b = {1, 2, 3};
    ASSERT_EQ(D3dDrawBoxLines(&a, &b), 0);
    const FakeCall* d = mDevice.Last(FAKE_DRAW_INDEXED);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->a, (DWORD)D3DPT_LINELIST);
    EXPECT_EQ(d->c, 8u);
    EXPECT_EQ(d->e, 12u);
    // Marks the pairs of corners already joined. A box has 8 * 3 / 2 = 12 edges, so 12 different
    // pairs that each differ in one axis are the whole set.
    int seen[8][8] = {};
    for (int i = 0; i < 24; i += 2)
    {
        // Joins two bytes into a 16-bit index, low byte first; index number i starts at byte i *
        // 2.
        uint16_t p = (uint16_t)(ib->store.bytes[i * 2] | ib->store.bytes[i * 2 + 1] << 8);
        uint16_t q = (uint16_t)(ib->store.bytes[i * 2 + 2] | ib->store.bytes[i * 2 + 3] << 8);
        ASSERT_LT(p, 8);
        ASSERT_LT(q, 8);
        int differing = 0;
        // Comparing coordinates works because a and b differ on all three axes, so no two corners
        // coincide.
        for (int axis = 0; axis < 3; axis++)
            differing +=
                FloatAt(vb->store.bytes, p * 44 + axis * 4) != FloatAt(vb->store.bytes, q * 44 + axis * 4);
        EXPECT_EQ(differing, 1) << "an edge joins corners differing in one axis";
        EXPECT_FALSE(seen[p][q] || seen[q][p]) << "each edge once";
        seen[p][q] = 1;
    }
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(WordAt(vb->store.bytes, i * 44 + 24), D3D_BOX_LINE_COLOR);

    Mat4 view = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}};
    // The offsets come from the first two columns of the view matrix, and D3dDrawBillboard scales
    // them by the size it is given.
    D3dUpdateBillboardOffsets(&view);
    Vec3 centre = {10, 20, 30};
    ASSERT_EQ(D3dDrawBillboard(&centre, 2.0f), 0);
    size_t base = (size_t)8 * 44; // after the box's 8 vertices
    // The billboard's lock follows the box's in the ring, so its draw starts at vertex 8.
    EXPECT_EQ(mDevice.Last(FAKE_DRAW)->b, 8u);
    EXPECT_EQ(mDevice.Last(FAKE_DRAW)->a, (DWORD)D3DPT_TRIANGLEFAN);
    // A fan of 4 corners makes 2 triangles.
    EXPECT_EQ(mDevice.Last(FAKE_DRAW)->c, 2u);
    // right = (0, 0, -1), up = (0, 1, 0): the first corner is centre - 2 (right + up).
    const float expected[4][5] = {
        {10, 18, 32, 0, 1}, {10, 22, 32, 0, 0}, {10, 22, 28, 1, 0}, {10, 18, 28, 1, 1}};
    // Compares position and first texture pair of each corner. The third corner is centre + 2
    // (right + up), which is (10, 22, 28).
    for (int i = 0; i < 4; i++)
    {
        size_t v = base + (size_t)i * 44;
        EXPECT_EQ(FloatAt(vb->store.bytes, v + 0), expected[i][0]) << i;
        EXPECT_EQ(FloatAt(vb->store.bytes, v + 4), expected[i][1]) << i;
        EXPECT_EQ(FloatAt(vb->store.bytes, v + 8), expected[i][2]) << i;
        // This is the normal's x; the quad lies in the plane x = 10, so its normal runs along x.
        EXPECT_EQ(FloatAt(vb->store.bytes, v + 12), 1.0f);
        EXPECT_EQ(FloatAt(vb->store.bytes, v + 28), expected[i][3]) << i;
        EXPECT_EQ(FloatAt(vb->store.bytes, v + 32), expected[i][4]) << i;
    }
    Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The offsets are kept between calls and would outlast this test, so they are set back to
    // those of an unturned view.
    D3dUpdateBillboardOffsets(&identity);
}
