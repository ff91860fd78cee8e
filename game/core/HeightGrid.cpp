/*
 * Holds a rectangular grid of height samples and answers height queries between them, with region
 * edits and file input and output. Create or LoadRaw allocates the samples once; after that the
 * class edits them in place and the destructor frees them. Cells lie between samples, so a grid
 * has one more sample than cells on each axis, stored row by row. HeightAt takes positions as
 * fractions of the whole grid, finds the cell with CellOf and solves one of the two triangle
 * planes from CellPlanes.
 */
#include "HeightGrid.h"

#include "I3dPixel.h"
#include "I3dTga.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlStr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

constexpr int kSquareSizes[] = {128, 256, 512, 1024, 2048};

int Clamp(int v, int lo, int hi)
{
    // Keeps v from lo to hi, both included.
    return v < lo ? lo : (v > hi ? hi : v);
}

// The cells of a square grid whose raw file has this length, or 0.
int CellsForLength(long length)
{
    for (int n : kSquareSizes)
    {
        // A raw file is a header and 4 bytes per sample: 128 cells make 129 * 129 = 16641 samples,
        // so 66564 bytes after the header.
        long samples = (long)(n + 1) * (n + 1);
        if (length == samples * 4 + kHeightFileHeaderSize)
            return n;
    }
    return 0;
}

// The plane through three corners with its normal pointing up.
void PlaneOf(const Vec3* a, const Vec3* b, const Vec3* c, Vec3* normal, float* offset)
{
    Vec3 ab, ac;
    Vec3Sub(b, a, &ab);
    Vec3Sub(c, a, &ac);
    Vec3Cross(&ab, &ac, normal);
    // The corner order decides which way the cross product points, so a downward normal is turned
    // over.
    if (normal->y < 0.0f)
        Vec3Scale(normal, -1.0f, normal);
    Vec3Normalize(normal);
    // Chosen so that dot(normal, p) + offset is 0 on the plane; HeightAt solves this for y.
    if (offset)
        *offset = -Vec3Dot(normal, a);
}

} // namespace

HeightGrid::HeightGrid()
    : mCellsX(0), mCellsZ(0), mSamplesX(0), mSamplesZ(0), mInvCellsX(0.0f), mInvCellsZ(0.0f),
      mHeights(nullptr), mMinHeight(0.0f), mMaxHeight(0.0f)
{
    ResetRegion();
}

HeightGrid::~HeightGrid()
{
    SlFree(mHeights);
}

// Works once per grid: a grid that has heights, or a side outside 1 to 8192 cells, gives -1 and
// changes nothing. The new heights are not filled in, so the caller must write them before
// reading.
int HeightGrid::Create(int cellsX, int cellsZ)
{
    if (mHeights || cellsX < 1 || cellsZ < 1 || cellsX > 8192 || cellsZ > 8192)
        return -1;
    size_t count = (size_t)(cellsX + 1) * (size_t)(cellsZ + 1);
    mHeights = static_cast<float*>(SlMalloc(count * sizeof(float)));
    if (!mHeights)
        return -1;
    mCellsX = cellsX;
    mCellsZ = cellsZ;
    mSamplesX = cellsX + 1;
    mSamplesZ = cellsZ + 1;
    mInvCellsX = 1.0f / (float)cellsX;
    mInvCellsZ = 1.0f / (float)cellsZ;
    ResetRegion();
    return 0;
}

// Positions outside the grid read the nearest edge sample; an empty grid reads 0.
float HeightGrid::Height(int col, int row) const
{
    if (!mHeights)
        return 0.0f;
    col = Clamp(col, 0, mSamplesX - 1);
    row = Clamp(row, 0, mSamplesZ - 1);
    return mHeights[col + row * mSamplesX];
}

void HeightGrid::ScaleAll(float f)
{
    for (int i = 0; i < mSamplesX * mSamplesZ; i++)
        mHeights[i] *= f;
}

// Edits do not update the stored range, so call this after them. LoadRaw does it itself.
void HeightGrid::UpdateMinMax()
{
    int count = mSamplesX * mSamplesZ;
    if (!mHeights || count <= 0)
        return;
    mMinHeight = mMaxHeight = mHeights[0];
    for (int i = 1; i < count; i++)
    {
        if (mHeights[i] < mMinHeight)
            mMinHeight = mHeights[i];
        if (mHeights[i] > mMaxHeight)
            mMaxHeight = mHeights[i];
    }
}

// Selects the whole grid. Both ends are inclusive; without samples the far ends are -1, which
// makes the region empty.
void HeightGrid::ResetRegion()
{
    mRegionX0 = 0;
    mRegionZ0 = 0;
    mRegionX1 = mSamplesX - 1;
    mRegionZ1 = mSamplesZ - 1;
}

