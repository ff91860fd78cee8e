/*
 * Shoots segments and rays at two stacked quads and checks the number of nodes hit, the reported
 * point and the node remembered as hit. StackedQuads puts both quads in one node or spreads them
 * over a root and its child, which separates the rule within a node from the rule between nodes.
 * The last hit node is global and replaced by each query, so I3dModelGetHitNode has to be read
 * before the next one. On a miss the caller's point stays as it was and the hit node becomes null.
 */
#include "I3dModelHit.h"
#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "ModelTestSupport.h"

using namespace mdltest;

namespace
{

const Mat4 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Two quads facing -z, at z = 0 first in the index list and at z = 1 after it: in one node, or the z = 0
// quad in the root and the z = 1 quad in its child.
MDL3* StackedQuads(int twoNodes)
{
    ImageSpec s;
    s.state = 0;
    // AddQuad returns where the quad's indices start, so the order of these two calls fixes the
    // order in which triangles are tested: 0 here and 6 for the next.
    int near = AddQuad(&s, -1, -1, 1, 1, 0.0f);
    int far = AddQuad(&s, -1, -1, 1, 1, 1.0f);
    NodeSpec root;
    root.name = "root";
    if (!twoNodes)
    {
        // Four triangles over twelve indices make both quads one node with vertices 0 to 7.
        root.firstIdx = near;
        root.numTris = 4;
        root.maxVert = 7;
        s.nodes = {root};
    }
    else
    {
        root.numChildren = 1;
        root.firstIdx = near;
        root.numTris = 2;
        root.maxVert = 3;
        NodeSpec child;
        child.name = "child";
        child.firstIdx = far;
        child.numTris = 2;
        child.minVert = 4;
        child.maxVert = 7;
        s.nodes = {root, child};
    }
    Bytes b = BuildImage(s);
    MDL3* m = I3dModelFromImage(b.data(), (int)b.size(), "stacked", nullptr);
    if (m)
        I3dModelProcess(m);
    // Null when the image was refused; otherwise the caller has to free the model.
    return m;
}

// No query here can produce this point, so finding it afterwards proves that a miss wrote nothing.
const Vec3 UNTOUCHED = {-99, -99, -99};

} // namespace

