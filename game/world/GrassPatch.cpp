/*
 * Builds the grass of a patch as a set of GrassMesh entities and draws them with a distance fade.
 * GrassPatch::UpdateTransform is the build: it drops the old meshes, reloads the texture and
 * places quads from the position file, or from the layer maps when that file gives no data. Quads
 * pass through a Writer, which hands each finished mesh to AddMeshEntity. Compile turns the maps
 * into a file of placements. Patch and meshes point at each other, and each destructor cuts the
 * link from its side.
 */
#include "GrassPatch.h"

#include "D3d8.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexWriter.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dImage.h"
#include "I3dLight.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SceneryMatrix.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlRand.h"
#include "SlSystem.h"
#include "StaticCellTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kPi = 3.14159265f;
constexpr int kBeepLow = 440, kBeepHigh = 880, kBeepMs = 100;
constexpr int kRandomByteMax = 255;

// Looked up by the first build that finds them and then shared by all patches until ClsReset
// clears them.
Ent* gTerrain = nullptr;
Ent* gCullRoot = nullptr;

const char* const kLayerPrefix[kGrassLayers] = {"a.", "b.", "c.", "d.", "e.", "f.",
                                                "g.", "h.", "i.", "j.", "k.", "l."};

// Both an empty string and the property default "!" mean that no file was named.
int HasName(const char* name)
{
    return name[0] && strcmp(name, kDefaultName) != 0;
}

// Clamps after scaling, so light above 1 cannot spill into the neighbouring colour byte: 1.2 gives
// 306 and is held to 255.
uint32_t Byte(float v)
{
    return (uint32_t)std::clamp((int)(v * 255.0f), 0, 255);
}

// The map as the file holds it, top row first, or turned so that row 0 is the bottom of the picture; NULL
// when it does not load.
I3dImage* LoadMap(const DataPath& folder, const char* name, int bottomUp)
{
    if (!HasName(name))
        return nullptr;
    DataPath path = folder;
    path.SetFile(name);
    // File error reports are off only for this load, since a map that does not load simply leaves
    // its layer out. They have to be turned on again before the function returns.
    SlFileErrorSetActive(0);
    I3dImage* map = I3dImageLoadTga(path.Path(), nullptr);
    SlFileErrorSetActive(1);
    if (map && bottomUp)
        I3dImageFlip(map);
    return map;
}

void DeclareLayer(VarDb* db, int k)
{
    char key[32];
    const intptr_t base = EntFieldOffset(&GrassPatch::mLayers) + (intptr_t)(k * sizeof(GrassLayer));
    // All calls share one buffer, so a returned name lasts only until the next call. Layer 0
    // yields names such as "a.density".
    auto name = [&](const char* field)
    {
        snprintf(key, sizeof key, "%s%s", kLayerPrefix[k], field);
        return key;
    };
    VarDbAddString(db, name("grassMapFile"), base + offsetof(GrassLayer, grassMapFile), SL_PATH_SIZE,
                   kDefaultName, kFlags);
    VarDbAddFloat(db, name("vTop"), base + offsetof(GrassLayer, vTop), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, name("vBottom"), base + offsetof(GrassLayer, vBottom), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, name("uLeft"), base + offsetof(GrassLayer, uLeft), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, name("uRight"), base + offsetof(GrassLayer, uRight), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, name("minHeight"), base + offsetof(GrassLayer, minHeight), 0.0f, 0.0f, 10.0f, kFlags);
    VarDbAddFloat(db, name("maxHeight"), base + offsetof(GrassLayer, maxHeight), 0.0f, 0.0f, 10.0f, kFlags);
    VarDbAddInt(db, name("density"), base + offsetof(GrassLayer, density), 0, 0, 10, kFlags | VAR_FLAG_HELD);
    VarDbAddInt(db, name("type"), base + offsetof(GrassLayer, type), 0, 0, 10, kFlags);
    VarDbAddFloat(db, name("yOffset"), base + offsetof(GrassLayer, yOffset), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddBool(db, name("flip90"), base + offsetof(GrassLayer, flip90), 0, kFlags);
}
} // namespace

