// The grass placements without a device: the ".fol" records, the layer mask built from the placement
// maps, the quad counts of blocks and cells, and how a mesh of many quads is split under the 16-bit
// index limit.
#pragma once

#include <cstdint>
#include <vector>

struct I3dImage;

constexpr int kGrassLayers = 12;
constexpr int kGrassRecordBytes = 20;
constexpr int kGrassMaxRecords = 50000;
constexpr int kGrassMaskSize = 512;
// Layers whose bit fits the byte mask of the map build; the others are placed only through a ".fol".
constexpr int kGrassMaskLayers = 8;
constexpr int kGrassCells = 32;
// Four vertices a quad and 16-bit indices: a mesh holds at most this many quads.
constexpr int kGrassMaxMeshVertices = 65536;
constexpr int kGrassMaxMeshQuads = kGrassMaxMeshVertices / 4;
constexpr const char* kGrassFileExt = ".fol";
constexpr const char* kGrassFallbackName = "Grass";

// One placement of the ".fol" file (20 bytes, little-endian, no header).
struct GrassRecord
{
    uint8_t layer;
    uint8_t random;
    float x, z;
    float height;
    int32_t spare;
};

// The records of a ".fol" image: size / 20 of them, the rest ignored; records whose layer is outside
// 0..11 are skipped (*skipped counts them when given).
std::vector<GrassRecord> GrassParseRecords(const unsigned char* data, int size, int* skipped);
// The 20-byte image of the records.
std::vector<unsigned char> GrassWriteRecords(const std::vector<GrassRecord>& records);

// 1 when the pixel (x, y) of the image is not zero in any of its bytes.
int GrassPixelSet(const I3dImage* img, int x, int y);
// Sets bit (1 << layer) of every mask pixel whose map pixel is set (pixels inside both); layers from 8
// up have no bit in the byte mask and set nothing. mask is kGrassMaskSize squared, row-major.
void GrassMaskAddMap(uint8_t* mask, const I3dImage* map, int layer);
// Row r becomes row kGrassMaskSize - 1 - r.
void GrassMaskFlip(uint8_t* mask);
// The quads of a block: the sum over its pixels' set bits of the layer's density.
int GrassBlockQuads(const uint8_t* mask, int c0, int r0, int blockSize, const int* density);

// The cell of a placement in the 32 x 32 grid of cells of cellSize units, or -1 outside it.
int GrassRecordCell(const GrassRecord& r, float cellSize);
// The quad counts of the mesh pieces of a run of quads: full meshes of kGrassMaxMeshQuads, then the rest.
std::vector<int> GrassMeshPieces(int quads);

// Alpha 1 up to 90 % of maxDist, then down to 0 at maxDist; the alpha-test reference trunc(a x 150).
float GrassFadeAlpha(float distance, float maxDist);
int GrassAlphaRef(float alpha);

// The plain file name for the compiled placements of an entity name: only the part after the last
// separator, with "." and ".." refused (kGrassFallbackName then), followed by ".fol".
void GrassFolName(const char* entityName, char* out, int size);
