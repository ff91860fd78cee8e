/*
 * Gathers camera-facing quads during a frame and draws them group by group. All state is in
 * I3dSprites: a sprite puts four vertices in the shared vertex buffer and six indices in its
 * group's index buffer, both through pointers into locked memory. Draw unlocks the buffers, draws
 * the groups that hold sprites and calls Restart, which locks everything for the next frame, so
 * sprites can be added only between a restart and the next draw. Around a device reset the buffers
 * are released and made again while the groups stay.
 */
#include "I3dSpriteBatch.h"

#include "D3dBufferBinding.h"
#include "D3dCull.h"
#include "D3dTransform.h"
#include "Dx8Kernel.h"
#include "SlLog.h"
#include "SlMem.h"

I3dSpriteBatch I3dSprites = {};

namespace
{

constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;
// A discard lock needs a dynamic buffer, and write-only means the locked memory must not be read
// back.
constexpr DWORD kUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
// In the corner order of UpdateCorners: lower left, upper left, upper right, lower right, so v
// grows upwards.
constexpr float kCornerUv[kQuadVertices][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
constexpr float kPrefillUv[kQuadVertices][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

UINT VertexBytes()
{
    return (UINT)(I3dSprites.maxSprites * kQuadVertices * sizeof(I3dSpriteVertex));
}

UINT IndexBytes(const I3dSpriteGroup* g)
{
    return (UINT)(g->capacity * kQuadIndices * sizeof(uint16_t));
}

I3dSpriteGroup* GroupAt(int group)
{
    if (!I3dSprites.groups || group < 0 || group >= I3dSprites.maxGroups)
        return nullptr;
    return I3dSprites.groups[group];
}

// The locked pointer doubles as the lock flag, so a second call does nothing. Clearing write makes
// I3dSpriteBatchAdd drop sprites.
void UnlockVertices()
{
    if (I3dSprites.locked)
        I3dSprites.buffer->Unlock();
    I3dSprites.locked = nullptr;
    I3dSprites.write = nullptr;
}

void UnlockGroup(I3dSpriteGroup* g)
{
    if (g->locked)
        g->buffer->Unlock();
    g->locked = nullptr;
    g->write = nullptr;
}

void ReleaseGroupBuffer(I3dSpriteGroup* g)
{
    UnlockGroup(g);
    if (g->buffer)
        g->buffer->Release();
    g->buffer = nullptr;
    g->count = 0;
}

// Overwrites the group's buffer pointer, so the group must hold no buffer when this is called.
int CreateGroupBuffer(I3dSpriteGroup* g)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    if (FAILED(device->CreateIndexBuffer(IndexBytes(g), kUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &g->buffer)))
    {
        g->buffer = nullptr;
        SlLog(SL_LOG_GRAPHICS, "I3dSpriteBatch: no index buffer for %i sprites\n", g->capacity);
        return -1;
    }
    return 0;
}

// The discard throws away the indices written so far, hence the count of 0. On failure the
// pointers stay NULL, which tells I3dSpriteBatchAdd that there is nowhere to write.
int LockGroup(I3dSpriteGroup* g)
{
    UnlockGroup(g);
    g->count = 0;
    BYTE* data = nullptr;
    if (!g->buffer || FAILED(g->buffer->Lock(0, IndexBytes(g), &data, D3DLOCK_DISCARD)) || !data)
        return -1;
    g->locked = g->write = reinterpret_cast<uint16_t*>(data);
    return 0;
}

// The batch is drawn once a viewport, each with its own view: corners kept from a restart would face the
// previous viewport's camera (with one viewport, the previous frame's). They follow the view instead.
void UpdateCorners()
{
    I3dSpriteBatch& b = I3dSprites;
    if (b.cornersView == D3dViewChangeCount)
        return;
    const Mat4& v = D3dCurViewMatrix;
    // The first two columns of the view matrix are the camera's right and up axes in world space.
    // With an identity view the corners are (-1, -1, 0), (-1, 1, 0), (1, 1, 0) and (1, -1, 0), so
    // a sprite of size 2 is 4 units wide.
    Vec3 r = {v.m[0][0], v.m[1][0], v.m[2][0]};
    Vec3 u = {v.m[0][1], v.m[1][1], v.m[2][1]};
    Vec3* q = b.corners;
    Vec3Set(&q[0], -(r.x + u.x), -(r.y + u.y), -(r.z + u.z));
    Vec3Set(&q[1], u.x - r.x, u.y - r.y, u.z - r.z);
    Vec3Set(&q[2], r.x + u.x, r.y + u.y, r.z + u.z);
    Vec3Set(&q[3], r.x - u.x, r.y - u.y, r.z - u.z);
    b.cornersView = D3dViewChangeCount;
}

// Starts a frame: counts moved to the last frame's, every buffer locked whole with a discard.
int Restart()
{
    I3dSpriteBatch& b = I3dSprites;
    b.lastAccepted = b.accepted;
    b.lastRequests = b.requests;
    b.accepted = b.requests = 0;
    b.vertexBase = 0;
    UnlockVertices();
    int r = 0;
    BYTE* data = nullptr;
    if (b.buffer && SUCCEEDED(b.buffer->Lock(0, VertexBytes(), &data, D3DLOCK_DISCARD)) && data)
        b.locked = b.write = reinterpret_cast<I3dSpriteVertex*>(data);
    else
        r = -1;
    // Goes on after a failed lock, so the other groups can still be locked; the failure shows only
    // in the result.
    for (int i = 0; i < b.maxGroups; ++i)
    {
        if (b.groups[i] && LockGroup(b.groups[i]) != 0)
            r = -1;
    }
    return r;
}

int Prefill()
{
    BYTE* data = nullptr;
    if (FAILED(I3dSprites.buffer->Lock(0, VertexBytes(), &data, 0)) || !data)
        return -1;
    I3dSpriteVertex* v = reinterpret_cast<I3dSpriteVertex*>(data);
    for (int i = 0; i < I3dSprites.maxSprites * kQuadVertices; ++i)
    {
        v[i].normal[0] = v[i].normal[1] = v[i].normal[2] = 1.0f;
        v[i].u = kPrefillUv[i % kQuadVertices][0];
        v[i].v = kPrefillUv[i % kQuadVertices][1];
    }
    I3dSprites.buffer->Unlock();
    return 0;
}

// The caller has already checked both write pointers and the room in the group and the batch.
void WriteSprite(I3dSpriteGroup* g, const Vec3* centre, float size, uint32_t argb)
{
    I3dSpriteBatch& b = I3dSprites;
    UpdateCorners();
    for (int i = 0; i < kQuadVertices; ++i)
    {
        I3dSpriteVertex& v = b.write[i];
        const Vec3& q = b.corners[i];
        v.pos[0] = centre->x + size * q.x;
        v.pos[1] = centre->y + size * q.y;
        v.pos[2] = centre->z + size * q.z;
        v.normal[0] = v.normal[1] = v.normal[2] = 1.0f;
        v.colour = argb;
        v.u = kCornerUv[i][0];
        v.v = kCornerUv[i][1];
    }
    // At the limit of 16384 sprites the last base is 65532 and its fourth vertex 65535, the
    // highest 16-bit value. A base of 8 gives the indices 8, 9, 10 and 8, 10, 11.
    const uint16_t base = (uint16_t)b.vertexBase;
    const uint16_t quad[kQuadIndices] = {base, (uint16_t)(base + 1), (uint16_t)(base + 2),
                                         base, (uint16_t)(base + 2), (uint16_t)(base + 3)};
    for (uint16_t index : quad)
        *g->write++ = index;
    b.write += kQuadVertices;
    b.vertexBase += kQuadVertices;
    g->count++;
}

void DrawGroup(IDirect3DDevice8* device, I3dSpriteGroup* g, int* result)
{
    // The device must not draw from a locked buffer. Restart locks it again, for an empty group
    // too.
    UnlockGroup(g);
    if (g->count <= 0 || !g->buffer)
        return;
    if (g->fn)
        g->fn(g->arg);
    // Sprites of different groups lie mixed in the vertex buffer in the order they were added, so
    // the vertex range passed is the whole frame's, starting at 0.
    if (FAILED(device->SetIndices(g->buffer, 0)) ||
        FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, (UINT)I3dSprites.vertexBase, 0,
                                            (UINT)(2 * g->count))))
        *result = -1;
}

} // namespace