// Quads go into a run of meshes, each of at most kGrassMaxMeshQuads, handed to a grass mesh entity when
// it is full.
struct GrassPatch::Writer
{
    GrassPatch* patch;
    // The planned quads of each mesh, fixed in advance because the buffers are created at full
    // size before a quad is written.
    std::vector<int> pieces;
    size_t piece = 0;
    int written = 0;
    // Null while no mesh is open; Quad then opens the next piece.
    GrassMesh* mesh = nullptr;
    int first = 1;

    // The count should equal the number of Quad calls that follow, as quads beyond the plan find
    // no piece to open and are dropped.
    Writer(GrassPatch* p, int quads) : patch(p), pieces(GrassMeshPieces(quads)) {}
    // Closes a last mesh that is still open, so callers just let the Writer go out of scope.
    ~Writer() { Finish(); }

    int Open()
    {
        if (piece >= pieces.size())
            return -1;
        Ent* e = EntCreate("GrassMesh", nullptr, 0, nullptr, nullptr);
        mesh = e ? static_cast<GrassMesh*>(e->object) : nullptr;
        if (!mesh)
        {
            if (e)
                EntFreeNode(e);
            return -1;
        }
        int quads = pieces[piece];
        SlLog(SL_LOG_GENERAL, "Creating Grass Mesh with %i verts and %i triangles.\n", 4 * quads, 2 * quads);
        // Each quad takes four vertices and two triangles. The vertex lock stays in place until
        // Finish.
        if (!mesh->mMesh.Create(kGrassMeshFormat, 4 * quads, 2 * quads) || mesh->mMesh.LockAllVertices() != 0)
        {
            // The piece number does not advance on failure, so the next Quad tries the same piece
            // again.
            EntFreeNode(mesh->mNode);
            mesh = nullptr;
            return -1;
        }
        written = 0;
        first = 1;
        return 0;
    }

    void Vertex(const Vec3& p, float u, float v)
    {
        D3dVertexPos(p.x, p.y, p.z);
        D3dVertexUv(u, v);
        D3dVertexNext();
        // The first vertex replaces the box and later ones grow it, so no old corner remains.
        if (first)
            BBoxSetPoint(&mesh->mBox, &p);
        else
            BBoxAddPoint(&mesh->mBox, &p);
        first = 0;
    }

    void Quad(const Vec3* p, const float (*uv)[2])
    {
        if (!mesh && Open() != 0)
            return;
        for (int i = 0; i < 4; ++i)
            Vertex(p[i], uv[i][0], uv[i][1]);
        // Closes the mesh as soon as its planned count is reached; the next Quad then starts the
        // following piece.
        if (++written == pieces[piece])
            Finish();
    }

    void Finish()
    {
        // Makes the destructor's call harmless when the last piece was already closed by Quad.
        if (!mesh)
            return;
        mesh->mMesh.UnlockVertices();
        if (mesh->mMesh.LockAllIndices() == 0)
        {
            // Goes by the quads actually written: quad 2 uses vertices 8 to 11.
            for (int q = 0; q < written; ++q)
                mesh->mMesh.AddQuad(4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3);
            mesh->mMesh.UnlockIndices();
        }
        patch->AddMeshEntity(mesh);
        mesh = nullptr;
        ++piece;
    }
};

// Takes the mesh out of its patch's list, so the list keeps no dangling pointer. mOwner is null
// when the patch has gone first or is dropping the mesh itself.
GrassMesh::~GrassMesh()
{
    if (mOwner)
        mOwner->ForgetMesh(this);
}

void GrassMesh::DeclareProperties(VarDb* db)
{
    VarDbAddInt(db, "texture", EntFieldOffset(&GrassMesh::mTexture), 0, 0, 1000, kFlags);
}

int GrassMesh::OnCreate(Ent*)
{
    mTexture = -1;
    return 1;
}

