// Model sets and instances on a tiny Cal3D set written by the test.
#include "ModelSet.h"
#include "ModelInstance.h"
#include "ModelPreview.h"
#include "ModelSetFixture.h"
#include "SlLog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using namespace modeltest;

// Gives each test a temporary folder holding a complete set. Loaded sets are shared by base name,
// so a test has to release every reference it takes: a "Head" set left behind would be handed to
// the next test in place of the one in its own folder.
class ModelSetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        char dir[] = "/tmp/modelsetXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // The trailing slash is needed because Path and Write simply append the file name.
        mDir = std::string(dir) + "/";
        Write("Head.xsf", kSkeleton);
        Write("Head.xmf", Mesh());
        // Half of kHalfTurn is a right angle. Up and Down hold the head turned by the same angle
        // in opposite senses, which the blend test relies on to make them cancel.
        Write("Up.xaf", HeadTurn(kHalfTurn / 2));
        Write("Down.xaf", HeadTurn(-kHalfTurn / 2));
        Write("Head.xrf", kMaterial);
        Write("Head.ini", SetIni("Head.xsf"));
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + mDir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        SlLogSetMask(-1);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::string path = mDir + name;
        size_t slash = path.rfind('/');
        // An ofstream does not create folders, so "Other/Head.ini" needs this. For a plain name
        // the folder is the existing mDir and the failing mkdir is ignored. Just one new level is
        // made.
        mkdir(path.substr(0, slash).c_str(), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return mDir + name; }

    // The skinned vertices of the instance as (x, y, z) triples.
    static std::vector<Vec3> Skinned(ModelInstance* instance)
    {
        // Room for 16 vertices of 8 floats, more than the 7 of the tiny set; the position is the
        // first three floats of each. If Skin returns -1 the loop does not run and the result is
        // empty, so callers check the size before indexing.
        float buffer[16 * 8];
        int n = instance->Skin(buffer, 16);
        std::vector<Vec3> out;
        for (int i = 0; i < n; ++i)
            out.push_back({buffer[i * 8], buffer[i * 8 + 1], buffer[i * 8 + 2]});
        return out;
    }

    std::string mDir;
};

TEST_F(ModelSetTest, SetsAreSharedByBaseNameAndFreedWithTheirLastRelease)
{
    ModelSet* a = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    // The name is the file's base name in upper case, without folder or extension. Lookups ignore
    // case, as the search for "head" below shows.
    EXPECT_STREQ(a->GetName(), "HEAD");
    EXPECT_FLOAT_EQ(a->GetScale(), 2.5f);
    EXPECT_FLOAT_EQ(a->mFarCullAnim, 50.0f);
    // The ini sets farCullAnim but has no key for this distance, so 140 is the default.
    EXPECT_FLOAT_EQ(a->mFarCull, 140.0f);
    // This text is no valid set, so the second load can only succeed by finding the name before it
    // reads the file.
    Write("Other/Head.ini", "not read");
    ModelSet* b = ModelSetLoad(Path("Other/Head.ini").c_str(), nullptr);
    EXPECT_EQ(b, a) << "another folder, the same base name";
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(a->GetBoneId("headx"), 1);
    EXPECT_EQ(a->GetBoneId("tail"), -1);
    EXPECT_EQ(a->Release(), 1);
    // Finding a set takes no reference: the next Release still brings the count from 1 to 0.
    EXPECT_EQ(ModelSetFind("head"), a);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(ModelSetFind("head"), nullptr);
}

