/*
 * Checks how models are loaded, shared, listed, saved and freed, on a fake device whose buffers
 * can be read back. The fixture writes one small model file for each test; a test loads it by path
 * and then looks at the model, the global list, the log or the buffer bytes. Loads marked as
 * shared return the model already in the list and raise its count, and releases bring the count
 * down until the model goes. The list, the copy-load switch and the file-error settings are
 * global, so the tear-down puts them back, and tests may leave models loaded for it to free.
 */
#include "I3dModelRegistry.h"
#include "D3dVertexBuffer.h"
#include "I3dModelFile.h"
#include "I3dTexTable.h"
#include "ModelTestSupport.h"
#include "SlFile.h"
#include "SlSystem.h"

#include <sys/stat.h>

using namespace mdltest;

namespace
{

// Global because the handler is a plain function with no context argument. It keeps its value
// between tests, so a test that counts sets it to 0 first.
int gFileErrors = 0;
void CountFileError(int, int)
{
    gFileErrors++;
}

class ModelRegistryTest : public ModelFakeTest
{
  protected:
    std::string mCone;

    void SetUp() override
    {
        ModelFakeTest::SetUp();
        I3dModelSetCopyLoad(0);
        mkdir(Path("Models").c_str(), 0755);
        mCone = Write("Models/TrafficCone.md3", BuildImage(ThreeNodeSpec()));
    }
    void TearDown() override
    {
        // Must come before the base tear-down, because loaded models still hold buffers made on
        // the fixture's device.
        I3dModelFreeAll();
        I3dModelSetCopyLoad(0);
        // The handler and its two switches are process-wide; left on, they would count errors in
        // later tests.
        SlFileErrorSetHandler(nullptr);
        SlFileErrorSetEnabled(0);
        SlFileErrorSetActive(0);
        ModelFakeTest::TearDown();
    }
};

} // namespace

TEST_F(ModelRegistryTest, SharedLoadsCountReferences)
{
    // Taken before the first load, so the final comparison covers what two loads and two releases
    // allocated.
    int live = imagetest::LiveBlocks();
    MDL3* a = I3dModelLoad(mCone.c_str(), 1);
    ASSERT_NE(a, nullptr);
    // The name is the file name in capitals, without folder or extension.
    EXPECT_STREQ(a->name, "TRAFFICCONE");
    // Backslashes and lower case name no file on a case-sensitive disk, so only a match with the
    // model already in the list can return it.
    std::string windows = mDir + "\\models\\trafficcone.md3";
    MDL3* b = I3dModelLoad(windows.c_str(), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(I3dModelList, a);
    // Release returns the count that is left. At 0 the model has been freed and taken off the
    // list, and the pointer is dead.
    EXPECT_EQ(I3dModelRelease(a), 1);
    EXPECT_EQ(I3dModelRelease(a), 0);
    EXPECT_EQ(I3dModelList, nullptr);
    EXPECT_EQ(imagetest::LiveBlocks(), live);
    // Null gives -1, which keeps it apart from the 0 of a last release.
    EXPECT_EQ(I3dModelRelease(nullptr), -1);
}

TEST_F(ModelRegistryTest, UnsharedModelsAreNeverFoundBySharedLoads)
{
    MDL3* own = I3dModelLoad(mCone.c_str(), 0);
    ASSERT_NE(own, nullptr);
    MDL3* shared = I3dModelLoad(mCone.c_str(), 1);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->refCount, 1);
    EXPECT_EQ(I3dModelList, shared) << "newest first";
    EXPECT_EQ(shared->next, own);
    // This raises the shared model's count to 2 and is not matched by a release; the tear-down
    // frees the model whatever its count.
    EXPECT_EQ(I3dModelLoad(mCone.c_str(), 1), shared);
    // The unshared model sits at the tail, so this also checks that unlinking there leaves the
    // head in place and ends the list at it.
    EXPECT_EQ(I3dModelRelease(own), 0);
    EXPECT_EQ(I3dModelList, shared);
    EXPECT_EQ(shared->next, nullptr);
}

