/*
 * Builds a fixed set of unit shapes in static vertex and index buffers and draws them by id. A
 * builder gives its counts to BeginShape, writes exactly that many vertices through the shared
 * vertex writer and indices through an IndexWriter, and ends in EndShape, which frees the shape
 * when the counts do not match. The results sit in gShapes, where a shape without a vertex buffer
 * counts as not built and its draw returns -1. The disc keeps only its rim points and goes through
 * the dynamic buffer at each draw, because its colours come with the call.
 */
#include "I3dShapes.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "I3dMath.h"
#include "SlLog.h"

#include <cmath>

namespace
{

constexpr unsigned kWhite = 0xFFFFFFFF;
constexpr int kDiscPoints = I3D_SHAPE_SEGMENTS + 1;

// Zeroed at start, which the code reads as nothing built. Ids 0 to 5 in shapes belong to
// basicRefs, 6 and 7 to roundBuilt. The disc has one point more than segments: point 32 lies on
// point 0 and closes the circle.
struct ShapeSet
{
    I3dShape shapes[I3D_SHAPE_COUNT];
    int basicRefs;
    int roundBuilt;
    Vec3 disc[kDiscPoints];
    int discBuilt;
};

ShapeSet gShapes = {};

// Indices go through this so that a builder that miscounts fails instead of writing past its lock.
struct IndexWriter
{
    uint16_t* at;
    uint16_t* end;
    // Set by a Put past the end and not cleared by the writer, so the failure lasts until EndShape
    // reads it.
    int overrun;

    void Put(int i)
    {
        if (at >= end)
        {
            overrun = 1;
            return;
        }
        *at++ = (uint16_t)i;
    }
    void Tri(int a, int b, int c)
    {
        Put(a);
        Put(b);
        Put(c);
    }
    void Line(int a, int b)
    {
        Put(a);
        Put(b);
    }
};

// Moves on to the next vertex at its end, so anything else the vertex needs, such as the cube's
// normal, has to be set before the call.
void Vertex(float x, float y, float z, float u, float v)
{
    D3dVertexPos(x, y, z);
    D3dVertexColor(kWhite);
    D3dVertexUv(u, v);
    D3dVertexNext();
}

// Clearing the struct lets a shape be freed twice, as when FreeRange follows a failed build. Both
// free calls must take NULL, since the cone has no index buffer.
void FreeShape(I3dShape* s)
{
    D3dVbFree(s->vb);
    D3dIbFree(s->ib);
    *s = {};
}

// Makes the buffers, locks them whole and starts the vertex writer; NULL indices for a shape without an
// index buffer. 0 / -1.
int BeginShape(I3dShape* s, int vertices, int indices, int primType, int primCount, IndexWriter* w)
{
    *s = {};
    // The struct was just cleared without freeing anything, so a builder may only run on a shape
    // that holds no buffers. The create functions check basicRefs and roundBuilt for that.
    s->vertexCount = vertices;
    s->indexCount = indices;
    s->primType = primType;
    s->primCount = primCount;
    s->vb = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_DYNAMIC, vertices);
    if (indices > 0)
        s->ib = D3dIbCreate(D3D_BUFFER_STATIC, indices);
    if (!s->vb || (indices > 0 && !s->ib) || D3dVbLock(s->vb, vertices) != 0)
    {
        FreeShape(s);
        return -1;
    }
    *w = {};
    // The writer's pointers stay NULL for a fan: EndShape sees a finished index list, and a stray
    // Put counts as an overrun.
    if (indices <= 0)
        return 0;
    w->at = D3dIbLock(s->ib, indices);
    if (!w->at)
    {
        FreeShape(s);
        return -1;
    }
    w->end = w->at + indices;
    return 0;
}

// Accepts the shape only if the shared writer is still on this vertex buffer and has advanced by
// exactly vertexCount, and the index pointer stopped at its end. Too few indices leave at short of
// end, too many set overrun. The unlocks come first, so a rejected shape is freed unlocked.
int EndShape(I3dShape* s, const IndexWriter& w, const char* name)
{
    int writerDone = D3dWriter.vb == s->vb ? D3dWriter.index == s->vertexCount : 0;
    D3dVbUnlock(s->vb);
    if (s->ib)
        D3dIbUnlock(s->ib);
    if (!writerDone || w.overrun || w.at != w.end)
    {
        SlLog(SL_LOG_GRAPHICS, "I3dShapes: the %s was built with the wrong counts\n", name);
        FreeShape(s);
        return -1;
    }
    return 0;
}

