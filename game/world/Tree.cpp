/*
 * Places, draws and hit-tests scenery entities that share one table of models, loaded by ClsInit.
 * An entity holds its position, angles and a model number, and Model() looks that number up at
 * each use. UpdateTransform bakes an unswayed matrix and world box, which collision, picking and
 * bounds queries read; the setters leave both unchanged until it runs again. Render instead builds
 * a fresh matrix that leans with the time Update last stored, so a swaying tree is still hit where
 * it stands at rest.
 */
#include "Tree.h"

#include "D3d8.h"
#include "D3dDraw.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "I3dModelHit.h"
#include "I3dModelRegistry.h"
#include "SceneryMatrix.h"
#include "SlLog.h"
#include "SlRand.h"
#include "SlStr.h"
#include "SlText.h"
#include "TerrainGrid.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kTwoPi = 6.2831853f;

TreeModelEntry gTable[kTreeModels];
// Found once and shared by all trees. It is a borrowed pointer, so ClsReset and ClsShutdown drop
// it.
Ent* gTerrain = nullptr;
int gTimeMs = 0;

// Number 7 and field "scale" give "model007.scale".
void Key(char* out, int size, int i, const char* field)
{
    snprintf(out, (size_t)size, "model%03i.%s", i, field);
}

int GetInt(int i, const char* field, int def)
{
    char key[64];
    Key(key, sizeof key, i, field);
    int v = def;
    SlTextGetInt(&v, key, def);
    return v;
}

float GetFloat(int i, const char* field, float def)
{
    char key[64];
    Key(key, sizeof key, i, field);
    float v = def;
    SlTextGetFloat(&v, key, def);
    return v;
}

// Clears the entry first, so each early return leaves a null model and null fruit nodes behind.
void LoadEntry(const DataPath& folder, int i, TreeModelEntry* e)
{
    memset(e, 0, sizeof *e);
    if (Tree::ReadSpec(i, &e->spec) != 0)
        return;
    DataPath path = folder, textures = folder;
    path.SetFile(e->spec.model);
    textures.SetFile(kTreeTextureFolder);
    e->model = I3dModelLoad(path.Path(), 1);
    if (!e->model)
        return;
    I3dModelLoadTextures(e->model, textures.Path());
    // Resolves the fruit names to node pointers inside this model, which OnHit compares with the
    // node that was hit. An empty name leaves a null pointer.
    for (int k = 0; k < kTreeFruitNodes; ++k)
        if (e->spec.fruitNode[k][0] && e->model->numNodes > 0)
            e->fruitNode[k] = I3dNodeFind(&e->model->nodes[0], e->spec.fruitNode[k]);
}

void ReleaseTable()
{
    for (TreeModelEntry& e : gTable)
    {
        if (e.model)
        {
            I3dModelReleaseTextures(e.model);
            I3dModelRelease(e.model);
        }
        memset(&e, 0, sizeof e);
    }
}

// Takes the bounds of node 0 as the box of the whole model; without a model or nodes it is a zero
// box at the origin.
BBox ModelBox(const MDL3* model)
{
    BBox box = {};
    if (model && model->numNodes > 0 && model->nodes)
        box = model->nodes[0].bounds;
    return box;
}
} // namespace

// Empties the table before reading, so a repeated init does not leak the earlier models. A missing
// file or section is logged and also returns 0; trees then find no model.
int Tree::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    ReleaseTable();
    DataPath ini = DataFolder();
    ini.SetFile(kTreeIniFile);
    // The section must be selected before the loop, since ReadSpec looks up its keys without
    // naming one.
    if (SlTextLoad(ini.Path()) < 0 || SlTextSetSection(kTreeSection) != 0)
    {
        SlLog(SL_LOG_WARNING, "Tree: no section [%s] in %s\n", kTreeSection, ini.Path());
        return 0;
    }
    for (int i = 0; i < kTreeModels; ++i)
        LoadEntry(DataFolder(), i, &gTable[i]);
    return 0;
}

