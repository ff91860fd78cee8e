// Three-float vector, y up.
#pragma once

struct Vec3
{
    float x;
    float y;
    float z;
};

Vec3* Vec3Set(Vec3* out, float x, float y, float z);
Vec3* Vec3Add(const Vec3* a, const Vec3* b, Vec3* out);
Vec3* Vec3Sub(const Vec3* a, const Vec3* b, Vec3* out);
Vec3* Vec3Scale(const Vec3* a, float s, Vec3* out);
float Vec3Dot(const Vec3* a, const Vec3* b);
Vec3* Vec3Cross(const Vec3* a, const Vec3* b, Vec3* out);

float Vec3Length(const Vec3* v);
float Vec3Distance(const Vec3* a, const Vec3* b);
float Vec3DistanceSq(const Vec3* a, const Vec3* b);
float Vec3DistanceSqXZ(const Vec3* a, const Vec3* b);

// Both use I3dFastInvSqrt; a zero vector stays zero.
Vec3* Vec3Normalize(Vec3* v);
Vec3* Vec3SetLength(Vec3* v, float len);

Vec3* Vec3Lerp(const Vec3* a, const Vec3* b, float t, Vec3* out);
Vec3* Vec3WeightedSum(const Vec3* a, const Vec3* b, Vec3* out, float wa, float wb);
// v - 2 (v.n) n
Vec3* Vec3Reflect(const Vec3* v, const Vec3* n, Vec3* out);

Vec3* Vec3FromSpherical(Vec3* out, const Vec3* origin, float heading, float pitch, float r);
// Heading about y from +z towards +x is positive; pitch is negative when looking up. Returns 0.
int Vec3HeadingPitch(const Vec3* from, const Vec3* to, float* heading, float* pitch);

Vec3* Vec3Hermite(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* t0, const Vec3* t1, float s);
Vec3* Vec3CatmullRom(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, float s);
