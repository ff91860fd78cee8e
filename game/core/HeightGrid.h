// A square-celled height grid with region edits, raw int32 height files and a grey TGA view of it.
#pragma once

#include "Vec3.h"

constexpr int kHeightFileHeaderSize = 256;

class HeightGrid
{
  public:
    HeightGrid();
    ~HeightGrid();
    HeightGrid(const HeightGrid&) = delete;
    HeightGrid& operator=(const HeightGrid&) = delete;

    // Only on a grid without heights; -1 for a grid that has them, a size below 1 or no memory.
    int Create(int cellsX, int cellsZ);
    int CreateSquare(int cells) { return Create(cells, cells); }
    // Sample (col, row), both clamped into the grid. 0 without heights.
    float Height(int col, int row) const;
    void ScaleAll(float f);
    void UpdateMinMax();
    void ResetRegion();
    // Clamped into the grid, corners put in order.
    void SetRegion(int x0, int z0, int x1, int z1);
    void FillRegion(float v);
    void ScaleRegion(float f);
    void AddRegion(float v);
    void RegionMinMax(float* min, float* max) const;
    void PrintRegion() const;
    // The planes (n.p + d = 0) of the cell's two triangles, the cell clamped into the grid.
    void CellPlanes(int col, int row, Vec3* normal1, Vec3* normal2, float* offset1, float* offset2) const;
    // x and z in grid fractions, clamped to 0..1.
    float HeightAt(float x, float z) const;
    // -1 for a missing file, a length that is none of the square sizes, or a grid that has heights.
    int LoadRaw(const char* path);
    int SaveRaw(const char* path) const;
    // Each channel = (height + offset) x scale clamped to 0..255.
    int SaveTga(const char* path, float offset, float scale) const;

    int mCellsX, mCellsZ;
    int mSamplesX, mSamplesZ;
    float mInvCellsX, mInvCellsZ;
    float* mHeights;
    float mMinHeight, mMaxHeight;
    int mRegionX0, mRegionZ0, mRegionX1, mRegionZ1;

  private:
    template <typename Fn> void ForRegion(Fn fn);
    void Corners(int col, int row, Vec3 corner[4]) const;
    int CellOf(float f, int cells, float* frac) const;
};

// A 256 x 256-cell grid filled with 128, written as "Test.tga" into folder.
int HeightGridTest(const char* folder);