TEST_F(ModelRegistryTest, BangAndEmptyNamesLoadNothing)
{
    gFileErrors = 0;
    // With the handler set and both switches on, a failed attempt to open a file would be counted.
    SlFileErrorSetHandler(CountFileError);
    SlFileErrorSetEnabled(1);
    SlFileErrorSetActive(1);
    // A name that starts with an exclamation mark, an empty base name and a null path are turned
    // away before the disk is touched.
    EXPECT_EQ(I3dModelLoad(Path("Models/!none.md3").c_str(), 1), nullptr);
    EXPECT_EQ(I3dModelLoad(Path("Models/.md3").c_str(), 1), nullptr);
    EXPECT_EQ(I3dModelLoad(nullptr, 1), nullptr);
    EXPECT_EQ(gFileErrors, 0) << "no disk access";
    // An ordinary missing file does reach the handler, which proves that the count of 0 above was
    // not due to a dead handler.
    EXPECT_EQ(I3dModelLoad(Path("Models/Missing.md3").c_str(), 1), nullptr);
    EXPECT_EQ(gFileErrors, 1);
    EXPECT_NE(Log().find("could not read"), std::string::npos);
}

TEST_F(ModelRegistryTest, InPlaceLoadKeepsArraysAndFillsTheBuffers)
{
    MDL3* m = I3dModelLoad(mCone.c_str(), 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state, MDL3_STATE_IN_PLACE);
    ASSERT_NE(m->vertices, nullptr);
    ASSERT_NE(m->indices, nullptr);
    ASSERT_NE(m->vertexBuffer, nullptr);
    EXPECT_EQ(m->vertexBuffer->format, 35);
    ASSERT_NE(mDevice.lastIb, nullptr);
    const std::vector<BYTE>& ib = mDevice.lastIb->bytes;
    // Twelve indices of two bytes each.
    ASSERT_EQ(ib.size(), 24u);
    // Byte 14 is the low byte of index 7, the second index of the second quad, whose vertices
    // start at 4; hence 5.
    EXPECT_EQ(ib[2 * 7], 5);
    // Format 35: position, normal, uv: 32 bytes a vertex.
    const std::vector<BYTE>& vb = mDevice.lastVb->bytes;
    ASSERT_EQ(vb.size(), 8u * 32u);
    float f[8];
    // Vertex 5 starts at byte 160. Floats 0..2 are its position (0, 1, 0.5), 3..5 the normal, with
    // z at -1, and 6..7 the texture coordinates.
    memcpy(f, vb.data() + 5 * 32, sizeof(f));
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[2], 0.5f);
    EXPECT_EQ(f[5], -1.0f);
    EXPECT_EQ(f[6], 0.0f);
    EXPECT_EQ(f[7], 0.0f);
}

TEST_F(ModelRegistryTest, CopyLoadKeepsOnlyTheBuffers)
{
    I3dModelSetCopyLoad(1);
    MDL3* m = I3dModelLoad(mCone.c_str(), 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state, MDL3_STATE_COPY);
    EXPECT_EQ(m->vertices, nullptr);
    EXPECT_EQ(m->indices, nullptr);
    EXPECT_NE(m->vertexBuffer, nullptr);
    EXPECT_NE(m->indexBuffer, nullptr);
    // The buffer holds the same index as after an in-place load, so it was filled before the
    // arrays were dropped.
    EXPECT_EQ(mDevice.lastIb->bytes[2 * 7], 5);
    // Post-processing ran before the arrays went.
    EXPECT_EQ(m->nodes[0].bounds.max.x, 5.0f);
    // Saving needs the arrays, which a copy load no longer has.
    EXPECT_EQ(I3dModelSave(m, Path("copy.md3").c_str()), -1);
}

