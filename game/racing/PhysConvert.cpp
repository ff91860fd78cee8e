/*
 * Copies vectors and rotations between the game's types and ODE's, transposing rotations both
 * ways.
 */
#include "PhysConvert.h"

void PhysVecToOde(const Vec3* v, dVector3 out)
{
    out[0] = v->x;
    out[1] = v->y;
    out[2] = v->z;
    out[3] = 0;
}

void PhysVecFromOde(const dReal* v, Vec3* out)
{
    out->x = (float)v[0];
    out->y = (float)v[1];
    out->z = (float)v[2];
}

void PhysMatToOde(const Mat4* m, dMatrix3 out)
{
    for (int i = 0; i < 3; ++i)
    {
        // Game element m[0][1] lands in out[4], ODE's row 1, column 0; PhysMatFromOde reads it
        // back from the same place.
        for (int j = 0; j < 3; ++j)
            out[j * 4 + i] = m->m[i][j];
        out[i * 4 + 3] = 0;
    }
}

void PhysMatFromOde(const dReal* r, Mat4* out)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = (float)r[j * 4 + i];
        out->m[i][3] = 0;
        out->m[3][i] = 0;
    }
    out->m[3][3] = 1;
}
