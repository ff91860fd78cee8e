// Eight mowers (chassis box, four sphere wheels on hinge-2 joints, the "BP Class" preset) drive circles at
// the game's fixed step of 1/180 s: through the physics layer on the terrain's height-field shape, and
// through ODE alone on a plane. Plain ODE gets the layer's world, space and contact settings, so the ratio
// of the two real-time factors is what the layer itself costs. Two more runs split that cost: the layer
// on a plane (the layer without the height field) and the layer on rolling ground.
#include "MowerSpec.h"
#include "PhysConstants.h"
#include "PhysGroup.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "PhysWorld.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Each benchmark function builds a fresh scene, LayerScene or OdeScene, and hands it to Run, which
// settles it untimed, times Step and lets ReportState turn the totals from State into counters.
// Both scenes offer the same Step and State, so one template drives them, and they share the
// placement, torque and tuning values defined first. A change to the setup or step order of one
// scene needs its twin in the other, or their ratio no longer measures the layer. RateReporter
// picks the rate counter out of the library's reports, and main prints its summary from that.
constexpr float kStep = 1.0f / 180.0f;
constexpr int kMowers = 8;
constexpr int kMowerColumns = 4;
constexpr float kMowerSpacing = 25.0f;
constexpr float kCentre = 512.0f;
// The chassis starts this high over the ground: the rear wheels hang just above it.
constexpr float kDropHeight = 0.62f;
// Dropping onto the ground and pulling away are not what the game spends its time on.
constexpr int kSettleSteps = 180;

constexpr int kTerrainCells = 512;
constexpr float kTerrainSide = 1024.0f;
constexpr float kRollingAmplitude = 0.15f;
constexpr float kRollingWavelength = 24.0f;

// In radians. The front hinges get 0.3 and 0.31 as their stops, so the joint limits alone hold the
// steering and no steering motor is needed.
constexpr float kSteerAngle = 0.3f;
constexpr float kSteerBand = 0.01f;
constexpr float kCruiseSpeed = 6.0f;
constexpr float kDriveGain = 20.0f;
constexpr float kMaxDriveTorque = 40.0f;
// Slower than this at the end, the mowers were held back by something the benchmark does not mean to time.
constexpr float kMinEndSpeed = 1.0f;
constexpr float kChassisMu = 0.2f;
constexpr float kTerrainMu = 0.3f;
constexpr float kFudgeFactor = 0.1f;

const char* const kRateCounter = "sim_s_per_s";
const char* const kLayerHeightField = "Layer/height_field";
const char* const kPlainPlane = "PlainOde/plane";
const char* const kLayerPlane = "Layer/plane";

const MowerSpec* Spec()
{
    return MowerSpecPreset(MOWER_PRESET_BP_CLASS);
}

int IsRearWheel(int w)
{
    return w == MOWER_WHEEL_RL || w == MOWER_WHEEL_RR;
}

// Proportional control towards kCruiseSpeed, limited to 0 to 40 for each rear wheel. At rest the
// gain asks for 120 and is cut to 40; full torque lasts up to speed 4, speed 5 gives 20, and from
// 6 upwards it is 0, so a mower that is too fast coasts and is not braked.
float DriveTorque(float forwardSpeed)
{
    return std::clamp(kDriveGain * (kCruiseSpeed - forwardSpeed), 0.0f, kMaxDriveTorque);
}

// Two rows of four about the middle of the terrain: index 0 lands at x 474.5, z 499.5 and index 7
// at x 549.5, z 524.5. The 0.5 taken from the row centres exactly two rows, so it has to change if
// the number of rows does.
Vec3 MowerPlace(int index)
{
    float column = (float)(index % kMowerColumns) - (kMowerColumns - 1) * 0.5f;
    float row = (float)(index / kMowerColumns) - 0.5f;
    return {kCentre + column * kMowerSpacing, kDropHeight, kCentre + row * kMowerSpacing};
}

