// The records that travel with the query, pick, view, force-field and file-load messages.
#pragma once

#include "BBox.h"
#include "Mat4.h"
#include "Vec3.h"

#include <cstdint>

struct Ent;

// EntQuery::type
enum EntQueryType
{
    ENT_QUERY_BOUNDS_SEGMENT = 0,
    ENT_QUERY_RAY = 3,
    ENT_QUERY_SEGMENT = 4,
    ENT_QUERY_BOX = 8,
};

// Messages Collide, OnHit and IntersectSegment.
struct EntQuery
{
    Ent* sender;
    uint32_t word;
    Vec3 p0;
    Vec3 p1;
    Vec3 dir;
    int32_t type;
    void* hitModel;
    Ent* hitEnt;
    Vec3 hitPoint;
    BBox box;
};

// Rays of picks and pick-like queries end this far from their origin.
constexpr float kPickRayLength = 100000.0f;

// Message Pick. The sender starts nearestDistance at a large value (kPickRayLength or more).
struct PickQuery
{
    Vec3 origin;
    Vec3 direction;
    Ent* nearest;
    float nearestDistance;
};

// Message GetView. The world render uses kViewNearPlane.
constexpr float kViewNearPlane = 0.1f;

struct View
{
    float fov;
    Mat4 view;
    Vec3 position;
    int32_t perspective;
    float orthoWidth;
    float orthoHeight;
};

enum ForceFieldShape
{
    FORCE_FIELD_SPHERE = 0,
    FORCE_FIELD_CYLINDER = 1,
};

// Message ApplyForce.
struct ForceField
{
    int32_t shape;
    int32_t radial;
    Vec3 centre;
    float radiusMin;
    float radiusMax;
    float force;
    float extra[3];
    Vec3 direction;
};

// The q of LoadProperties, filled by the entity-file loader.
struct EntLoadInfo
{
    // The section-select result on a reload; -1 for a new entity; LoadProperties may set it to 0.
    int32_t status;
    const char* className;
    Ent* parent;
    Ent* root;
    int32_t sourceFile;
};

// Force of the field at point: 1 for the two shapes, else 0 (magnitude 0, zero force). A vertical
// cylinder ignores y. Full force inside radiusMin (and whenever radiusMin >= radiusMax up to radiusMax),
// rising from 0 just outside radiusMin to full at radiusMax, 0 beyond. force may be NULL; a radial
// field at its very centre gives a zero vector.
int ForceFieldAt(const ForceField* f, const Vec3* point, float* magnitude, Vec3* force);
