// The ground queries over a terrain grid: heights, normals, cell planes and ray or segment hits. Positions
// are world positions; every answer off the grid is a height of 0, a flat normal, or no hit.
#pragma once

#include "TerrainGrid.h"

struct Ent;
struct EntQuery;

// The world height of the terrain's triangle under (x, z); 0 off the cells.
float TerGetHeight(const TerrainGrid* grid, float x, float z);
// max(terrain height, water level); *kind TER_GROUND_WATER when the terrain lies below the water level.
float TerGetSurfaceHeight(const TerrainGrid* grid, float x, float z, int* kind);
// x, height, z, water level and kind of the request's (x, z).
void TerSampleHeight(const TerrainGrid* grid, float x, float z, TerrainSample* sample);
// The unit normal of the triangle under (x, z); nothing written off the grid.
void TerSampleNormal(const TerrainGrid* grid, float x, float z, TerrainSample* sample);
// The planes of the cell's two triangles A and B in grid units (unit normals, n . p + d = 0); flat planes
// through height 0 for cells off the grid. d1 and d2 may be NULL.
void TerGetCellPlanes(const TerrainGrid* grid, int col, int row, Vec3* n1, Vec3* n2, float* d1, float* d2);
// The first hit of the ray from origin along the unit direction dir, never behind the origin: 1 with the
// point in *hit, else 0.
int TerRayCast(const TerrainGrid* grid, const Vec3* origin, const Vec3* dir, Vec3* hit);
// The first hit between p0 and p1: 1 with the point in *hit, 0 for none, -1 when p0 lies outside the rows,
// -2 outside the columns.
int TerSegmentCast(const TerrainGrid* grid, const Vec3* p0, const Vec3* p1, Vec3* hit);
// The vertex normal the patches are lit with, of node (col, row); (0, 1, 0) on the border.
Vec3 TerNodeNormal(const TerrainGrid* grid, int col, int row);

// The ray or segment of an entity query against the grid, for the terrain entity classes: a hit stores
// the point and node. 0 for rays and segments (hit or not), -1 for any other query type.
int TerrainIntersectQuery(const TerrainGrid* grid, EntQuery* q, Ent* node);
