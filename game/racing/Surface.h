// Surface materials and the values of pairs of them, as "Surfaces.ini" describes them.
#pragma once

#include <cstdint>

struct VarDb;

constexpr int kSurfaceNameSize = 48;
constexpr float kSurfaceValueMax = 4000.0f;
// What a record holds before anything is loaded into it.
constexpr float kSurfaceFreshMu = 100000.0f;
constexpr float kSurfacePairFreshMu1 = 100000.0f;
constexpr float kSurfacePairFreshMu2 = 10000.0f;

// One material, a node of the table's list. The fields named like their file keys are loaded.
struct Surface
{
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The class-wide table, alive while any surface is; NULL when there is none or no memory.
    static VarDb* Vars();
    // 0, or -1 when the table is missing; a missing section or key takes the declared default.
    int LoadFrom(const char* section);

    char name[kSurfaceNameSize] = {};
    Surface* mNext = nullptr;
    int32_t mId = 0;
    float mu1 = kSurfaceFreshMu;
    float mu2 = kSurfaceFreshMu;
    float elasticity = 0;
    int32_t flags = 0;
    float slip1 = 0;
    float slip2 = 0;
    int32_t cats = -1;
    int32_t collideCats = -1;
};

// The values of one pair of surfaces.
struct SurfaceInterface
{
    SurfaceInterface();
    ~SurfaceInterface();
    SurfaceInterface(const SurfaceInterface&) = delete;
    SurfaceInterface& operator=(const SurfaceInterface&) = delete;

    static VarDb* Vars();
    int LoadFrom(const char* section);

    float mu1 = kSurfacePairFreshMu1;
    float mu2 = kSurfacePairFreshMu2;
    float elasticity = 0;
    int32_t flags = 0;
};
static_assert(sizeof(SurfaceInterface) == 16);
