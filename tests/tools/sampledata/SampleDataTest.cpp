// The sample data built from data/: every file its initialisation files name is in the tree, the models
// and height maps are what their readers take, and the game's five fonts load.
#include "SampleData.h"
#include "FontTestSupport.h"
#include "I3dModelFile.h"
#include "I3dPixel.h"
#include "I3dTga.h"
#include "SlPathMap.h"
#include "SlSystem.h"
#include "SlText.h"
#include "TestRequire.h"

#include <filesystem>
#include <set>

namespace
{
// Base names only: the tree test adds ".abc" and ".dds" to each, and the font test hands the bare
// name to TextFont::Load. A font added here is therefore checked by both.
const char* const kFonts[] = {"CourierNew9o", "Arial_12B", "Eurostile LT Demi_14OPC",
                              "Eurostile LT Demi_22OPC", "Impact36ItalOS"};
// Keep these in lower case. LooksLikeFile lowers the value before comparing, so an ending with a
// capital would never match.
const char* const kFileEndings[] = {".tga", ".dds", ".md3", ".lua", ".ini", ".wav", ".mp3"};
const char* const kMowerNodes[] = {"RFtire", "LFtire", "RearTires", "SteeringWheel"};

fonttest::Bytes ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
    // result instead of an error.
    std::ifstream in(path, std::ios::binary);
    return fonttest::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 are where char is signed.
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// Case does not matter, and something must stand before the ending: "Rock.TGA" has 8 characters
// against 4 and gives 1, while ".tga" alone gives 0.
int LooksLikeFile(const std::string& value)
{
    std::string lower = Lower(value);
    for (const char* end : kFileEndings)
        if (lower.size() > strlen(end) &&
            lower.compare(lower.size() - strlen(end), std::string::npos, end) == 0)
            return 1;
    return 0;
}

// Reads from the section last chosen with SlTextSetSection, so the caller must select it first.
// The result is a copy and outlives the next read.
std::string Get(const char* key, const char* def = "")
{
    char value[SL_TEXT_VALUE_SIZE];
    SlTextGetString(value, key, def, sizeof value);
    return value;
}

// A key that is not found reads as 0, so a loop over a missing count runs no times.
int GetInt(const char* key)
{
    int value = 0;
    SlTextGetInt(&value, key, 0);
    return value;
}

// The format must take exactly one int: "Track%03i" with 7 gives "Track007". Results longer than
// 63 characters are cut.
std::string Key(const char* format, int i)
{
    char key[64];
    snprintf(key, sizeof key, format, i);
    return key;
}

// The "key=value" lines of one section of the loaded file.
std::vector<std::pair<std::string, std::string>> SectionKeys(const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> keys;
    SlTextLineReader* lines = SlTextOpenLines(section.c_str());
    char line[SL_TEXT_VALUE_SIZE];
    // A section that cannot be opened gives a null reader, which skips the loop and leaves the
    // list empty.
    while (lines && SlTextReadLine(lines, line, sizeof line) == 0)
    {
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". Lines without
        // '=' are dropped; repeated keys are all kept, in file order.
        const char* eq = strchr(line, '=');
        if (eq)
            keys.emplace_back(std::string(line, eq - line), eq + 1);
    }
    SlTextCloseLines(lines);
    return keys;
}
// Lives outside the fixture because the handler is a plain function with no object to count in.
// The font test zeroes it before installing the handler.
int gFileErrors = 0;

void CountFileError(int, int)
{
    ++gFileErrors;
}
} // namespace

class SampleDataTest : public fonttest::FontTest
{
  protected:
    int NeedsDevice() const override { return 0; }