TEST_F(ModelRegistryTest, UnprocessedFilesAreProcessedAndRootDistancesAlwaysSet)
{
    MDL3* m = I3dModelLoad(mCone.c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nodes[0].flags, (unsigned)(MDL3NODE::VISIBLE | MDL3NODE::COLLISION));
    EXPECT_TRUE(m->nodes[1].flags & MDL3NODE::NODETRANSFORM);
    EXPECT_FALSE(m->nodes[2].flags & MDL3NODE::VISIBLE);
    // The root's box (-1, -1, 0)..(5, 1, 1.5) has sides 6, 2 and 1.5, so d = 6.5, which gives a
    // maxDist of 130 and a fadeRange of 13.
    Vec3 diagonal;
    float d = Vec3Length(Vec3Sub(&m->nodes[0].bounds.max, &m->nodes[0].bounds.min, &diagonal));
    EXPECT_FLOAT_EQ(m->nodes[0].maxDist, 20.0f * d);
    EXPECT_FLOAT_EQ(m->nodes[0].fadeRange, 2.0f * d);

    // A processed file keeps its flags, bounds and spheres; only the root distances are computed again.
    ImageSpec s = ThreeNodeSpec();
    // Marks the file as processed, so the loader must take the stored values as they are.
    s.state = 2;
    s.nodes[0].flags = MDL3NODE::CASTSHADOW;
    // A diagonal of 5 by the 3-4-5 triangle, hence 100 and 10 below.
    s.nodes[0].bounds = {{0, 0, 0}, {3, 4, 0}};
    // No value the geometry could produce, so finding it after the load proves the sphere was not
    // computed again. The maxDist of 1, by contrast, must be replaced.
    s.nodes[0].sphereRadius = 77.0f;
    s.nodes[0].maxDist = 1.0f;
    MDL3* p = I3dModelLoad(Write("Models/Done.md3", BuildImage(s)).c_str(), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nodes[0].flags, (unsigned)MDL3NODE::CASTSHADOW);
    EXPECT_EQ(p->nodes[0].sphereRadius, 77.0f);
    EXPECT_EQ(p->nodes[0].bounds.max.y, 4.0f);
    EXPECT_FLOAT_EQ(p->nodes[0].maxDist, 100.0f);
    EXPECT_FLOAT_EQ(p->nodes[0].fadeRange, 10.0f);
}

TEST_F(ModelRegistryTest, SavedModelLoadsBackEqual)
{
    MDL3* a = I3dModelLoad(mCone.c_str(), 0);
    ASSERT_NE(a, nullptr);
    std::string saved = Path("Models/Saved.md3");
    ASSERT_EQ(I3dModelSave(a, saved.c_str()), 0);
    MDL3* b = I3dModelLoad(saved.c_str(), 0);
    ASSERT_NE(b, nullptr);
    // The name follows the path loaded from, not the model that was saved.
    EXPECT_STREQ(b->name, "SAVED");
    ASSERT_EQ(b->numNodes, 3);
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(a->nodes[i].name, b->nodes[i].name);
        EXPECT_EQ(a->nodes[i].flags, b->nodes[i].flags);
        // Compared byte for byte: the file must carry the floats exactly, without rounding.
        EXPECT_EQ(0, memcmp(&a->nodes[i].bounds, &b->nodes[i].bounds, sizeof(BBox)));
        EXPECT_EQ(0, memcmp(&a->nodes[i].matrix, &b->nodes[i].matrix, sizeof(Mat4)));
        EXPECT_EQ(a->nodes[i].sphereRadius, b->nodes[i].sphereRadius);
        EXPECT_EQ(a->nodes[i].maxDist, b->nodes[i].maxDist);
        EXPECT_EQ(a->nodes[i].fadeRange, b->nodes[i].fadeRange);
    }
    EXPECT_STREQ(b->materials[0].diffuseMap, "paint.tga");
    EXPECT_EQ(0, memcmp(a->vertices, b->vertices, 8 * sizeof(MDL3VERTEX)));
    EXPECT_EQ(0, memcmp(a->indices, b->indices, 12 * sizeof(uint16_t)));
}

TEST_F(ModelRegistryTest, FailuresLeaveNothingBehind)
{
    int live = imagetest::LiveBlocks();
    // The file itself is valid, so this load fails only when it asks the device for buffers and
    // must undo what it has built so far.
    mDevice.refuseCreate = 1;
    EXPECT_EQ(I3dModelLoad(mCone.c_str(), 1), nullptr);
    mDevice.refuseCreate = 0;
    Bytes bad = BuildImage(ThreeNodeSpec());
    // Patched in the raw bytes so that the file is whole except for one node's material number,
    // which the loader must refuse by name in the log.
    Put32(&bad, NodeAt(1) + NODE_MATERIAL_ID, 4);
    EXPECT_EQ(I3dModelLoad(Write("Models/Bad.md3", bad).c_str(), 1), nullptr);
    EXPECT_EQ(I3dModelLoad(Write("Models/Empty.md3", Bytes()).c_str(), 1), nullptr);
    // After three different failures the list is empty and the block count is back where it began.
    EXPECT_EQ(I3dModelList, nullptr);
    EXPECT_EQ(imagetest::LiveBlocks(), live);
    EXPECT_NE(Log().find("materialId"), std::string::npos);
}