TEST_F(ModelSetTest, NamesOfThirtyTwoCharactersOrMoreAreFoundAgain)
{
    const std::string name = "ARiderSetWithAVeryLongNameIndeedOfForty";
    Write(name + ".ini", SetIni("Head.xsf"));
    ModelSet* a = ModelSetLoad(Path(name + ".ini").c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    // The stored name is cut to leave room for the terminator. The second load has to look for the
    // cut form as well; comparing the full 39 characters would miss the set and load a second
    // copy.
    EXPECT_EQ(strlen(a->GetName()), (size_t)kModelSetNameSize - 1);
    EXPECT_EQ(ModelSetLoad(Path(name + ".ini").c_str(), nullptr), a);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(a->Release(), 0);
}

// A material's texture name is one plain file name of the set's folder: a name that climbs out of it, names
// a folder or a drive is refused before any file is opened, and the set still loads.
TEST_F(ModelSetTest, MaterialTextureNamesOutsideTheFolderAreRefused)
{
    const std::string log = mDir + "Debug.txt";
    SlLogSetFile(log.c_str());
    SlLogSetOutputs(SL_LOG_TO_FILE);
    SlLogSetMask(-1);
    const struct
    {
        const char* map;
        bool refused;
    } cases[] = {{"../Up.tga", true}, {"Maps\\Up.tga", true}, {"sub/Up.tga", true},
                 {"C:Up.tga", true},  {"..", true},           {"Plain.tga", false}};
    // Each case gets its own set name and material file, so no load can be answered with the set
    // of an earlier case.
    int set = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.map);
        std::string material = kMaterial;
        material.replace(material.find("Missing.tga"), strlen("Missing.tga"), c.map);
        const std::string name = "Set" + std::to_string(set++);
        Write(name + ".xrf", material);
        std::string ini = SetIni("Head.xsf");
        ini.replace(ini.find("Head.xrf"), strlen("Head.xrf"), name + ".xrf");
        Write(name + ".ini", ini);
        // The log is removed before each load, so a refusal logged for the previous case cannot
        // count for this one.
        remove(log.c_str());
        ModelSet* s = ModelSetLoad(Path(name + ".ini").c_str(), nullptr);
        ASSERT_NE(s, nullptr);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        // Plain.tga does not exist either, but a missing file is not a refused name: that case
        // must load without the refusal line.
        EXPECT_EQ(text.str().find(std::string("texture name \"") + c.map + "\" refused") != std::string::npos,
                  c.refused)
            << text.str();
        s->Release();
    }
    SlLogSetMask(0);
}

TEST_F(ModelSetTest, BadFilesGiveNoSet)
{
    Write("NoBones.ini", SetIni("Missing.xsf"));
    Write("NoKeys.ini", "[Other]\n");
    Write("Broken.xsf", "<SKELETON VERSION=\"1100\" NUMBONES=\"3\"><BONE");
    Write("Broken.ini", SetIni("Broken.xsf"));
    // In order: no ini file, a skeleton file that is missing, an ini without the General section,
    // and a skeleton whose XML breaks off in the middle.
    for (const char* ini : {"Nothing.ini", "NoBones.ini", "NoKeys.ini", "Broken.ini"})
        EXPECT_EQ(ModelSetLoad(Path(ini).c_str(), nullptr), nullptr) << ini;
    EXPECT_EQ(ModelSetLoad(nullptr, nullptr), nullptr);
}

TEST_F(ModelSetTest, SetsOfMoreVerticesThanSixteenBitIndicesReachAreRefused)
{
    // The last index, 65535, still fits in sixteen bits, yet the set is refused: the limit goes by
    // the vertex count, and 65536 is already too many.
    std::string m = "<MESH VERSION=\"1100\" NUMSUBMESH=\"1\"><SUBMESH NUMVERTICES=\"65536\" NUMFACES=\"1\" "
                    "MATERIAL=\"0\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" NUMTEXCOORDS=\"1\">";
    for (int i = 0; i < 65536; ++i)
        m += Vertex(i, (float)(i % 7), 1, 1, 0);
    m += "<FACE VERTEXID=\"0 1 65535\" /></SUBMESH></MESH>";
    Write("Big.xmf", m);
    Write("Big.ini", "[General]\nskeleton=Head.xsf\nnumMeshes=1\nmesh00=Big.xmf\n");
    EXPECT_EQ(ModelSetLoad(Path("Big.ini").c_str(), nullptr), nullptr);
    // A refused set must not stay registered, or a later load of that name would find it.
    EXPECT_EQ(ModelSetFind("BIG"), nullptr);
}