int GrassMesh::Start()
{
    return 1;
}

int GrassMesh::Destroy()
{
    mMesh.Release();
    Obj3Base::Destroy();
    return -1;
}

int GrassMesh::UpdateTransform()
{
    // The vertices are already in world space, so the position is derived from the box and not the
    // other way round.
    BBoxGetCenter(&mBox, &mPosition);
    const float b[6] = {mBox.min.x, mBox.min.y, mBox.min.z, mBox.max.x, mBox.max.y, mBox.max.z};
    memcpy(mBounds, b, sizeof b);
    return 1;
}

void GrassMesh::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPosition;
}

int GrassMesh::GetName(char (&out)[kEntNameSize])
{
    snprintf(out, sizeof out, "%s", kClassName);
    return 1;
}

int GrassMesh::GetWorldBounds(float* box)
{
    if (!box)
        return 1;
    // A mesh without an index buffer reports an empty box at the origin, and Render skips it as
    // well.
    if (!mMesh.IndexBuffer())
        memset(box, 0, sizeof mBounds);
    else
        memcpy(box, mBounds, sizeof mBounds);
    return 1;
}

float* GrassMesh::GetWorldBoundsAddress()
{
    return mBounds;
}

int GrassMesh::DrawWorldBox(uint32_t)
{
    if (BBoxIsValid(&mBox))
        D3dDrawBoxLines(&mBox.min, &mBox.max);
    return 1;
}

int GrassMesh::Collide(EntQuery*)
{
    return 1;
}

int GrassMesh::GetPropertyTable(VarDb** table, void** record)
{
    return AnswerPropertyTable(Properties(), table, record);
}

int GrassMesh::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER) || !mMesh.IndexBuffer())
        return 1;
    // The vertices were written in world coordinates, so no transform may be applied.
    Mat4 identity;
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    if (!D3dBBoxVisible(&mBox, nullptr))
        return 1;
    // The patch's visDist is multiplied by the global object distance; beyond the product nothing
    // is drawn.
    float maxDist = D3dGetObjDistance() * mVisDist;
    float d = Vec3Distance(&mPosition, &D3dCameraPos);
    if (d > maxDist)
        return 1;
    float a = GrassFadeAlpha(d, maxDist);
    D3dSetFogEnable(1);
    D3dSetLighting(0);
    D3dSetSpecularEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    // A blade is a single flat quad that has to show from both sides.
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetTexCoordIndex(0, 0);
    Vec3 up = {0, 1, 0}, lit;
    // One shade, taken for an upward normal, lights the whole mesh, since the vertices written
    // here carry only position and texture coordinates.
    I3dLightShade(&lit, nullptr, &up);
    // Packed as ARGB: the fade goes in the alpha byte and the light in the colour bytes, and both
    // multiply the texture below.
    D3dSetTextureFactor(Byte(a) << 24 | Byte(lit.x) << 16 | Byte(lit.y) << 8 | Byte(lit.z));
    D3dSetTexture(0, mTexture);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaTestEnable(1);
    // The reference shrinks with the fade, as the texture's alpha does through the factor. The
    // same texels, those above about 150 of 255, therefore pass at any distance, and the blades
    // turn transparent without getting thinner.
    D3dSetAlphaRef(GrassAlphaRef(a));
    D3dSetAlphaFunc(D3DCMP_GREATER);
    mMesh.Draw();
    // Turned off again so that the alpha test does not carry over to whatever is drawn next.
    D3dSetAlphaTestEnable(0);
    return 1;
}

GrassPatch::~GrassPatch()
{
    // The meshes are separate entities and may outlive the patch; without this their destructors
    // would call into a dead object.
    for (GrassMesh* m : mMeshes)
        m->mOwner = nullptr;
}

// Forgets the cached nodes so that the next build searches the entity tree again.
int GrassPatch::ClsReset()
{
    gTerrain = nullptr;
    gCullRoot = nullptr;
    return 0;
}

