// The sample tracks. Each course is a closed centre line of straights and arcs that starts at the lap line;
// the tool makes from it both the terrain's height map and the track's entity file (the lap zones, the two
// lanes of waypoints of the computer drivers and the starting grid), so that the ground, the zones and the
// waypoints agree. The entity files are committed under data/ as "sampledata --print-track NAME" writes
// them, so they stay readable and can be edited by hand.
#pragma once

#include "SampleImages.h"

#include <cstdint>
#include <string>
#include <vector>

// The scenery's files the entity files name.
constexpr const char* kSampleSkyCube = "sky_cube_mipmap.dds";
// The ambient sound of the sample tracks (made with the other sample sounds).
constexpr const char* kSampleAmbienceSound = "Sound\\Ambience.wav";
constexpr const char* kSampleGrassAtlas = "Grass\\GrassAtlas.dds";
constexpr int kSampleCausticFrames = 8;
constexpr int kSampleGrassMapSize = 512;

struct SamplePiece
{
    // Degrees the heading turns (positive: the heading grows) over an arc of this radius; 0 for a straight.
    float turnDegrees;
    float radius;
    // Metres of a straight.
    float length;
};

// A rise of the course, a cosine bump centred this far from the lap line.
struct SampleHump
{
    float at;
    float length;
    float height;
};

struct SampleTrack
{
    // The name "--print-track" takes and the track's display name.
    const char* name;
    const char* title;
    // The terrain's "mapName" and the entity file, data names.
    const char* mapName;
    const char* entityFile;
    int cells;
    // Metres per cell, and per grey level per metre of scale (world height = scale x elvScale x grey).
    float scale;
    float elvScale;
    // Heading at the lap line, degrees; 0 runs along +z, 90 along +x.
    float startHeading;
    const SamplePiece* pieces;
    int numPieces;
    const SampleHump* humps;
    int numHumps;
    float courseHeight;
    float halfWidth;
    // The lanes' distance from the centre line.
    float laneOffset;
    // Beside the course the ground rises by bankHeight over bankWidth, then into hills up to hillHeight.
    float bankHeight;
    float bankWidth;
    float hillHeight;
    // A pond away from the course: its centre in map metres, its radius and the floor's height; the water
    // stands at waterLevel. A radius of 0: no pond and no water.
    float pondX, pondZ, pondRadius, pondFloor, waterLevel;
};

struct SampleCoursePoint
{
    float x, z;
    // Radians; the course runs along (sin heading, cos heading).
    float heading;
};

// The centre line laid out in the middle of the track's map.
struct SampleCourse
{
    const SampleTrack* track = nullptr;
    float length = 0;
    float offsetX = 0, offsetZ = 0;
    // Where each piece starts, metres from the lap line; numPieces + 1 entries, the last the length.
    std::vector<float> pieceStart;
    std::vector<SampleCoursePoint> pieceStartPoint;
};

int SampleTrackCount();
const SampleTrack& SampleTrackAt(int i);
// NULL when no track has that name.
const SampleTrack* SampleTrackFind(const char* name);

// Lays the course out. -1 with the reason in *error when the pieces do not close into a loop or the
// course does not fit in the map.
int SampleCourseBuild(const SampleTrack& track, SampleCourse* course, std::string* error);
// The centre line s metres from the lap line (any s: the lap repeats).
SampleCoursePoint SampleCourseAt(const SampleCourse& course, float s);
// The height the course is laid at, s metres from the lap line.
float SampleCourseHeight(const SampleCourse& course, float s);

// The height map's grey levels, row 0 at z = 0 (the bottom row of the image).
std::vector<unsigned char> SampleTrackHeights(const SampleCourse& course);
// The ground height at (x, z) of those heights, as the terrain interpolates them.
float SampleTrackGround(const SampleCourse& course, const std::vector<unsigned char>& heights, float x,
                        float z);

// path is a host path. 0, or -1 with the reason in *error.
int SampleTrackHeightMapWrite(const SampleTrack& track, const std::string& path, std::string* error);
// The grass placement map of layer (0 blades, 1 clumps): one grey pixel a metre, 255 where that layer
// grows, in a band beside the course. Row 0 is z = 0.
std::vector<unsigned char> SampleTrackGrassMap(const SampleCourse& course, int layer);
// The data name of the script the track's entity file runs once the track has loaded.
std::string SampleTrackScriptName(const SampleTrack& track);
// The data name of a track's grass map of a layer.
std::string SampleTrackGrassMapName(const SampleTrack& track, int layer);
int SampleTrackGrassMapWrite(const SampleTrack& track, int layer, const std::string& path,
                             std::string* error);
// The ground's tile textures: one a kSampleTileCells square of cells, tiles a side as many as cover the map;
// dirt on the course, grass beside it, sand round the pond. The name is the terrain's "terrainTexPath"
// (a data folder) and the tile's "TexCCxRR.dds"; the image's top row is the tile's lowest z.
constexpr int kSampleTileCells = 128;
constexpr int kSampleTileTexels = 256;
int SampleTrackTileCount(const SampleTrack& track);
std::string SampleTrackTilePath(const SampleTrack& track);
std::string SampleTrackTileName(const SampleTrack& track, int col, int row);
SampleImage SampleTrackTile(const SampleCourse& course, int col, int row);
// The square of the map a track's picture shows, in map metres: its left (lowest x) and top (highest z)
// edges and its side.
struct SampleThumbArea
{
    float left, top, side;
};
// The course with a margin of ground round it.
SampleThumbArea SampleTrackThumbArea(const SampleCourse& course);
// The menus' picture of the track, size x size pixels 0xAARRGGBB, top row first: the area from above with
// north (+z) up, the course's dirt with the lap line chequered, the ground shaded by its height and the
// pond's water.
std::vector<uint32_t> SampleTrackThumb(const SampleCourse& course, int size);
// The whole entity file. 0, or -1 with the reason in *error.
int SampleTrackEntityFile(const SampleTrack& track, std::string* text, std::string* error);
