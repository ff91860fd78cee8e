/*
 * Passes the water settings to the terrain's grid and runs the animation and drawing of its
 * surface. Start finds the grid through the terrain entity, loads the caustic frames, applies the
 * settings and only then builds patches and mesh; UpdateTransform applies later changes. Update
 * advances scroll, wave and caustic frame and writes them into the grid, from which Render draws.
 * Grid pointer and reflection cube are shared by the class, and the grid belongs to the terrain,
 * so the pointer must be cleared before the grid is freed.
 */
#include "Water.h"

#include "D3dTransform.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SceneryMatrix.h"
#include "SlLog.h"
#include "TerrainQuery.h"
#include "TerrainWater.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";

TerrainGrid* gGrid = nullptr;
int gCube = -1;

// Subtracts 1 just once, so it keeps the value in range only while each step adds less than 1:
// 0.95 + 0.1 becomes 0.05.
float Wrap(float v)
{
    return v > 1.0f ? v - 1.0f : v;
}

// The first "TERRAIN2" from the root, else the first "TERRAIN"; its grid, or NULL.
TerrainGrid* TerrainGridFrom(Ent* node)
{
    Ent* root = EntRoot(node);
    Ent* terrain = EntFindClass(root, "TERRAIN2");
    if (!terrain)
        terrain = EntFindClass(root, "TERRAIN");
    TerrainGrid* grid = nullptr;
    if (terrain)
        EntSend(terrain, EntMsg::GetTerrainGrid, 0, &grid);
    return grid;
}
} // namespace

int Water::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    I3dTexRelease(gCube);
    DataPath path = DataFolder();
    path.SetFile(kWaterCubeFile);
    gCube = I3dTexLoadCube(-1, path.Path(), kWaterCubeName);
    if (gCube < 0)
        SlLog(SL_LOG_WARNING, "Water: no reflection cube %s\n", path.Path());
    return 0;
}

int Water::ClsReset()
{
    gGrid = nullptr;
    return 0;
}

void Water::ClsShutdown()
{
    I3dTexRelease(gCube);
    gCube = -1;
    gGrid = nullptr;
    EntClassOf::ClsShutdown();
}

int Water::ReflectionCube()
{
    return gCube;
}

void Water::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Water::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&Water::mDraw), 0, kFlags);
    VarDbAddFloat(db, "elv", EntFieldOffset(&Water::mElv), 0.0f, -100.0f, 200.0f, kFlags);
    VarDbAddFloat(db, "waveHeight", EntFieldOffset(&Water::mWaveHeight), 0.0f, 0.0f, 5.0f, kFlags);
    VarDbAddColor4f(db, "diffuse", EntFieldOffset(&Water::mDiffuse), 0xFFFFFFFF, kFlags);
    VarDbAddColor4f(db, "specular", EntFieldOffset(&Water::mSpecular), 0xFFFFFFFF, kFlags);
    VarDbAddFloat(db, "shininess", EntFieldOffset(&Water::mShininess), 0.0f, 1.0f, 100.0f, kFlags);
    VarDbAddColor4f(db, "emissive", EntFieldOffset(&Water::mEmissive), 0xFFFFFFFF, kFlags);
    VarDbAddInt(db, "numCausticTex", EntFieldOffset(&Water::mNumCausticTex), 0, 0, 32,
                kFlags | VAR_FLAG_HELD);
}

Water::~Water()
{
    ReleaseCaustics();
}

int Water::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    if (msg == kWaterMsgGetWave)
    {
        if (p)
            *static_cast<float*>(p) = mWavePhase;
        if (q)
            *static_cast<float*>(q) = mWaveHeight;
        return 1;
    }
    return Obj3Base::HandleMsg(msg, a, p, q);
}

int Water::OnCreate(Ent*)
{
    mDraw = 1;
    // ReleaseCaustics frees each slot that is 0 or more, so empty slots must hold -1 rather than
    // 0.
    for (int32_t& c : mCaustics)
        c = -1;
    return 1;
}

int Water::Start()
{
    FindGrid();
    // A second Start only looks for the grid again; textures, patches and mesh are made once.
    if (mStarted)
        return 1;
    LoadCaustics();
    mCausticFrame = 0;
    mNextFrameMs = 0;
    mFrameInterval = kWaterFrameMs;
    // Sets the water level the patches are built for. While mStarted is still 0 it does not build
    // them itself, so they are built once, by the call below.
    ApplySettings();
    TerBuildWaterPatches(gGrid);
    TerCreateWaterMesh(gGrid);
    mStarted = 1;
    return 1;
}

void Water::FindGrid()
{
    if (!gGrid)
        gGrid = TerrainGridFrom(mNode);
}

void Water::LoadCaustics()
{
    // Keeps the count within the 64 slots of mCaustics that the loop below writes.
    if (mNumCausticTex > kWaterMaxCaustics)
        mNumCausticTex = kWaterMaxCaustics;
    if (mNumCausticTex < 0)
        mNumCausticTex = 0;
    for (int i = 0; i < mNumCausticTex; ++i)
    {
        char name[SL_PATH_SIZE];
        // Frame 7 is read from "Caustic1\Test_007".
        snprintf(name, sizeof name, kWaterCausticFormat, i);
        DataPath path = DataFolder();
        path.SetFile(name);
        mCaustics[i] = I3dTexLoad(path.Path(), nullptr, 1);
    }
}

