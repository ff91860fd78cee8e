/*
 * Draws two kinds of cloud layer: a hemisphere whose mesh belongs to its entity, and a flat grid
 * whose unit mesh is shared. Start prepares mesh and texture, Update accumulates scroll (and yaw
 * for the dome), and Render turns those sums into texture and world matrices. Both layers blend
 * over what is already drawn and leave the depth buffer unwritten, so Render has to switch depth
 * writes and the texture transform back afterwards. A texture handle below zero stands for no
 * texture throughout.
 */
#include "CloudDome.h"

#include "D3d8.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SceneryMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kHalfPi = 1.5707963f;
constexpr float kTwoPi = 6.2831853f;

// Both an empty name and the property default "!" count as no name, so neither is tried as a file.
int HasName(const char* name)
{
    return name[0] && strcmp(name, kDefaultName) != 0;
}

// Answers -1 without touching the disk when no texture is named. The handle belongs to the caller,
// who releases it before loading another.
int LoadShared(const DataPath& folder, const char* name)
{
    if (!HasName(name))
        return -1;
    DataPath path = folder;
    path.SetFile(name);
    return I3dTexLoad(path.Path(), nullptr, 1);
}

void SetBlend()
{
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
}

// The texture matrix is device state that outlives the draw call; left in place, it would tile and
// scroll the textures of whatever is drawn next.
void ResetTexTransform()
{
    Mat4 identity;
    D3dSetTexMatrix(0, Mat4InitIdentity(&identity));
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
}

// Builds a flat unit square in x and z, which Render scales to size. With 20 cells a side it has
// 21 x 21 = 441 vertices and 800 triangles. The vertex writes must stay between the lock and the
// unlock.
void BuildGridMesh(MeshBuffer* mesh)
{
    constexpr int n = kCloudGridCells;
    if (!mesh->Create(kCloudGridFormat, (n + 1) * (n + 1), 2 * n * n) || mesh->LockAllVertices() != 0)
        return;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
        {
            float u = (float)j / n, v = (float)i / n;
            D3dVertexPos(u, 0.0f, v);
            D3dVertexNormal(0.0f, 1.0f, 0.0f);
            D3dVertexColor(0xFFFFFFFF);
            D3dVertexUv(u, v);
            D3dVertexNext();
        }
    mesh->UnlockVertices();
    if (mesh->LockAllIndices() != 0)
        return;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // A row holds n + 1 vertices, so the vertex across the cell in the next row is n + 2
            // further on. The first cell gives the triangles 0, 21, 22 and 0, 22, 1, which share
            // the diagonal.
            int a = i * (n + 1) + j;
            mesh->AddTriangle(a, a + n + 1, a + n + 2);
            mesh->AddTriangle(a, a + n + 2, a + 1);
        }
    mesh->UnlockIndices();
}
} // namespace

void CloudDome::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&CloudDome::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddArgb(db, "color", EntFieldOffset(&CloudDome::mColor), 0xFFFFFFFF, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&CloudDome::mDraw), 0, kFlags);
    VarDbAddFloat(db, "pos.x", EntFieldOffset(&CloudDome::mPos) + 0, 0.0f, -3000.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "pos.y", EntFieldOffset(&CloudDome::mPos) + 4, 0.0f, -3000.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "pos.z", EntFieldOffset(&CloudDome::mPos) + 8, 0.0f, -3000.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "size", EntFieldOffset(&CloudDome::mSize), 0.0f, 1.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&CloudDome::mHeight), 0.0f, 0.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "tileFactor", EntFieldOffset(&CloudDome::mTileFactor), 0.0f, 1.0f, 10.0f, kFlags);
    VarDbAddFloat(db, "xRate", EntFieldOffset(&CloudDome::mXRate), 0.0f, 0.01f, 1.0f, kFlags);
    VarDbAddFloat(db, "yawRate", EntFieldOffset(&CloudDome::mYawRate), 0.0f, 0.01f, 1.0f, kFlags);
    // The ranges of both segment counts match the limits that LatSegs and LonSegs enforce again
    // when the mesh is built, so a count set by other means is still held to them.
    VarDbAddInt(db, "mLatSegs", EntFieldOffset(&CloudDome::mLatSegs), 8, 4, 16, kFlags | VAR_FLAG_HELD);
    VarDbAddInt(db, "mLonSegs", EntFieldOffset(&CloudDome::mLonSegs), 16, 8, 32, kFlags | VAR_FLAG_HELD);
    VarDbAddString(db, "texture", EntFieldOffset(&CloudDome::mTextureName), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddBool(db, "fogOverride", EntFieldOffset(&CloudDome::mFogOverride), 0, kFlags);
    VarDbAddFloat(db, "fogStart", EntFieldOffset(&CloudDome::mFogStart), 0.0f, -1000.0f, 5000.0f, kFlags);
    VarDbAddFloat(db, "fogEnd", EntFieldOffset(&CloudDome::mFogEnd), 0.0f, -1000.0f, 5000.0f, kFlags);
    VarDbAddArgb(db, "fogColor", EntFieldOffset(&CloudDome::mFogColor), 0xFFFFFFFF, kFlags);
}

