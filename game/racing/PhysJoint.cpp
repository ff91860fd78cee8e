/*
 * Wraps an ODE joint and keeps it on its world's list from construction until Destroy. Callers
 * attach the bodies first and then set anchors and axes, because ODE stores those relative to the
 * attached bodies. Hinge-2 axes pass through a small waiting store, and parameter numbers through
 * a table.
 */
#include "PhysJoint.h"

#include "PhysConstants.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlLog.h"

namespace
{
// Indexed by the caller's number within a group.
const int kOdeParams[] = {
    dParamLoStop, dParamHiStop,  dParamVel,     dParamFMax,          dParamFudgeFactor,   dParamBounce,
    dParamCFM,    dParamStopERP, dParamStopCFM, dParamSuspensionERP, dParamSuspensionCFM,
};
constexpr int kParamCount = (int)(sizeof kOdeParams / sizeof kOdeParams[0]);

dBodyID BodyOf(PhysObject* object)
{
    return object ? object->mBody : nullptr;
}
} // namespace

int PhysMapJointParam(int param)
{
    // The number splits into axis group and table index: 0x103 gives group 0x100 and index 3, so
    // dParamGroup2 + dParamFMax.
    int group = param & ~0xFF;
    int index = param & 0xFF;
    if ((group != 0 && group != kPhysParamGroup2) || param < 0 || index >= kParamCount)
        return -1;
    return (group ? dParamGroup2 : 0) + kOdeParams[index];
}

PhysJoint::PhysJoint(PhysWorld* world, dJointID joint) : mJoint(joint), mWorld(world)
{
    if (mWorld)
        mWorld->TrackJoint(this);
}

PhysJoint::~PhysJoint()
{
    Destroy();
}

// Clearing both pointers makes a second call harmless, which the destructor relies on after an
// explicit Destroy.
void PhysJoint::Destroy()
{
    if (mJoint)
        dJointDestroy(mJoint);
    mJoint = nullptr;
    if (mWorld)
        mWorld->UntrackJoint(this);
    mWorld = nullptr;
}

void PhysJoint::Attach(PhysObject* a, PhysObject* b)
{
    mA = a;
    mB = b;
    if (mJoint)
        dJointAttach(mJoint, BodyOf(a), BodyOf(b));
}

void PhysJoint::SetFixed()
{
    // ODE records the pose the bodies have now, so they must be attached and in place before this
    // call.
    if (mJoint)
        dJointSetFixed(mJoint);
}

void PhysJoint::SetBallAnchor(float x, float y, float z)
{
    if (mJoint)
        dJointSetBallAnchor(mJoint, x, y, z);
}

void PhysJoint::SetHinge2Anchor(const Vec3* pos)
{
    SetHinge2Anchor(pos->x, pos->y, pos->z);
}

void PhysJoint::SetHinge2Anchor(float x, float y, float z)
{
    if (mJoint)
        dJointSetHinge2Anchor(mJoint, x, y, z);
}

void PhysJoint::SetHinge2Axis1(float x, float y, float z)
{
    SetHinge2Axis(0, x, y, z);
}

void PhysJoint::SetHinge2Axis2(float x, float y, float z)
{
    SetHinge2Axis(1, x, y, z);
}

void PhysJoint::SetHinge2Axis(int which, float x, float y, float z)
{
    if (!mJoint)
        return;
    if (!dJointGetBody(mJoint, 0) || !dJointGetBody(mJoint, 1))
    {
        SlLog(SL_LOG_GENERAL, "PhysJoint: hinge-2 axis %d before two bodies are attached\n", which + 1);
        return;
    }
    dVector3 axis = {x, y, z, 0};
    if (!dSafeNormalize3(axis))
    {
        SlLog(SL_LOG_GENERAL, "PhysJoint: zero hinge-2 axis %d refused\n", which + 1);
        return;
    }
    // The axis is stored before the parallel test, so an early return below leaves it waiting for
    // the next axis call.
    dCopyVector4(mAxes[which], axis);
    mAxisWaiting[which] = 1;
    dVector3 axes[2];
    for (int k = 0; k < 2; ++k)
    {
        // The pair to test is the one the joint would end up with: a waiting axis where there is
        // one, otherwise the joint's present axis.
        if (mAxisWaiting[k])
            dCopyVector4(axes[k], mAxes[k]);
        else if (k == 0)
            dJointGetHinge2Axis1(mJoint, axes[k]);
        else
            dJointGetHinge2Axis2(mJoint, axes[k]);
    }
    dVector3 cross;
    dCalcVectorCross3(cross, axes[0], axes[1]);
    // If axis 1 lies along x and axis 2 is set along x too, the cross product is 0 and axis 2
    // waits. Setting axis 1 to (0, 1, 0) then gives length 1, and both go over in one call. The
    // limit of 1e-6 is a sine of 0.001, about 0.06 degrees.
    if (dCalcVectorDot3(cross, cross) < kPhysMinAxisCross)
        return;
    // NULL leaves that axis as it is in the joint.
    dJointSetHinge2Axes(mJoint, mAxisWaiting[0] ? axes[0] : nullptr, mAxisWaiting[1] ? axes[1] : nullptr);
    mAxisWaiting[0] = mAxisWaiting[1] = 0;
}

int PhysJoint::SetHinge2Param(int param, float value)
{
    int odeParam = PhysMapJointParam(param);
    if (odeParam < 0)
    {
        SlLog(SL_LOG_GENERAL, "PhysJoint: no hinge-2 parameter %d\n", param);
        return -1;
    }
    // A valid number returns 0 even when the joint is already destroyed and nothing is set.
    if (mJoint)
        dJointSetHinge2Param(mJoint, odeParam, value);
    return 0;
}

float PhysJoint::GetHinge2Param(int param)
{
    int odeParam = PhysMapJointParam(param);
    if (odeParam < 0 || !mJoint)
        return 0.0f;
    return (float)dJointGetHinge2Param(mJoint, odeParam);
}

float PhysJoint::GetHinge2Angle2Rate()
{
    return mJoint ? (float)dJointGetHinge2Angle2Rate(mJoint) : 0.0f;
}

float PhysJoint::GetHinge2Angle1()
{
    return mJoint ? (float)dJointGetHinge2Angle1(mJoint) : 0.0f;
}

float PhysJoint::GetHinge2Angle1Rate()
{
    return mJoint ? (float)dJointGetHinge2Angle1Rate(mJoint) : 0.0f;
}
