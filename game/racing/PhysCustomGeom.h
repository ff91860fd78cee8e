// A user shape class that holds one integer and never touches anything: its box spans every track and
// its colliders find no contacts.
#pragma once

#include <ode/ode.h>

// Registers the class with ODE (every new world does): the class number.
int PhysRegisterCustomGeomClass();
// The world's last release, when ODE closes and drops the class.
void PhysForgetCustomGeomClass();
int PhysCustomGeomClass();
// A shape of the class holding value, added to space; NULL before the class is registered.
dGeomID PhysCreateCustomGeom(dSpaceID space, int value);
int PhysCustomGeomValue(dGeomID geom);
