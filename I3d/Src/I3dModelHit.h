// Segment and ray queries against a model's triangles (one-sided: back faces and edge-on triangles never
// hit). Only models whose vertex and index arrays are in memory have triangles to test.
#pragma once

#include "I3dModel.h"
#include "Mat4.h"
#include "Ray.h"
#include "Vec3.h"

// Rays are tested out to this distance.
constexpr float I3D_HIT_RAY_LENGTH = 100000.0f;

// The world-space segment p0-p1 against the triangles of start's subtree (NULL: the root) under world.
// Every node with triangles and COLLISION is tested, visible or not; a node with a hit stores the point
// of its last hitting triangle (index order) in hitOut, so the point reported is that of the last node
// hit in pre-order, not the nearest. The number of nodes hit; hitOut is untouched without a hit.
int I3dModelCollideNodes(MDL3* model, MDL3NODE* start, const Vec3* p0, const Vec3* p1, Vec3* hitOut,
                         const Mat4* world);
// The ray (unit direction) out to I3D_HIT_RAY_LENGTH; 0 at once when it misses the root bounds.
int I3dModelRayHit(MDL3* model, MDL3NODE* start, const Ray* ray, Vec3* hitOut, const Mat4* world);
// The segment; 0 at once when it misses the root bounds.
int I3dModelSegmentHit(MDL3* model, MDL3NODE* start, const Segment* seg, Vec3* hitOut, const Mat4* world);

// The node that produced the hit point of the last query, or NULL.
MDL3NODE* I3dModelGetHitNode();
// The node-space distance along the segment of the last hit stored (100000 when none).
float I3dModelGetHitDistance();

// One-sided Moller-Trumbore: 1 with *t when the ray origin + t dir meets the front of triangle k0 k1 k2
// (clockwise seen from its front); t is not limited.
int I3dRayTriangle(const Vec3* origin, const Vec3* dir, const Vec3* k0, const Vec3* k1, const Vec3* k2,
                   float* t);