// Zero wherever x or z is a multiple of 12, and at its peak of 0.15 at x = z = 6. It fills the
// terrain nodes and also lifts the mowers' starting places, so both must keep using the same
// function.
float RollingHeight(float x, float z)
{
    const float k = 2.0f * std::numbers::pi_v<float> / kRollingWavelength;
    return kRollingAmplitude * std::sin(k * x) * std::sin(k * z);
}

std::vector<float> TerrainHeights(int rolling)
{
    // Both edges carry nodes, so there is one more node than cells: 513 by 513 heights, 2 units
    // apart.
    const int nodes = kTerrainCells + 1;
    const float cell = kTerrainSide / kTerrainCells;
    std::vector<float> heights((size_t)nodes * nodes, 0.0f);
    // On flat ground the loop condition fails at once and the zeros from the vector's constructor
    // stay. On rolling ground x runs fastest in the array and z picks the row.
    for (int j = 0; rolling && j < nodes; ++j)
    {
        for (int i = 0; i < nodes; ++i)
            heights[(size_t)i + (size_t)j * nodes] = RollingHeight(i * cell, j * cell);
    }
    return heights;
}

// What every run reports besides its speed: the state the mowers ended in, so that a run in which they
// overturned or stopped (and so cost less to step) is seen for what it is.
struct MowerState
{
    double height = 0;
    double speed = 0;
    double wheelContacts = 0;
    int upright = 0;
};

void ReportState(benchmark::State& state, const MowerState& end)
{
    const double steps = (double)state.iterations();
    // kIsRate divides the simulated seconds by the measured time: 36000 steps are 200 s, and if
    // they took 4 s the counter reads 50.
    state.counters[kRateCounter] = benchmark::Counter(steps * kStep, benchmark::Counter::kIsRate);
    state.counters["chassis_y"] = end.height / kMowers;
    state.counters["speed"] = end.speed / kMowers;
    state.counters["wheel_contacts"] = end.wheelContacts / (kMowers * kMowerWheelCount);
    // The negated comparison makes a NaN speed count as stopped, which a plain "less than" would
    // miss. The error set below also makes RateReporter leave the run out of its summary.
    const int stopped = !(end.speed / kMowers > kMinEndSpeed);
    if (end.upright < kMowers || !std::isfinite(end.height) || stopped)
        state.SkipWithError("the mowers overturned or stopped: the figures are not comparable");
}

// The group holds the chassis and the wheels, so that one Place call moves them together; the
// joints are not added to it. The scene's destructor deletes the objects and joints.
struct LayerMower
{
    PhysGroup group;
    PhysObject* chassis = nullptr;
    PhysObject* wheels[kMowerWheelCount] = {};
    PhysJoint* joints[kMowerWheelCount] = {};
};

class LayerScene
{
  public:
    enum Ground
    {
        FLAT_FIELD,
        ROLLING_FIELD,
        PLANE,
    };

    explicit LayerScene(Ground ground)
    {
        mWorld = PhysWorld::Acquire();
        mWorld->SetGravity(0, kPhysGravityY, 0);
        MakeGround(ground);
        Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        for (int m = 0; m < kMowers; ++m)
        {
            // MakeMower leaves the mower around the origin, where the spec's wheel positions serve
            // directly as body positions and hinge anchors. Place then moves the finished mower to
            // its spot.
            MakeMower(&mMowers[m]);
            Vec3 place = MowerPlace(m);
            if (ground == ROLLING_FIELD)
                place.y += RollingHeight(place.x, place.z);
            mMowers[m].group.Place(&identity, &place);
        }
    }

    ~LayerScene()
    {
        for (LayerMower& m : mMowers)
        {
            // The group lets go of its members before they are deleted. Each joint is deleted
            // before the wheel it connects, and the chassis only after all four of its joints; the
            // ground follows, and the world that created them is released last.
            m.group.UnlinkAll();
            for (int w = 0; w < kMowerWheelCount; ++w)
            {
                delete m.joints[w];
                delete m.wheels[w];
            }
            delete m.chassis;
        }
        delete mGround;
        PhysWorld::Release();
    }

