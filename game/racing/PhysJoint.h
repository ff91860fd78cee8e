// A joint between two physics objects; a NULL object stands for the static environment.
#pragma once

#include "Vec3.h"

#include <ode/ode.h>

class PhysObject;
class PhysWorld;

// The hinge-2 parameter numbers callers pass (the older ODE numbering); SetHinge2Param maps them to the
// parameters of the ODE at hand. kPhysParamGroup2 added selects the second axis.
enum PhysJointParam
{
    PHYS_PARAM_LO_STOP = 0,
    PHYS_PARAM_HI_STOP = 1,
    PHYS_PARAM_VEL = 2,
    PHYS_PARAM_FMAX = 3,
    PHYS_PARAM_FUDGE_FACTOR = 4,
    PHYS_PARAM_BOUNCE = 5,
    PHYS_PARAM_CFM = 6,
    PHYS_PARAM_STOP_ERP = 7,
    PHYS_PARAM_STOP_CFM = 8,
    PHYS_PARAM_SUSPENSION_ERP = 9,
    PHYS_PARAM_SUSPENSION_CFM = 10,
};
constexpr int kPhysParamGroup2 = 0x100;

class PhysJoint
{
  public:
    PhysJoint(PhysWorld* world, dJointID joint);
    ~PhysJoint();
    PhysJoint(const PhysJoint&) = delete;
    PhysJoint& operator=(const PhysJoint&) = delete;

    // NULL objects, or objects without a body, attach to the environment.
    void Attach(PhysObject* a, PhysObject* b);
    // Destroys the ODE joint; later calls do nothing.
    void Destroy();
    // Keeps the current relative pose.
    void SetFixed();
    void SetBallAnchor(float x, float y, float z);
    void SetHinge2Anchor(const Vec3* pos);
    void SetHinge2Anchor(float x, float y, float z);
    // ODE needs the two axes apart at every moment: an axis along the other one waits until the other
    // moves. A zero axis, or one set before both bodies are attached, is refused (logged).
    void SetHinge2Axis1(float x, float y, float z);
    void SetHinge2Axis2(float x, float y, float z);
    // 0, or -1 (logged) for a parameter number outside the table.
    int SetHinge2Param(int param, float value);
    // 0 for a parameter number outside the table.
    float GetHinge2Param(int param);
    // The wheel's spin rate.
    float GetHinge2Angle2Rate();
    float GetHinge2Angle1();
    float GetHinge2Angle1Rate();

    dJointID mJoint = nullptr;
    PhysObject* mA = nullptr;
    PhysObject* mB = nullptr;

    PhysJoint* mLivePrev = nullptr;
    PhysJoint* mLiveNext = nullptr;

  private:
    void SetHinge2Axis(int which, float x, float y, float z);

    PhysWorld* mWorld = nullptr;
    dVector3 mAxes[2] = {};
    int mAxisWaiting[2] = {};
};

// The ODE parameter for a caller's number, or -1.
int PhysMapJointParam(int param);
