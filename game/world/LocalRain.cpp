/*
 * Draws falling rain as a textured double cone that surrounds the camera. UpdateTransform builds
 * the mesh and loads the texture, Update moves the scroll, and Render draws the same mesh once per
 * layer with a different texture matrix each time. kRainLayers sets both the number of rings in
 * the mesh and the number of draws, so the ring table, the triangle count and the look of the rain
 * all depend on it.
 */
#include "LocalRain.h"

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
constexpr float kTwoPi = 6.2831853f;

struct Ring
{
    float radius, y, v;
    uint32_t color;
};
// From top to bottom: two end rings at y = 1 and y = -1 with a wide ring of radius 1 between them.
// v runs from 0 to 1 down the whole height, so the texture passes the middle ring without a break.
constexpr Ring kRings[kRainLayers] = {{kRainTipRadius, 1.0f, 0.0f, kRainEdgeColor},
                                      {1.0f, 0.0f, 0.5f, kRainMiddleColor},
                                      {kRainTipRadius, -1.0f, 1.0f, kRainEdgeColor}};
} // namespace

void LocalRain::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&LocalRain::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddArgb(db, "color", EntFieldOffset(&LocalRain::mColor), 0xFFFFFFFF, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&LocalRain::mDraw), 0, kFlags);
    VarDbAddFloat(db, "pos.x", EntFieldOffset(&LocalRain::mPos) + 0, 0.0f, -3000.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "pos.y", EntFieldOffset(&LocalRain::mPos) + 4, 0.0f, -3000.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "pos.z", EntFieldOffset(&LocalRain::mPos) + 8, 0.0f, -3000.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "size", EntFieldOffset(&LocalRain::mSize), 0.0f, 1.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&LocalRain::mHeight), 0.0f, 0.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "tileFactor", EntFieldOffset(&LocalRain::mTileFactor), 0.0f, 1.0f, 10.0f, kFlags);
    VarDbAddFloat(db, "rate", EntFieldOffset(&LocalRain::mRate), 0.0f, 0.1f, 5.0f, kFlags);
    VarDbAddFloat(db, "yawRate", EntFieldOffset(&LocalRain::mYawRate), 0.0f, 0.01f, 1.0f, kFlags);
    VarDbAddInt(db, "mLatSegs", EntFieldOffset(&LocalRain::mLatSegs), 8, 4, 16, kFlags | VAR_FLAG_HELD);
    VarDbAddInt(db, "mLonSegs", EntFieldOffset(&LocalRain::mLonSegs), 16, 8, 32, kFlags | VAR_FLAG_HELD);
    VarDbAddString(db, "texture", EntFieldOffset(&LocalRain::mTextureName), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddBool(db, "fogEnable", EntFieldOffset(&LocalRain::mFogEnable), 0, kFlags);
    VarDbAddFloat(db, "fogStart", EntFieldOffset(&LocalRain::mFogStart), 0.0f, -1000.0f, 5000.0f, kFlags);
    VarDbAddFloat(db, "fogEnd", EntFieldOffset(&LocalRain::mFogEnd), 0.0f, -1000.0f, 5000.0f, kFlags);
    VarDbAddArgb(db, "fogColor", EntFieldOffset(&LocalRain::mFogColor), 0xFFFFFFFF, kFlags);
}

void LocalRain::LayerMatrix(int layer, float tileFactor, float scroll, Mat4* out)
{
    // Each layer doubles the tiling and halves the scroll of the one before, so finer rain moves
    // more slowly and seems further off. Layer 2 has k = 4: a tileFactor of 5 becomes 20 and a
    // scroll of -0.8 becomes -0.2.
    float k = (float)(1 << layer);
    SceneryTexMatrix(out, tileFactor * k, tileFactor * k, 0.0f, scroll / k);
}

int LocalRain::LonSegs(int requested)
{
    return std::clamp(requested, kRainLonSegsMin, kRainLonSegsMax);
}

int LocalRain::OnCreate(Ent*)
{
    mSize = 10000.0f;
    mHeight = 4000.0f;
    mLonSegs = 12;
    mTileFactor = 5.0f;
    mColor = 0xFFFFFFFF;
    mFogEnd = 5000.0f;
    mTexture = -1;
    return 1;
}

int LocalRain::Start()
{
    Ent3Base::Start();
    UpdateTransform();
    return 1;
}

int LocalRain::Destroy()
{
    I3dTexRelease(mTexture);
    mTexture = -1;
    mMesh.Release();
    return Ent3Base::Destroy();
}

int LocalRain::Update(float dt, int)
{
    mScroll -= dt * mRate;
    mYaw += dt * mYawRate;
    return 0;
}

int LocalRain::UpdateTransform()
{
    // A new segment count or texture name takes effect only through this call, while size, tiling,
    // colour and fog are read afresh at each draw.
    BuildMesh();
    ReloadTexture();
    return 1;
}