// Static with an untyped argument so that its address fits VarDbAddButton; the record is the patch
// itself.
void GrassPatch::CompileButton(void* record)
{
    if (record)
        static_cast<GrassPatch*>(record)->Compile();
}

void GrassPatch::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&GrassPatch::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "textureFile", EntFieldOffset(&GrassPatch::mTextureFile), SL_PATH_SIZE, kDefaultName,
                   kFlags);
    VarDbAddString(db, "posFile", EntFieldOffset(&GrassPatch::mPosFile), SL_PATH_SIZE, kDefaultName, kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&GrassPatch::mScale), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddInt(db, "blockSize", EntFieldOffset(&GrassPatch::mBlockSize), 16, 1, 32, kFlags);
    VarDbAddFloat(db, "visDist", EntFieldOffset(&GrassPatch::mVisDist), 80.0f, 10.0f, 400.0f, kFlags);
    VarDbAddButton(db, "Compile", &GrassPatch::CompileButton, kFlags);
    for (int k = 0; k < kGrassLayers; ++k)
        DeclareLayer(db, k);
}

int GrassPatch::OnCreate(Ent*)
{
    mTexture = -1;
    for (GrassLayer& l : mLayers)
        l.grassMapFile[0] = '\0';
    return 1;
}

int GrassPatch::Start()
{
    Ent3Base::Start();
    UpdateTransform();
    return 1;
}

int GrassPatch::Destroy()
{
    I3dTexRelease(mTexture);
    mTexture = -1;
    return Ent3Base::Destroy();
}

int GrassPatch::Collide(EntQuery*)
{
    return 1;
}

// A block size of 0 would keep the loops in BuildFromMaps from ever advancing, and the scale has
// to be positive and finite to give a usable cell size.
int GrassPatch::SettingsUsable() const
{
    return mScale > 0.0f && std::isfinite(mScale) && mBlockSize > 0;
}

void GrassPatch::ForgetMesh(GrassMesh* mesh)
{
    mMeshes.erase(std::remove(mMeshes.begin(), mMeshes.end(), mesh), mMeshes.end());
}

// A rebuild replaces the grass of the previous build instead of adding to it.
void GrassPatch::DestroyMeshes()
{
    // The list is emptied before a mesh is destroyed, and each owner link is cut, so a mesh
    // destructor cannot change a list that is being walked.
    std::vector<GrassMesh*> old;
    old.swap(mMeshes);
    for (GrassMesh* m : old)
    {
        m->mOwner = nullptr;
        m->Destroy();
    }
}

void GrassPatch::LoadTexture()
{
    I3dTexRelease(mTexture);
    mTexture = -1;
    // Stays 0 when no texture loads, which gives clumps zero width.
    mAspect = 0.0f;
    if (!HasName(mTextureFile))
        return;
    DataPath path = DataFolder();
    path.SetFile(mTextureFile);
    mTexture = I3dTexLoad(path.Path(), nullptr, 1);
    const I3dTexEntry* e = mTexture >= 0 ? I3dTexGet(mTexture) : nullptr;
    if (e && e->height > 0)
        mAspect = (float)e->width / (float)e->height;
}

