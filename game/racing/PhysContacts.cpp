/*
 * Turns each candidate pair of the collision pass into ODE contact joints. PhysNearCallback drops
 * the pairs that must not touch, lets ODE find the contact points, marks both objects as touched
 * and picks a builder by their mMu2. Each builder fills in the surface values of every contact,
 * then attaches one joint per point to the world's contact group. Directional friction takes its
 * axis from an object's x axis through PhysFrictionDir.
 */
#include "PhysContacts.h"

#include "PhysConstants.h"
#include "PhysConvert.h"
#include "PhysObject.h"
#include "PhysWorld.h"

#include <cmath>

namespace
{
void AttachContact(PhysWorld* world, dBodyID b1, dBodyID b2, const dContact* contact)
{
    // ODE copies the contact into the joint, so the caller's stack array need not outlive this
    // call.
    dJointID joint = dJointCreateContact(world->mWorld, world->mContactGroup, contact);
    dJointAttach(joint, b1, b2);
}

void AxisX(PhysObject* object, dVector3 out)
{
    Vec3 a;
    object->GetAxisX(&a);
    out[0] = a.x;
    out[1] = a.y;
    out[2] = a.z;
    out[3] = 0;
}

void SetFriction(dContact* c, PhysObject* from, int mode)
{
    dVector3 axis;
    AxisX(from, axis);
    // mu acts along fdir1 and mu2 across it. With the normal (0, 1, 0) and an x axis of (1, 0, 0),
    // fdir1 is (0, 0, -1): mu grips along z and mu2 along x.
    PhysFrictionDir(c->geom.normal, axis, c->fdir1);
    c->surface.mode = mode;
    c->surface.mu = from->mMu;
    c->surface.mu2 = from->mMu2;
}

// An object without a body counts as not enabled, so a pair that passes has at least one body for
// the contact joints to act on.
int EitherEnabled(PhysObject* p, PhysObject* q)
{
    return p->IsEnabled() || q->IsEnabled();
}

// ODE lets a pair through when either shape's category meets the other's collide bits; the game's rule
// (wheels touch the terrain only) needs both.
int BitsMeetBothWays(dGeomID o1, dGeomID o2)
{
    return (dGeomGetCategoryBits(o1) & dGeomGetCollideBits(o2)) &&
           (dGeomGetCategoryBits(o2) & dGeomGetCollideBits(o1));
}
} // namespace

void PhysFrictionDir(const dReal* normal, const dReal* axis, dVector3 out)
{
    // The cross product shrinks towards zero as the axis nears the normal, and dividing by that
    // length would blow up, hence the length test below.
    dCalcVectorCross3(out, normal, axis);
    out[3] = 0;
    dReal length = std::sqrt(dCalcVectorDot3(out, out));
    if (length >= kPhysMinDirLength)
    {
        dScaleVector3(out, 1 / length);
        return;
    }
    dVector3 unused;
    // dPlaneSpace needs a unit normal, so a zero normal is replaced by straight up first.
    dVector3 n = {normal[0], normal[1], normal[2], 0};
    if (!dSafeNormalize3(n))
        dAssignVector3(n, 0, 1, 0);
    dPlaneSpace(n, out, unused);
}

void PhysNearCallback(void* data, dGeomID o1, dGeomID o2)
{
    PhysWorld* world = static_cast<PhysWorld*>(data);
    PhysObject* p = static_cast<PhysObject*>(dGeomGetData(o1));
    PhysObject* q = static_cast<PhysObject*>(dGeomGetData(o2));
    ++world->mCandidates;
    // Shapes with no PhysObject behind them are dropped here, as are two shapes of one object.
    if (!p || !q || p == q || !BitsMeetBothWays(o1, o2))
        return;
    // The NULL test matters: two ungrouped objects both hold NULL and must still collide.
    if (p->mGroup && p->mGroup == q->mGroup)
        return;
    if (!EitherEnabled(p, q))
        return;
    dContact contacts[kPhysMaxContacts] = {};
    ++world->mClsnTests;
    // The stride is sizeof(dContact), so ODE writes each point into the geom member of the next
    // array element.
    int n = dCollide(o1, o2, kPhysMaxContacts, &contacts[0].geom, sizeof(dContact));
    if (n <= 0)
        return;
    dBodyID b1 = p->mBody ? dGeomGetBody(o1) : nullptr;
    dBodyID b2 = q->mBody ? dGeomGetBody(o2) : nullptr;
    // A later pair in the same pass overwrites mPartner, so it names the last object touched.
    p->mTouched = q->mTouched = 1;
    p->mPartner = q;
    q->mPartner = p;
    // One object above the threshold is enough: mMu2 values of 0 and 0.5 give friction contacts, 0
    // and 0 give bouncing ones.
    if (p->mMu2 > kPhysMu2Threshold || q->mMu2 > kPhysMu2Threshold)
    {
        ++world->mFrictionPairs;
        PhysAddFrictionContacts(world, b1, b2, p, q, n, contacts);
        return;
    }
    ++world->mBouncePairs;
    PhysAddBounceContacts(world, b1, b2, p, q, n, contacts);
}

void PhysAddFrictionContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* p, PhysObject* q, int n,
                             dContact* contacts)
{
    // When both objects own a body, p wins, which depends on the order ODE passes the shapes in.
    PhysObject* r = p->mBody ? p : q;
    p->mGripContact = q->mGripContact = 1;
    const int mode = dContactMu2 | dContactFDir1 | dContactSoftERP | dContactSoftCFM | dContactApprox1;
    for (int i = 0; i < n; ++i)
    {
        dContact* c = &contacts[i];
        SetFriction(c, r, mode);
        c->surface.soft_erp = kPhysSoftErp;
        c->surface.soft_cfm = kPhysSoftCfm;
        AttachContact(world, b1, b2, c);
    }
    if (n <= 0)
        return;
    r->mHasContact = 1;
    // Only the first point is kept on the object, however many joints were made.
    PhysVecFromOde(contacts[0].geom.pos, &r->mContactPos);
    PhysVecFromOde(contacts[0].fdir1, &r->mContactDir);
}

void PhysAddBounceContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* p, PhysObject* q, int n,
                           dContact* contacts)
{
    for (int i = 0; i < n; ++i)
    {
        dContact* c = &contacts[i];
        c->surface.mode = dContactBounce | dContactSoftERP | dContactSoftCFM | dContactApprox1;
        // Values of 0.3 and 0.8 give 0.8.
        c->surface.mu = q->mMu > p->mMu ? q->mMu : p->mMu;
        c->surface.bounce = kPhysBounce;
        c->surface.bounce_vel = kPhysBounceVel;
        c->surface.soft_erp = kPhysSoftErp;
        c->surface.soft_cfm = kPhysSoftCfm;
        AttachContact(world, b1, b2, c);
    }
}

void PhysAddPlainContacts(PhysWorld* world, dBodyID b1, dBodyID b2, int n, dContact* contacts)
{
    for (int i = 0; i < n; ++i)
    {
        dContact* c = &contacts[i];
        c->surface.mode = dContactSoftCFM;
        c->surface.mu = kPhysPlainMu;
        c->surface.soft_erp = kPhysSoftErp;
        c->surface.soft_cfm = kPhysSoftCfm;
        AttachContact(world, b1, b2, c);
    }
}

void PhysAddSlipContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* axisFrom, int n,
                         dContact* contacts)
{
    dVector3 axis;
    // The axis is the same for all points, but the direction is worked out per point because the
    // normals can differ.
    AxisX(axisFrom, axis);
    for (int i = 0; i < n; ++i)
    {
        dContact* c = &contacts[i];
        PhysFrictionDir(c->geom.normal, axis, c->fdir1);
        c->surface.mode = dContactFDir1 | dContactSlip1 | dContactSlip2;
        c->surface.mu = kPhysPlainMu;
        c->surface.slip1 = kPhysSlip1;
        c->surface.slip2 = kPhysSlip2;
        AttachContact(world, b1, b2, c);
    }
}

void PhysAddPartnerFrictionContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* p, PhysObject* q,
                                    int n, dContact* contacts)
{
    PhysObject* from = q->mMu2 < 0 ? p : q;
    for (int i = 0; i < n; ++i)
    {
        dContact* c = &contacts[i];
        SetFriction(c, from, dContactMu2 | dContactFDir1 | dContactSoftCFM);
        c->surface.soft_cfm = kPhysSoftCfm;
        AttachContact(world, b1, b2, c);
    }
}