int I3dSpriteBatchCreate(int maxSprites, int maxGroups)
{
    if (I3dSprites.groups)
    {
        SlLog(SL_LOG_GRAPHICS, "I3dSpriteBatchCreate: the batch exists already\n");
        return -1;
    }
    if (maxSprites <= 0 || maxSprites > I3D_SPRITE_BATCH_MAX_SPRITES || maxGroups <= 0)
    {
        SlLog(SL_LOG_GRAPHICS, "I3dSpriteBatchCreate(%i, %i): bad counts\n", maxSprites, maxGroups);
        return -1;
    }
    I3dSprites = {};
    I3dSprites.groups = static_cast<I3dSpriteGroup**>(SlMalloc(sizeof(I3dSpriteGroup*) * (size_t)maxGroups));
    if (!I3dSprites.groups)
        return -1;
    SlMemZero(I3dSprites.groups, sizeof(I3dSpriteGroup*) * (size_t)maxGroups);
    I3dSprites.maxSprites = maxSprites;
    I3dSprites.maxGroups = maxGroups;
    I3dSprites.enabled = 1;
    I3dSprites.culling = 1;
    I3dSprites.cornersView = D3dViewChangeCount - 1u; // none computed yet
    // Without a device creation still succeeds, and I3dSpriteBatchCreateBuffers has to follow once
    // there is one.
    if (D3dScreen.device && I3dSpriteBatchCreateBuffers() != 0)
    {
        I3dSpriteBatchDestroy();
        return -1;
    }
    return 0;
}