int Tree::ClsReset()
{
    gTerrain = nullptr;
    return 1;
}

void Tree::ClsShutdown()
{
    ReleaseTable();
    gTerrain = nullptr;
    EntClassOf::ClsShutdown();
}

int Tree::ReadSpec(int i, TreeModelSpec* out)
{
    memset(out, 0, sizeof *out);
    char key[64];
    Key(key, sizeof key, i, "model");
    // An absent key yields "!", the same mark the file can use for an unused number, so one test
    // covers both.
    SlTextGetString(out->model, key, kDefaultName, sizeof out->model);
    if (!out->model[0] || strcmp(out->model, kDefaultName) == 0)
        return -1;
    out->scale = GetFloat(i, "scale", 1.0f);
    out->visRange = GetFloat(i, "visRange", 200.0f);
    out->blow = GetInt(i, "blow", 0);
    out->solid = GetInt(i, "solid", 1);
    for (int k = 0; k < kTreeFruitNodes; ++k)
    {
        char field[32];
        snprintf(field, sizeof field, "fruitNode%i", k);
        Key(key, sizeof key, i, field);
        SlTextGetString(out->fruitNode[k], key, "", sizeof out->fruitNode[k]);
    }
    out->pickupType = GetInt(i, "pickupType", -1);
    out->snapToWater = GetInt(i, "snapToWater", 0);
    return 0;
}

TreeModelEntry* Tree::Entry(int modelId)
{
    if (modelId < 0 || modelId >= kTreeModels)
        return nullptr;
    return &gTable[modelId];
}

void Tree::BuildMatrix(float scale, const Vec3* pos, float yaw, float pitch, float roll, int blowing,
                       float sway, Mat4* out)
{
    // Each step is applied after those before it, so scale and shear act about the model's own
    // origin and the translation must come last.
    SceneryScale(out, scale, scale, scale);
    Mat4RotateX(out, kTreeUpright);
    // Sway() runs from -1 to 1, so the shear factors stay within 0.03 and 0.02 either way.
    if (blowing)
        Mat4ShearY(out, kTreeSwayX * sway, kTreeSwayZ * sway);
    Mat4RotateZ(out, roll);
    Mat4RotateX(out, pitch);
    Mat4RotateY(out, yaw);
    SceneryTranslate(out, pos->x, pos->y, pos->z);
}

void Tree::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Tree::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&Tree::mPosition) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Tree::mPosition) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Tree::mPosition) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&Tree::mYaw), 0.0f, 0.0f, kTwoPi, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&Tree::mPitch), 0.0f, 0.0f, kTwoPi, kFlags);
    VarDbAddFloat(db, "roll", EntFieldOffset(&Tree::mRoll), 0.0f, 0.0f, kTwoPi, kFlags);
    VarDbAddInt(db, "modelId", EntFieldOffset(&Tree::mModelId), 0, 0, kTreeModels - 1,
                kFlags | VAR_FLAG_HELD);
}

const TreeModelEntry* Tree::Model() const
{
    const TreeModelEntry* e = Entry(mModelId);
    return e && e->model ? e : nullptr;
}

int Tree::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    if (msg == EntMsg::BindTerrain)
    {
        if (!gTerrain && p)
            gTerrain = EntFindName(static_cast<Ent*>(p), kTreeTerrainName);
        return 1;
    }
    return Obj3Base::HandleMsg(msg, a, p, q);
}

int Tree::OnCreate(Ent*)
{
    Mat4InitIdentity(&mWorld);
    return 1;
}

int Tree::Start()
{
    // A random period and starting point per tree, both in milliseconds, keep neighbours from
    // swaying in step.
    mSwayPeriod = SlRandFloatRange(kTreeSwayPeriodMin, kTreeSwayPeriodMax);
    mSwayPhase = SlRandFloatRange(0.0f, mSwayPeriod);
    return 1;
}

int Tree::Update(float, int timeMs)
{
    gTimeMs = timeMs;
    return 1;
}

