/*
 * Derives the data a model needs from its triangles: node flags, bounding spheres and bounding
 * boxes, and on request smooth vertex normals. I3dModelProcess runs the first three in a fixed
 * order, and the order matters because the bounds step overwrites sphere radii stored by the
 * sphere step. Vertices are reached through a node's index range, which is not checked here and
 * must already be valid.
 */
#include "I3dModelProcess.h"

#include "SlLog.h"

#include <cmath>

namespace
{

float Axis(const Vec3* v, int axis)
{
    return axis == 0 ? v->x : axis == 1 ? v->y : v->z;
}

const Vec3* TriVertex(const MDL3* model, const MDL3NODE* node, int i)
{
    return &model->vertices[model->indices[node->firstIdx + i]].pos;
}

// Of the three axis pairs the one farthest apart: z only when strictly farther than both others, y only
// when strictly farther than x.
int WidestPair(const Vec3* const* lo, const Vec3* const* hi)
{
    float d[3];
    for (int a = 0; a < 3; a++)
        d[a] = Vec3DistanceSq(lo[a], hi[a]);
    int best = d[1] > d[0] ? 1 : 0;
    return d[2] > d[0] && d[2] > d[1] ? 2 : best;
}

// Enlarges the sphere just enough to hold both itself and p, moving the centre towards p. Centre
// 0, radius 1 and a point at x = 3 give m = 3, r = 2 and a new centre at x = 1, which spans -1 to
// 3. m is above zero here, because points inside the sphere have already returned.
void GrowSphere(const Vec3* p, Vec3* centre, float* radius)
{
    float d2 = Vec3DistanceSq(p, centre);
    if (d2 <= *radius * *radius)
        return;
    float m = sqrtf(d2);
    float r = (m + *radius) * 0.5f;
    Vec3 a, b;
    Vec3Scale(p, m - r, &a);
    Vec3Scale(centre, r, &b);
    Vec3Add(&a, &b, centre);
    Vec3Scale(centre, 1.0f / m, centre);
    *radius = r;
}

// Computes the box in the node's own space. A node without triangles gets a box that is just the
// origin and keeps its sphere radius.
void NodeBounds(const MDL3* model, MDL3NODE* node)
{
    Vec3 origin = {0.0f, 0.0f, 0.0f};
    if (node->numTris <= 0)
    {
        BBoxSetPoint(&node->bounds, &origin);
        return;
    }
    BBoxSetPoint(&node->bounds, TriVertex(model, node, 0));
    float farthest = 0.0f;
    for (int i = 0; i < 3 * node->numTris; i++)
    {
        const Vec3* p = TriVertex(model, node, i);
        BBoxAddPoint(&node->bounds, p);
        float d = Vec3Length(p);
        if (d > farthest)
            farthest = d;
    }
    // Replaces the radius from I3dModelProcessSpheres with the largest distance from the node's
    // origin, not from sphereCentre: a farthest vertex at (3, 4, 0) gives 5.
    node->sphereRadius = farthest;
}

// State of the walk that grows one box over a subtree. While empty is set, the next point replaces
// the box instead of extending it.
struct BoundsWalk
{
    const MDL3* model;
    BBox* box;
    int empty;
};

// Brings the vertices of the node and its descendants into the space of the first parent matrix,
// multiplying the matrices on the way down.
void ExtendByNode(BoundsWalk* w, const MDL3NODE* node, const Mat4* parent)
{
    Mat4 m;
    Mat4Multiply(&node->matrix, parent, &m);
    for (int i = 0; i < 3 * node->numTris; i++)
    {
        Vec3 p;
        Mat4TransformPoint(TriVertex(w->model, node, i), &m, &p);
        if (w->empty)
            BBoxSetPoint(w->box, &p);
        else
            BBoxAddPoint(w->box, &p);
        w->empty = 0;
    }
    for (const MDL3NODE* c = node->firstChild; c; c = c->nextSibling)
        ExtendByNode(w, c, &m);
}

// A zero vector stays zero instead of causing a division by zero.
Vec3 UnitOrZero(const Vec3* v)
{
    float len = Vec3Length(v);
    Vec3 out = {0.0f, 0.0f, 0.0f};
    if (len > 0.0f)
        Vec3Scale(v, 1.0f / len, &out);
    return out;
}

} // namespace

int I3dModelProcess(MDL3* model)
{
    if (!model || model->numNodes < 1 || (model->numIndices > 0 && !model->indices) ||
        (model->numVerts > 0 && !model->vertices))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %s: cannot be processed without its vertex and index arrays\n",
              model ? model->name : "(null)");
        return -1;
    }
    I3dModelProcessFlags(model);
    I3dModelProcessSpheres(model);
    I3dModelProcessBounds(model);
    return 0;
}