// Every call is a full rebuild, not just a move, and it places the grass at random again.
int GrassPatch::UpdateTransform()
{
    mBuilt = 1;
    Ent* root = EntRoot(mNode);
    if (!gTerrain)
        gTerrain = EntFindName(root, kGrassTerrainName);
    if (!gCullRoot)
        gCullRoot = EntFindClass(root, kGrassCullClass);
    DestroyMeshes();
    LoadTexture();
    // Checked after the old meshes are gone, so unusable settings leave the patch without grass.
    if (!SettingsUsable())
    {
        SlLog(SL_LOG_GENERAL, "GrassPatch %s: scale %g and block size %i cannot place grass\n", mName, mScale,
              mBlockSize);
        return 1;
    }
    void* data = nullptr;
    int size = -1;
    if (HasName(mPosFile))
    {
        DataPath path = DataFolder();
        path.SetFile(mPosFile);
        size = SlFileLoadQuiet(&data, path.Path(), 0);
    }
    // A file with data wins over the maps even if all its records are skipped; a missing or empty
    // one falls through to the maps.
    if (size > 0)
    {
        int skipped = 0;
        std::vector<GrassRecord> records =
            GrassParseRecords(static_cast<const unsigned char*>(data), size, &skipped);
        if (skipped)
            SlLog(SL_LOG_GENERAL, "GrassPatch %s: %i placements with a layer past %i skipped\n", mName,
                  skipped, kGrassLayers - 1);
        // The records are copies, so the file data can go before the build.
        SlFree(data);
        BuildFromRecords(records);
        return 1;
    }
    SlFree(data);
    // A high beep and then a low one tell that the grass is being built from the maps.
    SlBeep(kBeepHigh, kBeepMs);
    SlBeep(kBeepLow, kBeepMs);
    BuildFromMaps();
    return 1;
}

// Height 0 is the answer when no terrain was found or the message leaves h unset.
float GrassPatch::Ground(float x, float z)
{
    Vec3 p = {x, 0.0f, z};
    float h = 0.0f;
    if (gTerrain)
        EntSend(gTerrain, EntMsg::GetElevation, 0, &p, &h);
    return h;
}

void GrassPatch::WriteBlade(Writer* w, const GrassLayer& l, float x, float z)
{
    // Both foot points are scattered separately around the spot and set on the ground on their
    // own, so the lower edge follows a slope.
    Vec3 a = {x + (SlRandFloat(kGrassBladeSpread) - kGrassBladeShift) * mScale, 0,
              z + (SlRandFloat(kGrassBladeSpread) - kGrassBladeShift) * mScale};
    Vec3 b = {x + (SlRandFloat(kGrassBladeSpread) - kGrassBladeShift) * mScale, 0,
              z + (SlRandFloat(kGrassBladeSpread) - kGrassBladeShift) * mScale};
    a.y = Ground(a.x, a.z);
    b.y = Ground(b.x, b.z);
    float h = SlRandFloatRange(l.minHeight, l.maxHeight);
    float d = Vec3Distance(&a, &b);
    // Widens the texture span with the quad to keep its proportions: width 2, height 1 and a v
    // span of 0.5 give u 1. Zero height gives 0 instead of a division by zero.
    float u1 = h > 0.0f ? d * std::fabs(l.vTop - l.vBottom) / h : 0.0f;
    Vec3 p[4] = {a, b, {b.x, b.y + h, b.z}, {a.x, a.y + h, a.z}};
    const float uv[4][2] = {{0, l.vBottom}, {u1, l.vBottom}, {u1, l.vTop}, {0, l.vTop}};
    w->Quad(p, uv);
}

void GrassPatch::WriteClump(Writer* w, const GrassLayer& l, float x, float z)
{
    float s = SlRandFloatRange(l.minHeight, l.maxHeight);
    // Sinks the clump by a fraction of its height: yOffset 0.1 on a clump 2 high lowers it by 0.2.
    float base = Ground(x, z) - s * l.yOffset;
    float start = SlRandFloat(kPi);
    float du = l.uRight - l.uLeft, dv = l.vBottom - l.vTop;
    float r = l.flip90 ? (du != 0.0f ? dv / du : 0.0f) : (dv != 0.0f ? du / dv : 0.0f);
    // Half the width that matches the texture region. Without flip90, a u span of 0.25, a v span
    // of 0.5, aspect 2 and height 1 give r 0.5 and half 0.5, so the quad is 1 wide.
    float half = r * mAspect * s * 0.5f;
    const float plain[4][2] = {
        {l.uLeft, l.vBottom}, {l.uRight, l.vBottom}, {l.uRight, l.vTop}, {l.uLeft, l.vTop}};
    const float turned[4][2] = {
        {l.uLeft, l.vTop}, {l.uLeft, l.vBottom}, {l.uRight, l.vBottom}, {l.uRight, l.vTop}};
    for (int k = 0; k < l.density; ++k)
    {
        // Spreads the quads over half a turn, since each one reaches to both sides of the centre.
        // Density 3 gives 0, 60 and 120 degrees past the random start.
        float t = start + (float)k * kPi / (float)l.density;
        float dx = half * std::cos(t), dz = half * std::sin(t);
        Vec3 p[4] = {{x - dx, base, z - dz},
                     {x + dx, base, z + dz},
                     {x + dx, base + s, z + dz},
                     {x - dx, base + s, z - dz}};
        w->Quad(p, l.flip90 ? turned : plain);
    }
}

