/*
 * Builds, combines, inverts and inspects 4x4 matrices for row vectors, so the left factor of a
 * product acts first. Functions that return a pointer hand back the object they wrote, which lets
 * calls nest. Products, transposes and inverses gather their result in locals before storing it,
 * so the output may also be an input. The rotations instead edit a matrix in place through one
 * column-mixing helper, and the camera code in Mat4View.cpp chains them.
 */
#include "Mat4.h"

#include "I3dMath.h"
#include "SlLog.h"

#include <cmath>

namespace
{
// The bound is absolute, not relative to the matrix's scale: a uniform scale of 0.001 has
// determinant 1e-9 and already counts as singular.
constexpr float SINGULAR_DET = 1e-8f;

} // namespace

Vec3* Mat4TransformPoint(const Vec3* in, const Mat4* m, Vec3* out)
{
    const Vec3 v = *in;
    const float(*a)[4] = m->m;
    return Vec3Set(out, v.x * a[0][0] + v.y * a[1][0] + v.z * a[2][0] + a[3][0],
                   v.x * a[0][1] + v.y * a[1][1] + v.z * a[2][1] + a[3][1],
                   v.x * a[0][2] + v.y * a[1][2] + v.z * a[2][2] + a[3][2]);
}

// The fourth row is left out, so a direction is turned and scaled but never moved.
Vec3* Mat4TransformVector(const Vec3* in, const Mat4* m, Vec3* out)
{
    const Vec3 v = *in;
    const float(*a)[4] = m->m;
    return Vec3Set(out, v.x * a[0][0] + v.y * a[1][0] + v.z * a[2][0],
                   v.x * a[0][1] + v.y * a[1][1] + v.z * a[2][1],
                   v.x * a[0][2] + v.y * a[1][2] + v.z * a[2][2]);
}

Mat4* Mat4Multiply(const Mat4* a, const Mat4* b, Mat4* out)
{
    Mat4 r;
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
        {
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
        }
    }
    *out = r;
    return out;
}

Mat4* Mat4Transpose(const Mat4* m, Mat4* out)
{
    Mat4 r;
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
            r.m[i][j] = m->m[j][i];
    }
    *out = r;
    return out;
}

// The matrix is a rotation followed by a translation, so the inverse takes the translation off
// first and then applies the transposed rotation. A transpose undoes only perpendicular unit axes;
// with scale or shear in the upper 3x3, use Mat4Inverse.
Mat4* Mat4InverseRigid(const Mat4* m, Mat4* out)
{
    Mat4 translate = kMat4Identity;
    translate.m[3][0] = -m->m[3][0];
    translate.m[3][1] = -m->m[3][1];
    translate.m[3][2] = -m->m[3][2];
    Mat4 rotate = kMat4Identity;
    for (int i = 0; i < 3; i++)
    {
        for (int j = 0; j < 3; j++)
            rotate.m[i][j] = m->m[j][i];
    }
    return Mat4Multiply(&translate, &rotate, out);
}

// Determinant of the 3x3 minor of m without row r and column c.
static float Minor(const Mat4* m, int r, int c)
{
    float k[3][3];
    // ki and kj advance only for kept rows and columns, which packs the nine remaining elements
    // without gaps.
    int ki = 0;
    for (int i = 0; i < 4; i++)
    {
        if (i == r)
            continue;
        int kj = 0;
        for (int j = 0; j < 4; j++)
        {
            if (j != c)
                k[ki][kj++] = m->m[i][j];
        }
        ki++;
    }
    return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1]) -
           k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0]) +
           k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
}

int Mat4Inverse(const Mat4* m, Mat4* out)
{
    Mat4 adj;
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
        {
            const float sign = ((i + j) & 1) ? -1.0f : 1.0f;
            // The cofactor of element (i, j) is stored at (j, i), which makes this the adjugate.
            adj.m[j][i] = sign * Minor(m, i, j);
        }
    }
    // Expands along row 0 with the cofactors already computed, before out is written, since out
    // may be m. For diag(2, 2, 2, 1) the adjugate is diag(4, 4, 4, 8) and det is 8, giving
    // diag(0.5, 0.5, 0.5, 1).
    const float det = m->m[0][0] * adj.m[0][0] + m->m[0][1] * adj.m[1][0] + m->m[0][2] * adj.m[2][0] +
                      m->m[0][3] * adj.m[3][0];
    *out = adj;
    if (std::fabs(det) < SINGULAR_DET)
    {
        SlLog(SL_LOG_GRAPHICS, "Mat4Inverse(): Non-singular matrix, no inverse!\n");
        return -1;
    }
    const float inv = 1.0f / det;
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
            out->m[i][j] *= inv;
    }
    return 0;
}