void Water::ReleaseCaustics()
{
    for (int32_t& c : mCaustics)
    {
        if (c >= 0)
            I3dTexRelease(c);
        c = -1;
    }
}

// A level change moves the shore, so the wet cells are built again for the new level.
void Water::ApplySettings()
{
    if (!gGrid)
        return;
    // Must be taken before TerSetWaterLevel replaces the old level.
    int levelChanged = gGrid->waterLevel != mElv;
    TerSetWaterLevel(gGrid, mElv);
    TerSetWaterDiffuse(gGrid, mDiffuse[0], mDiffuse[1], mDiffuse[2], mDiffuse[3]);
    TerSetWaterEmissive(gGrid, mEmissive[0], mEmissive[1], mEmissive[2], mEmissive[3]);
    TerSetWaterSpecular(gGrid, mSpecular[0], mSpecular[1], mSpecular[2], mSpecular[3]);
    TerSetWaterPower(gGrid, mShininess);
    TerSetWaterEnvTexture(gGrid, gCube);
    TerSetCausticTexture(gGrid, CurrentCaustic());
    if (levelChanged && mStarted)
        TerBuildWaterPatches(gGrid);
}

int Water::CurrentCaustic() const
{
    if (mNumCausticTex <= 0 || mCausticFrame < 0 || mCausticFrame >= kWaterMaxCaustics)
        return -1;
    return mCaustics[mCausticFrame];
}

void WaterForgetGrid(const TerrainGrid* grid)
{
    // When another terrain's grid goes away, the pointer in use is left alone.
    if (grid && gGrid == grid)
        gGrid = nullptr;
}

TerrainGrid* Water::Grid() const
{
    return gGrid;
}

int Water::Update(float dt, int timeMs)
{
    // Hidden water stands still: scroll, wave and caustics resume where they stopped.
    if (!mDraw)
        return 0;
    mScrollU = Wrap(mScrollU + kWaterScrollU * dt);
    mScrollV = Wrap(mScrollV + kWaterScrollV * dt);
    mWavePhase = Wrap(mWavePhase + kWaterWaveRate * dt);
    if (!gGrid)
        return 0;
    Mat4InitIdentity(&gGrid->waterUvMatrix);
    // The third row is the one that shifts the coordinates in a 2D texture transform.
    gGrid->waterUvMatrix.m[2][0] = mScrollU;
    gGrid->waterUvMatrix.m[2][1] = mScrollV;
    // Moves on at most one frame per update, about 30 a second; after a long pause it does not
    // catch up. With no frames, the index falls back to 0.
    if (mNextFrameMs < timeMs)
    {
        mNextFrameMs = timeMs + mFrameInterval;
        if (++mCausticFrame >= mNumCausticTex)
            mCausticFrame = 0;
    }
    // The grid gets the address, not the value, so it sees later changes of the height, and this
    // entity must outlive its use there.
    gGrid->waveHeightRef = &mWaveHeight;
    TerAnimateWater(gGrid, mWavePhase);
    return 0;
}

int Water::Render()
{
    if (!mDraw || !gGrid)
        return 0;
    Mat4 identity;
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    gGrid->waveHeightRef = &mWaveHeight;
    // Update may have moved on a frame since ApplySettings last set the texture.
    gGrid->causticTexture = CurrentCaustic();
    TerRenderWater(gGrid);
    return 0;
}

int Water::UpdateTransform()
{
    ApplySettings();
    return 1;
}

void Water::SetPos(const Vec3* pos)
{
    if (!pos)
        return;
    // Only the height is used; it reaches the grid with the next UpdateTransform.
    mElv = pos->y;
}

void Water::GetPos(Vec3* pos)
{
    if (pos)
        *pos = {0.0f, mElv, 0.0f};
}

int Water::SetVisible(int visible)
{
    mDraw = visible;
    return 1;
}

int Water::GetVisible(int* visible)
{
    if (visible)
        *visible = mDraw;
    return 1;
}

int Water::IntersectSegment(EntQuery* q)
{
    return TerrainIntersectQuery(gGrid, q, mNode);
}

int Water::GetPropertyTable(VarDb** table, void** record)
{
    return AnswerPropertyTable(Properties(), table, record);
}

int Water::LoadProperties(const char* path, EntLoadInfo* info)
{
    return LoadPropertySection(Properties(), path, info);
}

int Water::SaveProperties(const char* path)
{
    return SavePropertySection(Properties(), path);
}

int Water::Shutdown()
{
    return FreeAll();
}

int Water::Destroy()
{
    return FreeAll();
}

// Releases the caustics this entity loaded; the cube and grid pointer are class-wide and stay.
// Slots are reset to -1, so the destructor's own release then finds nothing left.
int Water::FreeAll()
{
    ReleaseCaustics();
    Obj3Base::Destroy();
    return -1;
}