// The return value counts nodes, not triangles: crossing both quads gives 1 when they share a node
// and 2 when they do not. The segments that hit stay off the quads' diagonals, so they cross one
// triangle per quad and not a shared edge.
TEST(ModelHit, SegmentsAgainstStackedQuads)
{
    struct Case
    {
        const char* what;
        int twoNodes;
        Vec3 p0, p1;
        int count;
        float hitZ; // of the reported point; ignored without a hit
        const char* node;
    };
    const Case cases[] = {
        {"one node: the later triangle in index order wins, not the nearest",
         0,
         {0.2f, 0.3f, -5},
         {0.2f, 0.3f, 5},
         1,
         1.0f,
         "root"},
        {"one node: from behind every face is a back face",
         0,
         {0.2f, 0.3f, 5},
         {0.2f, 0.3f, -5},
         0,
         0,
         nullptr},
        {"one node: ends between the quads", 0, {0.2f, 0.3f, -5}, {0.2f, 0.3f, 0.5f}, 1, 0.0f, "root"},
        {"one node: stops short", 0, {0.2f, 0.3f, -5}, {0.2f, 0.3f, -0.1f}, 0, 0, nullptr},
        {"one node: beside the quads", 0, {1.2f, 0.3f, -5}, {1.2f, 0.3f, 5}, 0, 0, nullptr},
        {"two nodes: the last node in pre-order wins, not the nearest",
         1,
         {0, 0.5f, -5},
         {0, 0.5f, 5},
         2,
         1.0f,
         "child"},
        {"two nodes: only the root's quad in reach", 1, {0, 0.5f, -5}, {0, 0.5f, 0.5f}, 1, 0.0f, "root"},
        {"two nodes: back faces", 1, {0, 0.5f, 5}, {0, 0.5f, -5}, 0, 0, nullptr},
        {"zero length", 0, {0, 0, 0}, {0, 0, 0}, 0, 0, nullptr},
        {"zero length inside the quad's plane", 1, {0, 0, 1}, {0, 0, 1}, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MDL3* m = StackedQuads(c.twoNodes);
        ASSERT_NE(m, nullptr);
        Vec3 hit = UNTOUCHED;
        // A null start node means the whole model.
        EXPECT_EQ(I3dModelCollideNodes(m, nullptr, &c.p0, &c.p1, &hit, &IDENTITY), c.count);
        if (c.count)
        {
            EXPECT_NEAR(hit.z, c.hitZ, 1e-5f);
            // The segments run along z, so x and y of the hit equal those of the start.
            EXPECT_NEAR(hit.x, c.p0.x, 1e-5f);
            EXPECT_NEAR(hit.y, c.p0.y, 1e-5f);
            ASSERT_NE(I3dModelGetHitNode(), nullptr);
            EXPECT_STREQ(I3dModelGetHitNode()->name, c.node);
        }
        else
        {
            EXPECT_EQ(hit.z, UNTOUCHED.z);
            // An earlier case may have left a node here, so null shows that a miss clears it.
            EXPECT_EQ(I3dModelGetHitNode(), nullptr);
        }
        I3dModelFree(m);
    }
}

TEST(ModelHit, NodesWithoutCollisionAreSkippedInvisibleOnesAreNot)
{
    MDL3* m = StackedQuads(1);
    ASSERT_NE(m, nullptr);
    const Vec3 p0 = {0, 0.5f, -5}, p1 = {0, 0.5f, 5};
    Vec3 hit;
    m->nodes[1].flags &= ~MDL3NODE::COLLISION;
    m->nodes[0].flags &= ~MDL3NODE::VISIBLE;
    // The root counts although it is invisible, while the child's nearer claim as last node is
    // gone with its COLLISION flag.
    EXPECT_EQ(I3dModelCollideNodes(m, nullptr, &p0, &p1, &hit, &IDENTITY), 1);
    EXPECT_EQ(I3dModelGetHitNode(), &m->nodes[0]);
    EXPECT_EQ(hit.z, 0.0f);
    EXPECT_EQ(I3dModelCollideNodes(m, &m->nodes[1], &p0, &p1, &hit, &IDENTITY), 0) << "only start's subtree";
    I3dModelFree(m);
}

// A scaled world and an extra matrix move the triangles; the segment must follow them exactly.
TEST(ModelHit, ScaledMatricesUseTheTrueInverse)
{
    MDL3* m = StackedQuads(1);
    ASSERT_NE(m, nullptr);
    // World x 11 is model (11 - 10) / 2 = 0.5. A transpose would serve as the inverse of a pure
    // rotation, but with this scale it would miss the quads.
    Mat4 world = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {10, 0, 0, 1}}};
    const Vec3 p0 = {11, 1, -5}, p1 = {11, 1, 5}; // model (0.5, 0.5)
    Vec3 hit;
    ASSERT_EQ(I3dModelCollideNodes(m, nullptr, &p0, &p1, &hit, &world), 2);
    EXPECT_NEAR(hit.x, 11.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 1.0f, 1e-4f);
    // The child's quad at model z 1 lands at 1 x 2 = 2 in the world.
    EXPECT_NEAR(hit.z, 2.0f, 1e-4f);

    Mat4 lift = IDENTITY;
    // Lifted by 3, the child's quad is at model z 4 and world z 8, beyond the segment's end at 5.
    lift.m[3][2] = 3.0f;
    I3dNodeSetMatrix(&m->nodes[1], &lift);
    ASSERT_EQ(I3dModelCollideNodes(m, nullptr, &p0, &p1, &hit, &world), 1) << "the child moved out of reach";
    EXPECT_STREQ(I3dModelGetHitNode()->name, "root");
    const Vec3 far = {11, 1, 20};
    ASSERT_EQ(I3dModelCollideNodes(m, nullptr, &p0, &far, &hit, &world), 2);
    EXPECT_NEAR(hit.z, 8.0f, 1e-4f);
    I3dModelFree(m);
}

