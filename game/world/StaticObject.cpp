/*
 * Places a single model in the world and answers for it when it is drawn, hit or picked. Start
 * loads the model and takes its local box, then UpdateTransform turns the placement fields into an
 * orientation matrix and a world box. The position, yaw and pitch setters run UpdateTransform
 * again so that box and matrix follow the fields. Drawing, collision and picking build the full
 * matrix through WorldMatrix, and the last two also use the stored world box.
 */
#include "StaticObject.h"

#include "BBox.h"
#include "D3d8.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "I3dModelHit.h"
#include "I3dModelRegistry.h"
#include "Ray.h"
#include "SlLog.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kNoModel[] = "!";
constexpr int kAttributeBit4 = 0x10;

using S = StaticBase;

void AddPosition(VarDb* db)
{
    // The x and z keys write straight into mPos, but y goes to mHeight, because UpdateTransform
    // works out mPos.y from it and would overwrite a loaded value.
    VarDbAddFloat(db, "x", EntFieldOffset(&S::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&S::mHeight), 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&S::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
}

void AddOrientation(VarDb* db)
{
    VarDbAddFloat(db, "yaw", EntFieldOffset(&S::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&S::mPitch), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "roll", EntFieldOffset(&S::mRoll), 0.0f, 0.0f, 6.28319f, kFlags);
}

void AddModelFile(VarDb* db)
{
    VarDbAddString(db, "modelFile", EntFieldOffset(&S::mModelFile), SL_PATH_SIZE, kNoModel, kFlags);
}

void AddMisc(VarDb* db)
{
    VarDbAddFloat(db, "visFactor", EntFieldOffset(&S::mVisFactor), 1.0f, 0.2f, 4.0f, kFlags);
    VarDbAddBool(db, "clsnBox", EntFieldOffset(&S::mCollisionBox), 0, kFlags);
}

BBox BoxOf(const float* box)
{
    BBox out;
    Vec3Set(&out.min, box[0], box[1], box[2]);
    Vec3Set(&out.max, box[3], box[4], box[5]);
    return out;
}

void StoreBox(const BBox& box, float* out)
{
    out[0] = box.min.x, out[1] = box.min.y, out[2] = box.min.z;
    out[3] = box.max.x, out[4] = box.max.y, out[5] = box.max.z;
}
} // namespace

void StaticPlacementMatrix(float yaw, float pitch, float roll, float scale, const Vec3* pos, Mat4* out)
{
    Mat4InitIdentity(out);
    Mat4RotateZ(out, roll);
    Mat4RotateX(out, pitch);
    Mat4RotateY(out, yaw);
    // Scaling touches the 3x3 part alone and comes before the translation is written, so a scale
    // of 2 doubles the model without moving it away from pos.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[r][c] *= scale;
    out->m[3][0] = pos->x;
    out->m[3][1] = pos->y;
    out->m[3][2] = pos->z;
}

void StaticDeclareProperties(VarDb* db, int captions)
{
    VarDbAddString(db, "name", EntFieldOffset(&S::mName), kEntNameSize, "!", kFlags);
    // Both branches register the same keys in a different order, so a key added to one belongs in
    // the other too.
    if (!captions)
    {
        AddModelFile(db);
        AddPosition(db);
        AddOrientation(db);
        VarDbAddFloat(db, "scale", EntFieldOffset(&S::mScale), 1.0f, 0.1f, 20.0f, kFlags);
        VarDbAddBool(db, "agl", EntFieldOffset(&S::mAgl), 0, kFlags);
        AddMisc(db);
        return;
    }
    VarDbAddLabel(db, "Position:");
    AddPosition(db);
    VarDbAddBool(db, "agl", EntFieldOffset(&S::mAgl), 0, kFlags);
    VarDbAddLabel(db, "Orientation:");
    AddOrientation(db);
    VarDbAddLabel(db, "Misc:");
    VarDbAddFloat(db, "scale", EntFieldOffset(&S::mScale), 1.0f, 0.1f, 20.0f, kFlags);
    AddModelFile(db);
    AddMisc(db);
}

