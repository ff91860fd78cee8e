/*
 * Fills or adjusts a caller's matrix in place and returns the same pointer, so calls can be
 * nested.
 */
#include "SceneryMatrix.h"

#include <cstring>

Mat4* SceneryScale(Mat4* m, float sx, float sy, float sz)
{
    memset(m, 0, sizeof *m);
    m->m[0][0] = sx;
    m->m[1][1] = sy;
    m->m[2][2] = sz;
    m->m[3][3] = 1.0f;
    return m;
}

Mat4* SceneryTranslate(Mat4* m, float x, float y, float z)
{
    m->m[3][0] += x;
    m->m[3][1] += y;
    m->m[3][2] += z;
    return m;
}

Mat4* SceneryTexMatrix(Mat4* m, float su, float sv, float tu, float tv)
{
    // Clears the whole matrix, so the offsets must be written after it.
    SceneryScale(m, su, sv, 1.0f);
    m->m[2][0] = tu;
    m->m[2][1] = tv;
    return m;
}