    // Each test gets a tree of its own, so a test may add files to it or rebuild it without
    // disturbing the others. The data root is set last, once there is a tree for Host to resolve
    // names in.
    void SetUp() override
    {
        FontTest::SetUp();
        mTree = Path("Data");
        SampleDataOptions options;
        options.sourceDir = TB_SAMPLE_SOURCES;
        options.outDir = mTree;
        // Checked before the build, so that a machine without the typeface is reported as such and
        // not as a broken build.
        TB_REQUIRE(std::filesystem::exists(std::string(kSampleDataDefaultTypefaces) + "/DejaVuSans-Bold.ttf"),
                   "DejaVu is not installed");
        std::string error;
        ASSERT_EQ(SampleDataBuild(options, &error), 0) << error;
        SlPathSetDataRoot(mTree.c_str());
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp failed or skipped, so this may run with no
        // text loaded. The loaded text and the data root are shared state and must not reach the
        // next test.
        SlTextUnload();
        SlPathSetDataRoot(nullptr);
        FontTest::TearDown();
    }

    // The host file a data name maps to, as the engine's file layer finds it.
    std::string Host(const std::string& name) const
    {
        char host[SL_HOST_PATH_SIZE];
        // Data names come with or without the leading backslash; both "Maps\Tracks.ini" and
        // "\Maps\Tracks.ini" end up as the rooted form.
        std::string rooted = name[0] == '\\' ? name : "\\" + name;
        EXPECT_EQ(SlPathToHost(rooted.c_str(), host, sizeof host), 0) << name;
        return host;
    }

    // Get, GetInt and SectionKeys then work on this file, so finish reading one file before
    // loading the next. A failed assertion here leaves only this helper; the caller runs on unless
    // it checks HasFatalFailure.
    void Load(const char* name) { ASSERT_GE(SlTextLoad(Host(name).c_str()), 0) << name; }

    // Records a name found in file; empty names and "!" name nothing.
    void Name(const std::string& file, const std::string& name)
    {
        // With the name first, the set is walked in name order, and a name used by two files is
        // kept once for each, so a failure lists both.
        if (!name.empty() && name != "!")
            mNamed.insert({name, file});
    }

    void ReadTrackList()
    {
        Load("Maps\\Tracks.ini");
        ASSERT_EQ(SlTextSetSection("TrackList"), 0);
        // Must be read before the loop, which moves the selection from TrackList to each track's
        // own section.
        int tracks = GetInt("numTracks");
        for (int i = 0; i < tracks; ++i)
        {
            ASSERT_EQ(SlTextSetSection(Key("Track%03i", i).c_str()), 0) << i;
            // Each track has five slots, file0 to file4, and the empty ones are skipped. The
            // entity files are only collected here, because loading one now would take the track
            // list away from the rest of the loop.
            for (int f = 0; f < 5; ++f)
            {
                std::string entities = Get(Key("file%i", f).c_str());
                Name("Maps\\Tracks.ini", entities);
                if (!entities.empty())
                    mEntityFiles.push_back(entities);
            }
            Name("Maps\\Tracks.ini", Get("script"));
            Name("Maps\\Tracks.ini", Get("thumb"));
        }
    }

    // Every value of every entity's section that names a file, and the terrains' height maps.
    void ReadEntityFile(const std::string& file)
    {
        Load(file.c_str());
        SlTextLineReader* lines = SlTextOpenLines("Entities");
        ASSERT_NE(lines, nullptr) << file;
        char line[SL_TEXT_VALUE_SIZE];
        std::vector<std::string> entities;
        while (SlTextReadLine(lines, line, sizeof line) == 0)
        {
            // The widths in the scan leave room for the terminator: 63 characters in a buffer of
            // 64.
            char name[64] = {}, cls[64] = {};
            if (line[0] != '/' && line[1] != '/' && sscanf(line, "%63s %63s", name, cls) == 2)
                entities.push_back(name);
        }
        // The list is closed before any entity's section is read, so SectionKeys never opens its
        // reader while this one is open.
        SlTextCloseLines(lines);
        for (const std::string& entity : entities)
            ReadEntitySection(file, entity);
    }

