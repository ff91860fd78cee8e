/*
 * Keeps a prop at a random spot on the terrain and draws it with one model shared by the class.
 * ClsInit loads that model and ClsShutdown frees it. Start picks the spot and hands over to
 * UpdateTransform, which takes the height from the ground and refreshes the world box; Update then
 * moves position and box together. Render and Collide put mPos into a copy of mMatrix, because
 * mMatrix itself supplies just the facing.
 */
#include "Chicken.h"

#include "BBox.h"
#include "D3d8.h"
#include "D3dState.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "I3dModelHit.h"
#include "I3dModelRegistry.h"
#include "I3dShapes.h"
#include "Ray.h"
#include "SlRand.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr int kFlags = 3;
constexpr float kSmoothTime = 1.0f;

MDL3* gModel = nullptr;
} // namespace

// The roam centre has no y property, since UpdateTransform overwrites that height with the
// ground's. The offsets 0 and 8 are the x and z floats of the vector.
void Chicken::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Chicken::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "roamCenter.x", EntFieldOffset(&Chicken::mRoamCentre) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "roamCenter.z", EntFieldOffset(&Chicken::mRoamCentre) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "roamRadius", EntFieldOffset(&Chicken::mRoamRadius), 0.0f, 0.0f, 6.28319f, kFlags);
}

int Chicken::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    // A model that is already loaded is kept; loading again would overwrite the pointer and lose
    // the first one.
    if (gModel)
        return 0;
    DataPath path = DataFolder();
    path.SetFile(kChickenModel);
    gModel = I3dModelLoad(path.Path(), 1);
    if (gModel)
        I3dModelLoadTextures(gModel, path.Path());
    return 0;
}

void Chicken::ClsShutdown()
{
    if (gModel)
    {
        I3dModelReleaseTextures(gModel);
        I3dModelRelease(gModel);
    }
    gModel = nullptr;
    EntClassOf::ClsShutdown();
}

MDL3* Chicken::ClassModel()
{
    return gModel;
}

void Chicken::RoamPoint(float cx, float cz, float radius, float* x, float* z)
{
    // The square root evens out the density, because area grows with the square of the distance.
    // With radius 10, a draw of 0.25 gives r = 5, and the disc within 5 holds a quarter of the
    // area.
    float r = radius * std::sqrt(SlRandFloatRange(0.0f, 1.0f));
    float a = SlRandFloatRange(0.0f, 2.0f * std::numbers::pi_v<float>);
    *x = cx + r * std::cos(a);
    *z = cz + r * std::sin(a);
}

int Chicken::OnCreate(Ent*)
{
    mState = 0;
    Vec3Set(&mPos, 0, 0, 0);
    mSpeed.SetSmoothTime(kSmoothTime);
    return 1;
}

// Placed uniformly inside the roam radius, facing +z.
int Chicken::Start()
{
    Ent3Base::Start();
    if (gModel && gModel->numNodes > 0)
    {
        const BBox& b = gModel->nodes[0].bounds;
        mLocalBox[0] = b.min.x, mLocalBox[1] = b.min.y, mLocalBox[2] = b.min.z;
        mLocalBox[3] = b.max.x, mLocalBox[4] = b.max.y, mLocalBox[5] = b.max.z;
    }
    mSpeed.SetTarget(0.0f);
    mSpeed.Reset(0.0f);
    Vec3Set(&mVelocity, 0, 0, 0);
    RoamPoint(mRoamCentre.x, mRoamCentre.z, mRoamRadius, &mPos.x, &mPos.z);
    Mat4InitIdentity(&mMatrix);
    mState = 1;
    return UpdateTransform();
}

// The box is shifted by the position but not turned with mMatrix. It has to be refreshed after a
// move, because Collide tests it before anything else.
void Chicken::UpdateBox()
{
    for (int i = 0; i < 3; ++i)
    {
        mWorldBox[i] = mLocalBox[i] + (&mPos.x)[i];
        mWorldBox[i + 3] = mLocalBox[i + 3] + (&mPos.x)[i];
    }
}

int Chicken::UpdateTransform()
{
    mPos.y = StaticBase::GroundAt(mPos.x, mPos.z);
    mRoamCentre.y = StaticBase::GroundAt(mRoamCentre.x, mRoamCentre.z);
    UpdateBox();
    mRoamRadiusSq = mRoamRadius * mRoamRadius;
    return 1;
}

int Chicken::Update(float dt, int)
{
    mSpeed.Update(dt);
    float v = mSpeed.GetValue();
    // Row 2 of the matrix is the forward axis, +z after Start. A speed of 2 over a dt of 0.5 moves
    // the prop one unit along it.
    Vec3Set(&mVelocity, mMatrix.m[2][0] * v, mMatrix.m[2][1] * v, mMatrix.m[2][2] * v);
    mPos.x += mVelocity.x * dt;
    mPos.y += mVelocity.y * dt;
    mPos.z += mVelocity.z * dt;
    UpdateBox();
    return 0;
}

int Chicken::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER) || !gModel)
        return 1;
    Mat4 world = mMatrix;
    world.m[3][0] = mPos.x, world.m[3][1] = mPos.y, world.m[3][2] = mPos.z;
    D3dSetZEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    I3dModelDraw(gModel, &world);
    return 1;
}

int Chicken::DebugRender()
{
    if (!(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    Mat4 disc;
    Mat4InitTranslation(&disc, mRoamCentre.x, mRoamCentre.y + 1.0f, mRoamCentre.z);
    for (int axis = 0; axis < 3; ++axis)
        disc.m[axis][axis] = mRoamRadius;
    EntDebugStates(&disc, kChickenRoamColor);
    I3dDrawDisc(kChickenRoamColor, kChickenRoamColor);
    return Ent3Base::DebugRender();
}

int Chicken::Collide(EntQuery* q)
{
    if (!q)
        return 1;
    BBox box;
    Vec3Set(&box.min, mWorldBox[0], mWorldBox[1], mWorldBox[2]);
    Vec3Set(&box.max, mWorldBox[3], mWorldBox[4], mWorldBox[5]);
    if (q->type == ENT_QUERY_BOX && BBoxOverlaps(&q->box, &box))
        q->hitEnt = mNode;
    if (q->type != ENT_QUERY_BOUNDS_SEGMENT)
        return 1;
    Segment seg;
    SegmentSet(&seg, &q->p0, &q->p1);
    // Missing the box spares the costlier test against the model's nodes. The answer travels in
    // q->hitEnt, not in the return value; hitPoint is written just for a hit on the model.
    if (!BBoxSegmentTest(&box, &seg))
        return 1;
    Mat4 world = mMatrix;
    world.m[3][0] = mPos.x, world.m[3][1] = mPos.y, world.m[3][2] = mPos.z;
    Vec3 hit;
    if (!gModel)
        q->hitEnt = mNode;
    else if (I3dModelCollideNodes(gModel, nullptr, &q->p0, &q->p1, &hit, &world) > 0)
    {
        q->hitPoint = hit;
        q->hitEnt = mNode;
    }
    return 1;
}
