// A scratch folder per test for the tools' files, removed afterwards; the tests do not log.
#pragma once

#include "SlLog.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

class ToolScratchTest : public ::testing::Test
{
  protected:
    std::string mFolder;

    void SetUp() override
    {
        SlLogSetMask(0);
        char pattern[] = "/tmp/tb-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = std::string(pattern) + "/";
    }
    void TearDown() override { testfiles::RemoveAll(mFolder.substr(0, mFolder.size() - 1)); }

    std::string Path(const char* name) const { return mFolder + name; }
};

inline void PutBytes(std::string* out, const void* p, size_t n)
{
    out->append(static_cast<const char*>(p), n);
}

template <typename T> void Put(std::string* out, T v)
{
    PutBytes(out, &v, sizeof(v));
}
