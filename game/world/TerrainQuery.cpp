/*
 * Answers height, normal and hit queries over a grid of node heights in which the diagonal that
 * splits a cell alternates like a chessboard. World positions are multiplied by the inverse scales
 * into grid units, where a cell is 1 by 1 and the integer part of a position gives its column and
 * row. Point queries go through CellOf and TriangleAt to one triangle of the cell. Ray and segment
 * casts step from cell to cell in WalkCells, test both planes of a cell in CellHit and scale the
 * hit back with ToWorld.
 */
#include "TerrainQuery.h"

#include "EntQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
// Hits this close outside a triangle still count, so that rays along shared edges cannot slip through.
constexpr float kEdgeSlack = 1e-5f;

// Plane i holds the points with n[i] . p + d[i] = 0. Entry 0 is triangle A and entry 1 is B, the
// numbering TriangleAt and InTriangle share.
struct CellPlanes
{
    Vec3 n[2];
    float d[2];
};

// Heights lie row by row, nodesX to a row, and unscaled. There is no range check here, so callers
// test the cell or node first.
float NodeHeight(const TerrainGrid* grid, int col, int row)
{
    return grid->heights[row * grid->nodesX + col];
}

int IsCell(const TerrainGrid* grid, int col, int row)
{
    return col >= 0 && row >= 0 && col < grid->cellsX && row < grid->cellsZ;
}

int IsOdd(int col, int row)
{
    return (col + row) & 1;
}

// The plane of a surface y = h(x, z) through (px, py, pz), with nx = -dh/dx and nz = -dh/dz. As y
// is 1 before scaling, the normal points up and its length is never zero.
void Plane(float nx, float nz, float px, float py, float pz, Vec3* n, float* d)
{
    Vec3Set(n, nx, 1.0f, nz);
    float inv = 1.0f / std::sqrt(nx * nx + 1.0f + nz * nz);
    Vec3Scale(n, inv, n);
    *d = -(n->x * px + n->y * py + n->z * pz);
}

CellPlanes PlanesOf(const TerrainGrid* grid, int col, int row)
{
    CellPlanes c;
    if (!IsCell(grid, col, row))
    {
        for (int i = 0; i < 2; ++i)
        {
            Vec3Set(&c.n[i], 0.0f, 1.0f, 0.0f);
            c.d[i] = 0.0f;
        }
        return c;
    }
    float h00 = NodeHeight(grid, col, row), h10 = NodeHeight(grid, col + 1, row);
    float h01 = NodeHeight(grid, col, row + 1), h11 = NodeHeight(grid, col + 1, row + 1);
    float x = (float)col, z = (float)row;
    // An even cell is split from (0, 0) to (1, 1), an odd one from (1, 0) to (0, 1). Even triangle
    // A has the corners h00, h01 and h11, so its slopes come from h01 - h11 along x and h00 - h01
    // along z. Both planes are anchored at a node on the diagonal, which the two triangles share.
    if (!IsOdd(col, row))
    {
        Plane(h01 - h11, h00 - h01, x, h00, z, &c.n[0], &c.d[0]);
        Plane(h00 - h10, h10 - h11, x, h00, z, &c.n[1], &c.d[1]);
    }
    else
    {
        Plane(h00 - h10, h00 - h01, x + 1.0f, h10, z, &c.n[0], &c.d[0]);
        Plane(h01 - h11, h10 - h11, x + 1.0f, h10, z, &c.n[1], &c.d[1]);
    }
    return c;
}

// 0 for triangle A, 1 for B, of the cell under the grid position (fx, fz).
int TriangleAt(int col, int row, float tx, float tz)
{
    // On the diagonal itself odd cells answer B and even cells A; both planes have the same height
    // there.
    if (IsOdd(col, row))
        return 1.0f - tz > tx ? 0 : 1;
    return tx > tz ? 1 : 0;
}

// The cell under a world position: 0 when the position lies off the nodes (NaN and huge values included,
// tested before any conversion to int).
int CellOf(const TerrainGrid* grid, float x, float z, int* col, int* row, float* tx, float* tz)
{
    if (!grid || !(x >= 0.0f) || !(z >= 0.0f))
        return 0;
    float fx = x * grid->invScaleX, fz = z * grid->invScaleZ;
    // The limit is the node count, not the cell count, so col or row may still name no cell.
    // Callers test IsCell or go through PlanesOf, which does.
    if (!(fx <= (float)grid->nodesX) || !(fz <= (float)grid->nodesZ))
        return 0;
    *col = (int)fx;
    *row = (int)fz;
    *tx = fx - (float)*col;
    *tz = fz - (float)*row;
    return 1;
}

