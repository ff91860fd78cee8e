/*
 * Sends a force field through the whole entity tree each frame while the effect is active, then
 * lowers its strength. RadialEfxCreate sets up a pulse whose start value, decay rate and outer
 * radius are the same number. Once the strength reaches zero the effect goes inactive, and the
 * next Update destroys it if mAutoDestroy is set.
 */
#include "RadialEfx.h"

#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "EntWalk.h"
#include "I3dShapes.h"

#include <algorithm>

namespace
{
constexpr int kFlags = 3;
} // namespace

void RadialEfx::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&RadialEfx::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&RadialEfx::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&RadialEfx::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&RadialEfx::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
}

int RadialEfx::Start()
{
    Ent3Base::Start();
    // Takes the larger value, so a current strength set above the initial one survives the start.
    mCurrent = std::max(mCurrent, mInitial);
    mActive = 1;
    return 0;
}

int RadialEfx::Update(float dt, int)
{
    if (!mActive)
        return mAutoDestroy ? Destroy() : 0;
    ForceField field = {};
    field.shape = 0;
    field.radial = 1;
    field.centre = mPos;
    field.radiusMin = mInner;
    field.radiusMax = mOuter;
    field.force = mCurrent;
    field.extra[1] = 1.0f;
    // Sent before the decay, so the first frame acts at full strength.
    EntSendTreeUntil(EntRoot(mNode), EntMsg::ApplyRadialEffect, 0, &field, nullptr);
    if (mDecay != 0.0f)
    {
        // From 20 with a decay of 20, a frame of 0.1 s leaves 18. A minimum above zero keeps the
        // effect active, as the strength never falls to zero.
        mCurrent = std::max(mCurrent - mDecay * dt, mMinimum);
        if (mCurrent <= 0.0f)
            mActive = 0;
    }
    return 0;
}

int RadialEfx::Render()
{
    return 1;
}

int RadialEfx::Pick(PickQuery*)
{
    return 0;
}

int RadialEfx::DebugRender()
{
    if (!mActive || !(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    Mat4 m;
    Mat4InitTranslation(&m, mPos.x, mPos.y, mPos.z);
    // The disc is scaled by the strength, so it shrinks as the pulse decays.
    for (int axis = 0; axis < 3; ++axis)
        m.m[axis][axis] = mCurrent;
    EntDebugStates(&m, kRadialRimColor);
    I3dDrawDisc(kRadialCentreColor, kRadialRimColor);
    return 1;
}

RadialEfx* RadialEfxCreate(Ent* parent, const Vec3* pos, float value)
{
    Ent* e = EntCreate(RadialEfx::kClassName, parent, 0, nullptr, nullptr);
    RadialEfx* fx = e ? static_cast<RadialEfx*>(e->object) : nullptr;
    if (!fx)
        return nullptr;
    if (pos)
        fx->SetPos(pos);
    fx->SetInitial(value);
    fx->SetDecay(value);
    fx->SetOuter(value);
    fx->SetInner(kRadialInnerRadius);
    fx->SetAutoDestroy(1);
    // The setters must come first: Start copies the initial strength into the current one.
    fx->Start();
    return fx;
}
