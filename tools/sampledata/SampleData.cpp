/*
 * Builds the data tree in a staging folder next to the target and renames it into place at the
 * end. The sources are copied first, then the fonts and the generated files are added, then the
 * marker that lets a later run replace the tree. Every step returns 0, or -1 with its reason in
 * *error, and the first failure stops the chain and removes the staging folder. Data names use '\'
 * and pass through SampleDataHostPath before they touch the disk.
 */
#include "SampleData.h"

#include "SampleFonts.h"
#include "SampleImages.h"
#include "SampleModels.h"
#include "SampleMusic.h"
#include "SampleRider.h"
#include "SampleSounds.h"
#include "SampleTracks.h"
#include "SampleTrophyRoom.h"
#include "SampleVideos.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kStagingSuffix = ".building";
constexpr const char* kFontFolder = "Fonts\\";
constexpr const char* kMusicFolder = "Music\\";
constexpr const char* kHeightMapSuffix = " elevation.tga";
// The sound system's filter folder; the sample data has no filters.
constexpr const char* kSoundFilterFolder = "SoundFilters";

int MakeParent(const std::string& path, std::string* error)
{
    std::error_code ec;
    // Folders that already exist are no error, so callers can repeat this before every file.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec)
    {
        *error = "cannot create the folder of " + path + ": " + ec.message();
        return -1;
    }
    return 0;
}

int WriteText(const std::string& path, const std::string& text, std::string* error)
{
    if (MakeParent(path, error) != 0)
        return -1;
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
    {
        *error = "cannot write " + path;
        return -1;
    }
    return 0;
}

int CopySources(const fs::path& from, const fs::path& to, std::string* error)
{
    std::error_code ec;
    if (!fs::is_directory(from, ec))
    {
        *error = "no data sources in " + from.string();
        return -1;
    }
    // Copies the contents of from into to, creating it. No overwrite option is given, so a file
    // already present would be an error; this has to run on a fresh staging folder, before
    // anything is generated.
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec)
    {
        *error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
        return -1;
    }
    return 0;
}

int WriteFonts(const std::string& staging, const std::string& typefaces, std::string* error)
{
    for (int i = 0; i < SampleFontCount(); ++i)
    {
        const SampleFont& font = SampleFontAt(i);
        // The stem has no extension, since the bake adds .abc and .dds: "Fonts\Arial_12B" becomes
        // staging + "/Fonts/Arial_12B".
        std::string stem = SampleDataHostPath(staging, (std::string(kFontFolder) + font.name).c_str());
        if (MakeParent(stem, error) != 0 || SampleFontBake(font, typefaces, stem, error) != 0)
            return -1;
    }
    return 0;
}

int WriteTiles(const SampleTrack& track, const std::string& staging, std::string* error)
{
    // The course is built once per track and shared by all its tiles; the tile grid is square, so
    // one count serves both loops.
    SampleCourse course;
    if (SampleCourseBuild(track, &course, error) != 0)
        return -1;
    for (int col = 0; col < SampleTrackTileCount(track); ++col)
        for (int row = 0; row < SampleTrackTileCount(track); ++row)
        {
            std::string path = SampleDataHostPath(staging, SampleTrackTileName(track, col, row).c_str());
            if (MakeParent(path, error) != 0 ||
                SampleImageWrite(SampleTrackTile(course, col, row), path, error) != 0)
                return -1;
        }
    return 0;
}

int WriteGenerated(const std::string& staging, std::string* error)
{
    for (int i = 0; i < SampleTrackCount(); ++i)
    {
        const SampleTrack& track = SampleTrackAt(i);
        std::string path =
            SampleDataHostPath(staging, (std::string(track.mapName) + kHeightMapSuffix).c_str());
        if (MakeParent(path, error) != 0 || SampleTrackHeightMapWrite(track, path, error) != 0)
            return -1;
        if (WriteTiles(track, staging, error) != 0)
            return -1;
        for (int layer = 0; layer < 2; ++layer)
        {
            std::string map = SampleDataHostPath(staging, SampleTrackGrassMapName(track, layer).c_str());
            if (SampleTrackGrassMapWrite(track, layer, map, error) != 0)
                return -1;
        }
    }
    // SampleSkyCubeWrite opens its file without making a folder, so the folder must already exist
    // from the copied sources or an earlier write.
    if (SampleSkyCubeWrite(SampleDataHostPath(staging, kSampleSkyCube), error) != 0)
        return -1;
    for (int i = 0; i < SampleJerseyCount(); ++i)
    {
        std::string path = SampleDataHostPath(staging, SampleJerseyAt(i).file);
        if (MakeParent(path, error) != 0 || SampleJerseyWrite(SampleJerseyAt(i), path, error) != 0)
            return -1;
    }
    for (int i = 0; i < SampleTextureCount(); ++i)
    {
        std::string path = SampleDataHostPath(staging, SampleTextureAt(i).file);
        if (MakeParent(path, error) != 0 || SampleTextureWrite(SampleTextureAt(i), path, error) != 0)
            return -1;
    }
    for (int i = 0; i < SampleSoundCount(); ++i)
    {
        std::string path = SampleDataHostPath(staging, SampleSoundAt(i).file);
        if (MakeParent(path, error) != 0 || SampleSoundWrite(SampleSoundAt(i), path, error) != 0)
            return -1;
    }
    for (int i = 0; i < SampleModelCount(); ++i)
    {
        std::string path = SampleDataHostPath(staging, SampleModelAt(i).file);
        if (MakeParent(path, error) != 0 || SampleModelWrite(SampleModelAt(i), path, error) != 0)
            return -1;
    }
    for (int i = 0; i < SampleTrophyModelCount(); ++i)
    {
        std::string path = SampleDataHostPath(staging, SampleTrophyModelAt(i).file);
        if (MakeParent(path, error) != 0 || SampleModelWrite(SampleTrophyModelAt(i), path, error) != 0)
            return -1;
    }
    if (WriteText(SampleDataHostPath(staging, kSampleTrophyRoomFile), SampleTrophyRoomText(), error) != 0)
        return -1;
    std::string rider = SampleDataHostPath(staging, kSampleRiderFolder);
    // SampleJerseyWrite takes its target from the path argument and only the colour from this
    // struct, so the result is a plain white texture.
    SampleJersey riderTexture = {kSampleRiderTexture, {255, 255, 255}};
    if (MakeParent(rider, error) != 0 || SampleRiderWrite(rider, error) != 0 ||
        SampleJerseyWrite(riderTexture, rider + kSampleRiderTexture, error) != 0)
        return -1;
    for (int i = 0; i < SampleTuneCount(); ++i)
    {
        std::string path =
            SampleDataHostPath(staging, (std::string(kMusicFolder) + SampleTuneAt(i).file).c_str());
        if (MakeParent(path, error) != 0 || SampleTuneWrite(SampleTuneAt(i), path, error) != 0)
            return -1;
    }
    for (int i = 0; i < SampleVideoCount(); ++i)
    {
        std::string path = SampleDataHostPath(staging, SampleVideoAt(i).file);
        if (MakeParent(path, error) != 0 || SampleVideoWrite(SampleVideoAt(i), path, error) != 0)
            return -1;
    }
    return 0;
}