// Tests the point against the triangle's edges, each moved outwards by the slack. Even A is u >=
// 0, v <= 1 and u <= v: (0.2, 0.7) is inside, (0.7, 0.2) belongs to B.
int InTriangle(int col, int row, int which, float x, float z)
{
    float u = x - (float)col, v = z - (float)row;
    const float e = kEdgeSlack;
    if (which == 0)
    {
        if (!IsOdd(col, row))
            return u >= -e && v <= 1.0f + e && u <= v + e;
        return u >= -e && v >= -e && v <= 1.0f - u + e;
    }
    if (IsOdd(col, row))
        return u <= 1.0f + e && v <= 1.0f + e && v >= 1.0f - u - e;
    return u <= 1.0f + e && v >= -e && u >= v - e;
}

// The nearest front-face hit in the cell with 0 <= t <= maxT (grid units), or -1.
float CellHit(const TerrainGrid* grid, int col, int row, const Vec3& o, const Vec3& dir, float maxT)
{
    CellPlanes c = PlanesOf(grid, col, row);
    float best = -1.0f;
    for (int i = 0; i < 2; ++i)
    {
        float f = Vec3Dot(&c.n[i], &dir);
        // Only a ray running against the upward normal counts, so the ground is not hit from
        // below. This also drops f = 0, which would divide by zero, and NaN.
        if (!(f < 0.0f))
            continue;
        float t = -(Vec3Dot(&c.n[i], &o) + c.d[i]) / f;
        if (!(t >= 0.0f) || t > maxT || (best >= 0.0f && t >= best))
            continue;
        // maxT bounds the whole cast, not this cell; it is InTriangle that keeps the hit within
        // the cell.
        if (InTriangle(col, row, i, o.x + t * dir.x, o.z + t * dir.z))
            best = t;
    }
    return best;
}

void ToWorld(const TerrainGrid* grid, const Vec3& o, const Vec3& dir, float t, Vec3* hit)
{
    if (!hit)
        return;
    Vec3Set(hit, (o.x + t * dir.x) * grid->scaleX, (o.y + t * dir.y) * grid->scaleY,
            (o.z + t * dir.z) * grid->scaleZ);
}

