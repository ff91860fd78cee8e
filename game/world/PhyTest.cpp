/*
 * Ties a placed prop to a body in the physics world and keeps the two in step. Start loads the
 * model, takes size and centre from its bounds, builds the body and leaves it disabled. From then
 * on the body leads: Update reads its position and rotation back into mPos and mMatrix, applies
 * drag and wind as forces, and rebuilds the matrix that Render draws with. UpdateTransform goes
 * the other way, from the stored position and angles to the body. The props share one cached
 * Environment pointer and one physics world, taken in ClsInit and given back in ClsShutdown.
 */
#include "PhyTest.h"

#include "BBox.h"
#include "D3dTransform.h"
#include "EntSearch.h"
#include "Environment.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "I3dModelRegistry.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlLog.h"
#include "StaticObject.h"
#include "SurfaceTable.h"
#include "Terrain.h"
#include "Terrain2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr uint32_t kDebugColor = 0xffff0000;
constexpr uint32_t kInitialCategories = 16;
// Compared with squared lengths: linear drag starts above a speed of about 0.32, angular drag
// above a spin of 0.1.
constexpr float kDragSpeedSq = 0.1f;
constexpr float kDragSpinSq = 0.01f;

Environment* gEnvironment = nullptr;
// Kept apart from the pointer so that a world without an Environment is searched once, not again
// by each prop that starts.
int gEnvironmentLooked = 0;

Vec3 Scaled(const Vec3& v, float k)
{
    return {v.x * k, v.y * k, v.z * k};
}

// A force against the motion of k x dt x |v|^2, for a speed worth resisting.
void DragAlong(const Vec3& v, float k, float dt, float minSq, Vec3* out)
{
    float v2 = Vec3Dot(&v, &v);
    *out = {0, 0, 0};
    // Dividing by the length leaves only the direction of v. For v = (2, 0, 0), k = 3 and dt = 0.1
    // the factor is -0.6 and the force -1.2 along x, which is 3 x 0.1 x 4. The strict comparison
    // also keeps a zero vector out of the division when minSq is 0.
    if (v2 > minSq)
        *out = Scaled(v, -k * dt * v2 / std::sqrt(v2));
}
} // namespace

