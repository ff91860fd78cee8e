/*
 * Loads numbered textures into an array of handles that the object owns, and releases the textures
 * before freeing the array.
 */
#include "TextureSequence.h"

#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SlMem.h"
#include "SlSystem.h"

#include <cstdio>

TextureSequence::TextureSequence() : mTextures(nullptr), mCount(0) {}

TextureSequence::TextureSequence(const char* base) : TextureSequence()
{
    Load(base, 0);
}

TextureSequence::~TextureSequence()
{
    Release();
}

void TextureSequence::Release()
{
    for (int i = 0; i < mCount; i++)
        I3dTexRelease(mTextures[i]);
    SlFree(mTextures);
    mTextures = nullptr;
    mCount = 0;
}

int TextureSequence::Load(const char* base, int first)
{
    Release();
    mTextures = static_cast<int*>(SlMalloc(sizeof(int) * kTextureSequenceMax));
    // On a negative first the array stays allocated with mCount 0; the next Release frees it.
    if (!mTextures || first < 0)
        return 0;
    // The sequence ends at the first missing number: that file is expected to be absent.
    SlFileErrorSetActive(0);
    // n is the file number and mCount the array position: base "sky" with first 5 puts "sky005" at
    // index 0.
    for (int n = first; mCount < kTextureSequenceMax; n++)
    {
        char path[SL_PATH_SIZE];
        // snprintf returns the length the full path needs, so a path that would be cut ends the
        // sequence.
        if (snprintf(path, sizeof(path), "%s%03i", base, n) >= (int)sizeof(path))
            break;
        int tex = I3dTexLoad(path, nullptr, 0);
        if (tex < 0)
            break;
        mTextures[mCount++] = tex;
    }
    // Every way out of the loop passes here, so file errors are reported again afterwards.
    SlFileErrorSetActive(1);
    return mCount;
}