    // Keys whose values are not complete file names are handled first; any other value is judged
    // by its ending. The terrain's folder and width may come in either order, so the tile names
    // are made only after all keys are read.
    void ReadEntitySection(const std::string& file, const std::string& entity)
    {
        int cells = 0;
        std::string tiles;
        for (const auto& [key, value] : SectionKeys(entity))
        {
            if (key == "mapName")
                Name(file, value + " elevation.tga");
            else if (key == "baseTexName" || key == "detailTexName")
                Texture(file, value);
            else if (key == "terrainTexPath" && value != "!")
                tiles = value;
            else if (key == "tileWidth")
                cells = atoi(value.c_str());
            else if (LooksLikeFile(value))
                Name(file, value);
        }
        // One tile texture covers 4 x 4 patches of 32 cells.
        int tileCount = (cells / 32 + 3) / 4;
        // The division rounds up. 256 cells are 8 patches, (8 + 3) / 4 = 2, so four files from
        // Tex00x00.dds to Tex01x01.dds are expected; 160 cells are 5 patches and also need 2.
        // Without a width the count is 0 and nothing is named. The width serves for both
        // directions.
        for (int col = 0; !tiles.empty() && col < tileCount; ++col)
            for (int row = 0; row < tileCount; ++row)
            {
                char tile[32];
                snprintf(tile, sizeof tile, "Tex%02ix%02i.dds", col, row);
                Name(file, tiles + tile);
            }
    }

    // A texture name without an extension is found as ".dds" or ".tga", as the texture table looks for it.
    void Texture(const std::string& file, const std::string& name)
    {
        if (name.empty() || name == "!")
            return;
        // A name with a dot must exist exactly as written. One without goes to mTextures, where
        // either ending satisfies the test.
        if (name.find('.') != std::string::npos)
            Name(file, name);
        else
            mTextures.insert({name, file});
    }

    void ReadMowerData()
    {
        Load("MowerData.ini");
        // Each row holds the section with the count, the key of the count, and the format of the
        // item sections, which are numbered from 0: a count of 3 reads Chassis00 to Chassis02.
        const char* kinds[][3] = {{"Chassis", "numChassis", "Chassis%02i"},
                                  {"Engines", "numEngines", "Engine%02i"},
                                  {"Tires", "numTires", "Tire%02i"},
                                  {"Brakes", "numBrakes", "Brake%02i"},
                                  {"Sprockets", "numSprockets", "Sprocket%02i"},
                                  {"Starters", "numStarters", "Starter%02i"}};
        for (const auto& kind : kinds)
        {
            ASSERT_EQ(SlTextSetSection(kind[0]), 0) << kind[0];
            int count = GetInt(kind[1]);
            EXPECT_GE(count, 2) << kind[0];
            EXPECT_LE(count, 3) << kind[0];
            for (int i = 0; i < count; ++i)
            {
                ASSERT_EQ(SlTextSetSection(Key(kind[2], i).c_str()), 0) << kind[2] << i;
                std::string model = Get("modelFile");
                EXPECT_FALSE(model.empty() || model == "!") << kind[2] << i;
                Name("MowerData.ini", model);
            }
        }
        ASSERT_EQ(SlTextSetSection("Jerseys"), 0);
        // Unlike the parts above, all jerseys share one section and carry their number in the key,
        // so the section is selected only once.
        for (int i = 0, n = GetInt("numItems"); i < n; ++i)
            Name("MowerData.ini", Get(Key("%02i.textureFile", i).c_str()));
        ASSERT_EQ(SlTextSetSection("NPCs"), 0);
        EXPECT_GE(GetInt("numItems"), 7);
        ASSERT_EQ(SlTextSetSection("Music"), 0);
        // The folder is added before Name sees the value, so a missing key is recorded as "Music\"
        // and fails the check for a regular file instead of being passed over as empty.
        for (int i = 0, n = GetInt("numTracks"); i < n; ++i)
            Name("MowerData.ini", "Music\\" + Get(Key("file.%02i", i).c_str()));
    }

    void ReadEntities()
    {
        Load("Entities.ini");
        ASSERT_EQ(SlTextSetSection("Tree"), 0);
        // Every slot is tried, since no count is read. Unused ones return the default "!", which
        // Name drops, so gaps in the numbering are allowed.
        for (int i = 0; i < 256; ++i)
            Name("Entities.ini", Get(Key("model%03i.model", i).c_str(), "!"));
    }