    LayerScene(const LayerScene&) = delete;
    LayerScene& operator=(const LayerScene&) = delete;

    // The world manager's order: contacts, the mowers' fixed-step forces, the step.
    void Step()
    {
        mWorld->Collide();
        for (LayerMower& m : mMowers)
            Drive(&m);
        mWorld->Step(kStep);
    }

    // Returns sums over the mowers, which ReportState turns into means. It collides first to have
    // a current set of contacts to count, then steps to complete the pair. That step applies no
    // drive torque, and it moves the scene on, so call this only after the timing is over.
    MowerState State()
    {
        MowerState out;
        mWorld->Collide();
        for (LayerMower& m : mMowers)
        {
            Vec3 pos, up;
            m.chassis->GetPosition(&pos);
            m.chassis->GetAxisY(&up);
            out.height += pos.y;
            out.speed += m.chassis->GetSpeed();
            // up.y is the cosine of the tilt, so 0.5 accepts a chassis leaning by less than 60
            // degrees.
            out.upright += up.y > 0.5f;
            // A wheel's joints are its hinge and this step's contacts.
            for (PhysObject* wheel : m.wheels)
                out.wheelContacts += dBodyGetNumJoints(wheel->mBody) - 1;
        }
        mWorld->Step(kStep);
        return out;
    }

  private:
    void MakeGround(Ground ground)
    {
        mGround = mWorld->CreateObject(kPhysStatic);
        mGround->mName = "Terrain";
        mGround->mMu = kTerrainMu;
        mGround->mCategoryBits = PHYS_CAT_TERRAIN;
        mGround->mCollideBits = PHYS_CAT_ALL;
        if (ground == PLANE)
        {
            mGround->AddPlane(0, 1, 0, 0);
            return;
        }
        // AddTerrainGeom is handed a pointer into this vector. As a member that is not changed
        // afterwards, it stays valid until the destructor body has deleted mGround.
        mHeights = TerrainHeights(ground == ROLLING_FIELD);
        mGround->AddTerrainGeom(mHeights.data(), kTerrainCells + 1, 1.0f, kTerrainSide, kTerrainCells);
    }

    // As the mower entity builds itself: bodies at their rest positions, the group placed afterwards.
    void MakeMower(LayerMower* m)
    {
        const MowerSpec* spec = Spec();
        m->chassis = mWorld->CreateObject(kPhysDynamic);
        m->chassis->mName = "Chassis";
        m->chassis->SetBoxMassV(spec->mChassisMass, &spec->mChassisBox);
        m->chassis->mCategoryBits = PHYS_CAT_CHASSIS;
        // The chassis masks out wheels, and the wheels' own mask holds only terrain, so neither
        // side of a chassis and wheel pair accepts the other.
        m->chassis->mCollideBits = ~(uint32_t)PHYS_CAT_WHEEL;
        m->chassis->mMu = kChassisMu;
        m->chassis->AddBox(&spec->mChassisBox);
        m->chassis->SetPositionXYZ(0, 0, 0);
        m->group.Add(m->chassis);
        for (int w = 0; w < kMowerWheelCount; ++w)
            MakeWheel(m, w, &spec->mWheels[w]);
    }

