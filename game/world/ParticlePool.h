// A fixed set of camera-facing particles drawn through one group of the sprite batch; a full pool
// reuses the particle closest to death, so it never allocates after creation.
#pragma once

#include "Vec3.h"

#include <cstdint>

struct BBox;

// The sprite states of particle groups: additive or inverse-source-alpha blending, texture x diffuse.
void ParticleSetStates(int texture, int additive);

struct Particle
{
    Vec3 pos;
    float life;
    float size;
    float sizeRate;
    float r, g, b, a;
    float rRate, gRate, bRate;
    float aRate;
    Vec3 vel;
    Particle* next;

    // Ages by dt; 0 once dead (nothing else changes then), else 1 after moving, fading and growing.
    int Update(float dt);
    void Draw(int group) const;
    // The colour as ARGB bytes, each channel x 255 truncated.
    uint32_t Argb() const;
};

class ParticlePool
{
  public:
    // count particles, all free; a sprite group of count quads when the batch has a free group.
    explicit ParticlePool(int count);
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // A free particle moved to the head of the active list; with none free, the active particle with the
    // least life left (the first found on a tie), which stays where it is; NULL for an empty pool.
    Particle* Alloc();
    // Ages every active particle, accelerating the living and freeing the dead: the living count.
    int Update(float dt, const Vec3* accel);
    void ClampFloor(float y);
    // Grows box (min x, y, z, max x, y, z) by each particle's position +- its size.
    void GrowBox(float* box) const;
    // Every active particle into the sprite group; nothing without a group.
    void Draw() const;
    // Every particle back to the free list.
    void Free();
    // Ages every active particle without acceleration or freeing.
    void UpdateAll(float dt);
    // The box of the positions; a zero box when empty.
    void Bounds(BBox* out) const;
    int ActiveCount() const;

    // The sprite batch's callback: arg is the pool.
    static int SetStates(void* arg);

    // The texture comes first: the sprite batch reads it as the first int of the callback's argument.
    int32_t mTexture = -1;
    int32_t mGroup = -1;
    int32_t mAdditive = 0;
    int32_t mCount = 0;
    Particle* mParticles = nullptr;
    Particle* mActive = nullptr;
    Particle* mFree = nullptr;
};