int CloudDome::LatSegs(int requested)
{
    return std::clamp(requested, kCloudLatSegsMin, kCloudLatSegsMax);
}

int CloudDome::LonSegs(int requested)
{
    return std::clamp(requested, kCloudLonSegsMin, kCloudLonSegsMax);
}

void CloudDome::TexMatrix(float tileFactor, float uScroll, Mat4* out)
{
    SceneryTexMatrix(out, tileFactor, tileFactor, uScroll, 0.0f);
}

int CloudDome::OnCreate(Ent*)
{
    mSize = 10000.0f;
    mHeight = 4000.0f;
    mLatSegs = 4;
    mLonSegs = 12;
    mTexture = -1;
    mTileFactor = 5.0f;
    mColor = 0xFFFFFFFF;
    mFogEnd = 5000.0f;
    return 1;
}

int CloudDome::Start()
{
    Ent3Base::Start();
    UpdateTransform();
    return 1;
}

// The handle goes back to -1 so that the released texture is not used again; the dome's own mesh
// is freed here too, unlike the grid's shared one.
int CloudDome::Destroy()
{
    I3dTexRelease(mTexture);
    mTexture = -1;
    mMesh.Release();
    return Ent3Base::Destroy();
}

int CloudDome::Update(float dt, int)
{
    mUScroll += dt * mXRate;
    mYaw += dt * mYawRate;
    return 0;
}

// Runs from Start and again after property changes, so it rebuilds the mesh and reloads the
// texture each time. The old texture is released first, or its handle would be overwritten and
// lost.
int CloudDome::UpdateTransform()
{
    BuildMesh();
    I3dTexRelease(mTexture);
    mTexture = LoadShared(DataFolder(), mTextureName);
    return 1;
}

