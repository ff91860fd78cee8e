/*
 * Gives each entity its own height grid and keeps drawing, collision and ground queries working
 * from that one grid. LoadProperties builds the grid from the loaded names and sizes, then Start
 * goes through UpdateTransform, which pushes the settings into the grid and lays the collision
 * shape over it. Render copies the per-frame switches into the grid before drawing, while
 * HandleMsg passes queries from other entities to the grid functions. The grid pointer stays NULL
 * when a build fails, and the physics world is shared by the whole class between ClsInit and
 * ClsShutdown.
 */
#include "Terrain2.h"

#include "D3dState.h"
#include "D3dTransform.h"
#include "EntQuery.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlLog.h"
#include "TerrainDetail.h"
#include "TerrainFiles.h"
#include "TerrainQuery.h"
#include "TerrainRender.h"
#include "TerrainSetup.h"
#include "Water.h"

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";

int IsPowerOfTwo(int n)
{
    // n & (n - 1) clears the lowest set bit, so only a single-bit number gives 0: 64 & 63 is 0,
    // but 96 & 95 is 64. The n > 0 test is needed because 0 would pass the bit test.
    return n > 0 && (n & (n - 1)) == 0;
}

// Draws with the ambient raised to white when asked, and puts the ambient back.
void RenderWithAmbient(TerrainGrid* grid, int fullAmbient)
{
    float saved[3];
    D3dGetAmbient3f(saved);
    if (fullAmbient)
        D3dSetAmbient3f(1.0f, 1.0f, 1.0f);
    TerRender(grid);
    if (fullAmbient)
        D3dSetAmbient3f(saved[0], saved[1], saved[2]);
}
} // namespace

PhysWorld* Terrain2::sPhysWorld = nullptr;

Terrain2::~Terrain2()
{
    DestroyPhysics();
    if (mGrid)
    {
        // The texture ids live in the grid record and its patches, so they have to be released
        // while that memory still exists. TerFree comes last.
        WaterForgetGrid(mGrid);
        TerReleaseTexture(&mGrid->detailTexture);
        TerReleaseTexture(&mGrid->baseTexture);
        TerReleasePatchTextures(mGrid);
        TerFree(mGrid);
    }
}

int Terrain2::ClsInit(const char* dataFolder, int count)
{
    // Repeated calls acquire the world once, which matches the single Release in ClsShutdown.
    if (!sPhysWorld)
        sPhysWorld = PhysWorld::Acquire();
    return EntClassOf::ClsInit(dataFolder, count);
}

void Terrain2::ClsShutdown()
{
    if (sPhysWorld)
        PhysWorld::Release();
    // With the pointer cleared, RebuildPhysics makes no more shapes and a later ClsInit acquires
    // the world again.
    sPhysWorld = nullptr;
    EntClassOf::ClsShutdown();
}

// Each entry ties a property name to a member by its offset, so the VarDbAdd call has to match the
// member's type and, for strings, its buffer size. There are eighteen entries, the number in
// kPropertyCount; adding or removing one means changing both.
void Terrain2::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Terrain2::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&Terrain2::mDraw), 1, kFlags);
    VarDbAddBool(db, "fullAmbient", EntFieldOffset(&Terrain2::mFullAmbient), 0, kFlags);
    VarDbAddFloat(db, "detailControl", EntFieldOffset(&Terrain2::mDetailControl), 48.0f, 12.0f, 128.0f,
                  kFlags);
    VarDbAddBool(db, "drawDetailMap", EntFieldOffset(&Terrain2::mDrawDetailMap), 0, kFlags);
    VarDbAddFloat(db, "detailUTile", EntFieldOffset(&Terrain2::mDetailUTile), 16.0f, 0.5f, 64.0f, kFlags);
    VarDbAddFloat(db, "detailVTile", EntFieldOffset(&Terrain2::mDetailVTile), 16.0f, 0.5f, 64.0f, kFlags);
    VarDbAddFloat(db, "detailDist", EntFieldOffset(&Terrain2::mDetailDist), 100.0f, 0.0f, 300.0f, kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&Terrain2::mScale), 1.0f, 0.5f, 20.0f, kFlags);
    VarDbAddFloat(db, "elvScale", EntFieldOffset(&Terrain2::mElvScale), 1.0f, 0.1f, 20.0f, kFlags);
    VarDbAddFloat(db, "farCull", EntFieldOffset(&Terrain2::mFarCull), 4000.0f, 20.0f, 4000.0f, kFlags);
    VarDbAddString(db, "mapName", EntFieldOffset(&Terrain2::mMapName), kTerrainNameSize, kDefaultName,
                   kFlags);
    VarDbAddString(db, "baseTexName", EntFieldOffset(&Terrain2::mBaseTexName), kTerrainNameSize, kDefaultName,
                   kFlags);
    VarDbAddString(db, "detailTexName", EntFieldOffset(&Terrain2::mDetailTexName), kTerrainNameSize,
                   kDefaultName, kFlags);
    VarDbAddString(db, "terrainTexPath", EntFieldOffset(&Terrain2::mTerrainTexPath), kTerrainNameSize,
                   kDefaultName, kFlags);
    VarDbAddInt(db, "tileWidth", EntFieldOffset(&Terrain2::mTileWidth), 512, 256, 1024, kFlags);
    VarDbAddInt(db, "tileHeight", EntFieldOffset(&Terrain2::mTileHeight), 512, 256, 1024, kFlags);
    VarDbAddInt(db, "test", EntFieldOffset(&Terrain2::mTest), 0, 0, 1, kFlags);
}

