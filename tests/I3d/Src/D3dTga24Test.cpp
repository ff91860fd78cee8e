/*
 * Checks the 24-bit TGA writer: one image is compared byte for byte with a stored fixture file,
 * and bad arguments must be refused without leaving a file behind. Each test works in a fresh
 * temporary folder that is deleted afterwards.
 */
#include "D3dReadBack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class D3dTga24Test : public ::testing::Test
{
  protected:
    std::string mDir;
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a string literal.
        char dir[] = "/tmp/d3dtgaXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
    }
    void TearDown() override { system(("rm -rf " + mDir).c_str()); }
};

TEST_F(D3dTga24Test, WritesTheGoldenBytesBottomRowFirst)
{
    // Two rows of two B, G, R, A pixels with a 4-byte pad, top row first.
    const unsigned char pixels[] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
                                    0x70, 0x80, 0x90, 0x00, 0xA0, 0xB0, 0xC0, 0x11, 0xEE, 0xEE, 0xEE, 0xEE};
    std::string path = mDir + "/shot.tga";
    // The pitch of 12 is two 4-byte pixels plus the 4 pad bytes, which must not reach the file.
    ASSERT_EQ(D3dWriteTga24(path.c_str(), 2, 2, pixels, 12), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(std::string(TB_FIXTURES) + "/d3d/tga24_2x2.tga"));
}

TEST_F(D3dTga24Test, RefusesBadImagesAndLeavesNoFile)
{
    const unsigned char pixels[16] = {};
    std::string path = mDir + "/bad.tga";
    EXPECT_EQ(D3dWriteTga24(path.c_str(), 0, 2, pixels, 8), -1);
    // Two pixels need 8 bytes, so a pitch of 4 is too short for a row.
    EXPECT_EQ(D3dWriteTga24(path.c_str(), 2, 2, pixels, 4), -1);
    EXPECT_EQ(D3dWriteTga24(path.c_str(), 2, 2, nullptr, 8), -1);
    EXPECT_EQ(D3dWriteTga24(nullptr, 2, 2, pixels, 8), -1);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    std::string missing = mDir + "/no/such/folder/x.tga";
    EXPECT_EQ(D3dWriteTga24(missing.c_str(), 2, 2, pixels, 8), -1);
}

} // namespace