// The span [t0, t1] of the ray inside the terrain's box, in grid units; 0 when it never enters.
int ClipToBox(const TerrainGrid* grid, const Vec3& o, const Vec3& dir, float* t0, float* t1)
{
    const float lo[3] = {0.0f, grid->minHeight, 0.0f};
    const float hi[3] = {(float)grid->cellsX, grid->maxHeight, (float)grid->cellsZ};
    const float p[3] = {o.x, o.y, o.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    // Starting enter at 0 leaves out the part of the line behind the origin.
    float enter = 0.0f, leave = kInf;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to these two faces is either outside for good or not limited by this
        // axis.
        if (d[axis] == 0.0f)
        {
            if (p[axis] < lo[axis] || p[axis] > hi[axis])
                return 0;
            continue;
        }
        // With 8 cells along x, p = -2 and d = 0.5 give a = 4 and b = 20, so the ray is over the
        // columns for t from 4 to 20. A negative d swaps the two, hence min and max.
        float a = (lo[axis] - p[axis]) / d[axis], b = (hi[axis] - p[axis]) / d[axis];
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
    if (!(enter <= leave))
        return 0;
    *t0 = enter;
    *t1 = leave;
    return 1;
}

struct Walk
{
    int col, row;
    int stepCol, stepRow;
    float nextX, nextZ; // t where the line crosses the next column / row boundary
    float deltaX, deltaZ;
};

// The t at which the line leaves the cell on this axis. With p = 2.25, d = 0.5 and cell 2 the edge
// is 3 and t = 1.5; the delta is 2, so the edge at 4 follows at t = 3.5.
float Boundary(float p, float d, int cell, int step)
{
    if (d == 0.0f)
        return kInf;
    float edge = (float)(step > 0 ? cell + 1 : cell);
    return (edge - p) / d;
}

Walk StartWalk(const TerrainGrid* grid, const Vec3& o, const Vec3& dir, float t0)
{
    Walk w;
    float x = o.x + t0 * dir.x, z = o.z + t0 * dir.z;
    // An entry on the far border, x = cellsX, floors to a column past the last one; the clamp
    // brings it back.
    w.col = std::clamp((int)std::floor(x), 0, grid->cellsX - 1);
    w.row = std::clamp((int)std::floor(z), 0, grid->cellsZ - 1);
    w.stepCol = dir.x > 0.0f ? 1 : -1;
    w.stepRow = dir.z > 0.0f ? 1 : -1;
    w.nextX = Boundary(o.x, dir.x, w.col, w.stepCol);
    w.nextZ = Boundary(o.z, dir.z, w.row, w.stepRow);
    w.deltaX = dir.x != 0.0f ? std::fabs(1.0f / dir.x) : kInf;
    w.deltaZ = dir.z != 0.0f ? std::fabs(1.0f / dir.z) : kInf;
    return w;
}

// Visits the cells the line's x-z projection crosses from t0 on, nearest first, until tEnd.
float WalkCells(const TerrainGrid* grid, const Vec3& o, const Vec3& dir, float t0, float tEnd)
{
    Walk w = StartWalk(grid, o, dir, t0);
    while (IsCell(grid, w.col, w.row))
    {
        // Cells come in order along the line, so the first one with a hit ends the walk.
        float t = CellHit(grid, w.col, w.row, o, dir, tEnd);
        if (t >= 0.0f)
            return t;
        float next = std::min(w.nextX, w.nextZ);
        if (!(next <= tEnd))
            return -1.0f;
        // At equal t the line passes through a node: the row steps first, and the column follows
        // on the next turn at the same t.
        if (w.nextX < w.nextZ)
        {
            w.col += w.stepCol;
            w.nextX += w.deltaX;
        }
        else
        {
            w.row += w.stepRow;
            w.nextZ += w.deltaZ;
        }
    }
    return -1.0f;
}

Vec3 ToGrid(const TerrainGrid* grid, const Vec3* p)
{
    Vec3 g;
    Vec3Set(&g, p->x * grid->invScaleX, p->y * grid->invScaleY, p->z * grid->invScaleZ);
    return g;
}

// Keeps NaN and infinite input away from the conversion to int in StartWalk.
int Finite(const Vec3* v)
{
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}
} // namespace

void TerGetCellPlanes(const TerrainGrid* grid, int col, int row, Vec3* n1, Vec3* n2, float* d1, float* d2)
{
    if (!grid)
        return;
    CellPlanes c = PlanesOf(grid, col, row);
    if (n1)
        *n1 = c.n[0];
    if (n2)
        *n2 = c.n[1];
    if (d1)
        *d1 = c.d[0];
    if (d2)
        *d2 = c.d[1];
}

// The triangle's corners interpolated: the same surface as its plane, exact at the nodes.
float TerGetHeight(const TerrainGrid* grid, float x, float z)
{
    int col, row;
    float tx, tz;
    if (!CellOf(grid, x, z, &col, &row, &tx, &tz) || !IsCell(grid, col, row))
        return 0.0f;
    float h00 = NodeHeight(grid, col, row), h10 = NodeHeight(grid, col + 1, row);
    float h01 = NodeHeight(grid, col, row + 1), h11 = NodeHeight(grid, col + 1, row + 1);
    float h;
    // In an even cell with h00 = 1, h01 = 2 and h11 = 4, the point tx = 0.25, tz = 0.5 lies in A:
    // 1 + 2 * 0.25 + 1 * 0.5 = 2. Odd B starts from h11 because h00 is not one of its corners.
    if (TriangleAt(col, row, tx, tz) == 0)
        h = IsOdd(col, row) ? h00 + (h10 - h00) * tx + (h01 - h00) * tz
                            : h00 + (h11 - h01) * tx + (h01 - h00) * tz;
    else
        h = IsOdd(col, row) ? h11 + (h11 - h01) * (tx - 1.0f) + (h11 - h10) * (tz - 1.0f)
                            : h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    return h * grid->scaleY;
}

float TerGetSurfaceHeight(const TerrainGrid* grid, float x, float z, int* kind)
{
    float height = TerGetHeight(grid, x, z);
    float water = grid ? grid->waterLevel : 0.0f;
    // The water level is compared with the scaled height, and a height equal to it is dry.
    int below = height < water;
    if (kind)
        *kind = below ? TER_GROUND_WATER : TER_GROUND_DRY;
    return below ? water : height;
}