Terrain2* Terrain2::Shared()
{
    return dynamic_cast<Terrain2*>(Ent3Base::SharedTerrain());
}

// The meaning of p and q depends on the message: an output pointer, a position, or a float carried
// in the argument itself. Messages without a case here go on to Ent3Base.
int Terrain2::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    switch (msg)
    {
    case EntMsg::GetTerrainGrid:
        if (p)
            *static_cast<TerrainGrid**>(p) = mGrid;
        return 1;
    case EntMsg::GetElevation:
        return GetElevation(static_cast<const Vec3*>(p), static_cast<float*>(q));
    case EntMsg::GetSurfaceElevation:
        if (p && q)
            *static_cast<float*>(q) = TerGetSurfaceHeight(mGrid, static_cast<const Vec3*>(p)->x,
                                                          static_cast<const Vec3*>(p)->z, nullptr);
        return 0;
    case EntMsg::QueryGround:
        return QueryGround(static_cast<const Vec3*>(p), static_cast<TerrainSample*>(q));
    case EntMsg::SetTerrainDetail:
        return SetTerrainDetail(EntArgToFloat(p));
    }
    return Ent3Base::HandleMsg(msg, a, p, q);
}

int Terrain2::OnCreate(Ent*)
{
    mDraw = 1;
    mFullAmbient = 1;
    mDetailUTile = mDetailVTile = 16.0f;
    mDetailDist = kTerDefaultDetailDist;
    mDetailControl = kTerDefaultLodUnit;
    mScale = 1.0f;
    mTest = 0;
    mFarCull = 4000.0f;
    return 1;
}

int Terrain2::Start()
{
    Ent3Base::Start();
    return UpdateTransform();
}

int Terrain2::UpdateTransform()
{
    // The settings go first because RebuildPhysics reads the grid's scale. In the other order the
    // collision shape would keep the previous scale while the drawn ground uses the new one.
    ApplySettings();
    RebuildPhysics();
    return 1;
}

// The destructor removes the physics height field before the grid whose heights it reads.
int Terrain2::Destroy()
{
    Ent3Base::Destroy();
    return -1;
}

int Terrain2::Update(float, int)
{
    return 0;
}

int Terrain2::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER) || !mDraw || !mGrid)
        return 0;
    TerSetCameraPos(mGrid, &D3dCameraPos);
    // Copied on every draw, so a change to these two members shows in the next frame without a
    // call to ApplySettings.
    mGrid->detailEnabled = mDrawDetailMap;
    mGrid->detailDouble = mTest;
    // This replaces the grid's unit before every draw, so a unit stored through SetTerrainDetail
    // holds only until the next drawn frame.
    TerSetLodUnit(mGrid, TerrainDetailGetDistance());
    RenderWithAmbient(mGrid, mFullAmbient);
    return 1;
}

int Terrain2::DebugRender()
{
    if ((GetClassFlags() & ENT_CLASS_DEBUG) && mGrid)
        TerRenderLodMap(mGrid);
    return 1;
}

int Terrain2::RenderOverlay()
{
    if (mGrid)
        TerRenderLodMap(mGrid);
    return 0;
}

int Terrain2::GetOrientation(void* p)
{
    if (!p)
        return 1;
    Mat4* m = static_cast<Mat4*>(p);
    *m = mMatrix;
    // Row 3 of the matrix holds the translation; clearing it in the copy leaves the upper 3 x 3
    // part and does not touch mMatrix.
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
    return 1;
}

int Terrain2::IntersectSegment(EntQuery* q)
{
    return TerrainIntersectQuery(mGrid, q, mNode);
}