// Two triangles of the quad whose upper edge is (u0, u1) and lower edge (l0, l1), facing outward.
void Quad(IndexWriter* w, int u0, int u1, int l0, int l1)
{
    // The diagonal runs from u0 to l1. The sphere's first quad is the call (1, 2, 18, 19) and
    // gives the triangles 1, 18, 19 and 1, 19, 2.
    w->Tri(u0, l0, l1);
    w->Tri(u0, l1, u1);
}

// Seven rings of 17 vertices between two poles make 121 vertices and 32 + 32 * 6 = 224 triangles.
// They are written from the top pole downwards, and I3dDrawHemisphere depends on that order.
int BuildSphere(I3dShape* s)
{
    // The 17th vertex of a ring repeats the first one's position with u = 1 instead of 0, so the
    // texture does not run backwards across the last slice.
    constexpr int ring = I3D_SPHERE_SLICES + 1;
    constexpr int rings = I3D_SPHERE_STACKS - 1;
    constexpr int bottom = 1 + rings * ring;
    constexpr int triangles = 2 * I3D_SPHERE_SLICES + 2 * I3D_SPHERE_SLICES * (rings - 1);
    IndexWriter w;
    if (BeginShape(s, bottom + 1, 3 * triangles, D3DPT_TRIANGLELIST, triangles, &w) != 0)
        return -1;
    Vertex(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 1; k <= rings; ++k)
    {
        float p = I3D_HALF_PI - k * I3D_PI / I3D_SPHERE_STACKS;
        for (int i = 0; i < ring; ++i)
        {
            float t = i * I3D_TWO_PI / I3D_SPHERE_SLICES;
            Vertex(cosf(p) * sinf(t), sinf(p), cosf(p) * cosf(t), t / I3D_TWO_PI, p / I3D_TWO_PI);
        }
    }
    Vertex(0.0f, -1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < I3D_SPHERE_SLICES; ++i)
        w.Tri(0, 1 + i, 2 + i);
    for (int k = 0; k < rings - 1; ++k)
    {
        int upper = 1 + k * ring, lower = upper + ring;
        for (int i = 0; i < I3D_SPHERE_SLICES; ++i)
            Quad(&w, upper + i, upper + i + 1, lower + i, lower + i + 1);
    }
    int last = 1 + (rings - 1) * ring;
    // Seen from below the slices run the other way, so the last two corners swap places compared
    // with the top cap.
    for (int i = 0; i < I3D_SPHERE_SLICES; ++i)
        w.Tri(bottom, last + i + 1, last + i);
    return EndShape(s, w, "sphere");
}

// The apex is at the origin and the unit rim at z = 1, with no cap. A fan of 32 triangles takes 34
// vertices: the apex and 33 rim points, the last closing the circle.
int BuildCone(I3dShape* s)
{
    IndexWriter w;
    if (BeginShape(s, I3D_SHAPE_SEGMENTS + 2, 0, D3DPT_TRIANGLEFAN, I3D_SHAPE_SEGMENTS, &w) != 0)
        return -1;
    Vertex(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i <= I3D_SHAPE_SEGMENTS; ++i)
    {
        float t = i * I3D_TWO_PI / I3D_SHAPE_SEGMENTS;
        Vertex(sinf(t), cosf(t), 1.0f, 0.0f, 0.0f);
    }
    return EndShape(s, w, "cone");
}

int BuildCylinder(I3dShape* s)
{
    constexpr int n = I3D_SHAPE_SEGMENTS;
    constexpr int capTriangles = n - 2;
    constexpr int triangles = 2 * capTriangles + 2 * n;
    IndexWriter w;
    if (BeginShape(s, 2 * (n + 1), 3 * triangles, D3DPT_TRIANGLELIST, triangles, &w) != 0)
        return -1;
    // Runs to n inclusive to give the side its own seam vertices, 64 and 65, with u = 1. The caps
    // leave them out: their highest indices are 62 and 63.
    for (int i = 0; i <= n; ++i)
    {
        float t = i * I3D_TWO_PI / n;
        Vertex(cosf(t), 0.5f, sinf(t), t / I3D_TWO_PI, 0.0f);
        Vertex(cosf(t), -0.5f, sinf(t), t / I3D_TWO_PI, 1.0f);
    }
    // Vertex 2i is on the top rim, 2i + 1 below it; the rim runs the other way round from the spheres'.
    for (int j = 1; j <= capTriangles; ++j)
        w.Tri(0, 2 * (j + 1), 2 * j);
    // Column i + 1 comes before i because this rim turns from x towards z, the sphere's from z
    // towards x. In the sphere's order the side would face inward.
    for (int i = 0; i < n; ++i)
        Quad(&w, 2 * i + 2, 2 * i, 2 * i + 3, 2 * i + 1);
    for (int j = 1; j <= capTriangles; ++j)
        w.Tri(1, 2 * j + 1, 2 * (j + 1) + 1);
    return EndShape(s, w, "cylinder");
}

