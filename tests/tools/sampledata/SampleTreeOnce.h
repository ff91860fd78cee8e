// A sample data tree built once for a test suite into a scratch folder, and removed after it. Without the
// DejaVu typefaces nothing is built and the suite's tests skip.
#pragma once

#include "SampleData.h"
#include "TestRequire.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

class SampleTreeOnce
{
  public:
    // From SetUpTestSuite; prefix names the scratch folder.
    void Build(const char* prefix)
    {
        if (!std::filesystem::exists(std::string(kSampleDataDefaultTypefaces) + "/DejaVuSans-Bold.ttf"))
            return;
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        mDir = pattern;
        SampleDataOptions options;
        options.sourceDir = TB_SAMPLE_SOURCES;
        options.outDir = mDir + "/Data";
        std::string error;
        mBuilt = SampleDataBuild(options, &error) == 0;
        if (!mBuilt)
            fprintf(stderr, "sample data: %s\n", error.c_str());
    }

    // From TearDownTestSuite.
    void Remove()
    {
        std::error_code ec;
        if (!mDir.empty())
            std::filesystem::remove_all(mDir, ec);
        mDir.clear();
        mBuilt = false;
    }

    // From SetUp: skips without the typefaces, fails when the build failed.
    void Require() const
    {
        TB_REQUIRE(!mDir.empty(), "DejaVu is not installed");
        ASSERT_TRUE(mBuilt);
    }

    const std::string& Dir() const { return mDir; }

  private:
    std::string mDir;
    bool mBuilt = false;
};