void I3dSpriteBatchDestroy()
{
    // Comes first because it walks the group table that is freed next.
    I3dSpriteBatchReleaseBuffers();
    for (int i = 0; I3dSprites.groups && i < I3dSprites.maxGroups; ++i)
        SlFree(I3dSprites.groups[i]);
    SlFree(I3dSprites.groups);
    I3dSprites = {};
}

int I3dSpriteBatchFindFreeGroup()
{
    for (int i = 0; I3dSprites.groups && i < I3dSprites.maxGroups; ++i)
    {
        if (!I3dSprites.groups[i])
            return i;
    }
    return -1;
}

int I3dSpriteBatchAddGroup(int capacity, I3dSpriteStateFn fn, void* arg)
{
    int slot = I3dSpriteBatchFindFreeGroup();
    if (slot < 0 || capacity <= 0 || capacity > I3D_SPRITE_BATCH_MAX_SPRITES)
        return -1;
    I3dSpriteGroup* g = static_cast<I3dSpriteGroup*>(SlMalloc(sizeof(I3dSpriteGroup)));
    if (!g)
        return -1;
    // The lock and release helpers test the group's pointers, so these must start as NULL.
    SlMemZero(g, sizeof *g);
    g->fn = fn;
    // Only the pointer is kept and it goes to fn when the group is drawn, so what it points to has
    // to outlive the group.
    g->arg = arg;
    g->capacity = capacity;
    // Without the batch's buffers (before a device or during a reset) the group waits for CreateBuffers.
    if (I3dSprites.buffer && (CreateGroupBuffer(g) != 0 || LockGroup(g) != 0))
    {
        ReleaseGroupBuffer(g);
        SlFree(g);
        return -1;
    }
    I3dSprites.groups[slot] = g;
    return slot;
}

int I3dSpriteBatchFreeGroup(int group)
{
    I3dSpriteGroup* g = GroupAt(group);
    if (!g)
        return -1;
    ReleaseGroupBuffer(g);
    SlFree(g);
    I3dSprites.groups[group] = nullptr;
    return 0;
}

int I3dSpriteBatchRestartGroup(int group)
{
    I3dSpriteGroup* g = GroupAt(group);
    // Only the indices are dropped. The vertices already written stay used up in the shared buffer
    // until the next Restart.
    return g ? LockGroup(g) : -1;
}