void I3dModelProcessFlags(MDL3* model)
{
    for (int i = 0; i < model->numNodes; i++)
    {
        MDL3NODE* n = &model->nodes[i];
        n->flags |= MDL3NODE::VISIBLE | MDL3NODE::COLLISION;
        if (Mat4IsIdentity(&n->matrix))
            n->flags &= ~MDL3NODE::NODETRANSFORM;
        else
            n->flags |= MDL3NODE::NODETRANSFORM;
        // Comes after VISIBLE was set for all nodes; a node without triangles loses it but keeps
        // COLLISION.
        if (n->numTris <= 0)
            n->flags &= ~MDL3NODE::VISIBLE;
    }
}

void I3dModelProcessSpheres(MDL3* model)
{
    for (int i = 0; i < model->numNodes; i++)
    {
        MDL3NODE* n = &model->nodes[i];
        int count = n->numTris > 0 ? 3 * n->numTris : 0;
        // Stays null for a node without triangles; I3dSphereRitter returns before reading it when
        // count is 0.
        const uint16_t* indices = count ? model->indices + n->firstIdx : nullptr;
        I3dSphereRitter(model->vertices, indices, count, &n->sphereCentre, &n->sphereRadius);
    }
}

// Gives each node a box in its own space, then widens the root's box over the whole tree in model
// space. The node loop must come first, as it would otherwise overwrite the widened box.
void I3dModelProcessBounds(MDL3* model)
{
    for (int i = 0; i < model->numNodes; i++)
        NodeBounds(model, &model->nodes[i]);
    MDL3NODE* root = &model->nodes[0];
    // A root without triangles has only a placeholder box at the origin; marking it empty keeps
    // that point out of the result.
    BoundsWalk w = {model, &root->bounds, root->numTris <= 0};
    ExtendByNode(&w, root, &kMat4Identity);
}

// Starts with a sphere across the most distant pair of extreme points, then grows it for each
// point left outside. The result encloses the points but need not be the smallest sphere, and it
// depends on their order.
void I3dSphereRitter(const MDL3VERTEX* vertices, const uint16_t* indices, int count, Vec3* centre,
                     float* radius)
{
    Vec3Set(centre, 0.0f, 0.0f, 0.0f);
    *radius = 0.0f;
    if (count <= 0)
        return;
    const Vec3* lo[3];
    const Vec3* hi[3];
    for (int a = 0; a < 3; a++)
        lo[a] = hi[a] = &vertices[indices[0]].pos;
    for (int i = 1; i < count; i++)
    {
        const Vec3* p = &vertices[indices[i]].pos;
        for (int a = 0; a < 3; a++)
        {
            if (Axis(p, a) < Axis(lo[a], a))
                lo[a] = p;
            if (Axis(p, a) > Axis(hi[a], a))
                hi[a] = p;
        }
    }
    int pair = WidestPair(lo, hi);
    Vec3Lerp(lo[pair], hi[pair], 0.5f, centre);
    *radius = 0.5f * Vec3Distance(lo[pair], hi[pair]);
    for (int i = 0; i < count; i++)
        GrowSphere(&vertices[indices[i]].pos, centre, radius);
}

// Adds up the unit normals of the triangles around each vertex, so large and small triangles weigh
// the same. Vertices at the same position but with different indices are not joined and keep a
// hard edge.
int I3dModelSmoothNormals(MDL3* model)
{
    if (!model || (model->numVerts > 0 && !model->vertices) || (model->numIndices > 0 && !model->indices))
        return -1;
    for (int i = 0; i < model->numVerts; i++)
        Vec3Set(&model->vertices[i].normal, 0.0f, 0.0f, 0.0f);
    for (int n = 0; n < model->numNodes; n++)
    {
        const MDL3NODE* node = &model->nodes[n];
        for (int t = 0; t < node->numTris; t++)
        {
            const uint16_t* k = model->indices + node->firstIdx + 3 * t;
            Vec3 e1, e2, normal;
            Vec3Sub(&model->vertices[k[1]].pos, &model->vertices[k[0]].pos, &e1);
            Vec3Sub(&model->vertices[k[2]].pos, &model->vertices[k[0]].pos, &e2);
            // The normal points to the side from which I3dRayTriangle reports hits.
            Vec3Cross(&e1, &e2, &normal);
            normal = UnitOrZero(&normal);
            for (int j = 0; j < 3; j++)
                Vec3Add(&model->vertices[k[j]].normal, &normal, &model->vertices[k[j]].normal);
        }
    }
    for (int i = 0; i < model->numVerts; i++)
    {
        Vec3* v = &model->vertices[i].normal;
        *v = UnitOrZero(v);
        // Vertices that no triangle uses, or whose normals cancel out, get the y axis so that
        // every normal has a direction.
        if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f)
            Vec3Set(v, 0.0f, 1.0f, 0.0f);
    }
    return 0;
}
