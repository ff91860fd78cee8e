#include "HeightFieldGeom.h"
#include "PhysWorld.h"
#include "TerrainGrid.h"
#include "TerrainQuery.h"
#include "TerrainTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kCells = 32;
constexpr float kScale = 2.0f;
constexpr float kRadius = 0.5f;
constexpr float kSink = 0.02f;

// A slope that bends differently along each axis, so that the two splits of a cell give different heights.
float Slope(int col, int row)
{
    return 0.3f * col + 0.05f * row * row + (float)((col * 7 + row * 3) % 5) * 0.2f;
}

double DegreesBetween(const dReal* a, const float* b)
{
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::fmin(1.0, std::fabs(dot))) * 180.0 / M_PI;
}

// The wheels stand where the terrain is drawn and queried: a sphere sunk a little into the ground touches it
// at the terrain's own height, with the terrain's own normal, in cells of both splits.
TEST(TerrainCollision, ContactsLieOnTheTerrainsOwnTriangles)
{
    TerrainGrid* grid = TerCreate(kCells, kCells, kTerPatchSize);
    ASSERT_NE(grid, nullptr);
    TerSetScale(grid, kScale);
    terraintest::FillGrid(grid, Slope);
    PhysWorld::Acquire();
    dGeomID field = HeightFieldGeom::Create(nullptr, grid->heights, grid->nodesZ, grid->scaleX,
                                            grid->cellsX * grid->scaleX, grid->cellsX);
    ASSERT_NE(field, nullptr);
    struct Case
    {
        float u, v;
        int col, row;
    } cases[] = {
        {0.7f, 0.25f, 4, 6},   {0.25f, 0.7f, 4, 6}, {0.45f, 0.2f, 10, 8}, // even: split along A-D
        {0.25f, 0.3f, 5, 6},   {0.7f, 0.75f, 5, 6}, {0.8f, 0.45f, 9, 2},  // odd: split along B-C
        {0.75f, 0.65f, 12, 3}, {0.3f, 0.25f, 1, 0},
    };
    for (const Case& c : cases)
    {
        float x = (c.col + c.u) * kScale, z = (c.row + c.v) * kScale;
        SCOPED_TRACE(testing::Message() << "cell " << c.col << ", " << c.row << " at " << x << ", " << z);
        TerrainSample sample = {};
        TerSampleNormal(grid, x, z, &sample);
        float ground = TerGetHeight(grid, x, z);
        EXPECT_NEAR(HeightFieldGeom::FromGeom(field)->HeightAt(x, z), ground, 1e-3f);
        // Centre straight above the contact point, along the ground normal.
        dGeomID ball = dCreateSphere(nullptr, kRadius);
        float lift = kRadius - kSink;
        dGeomSetPosition(ball, x + sample.normal[0] * lift, ground + sample.normal[1] * lift,
                         z + sample.normal[2] * lift);
        dContactGeom contacts[8];
        int n = dCollide(field, ball, 8, contacts, sizeof(dContactGeom));
        ASSERT_GE(n, 1);
        for (int k = 0; k < n; ++k)
        {
            const dContactGeom& got = contacts[k];
            dReal up[3] = {-got.normal[0], -got.normal[1], -got.normal[2]};
            EXPECT_LT(DegreesBetween(up, sample.normal), 0.1) << k;
            // The contact lies at the sphere's deepest point: back up by the depth lies the touched surface.
            dReal surface[3];
            for (int axis = 0; axis < 3; ++axis)
                surface[axis] = got.pos[axis] + up[axis] * got.depth;
            EXPECT_NEAR(surface[1], TerGetHeight(grid, (float)surface[0], (float)surface[2]), 1e-3) << k;
            EXPECT_NEAR(got.depth, kSink, 1e-3) << k;
        }
        dGeomDestroy(ball);
    }
    dGeomDestroy(field);
    PhysWorld::Release();
    TerFree(grid);
}
} // namespace
