/*
 * Works out the strength of a force field at a point from its distance to the centre, then scales
 * a direction to that strength.
 */
#include "EntQuery.h"

namespace
{
float RampMagnitude(const ForceField* f, float d)
{
    if (d > f->radiusMax)
        return 0.0f;
    // The second test also keeps the division below from meeting a zero width. With radii 10 and
    // 20 and force 8, distance 15 gives 8 * 5 / 10 = 4.
    if (d < f->radiusMin || f->radiusMin >= f->radiusMax)
        return f->force;
    return f->force * (d - f->radiusMin) / (f->radiusMax - f->radiusMin);
}

void ScaleToLength(const Vec3* v, float length, Vec3* out)
{
    float current = Vec3Length(v);
    if (current <= 0.0f)
    {
        Vec3Set(out, 0.0f, 0.0f, 0.0f);
        return;
    }
    Vec3Scale(v, length / current, out);
}
} // namespace

int ForceFieldAt(const ForceField* f, const Vec3* point, float* magnitude, Vec3* force)
{
    float unused = 0.0f;
    float* mag = magnitude ? magnitude : &unused;
    *mag = 0.0f;
    if (force)
        Vec3Set(force, 0.0f, 0.0f, 0.0f);
    if (!f || !point || (f->shape != FORCE_FIELD_SPHERE && f->shape != FORCE_FIELD_CYLINDER))
        return 0;
    Vec3 centre = f->centre;
    Vec3 at = *point;
    if (f->shape == FORCE_FIELD_CYLINDER)
    {
        // Flattening both points makes a radial force horizontal too.
        centre.y = 0.0f;
        at.y = 0.0f;
    }
    Vec3 offset;
    Vec3Sub(&at, &centre, &offset);
    *mag = RampMagnitude(f, Vec3Length(&offset));
    if (force)
        ScaleToLength(f->radial ? &offset : &f->direction, *mag, force);
    return 1;
}
