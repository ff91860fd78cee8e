/*
 * Runs a fixed block of particles as two linked lists threaded through it, one active and one
 * free. Alloc moves a particle to the active list, Update returns the expired ones, and Draw hands
 * the active ones to a sprite batch group. The batch calls SetStates with the pool's address, so
 * the pool must stay in place while it holds the group.
 */
#include "ParticlePool.h"

#include "BBox.h"
#include "D3d8.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "I3dSpriteBatch.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int kAlphaRef = 2;

// The clamp comes first because fade rates can carry a channel outside 0..1, and converting a
// negative float to unsigned is undefined. 0.5 gives 127.
uint32_t ChannelByte(float c)
{
    return (uint32_t)(std::clamp(c, 0.0f, 1.0f) * 255.0f);
}
} // namespace

int Particle::Update(float dt)
{
    life -= dt;
    if (life < 0.0f)
        return 0;
    pos.x += dt * vel.x;
    pos.y += dt * vel.y;
    pos.z += dt * vel.z;
    a += dt * aRate;
    r += dt * rRate;
    g += dt * gRate;
    b += dt * bRate;
    size += dt * sizeRate;
    return 1;
}

uint32_t Particle::Argb() const
{
    return (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

void Particle::Draw(int group) const
{
    I3dSpriteBatchAdd(group, &pos, size, Argb());
}

// With a count of zero or less, or a failed allocation, both lists stay empty and mGroup stays -1,
// which the other methods accept as an empty pool.
ParticlePool::ParticlePool(int count)
{
    if (count > 0)
        mParticles = new (std::nothrow) Particle[count]();
    if (!mParticles)
        return;
    mCount = count;
    Free();
    mGroup = I3dSpriteBatchAddGroup(count, &ParticlePool::SetStates, this);
}

ParticlePool::~ParticlePool()
{
    if (mGroup >= 0)
        I3dSpriteBatchFreeGroup(mGroup);
    delete[] mParticles;
}

void ParticlePool::Free()
{
    mActive = nullptr;
    mFree = nullptr;
    // Running backwards leaves particle 0 at the head, so Alloc hands the block out in ascending
    // order.
    for (int i = mCount - 1; i >= 0; --i)
    {
        mParticles[i].life = 0.0f;
        mParticles[i].next = mFree;
        mFree = &mParticles[i];
    }
}

Particle* ParticlePool::Alloc()
{
    if (mFree)
    {
        Particle* p = mFree;
        mFree = p->next;
        p->next = mActive;
        mActive = p;
        return p;
    }
    // With lives 0.4, 0.1 and 0.1 the second particle is chosen. It still holds its old values, so
    // the caller must overwrite them.
    Particle* least = mActive;
    for (Particle* p = mActive; p; p = p->next)
        if (p->life < least->life)
            least = p;
    return least;
}

int ParticlePool::Update(float dt, const Vec3* accel)
{
    int living = 0;
    // link points at the pointer that leads to the current particle, so the head is unlinked like
    // any other. After a removal it already leads to the next one and must not advance.
    Particle** link = &mActive;
    while (*link)
    {
        Particle* p = *link;
        if (p->Update(dt))
        {
            p->vel.x += dt * accel->x;
            p->vel.y += dt * accel->y;
            p->vel.z += dt * accel->z;
            ++living;
            link = &p->next;
            continue;
        }
        *link = p->next;
        p->next = mFree;
        mFree = p;
    }
    return living;
}

void ParticlePool::UpdateAll(float dt)
{
    for (Particle* p = mActive; p; p = p->next)
        p->Update(dt);
}

void ParticlePool::ClampFloor(float y)
{
    // The velocity is left alone, so a falling particle slides along the floor instead of
    // bouncing.
    for (Particle* p = mActive; p; p = p->next)
        p->pos.y = std::max(p->pos.y, y);
}

void ParticlePool::GrowBox(float* box) const
{
    for (const Particle* p = mActive; p; p = p->next)
    {
        const float c[3] = {p->pos.x, p->pos.y, p->pos.z};
        for (int i = 0; i < 3; ++i)
        {
            box[i] = std::min(box[i], c[i] - p->size);
            box[i + 3] = std::max(box[i + 3], c[i] + p->size);
        }
    }
}

void ParticlePool::Bounds(BBox* out) const
{
    if (!mActive)
    {
        Vec3Set(&out->min, 0, 0, 0);
        out->max = out->min;
        return;
    }
    // Starting from a real position keeps the origin from being drawn into the box.
    out->min = out->max = mActive->pos;
    for (const Particle* p = mActive; p; p = p->next)
        BBoxAddPoint(out, &p->pos);
}

void ParticlePool::Draw() const
{
    if (mGroup < 0)
        return;
    for (const Particle* p = mActive; p; p = p->next)
        p->Draw(mGroup);
}

int ParticlePool::ActiveCount() const
{
    int n = 0;
    for (const Particle* p = mActive; p; p = p->next)
        ++n;
    return n;
}

int ParticlePool::SetStates(void* arg)
{
    const ParticlePool* pool = static_cast<const ParticlePool*>(arg);
    ParticleSetStates(pool->mTexture, pool->mAdditive);
    return 0;
}

// Depth is tested but not written, so scenery hides particles while they do not cut holes in one
// another. Additive blending still scales the source by its alpha, so fading works in both modes.
void ParticleSetStates(int texture, int additive)
{
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESS);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(0);
    D3dSetAmbientMaterialSource(D3DMCS_COLOR1);
    D3dSetDiffuseMaterialSource(D3DMCS_COLOR1);
    D3dSetEmissiveMaterialSource(D3DMCS_MATERIAL);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
    D3dSetTexCoordIndex(0, 0);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetTexture(0, texture);
}
