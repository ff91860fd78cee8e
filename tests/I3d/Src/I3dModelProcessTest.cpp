/*
 * Checks what post-processing derives from raw nodes and triangles: flags, boxes, sphere radii and
 * smoothed normals. Most tests describe a model in a spec, turn it into a file image in memory and
 * parse that directly, without the registry, then call I3dModelProcess or I3dModelSmoothNormals
 * and read the results from the model. The sphere test needs no model and passes bare vertex and
 * index arrays. A parsed model belongs to its test, which frees it at the end.
 */
#include "I3dModelProcess.h"
#include "I3dModelFile.h"
#include "ModelTestSupport.h"

#include <cmath>

using namespace mdltest;

namespace
{

// The image lives only until the return, while the tests go on reading the model. The result is
// checked for null by the callers before use.
MDL3* ParseSpec(const ImageSpec& s)
{
    Bytes b = BuildImage(s);
    return I3dModelFromImage(b.data(), (int)b.size(), "process", nullptr);
}

} // namespace

TEST(ModelProcess, FlagsFollowMatricesAndTriangles)
{
    ImageSpec s = ThreeNodeSpec();
    // Node 0 has no transform of its own, so processing must clear this bit, while CASTSHADOW,
    // which cannot be derived from the geometry, must survive.
    s.nodes[0].flags = MDL3NODE::NODETRANSFORM | MDL3NODE::CASTSHADOW; // a stale transform bit
    MDL3* m = ParseSpec(s);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(I3dModelProcess(m), 0);
    EXPECT_EQ(m->nodes[0].flags, (unsigned)(MDL3NODE::VISIBLE | MDL3NODE::COLLISION | MDL3NODE::CASTSHADOW));
    EXPECT_EQ(m->nodes[1].flags,
              (unsigned)(MDL3NODE::VISIBLE | MDL3NODE::COLLISION | MDL3NODE::NODETRANSFORM));
    EXPECT_EQ(m->nodes[2].flags, (unsigned)MDL3NODE::COLLISION) << "no triangles: not visible";
    I3dModelFree(m);
}

TEST(ModelProcess, BoundsCoverTheNodesUnderTheirMatrices)
{
    MDL3* m = ParseSpec(ThreeNodeSpec());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(I3dModelProcess(m), 0);
    // A node's box is in its own space: x is 0..2 here, without the shift of 3 from the child's
    // matrix.
    const BBox& child = m->nodes[1].bounds;
    EXPECT_EQ(child.min.x, 0.0f);
    EXPECT_EQ(child.max.x, 2.0f);
    EXPECT_EQ(child.min.z, 0.5f);
    // The root's own quad spans -1..1; the child's moves by (3, 0, 1).
    const BBox& root = m->nodes[0].bounds;
    // The union of the root's -1..1 with the child's box after its matrix: x 0..2 moves to 3..5
    // and z 0.5 to 1.5.
    EXPECT_EQ(root.min.x, -1.0f);
    EXPECT_EQ(root.min.y, -1.0f);
    EXPECT_EQ(root.min.z, 0.0f);
    EXPECT_EQ(root.max.x, 5.0f);
    EXPECT_EQ(root.max.y, 1.0f);
    EXPECT_EQ(root.max.z, 1.5f);
    const MDL3NODE& leaf = m->nodes[2];
    // A node without triangles gets a zero radius and box, not the extremes a search over no
    // vertices would start from.
    EXPECT_EQ(leaf.sphereRadius, 0.0f);
    EXPECT_EQ(leaf.bounds.max.x, 0.0f);
    I3dModelFree(m);
}

TEST(ModelProcess, RootWithoutTrianglesTakesOnlyItsChildrensBounds)
{
    ImageSpec s = ThreeNodeSpec();
    // With its triangles gone the root has only its child's box, x 0..2 moved by 10. A union
    // started from a zero box would give a minimum of 0.
    s.nodes[0].numTris = 0;
    s.nodes[1].matrix.m[3][0] = 10.0f;
    MDL3* m = ParseSpec(s);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(I3dModelProcess(m), 0);
    EXPECT_EQ(m->nodes[0].bounds.min.x, 10.0f) << "the root's origin is not part of its geometry";
    EXPECT_EQ(m->nodes[0].bounds.max.x, 12.0f);
    I3dModelFree(m);
}

// The radius about the node's origin reaches the farthest vertex, even one at a box corner that is
// neither bounds.min nor bounds.max.
TEST(ModelProcess, SphereRadiusReachesTheFarthestVertex)
{
    ImageSpec s;
    // The box is (0, -1, 0)..(1, 0, 0), and both of its stored corners lie at distance 1 from the
    // origin. The third vertex lies at the square root of 2, so a radius taken from min and max
    // alone would be too short.
    s.vertices = {Vertex(1, 0, 0), Vertex(0, -1, 0), Vertex(1, -1, 0)};
    s.indices = {0, 1, 2};
    NodeSpec n;
    n.numTris = 1;
    // Inclusive, so 2 covers three vertices.
    n.maxVert = 2;
    s.nodes = {n};
    MDL3* m = ParseSpec(s);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(I3dModelProcess(m), 0);
    EXPECT_NEAR(m->nodes[0].sphereRadius, sqrtf(2.0f), 1e-6f);
    for (int i = 0; i < 3; i++)
        EXPECT_LE(Vec3Length(&m->vertices[i].pos), m->nodes[0].sphereRadius + 1e-6f);
    I3dModelFree(m);
}

