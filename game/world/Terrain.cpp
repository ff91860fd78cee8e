/*
 * Lets Terrain entities draw and answer height queries from one grid that they all share.
 * LoadProperties reads the settings and then joins the grid, building it if there is none, and
 * Start and UpdateTransform push the settings into it. Messages, rendering and ray queries then
 * work on the shared grid, not on data of the object. Each object counts as one user, and the last
 * to leave frees the grid, so the load has to come before Start for the settings to take effect
 * there.
 */
#include "Terrain.h"

#include "D3dState.h"
#include "D3dTransform.h"
#include "EntQuery.h"
#include "SlLog.h"
#include "Terrain2.h"
#include "TerrainFiles.h"
#include "TerrainQuery.h"
#include "TerrainRender.h"
#include "TerrainSetup.h"
#include "Water.h"
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";

TerrainGrid* gGrid = nullptr;
// Counts the Terrain objects whose mHoldsGrid is set; the two must change together or the grid is
// freed too early or not at all.
int gGridUsers = 0;

// Needs a grid. The water drops its reference while the grid still exists, and the textures go
// before TerFree because their handles are stored in the grid.
void FreeClassGrid()
{
    WaterForgetGrid(gGrid);
    TerReleaseTexture(&gGrid->detailTexture);
    TerReleaseTexture(&gGrid->baseTexture);
    TerReleasePatchTextures(gGrid);
    TerFree(gGrid);
    gGrid = nullptr;
}
} // namespace

Terrain::~Terrain()
{
    // After Shutdown or Destroy this does nothing, because mHoldsGrid is already clear.
    LeaveGrid();
}

TerrainGrid* Terrain::ClassGrid()
{
    return gGrid;
}

int Terrain::GridUsers()
{
    return gGridUsers;
}

void Terrain::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Terrain::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&Terrain::mDraw), 1, kFlags);
    VarDbAddBool(db, "fullAmbient", EntFieldOffset(&Terrain::mFullAmbient), 0, kFlags);
    VarDbAddFloat(db, "detailControl", EntFieldOffset(&Terrain::mDetailControl), 48.0f, 12.0f, 128.0f,
                  kFlags);
    VarDbAddBool(db, "drawDetailMap", EntFieldOffset(&Terrain::mDrawDetailMap), 0, kFlags);
    VarDbAddFloat(db, "detailUTile", EntFieldOffset(&Terrain::mDetailUTile), 16.0f, 0.5f, 64.0f, kFlags);
    VarDbAddFloat(db, "detailVTile", EntFieldOffset(&Terrain::mDetailVTile), 16.0f, 0.5f, 64.0f, kFlags);
    VarDbAddFloat(db, "detailDist", EntFieldOffset(&Terrain::mDetailDist), kTerrainOldDetailDist, 100.0f,
                  1000.0f, kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&Terrain::mScale), 1.0f, 0.5f, 20.0f, kFlags);
    VarDbAddFloat(db, "elvScale", EntFieldOffset(&Terrain::mElvScale), 1.0f, 0.1f, 20.0f, kFlags);
    VarDbAddString(db, "mapName", EntFieldOffset(&Terrain::mMapName), SL_PATH_SIZE, kDefaultName, kFlags);
    VarDbAddString(db, "baseTexName", EntFieldOffset(&Terrain::mBaseTexName), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddString(db, "detailTexName", EntFieldOffset(&Terrain::mDetailTexName), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddString(db, "terrainTexPath", EntFieldOffset(&Terrain::mTerrainTexPath), SL_PATH_SIZE,
                   kDefaultName, kFlags);
    VarDbAddInt(db, "tileWidth", EntFieldOffset(&Terrain::mTileWidth), 512, 256, 1024, kFlags);
    VarDbAddInt(db, "tileHeight", EntFieldOffset(&Terrain::mTileHeight), 512, 256, 1024, kFlags);
    VarDbAddInt(db, "test", EntFieldOffset(&Terrain::mTest), 0, 0, 1, kFlags);
}

int Terrain::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    // The cast is made for every message, but p is a position in only some of them. In others it
    // is an output pointer or an encoded number, so pos must not be read there.
    const Vec3* pos = static_cast<const Vec3*>(p);
    switch (msg)
    {
    case EntMsg::SetViewerPos:
        if (pos)
        {
            mViewerPos = *pos;
            mViewerSet = 1;
        }
        return 1;
    case EntMsg::GetTerrainGrid:
        if (p)
            *static_cast<TerrainGrid**>(p) = gGrid;
        return 1;
    case EntMsg::GetElevation:
        // The height goes out through q, and the 0 returned is not the result.
        // StaticBase::GroundAt relies on this.
        if (pos && q)
            *static_cast<float*>(q) = TerGetHeight(gGrid, pos->x, pos->z);
        return 0;
    case EntMsg::GetSurfaceElevation:
        if (pos && q)
            *static_cast<float*>(q) = TerGetSurfaceHeight(gGrid, pos->x, pos->z, nullptr);
        return 0;
    case EntMsg::QueryGround:
    {
        TerrainSample* sample = static_cast<TerrainSample*>(q);
        if (!pos || !sample)
            return 0;
        // The want bits are tested separately, so one query can ask for height, normal or both.
        if (sample->want & TER_WANT_HEIGHT)
            TerSampleHeight(gGrid, pos->x, pos->z, sample);
        if (sample->want & TER_WANT_NORMAL)
            TerSampleNormal(gGrid, pos->x, pos->z, sample);
        return 1;
    }
    case EntMsg::SetTerrainDetail:
        // A detail of 0 gives kTerrainDetailBase and 1 gives that less kTerrainDetailRange. The
        // value goes to the grid and not to mDetailControl, so the next ApplySettings replaces it.
        TerSetLodUnit(gGrid, kTerrainDetailBase - kTerrainDetailRange * EntArgToFloat(p));
        return 1;
    case EntMsg::SetSourceFile:
        SetSourceFile(EntArgToInt(p));
        return 1;
    }
    return Obj3Base::HandleMsg(msg, a, p, q);
}