    void MakeWheel(LayerMower* m, int w, const MowerWheelSpec* ws)
    {
        PhysObject* wheel = mWorld->CreateObject(kPhysDynamic);
        wheel->mName = "Wheel";
        wheel->SetSphereMass(ws->mMass, ws->mRadius);
        wheel->mCategoryBits = PHYS_CAT_WHEEL;
        wheel->mCollideBits = PHYS_CAT_TERRAIN;
        wheel->AddSphere(ws->mRadius);
        wheel->SetPosition(&ws->mPos);
        wheel->mMu = ws->mMu1;
        wheel->mMu2 = ws->mMu2;
        // Only the driven rear wheels use this mode. It needs a current rotation axis, which Drive
        // sets before each step.
        if (IsRearWheel(w))
            wheel->SetFiniteRotationMode(true);
        m->group.Add(wheel);
        m->wheels[w] = wheel;

        PhysJoint* joint = mWorld->CreateHinge2Joint();
        joint->Attach(m->chassis, wheel);
        joint->SetHinge2Anchor(&ws->mPos);
        // Axis 1 is the vertical one for steering and suspension, axis 2 the axle. Both are given
        // for the rest pose, before the group is placed.
        joint->SetHinge2Axis1(0, 1, 0);
        joint->SetHinge2Axis2(1, 0, 0);
        joint->SetHinge2Param(PHYS_PARAM_SUSPENSION_ERP, ws->mSuspErp);
        joint->SetHinge2Param(PHYS_PARAM_SUSPENSION_CFM, ws->mSuspCfm);
        // Equal stops of 0 lock the rear wheels straight ahead, while the front ones are held
        // between 0.3 and 0.31, which keeps the mowers circling.
        const float lo = IsRearWheel(w) ? 0.0f : kSteerAngle;
        const float hi = IsRearWheel(w) ? 0.0f : kSteerAngle + kSteerBand;
        joint->SetHinge2Param(PHYS_PARAM_LO_STOP, lo);
        joint->SetHinge2Param(PHYS_PARAM_HI_STOP, hi);
        joint->SetHinge2Param(PHYS_PARAM_FUDGE_FACTOR, kFudgeFactor);
        m->joints[w] = joint;
    }

    // Forward is the chassis's local z, so that part of the velocity sets the torque. Each rear
    // wheel gets the full torque about its own x axis, the axle. The rotation axis is the
    // chassis's x axis in world space, which fits these wheels because they do not steer.
    void Drive(LayerMower* m)
    {
        Vec3 local, axis;
        m->chassis->GetLocalLinearVel(&local);
        const float torque = DriveTorque(local.z);
        m->chassis->GetAxisX(&axis);
        for (int w = 0; w < kMowerWheelCount; ++w)
        {
            if (!IsRearWheel(w))
                continue;
            m->wheels[w]->AddRelTorque(torque, 0, 0);
            m->wheels[w]->SetFiniteRotationAxis(axis.x, axis.y, axis.z);
        }
    }

    PhysWorld* mWorld = nullptr;
    PhysObject* mGround = nullptr;
    std::vector<float> mHeights;
    LayerMower mMowers[kMowers];
};

// What one shape is to the plain collision callback.
struct OdeShape
{
    // -1 for the ground.
    int mower;
    dReal mu;
    // A value above kPhysMu2Threshold makes Near choose directional friction; the ground and the
    // chassis are given 0.
    dReal mu2;
};

// The wheels' shapes sit at their wheel index and the chassis's at the last one, kMowerWheelCount.
// The geoms keep pointers into this array, so a mower must not move in memory once built; the
// fixed array in a scene that cannot be copied ensures that.
struct OdeMower
{
    dBodyID chassis = nullptr;
    dBodyID wheels[kMowerWheelCount] = {};
    OdeShape shapes[kMowerWheelCount + 1] = {};
};

