// A FILE that writes into memory, so that the tests can read what a writer put out.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

class MemoryStream
{
  public:
    MemoryStream() : mFile(open_memstream(&mBuffer, &mSize)) {}
    ~MemoryStream()
    {
        if (mFile)
            fclose(mFile);
        free(mBuffer);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* File() const { return mFile; }
    // What has reached the stream so far, without flushing it.
    std::string Flushed() const { return mBuffer ? std::string(mBuffer, mSize) : std::string(); }
    std::string Text()
    {
        fflush(mFile);
        return Flushed();
    }

  private:
    char* mBuffer = nullptr;
    size_t mSize = 0;
    FILE* mFile;
};