// Flat in the x-z plane and pointing along z: vertices 0 to 2 are the head, 3 to 6 the shaft.
int BuildArrow(I3dShape* s)
{
    static const float kPoints[7][3] = {{0.0f, 0.0f, 0.5f},  {0.5f, 0.0f, 0.1f}, {-0.5f, 0.0f, 0.1f},
                                        {-0.3f, 0.0f, 0.1f}, {0.3f, 0.0f, 0.1f}, {0.3f, 0.0f, -0.5f},
                                        {-0.3f, 0.0f, -0.5f}};
    IndexWriter w;
    if (BeginShape(s, 7, 9, D3DPT_TRIANGLELIST, 3, &w) != 0)
        return -1;
    for (const float* p : kPoints)
        Vertex(p[0], p[1], p[2], 0.0f, 0.0f);
    w.Tri(0, 1, 2);
    w.Tri(3, 4, 5);
    w.Tri(3, 5, 6);
    return EndShape(s, w, "arrow");
}

// Eight vertices serve all six faces, so a corner has one normal and one texture coordinate for
// the three faces it touches. The normals follow the corner's z side.
int BuildCube(I3dShape* s)
{
    static const float kCorners[8][5] = {{-0.5f, 0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, -0.5f, 1.0f, 1.0f},
                                         {0.5f, -0.5f, -0.5f, 1.0f, 0.0f}, {-0.5f, -0.5f, -0.5f, 0.0f, 0.0f},
                                         {0.5f, 0.5f, 0.5f, 0.0f, 1.0f},   {-0.5f, 0.5f, 0.5f, 1.0f, 1.0f},
                                         {-0.5f, -0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, -0.5f, 0.5f, 0.0f, 0.0f}};
    static const uint16_t kTriangles[36] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 5, 4, 1, 5, 1, 0,
                                            3, 2, 7, 3, 7, 6, 1, 4, 7, 1, 7, 2, 5, 0, 3, 5, 3, 6};
    IndexWriter w;
    if (BeginShape(s, 8, 36, D3DPT_TRIANGLELIST, 12, &w) != 0)
        return -1;
    for (int i = 0; i < 8; ++i)
    {
        const float* c = kCorners[i];
        D3dVertexNormal(0.0f, 0.0f, i < 4 ? -1.0f : 1.0f);
        Vertex(c[0], c[1], c[2], c[3], c[4]);
    }
    for (uint16_t i : kTriangles)
        w.Put(i);
    return EndShape(s, w, "cube");
}

int BuildWireCube(I3dShape* s)
{
    static const float kCorners[8][3] = {{0.5f, 0.5f, 0.5f},   {-0.5f, 0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},
                                         {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f},
                                         {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f}};
    // The edges go round the z = 0.5 face, then the z = -0.5 face, and the last four join the two.
    static const uint16_t kEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 6, 7, 7, 5,
                                        5, 4, 4, 6, 1, 7, 0, 6, 2, 4, 3, 5};
    IndexWriter w;
    if (BeginShape(s, 8, 24, D3DPT_LINELIST, 12, &w) != 0)
        return -1;
    for (const float* c : kCorners)
        Vertex(c[0], c[1], c[2], 0.0f, 0.0f);
    for (uint16_t i : kEdges)
        w.Put(i);
    return EndShape(s, w, "wire cube");
}

