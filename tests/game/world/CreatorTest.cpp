// The scatter creator: one entity per marked pixel from the bottom row up, names that never collide, and
// only placeable world classes.
#include "Creator.h"

#include "EntClass.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "I3dImage.h"
#include "SlLog.h"
#include "StaticObject.h"
#include "Tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace
{
// Each test gets a temporary folder of its own, which is also the data folder that the creator and
// tree classes are registered with, so a bitmap written there is the one that a creator reads.
class CreatorTest : public ::testing::Test
{
  protected:
    Ent* mRoot = nullptr;
    std::string mFolder;

    void SetUp() override
    {
        SlLogSetMask(0);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/creatorXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mFolder = std::string(tmpl) + "/";
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(Creator::Register(mFolder.c_str()), 0);
        ASSERT_EQ(Tree::Register(mFolder.c_str()), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
        std::string cmd = "rm -rf " + mFolder;
        EXPECT_EQ(system(cmd.c_str()), 0);
    }

    // A 4 x 2 grey bitmap whose bottom-left pixel is value, the rest 0.
    void WriteBitmap(const char* file, int value)
    {
        I3dImage* img = I3dImageCreate(4, 2, I3D_FMT_L8);
        ASSERT_NE(img, nullptr);
        I3dImageFill(img, 0);
        // Rows are stored from the top down. One pitch into the pixels is the start of the second
        // and last row, which is the bottom-left pixel.
        img->pixels[img->pitch] = (unsigned char)value;
        ASSERT_EQ(I3dImageSaveTga(img, (mFolder + file).c_str(), nullptr), 0);
        I3dImageFree(img);
    }

    // Returns a creator that is filled in but not started, or null when the entity could not be
    // made. The test calls Start, which does the scattering.
    Creator* MakeCreator(const char* name, const char* cls)
    {
        Ent* e = EntCreate("Creator", mRoot, 0, nullptr, nullptr);
        Creator* c = e ? static_cast<Creator*>(e->object) : nullptr;
        if (!c)
            return nullptr;
        c->SetName(name);
        snprintf(c->mClass, sizeof c->mClass, "%s", cls);
        snprintf(c->mBitmap, sizeof c->mBitmap, "%s", "Scatter.tga");
        c->mScale = 10.0f;
        return c;
    }
};

TEST_F(CreatorTest, TheBottomLeftPixelMakesOneEntityAtTheOrigin)
{
    WriteBitmap("Scatter.tga", 2);
    Creator* c = MakeCreator("Bushes", "Tree");
    ASSERT_NE(c, nullptr);
    c->Start();
    // The name is the prefix, then row and column in four digits each, with rows counted from the
    // bottom.
    Ent* made = EntFindName(mRoot, "Bushes-0000-0000");
    ASSERT_NE(made, nullptr);
    Tree* tree = static_cast<Tree*>(made->object);
    EXPECT_EQ(tree->mModelId, 2) << "the pixel value is the model";
    Vec3 pos;
    EntSend(made, EntMsg::GetPos, 0, &pos);
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(pos.z, 0.0f);
    // Counts all children of the root but the creator itself, so it also shows that the seven zero
    // pixels made nothing.
    int trees = 0;
    for (Ent* e = mRoot->firstChild; e; e = e->next)
        trees += e != c->mNode;
    EXPECT_EQ(trees, 1);
}

TEST_F(CreatorTest, ACreatorNeverMakesCreatorsOrOtherUnplaceableClasses)
{
    WriteBitmap("Scatter.tga", 1);
    // Creator is registered in this fixture, so its refusal cannot come from the class being
    // unknown.
    for (const char* cls : {"Creator", "MenuMain", "TextButton", "NoSuchClass"})
    {
        Creator* c = MakeCreator("Loop", cls);
        ASSERT_NE(c, nullptr);
        c->Start();
        EXPECT_EQ(EntFindName(mRoot, "Loop-0000-0000"), nullptr) << cls;
    }
}

TEST_F(CreatorTest, LongPrefixesStillGiveDistinctNames)
{
    // The prefix has 31 characters, and a suffix such as -0000-0000 adds ten. Cutting the joined
    // name at its end could lose the numbers that tell entities apart.
    const char* prefix = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
    std::set<std::string> names;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            char name[kEntNameSize];
            Creator::EntityName(prefix, j, i, name);
            EXPECT_LT(strlen(name), (size_t)kEntNameSize);
            names.insert(name);
        }
    // The set drops duplicates, so nine entries mean that all nine row and column pairs gave
    // different names.
    EXPECT_EQ(names.size(), 9u);
}
} // namespace
