// Conversions between the game's float vectors and matrices and ODE's double ones.
// ODE turns column vectors with a 3x4 row-major matrix; the game turns row vectors with a Mat4, so an ODE
// rotation is the transpose of the game matrix's upper 3x3.
#pragma once

#include "Mat4.h"
#include "Vec3.h"

#include <ode/ode.h>

void PhysVecToOde(const Vec3* v, dVector3 out);
void PhysVecFromOde(const dReal* v, Vec3* out);
// Game (row i, column j) goes to ODE (row j, column i); ODE's fourth column is zeroed.
void PhysMatToOde(const Mat4* m, dMatrix3 out);
// The rotation as a game matrix with no translation and element (3, 3) = 1.
void PhysMatFromOde(const dReal* r, Mat4* out);