// Both entry points test the root bounds before any triangle, and have to leave the same result on
// a bounds miss as on a triangle miss.
TEST(ModelHit, RaysAndSegmentsCullByTheRootBounds)
{
    MDL3* m = StackedQuads(1);
    ASSERT_NE(m, nullptr);
    Vec3 hit = UNTOUCHED;
    Ray ray = {{0, 0.5f, -5}, {0, 0, 1}};
    EXPECT_EQ(I3dModelRayHit(m, nullptr, &ray, &hit, &IDENTITY), 2);
    EXPECT_NEAR(hit.z, 1.0f, 1e-4f);
    EXPECT_NE(I3dModelGetHitNode(), nullptr);
    Ray away = {{0, 0.5f, -5}, {0, 0, -1}};
    hit = UNTOUCHED;
    EXPECT_EQ(I3dModelRayHit(m, nullptr, &away, &hit, &IDENTITY), 0);
    EXPECT_EQ(I3dModelGetHitNode(), nullptr) << "a miss of the bounds clears the last hit node";
    EXPECT_EQ(hit.z, UNTOUCHED.z);

    Mat4 world = IDENTITY;
    // The model now spans y 99 to 101, so the segment at 100.5 passes through it and the one at
    // 0.5 misses its bounds.
    world.m[3][1] = 100.0f;
    // Ending at z 0.5, it reaches the root's quad but not the child's.
    Segment seg = {{0, 100.5f, -5}, {0, 100.5f, 0.5f}};
    EXPECT_EQ(I3dModelSegmentHit(m, nullptr, &seg, &hit, &world), 1);
    EXPECT_NEAR(hit.y, 100.5f, 1e-4f);
    Segment miss = {{0, 0.5f, -5}, {0, 0.5f, 5}};
    EXPECT_EQ(I3dModelSegmentHit(m, nullptr, &miss, &hit, &world), 0);
    EXPECT_EQ(I3dModelGetHitNode(), nullptr);
    I3dModelFree(m);
}

// Once the arrays are dropped there are no triangles to test, and a query has to report a plain
// miss instead of reading them.
TEST(ModelHit, ModelsWithoutArraysHaveNothingToHit)
{
    MDL3* m = StackedQuads(0);
    ASSERT_NE(m, nullptr);
    I3dModelDropArrays(m);
    const Vec3 p0 = {0, 0, -5}, p1 = {0, 0, 5};
    Vec3 hit = UNTOUCHED;
    EXPECT_EQ(I3dModelCollideNodes(m, nullptr, &p0, &p1, &hit, &IDENTITY), 0);
    Ray ray = {p0, {0, 0, 1}};
    EXPECT_EQ(I3dModelRayHit(m, nullptr, &ray, &hit, &IDENTITY), 0);
    EXPECT_EQ(hit.z, UNTOUCHED.z);
    EXPECT_EQ(I3dModelGetHitNode(), nullptr);
    I3dModelFree(m);
}

TEST(ModelHit, TriangleTestIsOneSided)
{
    // In this order (k1 - k0) x (k2 - k0) points to -z, so the front is seen from negative z.
    const Vec3 k0 = {0, 0, 0}, k1 = {0, 1, 0}, k2 = {1, 0, 0};
    const Vec3 front = {0.2f, 0.2f, -1}, back = {0.2f, 0.2f, 1};
    const Vec3 in = {0, 0, 1}, out = {0, 0, -1}, along = {1, 0, 0};
    float t = 0.0f;
    EXPECT_EQ(I3dRayTriangle(&front, &in, &k0, &k1, &k2, &t), 1);
    // The ray starts one unit in front and its direction has length 1, so t is 1.
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_EQ(I3dRayTriangle(&back, &out, &k0, &k1, &k2, &t), 0);
    // The direction lies parallel to the triangle's plane, so there is no crossing to divide out.
    EXPECT_EQ(I3dRayTriangle(&front, &along, &k0, &k1, &k2, &t), 0) << "edge-on";
    // Inside the square around the triangle but past its long edge: 0.8 + 0.8 exceeds 1.
    const Vec3 outside = {0.8f, 0.8f, -1};
    EXPECT_EQ(I3dRayTriangle(&outside, &in, &k0, &k1, &k2, &t), 0);
}