// The same mowers written straight against ODE, as a program without the layer would.
class OdeScene
{
  public:
    OdeScene()
    {
        // ODE must be initialised, and its data for this thread allocated, before anything can be
        // created or collided.
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
        mWorld = dWorldCreate();
        dWorldSetGravity(mWorld, 0, kPhysGravityY, 0);
        dWorldSetCFM(mWorld, kPhysWorldCfm);
        // ODE stops simulating bodies that have come to rest, which makes a halted mower cheap to
        // step. The speed check in ReportState catches a run that got its rate that way.
        dWorldSetAutoDisableFlag(mWorld, 1);
        dWorldSetAutoDisableLinearThreshold(mWorld, kPhysAutoDisableLinear);
        dWorldSetAutoDisableAngularThreshold(mWorld, kPhysAutoDisableAngular);
        dWorldSetAutoDisableSteps(mWorld, kPhysAutoDisableSteps);
        dWorldSetAutoDisableTime(mWorld, kPhysAutoDisableTime);
        dWorldSetAutoDisableAverageSamplesCount(mWorld, kPhysAutoDisableSamples);
        dVector3 centre = {kPhysSpaceCentre[0], kPhysSpaceCentre[1], kPhysSpaceCentre[2], 0};
        dVector3 extents = {kPhysSpaceExtents[0], kPhysSpaceExtents[1], kPhysSpaceExtents[2], 0};
        mSpace = dQuadTreeSpaceCreate(nullptr, centre, extents, kPhysSpaceDepth);
        mContacts = dJointGroupCreate(0);
        dGeomID ground = dCreatePlane(mSpace, 0, 1, 0, 0);
        mGroundShape = {-1, kTerrainMu, 0};
        dGeomSetData(ground, &mGroundShape);
        // The collide bits are left at ODE's default of all bits set, which lets the ground accept
        // every category.
        dGeomSetCategoryBits(ground, PHYS_CAT_TERRAIN);
        for (int m = 0; m < kMowers; ++m)
            MakeMower(m);
    }

    ~OdeScene()
    {
        // The contact joints live in their group and go first. Destroying the space then frees its
        // geoms, and destroying the world frees the bodies and hinges, so nothing is deleted one
        // by one.
        dJointGroupDestroy(mContacts);
        dSpaceDestroy(mSpace);
        dWorldDestroy(mWorld);
        dCloseODE();
    }

    OdeScene(const OdeScene&) = delete;
    OdeScene& operator=(const OdeScene&) = delete;

    // The torques must be added again for each step, because ODE clears the accumulated forces
    // when it steps. Emptying the group afterwards matters as much: contacts left in it would
    // still act in the next step and pile up.
    void Step()
    {
        dSpaceCollide(mSpace, this, Near);
        for (OdeMower& m : mMowers)
            Drive(&m);
        dWorldQuickStep(mWorld, kStep);
        dJointGroupEmpty(mContacts);
    }

    MowerState State()
    {
        MowerState out;
        dSpaceCollide(mSpace, this, Near);
        for (OdeMower& m : mMowers)
        {
            const dReal* pos = dBodyGetPosition(m.chassis);
            const dReal* v = dBodyGetLinearVel(m.chassis);
            out.height += pos[1];
            out.speed += std::sqrt(dCalcVectorDot3(v, v));
            // Element 5 of ODE's 3 by 4 row-major matrix is the world y part of the body's y axis,
            // the same measure of tilt as in LayerScene.
            out.upright += dBodyGetRotation(m.chassis)[5] > 0.5;
            for (dBodyID wheel : m.wheels)
                out.wheelContacts += dBodyGetNumJoints(wheel) - 1;
        }
        dWorldQuickStep(mWorld, kStep);
        dJointGroupEmpty(mContacts);
        return out;
    }

  private:
    void MakeMower(int index)
    {
        const MowerSpec* spec = Spec();
        const Vec3 place = MowerPlace(index);
        OdeMower* m = &mMowers[index];
        m->chassis = dBodyCreate(mWorld);
        dMass mass;
        dMassSetBoxTotal(&mass, spec->mChassisMass, spec->mChassisBox.x, spec->mChassisBox.y,
                         spec->mChassisBox.z);
        dBodySetMass(m->chassis, &mass);
        dBodySetPosition(m->chassis, place.x, place.y, place.z);
        dGeomID box = dCreateBox(mSpace, spec->mChassisBox.x, spec->mChassisBox.y, spec->mChassisBox.z);
        // Once attached, the geom follows its body, so it needs no position of its own.
        dGeomSetBody(box, m->chassis);
        m->shapes[kMowerWheelCount] = {index, kChassisMu, 0};
        dGeomSetData(box, &m->shapes[kMowerWheelCount]);
        dGeomSetCategoryBits(box, PHYS_CAT_CHASSIS);
        dGeomSetCollideBits(box, ~(uint32_t)PHYS_CAT_WHEEL);
        for (int w = 0; w < kMowerWheelCount; ++w)
            MakeWheel(m, index, w, &spec->mWheels[w], place);
    }