int MakeFolder(const std::string& path, std::string* error)
{
    // Unlike MakeParent this creates the last path component too, which a folder that gets no
    // files needs.
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
    {
        *error = "cannot create the folder " + path + ": " + ec.message();
        return -1;
    }
    return 0;
}

int WriteMarker(const std::string& staging, std::string* error)
{
    std::ofstream out(staging + "/" + kSampleDataMarker);
    out << "built by sampledata from data/\n";
    if (!out)
    {
        *error = "cannot write the marker in " + staging;
        return -1;
    }
    return 0;
}

// Replaces outDir by staging; an outDir this tool did not make is left alone.
int SwapIn(const fs::path& staging, const fs::path& out, std::string* error)
{
    std::error_code ec;
    if (fs::exists(out, ec))
    {
        // Anything without the marker is refused, including an empty folder or a plain file at
        // that path.
        if (!fs::exists(out / kSampleDataMarker, ec))
        {
            *error = out.string() + " exists and was not built by sampledata; not replacing it";
            return -1;
        }
        // A rename cannot land on a folder that still has contents, so the old tree goes first.
        fs::remove_all(out, ec);
        if (ec)
        {
            *error = "cannot remove the old " + out.string() + ": " + ec.message();
            return -1;
        }
    }
    fs::rename(staging, out, ec);
    if (ec)
    {
        *error = "cannot move " + staging.string() + " to " + out.string() + ": " + ec.message();
        return -1;
    }
    return 0;
}
} // namespace

std::string SampleDataHostPath(const std::string& folder, const char* name)
{
    std::string path = folder;
    path += '/';
    // Only backslashes change: "Maps\Yard" under "Data.building" gives "Data.building/Maps/Yard".
    for (const char* c = name; *c; ++c)
        path += *c == '\\' ? '/' : *c;
    return path;
}

int SampleDataBuild(const SampleDataOptions& options, std::string* error)
{
    if (options.sourceDir.empty() || options.outDir.empty())
    {
        *error = "no source or output folder";
        return -1;
    }
    fs::path out = fs::absolute(options.outDir).lexically_normal();
    // "Data/" normalizes to a path with an empty file name. Without this step the suffix would
    // give "Data/.building", a staging folder inside the very target that SwapIn removes.
    if (out.filename().empty())
        out = out.parent_path();
    fs::path staging = out;
    // Appending to the name keeps staging in the target's own parent folder, so the final step can
    // be a rename rather than a copy.
    staging += kStagingSuffix;
    std::error_code ec;
    // Clears what an interrupted run may have left, which would otherwise collide with the copy.
    fs::remove_all(staging, ec);
    fs::create_directories(out.parent_path(), ec);
    std::string stage = staging.string();
    // The folder is kept in a global that the painters read when they draw words, so it must be
    // set before WriteGenerated paints the textures.
    SampleImagesSetTypefaces(options.typefaceDir);
    // The || chain runs strictly left to right and stops at the first failure. The marker comes
    // after all content, so a tree that carries it has been through every step, and SwapIn comes
    // last, so the target is not touched until then.
    if (CopySources(options.sourceDir, staging, error) != 0 ||
        WriteFonts(stage, options.typefaceDir, error) != 0 || WriteGenerated(stage, error) != 0 ||
        MakeFolder(SampleDataHostPath(stage, kSoundFilterFolder), error) != 0 ||
        WriteMarker(stage, error) != 0 || SwapIn(staging, out, error) != 0)
    {
        // The cleanup reports into ec, leaving the failed step's reason in *error.
        fs::remove_all(staging, ec);
        return -1;
    }
    return 0;
}