// Takes the corners in any order and pulls them into the grid, so the region loops can index
// without checks. On 129 samples, x from 200 to 5 becomes 5 to 128.
void HeightGrid::SetRegion(int x0, int z0, int x1, int z1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (z0 > z1)
        std::swap(z0, z1);
    int maxX = mSamplesX > 0 ? mSamplesX - 1 : 0;
    int maxZ = mSamplesZ > 0 ? mSamplesZ - 1 : 0;
    mRegionX0 = Clamp(x0, 0, maxX);
    mRegionZ0 = Clamp(z0, 0, maxZ);
    mRegionX1 = Clamp(x1, 0, maxX);
    mRegionZ1 = Clamp(z1, 0, maxZ);
}

// Passes each height by reference, so the function edits the grid in place.
template <typename Fn> void HeightGrid::ForRegion(Fn fn)
{
    if (!mHeights)
        return;
    for (int z = mRegionZ0; z <= mRegionZ1; z++)
        for (int x = mRegionX0; x <= mRegionX1; x++)
            fn(mHeights[x + z * mSamplesX]);
}

void HeightGrid::FillRegion(float v)
{
    ForRegion([v](float& h) { h = v; });
}

void HeightGrid::ScaleRegion(float f)
{
    ForRegion([f](float& h) { h *= f; });
}

void HeightGrid::AddRegion(float v)
{
    ForRegion([v](float& h) { h += v; });
}

void HeightGrid::RegionMinMax(float* min, float* max) const
{
    if (!mHeights)
    {
        *min = *max = 0.0f;
        return;
    }
    *min = *max = mHeights[mRegionX0 + mRegionZ0 * mSamplesX];
    for (int z = mRegionZ0; z <= mRegionZ1; z++)
        for (int x = mRegionX0; x <= mRegionX1; x++)
        {
            float h = mHeights[x + z * mSamplesX];
            if (h < *min)
                *min = h;
            if (h > *max)
                *max = h;
        }
}

void HeightGrid::PrintRegion() const
{
    if (!mHeights)
        return;
    for (int z = mRegionZ0; z <= mRegionZ1; z++)
    {
        for (int x = mRegionX0; x <= mRegionX1; x++)
            printf("%4f ", mHeights[x + z * mSamplesX]);
        printf("\n");
    }
}

// Corners 00, 10, 01, 11 of the cell in grid-fraction space.
void HeightGrid::Corners(int col, int row, Vec3 corner[4]) const
{
    for (int k = 0; k < 4; k++)
    {
        // Bit 0 of k steps the column and bit 1 the row, so k = 2 is the corner one row on in the
        // same column.
        int c = col + (k & 1), r = row + (k >> 1);
        Vec3Set(&corner[k], (float)c * mInvCellsX, Height(c, r), (float)r * mInvCellsZ);
    }
}

void HeightGrid::CellPlanes(int col, int row, Vec3* normal1, Vec3* normal2, float* offset1,
                            float* offset2) const
{
    col = Clamp(col, 0, mCellsX - 1);
    row = Clamp(row, 0, mCellsZ - 1);
    Vec3 c[4];
    Corners(col, row, c);
    // The diagonal alternates like a chessboard. Cells with an odd column plus row are split from
    // corner 10 to 01, the others from 00 to 11. The side test in HeightAt relies on this split
    // and on which triangle comes first.
    if ((col ^ row) & 1)
    {
        PlaneOf(&c[0], &c[1], &c[2], normal1, offset1);
        PlaneOf(&c[1], &c[2], &c[3], normal2, offset2);
    }
    else
    {
        PlaneOf(&c[0], &c[2], &c[3], normal1, offset1);
        PlaneOf(&c[0], &c[1], &c[3], normal2, offset2);
    }
}

// Turns a 0 to 1 position into a cell and the fraction within it. With 4 cells, 0.3 scales to 1.2,
// which is cell 1 and fraction 0.2. Position 1 gives the last cell with fraction 1, not a cell
// past the end.
int HeightGrid::CellOf(float f, int cells, float* frac) const
{
    // Written as a negation so that NaN also becomes 0.
    if (!(f > 0.0f))
        f = 0.0f;
    if (f > 1.0f)
        f = 1.0f;
    float scaled = f * (float)cells;
    int cell = Clamp((int)scaled, 0, cells - 1);
    *frac = scaled - (float)cell;
    return cell;
}