// Each branch has to call Quad exactly density times, because the Writer's pieces were planned
// from that number.
void GrassPatch::WriteSpotQuads(Writer* w, const GrassLayer& l, float x, float z, int fromMap)
{
    if (l.type == 0)
    {
        for (int k = 0; k < l.density; ++k)
            WriteBlade(w, l, x, z);
        return;
    }
    if (l.type == 1)
    {
        // A map pixel gives only the corner of its square, so the clump is moved to a random point
        // inside it. Recorded positions had this done in Compile.
        if (fromMap)
        {
            x += SlRandFloat(mScale);
            z += SlRandFloat(mScale);
        }
        WriteClump(w, l, x, z);
        return;
    }
    // Other kinds are counted but drawn as nothing: quads of no size at the spot.
    Vec3 p[4] = {{x, Ground(x, z), z}, {x, Ground(x, z), z}, {x, Ground(x, z), z}, {x, Ground(x, z), z}};
    const float uv[4][2] = {};
    for (int k = 0; k < l.density; ++k)
        w->Quad(p, uv);
}

void GrassPatch::BuildBlock(const uint8_t* mask, int c0, int r0)
{
    int density[kGrassLayers];
    // A negative density counts as 0, in line with the writing loops, which then run no times.
    for (int k = 0; k < kGrassLayers; ++k)
        density[k] = std::max(0, mLayers[k].density);
    int quads = GrassBlockQuads(mask, c0, r0, mBlockSize, density);
    if (quads == 0)
        return;
    Writer w(this, quads);
    // Has to visit the same pixels and layers as GrassBlockQuads, or the planned count no longer
    // fits.
    for (int i = 0; i < mBlockSize && r0 + i < kGrassMaskSize; ++i)
        for (int j = 0; j < mBlockSize && c0 + j < kGrassMaskSize; ++j)
        {
            uint8_t bits = mask[(r0 + i) * kGrassMaskSize + c0 + j];
            for (int k = 0; k < kGrassMaskLayers; ++k)
                if (bits & (1u << k))
                    WriteSpotQuads(&w, mLayers[k], (float)(c0 + j) * mScale, (float)(r0 + i) * mScale, 1);
        }
}

void GrassPatch::BuildFromMaps()
{
    std::vector<uint8_t> mask((size_t)kGrassMaskSize * kGrassMaskSize, 0);
    for (int k = 0; k < kGrassLayers; ++k)
    {
        I3dImage* map = LoadMap(DataFolder(), mLayers[k].grassMapFile, 0);
        if (!map)
            continue;
        GrassMaskAddMap(mask.data(), map, k);
        I3dImageFree(map);
    }
    // Flipped once after all layers are in, so that row 0, which lies at z 0, comes from the
    // bottom of the mask.
    GrassMaskFlip(mask.data());
    for (int r0 = 0; r0 < kGrassMaskSize; r0 += mBlockSize)
        for (int c0 = 0; c0 < kGrassMaskSize; c0 += mBlockSize)
            BuildBlock(mask.data(), c0, r0);
}