int I3dSpriteBatchAdd(int group, const Vec3* centre, float size, uint32_t argb)
{
    I3dSpriteBatch& b = I3dSprites;
    if (!b.enabled || !centre)
        return -1;
    b.requests++;
    // Only the centre is tested, whatever the sprite's size.
    if (b.culling && D3dClipCodeOf(centre, nullptr) != 0)
        return -1;
    if (b.accepted >= b.maxSprites)
        return -1;
    // Counted before the group is looked up, so accepted includes sprites that a full or missing
    // group then drops. It is never below the number written, which keeps the writes inside the
    // vertex buffer.
    b.accepted++;
    I3dSpriteGroup* g = GroupAt(group);
    if (!g || g->count >= g->capacity)
        return -1;
    // A lock that failed at the restart leaves nothing to write into until the next one.
    if (!b.write || !g->write)
        return -1;
    WriteSprite(g, centre, size, argb);
    return 0;
}

int I3dSpriteBatchDraw()
{
    I3dSpriteBatch& b = I3dSprites;
    // A disabled batch returns without a restart, so sprites added earlier wait in the buffers
    // until it is enabled and drawn.
    if (!b.enabled || !b.groups)
        return 0;
    UnlockVertices();
    IDirect3DDevice8* device = D3dScreen.device;
    int r = 0;
    if (device && b.buffer)
    {
        // The vertices are already in world space. The stream and the indices are then set
        // straight on the device, so bindings remembered from before no longer hold.
        D3dSetWorldMatrix(&kMat4Identity);
        D3dForgetBufferBindings();
        int ready = SUCCEEDED(device->SetVertexShader(I3D_SPRITE_FVF)) &&
                    SUCCEEDED(device->SetStreamSource(0, b.buffer, sizeof(I3dSpriteVertex)));
        r = ready ? 0 : -1;
        for (int i = 0; ready && i < b.maxGroups; ++i)
        {
            if (b.groups[i])
                DrawGroup(device, b.groups[i], &r);
        }
    }
    // Runs even when nothing could be drawn, so the sprites are not carried into the next frame.
    // Without a vertex buffer it fails and the result is -1.
    if (Restart() != 0)
        r = -1;
    return r;
}

void I3dSpriteBatchEnable(int on)
{
    I3dSprites.enabled = on;
}

void I3dSpriteBatchSetCulling(int on)
{
    I3dSprites.culling = on;
}

// Restart moves the figures here, so they are those of the last frame it closed. Either pointer
// may be NULL.
void I3dSpriteBatchGetLastCounts(int* accepted, int* requests)
{
    if (accepted)
        *accepted = I3dSprites.lastAccepted;
    if (requests)
        *requests = I3dSprites.lastRequests;
}

void I3dSpriteBatchReleaseBuffers()
{
    // Direct3D 8 cannot reset a device while resources in the default pool are alive, and all
    // these buffers are there.
    I3dSpriteBatch& b = I3dSprites;
    if (b.buffer)
    {
        UnlockVertices();
        b.buffer->Release();
    }
    b.buffer = nullptr;
    b.vertexBase = 0;
    for (int i = 0; b.groups && i < b.maxGroups; ++i)
    {
        if (b.groups[i])
            ReleaseGroupBuffer(b.groups[i]);
    }
}

int I3dSpriteBatchCreateBuffers()
{
    I3dSpriteBatch& b = I3dSprites;
    IDirect3DDevice8* device = D3dScreen.device;
    if (!b.groups || !device)
        return -1;
    I3dSpriteBatchReleaseBuffers();
    int r = 0;
    if (FAILED(device->CreateVertexBuffer(VertexBytes(), kUsage, I3D_SPRITE_FVF, D3DPOOL_DEFAULT, &b.buffer)))
    {
        b.buffer = nullptr;
        SlLog(SL_LOG_GRAPHICS, "I3dSpriteBatch: no vertex buffer for %i sprites\n", b.maxSprites);
        return -1;
    }
    // Locks and unlocks the buffer itself, so it has to come before Restart, which leaves the
    // buffer locked.
    r |= Prefill();
    for (int i = 0; i < b.maxGroups; ++i)
    {
        if (b.groups[i])
            r |= CreateGroupBuffer(b.groups[i]);
    }
    r |= Restart();
    // One failure gives up all the buffers, so the batch does not stay half made.
    if (r != 0)
        I3dSpriteBatchReleaseBuffers();
    return r;
}
