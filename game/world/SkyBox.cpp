/*
 * Draws a floorless textured box around a position, behind the rest of the scene. The vertex
 * buffer and the three textures belong to the class, so a reload through one instance changes what
 * all of them show, while position, angles and visibility are kept per instance. Loading
 * properties or a reload message leads to ReloadTextures. Update turns the angles, and Render
 * builds the world matrix from them and draws one index group per texture.
 */
#include "SkyBox.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "EntQuery.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SceneryMatrix.h"
#include "SlStr.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";

struct BoxVertex
{
    float x, y, z, u, v;
};

// Four vertices a face: z = -1, x = -1, z = +1, x = +1, top.
constexpr BoxVertex kBox[kSkyBoxVertices] = {
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},     {1, 0, -1, 1, 0.5f}, {-1, 0, -1, 0, 0.5f}, {-1, 1, 1, 0, 0},
    {-1, 1, -1, 1, 0},  {-1, 0, -1, 1, 0.5f}, {-1, 0, 1, 0, 0.5f}, {-1, 1, 1, 1, 1},     {1, 1, 1, 0, 1},
    {1, 0, 1, 0, 0.5f}, {-1, 0, 1, 1, 0.5f},  {1, 1, 1, 1, 0},     {1, 1, -1, 0, 0},     {1, 0, -1, 0, 0.5f},
    {1, 0, 1, 1, 0.5f}, {-1, 1, -1, 1, 1},    {1, 1, -1, 1, 0},    {1, 1, 1, 0, 0},      {-1, 1, 1, 0, 1},
};

// Each group draws with one texture. Group 0 takes the z = -1 and x = -1 sides (vertices 0 to 7),
// group 1 the z = +1 and x = +1 sides (8 to 15), group 2 the top (16 to 19). Render turns culling
// off, so the winding of these lists does not decide what shows.
constexpr uint16_t kGroup0[] = {2, 1, 0, 0, 3, 2, 6, 5, 4, 4, 7, 6};
constexpr uint16_t kGroup1[] = {8, 9, 10, 8, 10, 11, 12, 13, 14, 12, 14, 15};
constexpr uint16_t kGroup2[] = {16, 17, 19, 17, 18, 19};
struct Group
{
    const uint16_t* indices;
    int count;
};
constexpr Group kGroups[kSkyBoxTextures] = {{kGroup0, 12}, {kGroup1, 12}, {kGroup2, 6}};

D3dVertexBuffer* gBox = nullptr;
// -1 stands for no texture held.
int gTextures[kSkyBoxTextures] = {-1, -1, -1};

// Returns null when the buffer cannot be made or locked. Callers test gBox, so a later ClsInit or
// ReloadTextures tries again.
D3dVertexBuffer* BuildBox()
{
    D3dVertexBuffer* vb = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_DYNAMIC, kSkyBoxVertices);
    if (!vb || D3dVbLock(vb, kSkyBoxVertices) != 0)
    {
        D3dVbFree(vb);
        return nullptr;
    }
    for (const BoxVertex& v : kBox)
    {
        D3dVertexPos(v.x, v.y, v.z);
        D3dVertexNormal(0.0f, 1.0f, 0.0f);
        D3dVertexColor(0xFFFFFFFF);
        D3dVertexUv(v.u, v.v);
        D3dVertexNext();
    }
    D3dVbUnlock(vb);
    return vb;
}

void ReleaseTextures()
{
    for (int& t : gTextures)
    {
        I3dTexRelease(t);
        t = -1;
    }
}

// Copies the group's indices into the shared dynamic index buffer and draws them from the vertex
// buffer Render has already bound. A failed lock skips this group alone. Twelve indices make 4
// triangles, which is two sides; six make the top.
void DrawGroup(const Group& g, int texture)
{
    uint16_t* out = D3dDynamicIbLock(g.count);
    if (!out)
        return;
    memcpy(out, g.indices, sizeof(uint16_t) * g.count);
    D3dDynamicIbUnlock();
    D3dSetTexture(0, texture);
    D3dDynamicIbBind();
    D3dDrawIndexed(D3DPT_TRIANGLELIST, g.count / 3, kSkyBoxVertices);
}
} // namespace

int SkyBox::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    if (!gBox)
        gBox = BuildBox();
    return 0;
}

void SkyBox::ClsShutdown()
{
    ReleaseTextures();
    D3dVbFree(gBox);
    gBox = nullptr;
    EntClassOf::ClsShutdown();
}

int SkyBox::Texture(int group)
{
    return group >= 0 && group < kSkyBoxTextures ? gTextures[group] : -1;
}

void SkyBox::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&SkyBox::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "yawRate", EntFieldOffset(&SkyBox::mYawRate), 0.0f, 0.0f, 25.1327f, kFlags);
    VarDbAddFloat(db, "pitchRate", EntFieldOffset(&SkyBox::mPitchRate), 0.0f, 0.0f, 25.1327f, kFlags);
    VarDbAddBool(db, "draw", EntFieldOffset(&SkyBox::mDraw), 0, kFlags);
    VarDbAddString(db, "texturePrefix", EntFieldOffset(&SkyBox::mTexturePrefix), kEntNameSize, kDefaultName,
                   kFlags);
}