float HeightGrid::HeightAt(float x, float z) const
{
    if (!mHeights)
        return 0.0f;
    float fx, fz;
    int col = CellOf(x, mCellsX, &fx);
    int row = CellOf(z, mCellsZ, &fz);
    Vec3 n1, n2;
    float d1, d2;
    CellPlanes(col, row, &n1, &n2, &d1, &d2);
    // Picks the triangle by the side of the diagonal. In an odd cell, fractions 0.2 and 0.3 give
    // 0.7 > 0.2, so the first plane, the one at corner 00, is used.
    int first = ((col ^ row) & 1) ? (1.0f - fz > fx) : (fx <= fz);
    const Vec3& n = first ? n1 : n2;
    float d = first ? d1 : d2;
    float px = (float)col * mInvCellsX + fx * mInvCellsX;
    float pz = (float)row * mInvCellsZ + fz * mInvCellsZ;
    // Solves the plane for y. The divisor is not zero, because the three corners never lie on one
    // line when seen from above.
    return -(px * n.x + pz * n.z + d) / n.y;
}

// Reads a square grid whose size follows from the file length alone. It needs an empty grid and
// returns -1 if the file or its length does not fit.
int HeightGrid::LoadRaw(const char* path)
{
    if (mHeights)
    {
        SlLog(SL_LOG_WARNING, "HeightGrid: %s not loaded into a grid that has heights\n", path);
        return -1;
    }
    void* data = nullptr;
    int size = SlFileLoadQuiet(&data, path, 0);
    if (size <= 0)
    {
        SlFree(data);
        return -1;
    }
    int cells = CellsForLength(size);
    if (!cells || CreateSquare(cells) != 0)
    {
        SlLog(SL_LOG_WARNING, "HeightGrid: %s has a length (%i) of no height grid\n", path, size);
        SlFree(data);
        return -1;
    }
    const unsigned char* raw = (const unsigned char*)data + kHeightFileHeaderSize;
    for (int i = 0; i < mSamplesX * mSamplesZ; i++)
    {
        int32_t v;
        // Copied byte by byte, so the sample needs no alignment in the buffer. The values are
        // 32-bit integers in the machine's byte order.
        memcpy(&v, raw + (size_t)i * 4, 4);
        mHeights[i] = (float)v;
    }
    SlFree(data);
    UpdateMinMax();
    return 0;
}

// Builds the whole file in memory and writes it in one go, with a zeroed header.
int HeightGrid::SaveRaw(const char* path) const
{
    if (!mHeights)
        return -1;
    size_t count = (size_t)mSamplesX * mSamplesZ;
    size_t size = kHeightFileHeaderSize + count * 4;
    unsigned char* image = static_cast<unsigned char*>(SlMalloc(size));
    if (!image)
        return -1;
    SlMemZero(image, kHeightFileHeaderSize);
    for (size_t i = 0; i < count; i++)
    {
        // The fraction is cut off toward zero: 3.7 is stored as 3 and -3.7 as -3.
        int32_t v = (int32_t)mHeights[i];
        memcpy(image + kHeightFileHeaderSize + i * 4, &v, 4);
    }
    int file = SlFileOpen(path, SL_FILE_WRITE);
    int written = file >= 0 ? SlFileWrite(file, image, (int)size) : -1;
    if (file >= 0)
        SlFileClose(file);
    SlFree(image);
    if (written == (int)size)
        return 0;
    SlLog(SL_LOG_GENERAL, "HeightGrid: could not write %s\n", path);
    // Removes the partial file after a short write. If the open failed, nothing is deleted.
    if (file >= 0)
        SlFileDelete(path);
    return -1;
}

int HeightGrid::SaveTga(const char* path, float offset, float scale) const
{
    if (!mHeights)
        return -1;
    int pitch = mSamplesX * 3;
    unsigned char* pixels = static_cast<unsigned char*>(SlMalloc((size_t)pitch * mSamplesZ));
    if (!pixels)
        return -1;
    for (int i = 0; i < mSamplesX * mSamplesZ; i++)
    {
        float v = (mHeights[i] + offset) * scale;
        // Clamps before the cast, with NaN going to black. Height 20 with offset 10 and scale 2
        // gives grey 60.
        unsigned char grey = !(v > 0.0f) ? 0 : (v >= 255.0f ? 255 : (unsigned char)v);
        memset(pixels + (size_t)i * 3, grey, 3);
    }
    int result = I3dTgaSave(path, mSamplesX, mSamplesZ, I3D_FMT_R8G8B8, pixels, pitch, nullptr);
    SlFree(pixels);
    return result;
}

// Writes a 257 by 257 image of even grey 128. The file name is appended directly, so folder must
// end with a separator.
int HeightGridTest(const char* folder)
{
    char path[260];
    if (SlStrCopy(path, folder, sizeof(path)) != 0 || SlStrAppend(path, "Test.tga", sizeof(path)) != 0)
        return -1;
    HeightGrid grid;
    if (grid.CreateSquare(256) != 0)
        return -1;
    grid.FillRegion(128.0f);
    return grid.SaveTga(path, 0.0f, 1.0f);
}