// Lays lat rings of lon vertices from the horizon upwards and closes them with a single pole
// vertex. With 4 and 8 segments that is 32 ring vertices, 3 bands of 8 quads and 8 cap triangles:
// 56 triangles, as TriangleCount gives. Radius and height are 1 here; Render applies mSize and
// mHeight.
void CloudDome::BuildMesh()
{
    int lat = LatSegs(mLatSegs), lon = LonSegs(mLonSegs);
    if (!mMesh.Create(VTX_FORMAT_DYNAMIC, VertexCount(lat, lon), TriangleCount(lat, lon)) ||
        mMesh.LockAllVertices() != 0)
        return;
    for (int i = 0; i < lat; ++i)
    {
        // The angle stops short of the pole: with 4 rings it takes 0, 22.5, 45 and 67.5 degrees,
        // and the vertex after the loops supplies 90.
        float a = (float)i * kHalfPi / (float)lat;
        for (int j = 0; j < lon; ++j)
        {
            float b = (float)j * kTwoPi / (float)lon;
            float x = std::cos(a) * std::sin(b), z = std::cos(a) * std::cos(b);
            D3dVertexPos(x, std::sin(a), z);
            D3dVertexNormal(0.0f, 1.0f, 0.0f);
            D3dVertexColor(0xFFFFFFFF);
            // The texture is projected straight down, with u and v equal to x and z. That leaves
            // no seam around the dome, so the first column needs no duplicate at the end. The
            // coordinates run from -1 to 1 and rely on wrapped addressing.
            D3dVertexUv(x, z);
            D3dVertexNext();
        }
    }
    D3dVertexPos(0.0f, 1.0f, 0.0f);
    D3dVertexNormal(0.0f, 1.0f, 0.0f);
    D3dVertexColor(0xFFFFFFFF);
    D3dVertexUv(0.0f, 0.0f);
    mMesh.UnlockVertices();
    if (mMesh.LockAllIndices() != 0)
        return;
    int pole = lat * lon;
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j)
        {
            // The modulo joins the last column to the first: with 8 columns, j = 7 in the lowest
            // ring pairs vertex 7 with vertex 0.
            int a = i * lon + j, b = i * lon + (j + 1) % lon;
            // The top ring has no ring above it, so its edges run to the pole, whose index follows
            // the last ring vertex.
            if (i + 1 < lat)
                mMesh.AddQuad(a, b, b + lon, a + lon);
            else
                mMesh.AddTriangle(a, b, pole);
        }
    mMesh.UnlockIndices();
}

// The colour comes from mColor alone, while the alpha is the texture's alpha times that of mColor.
// The texture thus shapes the clouds without tinting them. Culling is off so that the dome shows
// from inside as well as outside.
void CloudDome::SetStates()
{
    D3dSetLighting(0);
    SetBlend();
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetAlphaTestEnable(0);
    Mat4 tex;
    TexMatrix(mTileFactor, mUScroll, &tex);
    D3dSetTexCoordIndex(0, 0);
    D3dSetTexTransformFlags(0, D3DTTFF_COUNT2);
    D3dSetTexMatrix(0, &tex);
    D3dSetAddressU(0, D3DTADDRESS_WRAP);
    D3dSetAddressV(0, D3DTADDRESS_WRAP);
    D3dSetColorOp(0, D3DTOP_SELECTARG2);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    D3dSetTexture(0, mTexture);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetTextureFactor(mColor);
}

int CloudDome::Render()
{
    if (!mDraw || !(GetClassFlags() & ENT_CLASS_RENDER) || !mMesh.IndexBuffer())
        return 1;
    // The clouds are the texture's alpha; without it the stage's last texture would be drawn over the sky.
    if (mTexture < 0)
        return 0;
    Mat4 world;
    // x and z share mSize, so the turn about y does not distort the dome.
    SceneryScale(&world, mSize, mHeight, mSize);
    Mat4RotateY(&world, mYaw);
    SceneryTranslate(&world, mPos.x, mPos.y, mPos.z);
    D3dSetWorldMatrix(&world);
    D3dFogState fog;
    // The fog state is saved before the override and restored after the draw, so the dome's own
    // fog does not reach other objects. Without the override the dome is drawn in the current fog.
    D3dGetFogState(&fog);
    if (mFogOverride)
    {
        D3dSetFogEnable(1);
        D3dSetFogTableMode(D3DFOG_LINEAR);
        D3dSetFogStart(mFogStart);
        D3dSetFogEnd(mFogEnd);
        D3dSetFogColor(mFogColor);
    }
    SetStates();
    mMesh.Draw();
    ResetTexTransform();
    D3dSetFogState(&fog);
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    return 0;
}

int CloudDome::SetVisible(int visible)
{
    mDraw = visible;
    return 1;
}

int CloudDome::GetVisible(int* visible)
{
    if (visible)
        *visible = mDraw;
    return 1;
}

int CloudGrid::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    // The mesh is built once and kept while its index buffer exists; Start repeats this check, so
    // a grid can also build it later.
    if (!gSharedMeshBuffer.IndexBuffer())
        BuildGridMesh(&gSharedMeshBuffer);
    return 0;
}

