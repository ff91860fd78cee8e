// The mower's bodies, built from its spec: the chassis box, the rider box on a fixed joint (when the spec
// has a rider) and four sphere wheels on hinge-2 joints, at the places the spec gives them. The mower and
// the drive-train tests build them here; the caller owns them and moves them onto the grid.
#pragma once

#include "MowerSpec.h"

class PhysGroup;
class PhysJoint;
class PhysObject;

constexpr float kMowerChassisMu = 0.2f;
constexpr float kMowerWheelFudge = 0.1f;

struct MowerBodies
{
    PhysObject* chassis = nullptr;
    PhysObject* rider = nullptr;
    PhysJoint* riderJoint = nullptr;
    PhysObject* wheels[kMowerWheelCount] = {};
    PhysJoint* wheelJoints[kMowerWheelCount] = {};
};

// Every body joins group. 0, or -1 without a physics world (nothing is made then). A wheel or joint the
// world cannot make stays NULL.
int MowerBodiesCreate(const MowerSpec& spec, PhysGroup* group, MowerBodies* out);