void StaticObject::DeclareProperties(VarDb* db)
{
    StaticDeclareProperties(db, 1);
}

StaticBase::~StaticBase()
{
    ReleaseModel();
}

// The elevation comes back through the message's last argument, which starts at 0 and keeps that
// value when nothing fills it in.
float StaticBase::GroundAt(float x, float z)
{
    Obj3Base* terrain = SharedTerrain();
    float ground = 0.0f;
    if (terrain && terrain->mNode)
    {
        const Vec3 at = {x, 0.0f, z};
        EntSend(terrain->mNode, EntMsg::GetElevation, 0, (void*)&at, &ground);
    }
    return ground;
}

int StaticBase::OnCreate(Ent*)
{
    mScale = 1.0f;
    mVisFactor = kStaticVisFactor;
    mAttributes &= ~kAttributeBit4;
    return 1;
}

void StaticBase::SetModelFile(const char* file)
{
    // A name that is too long is cut to fit and still terminated, and null becomes an empty name.
    // The model itself changes at the next Start.
    snprintf(mModelFile, sizeof(mModelFile), "%s", file ? file : "");
}

int StaticBase::Start()
{
    Ent3Base::Start();
    // Start can run again on a live object, so the model held from the last run is given back
    // before the pointer is overwritten.
    ReleaseModel();
    DataPath path = ModelFolder();
    path.SetFile(mModelFile);
    mModel = I3dModelLoad(path.Path(), 1);
    if (mModel && mModel->numNodes > 0)
    {
        I3dModelLoadTextures(mModel, TexturePath(path).Path());
        StoreBox(mModel->nodes[0].bounds, mLocalBox);
    }
    else
    {
        SlLog(SL_LOG_VERBOSE, "** WARNING ** could not find %s\n", path.Path());
        // A box one unit wide around the origin stands in, so the prop can still be hit. With
        // scale 2, no rotation and y at 10 it reaches from 9 to 11 in height.
        const float unit[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        memcpy(mLocalBox, unit, sizeof(unit));
    }
    return UpdateTransform();
}

void StaticBase::ReleaseModel()
{
    if (!mModel)
        return;
    I3dModelReleaseTextures(mModel);
    I3dModelRelease(mModel);
    mModel = nullptr;
}

int StaticBase::UpdateTransform()
{
    // mPos.y is always derived here: with mAgl set, ground at 12 and a height of 3 give 15,
    // otherwise the height is used as it is.
    mPos.y = mAgl ? GroundAt(mPos.x, mPos.z) + mHeight : mHeight;
    Mat4 world;
    StaticPlacementMatrix(mYaw, mPitch, mRoll, mScale, &mPos, &world);
    mMatrix = world;
    // mMatrix keeps rotation and scale without the translation, and GetOrientation hands it out in
    // that form. The world box below needs the position, so it uses the untouched copy.
    mMatrix.m[3][0] = mMatrix.m[3][1] = mMatrix.m[3][2] = 0.0f;
    BBox local = BoxOf(mLocalBox), box;
    BBoxTransform(&local, &world, &box);
    StoreBox(box, mWorldBox);
    return 1;
}

void StaticBase::SetPos(const Vec3* pos)
{
    if (!pos)
        return;
    // With mAgl set, mPos.y - mHeight is the ground found by the last UpdateTransform. At y 15
    // with height 3 that is 12, so a new y of 20 stores a height of 8. This must run before x and
    // z change, and UpdateTransform then adds the ground under the new point.
    mHeight = mAgl ? pos->y - (mPos.y - mHeight) : pos->y;
    mPos.x = pos->x;
    mPos.z = pos->z;
    UpdateTransform();
}

void StaticBase::SetPosXYZ(float x, float y, float z)
{
    const Vec3 pos = {x, y, z};
    SetPos(&pos);
}

void StaticBase::ScalePosition(const Vec3* scale)
{
    if (!scale)
        return;
    // Above ground level, y is passed through unscaled, so SetPos arrives at the same mHeight and
    // the prop keeps its clearance.
    Vec3 pos = {mPos.x * scale->x, mAgl ? mPos.y : mPos.y * scale->y, mPos.z * scale->z};
    SetPos(&pos);
}

void StaticBase::SetYaw(void* p)
{
    mYaw = EntArgToFloat(p);
    UpdateTransform();
}

float StaticBase::GetYaw()
{
    return mYaw;
}

void StaticBase::SetPitch(void* p)
{
    mPitch = EntArgToFloat(p);
    UpdateTransform();
}

float StaticBase::GetPitch()
{
    return mPitch;
}

int StaticBase::GetOrientation(void* p)
{
    if (!p)
        return 0;
    *static_cast<Mat4*>(p) = mMatrix;
    return 1;
}

int StaticBase::SetHidden(int hidden)
{
    mHidden = hidden;
    return 1;
}

int StaticBase::GetHidden(void* p)
{
    if (p)
        *static_cast<int*>(p) = mHidden;
    return mHidden;
}

void StaticBase::WorldMatrix(Mat4* out)
{
    StaticPlacementMatrix(mYaw, mPitch, mRoll, mScale, &mPos, out);
}

void StaticBase::DrawModel()
{
    Mat4 world;
    WorldMatrix(&world);
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    // The factor stretches the object distance for this model, so 2 passes on twice the global
    // setting.
    I3dModelSetDistanceScale(D3dGetObjDistance() * mVisFactor);
    I3dModelDraw(mModel, &world);
}

int StaticBase::Render()
{
    if (mHidden || !mModel || !(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    DrawModel();
    return 1;
}

int StaticBase::Collide(EntQuery* q)
{
    if (mHidden || !q)
        return 1;
    BBox box = BoxOf(mWorldBox);
    if (q->type == ENT_QUERY_BOUNDS_SEGMENT)
    {
        Segment seg;
        SegmentSet(&seg, &q->p0, &q->p1);
        // The box test is cheap and rejects most rays before the matrix is built and the model's
        // nodes are tested.
        if (!BBoxSegmentTest(&box, &seg))
            return 1;
        Mat4 world;
        WorldMatrix(&world);
        Vec3 hit;
        // Without a model the prop still answers by its box.
        if (!mModel)
            q->hitEnt = mNode;
        else if (I3dModelCollideNodes(mModel, nullptr, &q->p0, &q->p1, &hit, &world) > 0)
        {
            q->hitPoint = hit;
            q->hitEnt = mNode;
        }
    }
    else if (q->type == ENT_QUERY_BOX && BBoxOverlaps(&q->box, &box))
        q->hitEnt = mNode;
    // The return value is 1 whether or not anything was hit; the answer is in q->hitEnt.
    return 1;
}

int StaticBase::Pick(PickQuery* q)
{
    if (!q || !mModel || !(GetClassFlags() & ENT_CLASS_PICKABLE))
        return 1;
    Mat4 world;
    WorldMatrix(&world);
    BBox box = BoxOf(mWorldBox);
    if (!EntPickModel(q, &box, mModel, &world))
        return 1;
    // The distance runs to the prop's position, not to the point hit, and on a tie the earlier
    // prop stays nearest.
    float distance = Vec3Distance(&q->origin, &mPos);
    if (distance < q->nearestDistance)
    {
        q->nearestDistance = distance;
        q->nearest = mNode;
    }
    return 1;
}

// The model goes first, and nothing touches the object after the base call. ReleaseModel clears
// the pointer, so the destructor's own call then does nothing.
int StaticBase::Destroy()
{
    ReleaseModel();
    return Ent3Base::Destroy();
}