    std::string mTree;
    // Each data name with the file that names it.
    std::set<std::pair<std::string, std::string>> mNamed;
    // Names without an extension, kept apart from mNamed because two host files have to be tried
    // for each.
    std::set<std::pair<std::string, std::string>> mTextures;
    std::vector<std::string> mEntityFiles;
};

TEST_F(SampleDataTest, EveryNamedFileIsInTheTree)
{
    for (const char* start :
         {"StartupQuick.lua", "MowerData.ini", "Surfaces.ini", "Entities.ini", "Maps\\Tracks.ini"})
        Name("(start-up)", start);
    for (const char* font : kFonts)
    {
        Name("(fonts)", std::string("Fonts\\") + font + ".abc");
        Name("(fonts)", std::string("Fonts\\") + font + ".dds");
    }
    // Must come before the loop below, since it fills mEntityFiles.
    ReadTrackList();
    EXPECT_EQ(mEntityFiles.size(), 2u);
    for (const std::string& file : mEntityFiles)
        ReadEntityFile(file);
    ReadMowerData();
    ReadEntities();
    // Guards against readers that find nothing, which would leave the loops below with nothing to
    // check.
    ASSERT_GT(mNamed.size(), 30u);
    for (const auto& [name, by] : mNamed)
        EXPECT_TRUE(std::filesystem::is_regular_file(Host(name))) << name << " (named by " << by << ")";
    for (const auto& [name, by] : mTextures)
        EXPECT_TRUE(std::filesystem::is_regular_file(Host(name + ".dds")) ||
                    std::filesystem::is_regular_file(Host(name + ".tga")))
            << name << " (a texture named by " << by << ")";
}

// The program folder's own tree is the one the tool makes from the current sources, file for file.
TEST_F(SampleDataTest, TheBuildsTreeIsCurrent)
{
#ifndef TB_BUILT_DATA
    FAIL() << "the program is not built";
#else
    namespace fs = std::filesystem;
    const fs::path built = TB_BUILT_DATA;
    ASSERT_TRUE(fs::is_directory(built)) << built;
    std::set<std::string> fresh, old;
    for (const auto& e : fs::recursive_directory_iterator(mTree))
        if (e.is_regular_file())
            fresh.insert(fs::relative(e.path(), mTree).string());
    for (const auto& e : fs::recursive_directory_iterator(built))
        if (e.is_regular_file())
            old.insert(fs::relative(e.path(), built).string());
    // Comparing the sets of relative paths catches both missing and left-over files. Contents are
    // then compared only for files in both trees, so a missing file is not reported twice.
    EXPECT_EQ(old, fresh);
    for (const std::string& file : fresh)
        if (old.count(file))
            EXPECT_TRUE(ReadAll(mTree + "/" + file) == ReadAll((built / file).string()))
                << file << " differs";
#endif
}

TEST_F(SampleDataTest, TrackListOpensWithTracksOneAndTwoAndEndsTheSeason)
{
    Load("Maps\\Tracks.ini");
    ASSERT_EQ(SlTextSetSection("TrackList"), 0);
    int tracks = GetInt("numTracks");
    ASSERT_GE(tracks, 2);
    std::set<int> uuids;
    for (int i = 0; i < tracks; ++i)
    {
        ASSERT_EQ(SlTextSetSection(Key("Track%03i", i).c_str()), 0);
        uuids.insert(GetInt("uuid"));
        EXPECT_EQ(GetInt("lastInSeason"), i == tracks - 1 ? 1 : 0) << i;
    }
    // The trophy den keeps a place for each of the uuids 1 to 18; a new profile opens 0 to 2.
    EXPECT_TRUE(uuids.count(1) && uuids.count(2));
    // GetInt gives 0 for a missing key, so this also catches a track that has no uuid.
    EXPECT_FALSE(uuids.count(0));
}