int Terrain::OnCreate(Ent*)
{
    mDraw = 1;
    mFullAmbient = 1;
    mDetailUTile = mDetailVTile = 16.0f;
    mDetailDist = kTerDefaultDetailDist;
    mDetailControl = kTerDefaultLodUnit;
    mScale = 1.0f;
    mTest = 0;
    return 1;
}

int Terrain::Start()
{
    ApplySettings();
    return 1;
}

int Terrain::UpdateTransform()
{
    ApplySettings();
    return 1;
}

int Terrain::Shutdown()
{
    return FreeAll();
}

int Terrain::Destroy()
{
    return FreeAll();
}

int Terrain::Update(float, int)
{
    return 1;
}

int Terrain::Render()
{
    if (!mDraw)
        return 0;
    if (!gGrid)
        return 1;
    // Until a SetViewerPos message has supplied a position, the camera's is used.
    TerSetCameraPos(gGrid, mViewerSet ? &mViewerPos : &D3dCameraPos);
    // Both flags live in the shared grid, so they are written before each draw to make this
    // object's own settings count.
    gGrid->detailEnabled = mDrawDetailMap;
    gGrid->detailDouble = mTest;
    // The ambient light is device state, so it is saved and put back to keep full brightness from
    // reaching later draws.
    float saved[3];
    D3dGetAmbient3f(saved);
    if (mFullAmbient)
        D3dSetAmbient3f(1.0f, 1.0f, 1.0f);
    TerRender(gGrid);
    if (mFullAmbient)
        D3dSetAmbient3f(saved[0], saved[1], saved[2]);
    return 1;
}

void Terrain::SetPos(const Vec3* pos)
{
    if (pos)
        mPosition = *pos;
}

void Terrain::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPosition;
}

int Terrain::SetVisible(int visible)
{
    mDraw = visible;
    return 1;
}

int Terrain::GetVisible(int* visible)
{
    if (visible)
        *visible = mDraw;
    return 1;
}

int Terrain::IntersectSegment(EntQuery* q)
{
    return TerrainIntersectQuery(gGrid, q, mNode);
}

int Terrain::GetPropertyTable(VarDb** table, void** record)
{
    return AnswerPropertyTable(Properties(), table, record);
}

int Terrain::LoadProperties(const char* path, EntLoadInfo* info)
{
    // The properties must be read first, since JoinGrid builds from the map name, tile size and
    // texture names they fill in.
    LoadPropertySection(Properties(), path, info);
    JoinGrid();
    return 1;
}

int Terrain::SaveProperties(const char* path)
{
    return SavePropertySection(Properties(), path);
}

void Terrain::SetSourceFile(int index)
{
    mSourceFile = index;
}

int Terrain::GetSourceFile()
{
    return mSourceFile;
}

void Terrain::JoinGrid()
{
    // Loading the properties again must not count the same object twice.
    if (mHoldsGrid)
        return;
    // Only the first object to arrive builds the grid. Later ones share it as it stands, and their
    // own map and texture names are not used.
    if (!gGrid)
    {
        const DataPath& folder = DataFolder();
        gGrid = TerBuildGrid(folder, mTileWidth, mTileHeight, mMapName, mElvScale, mTerrainTexPath);
        // On failure the object is not counted, so LeaveGrid stays balanced and a later load can
        // try again.
        if (!gGrid)
            return;
        gGrid->baseTexture = TerLoadDataTexture(folder, mBaseTexName, "Terrain base texture");
        gGrid->detailTexture = TerLoadDataTexture(folder, mDetailTexName, "Terrain detail texture");
    }
    mHoldsGrid = 1;
    ++gGridUsers;
}

void Terrain::LeaveGrid()
{
    if (!mHoldsGrid)
        return;
    // Cleared before the count drops, so a repeated call from FreeAll or the destructor returns
    // early. With two users the first to leave brings the count to 1 and the grid stays.
    mHoldsGrid = 0;
    if (--gGridUsers > 0)
        return;
    gGridUsers = 0;
    if (gGrid)
        FreeClassGrid();
}

void Terrain::ApplySettings()
{
    // Without a grid the settings simply wait in the fields. With several terrains the last to
    // call this decides, as the values are stored in the shared grid.
    if (!gGrid)
        return;
    TerSetDetailTiling(gGrid, mDetailUTile, mDetailVTile);
    TerSetDetailDist(gGrid, mDetailDist);
    TerSetScale(gGrid, mScale);
    gGrid->detailEnabled = mDrawDetailMap;
    TerSetLodUnit(gGrid, mDetailControl);
}

// Shutdown and Destroy both end the entity; this object is gone afterwards.
int Terrain::FreeAll()
{
    // The grid is left while the members are still valid; nothing after the base call may touch
    // them.
    LeaveGrid();
    SlLog(SL_LOG_GENERAL, "%s", kTerrainFreedLog);
    Obj3Base::Destroy();
    return -1;
}