    void MakeWheel(OdeMower* m, int index, int w, const MowerWheelSpec* ws, const Vec3& place)
    {
        // There is no group to move here, so the mower's place is added to each wheel position,
        // and the hinge anchor uses the same sum.
        const dReal x = place.x + ws->mPos.x, y = place.y + ws->mPos.y, z = place.z + ws->mPos.z;
        dBodyID wheel = dBodyCreate(mWorld);
        dMass mass;
        dMassSetSphereTotal(&mass, ws->mMass, ws->mRadius);
        dBodySetMass(wheel, &mass);
        dBodySetPosition(wheel, x, y, z);
        if (IsRearWheel(w))
            dBodySetFiniteRotationMode(wheel, 1);
        dGeomID sphere = dCreateSphere(mSpace, ws->mRadius);
        dGeomSetBody(sphere, wheel);
        m->shapes[w] = {index, ws->mMu1, ws->mMu2};
        dGeomSetData(sphere, &m->shapes[w]);
        dGeomSetCategoryBits(sphere, PHYS_CAT_WHEEL);
        dGeomSetCollideBits(sphere, PHYS_CAT_TERRAIN);
        m->wheels[w] = wheel;

        dJointID joint = dJointCreateHinge2(mWorld, nullptr);
        dJointAttach(joint, m->chassis, wheel);
        dJointSetHinge2Anchor(joint, x, y, z);
        const dReal axis1[3] = {0, 1, 0};
        const dReal axis2[3] = {1, 0, 0};
        dJointSetHinge2Axes(joint, axis1, axis2);
        dJointSetHinge2Param(joint, dParamSuspensionERP, ws->mSuspErp);
        dJointSetHinge2Param(joint, dParamSuspensionCFM, ws->mSuspCfm);
        const dReal lo = IsRearWheel(w) ? 0.0 : kSteerAngle;
        const dReal hi = IsRearWheel(w) ? 0.0 : kSteerAngle + kSteerBand;
        dJointSetHinge2Param(joint, dParamLoStop, lo);
        dJointSetHinge2Param(joint, dParamHiStop, hi);
        dJointSetHinge2Param(joint, dParamFudgeFactor, kFudgeFactor);
    }

    void Drive(OdeMower* m)
    {
        const dReal* v = dBodyGetLinearVel(m->chassis);
        dVector3 local;
        dBodyVectorFromWorld(m->chassis, v[0], v[1], v[2], local);
        const dReal torque = DriveTorque((float)local[2]);
        // Elements 0, 4 and 8 are the matrix's first column, the chassis's x axis in world space.
        const dReal* r = dBodyGetRotation(m->chassis);
        for (int w = 0; w < kMowerWheelCount; ++w)
        {
            if (!IsRearWheel(w))
                continue;
            dBodyAddRelTorque(m->wheels[w], torque, 0, 0);
            dBodySetFiniteRotationAxis(m->wheels[w], r[0], r[4], r[8]);
        }
    }

