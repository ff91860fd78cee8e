/*
 * Checks picking a model with a ray in two stages: the ray must first meet a bounding box, and
 * then the triangles if the model has them in memory. Each ray is tried without a model, with a
 * full model and with one whose arrays were dropped.
 */
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "I3dModel.h"
#include "I3dModelProcess.h"
#include "I3dModelTree.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// A square of side 2 in the plane z = 0, its bounds a box 1 unit deep.
MDL3* Square()
{
    MDL3* m = I3dModelCreate(1, 0, 4, 6);
    const float xy[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i)
        Vec3Set(&m->vertices[i].pos, xy[i][0], xy[i][1], 0);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    memcpy(m->indices, quad, sizeof quad);
    I3dModelCopyName(m->nodes[0].name, "square");
    m->nodes[0].numTris = 2;
    m->nodes[0].maxVertIdx = 3;
    I3dModelLinkNodes(m, "square");
    I3dModelProcess(m);
    return m;
}

TEST(EntPickModel, TheRayMustMeetTheBoundsAndThenTheModel)
{
    BBox bounds;
    // The bounds reach 2 in x and y while the square reaches 1, so a ray at 1.5, 1.5 meets the box
    // and misses the triangles.
    Vec3Set(&bounds.min, -2, -2, -1);
    Vec3Set(&bounds.max, 2, 2, 1);
    MDL3* square = Square();
    ASSERT_NE(square, nullptr);
    struct Case
    {
        const char* what;
        Vec3 origin, direction;
        // The first and last columns agree in each row, since a model without triangles adds
        // nothing to the bounds test.
        int withoutModel, withModel, copyLoaded;
    } cases[] = {
        {"through the square", {0, 0, -10}, {0, 0, 1}, 1, 1, 1},
        {"through the bounds beside the square", {1.5f, 1.5f, -10}, {0, 0, 1}, 1, 0, 1},
        {"past the bounds", {5, 0, -10}, {0, 0, 1}, 0, 0, 0},
        {"away from the bounds", {0, 0, -10}, {0, 0, -1}, 0, 0, 0},
    };
    // A copy-loaded model keeps no triangles in memory: only the bounds answer.
    MDL3* copied = Square();
    ASSERT_NE(copied, nullptr);
    I3dModelDropArrays(copied);
    for (const Case& c : cases)
    {
        PickQuery q = {c.origin, c.direction, nullptr, kPickRayLength};
        EXPECT_EQ(EntPickModel(&q, &bounds, nullptr, nullptr), c.withoutModel) << c.what;
        EXPECT_EQ(EntPickModel(&q, &bounds, square, &kMat4Identity), c.withModel) << c.what;
        EXPECT_EQ(EntPickModel(&q, &bounds, copied, &kMat4Identity), c.copyLoaded) << c.what;
    }
    // A null query counts as a miss.
    EXPECT_EQ(EntPickModel(nullptr, &bounds, square, nullptr), 0);
    I3dModelFree(square);
    I3dModelFree(copied);
}
} // namespace
