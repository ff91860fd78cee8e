/*
 * Supplies the vector arithmetic, angles and curves that the matrix, ray and random-direction code
 * builds on. Results mostly pass through Vec3Set, whose float arguments are computed before it
 * stores anything, so out may be an input. Lengths and angles derive from the dot product and the
 * I3dMath functions.
 */
#include "Vec3.h"

#include "I3dMath.h"

Vec3* Vec3Set(Vec3* out, float x, float y, float z)
{
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

Vec3* Vec3Add(const Vec3* a, const Vec3* b, Vec3* out)
{
    return Vec3Set(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

Vec3* Vec3Sub(const Vec3* a, const Vec3* b, Vec3* out)
{
    return Vec3Set(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

Vec3* Vec3Scale(const Vec3* a, float s, Vec3* out)
{
    return Vec3Set(out, a->x * s, a->y * s, a->z * s);
}

float Vec3Dot(const Vec3* a, const Vec3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vec3* Vec3Cross(const Vec3* a, const Vec3* b, Vec3* out)
{
    return Vec3Set(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

float Vec3Length(const Vec3* v)
{
    return I3dSqrt(Vec3Dot(v, v));
}

float Vec3Distance(const Vec3* a, const Vec3* b)
{
    return I3dSqrt(Vec3DistanceSq(a, b));
}

// Saves the square root; compare the result with a squared range.
float Vec3DistanceSq(const Vec3* a, const Vec3* b)
{
    Vec3 d;
    Vec3Sub(a, b, &d);
    return Vec3Dot(&d, &d);
}

float Vec3DistanceSqXZ(const Vec3* a, const Vec3* b)
{
    const float dx = a->x - b->x;
    const float dz = a->z - b->z;
    return dx * dx + dz * dz;
}

Vec3* Vec3Normalize(Vec3* v)
{
    return Vec3Scale(v, I3dFastInvSqrt(Vec3Dot(v, v)), v);
}

// A negative len also reverses the direction.
Vec3* Vec3SetLength(Vec3* v, float len)
{
    return Vec3Scale(v, I3dFastInvSqrt(Vec3Dot(v, v)) * len, v);
}

// t is not clamped: values outside 0..1 extrapolate along the line.
Vec3* Vec3Lerp(const Vec3* a, const Vec3* b, float t, Vec3* out)
{
    return Vec3Set(out, a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t);
}

Vec3* Vec3WeightedSum(const Vec3* a, const Vec3* b, Vec3* out, float wa, float wb)
{
    return Vec3Set(out, wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z);
}

// n must have unit length. With v = (1, -1, 0) and n = (0, 1, 0), k is -2 and the result is (1, 1,
// 0).
Vec3* Vec3Reflect(const Vec3* v, const Vec3* n, Vec3* out)
{
    const float k = 2.0f * Vec3Dot(v, n);
    return Vec3Set(out, v->x - k * n->x, v->y - k * n->y, v->z - k * n->z);
}

// Heading 0 points along +x and grows towards +z, and positive pitch goes up. Vec3HeadingPitch
// measures from +z with the opposite pitch sign, so its angles can't be passed in unchanged.
Vec3* Vec3FromSpherical(Vec3* out, const Vec3* origin, float heading, float pitch, float r)
{
    const float cp = I3dCos(pitch);
    return Vec3Set(out, origin->x + r * cp * I3dCos(heading), origin->y + r * I3dSin(pitch),
                   origin->z + r * cp * I3dSin(heading));
}

static float HeadingFromGround(float dx, float dz, float h)
{
    // No ground distance means no defined heading, and 0 stands in; it also keeps the division
    // below from dividing by zero.
    if (h <= 0.0f)
        return 0.0f;
    const float q = dz / h;
    // Rounding can push the ratio just past 1 or -1, outside the arc cosine's domain.
    if (q >= 1.0f)
        return 0.0f;
    if (q <= -1.0f)
        return I3D_PI;
    const float a = I3dAcos(q);
    return dx < 0.0f ? -a : a;
}

static float PitchFromGround(float dy, float h)
{
    // For dy = 1 and h = 1 the ratio is about 0.707 and the pitch -pi/4: a target above gives a
    // negative angle.
    const float len = I3dSqrt(dy * dy + h * h);
    if (len <= 0.0f)
        return 0.0f;
    const float r = h / len;
    if (r >= 1.0f)
        return 0.0f;
    // Straight up or down keeps the sign rule of the general case.
    if (r <= 0.0f)
        return dy > 0.0f ? -I3D_HALF_PI : I3D_HALF_PI;
    const float a = I3dAcos(r);
    return dy > 0.0f ? -a : a;
}

// Coinciding points give heading 0 and pitch 0.
int Vec3HeadingPitch(const Vec3* from, const Vec3* to, float* heading, float* pitch)
{
    Vec3 d;
    Vec3Sub(to, from, &d);
    const float h = I3dSqrt(d.z * d.z + d.x * d.x);
    *heading = HeadingFromGround(d.x, d.z, h);
    *pitch = PitchFromGround(d.y, h);
    return 0;
}

Vec3* Vec3Hermite(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* t0, const Vec3* t1, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    // h1 and h2 weigh the end points and sum to 1; h3 and h4 weigh the tangents and vanish at both
    // ends. At s = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = -2.0f * s3 + 3.0f * s2;
    const float h3 = s3 - 2.0f * s2 + s;
    const float h4 = s3 - s2;
    return Vec3Set(out, h1 * p0->x + h2 * p1->x + h3 * t0->x + h4 * t1->x,
                   h1 * p0->y + h2 * p1->y + h3 * t0->y + h4 * t1->y,
                   h1 * p0->z + h2 * p1->z + h3 * t0->z + h4 * t1->z);
}

// Runs from p1 at s = 0 to p2 at s = 1; p0 and p3 only shape the tangents, (p2 - p0) / 2 at p1.
// Values 0, 1, 2, 3 give 1.5 at s = 0.5.
static float CatmullRom(float p0, float p1, float p2, float p3, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * (2.0f * p1 + (-p0 + p2) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s3);
}

Vec3* Vec3CatmullRom(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, float s)
{
    return Vec3Set(out, CatmullRom(p0->x, p1->x, p2->x, p3->x, s), CatmullRom(p0->y, p1->y, p2->y, p3->y, s),
                   CatmullRom(p0->z, p1->z, p2->z, p3->z, s));
}