TEST(ModelProcess, RitterSphereContainsEveryVertex)
{
    // The sets run from a single point, where the right radius is 0, to points spread unevenly off
    // one axis.
    const std::vector<std::vector<Vec3>> sets = {
        {{0, 0, 0}},
        {{-1, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}},
        // The widest axis pair leaves the other corners outside the first sphere.
        {{-1, -1, -1}, {1, 1, 1}, {1, -1, -1}, {-1, 1, 1}, {1, 1, -1}, {-1, -1, 1}},
        {{0, 0, 0}, {0, 0, 10}, {0, 3, 5}, {4, 0, 5}, {-4, -3, 2}},
        {{5, 5, 5}, {5.1f, 5, 5}, {5, 5.2f, 5}, {5, 5, 5.3f}, {4.9f, 4.8f, 4.7f}},
    };
    for (const std::vector<Vec3>& set : sets)
    {
        std::vector<MDL3VERTEX> v;
        std::vector<uint16_t> idx;
        for (const Vec3& p : set)
        {
            idx.push_back((uint16_t)v.size());
            v.push_back(Vertex(p.x, p.y, p.z));
        }
        Vec3 c;
        // A negative start makes the checks fail if the radius is never written.
        float r = -1.0f;
        I3dSphereRitter(v.data(), idx.data(), (int)idx.size(), &c, &r);
        float widest = 0.0f;
        for (const Vec3& p : set)
        {
            // The relative slack covers rounding in large spheres; the absolute part is needed for
            // the single point, whose radius is 0.
            EXPECT_LE(Vec3Distance(&p, &c), r * (1.0f + 1e-5f) + 1e-6f);
            for (const Vec3& q : set)
                widest = fmaxf(widest, Vec3Distance(&p, &q));
        }
        // No sphere around two points can have a radius below half their distance, so widest / 2
        // is a lower bound for the optimum, and r <= widest keeps r within twice that. For the
        // cube corners widest is about 3.46, so r must lie between 1.73 and 3.46.
        EXPECT_GE(r, widest * 0.5f - 1e-5f);
        EXPECT_LE(r, widest) << "Ritter's sphere stays within twice the optimum";
    }
}

TEST(ModelProcess, ProcessNeedsTheArrays)
{
    MDL3* m = ParseSpec(ThreeNodeSpec());
    ASSERT_NE(m, nullptr);
    I3dModelDropArrays(m);
    // Kept to show that the refused call leaves the node as it was.
    unsigned flags = m->nodes[2].flags;
    EXPECT_EQ(I3dModelProcess(m), -1);
    EXPECT_EQ(m->nodes[2].flags, flags);
    EXPECT_EQ(I3dModelSmoothNormals(m), -1);
    I3dModelFree(m);
}

TEST(ModelProcess, SmoothNormalsAverageTheFacesThatShareAVertex)
{
    ImageSpec s;
    // Two triangles folded along the z axis, one facing -y and the other -x; vertex 4 is used by neither.
    s.vertices = {Vertex(0, 0, 0), Vertex(0, 0, 1), Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(7, 7, 7)};
    // The first triangle's edges (1, 0, 0) and (0, 0, 1) have the cross product (0, -1, 0); the
    // second's (0, 0, 1) and (0, 1, 0) give (-1, 0, 0). Their sum at a shared vertex, normalised,
    // is (-0.707, -0.707, 0).
    s.indices = {0, 2, 1, 0, 1, 3};
    NodeSpec n;
    n.numTris = 2;
    n.maxVert = 3;
    s.nodes = {n};
    MDL3* m = ParseSpec(s);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(I3dModelSmoothNormals(m), 0);
    const float h = sqrtf(0.5f);
    const Vec3& shared = m->vertices[0].normal;
    EXPECT_NEAR(shared.x, -h, 1e-6f);
    EXPECT_NEAR(shared.y, -h, 1e-6f);
    EXPECT_NEAR(shared.z, 0.0f, 1e-6f);
    // Vertices 2 and 3 belong to one triangle each and take that face's normal unchanged.
    EXPECT_NEAR(m->vertices[2].normal.y, -1.0f, 1e-6f);
    EXPECT_NEAR(m->vertices[3].normal.x, -1.0f, 1e-6f);
    // No face adds to vertex 4, and a zero sum has no direction to normalise, so a plain up vector
    // is expected here.
    EXPECT_EQ(m->vertices[4].normal.y, 1.0f);
    EXPECT_EQ(m->vertices[4].normal.x, 0.0f);
    I3dModelFree(m);
}