// The den's room names its camera and its props' models, and every trophy model the den can ask for parses
// and has its texture beside it.
TEST_F(SampleDataTest, TheTrophyRoomHasItsCameraPropsAndTrophies)
{
    const std::string room = "Maps\\TrophyRoom\\TrophyRoom.ini";
    ReadEntityFile(room);
    ASSERT_FALSE(HasFatalFailure());
    // Counted before the trophies are added below, so only names from the room's own file are
    // included.
    EXPECT_GE(mNamed.size(), 5u) << "the room's props";
    Load(room.c_str());
    EXPECT_EQ(SlTextSetSection("Camera"), 0) << "the spring camera the den steers";
    std::vector<std::string> trophies = {"Models\\TrophyRoom\\SecondPlace01.MD3",
                                         "Models\\TrophyRoom\\ThirdPlace01.MD3"};
    for (int i = 1; i <= 18; ++i)
        trophies.push_back(Key("Models\\TrophyRoom\\Trophy1st%03i.MD3", i));
    for (const std::string& name : trophies)
        Name("MenuTrophy", name);
    // The set holds the room's names as well as the trophies, and each must parse as a model. Only
    // the trophies must also have a texture, named relative to their folder.
    for (const auto& [name, by] : mNamed)
    {
        ASSERT_TRUE(std::filesystem::is_regular_file(Host(name))) << name << " (named by " << by << ")";
        fonttest::Bytes image = ReadAll(Host(name));
        int state = 0;
        MDL3* model = I3dModelFromImage(image.data(), (int)image.size(), name.c_str(), &state);
        ASSERT_NE(model, nullptr) << name << "\n" << Log();
        const char* texture = model->materials[0].diffuseMap;
        if (name.find("Trophy1st") != std::string::npos || name.find("Place01") != std::string::npos)
            EXPECT_TRUE(texture[0] &&
                        std::filesystem::is_regular_file(Host("Models\\TrophyRoom\\" + std::string(texture))))
                << name << " " << texture;
        I3dModelFree(model);
    }
}

TEST_F(SampleDataTest, ModelsParseAndTheMowersHaveTheirMovingNodes)
{
    ReadMowerData();
    ReadEntities();
    int models = 0;
    for (const auto& [name, by] : mNamed)
    {
        // The length is tested first: for a name under 4 characters the subtraction would wrap
        // round and substr would throw.
        if (Lower(name).size() < 4 || Lower(name).substr(name.size() - 4) != ".md3")
            continue;
        ++models;
        fonttest::Bytes image = ReadAll(Host(name));
        int state = 0;
        MDL3* model = I3dModelFromImage(image.data(), (int)image.size(), name.c_str(), &state);
        ASSERT_NE(model, nullptr) << name << "\n" << Log();
        EXPECT_EQ(state, MDL3_STATE_PROCESSED) << name;
        if (name.find("Mowers\\") != std::string::npos)
        {
            for (const char* node : kMowerNodes)
                EXPECT_NE(I3dNodeFind(&model->nodes[0], node), nullptr) << name << " " << node;
        }
        I3dModelFree(model);
    }
    EXPECT_GE(models, 6);
}

TEST_F(SampleDataTest, HeightMapsMatchTheirTerrainGrid)
{
    ReadTrackList();
    ASSERT_FALSE(mEntityFiles.empty());
    for (const std::string& file : mEntityFiles)
    {
        Load(file.c_str());
        ASSERT_EQ(SlTextSetSection("Terrain"), 0) << file;
        int cellsX = GetInt("tileWidth"), cellsZ = GetInt("tileHeight");
        // A power of two shares no bit with the number below it: 256 & 255 is 0, but 96 & 95 is
        // 64.
        EXPECT_EQ(cellsX & (cellsX - 1), 0) << file << ": a power-of-two grid";
        std::string map = Get("mapName") + " elevation.tga";
        fonttest::Bytes tga = ReadAll(Host(map));
        I3dTgaInfo info;
        ASSERT_EQ(I3dTgaParse(tga.data(), tga.size(), map.c_str(), &info), 0) << map;
        // Heights belong to the corners of the cells, one more than the cells along each side: 256
        // cells need 257 pixels.
        EXPECT_EQ(info.width, cellsX + 1) << map;
        EXPECT_EQ(info.height, cellsZ + 1) << map;
        EXPECT_EQ(info.format, I3D_FMT_L8) << map;
    }
}

