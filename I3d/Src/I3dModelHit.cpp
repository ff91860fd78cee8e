/*
 * Finds where a world-space segment meets a model's triangles. Ray and segment queries first test
 * the root bounds in model space and then hand over to I3dModelCollideNodes, which walks a
 * subtree, takes the segment into each node's space and tests its triangles one by one. The result
 * is shared state: each query resets gQuery and fills it, and the two getters read it until the
 * next query.
 */
#include "I3dModelHit.h"

#include "BBox.h"
#include "I3dModelTree.h"

namespace
{

// Compared with the determinant, which for a unit direction is twice the triangle's area times the
// cosine of the angle to its normal.
constexpr float DET_EPSILON = 0.00001f;
constexpr float NO_HIT_DISTANCE = 100000.0f;

struct HitQuery
{
    int count;
    MDL3NODE* node;
    float distance;
};

HitQuery gQuery = {0, nullptr, NO_HIT_DISTANCE};

void ResetQuery()
{
    gQuery.count = 0;
    gQuery.node = nullptr;
    gQuery.distance = NO_HIT_DISTANCE;
}

const Vec3* Corner(const MDL3* model, int index)
{
    return &model->vertices[model->indices[index]].pos;
}

// The segment in node space; the general inverse, since node and world matrices may scale or shear.
int HitNode(const MDL3* model, MDL3NODE* node, const Mat4* m, const Vec3* p0, const Vec3* p1, Vec3* hitOut)
{
    Mat4 inverse;
    // A matrix without an inverse, for example one that scales an axis to zero, makes the node
    // count as not hit.
    if (Mat4Inverse(m, &inverse) != 0)
        return 0;
    Vec3 a, b, dir;
    Mat4TransformPoint(p0, &inverse, &a);
    Mat4TransformPoint(p1, &inverse, &b);
    Vec3Sub(&b, &a, &dir);
    float len = Vec3Length(&dir);
    if (len <= 0.0f)
        return 0;
    // With a unit direction t is a length in node space and can be compared with len. The
    // zero-length case has to leave before this division.
    Vec3Scale(&dir, 1.0f / len, &dir);
    int hit = 0;
    float hitT = 0.0f;
    for (int i = 0; i < node->numTris; i++)
    {
        int k = node->firstIdx + 3 * i;
        float t;
        // Both end points are excluded. A later hit replaces an earlier one without comparing
        // distances.
        if (I3dRayTriangle(&a, &dir, Corner(model, k), Corner(model, k + 1), Corner(model, k + 2), &t) &&
            t > 0.0f && t < len)
        {
            hit = 1;
            hitT = t;
            gQuery.distance = t;
        }
    }
    if (!hit)
        return 0;
    Vec3 local;
    Vec3Scale(&dir, hitT, &local);
    Vec3Add(&a, &local, &local);
    // The point was found in node space; m takes it back to world space.
    Mat4TransformPoint(&local, m, hitOut);
    return 1;
}

// Children are visited whether or not their parent has triangles, the COLLISION flag or a hit. A
// node adds at most 1 to the count, however many of its triangles are hit.
void CollideSubtree(const MDL3* model, MDL3NODE* node, const Mat4* parent, const Vec3* p0, const Vec3* p1,
                    Vec3* hitOut)
{
    Mat4 m;
    I3dNodeAccumulate(node, parent, &m);
    if (node->numTris > 0 && (node->flags & MDL3NODE::COLLISION) && HitNode(model, node, &m, p0, p1, hitOut))
    {
        gQuery.node = node;
        gQuery.count++;
    }
    for (MDL3NODE* c = node->firstChild; c; c = c->nextSibling)
        CollideSubtree(model, c, &m, p0, p1, hitOut);
}

} // namespace

// Compares u and w with det instead of dividing them first, so only a sure hit pays for the
// division. Example: origin (0.25, 0.25, -2), direction (0, 0, 1), corners (0,0,0), (0,1,0),
// (1,0,0) give det 1, u 0.25, w 0.25 and t 2.
int I3dRayTriangle(const Vec3* origin, const Vec3* dir, const Vec3* k0, const Vec3* k1, const Vec3* k2,
                   float* t)
{
    Vec3 e1, e2, p, tv, q;
    Vec3Sub(k1, k0, &e1);
    Vec3Sub(k2, k0, &e2);
    Vec3Cross(dir, &e2, &p);
    float det = Vec3Dot(&e1, &p);
    if (det < DET_EPSILON)
        return 0;
    Vec3Sub(origin, k0, &tv);
    float u = Vec3Dot(&tv, &p);
    if (u < 0.0f || u > det)
        return 0;
    Vec3Cross(&tv, &e1, &q);
    float w = Vec3Dot(dir, &q);
    if (w < 0.0f || u + w > det)
        return 0;
    *t = Vec3Dot(&e2, &q) / det;
    return 1;
}

int I3dModelCollideNodes(MDL3* model, MDL3NODE* start, const Vec3* p0, const Vec3* p1, Vec3* hitOut,
                         const Mat4* world)
{
    ResetQuery();
    if (!model || model->numNodes < 1 || !model->vertices || !model->indices)
        return 0;
    // The walk begins with world as the parent matrix, so transforms of start's ancestors are not
    // applied.
    CollideSubtree(model, start ? start : &model->nodes[0], world, p0, p1, hitOut);
    return gQuery.count;
}

int I3dModelRayHit(MDL3* model, MDL3NODE* start, const Ray* ray, Vec3* hitOut, const Mat4* world)
{
    ResetQuery();
    Mat4 inverse;
    if (!model || model->numNodes < 1 || Mat4Inverse(world, &inverse) != 0)
        return 0;
    Ray local;
    Mat4TransformPoint(&ray->origin, &inverse, &local.origin);
    Mat4TransformVector(&ray->dir, &inverse, &local.dir);
    // Tests the root's box even when start is another node, and so relies on it enclosing the
    // whole tree, as I3dModelProcessBounds makes it.
    if (!BBoxRayTest(&model->nodes[0].bounds, &local, 0.0f, I3D_HIT_RAY_LENGTH))
        return 0;
    Vec3 end;
    Vec3Scale(&ray->dir, I3D_HIT_RAY_LENGTH, &end);
    Vec3Add(&ray->origin, &end, &end);
    return I3dModelCollideNodes(model, start, &ray->origin, &end, hitOut, world);
}

int I3dModelSegmentHit(MDL3* model, MDL3NODE* start, const Segment* seg, Vec3* hitOut, const Mat4* world)
{
    ResetQuery();
    Mat4 inverse;
    if (!model || model->numNodes < 1 || Mat4Inverse(world, &inverse) != 0)
        return 0;
    Segment local;
    Mat4TransformPoint(&seg->start, &inverse, &local.start);
    Mat4TransformPoint(&seg->end, &inverse, &local.end);
    if (!BBoxSegmentTest(&model->nodes[0].bounds, &local))
        return 0;
    return I3dModelCollideNodes(model, start, &seg->start, &seg->end, hitOut, world);
}

MDL3NODE* I3dModelGetHitNode()
{
    return gQuery.node;
}

float I3dModelGetHitDistance()
{
    return gQuery.distance;
}