int SkyBox::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    switch (msg)
    {
    case kSkyBoxMsgSetYawRate:
        mYawRate = EntArgToFloat(p);
        return 1;
    case kSkyBoxMsgSetPitchRate:
        mPitchRate = EntArgToFloat(p);
        return 1;
    case EntMsg::ReloadTextures:
        ReloadTextures(static_cast<const char*>(p));
        return 1;
    }
    return Obj3Base::HandleMsg(msg, a, p, q);
}

int SkyBox::OnCreate(Ent*)
{
    mDraw = 1;
    return 1;
}

// A null prefix reloads with the one already stored, which is how LoadProperties applies the
// prefix it has just read. The old textures are released before the new ones load. With the prefix
// "dusk" the names are "dusk12", "dusk34" and "dusk5".
void SkyBox::ReloadTextures(const char* prefix)
{
    // The test compares pointers, not text: it keeps SlStrCopy from copying the member buffer onto
    // itself when a caller passes mTexturePrefix.
    if (prefix && prefix != mTexturePrefix)
        SlStrCopy(mTexturePrefix, prefix, sizeof mTexturePrefix);
    ReleaseTextures();
    if (!gBox)
        gBox = BuildBox();
    for (int i = 0; i < kSkyBoxTextures; ++i)
    {
        char name[SL_PATH_SIZE];
        snprintf(name, sizeof name, "%s%s", mTexturePrefix, kSkyBoxSuffixes[i]);
        DataPath path = DataFolder();
        path.SetFile(name);
        gTextures[i] = I3dTexLoad(path.Path(), nullptr, 1);
    }
}

int SkyBox::Update(float dt, int)
{
    // The angles grow without being wrapped; they are used only as rotations in Render.
    mYaw += dt * mYawRate;
    mPitch += dt * mPitchRate;
    return 1;
}

int SkyBox::Render()
{
    if (!mDraw || !gBox || D3dVbBind(gBox) != 0)
        return 0;
    Mat4 world;
    // Scale, then turn, then move. The sides run from y = 0 to 1, so unrotated they reach from 2
    // below mPosition to 8 above it: 0 * 10 - 2 and 1 * 10 - 2.
    SceneryScale(&world, kSkyBoxScale, kSkyBoxScale, kSkyBoxScale);
    Mat4RotateY(&world, mYaw);
    Mat4RotateX(&world, mPitch);
    SceneryTranslate(&world, mPosition.x, mPosition.y - kSkyBoxDrop, mPosition.z);
    D3dSetWorldMatrix(&world);
    D3dSetFogEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(0);
    // With the depth test always passing and no depth written, the box can be only 10 units in
    // size and still lie behind whatever is drawn after it. It also paints over anything drawn
    // before it, so it has to come early in the frame.
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetTexCoordIndex(0, 0);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    // Stage 0 passes the texture colour straight through, so the white vertex colour and the
    // normal have no effect on the result.
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaOp(0, D3DTOP_DISABLE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    // Clamping keeps filtering at the texture's outer edges from picking up texels of the opposite
    // edge, which would show as lines along the corners of the box.
    D3dSetAddressU(0, D3DTADDRESS_CLAMP);
    D3dSetAddressV(0, D3DTADDRESS_CLAMP);
    for (int i = 0; i < kSkyBoxTextures; ++i)
        DrawGroup(kGroups[i], gTextures[i]);
    // These four go back to fixed values, not to those found on entry. Lighting, blending and the
    // stage settings stay as set above, so later drawing must set its own.
    D3dSetFogEnable(1);
    D3dSetZWriteEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetCullMode(D3DCULL_CCW);
    return 0;
}

void SkyBox::SetPos(const Vec3* pos)
{
    if (pos)
        mPosition = *pos;
}

void SkyBox::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPosition;
}

int SkyBox::SetVisible(int visible)
{
    mDraw = visible;
    return 1;
}

int SkyBox::GetVisible(int* visible)
{
    if (visible)
        *visible = mDraw;
    return 1;
}

int SkyBox::GetPropertyTable(VarDb** table, void** record)
{
    return AnswerPropertyTable(Properties(), table, record);
}

int SkyBox::LoadProperties(const char* path, EntLoadInfo* info)
{
    LoadPropertySection(Properties(), path, info);
    ReloadTextures(nullptr);
    return 1;
}

int SkyBox::SaveProperties(const char* path)
{
    return SavePropertySection(Properties(), path);
}

int SkyBox::Shutdown()
{
    Obj3Base::Destroy();
    return -1;
}

// The textures and the vertex buffer are left alone here because other instances share them;
// ClsShutdown frees them.
int SkyBox::Destroy()
{
    Obj3Base::Destroy();
    return -1;
}
