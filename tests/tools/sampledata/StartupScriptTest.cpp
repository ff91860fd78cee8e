// The start-up script of the built tree, run as the game runs it, registers every class the program binds
// for the scripts, with the data root as their folder.
#include "Buggy1.h"
#include "CullNode2d.h"
#include "Particles.h"
#include "RacingPhysics.h"
#include "SampleData.h"
#include "ScriptLibFixture.h"
#include "Terrain.h"
#include "Terrain2.h"
#include "TestRequire.h"
#include "TrackZone.h"
#include "Trigger.h"
#include "Waypoint.h"
#include "WorldPhysics.h"

#include <filesystem>

namespace
{
// As the program adds them above the core's own.
const ScriptClassEntry kGameClasses[] = {
    {"CullNode2d", CullNode2d::Proc}, {"Particles", Particles::Proc}, {"Terrain", Terrain::Proc},
    {"Terrain2", Terrain2::Proc},     {"TrackZone", TrackZone::Proc}, {"Trigger", Trigger::Proc},
    {"Waypoint", Waypoint::Proc},     {"Buggy1", Buggy1::Proc},
};
const char* const kRegistered[] = {"SwitchNode", "LuaScript", "Game",    "CullNode2d", "Particles", "Terrain",
                                   "Terrain2",   "TrackZone", "Trigger", "Waypoint",   "Buggy1"};
} // namespace

class StartupScriptTest : public scripttest::ScriptLibTest
{
  protected:
    void SetUp() override
    {
        WorldSetPhysics(RacingPhysics());
        ScriptLibTest::SetUp();
        ASSERT_EQ(0,
                  ScriptClassTableAdd(kGameClasses, (int)(sizeof(kGameClasses) / sizeof(kGameClasses[0]))));
        ASSERT_EQ(0, ScriptClassTableBind(mHost));
        SampleDataOptions options;
        options.sourceDir = TB_SAMPLE_SOURCES;
        options.outDir = mDir + "/Data";
        TB_REQUIRE(std::filesystem::exists(std::string(kSampleDataDefaultTypefaces) + "/DejaVuSans-Bold.ttf"),
                   "DejaVu is not installed");
        std::string error;
        ASSERT_EQ(SampleDataBuild(options, &error), 0) << error;
    }

    int RunStartup()
    {
        LuaScript* script = mHost->CreateScript();
        if (!script)
            return -1;
        script->SetAutoDelete(1);
        return script->LoadFile((mDir + "/Data/StartupQuick.lua").c_str());
    }
};

TEST_F(StartupScriptTest, RegistersEveryBoundClassWithTheDataRoot)
{
    ASSERT_EQ(RunStartup(), 0) << LogText();
    for (const char* name : kRegistered)
    {
        EntClass* cls = EntFindClassRecord(name);
        ASSERT_NE(cls, nullptr) << name << "\n" << LogText();
        EXPECT_NE(LogText().find(std::string("EntCreateClass(") + name + ")... ok."), std::string::npos)
            << name;
    }
    EXPECT_EQ(LogText().find("SCRIPT::"), std::string::npos) << LogText();
    // The classes resolve their file names from the data root wherever the program folder is.
    EXPECT_STREQ(Terrain2::DataFolder().Path(), "\\");
    EXPECT_STREQ(Waypoint::DataFolder().Path(), "\\");
}
