/*
 * Checks the matrix routines against small cases whose results can be worked out by hand. Points
 * are row vectors: they multiply from the left, the translation sits in row 3, and a further
 * rotation or shear is applied after what the matrix already holds. Most tests build a matrix from
 * IDENTITY or RigidSample(), pass it through one routine and compare with a tolerance. The tests
 * on LogCapture also send the log to a file of their own and compare its whole text.
 */
#include "Mat4.h"
#include "I3dMath.h"
#include "SlLog.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
const Mat4 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Each element is compared on its own with an absolute tolerance, and a mismatch does not stop the
// loop, so one run reports all the wrong elements.
void ExpectMat(const Mat4& a, const Mat4& b, float eps = 1e-5f)
{
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element " << i << j;
    }
}

void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// A rotation about all three axes followed by a translation.
Mat4 RigidSample()
{
    Mat4 m = IDENTITY;
    Mat4RotateX(&m, 0.3f);
    Mat4RotateY(&m, -1.1f);
    Mat4RotateZ(&m, 2.0f);
    // The translation is written after the rotations. Set earlier, it would be turned by them, as
    // RotationPostMultiplies shows.
    m.m[3][0] = 5.0f;
    m.m[3][1] = -2.0f;
    m.m[3][2] = 7.5f;
    return m;
}

// A file that cannot be opened reads as an empty string, so the checks for no output hold whether
// or not the logger created the file.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class LogCapture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // One file per process: CTest runs these tests side by side.
        mPath = ::testing::TempDir() + "i3d_mat4_log_" + std::to_string(getpid()) + ".txt";
        // A file left behind by an earlier process with the same id would otherwise add its text
        // to the comparison.
        std::remove(mPath.c_str());
        SlLogSetFile(mPath.c_str());
        // -1 has all bits set, so no level is filtered out until a test narrows the mask. Setting
        // it here also undoes the narrower mask of an earlier test.
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }
    void TearDown() override
    {
        SlLogSetOutputs(0);
        std::remove(mPath.c_str());
    }
    std::string mPath;
};
} // namespace

TEST(Mat4, TransformPointAddsTranslationVectorDoesNot)
{
    Mat4 m = IDENTITY;
    // The quarter turn takes (0, 0, 1) to (1, 0, 0). The point then gains the 10 from row 3 and
    // gives 11, while the vector stays at 1.
    Mat4RotateY(&m, I3D_HALF_PI);
    m.m[3][0] = 10.0f;
    const Vec3 v = {0, 0, 1};
    Vec3 out;
    ExpectVec(*Mat4TransformPoint(&v, &m, &out), 11, 0, 0);
    ExpectVec(*Mat4TransformVector(&v, &m, &out), 1, 0, 0);
    Vec3 inPlace = v;
    // Input and output are the same object, so the routine must read x, y and z before it writes
    // any of them.
    Mat4TransformPoint(&inPlace, &m, &inPlace);
    ExpectVec(inPlace, 11, 0, 0);
}

