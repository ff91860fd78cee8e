// The height-field terrain: a grid of node heights from a grey-scale height map, cut into square patches
// drawn with a level of detail each, textured per tile, and the record the ground queries read.
// Grid column col runs along x, row along z; node (col, row) lies at (col, height, row) x the scale.
#pragma once

#include "Mat4.h"
#include "SlSystem.h"
#include "Vec3.h"

#include <cstdint>

struct D3dIndexBuffer;
struct D3dVertexBuffer;
struct RenderTechnique;

constexpr int kTerPatchSize = 32;
constexpr int kTerLevels = 4;
constexpr int kTerIbKinds = 10;
constexpr int kTerIbSlots = 5;
// Cells along a side at most; sides must be a positive multiple of kTerPatchSize.
constexpr int kTerMaxCells = 1024;
// The pool holds at least this many vertex buffers, and four per patch on big grids.
constexpr int kTerVbPoolMin = 600;
constexpr int kTerVbPoolPerPatch = 4;
constexpr int kTerVbCreationMark = 10000;
constexpr int kTerVertexBytes = 32;
// Every node's raw height when the height map is missing or does not fit the grid.
constexpr float kTerFlatHeight = 28.0f;
constexpr float kTerDefaultDetailDist = 56.0f;
constexpr float kTerDefaultLodUnit = 48.0f;
constexpr float kTerDefaultDetailTile = 1.0f;
// One tile texture covers this many patches a side; the base texture 16.
constexpr int kTerTilePatches = 4;
constexpr int kTerBasePatches = 16;
constexpr const char* kTerHeightMapSuffix = " elevation.tga";
constexpr const char* kTerTileFormat = "%sTex%02ix%02i.dds";
constexpr int kTerTexNone = -1;
constexpr int kTerTexFailed = -2;
constexpr uint32_t kTerWireColor = 0xFF00FF00;

// TerrainPatch::crackFlags: the neighbour on that side is coarser.
enum TerCrackFlag : uint8_t
{
    TER_CRACK_NEXT_ROW = 1,
    TER_CRACK_PREV_ROW = 2,
    TER_CRACK_NEXT_COL = 4,
    TER_CRACK_PREV_COL = 8,
};

// The kinds of patch index buffers: the whole patch, the block inside the border cells, and each side's
// plain and stitched strips, in the side order last row, first row, last column, first column.
constexpr int TER_IB_FULL = 0;
constexpr int TER_IB_INNER = 1;
constexpr int TER_IB_EDGE = 2;
constexpr int TER_IB_STITCH = 6;

constexpr int TER_SIDE_NEXT_ROW = 0;
constexpr int TER_SIDE_PREV_ROW = 1;
constexpr int TER_SIDE_NEXT_COL = 2;
constexpr int TER_SIDE_PREV_COL = 3;
constexpr int TER_SIDES = 4;

// TerrainSample::kind and the kind of TerGetSurfaceHeight.
enum TerGroundKind
{
    TER_GROUND_DRY = 1,
    TER_GROUND_WATER = 2,
};

// TerrainSample::want bits.
enum TerSampleWant
{
    TER_WANT_HEIGHT = 1,
    TER_WANT_NORMAL = 2,
};

// The record of the ground query (EntMsg::QueryGround). The caller sets x, z and want.
struct TerrainSample
{
    float x;
    float height;
    float z;
    float waterLevel;
    int32_t kind;
    float normal[3];
    int32_t want;
};

struct TerrainPatch
{
    int32_t vbSlot;
    float minHeight, maxHeight;
    int32_t lod;
    int32_t visible;
    int32_t builtLod;
    int32_t texture;
    float distance;
    uint8_t crackFlags;
    D3dIndexBuffer* waterIb;
    TerrainPatch* nextRow;
    TerrainPatch* prevRow;
    TerrainPatch* nextCol;
    TerrainPatch* prevCol;
    int32_t waterTriangles;
    int32_t patchCol, patchRow;
};

struct TerrainVbSlot
{
    D3dVertexBuffer* vb;
    int32_t vertexCount;
    int32_t inUse;
};

struct TerrainGrid
{
    int32_t nodesX, nodesZ;
    int32_t nodeCount;
    int32_t cellsX, cellsZ;
    int32_t cellCount;
    int32_t patchSize;
    int32_t patchesX, patchesZ;
    int32_t patchCount;
    TerrainPatch* patches;
    float scaleX, scaleY, scaleZ;
    float invScaleX, invScaleY, invScaleZ;
    float* heights;
    D3dIndexBuffer* indexBuffers[kTerIbKinds][kTerIbSlots];
    // Triangles of each index buffer.
    int32_t ibTriangles[kTerIbKinds][kTerIbSlots];
    Vec3 cameraPos;
    int32_t vbCreations, trianglesDrawn, patchesDrawn;
    float heightScale;
    float detailDist;
    float lodUnit;
    int32_t detailEnabled;
    int32_t detailTexture;
    int32_t baseTexture;
    int32_t wireOverlay;
    int32_t detailDouble;
    int32_t waterEnabled;
    float waterLevel;
    // The water surface (TerrainWater.h): one shared tile mesh, animated every frame and drawn over the
    // wet cells of each patch.
    int32_t waterGridSize;
    D3dVertexBuffer* waterMesh;
    D3dIndexBuffer* waterIbFine;
    D3dIndexBuffer* waterIbCoarse;
    int32_t waterTexture;
    Mat4 waterUvMatrix;
    uint32_t waterColor;
    float waterEmissive[4], waterDiffuse[4], waterSpecular[4];
    float waterPower;
    const float* waveHeightRef;
    int32_t envTexture;
    int32_t causticTexture;
    float minHeight, maxHeight;
    int32_t vbPoolSize;
    TerrainVbSlot* vbPool;
    int32_t vbPoolUsed, vbPoolVertices;
    // Bytes of the pool's vertex buffers.
    int64_t vbBytes;
    char texturePath[SL_PATH_SIZE];
    Mat4 detailMatrix;
    float detailUTile, detailVTile;
    // This grid's own techniques: "TerDif", "TerDifDetail", "TerDifDetailDouble".
    RenderTechnique* techDif;
    RenderTechnique* techDetail;
    RenderTechnique* techDetailDouble;
};

// 1 for sides the grid accepts: positive multiples of kTerPatchSize up to kTerMaxCells.
int TerValidSize(int cells);
// A new grid, flat at kTerFlatHeight until its height map is loaded; NULL (logged) for sizes that are not
// valid, a patch size other than kTerPatchSize, or no memory.
TerrainGrid* TerCreate(int cellsX, int cellsZ, int patchSize);
// Frees the techniques, the buffers, the patches, the heights and the record. NULL is ignored. The patch
// textures are the owner's to release first.
void TerFree(TerrainGrid* grid);

void TerSetScale(TerrainGrid* grid, float s);
void TerSetDetailTiling(TerrainGrid* grid, float u, float v);
void TerSetDetailDist(TerrainGrid* grid, float d);
void TerSetLodUnit(TerrainGrid* grid, float u);
void TerSetCameraPos(TerrainGrid* grid, const Vec3* pos);
// The patch at (patchCol, patchRow), or NULL outside.
TerrainPatch* TerGetPatch(TerrainGrid* grid, int patchCol, int patchRow);
// Every patch's height bounds from its nodes, and the grid's from the patches.
void TerUpdateBounds(TerrainGrid* grid);