void PhyTest::DeclareProperties(VarDb* db)
{
    using P = PhyTest;
    VarDbAddString(db, "name", EntFieldOffset(&P::mName), kEntNameSize, "!", kFlags);
    VarDbAddString(db, "modelFile", EntFieldOffset(&P::mModelFile), SL_PATH_SIZE, "!", kFlags);
    VarDbAddLabel(db, "Position:");
    // A vector is declared as three floats, its components 4 bytes apart from the field's offset.
    VarDbAddFloat(db, "x", EntFieldOffset(&P::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&P::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&P::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "visFactor", EntFieldOffset(&P::mVisFactor), 1.0f, 0.2f, 4.0f, kFlags);
    VarDbAddLabel(db, "Orientation:");
    VarDbAddFloat(db, "yaw", EntFieldOffset(&P::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&P::mPitch), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "roll", EntFieldOffset(&P::mRoll), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddLabel(db, "Collision:");
    VarDbAddInt(db, "bodyType", EntFieldOffset(&P::mBodyType), PHYS_BODY_BOX, 0, 3, kFlags);
    VarDbAddFloat(db, "mass", EntFieldOffset(&P::mMass), 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "size.x", EntFieldOffset(&P::mSize) + 0, 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "size.y", EntFieldOffset(&P::mSize) + 4, 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddFloat(db, "size.z", EntFieldOffset(&P::mSize) + 8, 0.0f, 0.0f, 100.0f, kFlags);
    VarDbAddInt(db, "myCats", EntFieldOffset(&P::mCategories), 0, 0, -1, kFlags);
    VarDbAddInt(db, "collideCats", EntFieldOffset(&P::mCollides), 0, 0, -1, kFlags);
    VarDbAddLabel(db, "Physics:");
    VarDbAddString(db, "surfaceType", EntFieldOffset(&P::mSurfaceName), kPhySurfaceNameSize, "!", kFlags);
    VarDbAddBool(db, "static", EntFieldOffset(&P::mStatic), 0, kFlags);
    VarDbAddFloat(db, "mu", EntFieldOffset(&P::mMu), 0.0f, 0.0f, 10.0f, kFlags);
}

int PhyTest::ClsInit(const char* dataFolder, int count)
{
    SlLog(SL_LOG_GENERAL, "Entering ClsInit()...\n");
    EntClassOf::ClsInit(dataFolder, count);
    // Paired with the Release in ClsShutdown; Start creates its bodies in this world.
    PhysWorld::Acquire();
    return 0;
}

// Clears the pointer and the flag together, so the next Start searches again instead of using an
// Environment of the previous world.
int PhyTest::ClsReset()
{
    gEnvironment = nullptr;
    gEnvironmentLooked = 0;
    return 0;
}

void PhyTest::ClsShutdown()
{
    ClsReset();
    PhysWorld::Release();
    EntClassOf::ClsShutdown();
}

void PhyTest::TerrainExtent(float* maxX, float* maxZ)
{
    // A shared Terrain2 takes precedence; the class grid of Terrain is asked only when there is
    // none.
    const TerrainGrid* grid = Terrain2::Shared() ? Terrain2::Shared()->Grid() : Terrain::ClassGrid();
    *maxX = *maxZ = kPhyDefaultExtent;
    // The defaults are already written, so a missing or empty grid leaves them standing. A grid of
    // 512 cells at scale 4 gives 2048.
    if (!grid || grid->cellsX <= 0 || grid->cellsZ <= 0)
        return;
    *maxX = (float)grid->cellsX * grid->scaleX;
    *maxZ = (float)grid->cellsZ * grid->scaleZ;
}

// Also correct after Destroy, which leaves both pointers null.
PhyTest::~PhyTest()
{
    ReleaseModel();
    delete mObject;
}

int PhyTest::OnCreate(Ent*)
{
    Mat4InitIdentity(&mRotation);
    mBodyType = PHYS_BODY_BOX;
    mVisFactor = 1.0f;
    mCategories = (int32_t)kInitialCategories;
    // All bits set: the prop collides with every category.
    mCollides = -1;
    return 1;
}

// Replaces the model and, when it has nodes, takes the local box, size and centre from the bounds
// of node 0, overriding the declared size. Without a model the declared size and the zero centre
// from Start remain.
void PhyTest::LoadModel()
{
    ReleaseModel();
    DataPath path = DataFolder();
    path.SetFile(mModelFile);
    mModel = I3dModelLoad(path.Path(), 1);
    if (!mModel || mModel->numNodes <= 0)
        return;
    I3dModelLoadTextures(mModel, path.Path());
    const BBox& b = mModel->nodes[0].bounds;
    mLocalBox[0] = b.min.x, mLocalBox[1] = b.min.y, mLocalBox[2] = b.min.z;
    mLocalBox[3] = b.max.x, mLocalBox[4] = b.max.y, mLocalBox[5] = b.max.z;
    BBoxGetSize(&b, &mSize);
    BBoxGetCenter(&b, &mCentre);
    // A model's bounds describe a box or a sphere only, so a capsule or a body of no type becomes
    // a box here.
    if (mBodyType != PHYS_BODY_SPHERE)
        mBodyType = PHYS_BODY_BOX;
}

// Textures go first, while the model that lists them still exists. The null pointer makes a second
// call harmless.
void PhyTest::ReleaseModel()
{
    if (!mModel)
        return;
    I3dModelReleaseTextures(mModel);
    I3dModelRelease(mModel);
    mModel = nullptr;
}

// A prop without a model and without a size would give a shape and mass of nothing: it gets the minimum.
void PhyTest::BuildShape()
{
    mSize.x = std::max(mSize.x, kPhyMinSize);
    mSize.y = std::max(mSize.y, kPhyMinSize);
    mSize.z = std::max(mSize.z, kPhyMinSize);
    switch (mBodyType)
    {
    case PHYS_BODY_BOX:
        // Static bodies get a shape but no mass; the same test guards the other shapes.
        if (!mStatic)
            mObject->SetBoxMassV(mMass, &mSize);
        mObject->AddBox(&mSize);
        break;
    case PHYS_BODY_CAPSULE:
        if (!mStatic)
            mObject->SetCappedCylinderMass(mMass, mSize.x, mSize.z);
        mObject->AddCappedCylinder(mSize.x, mSize.z);
        // A capsule uses x and z alone; y is made to follow x.
        mSize.y = mSize.x;
        break;
    case PHYS_BODY_SPHERE:
        // The size is a diameter up to here and a radius afterwards: 2.0 becomes 1.0 for both mass
        // and shape.
        mSize.x /= 2.0f;
        if (!mStatic)
            mObject->SetSphereMass(mMass, mSize.x);
        mObject->AddSphere(mSize.x);
        mSize.y = mSize.z = mSize.x;
        break;
    // PHYS_BODY_NONE ends here, with neither shape nor mass.
    default:
        break;
    }
}

// Builds the body from the declared properties. LoadModel must run before BuildShape, since it can
// change both size and body type, and UpdateTransform must come last, when centre and shape are
// known.
int PhyTest::Start()
{
    Ent3Base::Start();
    // A mass of zero or less counts as not given.
    if (mMass <= 0.0f)
        mMass = mStatic ? kPhyStaticMass : kPhyDynamicMass;
    PhysWorld* world = PhysWorld::Instance();
    delete mObject;
    mObject = world ? world->CreateObject(mStatic ? kPhysStatic : 0) : nullptr;
    // Cleared before loading so that a prop without a model turns about its own position.
    Vec3Set(&mCentre, 0, 0, 0);
    LoadModel();
    if (mObject)
    {
        mObject->mName = mName;
        mObject->mCategoryBits = (uint32_t)mCategories;
        mObject->mCollideBits = (uint32_t)mCollides;
        mObject->mMu = mMu;
        Surface* surface = SurfaceTable::FindSurface(mSurfaceName);
        // An unknown surface name falls back to the default surface.
        mObject->mSurface = surface ? surface : SurfaceTable::FindSurface(kPhyDefaultSurface);
        BuildShape();
    }
    if (!gEnvironmentLooked)
    {
        Ent* env = EntFindName(EntRoot(mNode), "Environment");
        // An entity of that name but of another class gives null, which ApplyWind treats as no
        // wind.
        gEnvironment = env ? dynamic_cast<Environment*>(static_cast<Obj3Base*>(env->object)) : nullptr;
        gEnvironmentLooked = 1;
    }
    UpdateTransform();
    // UpdateTransform has just enabled the body. Disabling it again lets the prop rest where it
    // was placed until something wakes it.
    if (mObject)
        mObject->Disable();
    return 0;
}

// Pushes the stored position and angles out to the world box, the matrices and the body. It ends
// by enabling the body, so moving a resting prop wakes it.
int PhyTest::UpdateTransform()
{
    // Without a model the box is the size centred on the origin: a width of 2 runs from -1 to 1.
    if (!mModel)
        for (int i = 0; i < 3; ++i)
        {
            mLocalBox[i] = -(&mSize.x)[i] / 2.0f;
            mLocalBox[i + 3] = (&mSize.x)[i] / 2.0f;
        }
    StaticPlacementMatrix(mYaw, mPitch, mRoll, 1.0f, &mPos, &mRotation);
    BBox local, box;
    Vec3Set(&local.min, mLocalBox[0], mLocalBox[1], mLocalBox[2]);
    Vec3Set(&local.max, mLocalBox[3], mLocalBox[4], mLocalBox[5]);
    BBoxTransform(&local, &mRotation, &box);
    const float world[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    SetWorldBounds(world);
    // mRotation keeps the translation for drawing; mMatrix is the same placement with the
    // translation removed, as the body and the centre offset need rotation alone.
    mMatrix = mRotation;
    mMatrix.m[3][0] = mMatrix.m[3][1] = mMatrix.m[3][2] = 0.0f;
    // The bounds are set before this test, so a prop without a body still has them.
    if (!mObject)
        return 1;
    Vec3 offset, at;
    Mat4TransformVector(&mCentre, &mMatrix, &offset);
    // The body sits at the centre of the bounds, not at the model's origin. With centre (0, 1, 0),
    // no rotation and position (10, 0, 10), it goes to (10, 1, 10).
    Vec3Add(&mPos, &offset, &at);
    mObject->SetPosition(&at);
    mObject->SetRotation(&mMatrix);
    mObject->Enable();
    return 1;
}

// Tracks may be larger than 1024 units: the props are held inside the terrain they stand on.
void PhyTest::ClampToTerrain()
{
    float maxX, maxZ;
    TerrainExtent(&maxX, &maxZ);
    Vec3 p;
    mObject->GetPosition(&p);
    // It is the body's centre that is held, not mPos. Height has the fixed limit of
    // kPhyDefaultExtent whatever the terrain's size.
    Vec3 held = {std::clamp(p.x, 0.0f, maxX), std::clamp(p.y, 0.0f, kPhyDefaultExtent),
                 std::clamp(p.z, 0.0f, maxZ)};
    // The body is written back only when it was outside, so an ordinary frame leaves it untouched.
    if (held.x != p.x || held.y != p.y || held.z != p.z)
        mObject->SetPosition(&held);
    Vec3 offset;
    Mat4 rot;
    mObject->GetRotation(&rot);
    rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0f;
    Mat4TransformVector(&mCentre, &rot, &offset);
    // The reverse of the step in UpdateTransform: the rotated centre is taken off again to find
    // the model's origin.
    Vec3Sub(&held, &offset, &mPos);
    mMatrix = rot;
}

void PhyTest::ApplyDrag(float dt)
{
    Vec3 v, w, f, t;
    mObject->GetLinearVel(&v);
    mObject->GetAngularVel(&w);
    DragAlong(v, kPhyDrag, dt, kDragSpeedSq, &f);
    DragAlong(w, kPhyDrag, dt, kDragSpinSq, &t);
    mObject->AddForce(&f);
    mObject->AddTorque(&t);
}

void PhyTest::ApplyWind(float dt)
{
    if (!gEnvironment)
        return;
    gEnvironment->GetWind(mWind);
    // The fourth float gates the wind: it acts only while that value is negative.
    if (mWind[3] >= 0.0f)
        return;
    // A sphere at rest is disabled and has to be woken before the wind can move it.
    mObject->Enable();
    Vec3 v, w, f, t;
    mObject->GetLinearVel(&v);
    mObject->GetAngularVel(&w);
    // Drag against the speed relative to the air pushes the sphere along with the wind. At rest in
    // a wind of (5, 0, 0), rel is (-5, 0, 0) and the force points to +x with size kPhyWindDrag x
    // dt x 25.
    const Vec3 rel = {v.x - mWind[0], v.y - mWind[1], v.z - mWind[2]};
    DragAlong(rel, kPhyWindDrag, dt, 0.0f, &f);
    DragAlong(w, kPhyDrag, dt, 0.0f, &t);
    mObject->AddForce(&f);
    mObject->AddTorque(&t);
}

// Uses the mPos and mMatrix that ClampToTerrain has just read from the body, so it must run after
// it. Storing the result in mRotation is what makes Render follow the simulation.
void PhyTest::WorldBoxFromBody()
{
    Mat4 world = mMatrix;
    world.m[3][0] = mPos.x, world.m[3][1] = mPos.y, world.m[3][2] = mPos.z;
    BBox local, box;
    Vec3Set(&local.min, mLocalBox[0], mLocalBox[1], mLocalBox[2]);
    Vec3Set(&local.max, mLocalBox[3], mLocalBox[4], mLocalBox[5]);
    BBoxTransform(&local, &world, &box);
    const float out[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    SetWorldBounds(out);
    mRotation = world;
}

int PhyTest::Update(float dt, int)
{
    if (!(GetClassFlags() & ENT_CLASS_UPDATE) || !mObject)
        return 0;
    // A resting body has not moved, so its matrices and bounds still hold.
    if (mObject->IsEnabled())
    {
        ClampToTerrain();
        ApplyDrag(dt);
        WorldBoxFromBody();
    }
    // Outside the enabled test, because the wind may wake a sphere that is resting.
    if (!mStatic && mBodyType == PHYS_BODY_SPHERE)
        ApplyWind(dt);
    return 0;
}

int PhyTest::Render()
{
    if (!mModel || !(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    // Set before each draw, since every prop has its own visFactor.
    I3dModelSetDistanceScale(D3dGetObjDistance() * mVisFactor);
    I3dModelDraw(mModel, &mRotation);
    return 1;
}

int PhyTest::DebugRender()
{
    if (!(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    if (mObject)
        mObject->DebugDraw(kDebugColor);
    return Ent3Base::DebugRender();
}

void PhyTest::SetYaw(void* p)
{
    mYaw = EntArgToFloat(p);
    // Rebuilds the placement from the three stored angles, replacing any rotation the simulation
    // had given the body.
    UpdateTransform();
}

float PhyTest::GetYaw()
{
    // The angle last set or loaded; the simulation turns mMatrix and leaves this alone.
    return mYaw;
}

int PhyTest::GetOrientation(void* p)
{
    // The argument must point to a Mat4. It receives the rotation without translation.
    if (!p)
        return 0;
    *static_cast<Mat4*>(p) = mMatrix;
    return 1;
}

int PhyTest::Destroy()
{
    ReleaseModel();
    delete mObject;
    // Cleared so that the destructor does not delete the body a second time.
    mObject = nullptr;
    return Ent3Base::Destroy();
}
