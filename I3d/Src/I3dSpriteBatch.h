// The batch of camera-facing sprites drawn once a frame (particles): one dynamic vertex buffer shared by
// up to maxGroups groups, each with its own index buffer and a callback that sets its states. Between draws
// the buffers stay locked and sprites are written straight into them.
#pragma once

#include "D3d8.h"
#include "Vec3.h"

#include <cstdint>

// What the game asks for.
constexpr int I3D_SPRITE_BATCH_SPRITES = 3000;
constexpr int I3D_SPRITE_BATCH_GROUPS = 40;
// Sixteen-bit indices reach this many sprites of four vertices.
constexpr int I3D_SPRITE_BATCH_MAX_SPRITES = 16384;

constexpr DWORD I3D_SPRITE_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct I3dSpriteVertex
{
    float pos[3];
    float normal[3]; // always (1, 1, 1)
    uint32_t colour; // packed ARGB
    float u, v;
};

static_assert(sizeof(I3dSpriteVertex) == 36);

// Called before the group is drawn; the game's callbacks set the blend and stage states and bind the
// texture whose index is the first int of arg.
typedef int (*I3dSpriteStateFn)(void* arg);

struct I3dSpriteGroup
{
    I3dSpriteStateFn fn;
    void* arg;
    int capacity; // sprites
    int count;    // this frame
    IDirect3DIndexBuffer8* buffer;
    uint16_t* locked; // NULL while unlocked
    uint16_t* write;
};

struct I3dSpriteBatch
{
    int enabled;
    int maxSprites;
    int accepted; // this frame
    int requests;
    int lastAccepted; // the frame before
    int lastRequests;
    int maxGroups;
    int vertexBase;
    int culling;
    I3dSpriteVertex* write;
    I3dSpriteVertex* locked; // NULL while unlocked
    IDirect3DVertexBuffer8* buffer;
    Vec3 corners[4];
    unsigned cornersView; // the view change count they were computed at
    I3dSpriteGroup** groups;
};

extern I3dSpriteBatch I3dSprites;

// Enabled, culling on, the buffers made when there is a device. -1 when the batch exists, a count is not
// positive or above the limit, or memory or the device buffers cannot be had (nothing is left then).
int I3dSpriteBatchCreate(int maxSprites, int maxGroups);
// Releases the buffers, frees the groups and forgets everything.
void I3dSpriteBatchDestroy();

// The first free slot, or -1 (also before creation, and for a capacity that is not positive).
int I3dSpriteBatchAddGroup(int capacity, I3dSpriteStateFn fn, void* arg);
// The first empty slot, or -1.
int I3dSpriteBatchFindFreeGroup();
// -1 for a slot out of range or empty.
int I3dSpriteBatchFreeGroup(int group);

// 0 when the sprite was written; -1 when it was dropped: batch disabled, culled, the frame or the group
// full, the group missing or the buffers not locked.
int I3dSpriteBatchAdd(int group, const Vec3* centre, float size, uint32_t argb);
// Draws every group holding sprites, then starts the next frame. 0, or -1 when the buffers could not be
// drawn or locked again.
int I3dSpriteBatchDraw();

void I3dSpriteBatchEnable(int on);
void I3dSpriteBatchSetCulling(int on);
void I3dSpriteBatchGetLastCounts(int* accepted, int* requests);

// Before a device reset; the groups stay, without buffers.
void I3dSpriteBatchReleaseBuffers();
// After the reset: every buffer made, prefilled and locked for a new frame. 0 / -1 (buffers released).
int I3dSpriteBatchCreateBuffers();
// Locks one group's index buffer again for a new frame, with no sprites. 0 / -1.
int I3dSpriteBatchRestartGroup(int group);
