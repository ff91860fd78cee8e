// The collision pass's pair callback and the contact builders: which kind of contact joint each touching
// pair gets, and what the pair leaves on its objects.
#pragma once

#include <ode/ode.h>

class PhysObject;
class PhysWorld;

// dSpaceCollide's callback; data is the PhysWorld.
void PhysNearCallback(void* data, dGeomID o1, dGeomID o2);

// Each makes n contact joints in the world's contact group, attached to b1 and b2.
// Directional friction from the body-owning object of the pair alone (the wheel's against the terrain).
void PhysAddFrictionContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* p, PhysObject* q, int n,
                             dContact* contacts);
// Bouncing contacts with the larger friction of the two.
void PhysAddBounceContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* p, PhysObject* q, int n,
                           dContact* contacts);
// Soft contacts with a fixed friction.
void PhysAddPlainContacts(PhysWorld* world, dBodyID b1, dBodyID b2, int n, dContact* contacts);
// Force-dependent slip along the x axis of axisFrom.
void PhysAddSlipContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* axisFrom, int n,
                         dContact* contacts);
// Directional friction from q, or from p when q's mMu2 is negative.
void PhysAddPartnerFrictionContacts(PhysWorld* world, dBodyID b1, dBodyID b2, PhysObject* p, PhysObject* q,
                                    int n, dContact* contacts);

// normal x axis as a unit vector; a fallback direction across the normal when the two are parallel.
void PhysFrictionDir(const dReal* normal, const dReal* axis, dVector3 out);
