// The terrain's collision shape: an ODE shape class of our own over the terrain grid's node heights.
// It lies at the world origin with the grid's axes (x along columns, z along rows, y up) and covers the
// square (0, 0)..(side, side); it never moves and has no body. Every cell (i, j) has the corners
// A (i, j), B (i+1, j), C (i, j+1), D (i+1, j+1). Like the terrain's own drawing and queries, a cell with i +
// j odd is split along B-C into A-B-C and D-C-B, a cell with i + j even along A-D into A-B-D and A-D-C.
#pragma once

#include <ode/ode.h>

// Cells along a side, at most; a power of two.
constexpr int kHeightFieldMaxCells = 16384;
// Contacts one test inside a cell may report.
constexpr int kHeightFieldCellContacts = 10;
// Up to this many cells a side the cells' planes and edges are worked out once, when the field is made;
// larger fields work them out cell by cell as they are tested.
constexpr int kHeightFieldTableCells = 512;

// What a cell's tests need that depends only on the field: its two triangles' planes in contact order, and
// its edges (the diagonal, B-D, C-D) with their contact normals.
struct HeightFieldCell
{
    float plane[2][4];
    float edgeDir[3][3];
    float edgeLength[3];
    float edgeNormal[3][3];
};

class HeightFieldGeom
{
  public:
    // Every new physics world registers the class (ODE forgets it when it closes): the class number.
    static int RegisterGeomClass();
    // The world's last release, when ODE closes and drops the class.
    static void ForgetGeomClass();
    static int GeomClass();
    // The shape over heights, which holds (cellsPerSide + 1) rows of cellsPerSide + 1 nodes and must outlive
    // it (it is neither copied nor freed). nodeRows must be cellsPerSide + 1: the grid is square. NULL
    // (logged) for a grid that is not square, not a power of two or out of range, or for a bad scale.
    static dGeomID Create(dSpaceID space, float* heights, int nodeRows, float heightScale, float sideLength,
                          int cellsPerSide);
    // NULL when geom is not a height field.
    static HeightFieldGeom* FromGeom(dGeomID geom);

    // The scaled height of node (i, j); indices outside 0..N take the nearest edge node.
    float NodeHeight(int i, int j) const;
    // The surface height at a point of the x-z plane; outside the square the edge heights go on flat.
    float HeightAt(float x, float z) const;
    static void ComputeBounds(dGeomID geom, dReal aabb[6]);
    // The collider for spheres, boxes and capped cylinders: contacts with the terrain as first shape and
    // normals that separate the pair when the terrain moves along them.
    static int Collide(dGeomID terrain, dGeomID other, int flags, dContactGeom* contacts, int stride);
    // Contacts of one cell, at most room: the diagonal edge (B-C or A-D), edges B-D and C-D, then triangle
    // A-B-C (A-B-D), then D-C-B (A-D-C).
    int CollideCell(int i, int j, dGeomID other, int room, int flags, dContactGeom* contacts, int stride);

    float mSideLength = 0;
    // Not owned.
    float* mHeights = nullptr;
    float mMinHeight = 0;
    float mMaxHeight = 0;
    float mCellSize = 0;
    float mHeightScale = 0;
    int mCellsPerSide = 0;
    dGeomID mGeom = nullptr;
    // N x N cells, or NULL for a large field; owned.
    HeightFieldCell* mCells = nullptr;
    // Reused by every cell test; they belong to no space.
    dGeomID mRay = nullptr;
    dGeomID mPlane = nullptr;

    // 1 when the cell is split along A-D.
    static int SplitsAlongAD(int i, int j);

  private:
    void Corner(int i, int j, dVector3 out) const;
    void ComputeCell(int i, int j, HeightFieldCell* out) const;
    const HeightFieldCell* CellShape(int i, int j, HeightFieldCell* scratch) const;
    int BuriedContact(dGeomID other, const dReal* aabb, dContactGeom* contact);
    int RayHit(const dReal* from, const dReal* dir, dReal length, dGeomID other, int flags, dVector3 hit);
    int EdgeContacts(int i, int j, const HeightFieldCell& cell, dGeomID other, int room, int flags,
                     dContactGeom* contacts, int stride);
    int TriangleContacts(int i, int j, int which, const float* plane, dGeomID other, int room, int flags,
                         dContactGeom* contacts, int stride);
    void FillContact(dContactGeom* contact, const dReal* pos, const dReal* normal, dReal depth,
                     dGeomID other) const;
};