void GrassPatch::BuildFromRecords(const std::vector<GrassRecord>& records)
{
    // With block size 16 and scale 1 a cell is 16 units wide and the 32 x 32 grid covers 512
    // units; records outside it are left out.
    float cellSize = (float)mBlockSize * mScale;
    // Stores pointers into records, which must not change until the loop below ends.
    std::vector<std::vector<const GrassRecord*>> cells(kGrassCells * kGrassCells);
    for (const GrassRecord& r : records)
    {
        int cell = GrassRecordCell(r, cellSize);
        if (cell >= 0)
            cells[cell].push_back(&r);
    }
    for (const auto& cell : cells)
    {
        int quads = 0;
        for (const GrassRecord* r : cell)
            quads += std::max(0, mLayers[r->layer].density);
        if (quads == 0)
            continue;
        Writer w(this, quads);
        for (const GrassRecord* r : cell)
            WriteSpotQuads(&w, mLayers[r->layer], r->x, r->z, 0);
    }
}

// Takes over a finished mesh. Its position has to be worked out before the cell search, which uses
// it to pick the parent node.
void GrassPatch::AddMeshEntity(GrassMesh* mesh)
{
    mesh->UpdateTransform();
    mesh->mTexture = mTexture;
    mesh->mVisDist = mVisDist;
    mesh->UpdateTransform();
    mesh->mOwner = this;
    mMeshes.push_back(mesh);
    Ent* cell = WorldFindStaticCell(gCullRoot, &mesh->mPosition);
    // Falls back to the patch's own node when no cell is found.
    EntAppendChild(mesh->mNode, cell ? cell : mNode);
    mesh->Start();
}

// Writes the placements of all layer maps to one file and returns their number, or -1 on unusable
// settings or a failed write. It does not touch the meshes already shown.
int GrassPatch::Compile()
{
    if (!SettingsUsable())
    {
        SlLog(SL_LOG_GENERAL, "GrassPatch::Compile %s: scale %g and block size %i refused\n", mName, mScale,
              mBlockSize);
        return -1;
    }
    std::vector<GrassRecord> records;
    int dropped = 0;
    for (int k = 0; k < kGrassLayers; ++k)
    {
        I3dImage* map = LoadMap(DataFolder(), mLayers[k].grassMapFile, 1);
        if (!map)
            continue;
        const GrassLayer& l = mLayers[k];
        for (int i = 0; i < map->height; ++i)
            for (int j = 0; j < map->width; ++j)
            {
                if (!GrassPixelSet(map, j, i))
                    continue;
                // Past the limit the loop keeps running only to count what is lost, so that the
                // log can report it.
                if ((int)records.size() >= kGrassMaxRecords)
                {
                    ++dropped;
                    continue;
                }
                // Places the record at random inside its pixel's square: column 10 at scale 2
                // gives an x from 20 to 22.
                records.push_back({(uint8_t)k, (uint8_t)SlRandInt(kRandomByteMax),
                                   (float)j * mScale + SlRandFloat(mScale),
                                   (float)i * mScale + SlRandFloat(mScale),
                                   SlRandFloatRange(l.minHeight, l.maxHeight), -1});
            }
        I3dImageFree(map);
    }
    if (dropped)
        SlLog(SL_LOG_GENERAL, "GrassPatch::Compile %s: %i placements past the limit of %i were not stored\n",
              mName, dropped, kGrassMaxRecords);
    char name[SL_PATH_SIZE];
    GrassFolName(mName, name, sizeof name);
    DataPath path = DataFolder();
    path.SetFile(name);
    std::vector<unsigned char> bytes = GrassWriteRecords(records);
    int file = SlFileOpen(path.Path(), SL_FILE_WRITE);
    // No placements still count as success and leave an empty file, which UpdateTransform treats
    // like a missing one. A short write counts as failure.
    int ok = file >= 0 &&
             (bytes.empty() || SlFileWrite(file, bytes.data(), (int)bytes.size()) == (int)bytes.size());
    if (file >= 0)
        SlFileClose(file);
    if (!ok)
    {
        SlLog(SL_LOG_GENERAL, "GrassPatch::Compile: cannot write %s\n", path.Path());
        return -1;
    }
    SlBeep(kBeepLow, kBeepMs);
    return (int)records.size();
}
