/*
 * Holds the parts of grass building that need no graphics device: record bytes, layer masks, quad
 * counts, grid cells, fading and file names. The functions share no state and work only on their
 * arguments. GrassPatch counts the quads of a block before it writes them, so the counting rules
 * here have to match its writing loops.
 */
#include "GrassBuild.h"

#include "I3dImage.h"
#include "SlStr.h"

#include <cstdio>
#include <cstring>

namespace
{
// Builds the word from single bytes, so neither the host's byte order nor the alignment of p
// matters.
float ReadFloat(const unsigned char* p)
{
    uint32_t bits = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

int32_t ReadInt(const unsigned char* p)
{
    float f = ReadFloat(p);
    int32_t v;
    memcpy(&v, &f, sizeof v);
    return v;
}

void WriteWord(unsigned char* p, uint32_t bits)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(bits >> (8 * i));
}

uint32_t Bits(float f)
{
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
}
} // namespace

std::vector<GrassRecord> GrassParseRecords(const unsigned char* data, int size, int* skipped)
{
    std::vector<GrassRecord> out;
    int count = data && size > 0 ? size / kGrassRecordBytes : 0;
    int bad = 0;
    for (int i = 0; i < count; ++i)
    {
        const unsigned char* p = data + (size_t)i * kGrassRecordBytes;
        // BuildFromRecords uses the layer as an index into mLayers without another check, so a bad
        // one has to be stopped here.
        if (p[0] >= kGrassLayers)
        {
            ++bad;
            continue;
        }
        out.push_back({p[0], p[1], ReadFloat(p + 4), ReadFloat(p + 8), ReadFloat(p + 12), ReadInt(p + 16)});
    }
    if (skipped)
        *skipped = bad;
    return out;
}

std::vector<unsigned char> GrassWriteRecords(const std::vector<GrassRecord>& records)
{
    // The zero fill also gives bytes 2 and 3 of each record a fixed value, as nothing below writes
    // them.
    std::vector<unsigned char> out(records.size() * kGrassRecordBytes, 0);
    for (size_t i = 0; i < records.size(); ++i)
    {
        unsigned char* p = &out[i * kGrassRecordBytes];
        const GrassRecord& r = records[i];
        p[0] = r.layer;
        p[1] = r.random;
        WriteWord(p + 4, Bits(r.x));
        WriteWord(p + 8, Bits(r.z));
        WriteWord(p + 12, Bits(r.height));
        WriteWord(p + 16, (uint32_t)r.spare);
    }
    return out;
}

// Does not check x and y; the caller has to keep them inside the image.
int GrassPixelSet(const I3dImage* img, int x, int y)
{
    const unsigned char* p = img->pixels + (size_t)y * img->pitch + (size_t)x * img->bytesPerPixel;
    for (int b = 0; b < img->bytesPerPixel; ++b)
        if (p[b])
            return 1;
    return 0;
}

void GrassMaskAddMap(uint8_t* mask, const I3dImage* map, int layer)
{
    if (!map || layer < 0 || layer >= kGrassMaskLayers)
        return;
    // A 1024 x 1024 map adds only its first 512 rows and columns; a smaller one leaves the rest of
    // the mask untouched.
    int w = map->width < kGrassMaskSize ? map->width : kGrassMaskSize;
    int h = map->height < kGrassMaskSize ? map->height : kGrassMaskSize;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GrassPixelSet(map, x, y))
                mask[y * kGrassMaskSize + x] |= (uint8_t)(1u << layer);
}

void GrassMaskFlip(uint8_t* mask)
{
    uint8_t row[kGrassMaskSize];
    // Swaps rows in pairs, from 0 with 511 to 255 with 256, so no row is left in the middle.
    for (int r = 0; r < kGrassMaskSize / 2; ++r)
    {
        uint8_t* a = mask + r * kGrassMaskSize;
        uint8_t* b = mask + (kGrassMaskSize - 1 - r) * kGrassMaskSize;
        memcpy(row, a, sizeof row);
        memcpy(a, b, sizeof row);
        memcpy(b, row, sizeof row);
    }
}

// A block over the edge is cut short: from column 500 with size 32 it counts columns 500 to 511. A
// pixel with bits 0 and 2 set and densities 2 and 3 there adds 5.
int GrassBlockQuads(const uint8_t* mask, int c0, int r0, int blockSize, const int* density)
{
    int quads = 0;
    for (int i = 0; i < blockSize && r0 + i < kGrassMaskSize; ++i)
        for (int j = 0; j < blockSize && c0 + j < kGrassMaskSize; ++j)
        {
            uint8_t bits = mask[(r0 + i) * kGrassMaskSize + c0 + j];
            for (int k = 0; k < kGrassMaskLayers; ++k)
                if (bits & (1u << k))
                    quads += density[k];
        }
    return quads;
}

int GrassRecordCell(const GrassRecord& r, float cellSize)
{
    // Written as a negated comparison so that a NaN cell size is refused too; the tests below do
    // the same for NaN coordinates.
    if (!(cellSize > 0.0f) || r.x < 0.0f || r.z < 0.0f)
        return -1;
    float cx = r.x / cellSize, cz = r.z / cellSize;
    if (!(cx < (float)kGrassCells) || !(cz < (float)kGrassCells))
        return -1;
    // With cellSize 16, a record at x 40, z 20 falls in column 2 of row 1, which is cell 34.
    return (int)cz * kGrassCells + (int)cx;
}

// 40000 quads give 16384, 16384 and 7232; zero or fewer give no pieces.
std::vector<int> GrassMeshPieces(int quads)
{
    std::vector<int> pieces;
    for (int left = quads; left > 0; left -= kGrassMaxMeshQuads)
        pieces.push_back(left < kGrassMaxMeshQuads ? left : kGrassMaxMeshQuads);
    return pieces;
}

float GrassFadeAlpha(float distance, float maxDist)
{
    if (distance <= 0.9f * maxDist)
        return 1.0f;
    float a = (maxDist - distance) / (0.1f * maxDist);
    return a < 0.0f ? 0.0f : a;
}

int GrassAlphaRef(float alpha)
{
    return (int)(alpha * 150.0f);
}

void GrassFolName(const char* entityName, char* out, int size)
{
    const char* base = entityName ? entityName : "";
    // Moves base past each separator, so "trees/north:oak" ends as "oak". A name ending in a
    // separator leaves nothing and takes the fallback.
    for (const char* p = base; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    if (!base[0] || strcmp(base, ".") == 0 || strcmp(base, "..") == 0)
        base = kGrassFallbackName;
    snprintf(out, (size_t)size, "%s%s", base, kGrassFileExt);
}