    // The layer's contacts: directional friction along the wheel's axle for wheels, bouncing ones for the
    // rest.
    static void Near(void* data, dGeomID o1, dGeomID o2)
    {
        OdeScene* scene = static_cast<OdeScene*>(data);
        const OdeShape* a = static_cast<const OdeShape*>(dGeomGetData(o1));
        const OdeShape* b = static_cast<const OdeShape*>(dGeomGetData(o2));
        // Parts of one mower do not collide with each other. The ground's -1 is excluded from the
        // test, so it cannot pass for a shared mower.
        if (a->mower >= 0 && a->mower == b->mower)
            return;
        // Each shape must accept the other's category. ODE's own filter in the space lets a pair
        // through when only one side does.
        if (!(dGeomGetCategoryBits(o1) & dGeomGetCollideBits(o2)) ||
            !(dGeomGetCategoryBits(o2) & dGeomGetCollideBits(o1)))
            return;
        dContact contacts[kPhysMaxContacts] = {};
        // dCollide writes only the geom part of each contact, so it gets the size of the whole
        // dContact as the stride from one to the next.
        int n = dCollide(o1, o2, kPhysMaxContacts, &contacts[0].geom, sizeof(dContact));
        dBodyID b1 = dGeomGetBody(o1), b2 = dGeomGetBody(o2);
        // Picks the shape whose mu2 passes the threshold, whichever order ODE passed the pair in,
        // and then the body that belongs to it. With no such shape grip is null and axle is not
        // used.
        const OdeShape* grip = a->mu2 > kPhysMu2Threshold ? a : b->mu2 > kPhysMu2Threshold ? b : nullptr;
        dBodyID axle = grip == a ? b1 : b2;
        for (int i = 0; i < n; ++i)
        {
            dContact* c = &contacts[i];
            c->surface.soft_erp = kPhysSoftErp;
            c->surface.soft_cfm = kPhysSoftCfm;
            if (grip && axle)
                Grip(c, grip, dBodyGetRotation(axle));
            else
                Bounce(c, std::max(a->mu, b->mu));
            // The plane has no body, so one of the two may be null, which ODE treats as the static
            // world. Creating the joint in mContacts is what lets Step clear it.
            dJointAttach(dJointCreateContact(scene->mWorld, scene->mContacts, c), b1, b2);
        }
    }

    static void Grip(dContact* c, const OdeShape* wheel, const dReal* r)
    {
        // With dContactApprox1 the friction limit grows with the normal force; without it mu would
        // be a fixed maximum force.
        c->surface.mode = dContactMu2 | dContactFDir1 | dContactSoftERP | dContactSoftCFM | dContactApprox1;
        c->surface.mu = wheel->mu;
        c->surface.mu2 = wheel->mu2;
        const dReal axis[3] = {r[0], r[4], r[8]};
        // The normal crossed with the axle gives the rolling direction: up (0, 1, 0) and axle (1,
        // 0, 0) give (0, 0, -1). So mu acts along the roll and mu2 sideways, along the axle.
        dCalcVectorCross3(c->fdir1, c->geom.normal, axis);
        // If the axle is parallel to the normal, the cross product is zero and gives no direction.
        // Any tangent of the surface then serves.
        if (!dSafeNormalize3(c->fdir1))
        {
            dVector3 unused;
            dPlaneSpace(c->geom.normal, c->fdir1, unused);
        }
    }

    // Without a second coefficient, mu holds in both tangent directions. The caller passes the
    // larger of the two: a chassis on the ground gets 0.3, two chassis touching get 0.2.
    static void Bounce(dContact* c, dReal mu)
    {
        c->surface.mode = dContactBounce | dContactSoftERP | dContactSoftCFM | dContactApprox1;
        c->surface.mu = mu;
        c->surface.bounce = kPhysBounce;
        c->surface.bounce_vel = kPhysBounceVel;
    }

    dWorldID mWorld = nullptr;
    dSpaceID mSpace = nullptr;
    dJointGroupID mContacts = nullptr;
    OdeShape mGroundShape = {};
    OdeMower mMowers[kMowers];
};

