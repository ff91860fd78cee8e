/*
 * Checks how an entity class declares its properties once and how each object then loads and saves
 * them through an ini file. The table holds field offsets, and the object supplies the base
 * address, so one table serves all objects of the class. The entity's name selects the section,
 * which is why the tests name an object before loading it.
 */
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntQuery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// A placed entity with the usual leading keys.
class Placed : public EntClassOf<Placed, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Placed";
    // Matches the five entries that DeclareProperties adds.
    static constexpr int kPropertyCount = 5;

    int mCount = 0;

    static void DeclareProperties(VarDb* db)
    {
        VarDbAddString(db, "name", EntFieldOffset(&Placed::mName), kEntNameSize, "!", 3);
        intptr_t pos = EntFieldOffset(&Placed::mPos);
        VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0.0f, -1e6f, 1e6f, 3);
        VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0.0f, -1e6f, 1e6f, 3);
        // The nonzero defaults, 7 here and 4 for count, let a test tell an applied default from a
        // field that was simply zero.
        VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 7.0f, -1e6f, 1e6f, 3);
        VarDbAddInt(db, "count", EntFieldOffset(&Placed::mCount), 4, 0, 100, 3);
    }
};

class EntPropertiesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(Placed::Register("Data\\Props\\Props.ini"), 0);
        // The process id keeps test runs that go on at the same time from using each other's
        // files.
        mDir = ::testing::TempDir() + "entprops" + std::to_string(getpid()) + "_";
    }

    void TearDown() override
    {
        // Nodes go before the class list that their class belongs to.
        for (Ent* e : mNodes)
            EntFreeNode(e);
        EntClassListDestroy();
        for (const std::string& file : mFiles)
            remove(file.c_str());
    }

    Placed* Make(const char* name)
    {
        Ent* e = EntCreate("Placed", nullptr, 0, nullptr, nullptr);
        mNodes.push_back(e);
        Placed* p = static_cast<Placed*>(e->object);
        p->SetName(name);
        return p;
    }

    std::string File(const std::string& name, const std::string& text)
    {
        std::string path = mDir + name;
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        mFiles.push_back(path);
        return path;
    }

    std::string mDir;
    std::vector<Ent*> mNodes;
    std::vector<std::string> mFiles;
};
} // namespace

TEST_F(EntPropertiesTest, ClassInitKeepsTheFolderAndTheTable)
{
    // Registration was given a file path; only the folder is kept, with its trailing separator.
    EXPECT_STREQ(Placed::DataFolder().Path(), "Data\\Props\\");
    ASSERT_NE(Placed::Properties(), nullptr);
    EXPECT_NE(VarDbFind(Placed::Properties(), "count"), nullptr);
    Placed* p = Make("A");
    VarDb* table = nullptr;
    void* record = nullptr;
    EXPECT_EQ(EntSend(p->mNode, EntMsg::GetPropertyTable, 0, &table, &record), 1);
    EXPECT_EQ(table, Placed::Properties());
    EXPECT_EQ(record, static_cast<void*>(p));

    EntClassListDestroy();
    EXPECT_EQ(Placed::Properties(), nullptr);
    EXPECT_EQ(Placed::Info().initialised, 0);
    // TearDown destroys the list again, so one has to exist.
    ASSERT_EQ(EntClassListCreate(), 0);
}

TEST_F(EntPropertiesTest, LoadReadsTheSectionNamedAfterTheEntity)
{
    // The x of 99 sits in another section and must not be picked up.
    std::string path = File("Track.ini", "[Other]\nx=99\n[Rock]\nx=1.5\ny=-2\ncount=12\n");
    Placed* rock = Make("Rock");
    EntLoadInfo info = {-1, "Placed", nullptr, nullptr, 0};
    EXPECT_EQ(EntSend(rock->mNode, EntMsg::LoadProperties, 0, const_cast<char*>(path.c_str()), &info), 1);
    EXPECT_EQ(info.status, 0);
    EXPECT_FLOAT_EQ(rock->mPos.x, 1.5f);
    EXPECT_FLOAT_EQ(rock->mPos.y, -2.0f);
    // Missing keys take their declared defaults, "name" included.
    EXPECT_FLOAT_EQ(rock->mPos.z, 7.0f);
    EXPECT_EQ(rock->mCount, 12);
    // The name that chose the section is itself overwritten by the load, so a file has to carry a
    // name key for an entity to keep its name.
    EXPECT_STREQ(rock->mName, "!");
}

TEST_F(EntPropertiesTest, SavedPropertiesLoadBackIntoAnotherEntity)
{
    Placed* out = Make("Tree01");
    out->SetPosXYZ(3.25f, 4.5f, -8.0f);
    out->mCount = 42;
    std::string path = mDir + "Saved.ini";
    // Saving creates this file without the File helper, so it is listed here by hand for removal.
    mFiles.push_back(path);
    EXPECT_EQ(EntSend(out->mNode, EntMsg::SaveProperties, 0, const_cast<char*>(path.c_str()), nullptr), 1);

    // Has to carry the same name as the saved entity, or the load would look in a different
    // section.
    Placed* in = Make("Tree01");
    EXPECT_EQ(in->LoadProperties(path.c_str(), nullptr), 1);
    EXPECT_FLOAT_EQ(in->mPos.x, 3.25f);
    EXPECT_FLOAT_EQ(in->mPos.y, 4.5f);
    EXPECT_FLOAT_EQ(in->mPos.z, -8.0f);
    EXPECT_EQ(in->mCount, 42);
    EXPECT_STREQ(in->mName, "Tree01");
}

TEST_F(EntPropertiesTest, AMissingFileGivesTheDefaults)
{
    Placed* p = Make("Lost");
    // Nonzero values first, so that x going from 1 to 0 and z from 1 to 7 shows the defaults
    // replacing them. The load still returns 1.
    p->SetPosXYZ(1, 1, 1);
    EXPECT_EQ(p->LoadProperties((mDir + "NoSuchFile.ini").c_str(), nullptr), 1);
    EXPECT_FLOAT_EQ(p->mPos.x, 0.0f);
    EXPECT_FLOAT_EQ(p->mPos.z, 7.0f);
    EXPECT_EQ(p->mCount, 4);
}
