// Numbered textures "base000", "base001", ... loaded in order until one is missing.
#pragma once

constexpr int kTextureSequenceMax = 1000;

class TextureSequence
{
  public:
    TextureSequence();
    explicit TextureSequence(const char* base);
    ~TextureSequence();
    TextureSequence(const TextureSequence&) = delete;
    TextureSequence& operator=(const TextureSequence&) = delete;

    // The number of textures loaded; at most kTextureSequenceMax.
    int Load(const char* base, int first);
    void Release();

    int* mTextures;
    int mCount;
};