// The 180 settling steps, one simulated second, run before the loop and State after it, so neither
// is timed. The library may call a benchmark function several times to find its iteration count,
// and each call settles a new scene.
template <class Scene> void Run(benchmark::State& state, Scene* scene)
{
    for (int i = 0; i < kSettleSteps; ++i)
        scene->Step();
    for (auto _ : state)
        scene->Step();
    ReportState(state, scene->State());
}

void LayerOn(benchmark::State& state, LayerScene::Ground ground)
{
    LayerScene scene(ground);
    Run(state, &scene);
}

void LayerHeightField(benchmark::State& state)
{
    LayerOn(state, LayerScene::FLAT_FIELD);
}

void LayerRollingField(benchmark::State& state)
{
    LayerOn(state, LayerScene::ROLLING_FIELD);
}

void LayerPlane(benchmark::State& state)
{
    LayerOn(state, LayerScene::PLANE);
}

void PlainOdePlane(benchmark::State& state)
{
    OdeScene scene;
    Run(state, &scene);
}

// The median real-time factor of each benchmark's repetitions and how much they spread (the machine is
// shared, so one run alone says little).
class RateReporter : public benchmark::ConsoleReporter
{
  public:
    struct Rate
    {
        double median = 0;
        // Standard deviation divided by the mean, as a fraction: 0.05 is printed as 5%.
        double cv = 0;
        int64_t repetitions = 0;
    };
    std::map<std::string, Rate> rates;

    RateReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            auto found = run.counters.find(kRateCounter);
            if (run.error_occurred || found == run.counters.end())
                continue;
            // Keyed by the registered name alone, without the suffixes the library adds for its
            // options, so main can look the rates up by its constants.
            Rate& rate = rates[run.run_name.function_name];
            // With a single repetition there are no aggregates, so the run itself stands in for
            // the median.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
            {
                rate.median = found->second.value;
                rate.repetitions = run.run_type == Run::RT_Iteration ? 1 : run.repetitions;
            }
            else if (run.aggregate_name == "cv")
                rate.cv = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void Register(const char* name, void (*fn)(benchmark::State&))
{
    // Rates are taken against wall-clock time; by default the library would use processor time.
    benchmark::RegisterBenchmark(name, fn)->UseRealTime();
}
} // namespace

int main(int argc, char** argv)
{
    // Interleaved repetitions share out whatever else the machine is doing. Flags given on the command line
    // come later and override these.
    char repetitions[] = "--benchmark_repetitions=7";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Copies argv with its closing null pointer and puts the defaults right after the program
    // name. With no flags given, that makes four arguments and the null, and count leaves the null
    // out.
    std::vector<char*> args(argv, argv + argc + 1);
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    int count = argc + 3;
    benchmark::Initialize(&count, args.data());
    Register(kLayerHeightField, LayerHeightField);
    Register(kPlainPlane, PlainOdePlane);
    Register(kLayerPlane, LayerPlane);
    Register("Layer/rolling_height_field", LayerRollingField);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, rate] : reporter.rates)
    {
        if (rate.repetitions > 1)
            printf("%-28s %6.1fx real time (median of %lld runs, spread %.0f%%)\n", name.c_str(), rate.median,
                   (long long)rate.repetitions, rate.cv * 100);
        else
            printf("%-28s %6.1fx real time (one run)\n", name.c_str(), rate.median);
    }
    // Looking up a benchmark that was filtered out or failed adds an empty entry with median 0,
    // and the checks below then skip the ratio. This has to follow the loop above, which would
    // print such entries.
    double layer = reporter.rates[kLayerHeightField].median, plain = reporter.rates[kPlainPlane].median;
    if (layer > 0 && plain > 0)
        printf("layer on the height field / plain ODE on a plane: %.2f (aim: 0.6 or more)\n", layer / plain);
    double layerPlane = reporter.rates[kLayerPlane].median;
    if (layer > 0 && layerPlane > 0)
        printf("the same mowers on the height field / on a plane: %.2f (aim: 0.9 or more)\n",
               layer / layerPlane);
    benchmark::Shutdown();
    return 0;
}