// The axes become rows, so (1, 0, 0) transforms to x; the translation is zero.
Mat4* Mat4FromAxes(Mat4* m, const Vec3* x, const Vec3* y, const Vec3* z)
{
    *m = {{{x->x, x->y, x->z, 0}, {y->x, y->y, y->z, 0}, {z->x, z->y, z->z, 0}, {0, 0, 0, 1}}};
    return m;
}

// Compares exactly, without a tolerance: a rotation multiplied by its inverse can fail through
// rounding alone.
int Mat4IsIdentity(const Mat4* m)
{
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
        {
            if (m->m[i][j] != kMat4Identity.m[i][j])
                return 0;
        }
    }
    return 1;
}

void Mat4Log(const Mat4* m)
{
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
            SlLog(SL_LOG_GRAPHICS, "%8.4f ", m->m[i][j]);
        SlLog(SL_LOG_GRAPHICS, "\n");
    }
}

// Post-multiplying by a rotation in the plane of columns a and b mixes those two columns on every row.
static Mat4* RotateColumns(Mat4* m, int a, int b, float co, float si)
{
    for (int i = 0; i < 4; i++)
    {
        // Both old values are read before either column is written. Row 3 is included, so an
        // existing translation swings about the origin too.
        const float u = m->m[i][a];
        const float v = m->m[i][b];
        m->m[i][a] = u * co - v * si;
        m->m[i][b] = u * si + v * co;
    }
    return m;
}

Mat4* Mat4RotateX(Mat4* m, float angle)
{
    return RotateColumns(m, 1, 2, I3dCos(angle), I3dSin(angle));
}

Mat4* Mat4RotateY(Mat4* m, float angle)
{
    // The column order 2, 0 makes a positive angle turn +z towards +x, the heading sign of
    // Vec3HeadingPitch.
    return RotateColumns(m, 2, 0, I3dCos(angle), I3dSin(angle));
}

Mat4* Mat4RotateZ(Mat4* m, float angle)
{
    return RotateColumns(m, 0, 1, I3dCos(angle), I3dSin(angle));
}

Mat4* Mat4ShearY(Mat4* m, float kx, float kz)
{
    for (int i = 0; i < 4; i++)
    {
        // Column 1 is only read, so neither sum affects the other.
        m->m[i][0] += kx * m->m[i][1];
        m->m[i][2] += kz * m->m[i][1];
    }
    return m;
}

// Equals an identity matrix put through Mat4RotateX(b), then Mat4RotateZ(a), then Mat4RotateY(c);
// note that a is the angle about z.
Mat4* Mat4FromEuler(Mat4* m, float a, float b, float c)
{
    const float ca = I3dCos(a), sa = I3dSin(a);
    const float cb = I3dCos(b), sb = I3dSin(b);
    const float cc = I3dCos(c), sc = I3dSin(c);
    *m = {{{cc * ca, sa, -sc * ca, 0},
           {sc * sb - cc * sa * cb, ca * cb, cb * sc * sa + cc * sb, 0},
           {cc * sb * sa + sc * cb, -ca * sb, cc * cb - sb * sc * sa, 0},
           {0, 0, 0, 1}}};
    return m;
}

float Mat4GetPitch(const Mat4* m)
{
    return I3dAcos(m->m[2][1]);
}

float Mat4GetHeading(const Mat4* m)
{
    const float len = I3dSqrt(m->m[2][2] * m->m[2][2] + m->m[2][0] * m->m[2][0]);
    if (len <= 0.0f)
        return 0.0f;
    // The arc cosine covers only 0..pi, so the sign of x picks the half turn: a z axis of (-1, 0,
    // 0) gives pi/2, returned as 3pi/2.
    const float a = I3dAcos(m->m[2][2] / len);
    return m->m[2][0] < 0.0f ? I3D_TWO_PI - a : a;
}

float Mat4GetRoll(const Mat4* m)
{
    return I3dAcos(m->m[3][1] - m->m[0][1]);
}

Mat4* Mat4InitIdentity(Mat4* m)
{
    *m = kMat4Identity;
    return m;
}

Mat4* Mat4InitTranslation(Mat4* m, float x, float y, float z)
{
    *m = kMat4Identity;
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
    return m;
}
