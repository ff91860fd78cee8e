/*
 * Moves a projectile and draws its tracer. The velocity setters make mVelocity the product of
 * mDirection and mSpeed; Step then bends mVelocity alone, so a later setter call discards the drag
 * and fall gathered so far. Update ends the flight by age or ground height, and DrawTracer relies
 * on the mUnit that Step left and the states that Render sets first.
 */
#include "Bullet.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexWriter.h"

namespace
{
constexpr int kFlags = 3;
constexpr float kTracerHalfHeight = 0.2f;
constexpr float kTracerLength = 30.0f;
} // namespace

void Bullet1::DrawTracer() const
{
    if (D3dDynamicVbLock(3) != 0)
        return;
    // The tail lies 30 units behind the bullet along mUnit, and the head is an edge 0.4 high, so
    // the triangle narrows to a point backwards.
    const Vec3 tail = {mPos.x - mUnit.x * kTracerLength, mPos.y - mUnit.y * kTracerLength,
                       mPos.z - mUnit.z * kTracerLength};
    int r = D3dVertexPos(mPos.x, mPos.y - kTracerHalfHeight, mPos.z) | D3dVertexUv(0.0f, 0.0f);
    D3dVertexNext();
    r |= D3dVertexPos(tail.x, tail.y, tail.z) | D3dVertexUv(1.0f, 0.5f);
    D3dVertexNext();
    r |= D3dVertexPos(mPos.x, mPos.y + kTracerHalfHeight, mPos.z) | D3dVertexUv(0.0f, 1.0f);
    D3dVertexNext();
    // The unlock comes first in the test so that it runs even when a vertex write has failed.
    if (D3dDynamicVbUnlock() == 0 && r == 0 && D3dDynamicVbBind() == 0)
        D3dDrawPrimitive(D3DPT_TRIANGLELIST, 1);
}

void Bullet1::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Bullet1::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&Bullet1::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Bullet1::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Bullet1::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
}

void Bullet1::SetPos(const Vec3* pos)
{
    if (!pos)
        return;
    mPos = *pos;
    mLastPos = *pos;
}

void Bullet1::SetVelocity(const Vec3* v)
{
    if (!v)
        return;
    mDirection = *v;
    // The argument serves as a direction and is not normalised: (0, 0, 1) at speed 200 gives a
    // velocity of (0, 0, 200).
    Vec3Scale(&mDirection, mSpeed, &mVelocity);
}

void Bullet1::GetVelocity(Vec3* v)
{
    if (v)
        *v = mVelocity;
}

void Bullet1::SetSpeed(float speed)
{
    mSpeed = speed;
    Vec3Scale(&mDirection, mSpeed, &mVelocity);
}

// Without speed there is no drag direction: the unit vector is kept from the last moving step.
void Bullet1::Step(float dt)
{
    mLastPos = mPos;
    float s = Vec3Length(&mVelocity);
    if (s > kBulletMinSpeed)
    {
        Vec3Scale(&mVelocity, 1.0f / s, &mUnit);
        // Drag grows with the square of the speed: at 200 it is 0.60557 * 0.01 * 40000, about 242,
        // against a gravity of 9.8.
        float drag = kBulletDrag * kBulletAirDensity * s * s;
        mForce.x -= drag * mUnit.x;
        mForce.y -= drag * mUnit.y;
        mForce.z -= drag * mUnit.z;
    }
    Vec3 accel;
    Vec3Scale(&mForce, mInvMass, &accel);
    accel.y -= kBulletGravity;
    // Position moves before velocity changes, because the formula takes the velocity from the
    // start of the step.
    mPos.x += mVelocity.x * dt + accel.x * dt * dt / 2.0f;
    mPos.y += mVelocity.y * dt + accel.y * dt * dt / 2.0f;
    mPos.z += mVelocity.z * dt + accel.z * dt * dt / 2.0f;
    mVelocity.x += accel.x * dt;
    mVelocity.y += accel.y * dt;
    mVelocity.z += accel.z * dt;
    Vec3Set(&mForce, 0, 0, 0);
}

// Bullets hit nothing, so they end after a fixed flight time or once under the ground.
int Bullet1::Update(float dt, int)
{
    if (!(GetClassFlags() & ENT_CLASS_UPDATE))
        return 0;
    Step(dt);
    mAge += dt;
    // Without a terrain this depth stays, so only age ends the bullet.
    float ground = -1.0e30f;
    Obj3Base* terrain = SharedTerrain();
    if (terrain && terrain->mNode)
        EntSend(terrain->mNode, EntMsg::GetElevation, 0, &mPos, &ground);
    if (mAge > kBulletLife || mPos.y < ground)
        return Destroy();
    return 0;
}

int Bullet1::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    Mat4 identity;
    // The tracer's vertices are already in world space.
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    // The colour's alpha, 0x4f or 79 of 255 by default, scales the light added to the picture to
    // about 31 percent.
    D3dSetDestBlend(D3DBLEND_ONE);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetTextureFactor(mColor);
    DrawTracer();
    D3dSetCullMode(D3DCULL_CCW);
    D3dSetZWriteEnable(1);
    return 1;
}
