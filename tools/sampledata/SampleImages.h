// The sample data's images: the jerseys' plain-coloured textures, written as TGA by the engine's own
// writer, and the painted textures of the menus, the head-up display, the sky, the dust and the sponsor
// banners, written as uncompressed 32-bit DDS files, which the texture table looks for first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleJersey
{
    const char* file;
    unsigned char rgb[3];
};

struct SampleImage
{
    int width, height;
    // 0xAARRGGBB, top row first.
    std::vector<uint32_t> argb;
};

struct SampleTexture
{
    // The data name, '\' separated, with its ".dds".
    const char* file;
    int width, height;
    void (*paint)(SampleImage* image, int variant);
    int variant;
};

int SampleJerseyCount();
const SampleJersey& SampleJerseyAt(int i);
int SampleTextureCount();
const SampleTexture& SampleTextureAt(int i);

// The folder of the typefaces that painted words are set in (the default typefaces until set).
void SampleImagesSetTypefaces(const std::string& folder);
// The texture's pixels; *error (when given) names a typeface that would not open, else is emptied.
SampleImage SampleTexturePaint(const SampleTexture& texture, std::string* error = nullptr);

// path is a host path. 0, or -1 with the reason in *error.
constexpr int kSampleCubeSize = 32;
// The reflection cube of the water and of reflective models: an uncompressed A8R8G8B8 DDS cube with its
// full mip chain.
int SampleSkyCubeWrite(const std::string& path, std::string* error);
int SampleJerseyWrite(const SampleJersey& jersey, const std::string& path, std::string* error);
int SampleTextureWrite(const SampleTexture& texture, const std::string& path, std::string* error);
// Any painted image as an uncompressed A8R8G8B8 DDS file.
int SampleImageWrite(SampleImage image, const std::string& path, std::string* error);