// The second submesh's faces count from the first vertex after the first submesh; the box holds the
// origin although every vertex lies at positive coordinates.
TEST_F(ModelSetTest, TheMeshKeepsItsSubmeshesInOrderAndTheOriginInItsBox)
{
    ModelSet* set = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
    ASSERT_NE(set, nullptr);
    // The quad's 4 vertices and 2 faces plus the triangle's 3 vertices and 1 face.
    EXPECT_EQ(set->GetVertexCount(), 7);
    EXPECT_EQ(set->GetFaceCount(), 3);
    const ModelMesh* mesh = set->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Ranges are kept per mesh file, not per submesh: one file with two submeshes gives a single
    // range covering all 7 vertices.
    ASSERT_EQ(mesh->meshCount, 1);
    EXPECT_EQ(mesh->ranges[0].vertexCount, 7);
    EXPECT_EQ(mesh->ranges[0].faceCount, 3);
    // The lowest vertex coordinates are 1, 1 and 0.5, so zeros can only come from the origin being
    // included. The maximum y of 3 is from the head's last vertex, (1, 3, 2).
    EXPECT_EQ(mesh->box.min.x, 0);
    EXPECT_EQ(mesh->box.min.y, 0);
    EXPECT_EQ(mesh->box.min.z, 0);
    EXPECT_EQ(mesh->box.max.x, 2);
    EXPECT_EQ(mesh->box.max.y, 3);
    EXPECT_EQ(mesh->box.max.z, 2);
    set->Release();
}

TEST_F(ModelSetTest, ABoneTurnMovesOnlyItsVerticesByTheTurn)
{
    ModelSet* set = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
    ASSERT_NE(set, nullptr);
    ModelInstance* instance = set->CreateInstance();
    std::vector<Vec3> rest = Skinned(instance);
    ASSERT_EQ(rest.size(), 7u);
    // The submeshes are skinned in file order: vertices 0 to 3 are the root's quad, 4 to 6 the
    // head's triangle. At rest they keep their positions from the mesh file.
    EXPECT_FLOAT_EQ(rest[4].x, 1);
    EXPECT_FLOAT_EQ(rest[6].y, 3);
    // Half a right angle about x at the head (0, 0, 1): (1, 3, 2) is (y 3, z 1) from it.
    instance->SetBoneRotation(1, kHalfTurn / 2, 1, 0, 0);
    std::vector<Vec3> turned = Skinned(instance);
    ASSERT_EQ(turned.size(), 7u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(turned[i].y, rest[i].y, 1e-5) << i;
        EXPECT_NEAR(turned[i].z, rest[i].z, 1e-5) << i;
    }
    // A turn of a right angle about x takes (y, z) = (3, 1) to (-1, 3) or (1, -3) about the head.
    const Vec3& v = turned[6];
    EXPECT_NEAR(v.x, 1, 1e-4);
    // Absolute values accept either sense of turning, and z is measured from the head bone at z 1.
    EXPECT_NEAR(std::fabs(v.y), 1, 1e-4);
    EXPECT_NEAR(std::fabs(v.z - 1), 3, 1e-4);
    // CreateInstance hands ownership to the caller; the instance is deleted before the set it was
    // made from is released.
    delete instance;
    set->Release();
}

TEST_F(ModelSetTest, CyclesMoveTheHeadAndOpposedCyclesBlendToRest)
{
    ModelSet* set = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
    ASSERT_NE(set, nullptr);
    // Two instances of one set hold separate poses, so the cycles given to one do not show in the
    // other.
    ModelInstance up, blend;
    up.Create(set);
    blend.Create(set);
    std::vector<Vec3> rest = Skinned(&up);
    up.BlendCycle(0, 1.0f, 0.0f);
    blend.BlendCycle(0, 1.0f, 0.0f);
    blend.BlendCycle(1, 1.0f, 0.0f);
    // Both keyframes of a track hold the same rotation, so the exact time within the second does
    // not matter; the update is needed to bring the started cycles into the pose that Skin uses.
    up.Update(0.25f);
    blend.Update(0.25f);
    std::vector<Vec3> a = Skinned(&up), b = Skinned(&blend);
    ASSERT_EQ(a.size(), 7u);
    ASSERT_EQ(b.size(), 7u);
    // The last vertex rests at z 2, one above the bone. A right-angle turn takes it to z 4 or -2,
    // a move of 2 or 4, well over the threshold.
    EXPECT_GT(std::fabs(a[6].z - rest[6].z), 0.5f) << "the cycle turns the head";
    EXPECT_NEAR(a[0].z, rest[0].z, 1e-4) << "and not the root";
    // A right angle one way and a right angle the other, at equal weight, average to no turn.
    EXPECT_NEAR(b[6].y, rest[6].y, 1e-3) << "two opposed cycles of equal weight cancel";
    EXPECT_NEAR(b[6].z, rest[6].z, 1e-3);
    up.ClearCycle(0, 0.0f);
    up.ExecuteAction(1, false);
    up.Update(0.1f);
    set->Release();
}

