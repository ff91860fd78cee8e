/*
 * Builds the matrices that take world space to the camera and on to clip space or the screen.
 * Views come either directly from an orthonormal basis or from angles, where the camera's own
 * placement is composed and then inverted. Projections start from zeros and fill in only the
 * elements they need.
 */
#include "Mat4View.h"

#include "I3dMath.h"

namespace
{
const Mat4 ZERO = {};

// m = m x T(pos), which for an affine m moves its fourth row by pos.
void PostTranslate(Mat4* m, const Vec3* pos)
{
    for (int i = 0; i < 4; i++)
    {
        m->m[i][0] += m->m[i][3] * pos->x;
        m->m[i][1] += m->m[i][3] * pos->y;
        m->m[i][2] += m->m[i][3] * pos->z;
    }
}

Mat4* ViewFromAngles(Mat4* view, const Vec3* pos, float roll, float pitch, float heading)
{
    // Row vectors meet the leftmost factor first, so roll acts about the camera's own z axis
    // before pitch and heading aim it, and the position comes last.
    Mat4 camera = kMat4Identity;
    Mat4RotateZ(&camera, roll);
    Mat4RotateX(&camera, pitch);
    Mat4RotateY(&camera, heading);
    PostTranslate(&camera, pos);
    Mat4Inverse(&camera, view);
    return view;
}
} // namespace

Mat4* Mat4LookAt(Mat4* view, const Vec3* eye, const Vec3* target, const Vec3* up)
{
    Vec3 z;
    Vec3Normalize(Vec3Sub(target, eye, &z));
    Vec3 x;
    // With up parallel to the line of sight the cross product is zero, x and y collapse, and the
    // view is degenerate.
    Vec3Normalize(Vec3Cross(up, &z, &x));
    Vec3 y;
    Vec3Cross(&z, &x, &y);
    *view = {{{x.x, y.x, z.x, 0},
              {x.y, y.y, z.y, 0},
              {x.z, y.z, z.z, 0},
              {-Vec3Dot(&x, eye), -Vec3Dot(&y, eye), -Vec3Dot(&z, eye), 1}}};
    return view;
}

Mat4* Mat4Perspective(Mat4* m, float fovY, float heightOverWidth, float zn, float zf)
{
    *m = ZERO;
    m->m[1][1] = I3dCos(fovY * 0.5f) / I3dSin(fovY * 0.5f);
    m->m[0][0] = m->m[1][1] * heightOverWidth;
    // zn and zf must differ. With zn = 1 and zf = 101 this is 1.01 and the offset -1.01: z = 1
    // gives depth 0, and z = 101 gives 101, which the divide by w = z turns into 1.
    m->m[2][2] = zf / (zf - zn);
    m->m[2][3] = 1.0f;
    m->m[3][2] = -zn * m->m[2][2];
    return m;
}

Mat4* Mat4Ortho(Mat4* m, float w, float h, float zn, float zf)
{
    *m = ZERO;
    m->m[0][0] = 2.0f / w;
    m->m[1][1] = 2.0f / h;
    m->m[2][2] = 1.0f / (zf - zn);
    m->m[3][2] = zn / (zn - zf);
    m->m[3][3] = 1.0f;
    return m;
}

Mat4* Mat4OrthoPixels(Mat4* m, int w, int h)
{
    *m = ZERO;
    m->m[0][0] = 2.0f / static_cast<float>(w);
    m->m[1][1] = -2.0f / static_cast<float>(h);
    m->m[2][2] = 1.0f;
    m->m[3][0] = -1.0f;
    m->m[3][1] = 1.0f;
    m->m[3][3] = 1.0f;
    return m;
}

Mat4* Mat4ViewFromTarget(Mat4* view, const Vec3* pos, const Vec3* target, float roll)
{
    float heading;
    float pitch;
    Vec3HeadingPitch(pos, target, &heading, &pitch);
    return ViewFromAngles(view, pos, roll, pitch, heading);
}

Mat4* Mat4ViewFromTargetOffset(Mat4* view, const Vec3* pos, const Vec3* target, float roll,
                               const float* headingAdd, const float* pitchAdd)
{
    (void)roll;
    float heading;
    float pitch;
    Vec3HeadingPitch(pos, target, &heading, &pitch);
    heading += headingAdd ? *headingAdd : 0.0f;
    pitch += pitchAdd ? *pitchAdd : 0.0f;
    return ViewFromAngles(view, pos, 0.0f, pitch, heading);
}