void CloudGrid::ClsShutdown()
{
    // This frees the mesh for the whole class, so no grid can draw until it is built again; Render
    // tests the index buffer for that reason.
    gSharedMeshBuffer.Release();
    EntClassOf::ClsShutdown();
}

void CloudGrid::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&CloudGrid::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "textureFile", EntFieldOffset(&CloudGrid::mTextureFile), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddFloat(db, "speed", EntFieldOffset(&CloudGrid::mSpeed), 0.0f, 0.0f, 4.0f, kFlags);
    VarDbAddFloat(db, "pos.x", EntFieldOffset(&CloudGrid::mPos) + 0, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "pos.y", EntFieldOffset(&CloudGrid::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "pos.z", EntFieldOffset(&CloudGrid::mPos) + 8, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&CloudGrid::mScale), 0.0f, 1000.0f, 40000.0f, kFlags);
    VarDbAddFloat(db, "tileFactor", EntFieldOffset(&CloudGrid::mTileFactor), 0.0f, 1.0f, 10.0f, kFlags);
    VarDbAddArgb(db, "color", EntFieldOffset(&CloudGrid::mColor), 0xFFFFFFFF, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&CloudGrid::mDraw), 0, kFlags);
}

int CloudGrid::OnCreate(Ent*)
{
    mSpeed = 0.1f;
    mScale = 1000.0f;
    mTileFactor = 4.0f;
    mColor = 0xFFFFFFFF;
    mTexture = -1;
    return 1;
}

int CloudGrid::Start()
{
    Ent3Base::Start();
    if (!gSharedMeshBuffer.IndexBuffer())
        BuildGridMesh(&gSharedMeshBuffer);
    I3dTexRelease(mTexture);
    mTexture = LoadShared(DataFolder(), mTextureFile);
    return 1;
}

int CloudGrid::Destroy()
{
    I3dTexRelease(mTexture);
    mTexture = -1;
    return Ent3Base::Destroy();
}

int CloudGrid::Update(float dt, int)
{
    mScroll += dt * mSpeed;
    return 1;
}

// Unlike the dome, the grid is drawn with lighting and specular on. Its colour also comes from the
// texture factor, which Render sets after this call.
void CloudGrid::SetStates()
{
    D3dSetZWriteEnable(0);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    SetBlend();
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(1);
    D3dSetSpecularEnable(1);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    // Without a texture the alpha comes from the factor alone, giving an even sheet. The early
    // return leaves the texture matrix and addressing untouched, as nothing samples them.
    if (mTexture < 0)
    {
        D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
        D3dSetAlphaArg1(0, D3DTA_TFACTOR);
        D3dSetAlphaTestEnable(0);
        return;
    }
    Mat4 tex;
    SceneryTexMatrix(&tex, mTileFactor, mTileFactor, mScroll, 0.0f);
    D3dSetTexTransformFlags(0, D3DTTFF_COUNT2);
    D3dSetTexMatrix(0, &tex);
    D3dSetTexCoordIndex(0, 0);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaArg2(0, D3DTA_TEXTURE);
    D3dSetAddressU(0, D3DTADDRESS_WRAP);
    D3dSetAddressV(0, D3DTADDRESS_WRAP);
    D3dSetTexture(0, mTexture);
}

int CloudGrid::Render()
{
    if (!mDraw || !gSharedMeshBuffer.IndexBuffer())
        return 1;
    SetStates();
    D3dSetTextureFactor(mColor);
    Mat4 world;
    // The mesh runs from 0 to 1, so mPos places a corner of the layer, not its centre. A scale of
    // 1000 makes the cells 50 units wide.
    SceneryScale(&world, mScale, mScale, mScale);
    SceneryTranslate(&world, mPos.x, mPos.y, mPos.z);
    D3dSetWorldMatrix(&world);
    gSharedMeshBuffer.Draw();
    ResetTexTransform();
    D3dSetZWriteEnable(1);
    return 1;
}

int CloudGrid::SetVisible(int visible)
{
    mDraw = visible;
    return 1;
}

int CloudGrid::GetVisible(int* visible)
{
    if (visible)
        *visible = mDraw;
    return 1;
}