// Answers 1 when no ray was cast, -1 when the ray misses and 0 when it hits, even if something
// nearer was already found.
int Terrain2::Pick(PickQuery* q)
{
    if (!q || !(GetClassFlags() & ENT_CLASS_PICKABLE))
        return 1;
    Vec3 hit;
    if (TerRayCast(mGrid, &q->origin, &q->direction, &hit) != 1)
        return -1;
    float distance = Vec3Distance(&q->origin, &hit);
    // One query can pass through several entities, so a hit counts only when it is nearer than the
    // best so far: with nearestDistance at 50, a hit at 80 changes nothing. The caller has to
    // start nearestDistance high enough.
    if (distance < q->nearestDistance)
    {
        q->nearestDistance = distance;
        q->nearest = mNode;
    }
    return 0;
}

int Terrain2::LoadProperties(const char* path, EntLoadInfo* info)
{
    Ent3Base::LoadProperties(path, info);
    // The grid is built once. Loading properties again changes the members, but the heights, size
    // and textures stay those of the first successful build.
    if (!mGrid)
        BuildGrid();
    return 1;
}

int Terrain2::GetElevation(const Vec3* pos, float* height)
{
    if (pos && height)
        *height = TerGetHeight(mGrid, pos->x, pos->z);
    return 0;
}

int Terrain2::QueryGround(const Vec3* pos, TerrainSample* sample)
{
    if (!pos || !sample)
        return 0;
    // The bits are independent: want = 3 runs both samplers, want = 0 runs neither and the answer
    // is still 1.
    if (sample->want & TER_WANT_HEIGHT)
        TerSampleHeight(mGrid, pos->x, pos->z, sample);
    if (sample->want & TER_WANT_NORMAL)
        TerSampleNormal(mGrid, pos->x, pos->z, sample);
    return 1;
}

void Terrain2::BuildGrid()
{
    const DataPath& folder = DataFolder();
    // mElvScale enters the grid only here, unlike mScale, which ApplySettings can set again at any
    // time.
    mGrid = TerBuildGrid(folder, mTileWidth, mTileHeight, mMapName, mElvScale, mTerrainTexPath);
    if (!mGrid)
        return;
    mGrid->baseTexture = kTerTexNone;
    mGrid->detailTexture = TerLoadDataTexture(folder, mDetailTexName, "Terrain detail texture");
    // Needs the tile prefix, which was handed to TerBuildGrid above.
    TerLoadPatchTextures(mGrid);
}

void Terrain2::ApplySettings()
{
    if (!mGrid)
        return;
    TerSetDetailTiling(mGrid, mDetailUTile, mDetailVTile);
    TerSetDetailDist(mGrid, mDetailDist);
    TerSetScale(mGrid, mScale);
    mGrid->detailEnabled = mDrawDetailMap;
}

void Terrain2::DestroyPhysics()
{
    delete mPhysics;
    // RebuildPhysics can return without making a new object, so a stale pointer here would be
    // deleted a second time later.
    mPhysics = nullptr;
}

void Terrain2::RebuildPhysics()
{
    // The old shape goes before any test, so each early return below leaves the terrain with no
    // collision shape rather than an outdated one. Pointers obtained earlier from Physics() are
    // invalid after this.
    DestroyPhysics();
    if (!mGrid || !sPhysWorld)
        return;
    // Stricter than TerCreate, which takes any multiple of 32: a 96 x 96 or 256 x 512 grid is
    // built and drawn but gets no shape, while 256 x 256 passes.
    if (mGrid->cellsX != mGrid->cellsZ || !IsPowerOfTwo(mGrid->cellsX))
    {
        SlLog(SL_LOG_GENERAL,
              "Terrain2: no collision shape for %i x %i cells (needs a square power of two)\n", mGrid->cellsX,
              mGrid->cellsZ);
        return;
    }
    mPhysics = sPhysWorld->CreateObject(kPhysStatic);
    if (!mPhysics)
        return;
    mPhysics->Freeze();
    mPhysics->mName = kTerrainPhysName;
    mPhysics->mMu = kTerrainFriction;
    mPhysics->mCategoryBits = PHYS_CAT_TERRAIN;
    mPhysics->mCollideBits = PHYS_CAT_ALL;
    // The shape works on the grid's own height array. For 512 cells at scale 2 the call passes 513
    // nodes, a spacing of 2, a side length of 1024 and 512 cells.
    mPhysics->AddTerrainGeom(mGrid->heights, mGrid->nodesZ, mGrid->scaleX, mGrid->cellsX * mGrid->scaleX,
                             mGrid->cellsX);
}

int Terrain2::SetTerrainDetail(float d)
{
    // A larger d gives a smaller unit: d = 0 gives 512, 0.5 gives 272 and 1 gives 32. Nothing here
    // limits d.
    TerSetLodUnit(mGrid, kTerrainDetailBase - kTerrainDetailRange * d);
    return 1;
}