TEST_F(ModelRegistryTest, FreeAllReportsAndEmptiesTheList)
{
    ASSERT_NE(I3dModelLoad(mCone.c_str(), 1), nullptr);
    ASSERT_NE(I3dModelLoad(mCone.c_str(), 0), nullptr);
    I3dModelListLoaded();
    // The list runs newest first, so the unshared model, loaded second, is printed before the
    // shared one.
    EXPECT_NE(Log().find("Loaded models:\n  \"TRAFFICCONE\": managed:0\n  \"TRAFFICCONE\": managed:1\n"),
              std::string::npos);
    // Counted while both models are loaded, so freeing them must bring it down.
    int live = imagetest::LiveBlocks();
    I3dModelFreeAll();
    EXPECT_EQ(I3dModelList, nullptr);
    EXPECT_LT(imagetest::LiveBlocks(), live);
    EXPECT_NE(Log().find("Model not released: TRAFFICCONE!  Freeing now.\n"), std::string::npos);
}

TEST_F(ModelRegistryTest, TextureNamesStayInTheModelsFolder)
{
    ASSERT_EQ(I3dTexCreateTable(16), 0);
    ImageSpec s = ThreeNodeSpec();
    s.materials.resize(6);
    s.materials[0].diffuseMap = "missing.tga"; // reported through the file-error handler
    s.materials[1].diffuseMap = "";
    s.materials[1].bumpMap = "nobump";
    s.materials[1].detailMap = "nodetail"; // missing, never reported
    // Four ways out of the model's folder: parent steps with backslashes, an absolute path, a
    // drive letter and a bare parent name. Each must be refused by name, not looked up.
    s.materials[2].diffuseMap = "..\\..\\secret.tga";
    s.materials[3].diffuseMap = "/etc/passwd";
    s.materials[4].diffuseMap = "C:evil.tga";
    s.materials[5].diffuseMap = "..";
    MDL3* m = I3dModelLoad(Write("Models/Textured.md3", BuildImage(s)).c_str(), 0);
    ASSERT_NE(m, nullptr);
    gFileErrors = 0;
    SlFileErrorSetHandler(CountFileError);
    SlFileErrorSetEnabled(1);
    // Enabled but not active, so a count can rise only if the texture loader switches the handler
    // on itself.
    SlFileErrorSetActive(0);

    // Clearing the first character makes the name empty but leaves the rest in the array, so
    // putting the m back later restores missing.tga.
    m->materials[0].diffuseMap[0] = 0; // first the bump and detail maps alone
    ASSERT_EQ(I3dModelLoadTextures(m, Path("Models/Textured.md3").c_str()), 0);
    // Missing bump and detail maps are silent, and refused names never get as far as a file error.
    EXPECT_EQ(gFileErrors, 0);
    EXPECT_EQ(m->materials[1].bumpTex, I3D_TEX_NONE);
    EXPECT_EQ(m->materials[1].detailTex, I3D_TEX_NONE);
    for (int i = 2; i < 6; i++)
    {
        EXPECT_EQ(m->materials[i].diffuseTex, I3D_TEX_NONE);
        EXPECT_NE(Log().find(std::string("texture name \"") + m->materials[i].diffuseMap + "\" refused"),
                  std::string::npos)
            << m->materials[i].diffuseMap;
    }
    m->materials[0].diffuseMap[0] = 'm';
    ASSERT_EQ(I3dModelLoadTextures(m, Path("Models/Textured.md3").c_str()), 0);
    EXPECT_GT(gFileErrors, 0) << "the diffuse map is looked for with the handler active";
    int before = gFileErrors;
    void* data = nullptr;
    // This unrelated failed load adds exactly one error, which it could not do if the loader had
    // switched the handler off again.
    EXPECT_EQ(SlFileLoad(&data, Path("nothing").c_str(), 0), -1);
    EXPECT_EQ(gFileErrors, before + 1) << "the handler is left active";
    EXPECT_EQ(I3dModelLoadTextures(nullptr, "x"), -1);
    EXPECT_EQ(I3dModelReleaseTextures(m), 0);
    // Goes last, after the model has given back its textures.
    I3dTexFreeTable();
}
