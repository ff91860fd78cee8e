#include "TerrainPatchIndex.h"

#include "D3dIndexBuffer.h"
#include "D3dVertexBuffer.h"

#include <utility>

namespace
{
// Builds triangles, each turned clockwise seen from above (x right, z up the page).
struct IndexList
{
    uint16_t* out;
    int room;
    int a;
    int count;

    int Vertex(int r, int k) const { return r * (a + 1) + k; }

    void Add(int r0, int k0, int r1, int k1, int r2, int k2)
    {
        int cross = (k1 - k0) * (r2 - r0) - (r1 - r0) * (k2 - k0);
        if (cross > 0)
        {
            std::swap(r1, r2);
            std::swap(k1, k2);
        }
        if (out && (count + 1) * 3 <= room)
        {
            uint16_t* t = out + count * 3;
            t[0] = (uint16_t)Vertex(r0, k0);
            t[1] = (uint16_t)Vertex(r1, k1);
            t[2] = (uint16_t)Vertex(r2, k2);
        }
        ++count;
    }
};

// The two triangles of cell (r, k) by its parity; half 0 or 1 picks one of them, -1 both.
void AddCell(IndexList* list, int r, int k, int half)
{
    if (((r + k) & 1) == 0)
    {
        if (half != 1)
            list->Add(r, k, r + 1, k, r + 1, k + 1);
        if (half != 0)
            list->Add(r, k, r + 1, k + 1, r, k + 1);
        return;
    }
    if (half != 1)
        list->Add(r + 1, k, r, k + 1, r, k);
    if (half != 0)
        list->Add(r + 1, k, r + 1, k + 1, r, k + 1);
}

// The cell of step i along a side: (r, k).
void SideCell(int side, int a, int i, int* r, int* k)
{
    switch (side)
    {
    case TER_SIDE_NEXT_ROW:
        *r = a - 1;
        *k = i;
        return;
    case TER_SIDE_PREV_ROW:
        *r = 0;
        *k = i;
        return;
    case TER_SIDE_NEXT_COL:
        *r = i;
        *k = a - 1;
        return;
    default:
        *r = i;
        *k = 0;
        return;
    }
}

// Which half of a corner cell lies on the side: the triangle with an edge on the side's border line.
int CornerHalf(int side, int a, int r, int k)
{
    // Triangle 0 of each parity holds the cell's edge at k (even) or at r (odd); see AddCell.
    int even = ((r + k) & 1) == 0;
    switch (side)
    {
    case TER_SIDE_NEXT_ROW: // border r = a: even triangle 0 has edge (r+1, k)-(r+1, k+1); odd triangle 1
        return even ? 0 : 1;
    case TER_SIDE_PREV_ROW: // border r = 0: even triangle 1 has (r, k)-(r, k+1); odd triangle 0
        return even ? 1 : 0;
    case TER_SIDE_NEXT_COL: // border k = a: even triangle 1, odd triangle 1
        return 1;
    default: // border k = 0: even triangle 0, odd triangle 0
        (void)a;
        return 0;
    }
}

void AddEdge(IndexList* list, int side)
{
    int a = list->a;
    for (int i = 0; i < a; ++i)
    {
        int r, k;
        SideCell(side, a, i, &r, &k);
        int corner = i == 0 || i == a - 1;
        AddCell(list, r, k, corner ? CornerHalf(side, a, r, k) : -1);
    }
}

struct Point
{
    int r, k;
};

// Vertex j of a side's border line (outer 1) or of the line just inside it (outer 0).
Point SideVertex(int side, int a, int outer, int j)
{
    switch (side)
    {
    case TER_SIDE_NEXT_ROW:
        return {outer ? a : a - 1, j};
    case TER_SIDE_PREV_ROW:
        return {outer ? 0 : 1, j};
    case TER_SIDE_NEXT_COL:
        return {j, outer ? a : a - 1};
    default:
        return {j, outer ? 0 : 1};
    }
}

void AddPoints(IndexList* list, Point p0, Point p1, Point p2)
{
    list->Add(p0.r, p0.k, p1.r, p1.k, p2.r, p2.k);
}

// A fan over the even border vertices: each pair of border cells gets one triangle from the border edge
// to the inner vertex between, and the inner line is closed up to its neighbours except at the corners.
void AddStitch(IndexList* list, int side)
{
    int a = list->a;
    int pairs = a / 2;
    for (int p = 0; p < pairs; ++p)
    {
        Point b0 = SideVertex(side, a, 1, 2 * p), b1 = SideVertex(side, a, 1, 2 * p + 2);
        Point i0 = SideVertex(side, a, 0, 2 * p), i1 = SideVertex(side, a, 0, 2 * p + 1);
        Point i2 = SideVertex(side, a, 0, 2 * p + 2);
        AddPoints(list, i1, b0, b1);
        if (p > 0)
            AddPoints(list, i0, b0, i1);
        if (p < pairs - 1)
            AddPoints(list, i1, b1, i2);
    }
}

void Build(IndexList* list, int kind)
{
    int a = list->a;
    if (kind == TER_IB_FULL)
    {
        for (int r = 0; r < a; ++r)
            for (int k = 0; k < a; ++k)
                AddCell(list, r, k, -1);
        return;
    }
    if (kind == TER_IB_INNER)
    {
        for (int r = 1; r < a - 1; ++r)
            for (int k = 1; k < a - 1; ++k)
                AddCell(list, r, k, -1);
        return;
    }
    if (kind < TER_IB_STITCH)
        AddEdge(list, kind - TER_IB_EDGE);
    else
        AddStitch(list, kind - TER_IB_STITCH);
}

int ValidKind(int kind, int lod)
{
    return kind >= 0 && kind < kTerIbKinds && lod >= 0 && lod < kTerLevels;
}
} // namespace

int TerLevelCells(int lod)
{
    return kTerPatchSize >> lod;
}

int TerPatchTriangleCount(int kind, int lod)
{
    if (!ValidKind(kind, lod))
        return -1;
    IndexList list = {nullptr, 0, TerLevelCells(lod), 0};
    Build(&list, kind);
    return list.count;
}

int TerPatchIndices(int kind, int lod, uint16_t* out, int room)
{
    int count = TerPatchTriangleCount(kind, lod);
    if (count < 0 || !out || count * 3 > room)
        return -1;
    IndexList list = {out, room, TerLevelCells(lod), 0};
    Build(&list, kind);
    return list.count;
}

int TerBuildIndexBuffers(TerrainGrid* grid)
{
    if (!grid)
        return -1;
    int result = 0;
    for (int kind = 0; kind < kTerIbKinds; ++kind)
    {
        for (int lod = 0; lod < kTerLevels; ++lod)
        {
            if (grid->indexBuffers[kind][lod])
                continue;
            int triangles = TerPatchTriangleCount(kind, lod);
            D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_STATIC, triangles * 3);
            uint16_t* indices = ib ? D3dIbLock(ib, triangles * 3) : nullptr;
            if (!indices)
            {
                D3dIbFree(ib);
                result = -1;
                continue;
            }
            TerPatchIndices(kind, lod, indices, triangles * 3);
            D3dIbUnlock(ib);
            grid->indexBuffers[kind][lod] = ib;
            grid->ibTriangles[kind][lod] = triangles;
        }
    }
    return result;
}