TEST(Mat4, RotationsTurnAxesAsRowVectors)
{
    struct Case
    {
        Mat4* (*rotate)(Mat4*, float);
        Vec3 in;
        Vec3 out;
    };
    // Two axes per rotation fix the sign of both sine terms; a rotation in the opposite sense
    // would fail all six rows.
    const Case cases[] = {
        {Mat4RotateX, {0, 1, 0}, {0, 0, 1}}, {Mat4RotateX, {0, 0, 1}, {0, -1, 0}},
        {Mat4RotateY, {0, 0, 1}, {1, 0, 0}}, {Mat4RotateY, {1, 0, 0}, {0, 0, -1}},
        {Mat4RotateZ, {1, 0, 0}, {0, 1, 0}}, {Mat4RotateZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Mat4 m = IDENTITY;
        EXPECT_EQ(c.rotate(&m, I3D_HALF_PI), &m);
        Vec3 out;
        Mat4TransformVector(&c.in, &m, &out);
        ExpectVec(out, c.out.x, c.out.y, c.out.z);
    }
}

TEST(Mat4, RotationPostMultiplies)
{
    Mat4 m = IDENTITY;
    // The translation (1, 0, 0) is turned to (0, 0, -1). With the product taken the other way
    // round, row 3 would keep its 1.
    m.m[3][0] = 1.0f;
    Mat4RotateY(&m, I3D_HALF_PI);
    // The translation row is turned as well: m x R.
    EXPECT_NEAR(m.m[3][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[3][2], -1.0f, 1e-6f);
}

TEST(Mat4, MultiplyOrderAndAliasing)
{
    Mat4 t = IDENTITY;
    t.m[3][0] = 3.0f;
    Mat4 r = IDENTITY;
    Mat4RotateZ(&r, I3D_HALF_PI);
    Mat4 tr;
    Mat4Multiply(&t, &r, &tr);
    const Vec3 o = {0, 0, 0};
    Vec3 p;
    // Translate first, then rotate: (3, 0, 0) turns to (0, 3, 0).
    ExpectVec(*Mat4TransformPoint(&o, &tr, &p), 0, 3, 0);
    // The output is also the left operand here, and the result must equal the product written to a
    // separate matrix.
    Mat4 a = t;
    EXPECT_EQ(Mat4Multiply(&a, &r, &a), &a);
    ExpectMat(a, tr);
}

TEST(Mat4, InverseTimesMatrixIsIdentity)
{
    Mat4 samples[3] = {RigidSample(), IDENTITY, {}};
    // The upper 3x3 part is not a rotation: its determinant is 3 * (2 * 1 - 1 * 1) = 3. An inverse
    // that merely transposed it would fail on this sample.
    samples[2] = {{{2, 0, 1, 0}, {0, 3, 0, 0}, {1, 0, 1, 0}, {4, 5, 6, 1}}};
    for (const Mat4& m : samples)
    {
        Mat4 inv;
        EXPECT_EQ(Mat4Inverse(&m, &inv), 0);
        Mat4 p;
        ExpectMat(*Mat4Multiply(&m, &inv, &p), IDENTITY, 1e-5f);
    }
}

TEST(Mat4, InverseRigidMatchesGeneralInverse)
{
    const Mat4 m = RigidSample();
    Mat4 rigid;
    Mat4 general;
    Mat4InverseRigid(&m, &rigid);
    // ASSERT ends the test on failure, since comparing with a general inverse that was not
    // computed would say nothing.
    ASSERT_EQ(Mat4Inverse(&m, &general), 0);
    ExpectMat(rigid, general);
    Mat4 inPlace = m;
    Mat4InverseRigid(&inPlace, &inPlace);
    ExpectMat(inPlace, general);
}

TEST_F(LogCapture, InverseOfSingularMatrixLogsAndLeavesAdjugateUnscaled)
{
    // det = 1e-9; its adjugate is diag(1e-9, 1e-9, 1, 1e-9).
    Mat4 m = IDENTITY;
    m.m[2][2] = 1e-9f;
    Mat4 out;
    // The failure return still fills the output. Dividing by the determinant would have given 1e9
    // in [2][2] and 1 in [0][0], so the two checks below tell both cases apart.
    EXPECT_EQ(Mat4Inverse(&m, &out), -1);
    EXPECT_NEAR(out.m[2][2], 1.0f, 1e-6f);
    // The tolerance has to lie far below 1e-9, or a plain 0 would pass as well.
    EXPECT_NEAR(out.m[0][0], 1e-9f, 1e-12f);
    EXPECT_EQ(ReadFile(mPath), "Mat4Inverse(): Non-singular matrix, no inverse!\n");
}

TEST_F(LogCapture, InverseOfRegularMatrixLogsNothing)
{
    const Mat4 m = RigidSample();
    Mat4 out;
    EXPECT_EQ(Mat4Inverse(&m, &out), 0);
    EXPECT_EQ(ReadFile(mPath), "");
}

TEST_F(LogCapture, LogWritesRowsAtGraphicsLevel)
{
    Mat4 m = IDENTITY;
    m.m[3][0] = -12.5f;
    Mat4Log(&m);
    // Each number takes eight characters with four decimals and is followed by a space; -12.5000
    // fills its eight exactly.
    EXPECT_EQ(ReadFile(mPath), "  1.0000   0.0000   0.0000   0.0000 \n"
                               "  0.0000   1.0000   0.0000   0.0000 \n"
                               "  0.0000   0.0000   1.0000   0.0000 \n"
                               "-12.5000   0.0000   0.0000   1.0000 \n");
    // Deleting the file discards the first dump, so text found afterwards can only come from the
    // second call.
    std::remove(mPath.c_str());
    SlLogSetMask(SL_LOG_GENERAL);
    Mat4Log(&m);
    EXPECT_EQ(ReadFile(mPath), "");
}

TEST(Mat4, TransposeAndIdentityTest)
{
    Mat4 m = RigidSample();
    Mat4 t;
    Mat4Transpose(&m, &t);
    EXPECT_EQ(t.m[0][3], m.m[3][0]);
    EXPECT_EQ(Mat4IsIdentity(&IDENTITY), 1);
    Mat4 almost = IDENTITY;
    // A deviation of 1e-7 already counts as not being the identity, far stricter than the
    // tolerance ExpectMat uses.
    almost.m[3][2] = 1e-7f;
    EXPECT_EQ(Mat4IsIdentity(&almost), 0);
}

TEST(Mat4, FromAxesFillsRows)
{
    const Vec3 x = {0, 0, -1};
    const Vec3 y = {0, 1, 0};
    const Vec3 z = {1, 0, 0};
    Mat4 m;
    // Only this element is set beforehand. The comparison expects 0 here, so the routine must
    // write the translation row as well as the three axes.
    m.m[3][0] = 9.0f;
    Mat4FromAxes(&m, &x, &y, &z);
    Mat4 expected = IDENTITY;
    Mat4RotateY(&expected, I3D_HALF_PI);
    ExpectMat(m, expected);
}

TEST(Mat4, ShearYMovesXAndZByY)
{
    Mat4 m = IDENTITY;
    m.m[3][1] = 1.0f;
    // The shear acts on the moved point: x = 1 + 0.5 * 3 = 2.5 and z = 3 - 2 * 3 = -3. Applied
    // before the translation, y would still be 2 and give x = 2 and z = -1.
    Mat4ShearY(&m, 0.5f, -2.0f);
    const Vec3 p = {1, 2, 3};
    Vec3 out;
    // y becomes 3 after the translation; x += 0.5 y and z -= 2 y.
    ExpectVec(*Mat4TransformPoint(&p, &m, &out), 2.5f, 3, -3);
}

TEST(Mat4, FromEulerIsRotation)
{
    Mat4 m;
    Mat4FromEuler(&m, 0.4f, -0.7f, 1.3f);
    Mat4 t;
    Mat4Transpose(&m, &t);
    Mat4 p;
    // A matrix times its transpose is the identity only if its rows have unit length and are
    // perpendicular to each other.
    ExpectMat(*Mat4Multiply(&m, &t, &p), IDENTITY);
    Mat4FromEuler(&m, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Mat4IsIdentity(&m), 1);
    // The first angle turns about z: x goes to +y and y to -x, as with Mat4RotateZ.
    Mat4FromEuler(&m, I3D_HALF_PI, 0.0f, 0.0f);
    EXPECT_NEAR(m.m[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[1][0], -1.0f, 1e-6f);
}

TEST(Mat4, HeadingTable)
{
    struct Case
    {
        float angle;
        float heading;
    };
    // Headings come back without a negative sign: minus a quarter turn is reported as three
    // quarters, about 4.712.
    const Case cases[] = {
        {0.0f, 0.0f}, {I3D_HALF_PI, I3D_HALF_PI}, {-I3D_HALF_PI, 3.0f * I3D_HALF_PI}, {3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        Mat4 m = IDENTITY;
        Mat4RotateY(&m, c.angle);
        EXPECT_NEAR(Mat4GetHeading(&m), c.heading, 1e-5f) << c.angle;
    }
}

TEST(Mat4, AnglesOfDegenerateMatricesAreDefined)
{
    Mat4 up = IDENTITY;
    Mat4RotateX(&up, -I3D_HALF_PI);
    // Row 2, the image of the z axis, is made to point exactly up. Its x and z are both 0, which
    // leaves no heading, and its y lies just above 1, where an arccosine would be NaN. EXPECT_EQ
    // fails on NaN, so a defined 0 is required.
    up.m[2][0] = 0.0f;
    up.m[2][2] = 0.0f;
    up.m[2][1] = 1.0000001f;
    EXPECT_EQ(Mat4GetHeading(&up), 0.0f);
    EXPECT_EQ(Mat4GetPitch(&up), 0.0f);
    Mat4 moved = IDENTITY;
    moved.m[3][1] = 50.0f;
    EXPECT_EQ(Mat4GetRoll(&moved), 0.0f);
}

TEST(Mat4, PitchAndRollOfIdentity)
{
    // Pitch is measured from straight up: a level z axis gives half pi, the upright one in the
    // test above gives 0.
    EXPECT_NEAR(Mat4GetPitch(&IDENTITY), I3D_HALF_PI, 1e-6f);
    EXPECT_NEAR(Mat4GetRoll(&IDENTITY), I3D_HALF_PI, 1e-6f);
}

TEST(Mat4, InitialisersOverwriteEveryElement)
{
    Mat4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = 7;
    EXPECT_EQ(Mat4InitIdentity(&m), &m);
    EXPECT_EQ(Mat4IsIdentity(&m), 1);
    // Filled with 7 again, because after the first call an element the second one skipped could
    // already hold the right 0 or 1.
    for (auto& row : m.m)
        for (float& v : row)
            v = 7;
    EXPECT_EQ(Mat4InitTranslation(&m, 1, -2, 3), &m);
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, -2, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], want[r][c]) << r << ", " << c;
}