void TerSampleHeight(const TerrainGrid* grid, float x, float z, TerrainSample* sample)
{
    if (!sample)
        return;
    sample->x = x;
    sample->z = z;
    sample->height = TerGetHeight(grid, x, z);
    sample->waterLevel = grid ? grid->waterLevel : 0.0f;
    sample->kind = sample->height < sample->waterLevel ? TER_GROUND_WATER : TER_GROUND_DRY;
}

void TerSampleNormal(const TerrainGrid* grid, float x, float z, TerrainSample* sample)
{
    int col, row;
    float tx, tz;
    if (!sample || !CellOf(grid, x, z, &col, &row, &tx, &tz))
        return;
    CellPlanes c = PlanesOf(grid, col, row);
    const Vec3& n = c.n[TriangleAt(col, row, tx, tz)];
    sample->normal[0] = n.x;
    sample->normal[1] = n.y;
    sample->normal[2] = n.z;
}

int TerRayCast(const TerrainGrid* grid, const Vec3* origin, const Vec3* dir, Vec3* hit)
{
    if (!grid || !origin || !dir || !Finite(origin) || !Finite(dir))
        return 0;
    Vec3 o = ToGrid(grid, origin);
    float t0, t1;
    if (!ClipToBox(grid, o, *dir, &t0, &t1))
        return 0;
    float t = WalkCells(grid, o, *dir, t0, t1);
    if (t < 0.0f)
        return 0;
    ToWorld(grid, o, *dir, t, hit);
    return 1;
}

int TerSegmentCast(const TerrainGrid* grid, const Vec3* p0, const Vec3* p1, Vec3* hit)
{
    if (!grid || !p0 || !p1 || !Finite(p0) || !Finite(p1))
        return 0;
    Vec3 o = ToGrid(grid, p0);
    Vec3 end = ToGrid(grid, p1);
    // The walk starts at p0 without clipping, so p0 must lie over a cell. Rows are tested first: a
    // point outside both ways gives -1.
    if (!(o.z >= 0.0f && o.z < (float)grid->cellsZ))
        return -1;
    if (!(o.x >= 0.0f && o.x < (float)grid->cellsX))
        return -2;
    Vec3 dir;
    Vec3Sub(&end, &o, &dir);
    float length = Vec3Length(&dir);
    if (!(length > 0.0f))
        return 0;
    // With a unit direction t is a distance in grid units, so p1 lies at t = length.
    Vec3Scale(&dir, 1.0f / length, &dir);
    float t = WalkCells(grid, o, dir, 0.0f, length);
    if (t < 0.0f)
        return 0;
    ToWorld(grid, o, dir, t, hit);
    return 1;
}

Vec3 TerNodeNormal(const TerrainGrid* grid, int col, int row)
{
    Vec3 n;
    Vec3Set(&n, 0.0f, 1.0f, 0.0f);
    // A border node lacks a neighbour on at least one side, which the differences below would
    // read.
    if (!grid || col <= 0 || row <= 0 || col >= grid->nodesX - 1 || row >= grid->nodesZ - 1)
        return n;
    float gx = NodeHeight(grid, col - 1, row) - NodeHeight(grid, col + 1, row);
    float gz = NodeHeight(grid, col, row - 1) - NodeHeight(grid, col, row + 1);
    // The patches are lit as the tracks were made to look: the gradient turned 45 degrees about y, with
    // y = 0.5. Only the drawing uses it; the ground queries take the true triangle normals.
    Vec3Set(&n, gx + gz, 0.5f, gz - gx);
    float inv = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return *Vec3Scale(&n, inv, &n);
}

int TerrainIntersectQuery(const TerrainGrid* grid, EntQuery* q, Ent* node)
{
    if (!q)
        return 0;
    Vec3 hit;
    int found = 0;
    if (q->type == ENT_QUERY_RAY)
        found = TerRayCast(grid, &q->p0, &q->dir, &hit);
    else if (q->type == ENT_QUERY_SEGMENT)
        found = TerSegmentCast(grid, &q->p0, &q->p1, &hit);
    else
        return -1;
    // Compared with 1 because the segment cast also returns -1 and -2, which leave hit unset.
    // Without a hit the query's fields stay as they were.
    if (found == 1)
    {
        q->hitPoint = hit;
        q->hitEnt = node;
    }
    return 0;
}