// Six rings of 24 vertices climb from the equator in steps of 15 degrees to 75, and the apex is
// index 144. The rings have no seam vertex, so the modulo joins column 23 to column 0. Five bands
// of 48 triangles and a cap of 24 make 264.
int BuildDome(I3dShape* s)
{
    constexpr int n = I3D_DOME_SLICES;
    constexpr int top = I3D_DOME_RINGS * n;
    constexpr int triangles = 2 * n * (I3D_DOME_RINGS - 1) + n;
    IndexWriter w;
    if (BeginShape(s, top + 2, 3 * triangles, D3DPT_TRIANGLELIST, triangles, &w) != 0)
        return -1;
    for (int k = 0; k < I3D_DOME_RINGS; ++k)
    {
        float p = k * I3D_HALF_PI / I3D_DOME_RINGS;
        for (int i = 0; i < n; ++i)
        {
            float t = i * I3D_TWO_PI / n;
            Vertex(cosf(p) * sinf(t), sinf(p), cosf(p) * cosf(t), t / I3D_TWO_PI, p / I3D_TWO_PI);
        }
    }
    Vertex(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    Vertex(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < I3D_DOME_RINGS - 1; ++k)
    {
        int lower = k * n, upper = lower + n;
        for (int i = 0; i < n; ++i)
            Quad(&w, upper + i, upper + (i + 1) % n, lower + i, lower + (i + 1) % n);
    }
    int last = (I3D_DOME_RINGS - 1) * n;
    for (int i = 0; i < n; ++i)
        w.Tri(top, last + i, last + (i + 1) % n);
    return EndShape(s, w, "dome");
}

// Uses x and z as texture coordinates. They return to the same values after a full turn, so unlike
// BuildSphere a ring needs no extra vertex and its indices can wrap. Eleven rings of 24 give 266
// vertices and 528 triangles.
int BuildSphereFine(I3dShape* s)
{
    constexpr int n = I3D_FINE_SPHERE_SLICES;
    constexpr int rings = I3D_FINE_SPHERE_STACKS - 1;
    constexpr int bottom = 1 + rings * n;
    constexpr int triangles = 2 * n + 2 * n * (rings - 1);
    IndexWriter w;
    if (BeginShape(s, bottom + 1, 3 * triangles, D3DPT_TRIANGLELIST, triangles, &w) != 0)
        return -1;
    Vertex(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 1; k <= rings; ++k)
    {
        float p = I3D_HALF_PI - k * I3D_PI / I3D_FINE_SPHERE_STACKS;
        for (int i = 0; i < n; ++i)
        {
            float t = i * I3D_TWO_PI / n;
            float x = sinf(t) * cosf(p), z = cosf(t) * cosf(p);
            Vertex(x, sinf(p), z, x, z);
        }
    }
    Vertex(0.0f, -1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
        w.Tri(0, 1 + i, 1 + (i + 1) % n);
    for (int k = 0; k < rings - 1; ++k)
    {
        int upper = 1 + k * n, lower = upper + n;
        for (int i = 0; i < n; ++i)
            Quad(&w, upper + i, upper + (i + 1) % n, lower + i, lower + (i + 1) % n);
    }
    int last = 1 + (rings - 1) * n;
    for (int i = 0; i < n; ++i)
        w.Tri(bottom, last + (i + 1) % n, last + i);
    return EndShape(s, w, "fine sphere");
}

void BuildDisc()
{
    for (int i = 0; i < kDiscPoints; ++i)
    {
        float t = i * I3D_TWO_PI / I3D_SHAPE_SEGMENTS;
        gShapes.disc[i] = {cosf(t), 0.0f, sinf(t)};
    }
    gShapes.discBuilt = 1;
}

void FreeRange(int first, int end)
{
    for (int id = first; id < end; ++id)
        FreeShape(&gShapes.shapes[id]);
}

// primCount may be less than the shape's own, which is how the hemisphere is drawn. The id is not
// checked, so callers must pass a valid one.
int DrawShape(int id, int primCount)
{
    const I3dShape& s = gShapes.shapes[id];
    if (!s.vb || D3dVbBind(s.vb) != 0)
        return -1;
    if (!s.ib)
        return D3dDrawPrimitive(s.primType, primCount);
    if (D3dIbBind(s.ib) != 0)
        return -1;
    return D3dDrawIndexed(s.primType, primCount, s.vertexCount);
}

int DrawWhole(int id)
{
    return DrawShape(id, gShapes.shapes[id].primCount);
}

} // namespace

int I3dShapesCreate()
{
    if (gShapes.basicRefs > 0)
        return 0;
    I3dShape* s = gShapes.shapes;
    // The first builder that fails ends the chain and leaves the later shapes zeroed, so the whole
    // range can be freed below.
    if (BuildSphere(&s[I3D_SHAPE_SPHERE]) || BuildCone(&s[I3D_SHAPE_CONE]) ||
        BuildCylinder(&s[I3D_SHAPE_CYLINDER]) || BuildArrow(&s[I3D_SHAPE_ARROW]) ||
        BuildCube(&s[I3D_SHAPE_CUBE]) || BuildWireCube(&s[I3D_SHAPE_WIRE_CUBE]))
    {
        SlLog(SL_LOG_GRAPHICS, "I3dShapesCreate: the basic shapes could not be built\n");
        FreeRange(0, I3D_SHAPE_BASIC_COUNT);
        return -1;
    }
    BuildDisc();
    gShapes.basicRefs = 1;
    return 0;
}

int I3dShapesRelease()
{
    if (gShapes.basicRefs <= 0)
        return 0;
    // Creating again does not raise the count, so one release frees the shapes however many
    // creates came before it.
    if (--gShapes.basicRefs > 0)
        return 0;
    FreeRange(0, I3D_SHAPE_BASIC_COUNT);
    gShapes.discBuilt = 0;
    return 0;
}

int I3dRoundShapesCreate()
{
    if (gShapes.roundBuilt)
        return -1;
    if (BuildDome(&gShapes.shapes[I3D_SHAPE_DOME]) || BuildSphereFine(&gShapes.shapes[I3D_SHAPE_SPHERE_FINE]))
    {
        SlLog(SL_LOG_GRAPHICS, "I3dRoundShapesCreate: the round shapes could not be built\n");
        FreeRange(I3D_SHAPE_BASIC_COUNT, I3D_SHAPE_COUNT);
        return -1;
    }
    gShapes.roundBuilt = 1;
    return 0;
}

int I3dRoundShapesRelease()
{
    if (!gShapes.roundBuilt)
        return -1;
    FreeRange(I3D_SHAPE_BASIC_COUNT, I3D_SHAPE_COUNT);
    gShapes.roundBuilt = 0;
    return 0;
}

// The pointer leads into gShapes: after a release it still points at the entry, now with NULL
// buffers and zero counts.
const I3dShape* I3dGetShape(int id)
{
    if (id < 0 || id >= I3D_SHAPE_COUNT || !gShapes.shapes[id].vb)
        return nullptr;
    return &gShapes.shapes[id];
}

int I3dDrawSphere()
{
    return DrawWhole(I3D_SHAPE_SPHERE);
}

// Half of 224 is 112: the top cap's 16 triangles and three bands of 32, which end at ring 4 on the
// equator.
int I3dDrawHemisphere()
{
    return DrawShape(I3D_SHAPE_SPHERE, gShapes.shapes[I3D_SHAPE_SPHERE].primCount / 2);
}

int I3dDrawCone()
{
    return DrawWhole(I3D_SHAPE_CONE);
}

int I3dDrawCylinder()
{
    return DrawWhole(I3D_SHAPE_CYLINDER);
}

int I3dDrawArrow()
{
    return DrawWhole(I3D_SHAPE_ARROW);
}

int I3dDrawCube()
{
    return DrawWhole(I3D_SHAPE_CUBE);
}

int I3dDrawWireCube()
{
    return DrawWhole(I3D_SHAPE_WIRE_CUBE);
}

int I3dDrawDome()
{
    return DrawWhole(I3D_SHAPE_DOME);
}

int I3dDrawSphereFine()
{
    return DrawWhole(I3D_SHAPE_SPHERE_FINE);
}

int I3dDrawDisc(unsigned centreArgb, unsigned rimArgb)
{
    if (!gShapes.discBuilt || D3dDynamicVbLock(kDiscPoints + 1) != 0)
        return -1;
    // Results are gathered with OR so that a failed write still reaches the unlock; a non-zero sum
    // then stops the draw. The centre and 33 rim points make the 32 triangles.
    int r = D3dVertexPos(0.0f, 0.0f, 0.0f) | D3dVertexColor(centreArgb);
    D3dVertexNext();
    for (const Vec3& p : gShapes.disc)
    {
        r |= D3dVertexPos(p.x, p.y, p.z) | D3dVertexColor(rimArgb);
        D3dVertexNext();
    }
    r |= D3dDynamicVbUnlock();
    if (r != 0 || D3dDynamicVbBind() != 0)
        return -1;
    return D3dDrawPrimitive(D3DPT_TRIANGLEFAN, I3D_SHAPE_SEGMENTS);
}