// Overwrites the y of the entity's own position, so the placed height is lost and a later save
// writes the snapped one. A water level of 10 gives y = 10.15. Without a terrain, or when it does
// not answer 1, y stays.
void Tree::SnapToWater()
{
    if (!gTerrain)
        gTerrain = EntFindName(EntRoot(mNode), kTreeTerrainName);
    TerrainSample sample = {};
    sample.x = mPosition.x;
    sample.z = mPosition.z;
    sample.want = TER_WANT_HEIGHT;
    if (gTerrain && EntSend(gTerrain, EntMsg::QueryGround, 0, &mPosition, &sample) == 1)
        mPosition.y = sample.waterLevel + kTreeWaterLift;
}

int Tree::UpdateTransform()
{
    const TreeModelEntry* e = Model();
    // Has to come before the matrix and box are built, because it may change the height they use.
    if (e && e->spec.snapToWater)
        SnapToWater();
    float scale = e ? e->spec.scale : 1.0f;
    BuildMatrix(scale, &mPosition, mYaw, mPitch, mRoll, 0, 0.0f, &mWorld);
    BBox local = ModelBox(e ? e->model : nullptr);
    BBoxTransform(&local, &mWorld, &mBox);
    return 1;
}

float Tree::Sway() const
{
    // The period is 0 until Start has run; this avoids dividing by it.
    if (!(mSwayPeriod > 0.0f))
        return 0.0f;
    // The quotient is in radians, so a full swing takes 2*pi periods: a period of 1000 repeats
    // after about 6283 ms.
    return std::sin((mSwayPhase + (float)gTimeMs) / mSwayPeriod);
}

void Tree::SwayMatrix(Mat4* out) const
{
    const TreeModelEntry* e = Model();
    float scale = e ? e->spec.scale : 1.0f;
    int blowing = e && e->spec.blow;
    BuildMatrix(scale, &mPosition, mYaw, mPitch, mRoll, blowing, blowing ? Sway() : 0.0f, out);
}

int Tree::Render()
{
    const TreeModelEntry* e = Model();
    if (!e)
        return 0;
    Mat4 world;
    SwayMatrix(&world);
    // The model scale is part of the world matrix and would change the length of the normals too,
    // which would falsify the lighting.
    D3dSetNormalizeNormals(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZEnable(1);
    D3dSetZWriteEnable(1);
    I3dModelSetSpareFlag2(1);
    I3dModelDraw(e->model, &world);
    return 1;
}

int Tree::DrawWorldBox(uint32_t)
{
    if (BBoxIsValid(&mBox))
        D3dDrawBoxLines(&mBox.min, &mBox.max);
    return 1;
}

int Tree::DrawLocalBox(uint32_t)
{
    const TreeModelEntry* e = Model();
    if (!e)
        return 1;
    BBox local = ModelBox(e->model);
    D3dSetWorldMatrix(&mWorld);
    D3dDrawBoxLines(&local.min, &local.max);
    return 1;
}

void Tree::SetPos(const Vec3* pos)
{
    if (pos)
        mPosition = *pos;
}

void Tree::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPosition;
}

int Tree::GetMatrix(Mat4* m)
{
    if (m)
        *m = mWorld;
    return 1;
}

void Tree::SetHeading(void* p)
{
    mYaw = EntArgToFloat(p);
}

// A number outside the table is kept as "no model": the entity then draws and collides with nothing.
int Tree::SetModel(void* p)
{
    mModelId = EntArgToInt(p);
    return 1;
}

int Tree::GetModel(void* p)
{
    if (p)
        *static_cast<int32_t*>(p) = mModelId;
    return 1;
}

int Tree::GetWorldBounds(float* box)
{
    if (!box)
        return 1;
    const float b[6] = {mBox.min.x, mBox.min.y, mBox.min.z, mBox.max.x, mBox.max.y, mBox.max.z};
    memcpy(box, b, sizeof b);
    return 1;
}

