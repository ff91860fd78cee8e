// The numbered entity messages and the packing of their arguments.
#pragma once

#include <bit>
#include <cstdint>

// a carries integers and pointers; p and q carry pointers, or small values bit-copied into the pointer
// (use the EntArg helpers below, never a cast of a float).
namespace EntMsg
{
// The values are written out and have gaps, so inserting a message does not shift the ones after
// it. A new one needs a number that is not yet taken.
enum : unsigned
{
    ClsInit = 0,
    ClsReset = 1,
    ClsShutdown = 2,
    GetClassName = 4,
    Create = 6,
    Start = 7,
    Shutdown = 8,
    Destroy = 9,
    Render = 10,
    Update = 12,
    PostUpdate = 13,
    OnInput = 14,
    RenderOverlay = 15,
    SetPos = 16,
    GetPos = 17,
    SetMatrix = 18,
    GetMatrix = 19,
    SetVelocity = 24,
    GetVelocity = 25,
    SetVisible = 26,
    GetVisible = 27,
    Reserved63 = 28,
    Reserved64 = 29,
    GetHeading = 33,
    SetHeading = 34,
    GetYaw = 35,
    SetYaw = 36,
    SetImpulse = 39,
    GetCameraOffset = 40,
    GetOrientation = 43,
    GetSearchMasks = 50,
    SetModel = 55,
    GetModel = 56,
    Collide = 68,
    OnHit = 69,
    SetName = 83,
    GetName = 84,
    GetPropertyTable = 89,
    DebugRender = 90,
    ApplyForce = 91,
    ReloadTextures = 104,
    SetController = 106,
    SaveProperties = 108,
    LoadProperties = 109,
    IntersectSegment = 112,
    SetViewerPos = 113,
    GetTerrainGrid = 114,
    UpdateTransform = 116,
    SetHidden = 118,
    Reserved82 = 130,
    GetCameraFactor = 136,
    RenderShadow = 143,
    GetElevation = 147,
    Pick = 149,
    GetSurfaceElevation = 155,
    GetWorldMatrix = 156,
    GetVolume = 157,
    SetVolume = 158,
    DrawWorldBox = 159,
    DrawLocalBox = 160,
    GetWorldBounds = 161,
    SetWorldBounds = 162,
    SetModified = 163,
    ClearModified = 164,
    IsModified = 165,
    SetAttributes = 166,
    GetAttributes = 167,
    QueryGround = 168,
    SetTerrainDetail = 169,
    GameEvent = 170,
    SetSourceFile = 171,
    GetSourceFile = 172,
    BindTerrain = 173,
    ApplyRadialEffect = 174,
    ScalePosition = 175,
    GetView = 176,
    FixedStep = 177,
};
} // namespace EntMsg

// Kinds of EntMsg::GameEvent (p = kind, q = value).
enum EntGameEventKind
{
    // Game::StartLevel sends this kind as the literal 11, so the two must change together.
    GE_LEVEL_START = 11,
    GE_TRIGGER_HIT = 20,
    GE_COUNTDOWN_1 = 22,
    GE_COUNTDOWN_2 = 23,
    GE_COUNTDOWN_GO = 24,
    GE_RACER_FINISHED = 25,
};

// Passes the 32 bits of the float, not its numeric value: 1.0f travels as 0x3F800000. A numeric
// conversion would lose the fraction.
inline void* EntArgFromFloat(float v)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(std::bit_cast<uint32_t>(v)));
}

// Reverses EntArgFromFloat by reading the low 32 bits, so a null argument reads as 0.0f.
inline float EntArgToFloat(const void* p)
{
    return std::bit_cast<float>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
}

// Negative values keep their sign across the pointer width: -1 becomes a pointer with all bits
// set, which EntArgToInt turns back into -1.
inline void* EntArgFromInt(intptr_t v)
{
    return reinterpret_cast<void*>(v);
}

// Keeps the low 32 bits where pointers are wider, so a value outside the range of int does not
// survive the trip.
inline int EntArgToInt(const void* p)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(p));
}

// Fills any upper pointer bits with zeros, unlike EntArgFromInt: 0xFFFFFFFF stays 4294967295
// instead of widening as -1.
inline void* EntArgFromU32(uint32_t v)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}

inline uint32_t EntArgToU32(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