TEST_F(SampleDataTest, ARebuildReplacesOnlyATreeItMade)
{
    std::string foreign = Path("Foreign");
    std::filesystem::create_directories(foreign);
    std::ofstream(foreign + "/keep.txt") << "mine";
    SampleDataOptions options;
    options.sourceDir = TB_SAMPLE_SOURCES;
    options.outDir = foreign;
    std::string error;
    EXPECT_EQ(SampleDataBuild(options, &error), -1);
    EXPECT_NE(error.find("not built by sampledata"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(foreign + "/keep.txt"));
    // A refused build must not leave its working folder beside the target either.
    EXPECT_FALSE(std::filesystem::exists(foreign + ".building"));

    // A stale file in a tree it made goes with the rebuild; a failed build leaves the tree as it was.
    std::ofstream(mTree + "/Stale.ini") << "[x]\n";
    options.outDir = mTree;
    ASSERT_EQ(SampleDataBuild(options, &error), 0) << error;
    EXPECT_FALSE(std::filesystem::exists(mTree + "/Stale.ini"));
    options.sourceDir = Path("NoSuchSources");
    EXPECT_EQ(SampleDataBuild(options, &error), -1);
    EXPECT_TRUE(std::filesystem::exists(mTree + "/MowerData.ini"));
}

// Takes over the tree, data root and helpers unchanged; only the tests that load fonts ask for a
// device.
class SampleDataFontTest : public SampleDataTest
{
  protected:
    int NeedsDevice() const override { return 1; }
};

// The game's file-error hook (the damaged-disc screen) must never fire while the fonts load.
TEST_F(SampleDataFontTest, TheGameFontsLoadFromTheTree)
{
    gFileErrors = 0;
    SlFileErrorSetHandler(CountFileError);
    SlFileErrorSetEnabled(1);
    SlFileErrorSetActive(1);
    for (const char* name : kFonts)
    {
        SCOPED_TRACE(name);
        // Declared inside the loop, so each font is loaded into a fresh object and destroyed
        // before the next.
        TextFont font;
        EXPECT_EQ(font.Load((std::string("\\Fonts\\") + name).c_str()), 0) << Log();
        EXPECT_TRUE(font.IsLoaded());
        EXPECT_GT(font.GetCharWidth('A'), 0.0f);
        EXPECT_GT(font.GetCharWidth(0xE9), 0.0f);
        EXPECT_GT(font.GetCharWidth(kTextPadA), 0.0f);
    }
    // The hook is shared state, so it is switched off and removed again before the count is
    // judged.
    SlFileErrorSetActive(0);
    SlFileErrorSetEnabled(0);
    SlFileErrorSetHandler(nullptr);
    EXPECT_EQ(gFileErrors, 0) << Log();
}

// The menus lay the 14-point font's rows out by its line advance on fixed pages: the edit line's text,
// 28 above its base, lies inside the box that reaches one advance up; the pause menu's last entry
// (110 + 5 advances) stays inside its frame (187 high round y 200); a 210-high list shows six rows or more.
TEST_F(SampleDataFontTest, TheMenuFontsLineAdvanceFitsTheFixedPages)
{
    TextFont font;
    ASSERT_EQ(font.Load("\\Fonts\\Eurostile LT Demi_14OPC"), 0) << Log();
    const float h = font.lineAdvance;
    EXPECT_GE(h, 28.0f);
    EXPECT_LE(font.cellHeight, 28.0f) << "the edit line's text ends above its base";
    // The frame ends at 200 + 93.5 = 293.5. With a cell 28 high, five advances may take 155.5, so
    // the advance can be at most 31.1.
    EXPECT_LE(110 + 5 * h + font.cellHeight, 200 + 187 / 2.0f);
    // Whole-number division counts complete rows: an advance of 35 gives 6, one of 36 only 5.
    EXPECT_GE((int)210 / (int)h, 6);
    EXPECT_GE(h, font.cellHeight) << "rows never overlap";
}