void LocalRain::BuildMesh()
{
    int segs = LonSegs(mLonSegs);
    // One vertex more than there are segments: the last stands where the first does but has u = 1
    // instead of 0. If they shared a vertex, the whole texture would be squeezed backwards into
    // the last segment. With 12 segments that makes 13 per ring, 39 vertices and 4 * 12 = 48
    // triangles.
    int perRing = segs + 1;
    if (!mMesh.Create(VTX_FORMAT_DYNAMIC, kRainLayers * perRing, 4 * segs) || mMesh.LockAllVertices() != 0)
        return;
    for (const Ring& ring : kRings)
        for (int j = 0; j < perRing; ++j)
        {
            float a = (float)j * kTwoPi / (float)segs;
            D3dVertexPos(std::sin(a) * ring.radius, ring.y, std::cos(a) * ring.radius);
            D3dVertexNormal(0.0f, 1.0f, 0.0f);
            D3dVertexColor(ring.color);
            D3dVertexUv((float)j / (float)segs, ring.v);
            D3dVertexNext();
        }
    mMesh.UnlockVertices();
    if (mMesh.LockAllIndices() != 0)
        return;
    for (int band = 0; band < kRainLayers - 1; ++band)
        for (int j = 0; j < segs; ++j)
        {
            // a lies on the upper ring and b straight below it on the next. With 13 vertices per
            // ring, band 1 and j = 0 give a = 13 and b = 26, so the quad is 13, 14, 27, 26.
            int a = band * perRing + j, b = a + perRing;
            mMesh.AddQuad(a, a + 1, b + 1, b);
        }
    mMesh.UnlockIndices();
}

void LocalRain::ReloadTexture()
{
    // The old handle is released before it is overwritten, since this runs at every transform
    // update and would otherwise hold one more texture each time.
    I3dTexRelease(mTexture);
    mTexture = -1;
    // An empty name or the default "!" means no texture, and mTexture stays at -1.
    if (!mTextureName[0] || strcmp(mTextureName, kDefaultName) == 0)
        return;
    DataPath path = DataFolder();
    path.SetFile(mTextureName);
    mTexture = I3dTexLoad(path.Path(), nullptr, 1);
}

void LocalRain::SetStates()
{
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // The cone passes every depth test and writes no depth, so the rain covers what is already
    // drawn however near it is, and leaves the depth buffer as it was.
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kRainAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetTexture(0, mTexture);
    D3dSetTexCoordIndex(0, 0);
    // Stage 0 takes the colour from the texture alone and uses the vertex colour only for its
    // alpha, which fades the rings. Stage 1 then multiplies both by mColor: texture alpha 0.5,
    // vertex alpha 1 and mColor alpha 0.5 give 0.25.
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
    D3dSetAddressU(0, D3DTADDRESS_WRAP);
    D3dSetAddressV(0, D3DTADDRESS_WRAP);
    D3dSetTexTransformFlags(0, D3DTTFF_COUNT2);
    D3dSetColorOp(1, D3DTOP_MODULATE);
    D3dSetColorArg1(1, D3DTA_CURRENT);
    D3dSetColorArg2(1, D3DTA_TFACTOR);
    D3dSetAlphaOp(1, D3DTOP_MODULATE);
    D3dSetAlphaArg1(1, D3DTA_CURRENT);
    D3dSetAlphaArg2(1, D3DTA_TFACTOR);
    D3dSetColorOp(2, D3DTOP_DISABLE);
    D3dSetTextureFactor(mColor);
}

// The rain's own fog is put back afterwards, so that the draws after it keep the track's fog.
int LocalRain::Render()
{
    if (!mDraw || !mMesh.IndexBuffer())
        return 0;
    Mat4 world;
    // The unit mesh becomes mSize in radius and reaches mHeight above and below its centre. It is
    // centred on the camera, not on mPos, so the viewer cannot walk out of the rain.
    SceneryScale(&world, mSize, mHeight, mSize);
    SceneryTranslate(&world, D3dCameraPos.x, D3dCameraPos.y, D3dCameraPos.z);
    D3dSetWorldMatrix(&world);
    D3dFogState saved;
    D3dGetFogState(&saved);
    if (mFogEnable)
    {
        D3dSetFogEnable(1);
        D3dSetFogTableMode(D3DFOG_LINEAR);
        D3dSetFogStart(mFogStart);
        D3dSetFogEnd(mFogEnd);
        D3dSetFogColor(mFogColor);
    }
    SetStates();
    for (int layer = 0; layer < kRainLayers; ++layer)
    {
        Mat4 tex;
        LayerMatrix(layer, mTileFactor, mScroll, &tex);
        D3dSetTexMatrix(0, &tex);
        mMesh.Draw();
    }
    // The tiling matrix and the second stage would distort or tint later draws that do not set
    // them, so both are undone here along with the depth, cull and alpha test states.
    Mat4 identity;
    D3dSetTexMatrix(0, Mat4InitIdentity(&identity));
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaTestEnable(0);
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetFogState(&saved);
    return 0;
}