TEST_F(ModelSetTest, InstancesWithoutAModelOrWithBadNumbersDoNothing)
{
    ModelSet* set = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
    ASSERT_NE(set, nullptr);
    ModelInstance none, good;
    none.Create(nullptr);
    good.Create(set);
    for (ModelInstance* i : {&none, &good})
    {
        // Animations 0 and 1 load. 2 is listed in the ini but its file is missing, 3 is the first
        // number past the list, and -1 and 99 are plainly outside. All must be turned down, also
        // on the instance without a set.
        for (int anim : {-1, 2, 3, 99})
        {
            EXPECT_EQ(i->BlendCycle(anim, 1, 0), 0);
            EXPECT_EQ(i->ClearCycle(anim, 0), 0);
            EXPECT_EQ(i->ExecuteAction(anim, true), 0);
        }
        i->SetBoneRotation(-1, 1, 1, 0, 0);
        // The skeleton has bones 0 and 1, so -1 and 2 are the nearest bad numbers.
        i->SetBoneRotation(2, 1, 1, 0, 0);
        i->SetDrawMesh(1);
        EXPECT_EQ(i->mDrawMesh, 0);
        // NaN makes every ordered comparison false, so a simple range check can let it through.
        // The normal step after it shows that the instance can still be updated.
        i->Update(NAN);
        i->Update(0.1f);
        // The fixture creates no device, so both drawing calls have to cope without one.
        i->Render();
        i->DrawBounds();
    }
    BBox empty = none.GetBounds();
    EXPECT_EQ(empty.min.x, 0);
    EXPECT_EQ(empty.max.z, 0);
    float out[8];
    EXPECT_EQ(none.Skin(out, 1), -1);
    // Skin refuses the whole instance when it does not fit; it does not fill the one vertex there
    // is room for.
    EXPECT_EQ(good.Skin(out, 1), -1) << "no room for the seven vertices";
    good.Destroy();
    set->Release();
}
} // namespace

namespace
{
TEST_F(ModelSetTest, ThePreviewCentresItsSetAndTurnsWithinAFullTurn)
{
    ModelSet* set = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
    ASSERT_NE(set, nullptr);
    {
        // The inner block ends the preview's life before the set's final release is checked.
        ModelPreview preview;
        preview.SetModelSet(set);
        ASSERT_NE(preview.mInstance, nullptr);
        // The offset is the box centre negated: the box from (0, 0, 0) to (2, 3, 2) has its centre
        // at (1, 1.5, 1).
        EXPECT_FLOAT_EQ(preview.mCentreOffset.x, -1.0f);
        EXPECT_FLOAT_EQ(preview.mCentreOffset.y, -1.5f);
        EXPECT_FLOAT_EQ(preview.mCentreOffset.z, -1.0f);
        // The box sides are 2, 3 and 2. The distance equals the diagonal of a 2 by 3 face, 4 + 9 =
        // 13; the diagonal of the whole box would be the root of 17.
        EXPECT_FLOAT_EQ(preview.mDistance, std::sqrt(13.0f));
        preview.mSpinRate = 1.0f;
        // The steps add up to 370 seconds, so the angle passes a full turn and has to be wrapped.
        // The range is checked after each step, not just at the end.
        for (int i = 0; i < 1000; ++i)
        {
            preview.Update(0.37f);
            ASSERT_GE(preview.mAngle, 0.0f);
            ASSERT_LE(preview.mAngle, 6.283185f);
        }
        preview.SetModel(nullptr);
        EXPECT_EQ(preview.mInstance, nullptr);
        EXPECT_EQ(preview.mSet, nullptr);
    }
    // A count of 0 shows that the preview gave back any reference it took on the set.
    EXPECT_EQ(set->Release(), 0);
}
} // namespace
