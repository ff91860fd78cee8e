// A points race of the sample data on a damaged copy of it: the player is told which file is damaged, and
// the race runs on without it (on flat ground, or with a mower that has no body).
#include "RaceFrames.h"
#include "TestFiles.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
// Past the countdown, with every mower driving.
constexpr float kRaceSeconds = 6;
constexpr const char* kMapText = "A height map is missing or damaged, so this track is raced on flat ground.";
constexpr const char* kModelText = "A mower model is missing or damaged, so a mower races without its body.";
constexpr const char* kMap = "Maps/Yard/Yard elevation.tga";
constexpr const char* kModel = "Models/Mowers/MowerVariationA.md3";

void Halve(const fs::path& file)
{
    fs::resize_file(file, fs::file_size(file) / 2);
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct Damage
{
    const char* name;
    const char* file;
    void (*apply)(const fs::path& file);
    const char* told;
};

const Damage kDamages[] = {
    {"truncated height map", kMap, Halve, kMapText},
    {"height map of no size", kMap, [](const fs::path& f) { Write(f, testfiles::GreyTgaHeader(0, 0)); },
     kMapText},
    {"height map of 65535 x 65535", kMap,
     [](const fs::path& f) { Write(f, testfiles::GreyTgaHeader(65535, 65535) + std::string(65536, '\x40')); },
     kMapText},
    {"truncated mower model", kModel, Halve, kModelText},
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}
// The real application and device on a damaged copy of the sample data: without a device the game tells
// nobody, and no model loads at all.
class DamagedRaceDataTest : public raceframes::RaceFramesFixture, public ::testing::WithParamInterface<Damage>
{
  protected:
    void BeforeCreate() override
    {
        std::string data = mFolder + "Data";
        unlink(data.c_str());
        fs::copy(TB_BUILT_DATA, data, fs::copy_options::recursive);
        GetParam().apply(data + "/" + GetParam().file);
    }

    void TearDown() override
    {
        testfiles::RemoveAll(mFolder + "Data");
        RaceFramesFixture::TearDown();
    }
};

TEST_P(DamagedRaceDataTest, ThePlayerIsToldWhichFileAndTheRaceRunsOn)
{
    const Damage& d = GetParam();
    game->mProfiles[0]->mNextRace = 0;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    ::testing::internal::CaptureStderr();
    game->BuildTrackWorld();
    game->SpawnRacers();
    racerun::RaceLog log = racerun::RunRace(game, kRaceSeconds, kFrame);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(log.simulated, kRaceSeconds);
    for (int i = 0; i < game->mNumRacers; ++i)
        EXPECT_TRUE(log.racers[i].finite) << i;
    std::string box = std::string("Turfblitz: ") + d.told + "\n\nThe game looked for it here:\n" + mFolder +
                      "Data/" + d.file;
    size_t at = said.find(box);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(box, at + 1), std::string::npos) << "told once: " << said;
    EXPECT_EQ(said.find("Turfblitz: "), at) << "nothing else is reported: " << said;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRaceDataTest, ::testing::ValuesIn(kDamages),
                         testnames::ParamName<Damage>);
} // namespace