// Reports a hit through the query, not through the result, which is 1 in all cases. A segment
// query tests the model's nodes; a query of another type is turned into a box query and tested
// against mBox, where the solid setting plays no part.
int Tree::Collide(EntQuery* q)
{
    const TreeModelEntry* e = Model();
    if (!e || !q)
        return 1;
    if (q->type != ENT_QUERY_BOUNDS_SEGMENT)
    {
        q->type = ENT_QUERY_BOX;
        if (BBoxOverlaps(&q->box, &mBox))
            q->hitEnt = mNode;
        return 1;
    }
    Vec3 hit;
    if (e->spec.solid && I3dModelCollideNodes(e->model, nullptr, &q->p0, &q->p1, &hit, &mWorld) > 0)
    {
        q->hitEnt = mNode;
        q->hitPoint = hit;
        // The getter takes no model, so it is read right after the test that found the hit. OnHit
        // compares this node with the fruit nodes.
        q->hitModel = I3dModelGetHitNode();
    }
    return 1;
}

// Fruit falls as a "Pickup"; no such class exists, so the creation fails and nothing drops.
int Tree::OnHit(EntQuery* q)
{
    const TreeModelEntry* e = Model();
    if (!e || !q || !q->hitModel)
        return 0;
    for (MDL3NODE* fruit : e->fruitNode)
    {
        if (!fruit || fruit != q->hitModel)
            continue;
        Ent* drop = EntCreate(kTreePickupClass, EntRoot(mNode), 0, nullptr, nullptr);
        q->hitEnt = drop;
        if (!drop)
            return 0;
        Vec3 impulse = q->dir;
        if (Vec3Length(&impulse) > 0.0f)
            Vec3SetLength(&impulse, kTreeFruitImpulse);
        EntSend(drop, EntMsg::SetModel, 0, EntArgFromInt(e->spec.pickupType));
        EntSend(drop, EntMsg::SetPos, 0, &q->hitPoint);
        EntSend(drop, EntMsg::SetImpulse, 0, &impulse);
        EntSend(drop, EntMsg::Start);
        return 1;
    }
    return 0;
}

// A copy-loaded model keeps no triangles in memory: the ray meets its bounds or nothing.
int Tree::MeetsCopyLoadedBounds(MDL3* model, const PickQuery* q) const
{
    if (!model || model->numNodes < 1 || (model->vertices && model->indices))
        return 0;
    BBox box;
    BBoxTransform(&model->nodes[0].bounds, &mWorld, &box);
    return EntPickModel(q, &box, model, &mWorld);
}

int Tree::Pick(PickQuery* q)
{
    const TreeModelEntry* e = Model();
    if (!e || !q)
        return 1;
    Ray ray = {q->origin, q->direction};
    Vec3 hit;
    float distance;
    // The model itself is tried first and gives the distance to the struck point; the bounds
    // fallback measures to the tree's position instead, which is coarser.
    if (I3dModelRayHit(e->model, nullptr, &ray, &hit, &mWorld) > 0)
        distance = Vec3Distance(&q->origin, &hit);
    else if (MeetsCopyLoadedBounds(e->model, q))
        distance = Vec3Distance(&q->origin, &mPosition);
    else
        return 1;
    // The query carries the best distance found so far; on a tie the earlier entity keeps its
    // place.
    if (distance < q->nearestDistance)
    {
        q->nearestDistance = distance;
        q->nearest = mNode;
    }
    return 1;
}

int Tree::GetPropertyTable(VarDb** table, void** record)
{
    return AnswerPropertyTable(Properties(), table, record);
}

int Tree::LoadProperties(const char* path, EntLoadInfo* info)
{
    return LoadPropertySection(Properties(), path, info);
}

int Tree::SaveProperties(const char* path)
{
    return SavePropertySection(Properties(), path);
}

int Tree::Shutdown()
{
    return FreeAll();
}

int Tree::Destroy()
{
    return FreeAll();
}

// Frees just the entity's base part. The models belong to the class table, which other trees still
// use, and go in ClsShutdown or the next ClsInit.
int Tree::FreeAll()
{
    Obj3Base::Destroy();
    return -1;
}
