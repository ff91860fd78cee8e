/*
 * Turns a table of courses, each a closed chain of straights and arcs, into the data of a playable
 * map: height map, grass maps, ground tiles, thumbnail and entity text. SampleCourseBuild comes
 * first; it checks that the chain closes and fits, and stores where each piece starts, which the
 * other steps read through SampleCourseAt. A position is mostly given as s, the distance along the
 * lap from the lap line, and an offset to the right of the centre line. The pictures work the
 * other way round, from a map point to its s and distance, through a Trace of the centre line.
 * Props take their heights from the rounded height map and not from the exact formula, so that
 * they stand on the ground as it is stored.
 */
#include "SampleTracks.h"

#include "I3dPixel.h"
#include "I3dTga.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace
{
constexpr float kPi = 3.14159265f;
// A full turn in radians; headings and yaws are in radians throughout, only the piece table and
// the zone limit use degrees.
constexpr float kTwoPi = 2 * kPi;
constexpr float kDegrees = kPi / 180;

// The pieces must meet again within this.
constexpr float kCloseDistance = 0.05f;
// In radians, about 0.06 degrees, and measured against the nearest whole number of turns.
constexpr float kCloseHeading = 0.001f;
// The centre line keeps this far from the map's edges beyond the course's half width.
constexpr float kBorder = 10.0f;
// The centre line as straight segments this long, for the distance of the ground from the course.
constexpr float kTraceStep = 1.0f;
// Flat ground beside the course before the banks begin.
constexpr float kShoulder = 1.5f;
// The hills grow over this distance beyond the banks.
constexpr float kHillRamp = 20.0f;
// Side of a Trace bin in metres. Much longer than kTraceStep, so that a segment falls into one bin
// or a few at most; a 512 m map has 32 x 32 bins.
constexpr float kBinSize = 16.0f;

// Zones are at most this long on the straights and turn at most this far on the arcs; each reaches this
// far into its neighbours and this far beyond the course's edges.
constexpr float kZoneStraight = 25.0f;
// A bend of 90 degrees makes three zones. The limit keeps the chord of a zone close to its arc,
// and with it the rectangle round the arc narrow.
constexpr float kZoneArcDegrees = 30.0f;
constexpr float kZoneOverlap = 1.5f;
constexpr float kZoneMargin = 2.0f;
constexpr float kZoneHeight = 10.0f;
// Must stay below kZoneOverlap: the sampling in ZoneBoxOf can stop up to one step before the far
// end of the overlap, and the overlap has to absorb that.
constexpr float kZoneSampleStep = 0.5f;

// Waypoints are further apart than the driver's corner distance (22 m), on the inner lane of the bends
// too: from a waypoint closer than that to the next the driver enters a hard turn by the sign of the
// bearing two waypoints ahead, and a mower a little inside its line takes the wrong one. So the bends are
// wide enough to be driven at the driver's top speed.
constexpr float kWaypointMin = 22.5f;
constexpr float kWaypointSize = 1.5f;
constexpr int kLaneColour[2] = {0, 1};
constexpr int kStartColour = 4;

// The grid: slot 0 this far behind the lap line, each further slot this much further back, the even
// slots on lane 0's side and the odd ones on lane 1's; a slot's links lead to the first waypoints at
// least this far ahead of it.
constexpr int kGridSlots = 8;
// Set-backs are measured from the course's edge, not from its centre line: with a half width of 6
// m the trees stand 6 + 14 = 20 m from the centre line.
constexpr float kTreeSetBack = 14.0f;
// Trees stand at odd multiples of half this and the trackside cameras at whole multiples, which is
// how the cameras come to lie between two trees.
constexpr float kTreeSpacing = 45.0f;
constexpr int kStartFences = 4;
constexpr float kFenceLength = 16.0f;
constexpr float kFenceSetBack = 3.0f;
constexpr int kCones = 6;
constexpr float kConeStart = 40.0f;
constexpr float kConeSpacing = 25.0f;
constexpr float kPlatformSetBack = 8.0f;
constexpr int kLooseCones = 2;
constexpr int kChickens = 3;
constexpr float kSmokeSetBack = 14.0f;
constexpr float kChickenSetBack = 10.0f;
constexpr float kLooseSetBack = 1.0f;
constexpr float kLooseLift = 0.05f;
constexpr float kGrassBandInner = 2.5f;
constexpr float kGrassBandOuter = 11.0f;
constexpr float kGrassBladeCover = 0.22f;
constexpr float kGrassClumpCover = 0.04f;
// The last of the 8 slots is 6 + 4 x 7 = 34 m behind the lap line, so a course whose final
// straight is shorter than that has part of its grid in the bend.
constexpr float kGridFront = 6.0f;
constexpr float kGridStep = 4.0f;
// Without this lead a slot just behind a waypoint would link to a point that is almost level with
// the mower.
constexpr float kStartLinkAhead = 5.0f;
// Trackside cameras stand on the infield beside the course and above it, looking back up the course at the
// mowers coming.
constexpr int kTrackCameras = 4;
constexpr float kTrackCameraSetBack = 6.0f;
constexpr float kTrackCameraHeight = 3.0f;
constexpr float kTrackCameraPitch = 0.12f;
constexpr float kObserverBack = 35.0f;
constexpr float kObserverHeight = 8.0f;
// The intro's key path and waypoint chain circle the start above the grid.
constexpr int kIntroKeys = 5;
// Five keys have four gaps, so the key path lasts 4 x 2.5 = 10 in all.
constexpr float kIntroKeyStep = 2.5f;
constexpr float kIntroHeight = 14.0f;
constexpr float kIntroRadius = 35.0f;
constexpr int kIntroWaypoints = 4;
constexpr float kIntroWaypointTime = 3.0f;
constexpr float kAmbienceHeight = 2.0f;
// The thumbnail's colours and its lap line, chequered across the course in squares of this size.
constexpr uint32_t kThumbDirt = 0xFF8B6A40;
constexpr uint32_t kThumbDirtDark = 0xFF6E5230;
constexpr uint32_t kThumbChequerDark = 0xFF202020;
constexpr uint32_t kThumbChequerLight = 0xFFF0F0F0;
constexpr uint32_t kThumbWater = 0xFF3A6EA5;
constexpr uint32_t kThumbGrassLow = 0xFF2E6B2A;
constexpr uint32_t kThumbGrassHigh = 0xFF9CC25A;
constexpr uint32_t kThumbFrame = 0xFF203018;
constexpr int kThumbFramePixels = 2;
constexpr float kThumbChequer = 2.5f;
// Width of the darker strip along both edges of the course.
constexpr float kThumbEdge = 1.5f;
// The picture shows the course with this much of the ground round it.
constexpr float kThumbMargin = 20.0f;

// A turn of 0 is what marks a piece as straight; its radius is 0 and must not be divided by.
constexpr SamplePiece Straight(float length)
{
    return {0, 0, length};
}

// The radius is that of the centre line. A positive turn makes the heading grow, which bends the
// course to the right; a negative one bends it to the left.
constexpr SamplePiece Arc(float turnDegrees, float radius)
{
    return {turnDegrees, radius, 0};
}

// A rounded rectangle: the lap line on the long back straight, the grid on the straight before it.
const SamplePiece kYardPieces[] = {
    Straight(90), Arc(90, 65),  Straight(40), Arc(90, 65),  Straight(140),
    Arc(90, 65),  Straight(40), Arc(90, 65),  Straight(50),
};

// A bean: two hairpins, and a top side that bends in towards the middle. The bottom straight is as long
// as the top's two straights and its bend, 2 x (50 + 60) x sin 30 degrees = 110 m.
const SamplePiece kDitchPieces[] = {
    Straight(100), Arc(180, 60), Straight(25), Arc(30, 50),  Arc(-60, 60),
    Arc(30, 50),   Straight(25), Arc(180, 60), Straight(60),
};
const SampleHump kDitchHumps[] = {{30, 30, 1.0f}, {70, 30, 1.0f}};

// The values are matched to the fields by position, so a field added to SampleTrack needs its
// value at the same place in each entry. The counts of pieces and humps follow from their arrays
// and need no care when a piece is added.
const SampleTrack kTracks[] = {
    {"Yard",
     "Back Yard",
     "Maps\\Yard\\Yard",
     "Maps\\Yard\\Yard.ini",
     256,
     2.0f,
     0.1f,
     90,
     kYardPieces,
     sizeof(kYardPieces) / sizeof(kYardPieces[0]),
     nullptr,
     0,
     6.0f,
     10.0f,
     3.5f,
     0.6f,
     8.0f,
     2.5f,
     0,
     0,
     0,
     0,
     0},
    {"Ditch",
     "Drainage Ditch",
     "Maps\\Ditch\\Ditch",
     "Maps\\Ditch\\Ditch.ini",
     256,
     2.0f,
     0.1f,
     90,
     kDitchPieces,
     sizeof(kDitchPieces) / sizeof(kDitchPieces[0]),
     kDitchHumps,
     sizeof(kDitchHumps) / sizeof(kDitchHumps[0]),
     8.0f,
     10.0f,
     3.5f,
     3.0f,
     10.0f,
     2.0f,
     70.0f,
     256.0f,
     36.0f,
     5.0f,
     7.4f},
};
constexpr int kTrackCount = sizeof(kTracks) / sizeof(kTracks[0]);

// Length along the centre line, the arc's angle in radians times its radius: 90 degrees at 65 m
// give 1.571 x 65 = 102.1 m.
float PieceLength(const SamplePiece& p)
{
    return p.turnDegrees != 0 ? std::fabs(p.turnDegrees * kDegrees) * p.radius : p.length;
}

// The point u metres into a piece that begins at start. Heading 0 points along +z and grows
// towards +x, so x goes with the sine and z with the cosine.
SampleCoursePoint Along(const SamplePiece& p, const SampleCoursePoint& start, float u)
{
    const float h = start.heading;
    // A straight has no curvature; the arc's formula below would divide by its zero radius.
    if (p.turnDegrees == 0)
        return {start.x + u * std::sin(h), start.z + u * std::cos(h), h};
    // On an arc the heading changes by k per metre, and x and z are the integrals of its sine and
    // cosine. From heading 0 through a right turn of 90 degrees with a radius of 65, h1 is pi/2
    // and the point moves by 65 in x and 65 in z. The sign of k alone turns the same formula into
    // a left bend.
    const float k = (p.turnDegrees > 0 ? 1.0f : -1.0f) / p.radius;
    const float h1 = h + k * u;
    return {start.x + (std::cos(h) - std::cos(h1)) / k, start.z + (std::sin(h1) - std::sin(h)) / k, h1};
}

// fmod keeps the sign of its argument, so a negative remainder is raised by one turn: -pi/2
// becomes 3pi/2.
float WrapAngle(float a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Lets callers step back over the lap line or past the end of the lap: on a lap of 700 m, -6
// becomes 694. The course must have been built, since a length of 0 gives no number here.
float WrapS(const SampleCourse& course, float s)
{
    float w = std::fmod(s, course.length);
    return w < 0 ? w + course.length : w;
}

// Goes from 0 to 1 with a level slope at both ends, so that the surfaces it blends meet without a
// crease. The clamp is part of its contract: callers pass ratios far below 0 and above 1 and
// expect 0 and 1.
float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Gentle rolling ground, 0..1.
float Hills(float x, float z)
{
    // Each sine adds at most 0.25 either way, which gives the range. The waves are about 140 m
    // long in x and 165 m in z, far longer than a cell.
    return 0.5f + 0.25f * (std::sin(x * 0.045f + 1.3f) + std::sin(z * 0.038f + 0.4f));
}

// The right-hand side of the course at a point: the zones' x axis.
void RightOf(const SampleCoursePoint& p, float* rx, float* rz)
{
    *rx = std::cos(p.heading);
    *rz = -std::sin(p.heading);
}

// A positive offset is to the right of the direction of travel, a negative one to the left. The
// heading is passed on unchanged, so the result still faces along the course.
SampleCoursePoint Beside(const SampleCoursePoint& p, float offset)
{
    float rx, rz;
    RightOf(p, &rx, &rz);
    return {p.x + offset * rx, p.z + offset * rz, p.heading};
}

// The centre line as short segments, filed by the bins of the map they touch, so that the ground near the
// course looks at the few segments near it.
struct Trace
{
    // Segment i runs from points[i] to the next point, and the last one runs back to points[0].
    // The points are in map coordinates, as SampleCourseAt gives them.
    std::vector<SampleCoursePoint> points;
    // The lap distance of each point, index for index with points.
    std::vector<float> s;
    int binsPerSide = 0;
    // Segment numbers by bin, row by row with z as the row. A segment that crosses a border is
    // listed in more than one bin.
    std::vector<std::vector<int>> bins;
};

// A coordinate outside the map is given the nearest edge bin, so the result can be used as an
// index without a further check.
int BinOf(const Trace& t, float v)
{
    return std::clamp((int)(v / kBinSize), 0, t.binsPerSide - 1);
}

// Cuts the lap into equal segments of at most kTraceStep and files them. The course must be built
// and lie inside its map.
Trace TraceOf(const SampleCourse& course)
{
    Trace t;
    // Rounding the count up and sharing the length out equally leaves no short segment at the lap
    // line: 702.2 m become 703 segments of just under 1 m.
    int n = (int)std::ceil(course.length / kTraceStep);
    for (int i = 0; i < n; ++i)
    {
        float s = course.length * i / n;
        t.points.push_back(SampleCourseAt(course, s));
        t.s.push_back(s);
    }
    t.binsPerSide = (int)std::ceil(course.track->cells * course.track->scale / kBinSize);
    t.bins.resize((size_t)t.binsPerSide * t.binsPerSide);
    for (int i = 0; i < n; ++i)
    {
        // The segment is filed under each bin that its bounding box touches. That can include a
        // bin it only passes near, which costs Nearest one needless test and changes no result.
        const SampleCoursePoint& a = t.points[i];
        const SampleCoursePoint& b = t.points[(i + 1) % n];
        for (int bz = BinOf(t, std::min(a.z, b.z)); bz <= BinOf(t, std::max(a.z, b.z)); ++bz)
            for (int bx = BinOf(t, std::min(a.x, b.x)); bx <= BinOf(t, std::max(a.x, b.x)); ++bx)
                t.bins[(size_t)bz * t.binsPerSide + bx].push_back(i);
    }
    return t;
}

// Distance of (x, z) from the centre line and the s of the nearest point, or reach when the course is
// further away than that (*s is then left alone).
float Nearest(const SampleCourse& course, const Trace& t, float x, float z, float reach, float* s)
{
    // Starting from the reach makes it both the cut-off and the answer when nothing is nearer.
    // Squares are compared, so the only root is taken at the end.
    float best = reach * reach;
    const int n = (int)t.points.size();
    // Rounded up, so that whatever lies within reach of a point on the map falls into the bins
    // searched, even if the point is at the border of its own bin.
    const int r = (int)std::ceil(reach / kBinSize);
    const int cx = BinOf(t, x), cz = BinOf(t, z);
    for (int bz = std::max(0, cz - r); bz <= std::min(t.binsPerSide - 1, cz + r); ++bz)
        for (int bx = std::max(0, cx - r); bx <= std::min(t.binsPerSide - 1, cx + r); ++bx)
            for (int i : t.bins[(size_t)bz * t.binsPerSide + bx])
            {
                const SampleCoursePoint& a = t.points[i];
                const SampleCoursePoint& b = t.points[(i + 1) % n];
                float dx = b.x - a.x, dz = b.z - a.z;
                float len2 = dx * dx + dz * dz;
                // How far along the segment the nearest point lies, as a fraction. The clamp keeps
                // it on the segment; without it the segment's endless line would be measured. A
                // segment without length counts as its first point.
                float u = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
                float px = a.x + u * dx - x, pz = a.z + u * dz - z;
                float d2 = px * px + pz * pz;
                if (d2 < best)
                {
                    best = d2;
                    // The last segment ends at the full lap length and not at the 0 of the first
                    // point; otherwise s would run backwards through the whole lap within that one
                    // segment. The s handed back can therefore equal course.length.
                    float next = i + 1 < n ? t.s[i + 1] : course.length;
                    *s = t.s[i] + u * (next - t.s[i]);
                }
            }
    return std::sqrt(best);
}

// The exact height before rounding, built outwards from the course: level across the course and
// its shoulder, then the bank, then the hills, with the pond cut in last. Humps belong to the
// course and fade out over the bank.
float GroundAt(const SampleCourse& course, const Trace& trace, float x, float z)
{
    const SampleTrack& track = *course.track;
    float edge = track.halfWidth + kShoulder;
    // Beyond the banks and the hills' ramp the distance makes no difference.
    float reach = edge + track.bankWidth + kHillRamp;
    // When the course is out of reach s stays 0, which does no harm: d is then the reach, bank is
    // 1 and the course's own height has no weight.
    float s = 0;
    float d = Nearest(course, trace, x, z, reach, &s);
    float bank = Smooth((d - edge) / track.bankWidth);
    float hills = Smooth((d - edge - track.bankWidth) / kHillRamp);
    // With a course at 10 m, a bank of 3 and hills of 8, the far ground is 10 + 3 + 8 x Hills,
    // between 13 and 21 m; within the shoulder both weights are 0 and only the course's height is
    // left.
    float ground = SampleCourseHeight(course, s) * (1 - bank) + track.courseHeight * bank +
                   track.bankHeight * bank + track.hillHeight * hills * Hills(x, z);
    if (!(track.pondRadius > 0))
        return ground;
    // 1 in the middle of the pond and 0 from its radius outwards; half-way out the ground lies
    // midway between its old height and the pond's floor. The blend spares nothing, so the pond
    // has to be placed clear of the course.
    float pond = 1 - Smooth(std::hypot(x - track.pondX, z - track.pondZ) / track.pondRadius);
    return ground + (track.pondFloor - ground) * pond;
}

// Fixed decimals give the same text for the same table on each run. A value that rounds to zero
// loses its minus sign: -0.04 with one decimal is "0.0", while -0.5 keeps its sign.
std::string Number(float v, int decimals)
{
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, v);
    // "-0.00" reads back as 0 but would make the files differ for nothing.
    if (strspn(text, "-0.") == strlen(text) && text[0] == '-')
        return text + 1;
    return text;
}

void Key(std::string* out, const char* key, const std::string& value)
{
    *out += key;
    *out += '=';
    *out += value;
    *out += '\n';
}

// Channels as fractions with two decimals. Rgb and Argb below write whole numbers from 0 to 255
// instead; which pair an entity gets is decided at each call.
void Colour3(std::string* out, const char* key, float r, float g, float b)
{
    const float v[3] = {r, g, b};
    const char* part[3] = {".r", ".g", ".b"};
    for (int i = 0; i < 3; ++i)
        Key(out, (std::string(key) + part[i]).c_str(), Number(v[i], 2));
}

void Colour4(std::string* out, const char* key, float r, float g, float b, float a)
{
    Colour3(out, key, r, g, b);
    Key(out, (std::string(key) + ".a").c_str(), Number(a, 2));
}

void Rgb(std::string* out, const char* key, int r, int g, int b)
{
    const int v[3] = {r, g, b};
    const char* part[3] = {".r", ".g", ".b"};
    for (int i = 0; i < 3; ++i)
        Key(out, (std::string(key) + part[i]).c_str(), std::to_string(v[i]));
}

// Alpha comes first in the arguments and in the output, while Colour4 has it last.
void Argb(std::string* out, const char* key, int a, int r, int g, int b)
{
    Key(out, (std::string(key) + ".a").c_str(), std::to_string(a));
    Rgb(out, key, r, g, b);
}

// The s of the lane waypoints, piece by piece from the lap line.
std::vector<float> WaypointStations(const SampleCourse& course)
{
    // Ascending and beginning with 0 at the lap line; Grid's search depends on that order. Both
    // lanes use the same stations, so waypoint i of one lane is level with waypoint i of the
    // other.
    std::vector<float> s;
    const SampleTrack& track = *course.track;
    for (int i = 0; i < track.numPieces; ++i)
    {
        const SamplePiece& p = track.pieces[i];
        float len = PieceLength(p);
        // Whichever way the bend turns, one of the lanes is on its inside, so the shorter radius
        // is used for both signs.
        float inner =
            p.turnDegrees == 0 ? len : std::fabs(p.turnDegrees * kDegrees) * (p.radius - track.laneOffset);
        // Rounding down keeps the spacing on the inner lane at or above the minimum. For 90
        // degrees at 65 m and a lane offset of 2.5 m the inner lane is 98.2 m long, which gives 4
        // waypoints, 24.5 m apart there and 25.5 m on the centre line. A piece shorter than the
        // minimum still gets one, with the next waypoint closer than kWaypointMin, so pieces
        // should not be that short.
        int n = std::max(1, (int)std::floor(inner / kWaypointMin));
        for (int j = 0; j < n; ++j)
            s.push_back(course.pieceStart[i] + len * j / n);
    }
    return s;
}

// The start and end s of every zone in lap order.
std::vector<std::pair<float, float>> ZoneSpans(const SampleCourse& course)
{
    // Each piece is divided for itself, so no zone runs from a straight into a bend. Rounding up
    // keeps the zones within their limits: a straight of 90 m makes 4 zones of 22.5 m, one of 140
    // m makes 6 of 23.3 m.
    std::vector<std::pair<float, float>> spans;
    const SampleTrack& track = *course.track;
    for (int i = 0; i < track.numPieces; ++i)
    {
        const SamplePiece& p = track.pieces[i];
        float len = PieceLength(p);
        int n = p.turnDegrees == 0 ? (int)std::ceil(len / kZoneStraight)
                                   : (int)std::ceil(std::fabs(p.turnDegrees) / kZoneArcDegrees);
        for (int j = 0; j < n; ++j)
            spans.emplace_back(course.pieceStart[i] + len * j / n, course.pieceStart[i] + len * (j + 1) / n);
    }
    return spans;
}

// x and z are the middle of the rectangle, length runs along yaw and width across it. yaw is
// measured like a heading, from +z towards +x.
struct ZoneBox
{
    float x, z, length, width, yaw;
};

// The rectangle along the chord of the span that holds the whole width of the course over the span and
// a little of its neighbours.
ZoneBox ZoneBoxOf(const SampleCourse& course, float s0, float s1)
{
    SampleCoursePoint a = SampleCourseAt(course, s0), b = SampleCourseAt(course, s1);
    // atan2 takes x before z here because headings start at +z.
    float yaw = WrapAngle(std::atan2(b.x - a.x, b.z - a.z));
    // The box's own axes: u along the chord and v to its right, the same right-hand side as in
    // RightOf.
    float ux = std::sin(yaw), uz = std::cos(yaw);
    float vx = std::cos(yaw), vz = -std::sin(yaw);
    float reach = course.track->halfWidth + kZoneMargin;
    float uMin = 1e30f, uMax = -1e30f, vMin = 1e30f, vMax = -1e30f;
    // s goes below 0 for the first zone and beyond the lap for the last; SampleCourseAt wraps it.
    // The small extra keeps rounding from dropping a final sample that falls exactly on the end.
    for (float s = s0 - kZoneOverlap; s <= s1 + kZoneOverlap + 1e-3f; s += kZoneSampleStep)
    {
        SampleCoursePoint c = SampleCourseAt(course, s);
        for (float side : {-reach, reach})
        {
            // Both borders are sampled, since on a bend the outer one decides how far the box
            // reaches sideways and the two together how long it is.
            SampleCoursePoint p = Beside(c, side);
            float u = (p.x - a.x) * ux + (p.z - a.z) * uz;
            float v = (p.x - a.x) * vx + (p.z - a.z) * vz;
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    }
    // The middle is found in the box's axes and then turned back into map coordinates. On a bend
    // it lies off the centre line, because the arc bulges to one side of its chord.
    float uMid = (uMin + uMax) / 2, vMid = (vMin + vMax) / 2;
    return {a.x + uMid * ux + vMid * vx, a.z + uMid * uz + vMid * vz, uMax - uMin, vMax - vMin, yaw};
}

// Collects the entity file in two strings: list has one line for each entity with its class and
// parent, sections has the settings. An entity needs Line and Section with the same name. Keys go
// to whichever section was opened last, so Section must come before its keys. The course and the
// heights are held by reference and must outlive the writer.
struct EntityWriter
{
    const SampleCourse& course;
    const std::vector<unsigned char>& heights;
    std::string list;
    std::string sections;

    // Reads the rounded height map on purpose: the exact height can differ by half a grey level,
    // and props would float or sink by that much.
    float Ground(float x, float z) const { return SampleTrackGround(course, heights, x, z); }

    // Name, class and an optional parent, separated by spaces; a name with a space in it would be
    // read as more than one field.
    void Line(const std::string& name, const char* cls, const char* parent = nullptr)
    {
        list += name + " " + cls + (parent ? std::string(" ") + parent : std::string()) + "\n";
    }

    void Section(const std::string& name)
    {
        sections += "\n[" + name + "]\n";
        Key(&sections, "name", name);
    }

    // Puts the entity right on the ground. Entities that hang above it, such as cameras, sounds
    // and effects, write their three keys themselves with the lift added to y.
    void Position(float x, float z)
    {
        Key(&sections, "x", Number(x, 2));
        Key(&sections, "y", Number(Ground(x, z), 2));
        Key(&sections, "z", Number(z, 2));
    }

    void Terrain()
    {
        const SampleTrack& t = *course.track;
        // Under "Middle", not in the static cell round its position: a cell out of view would hide it all.
        list += "// the ground the course is laid on\n";
        Line("Terrain", "Terrain2", "Middle");
        Section("Terrain");
        Key(&sections, "draw", "1");
        Key(&sections, "fullAmbient", "0");
        Key(&sections, "mapName", t.mapName);
        Key(&sections, "baseTexName", "!");
        Key(&sections, "detailTexName", "!");
        Key(&sections, "terrainTexPath", SampleTrackTilePath(t));
        Key(&sections, "drawDetailMap", "0");
        // Counted in cells; the height map has one more node than this each way.
        Key(&sections, "tileWidth", std::to_string(t.cells));
        Key(&sections, "tileHeight", std::to_string(t.cells));
        Key(&sections, "scale", Number(t.scale, 1));
        Key(&sections, "elvScale", Number(t.elvScale, 2));
    }

    void Zones()
    {
        list += "// the lap, zone by zone; zone 0 begins at the lap line\n";
        Line("Track0Zones", "EntNull");
        std::vector<std::pair<float, float>> spans = ZoneSpans(course);
        for (size_t i = 0; i < spans.size(); ++i)
        {
            char name[32];
            snprintf(name, sizeof name, "Zone%02i", (int)i);
            Line(name, "TrackZone", "Track0Zones");
            ZoneBox box = ZoneBoxOf(course, spans[i].first, spans[i].second);
            // The reset point is the middle of the span on the centre line, not the middle of the
            // box. On a bend the two differ, and only this one is sure to be on the course.
            SampleCoursePoint reset = SampleCourseAt(course, (spans[i].first + spans[i].second) / 2);
            Section(name);
            Position(box.x, box.z);
            Key(&sections, "length", Number(box.length, 2));
            Key(&sections, "width", Number(box.width, 2));
            Key(&sections, "height", Number(kZoneHeight, 1));
            Key(&sections, "yaw", Number(box.yaw, 4));
            // Relative to the middle of the box, but along the map's axes: the offset is not
            // turned by yaw.
            Key(&sections, "resetX", Number(reset.x - box.x, 2));
            Key(&sections, "resetZ", Number(reset.z - box.z, 2));
            Key(&sections, "agl", "1");
            // Numbered in lap order, because ZoneSpans walks the pieces from the lap line.
            Key(&sections, "id", std::to_string(i));
        }
    }

    // The one place where these names are made. The list, the sections and the links of waypoints
    // and grid slots all have to agree on them letter for letter.
    static std::string LaneName(int lane, int i)
    {
        char name[32];
        snprintf(name, sizeof name, "L%iWpt%02i", lane, i);
        return name;
    }

    // next0 and next1 are names, not numbers, and may belong to a waypoint whose section is
    // written later.
    void Waypoint(const std::string& name, const SampleCoursePoint& p, int colour, const std::string& next0,
                  const std::string& next1)
    {
        Section(name);
        Position(p.x, p.z);
        Key(&sections, "size", Number(kWaypointSize, 1));
        Key(&sections, "colorIdx", std::to_string(colour));
        Key(&sections, "heading", Number(WrapAngle(p.heading), 4));
        Key(&sections, "next0", next0);
        Key(&sections, "next1", next1);
    }

    // Lane 0 is on the left. On courses that turn with a growing heading lane 1 is therefore the
    // inner lane.
    float LaneSide(int lane) const
    {
        return lane == 0 ? -course.track->laneOffset : course.track->laneOffset;
    }

    // Every waypoint of either lane leads through link 0 to the next of lane 0 and through link 1 to the
    // next of lane 1: a driver follows the link of its own lane, and the other lane's link gives the
    // matching point for a lane change.
    void Lanes(const std::vector<float>& stations)
    {
        int n = (int)stations.size();
        for (int lane = 0; lane < 2; ++lane)
        {
            list += lane == 0 ? "// the computer drivers' lanes, left and right of the centre line\n" : "";
            char laneName[8];
            snprintf(laneName, sizeof laneName, "Line%i", lane);
            Line(laneName, "EntNull");
            for (int i = 0; i < n; ++i)
                Line(LaneName(lane, i), "Waypoint", laneName);
            for (int i = 0; i < n; ++i)
            {
                SampleCoursePoint p = Beside(SampleCourseAt(course, stations[i]), LaneSide(lane));
                // The remainder joins the last waypoint to the first and so closes both lanes into
                // loops.
                Waypoint(LaneName(lane, i), p, kLaneColour[lane], LaneName(0, (i + 1) % n),
                         LaneName(1, (i + 1) % n));
            }
        }
    }

    void Grid(const std::vector<float>& stations)
    {
        list += "// the starting grid behind the lap line, slot 0 in front\n";
        int n = (int)stations.size();
        for (int k = 0; k < kGridSlots; ++k)
        {
            // The slots lie before the lap line, at a negative s, and wrap to the end of the lap:
            // slot 0 is 6 m before the full length.
            float s = WrapS(course, -(kGridFront + kGridStep * k));
            int next = 0;
            // The search stops at the first station far enough ahead. On a lap of 768.4 m whose
            // last stations are 718.4 and 743.4, slot 7 at 734.4 links to 743.4. Slot 0 at 762.4
            // finds none, next reaches n, and the remainder below makes it waypoint 0 on the lap
            // line.
            while (next < n && stations[next] < s + kStartLinkAhead)
                ++next;
            next %= n;
            char name[32];
            snprintf(name, sizeof name, "WptStart%i", k);
            Line(name, "Waypoint");
            SampleCoursePoint p = Beside(SampleCourseAt(course, s), LaneSide(k % 2));
            Waypoint(name, p, kStartColour, LaneName(0, next), LaneName(1, next));
        }
    }

    // The look of the track, drawn first from the skeleton's "First" node: the environment's light and
    // fog, the sky, its clouds and the sun.
    void Sky()
    {
        // Several values here describe one thing and must be changed together: the sun's direction
        // stands in SkyDome and in Sun, and the fog colour in Environment as fractions and in
        // SkyDome and Clouds as bytes (0.72 x 255 = 184 = 0xB8).
        list += "// the sky, its light and fog, drawn before everything else\n";
        Line("Environment", "Environment", "First");
        Section("Environment");
        Key(&sections, "environTexName", kSampleSkyCube);
        Colour3(&sections, "ambient", 0.45f, 0.45f, 0.5f);
        Key(&sections, "fogEnable", "1");
        Key(&sections, "fogStart", "150");
        Key(&sections, "fogEnd", "700");
        Colour3(&sections, "fogClr", 0.72f, 0.8f, 0.88f);
        Key(&sections, "uwFogEnable", "1");
        Key(&sections, "uwFogStart", "0");
        Key(&sections, "uwFogEnd", "30");
        Colour3(&sections, "uwFogClr", 0.2f, 0.35f, 0.4f);
        // The same level as SkyDome's waterElv and the elv of Water, so that the underwater fog
        // begins at the surface that is drawn.
        Key(&sections, "uwFogElv", Number(course.track->waterLevel, 2));
        Key(&sections, "windMag", "0.3");
        Key(&sections, "windDir", "1.0");
        Line("SkyDome", "SkyDome", "First");
        Section("SkyDome");
        Rgb(&sections, "skyColor", 0x22, 0x3B, 0x7B);
        Rgb(&sections, "sunColor", 0xFF, 0xF4, 0xC0);
        Rgb(&sections, "fogColor", 0xB8, 0xCC, 0xE0);
        Rgb(&sections, "groundColor", 0x50, 0x60, 0x40);
        Rgb(&sections, "uwFogColor", 0x33, 0x59, 0x66);
        Key(&sections, "sunAzimuth", "0.8");
        Key(&sections, "sunElevation", "0.6");
        Key(&sections, "yOffset", "80");
        Key(&sections, "waterElv", Number(course.track->waterLevel, 2));
        Line("Clouds", "CloudDome2", "First");
        Section("Clouds");
        Argb(&sections, "color", 0xC0, 0xFF, 0xFF, 0xFF);
        Key(&sections, "draw", "1");
        // A fixed point, not worked out from the map: 256, 256 is the middle of a map of 512 m,
        // and a map of another size needs other numbers.
        Key(&sections, "pos.x", "256");
        Key(&sections, "pos.y", "0");
        Key(&sections, "pos.z", "256");
        Key(&sections, "size", "2000");
        Key(&sections, "height", "400");
        Key(&sections, "tileFactor", "3");
        Key(&sections, "xRate", "0.01");
        Key(&sections, "yawRate", "0.01");
        Key(&sections, "mLatSegs", "6");
        Key(&sections, "mLonSegs", "16");
        Key(&sections, "texture", "Cloud2a.dds");
        Key(&sections, "fogOverride", "1");
        Key(&sections, "fogStart", "1500");
        Key(&sections, "fogEnd", "2500");
        Argb(&sections, "fogColor", 0xFF, 0xB8, 0xCC, 0xE0);
        Line("Sun", "Sun", "First");
        Section("Sun");
        Key(&sections, "azimuth", "0.8");
        Key(&sections, "elevation", "0.6");
        Key(&sections, "scale", "0.04");
        Argb(&sections, "sunColor", 0xFF, 0xFF, 0xF8, 0xE0);
        Colour3(&sections, "lightColor", 0.8f, 0.78f, 0.7f);
        Key(&sections, "drawHalos", "1");
        Key(&sections, "drawGlare", "1");
        Key(&sections, "glareDecayRate", "1");
    }

    void Water()
    {
        const SampleTrack& t = *course.track;
        // The same test as in GroundAt, so water is written exactly when the ground has a pond dug
        // into it.
        if (!(t.pondRadius > 0))
            return;
        // Under "Last": the water is updated every frame (the static cells are not) and drawn over the
        // ground and the props.
        list += "// the pond beside the ditch\n";
        Line("Water", "Water", "Last");
        Section("Water");
        Key(&sections, "draw", "1");
        Key(&sections, "elv", Number(t.waterLevel, 2));
        Key(&sections, "waveHeight", "0.05");
        Colour4(&sections, "diffuse", 0.35f, 0.55f, 0.6f, 0.75f);
        Colour4(&sections, "specular", 1, 1, 1, 1);
        Key(&sections, "shininess", "20");
        Colour4(&sections, "emissive", 0.1f, 0.12f, 0.15f, 1);
        Key(&sections, "numCausticTex", std::to_string(kSampleCausticFrames));
    }

    // Trees in a row round the outside of the loop (the courses turn with a growing heading, so the inside
    // is to the right), far enough out to stay off it; the infield stays open for the trackside cameras.
    void Trees()
    {
        list += "// trees beside the course, models from the \"Tree\" table of Entities.ini\n";
        // Used with a minus sign below, which puts the trees on the left.
        const float offset = course.track->halfWidth + kTreeSetBack;
        int k = 0;
        // Starts half a spacing after the lap line. The lap is not a multiple of the spacing, so
        // the gap across the line differs: a lap of 768.4 m gets 17 trees, the last at 742.5 m,
        // and 48.4 m to the first one.
        for (float s = kTreeSpacing / 2; s < course.length; s += kTreeSpacing, ++k)
        {
            char name[32];
            snprintf(name, sizeof name, "Tree%02i", k);
            Line(name, "Tree");
            SampleCoursePoint p = Beside(SampleCourseAt(course, s), -offset);
            Section(name);
            Position(p.x, p.z);
            // A fixed pattern in place of random numbers: the yaw repeats after six trees and each
            // third tree has the other model, so the file comes out the same on each run.
            Key(&sections, "yaw", Number((float)(k % 6), 2));
            Key(&sections, "modelId", std::to_string(k % 3 == 0 ? 0 : 1));
        }
    }

    // The director and its cameras, updated every frame under "Last".
    void Cameras()
    {
        list += "// the director that cuts between the trackside cameras at the start and after a finish\n";
        Line("CameraDirector", "TrackCameraDir", "Last");
        Section("CameraDirector");
        Key(&sections, "minDelay", "2");
        // Positive, so to the right: the cameras and the trees are on opposite sides of the
        // course.
        const float offset = course.track->halfWidth + kTrackCameraSetBack;
        for (int k = 0; k < kTrackCameras; ++k)
        {
            char name[32];
            snprintf(name, sizeof name, "TrackCam%i", k);
            Line(name, "TrackCamera", "CameraDirector");
            // On the infield, half-way between two trees: what it watches lies across the open infield
            // or along the course, with the trees beyond.
            float s = kTreeSpacing * std::round(course.length * k / kTrackCameras / kTreeSpacing);
            // The cameras are spread evenly and then moved to the nearest multiple of the tree
            // spacing. On a lap of 768.4 m camera 1 would be at 192.1 m and moves to 180, midway
            // between the trees at 157.5 and 202.5.
            SampleCoursePoint p = Beside(SampleCourseAt(course, s), offset);
            Section(name);
            Key(&sections, "x", Number(p.x, 2));
            Key(&sections, "y", Number(Ground(p.x, p.z) + kTrackCameraHeight, 2));
            Key(&sections, "z", Number(p.z, 2));
            Key(&sections, "pitch", Number(kTrackCameraPitch, 2));
            // Half a turn from the direction of travel.
            Key(&sections, "homeyaw", Number(WrapAngle(p.heading + kPi), 4));
            Key(&sections, "minfov", "0.35");
            Key(&sections, "maxfov", "1.0");
        }
        list += "// the developer's free camera, the view of the developer mode and of the editor\n";
        Line("Observer", "Observer2", "NonRender");
        // It starts facing along +z level with the ground: back from the start and up, so that the editor
        // and the developer view open on the grid.
        SampleCoursePoint start = SampleCourseAt(course, 0);
        // Back means along -z whatever the course's heading at the start. A course that starts
        // along +x and turns right has its infield there, so the camera looks across the infield
        // at the grid.
        const float z = start.z - kObserverBack;
        Section("Observer");
        Key(&sections, "x", Number(start.x, 2));
        Key(&sections, "y", Number(Ground(start.x, z) + kObserverHeight, 2));
        Key(&sections, "z", Number(z, 2));
    }

    // A point of the circle round the start at angle a, kIntroHeight above the ground.
    void IntroPoint(float a, float* x, float* y, float* z) const
    {
        // The angle is measured like a heading: 0 is on the +z side of the start, pi/2 on the +x
        // side. The ground is taken under the point itself, so the flight rises and falls with it,
        // and the whole circle must lie on the map, as Ground gives 0 outside.
        SampleCoursePoint start = SampleCourseAt(course, 0);
        *x = start.x + kIntroRadius * std::sin(a);
        *z = start.z + kIntroRadius * std::cos(a);
        *y = Ground(*x, *z) + kIntroHeight;
    }

    void Intro()
    {
        list += "// the intro's flights round the start: a key path and a waypoint chain with its camera\n";
        Line("IntroPath", "CameraTrack", "Last");
        Section("IntroPath");
        Key(&sections, "numKeys", std::to_string(kIntroKeys));
        Key(&sections, "mode", "1");
        for (int i = 0; i < kIntroKeys; ++i)
        {
            float x, y, z;
            // Divided by one less than the number of keys so that the path ends exactly half-way
            // round: 0, 45, 90, 135 and 180 degrees. At least two keys are needed.
            IntroPoint(kPi * i / (kIntroKeys - 1), &x, &y, &z);
            char key[32];
            snprintf(key, sizeof key, "key%03i.", i);
            std::string k = key;
            Key(&sections, (k + "time").c_str(), Number(kIntroKeyStep * i, 2));
            Key(&sections, (k + "pos.x").c_str(), Number(x, 2));
            Key(&sections, (k + "pos.y").c_str(), Number(y, 2));
            Key(&sections, (k + "pos.z").c_str(), Number(z, 2));
        }
        Line("IntroWaypoints", "EntNull", "Last");
        for (int i = 0; i < kIntroWaypoints; ++i)
        {
            char name[32], next[32], prev[32];
            snprintf(name, sizeof name, "IntroWpt%i", i);
            snprintf(next, sizeof next, "IntroWpt%i", (i + 1) % kIntroWaypoints);
            // One less than the count is added before the remainder is taken, since -1 % 4 is -1
            // in C++ and would give a name that does not exist.
            snprintf(prev, sizeof prev, "IntroWpt%i", (i + kIntroWaypoints - 1) % kIntroWaypoints);
            Line(name, "CameraWaypoint", "IntroWaypoints");
            // The chain is closed, so the circle is divided by the full number of waypoints; one
            // less would put the last on top of the first.
            float a = kTwoPi * i / kIntroWaypoints, x, y, z;
            IntroPoint(a, &x, &y, &z);
            Section(name);
            Key(&sections, "x", Number(x, 2));
            Key(&sections, "y", Number(y, 2));
            Key(&sections, "z", Number(z, 2));
            // Each looks back at the start, a little down.
            Key(&sections, "yaw", Number(WrapAngle(a + kPi), 4));
            Key(&sections, "pitch", "0.35");
            // The circle's radius, so that the target is level with the start.
            Key(&sections, "targetDist", Number(kIntroRadius, 1));
            Key(&sections, "fov", i % 2 ? "0.9" : "1.1");
            Key(&sections, "transTime", Number(kIntroWaypointTime, 1));
            Key(&sections, "speed", "10");
            Key(&sections, "next", next);
            Key(&sections, "prev", prev);
        }
        Line("IntroCamera", "WaypointCamera", "Last");
        Section("IntroCamera");
        // Has to match a name made in the loop above.
        Key(&sections, "initWaypoint", "IntroWpt0");
    }

    // The ambient sound of the track, at the start.
    void Sounds()
    {
        list += "// the track's ambient sound, heard near the start\n";
        Line("Ambience", "Sound");
        SampleCoursePoint start = SampleCourseAt(course, 0);
        Section("Ambience");
        Key(&sections, "soundFile", kSampleAmbienceSound);
        Key(&sections, "enable", "1");
        Key(&sections, "x", Number(start.x, 2));
        Key(&sections, "y", Number(Ground(start.x, start.z) + kAmbienceHeight, 2));
        Key(&sections, "z", Number(start.z, 2));
        Key(&sections, "volume", "0.5");
        Key(&sections, "minDist", "10");
        Key(&sections, "maxDist", "120");
    }

    // The track's script runs when the track has loaded and reports it ready to the loading page.
    void Script()
    {
        list += "// the track's script, which tells the loading page that the track is ready\n";
        Line("TrackScript", "LuaScript");
        Section("TrackScript");
        // The name comes from the same function that callers use for the script's file, which
        // keeps the reference and the file together.
        Key(&sections, "scriptFile", SampleTrackScriptName(*course.track));
    }

    // For props that stand still on the ground. The yaw may be negative or more than a turn, as it
    // is wrapped here; edge offsets are already in p.
    void Prop(const char* name, const char* model, const SampleCoursePoint& p, float yaw)
    {
        Line(name, "StaticObject");
        Section(name);
        Position(p.x, p.z);
        Key(&sections, "yaw", Number(WrapAngle(yaw), 4));
        Key(&sections, "modelFile", model);
    }

    // Smoke beside the camera platform, photo flashes over the start and flies round a tree. Under "Last",
    // not in the static cell round their positions: the cells pass no update down, and the effects move.
    void Effects(float edge)
    {
        // At the same station and on the same side as the camera platform in Props, but 14 m from
        // the edge where the platform is at 8; the two have to be moved together.
        SampleCoursePoint smoke = Beside(SampleCourseAt(course, course.length / 4), -edge - kSmokeSetBack);
        Line("Smoke", "ParticleSpray", "Last");
        Section("Smoke");
        Key(&sections, "x", Number(smoke.x, 2));
        Key(&sections, "y", Number(Ground(smoke.x, smoke.z) + 0.5f, 2));
        Key(&sections, "z", Number(smoke.z, 2));
        const char* spray[][2] = {
            {"maxParticles", "60"}, {"rate", "12"},       {"theta", "0.3"},
            {"lifeSpanMin", "2"},   {"lifeSpanMax", "3"}, {"sizeInitial", "0.4"},
            {"sizeFinal", "2"},     {"sizeVar", "0.3"},   {"speedMin", "0.5"},
            {"speedMax", "1"},      {"gravity.y", "0.2"}, {"textureFile", "ParticleTwinkle"},
            {"visDist", "300"}};
        for (const auto& kv : spray)
            Key(&sections, kv[0], kv[1]);
        Colour4(&sections, "colorInitial", 0.6f, 0.6f, 0.6f, 0.6f);
        Colour4(&sections, "colorFinal", 0.8f, 0.8f, 0.8f, 0);
        Colour4(&sections, "colorVar", 0.05f, 0.05f, 0.05f, 0.1f);

        // On the right, 2 m behind the fence that Props puts there.
        SampleCoursePoint start = Beside(SampleCourseAt(course, 0), edge + kFenceSetBack + 2);
        Line("StartFlashes", "FlashEffect", "Last");
        Section("StartFlashes");
        Key(&sections, "x", Number(start.x, 2));
        Key(&sections, "y", Number(Ground(start.x, start.z) + 1.5f, 2));
        Key(&sections, "z", Number(start.z, 2));
        const char* flash[][2] = {{"size.x", "6"},        {"size.y", "1"}, {"size.z", "6"},
                                  {"flashRadMin", "0.2"}, {"rate", "3"},   {"flashRadMax", "0.5"},
                                  {"maxFlashes", "5"}};
        for (const auto& kv : flash)
            Key(&sections, kv[0], kv[1]);

        // The station and offset of tree 0 in Trees, repeated here; moving the first tree without
        // this line would leave the flies over bare ground.
        SampleCoursePoint tree = Beside(SampleCourseAt(course, kTreeSpacing / 2), -edge - kTreeSetBack);
        Line("Flies", "FlySwarm", "Last");
        Section("Flies");
        Key(&sections, "x", Number(tree.x, 2));
        Key(&sections, "y", Number(Ground(tree.x, tree.z) + 1, 2));
        Key(&sections, "z", Number(tree.z, 2));
        const char* flies[][2] = {{"radius", "1.5"},    {"numFlies", "30"},    {"size", "0.05"},
                                  {"speed", "1.5"},     {"updatePerSec", "8"}, {"numGlowing", "3"},
                                  {"glowRefresh", "1"}, {"maxY", "2"}};
        for (const auto& kv : flies)
            Key(&sections, kv[0], kv[1]);
    }

    // A cone the mowers can knock over, resting on the ground; under "Last", where it is updated, so that its
    // drawing follows its body.
    void LooseProp(const char* name, const char* model, const SampleCoursePoint& p)
    {
        Line(name, "PhyTest", "Last");
        Section(name);
        Key(&sections, "x", Number(p.x, 2));
        // A little above the ground, so that the body does not start out inside it.
        Key(&sections, "y", Number(Ground(p.x, p.z) + kLooseLift, 2));
        Key(&sections, "z", Number(p.z, 2));
        Key(&sections, "modelFile", model);
        Key(&sections, "bodyType", "1");
        Key(&sections, "mass", "5");
        Key(&sections, "surfaceType", "HayBale");
    }

    // Fences along both sides of the start, cones on the edges further on, signs and a camera platform.
    void Props()
    {
        list += "// trackside props\n";
        const float edge = course.track->halfWidth;
        // A quarter turn between the course's heading and the yaw written for the fences.
        const float along = -std::numbers::pi_v<float> / 2;
        char name[32];
        for (int k = 0; k < kStartFences; ++k)
        {
            // The whole-number division pairs the fences: 0 and 1 are centred 8 m before the lap
            // line, 2 and 3 are 8 m after it. At 16 m each they form an unbroken row from -16 to
            // 16 on both sides. Odd ones stand on the right.
            SampleCoursePoint c =
                SampleCourseAt(course, WrapS(course, kFenceLength * ((float)(k / 2) - 0.5f)));
            snprintf(name, sizeof name, "Fence%02i", k);
            Prop(name, "Models\\FenceOrange16.md3",
                 Beside(c, (k & 1) ? edge + kFenceSetBack : -edge - kFenceSetBack), c.heading + along);
        }
        for (int k = 0; k < kCones; ++k)
        {
            // At 40, 65, 90, 115, 140 and 165 m, left and right in turn. The wrap only matters on
            // a lap shorter than that.
            SampleCoursePoint c = SampleCourseAt(course, WrapS(course, kConeStart + kConeSpacing * k));
            snprintf(name, sizeof name, "Cone%02i", k);
            Prop(name, "Models\\TrafficCone.md3", Beside(c, (k & 1) ? edge : -edge), 0.0f);
        }
        for (int k = 0; k < 2; ++k)
        {
            // At 30 and 70 percent of the lap; as fractions these places follow a change in the
            // course's length.
            SampleCoursePoint c = SampleCourseAt(course, course.length * (0.3f + 0.4f * k));
            snprintf(name, sizeof name, "Sign%02i", k);
            Prop(name, "Models\\SignGeneric.md3", Beside(c, edge + kFenceSetBack), c.heading);
        }
        for (int k = 0; k < kLooseCones; ++k)
        {
            SampleCoursePoint c = SampleCourseAt(course, course.length * (0.55f + 0.05f * k));
            snprintf(name, sizeof name, "LooseCone%02i", k);
            LooseProp(name, "Models\\TrafficCone.md3", Beside(c, edge + kLooseSetBack));
        }
        for (int k = 0; k < kChickens; ++k)
        {
            SampleCoursePoint c =
                Beside(SampleCourseAt(course, course.length * (0.15f + 0.02f * k)), -edge - kChickenSetBack);
            snprintf(name, sizeof name, "Chicken%02i", k);
            Line(name, "Chicken");
            Section(name);
            // Only the middle of the roaming circle is given, without a height.
            Key(&sections, "roamCenter.x", Number(c.x, 2));
            Key(&sections, "roamCenter.z", Number(c.z, 2));
            Key(&sections, "roamRadius", "5");
        }
        Effects(edge);
        SampleCoursePoint c = SampleCourseAt(course, course.length / 4);
        Prop("CameraPlatform", "Models\\CameraPlatform.md3", Beside(c, -edge - kPlatformSetBack), c.heading);
    }

    void Grass()
    {
        list += "// grass in bands beside the course\n";
        Line("Grass", "GrassPatch");
        Section("Grass");
        Key(&sections, "textureFile", kSampleGrassAtlas);
        Key(&sections, "posFile", "!");
        Key(&sections, "scale", "1.0");
        Key(&sections, "blockSize", "16");
        Key(&sections, "visDist", "90");
        const char* prefix[2] = {"a.", "b."};
        for (int layer = 0; layer < 2; ++layer)
        {
            std::string p = prefix[layer];
            // Each layer has its own map, written by SampleTrackGrassMapWrite with the same layer
            // number; the name depends on it.
            Key(&sections, (p + "grassMapFile").c_str(), SampleTrackGrassMapName(*course.track, layer));
            // The atlas: blades in the top half, a clump in the bottom half.
            Key(&sections, (p + "vTop").c_str(), layer == 0 ? "0.02" : "0.52");
            // The ranges stay 0.02 away from the edges of their half, so that texture filtering
            // does not pull in a line of the other picture.
            Key(&sections, (p + "vBottom").c_str(), layer == 0 ? "0.48" : "0.98");
            Key(&sections, (p + "uLeft").c_str(), "0");
            // The blades use the whole width of the atlas, the clump only its left half.
            Key(&sections, (p + "uRight").c_str(), layer == 0 ? "1" : "0.5");
            Key(&sections, (p + "minHeight").c_str(), layer == 0 ? "0.25" : "0.5");
            Key(&sections, (p + "maxHeight").c_str(), layer == 0 ? "0.45" : "0.9");
            Key(&sections, (p + "density").c_str(), "2");
            Key(&sections, (p + "type").c_str(), std::to_string(layer));
            Key(&sections, (p + "yOffset").c_str(), "0.1");
            Key(&sections, (p + "flip90").c_str(), "0");
        }
    }
};
} // namespace

int SampleTrackCount()
{
    return kTrackCount;
}

const SampleTrack& SampleTrackAt(int i)
{
    // A number out of range gives the first track, so the reference is valid for each i.
    return kTracks[i < 0 || i >= kTrackCount ? 0 : i];
}

const SampleTrack* SampleTrackFind(const char* name)
{
    // Names are compared exactly, upper and lower case included. A null name matches nothing and
    // gives null.
    for (const SampleTrack& t : kTracks)
        if (name && strcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

// Has to succeed before a course is given to another function here. Returns 0, or -1 with the
// reason in *error, which must not be null; after a failure *course is only partly filled and must
// not be used.
int SampleCourseBuild(const SampleTrack& track, SampleCourse* course, std::string* error)
{
    *course = SampleCourse();
    // Only the address is kept, so the track must live as long as the course. The entries of
    // kTracks always do; a track built on the stack needs care.
    course->track = &track;
    // The chain is laid out from the origin and moved to its place on the map at the end, when its
    // extent is known.
    SampleCoursePoint p = {0, 0, track.startHeading * kDegrees};
    float s = 0;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (int i = 0; i < track.numPieces; ++i)
    {
        const SamplePiece& piece = track.pieces[i];
        float len = PieceLength(piece);
        // Written as "not greater than", which also refuses a value that is not a number. A piece
        // without length would share its start with the next one.
        if (!(len > 0) || (piece.turnDegrees != 0 && !(piece.radius > 0)))
        {
            *error = std::string(track.name) + ": piece " + std::to_string(i) + " has no length";
            return -1;
        }
        course->pieceStart.push_back(s);
        course->pieceStartPoint.push_back(p);
        // The extent is taken from samples a metre apart. The end of a piece is left out because
        // the next piece starts there, and the last one ends at the origin, which the extent
        // includes from the start.
        for (float u = 0; u < len; u += kTraceStep)
        {
            SampleCoursePoint q = Along(piece, p, u);
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minZ = std::min(minZ, q.z), maxZ = std::max(maxZ, q.z);
        }
        p = Along(piece, p, len);
        s += len;
    }
    // One entry more than there are pieces: the end of the lap, which bounds the last piece.
    course->pieceStart.push_back(s);
    course->length = s;
    // The sum of all turns, left ones counted as negative. Turns of 180, 30, -60, 30 and 180
    // degrees make 360, one whole turn.
    float turned = p.heading - track.startHeading * kDegrees;
    float turns = std::round(turned / kTwoPi);
    // Both the place and the direction must match, or the lap line would have a step or a kink. A
    // total of no turn at all is refused as well, even if the ends meet.
    if (std::hypot(p.x, p.z) > kCloseDistance || std::fabs(turned - turns * kTwoPi) > kCloseHeading ||
        turns == 0)
    {
        *error = std::string(track.name) + ": the course does not close (it ends at " + Number(p.x, 2) +
                 ", " + Number(p.z, 2) + ")";
        return -1;
    }
    float side = track.cells * track.scale;
    // Needed on each side. A course 270 m wide between its outermost centre points with a half
    // width of 6 needs 270 + 2 x 16 = 302 m.
    float need = track.halfWidth + kBorder;
    if (maxX - minX + 2 * need > side || maxZ - minZ + 2 * need > side)
    {
        *error = std::string(track.name) + ": the course does not fit in its map";
        return -1;
    }
    // Moves the middle of the extent to the middle of the map. The stored start points stay
    // relative to the origin; SampleCourseAt adds this shift, so code that reads pieceStartPoint
    // directly must add it too.
    course->offsetX = side / 2 - (minX + maxX) / 2;
    course->offsetZ = side / 2 - (minZ + maxZ) / 2;
    return 0;
}

SampleCoursePoint SampleCourseAt(const SampleCourse& course, float s)
{
    const SampleTrack& track = *course.track;
    s = WrapS(course, s);
    // upper_bound finds the first piece that starts after s, and the one before it holds s. With
    // starts at 0, 90 and 192.1, s = 100 is 10 m into piece 1, and s = 90 belongs to piece 1 as
    // well.
    int i = (int)(std::upper_bound(course.pieceStart.begin(), course.pieceStart.end(), s) -
                  course.pieceStart.begin()) -
            1;
    // Rounding in WrapS can give the full length, which would select the extra entry at the end of
    // pieceStart.
    i = std::clamp(i, 0, track.numPieces - 1);
    SampleCoursePoint p = Along(track.pieces[i], course.pieceStartPoint[i], s - course.pieceStart[i]);
    // The heading keeps growing through the lap, from 90 to 450 degrees for a start at 90. Code
    // that writes it out wraps it first.
    return {p.x + course.offsetX, p.z + course.offsetZ, p.heading};
}

float SampleCourseHeight(const SampleCourse& course, float s)
{
    const SampleTrack& track = *course.track;
    s = WrapS(course, s);
    float h = track.courseHeight;
    // Humps are added up where they overlap. The distance is not taken across the lap line, so a
    // hump has to lie at least half its length away from it or it is cut off there.
    for (int i = 0; i < track.numHumps; ++i)
    {
        const SampleHump& hump = track.humps[i];
        float t = (s - hump.at) / hump.length;
        // One wave of a cosine, full height in the middle and level at both ends: a hump 1 m high
        // and 30 m long is 0.5 m high at 7.5 m from its middle, where t is 0.25.
        if (t > -0.5f && t < 0.5f)
            h += hump.height * 0.5f * (1 + std::cos(kTwoPi * t));
    }
    return h;
}

// One byte for each node, row by row with row 0 at z = 0. The writer turns the rows over for the
// image; SampleTrackGround reads this order directly.
std::vector<unsigned char> SampleTrackHeights(const SampleCourse& course)
{
    const SampleTrack& track = *course.track;
    Trace trace = TraceOf(course);
    // Cells have nodes at both ends, so there is one node more than cells.
    int nodes = track.cells + 1;
    // Metres for one grey level. With a scale of 2 and an elvScale of 0.1 that is 0.2 m, so 10 m
    // is stored as 50 and 51 m is the highest ground that fits.
    float level = track.scale * track.elvScale;
    std::vector<unsigned char> grey((size_t)nodes * nodes);
    for (int row = 0; row < nodes; ++row)
        for (int col = 0; col < nodes; ++col)
        {
            float h = GroundAt(course, trace, col * track.scale, row * track.scale) / level;
            // Clamped before the cast, because a value beyond a byte would wrap round; ground
            // below 0 or above the top level comes out flat.
            grey[(size_t)row * nodes + col] = (unsigned char)std::lround(std::clamp(h, 0.0f, 255.0f));
        }
    return grey;
}

float SampleTrackGround(const SampleCourse& course, const std::vector<unsigned char>& heights, float x,
                        float z)
{
    const SampleTrack& track = *course.track;
    int nodes = track.cells + 1;
    float fx = x / track.scale, fz = z / track.scale;
    // Outside the map the height is 0. The far edges count as outside too, since the cell beyond
    // them has no nodes and col + 1 would read from the next row. The negated tests also catch a
    // value that is not a number.
    if (!(fx >= 0) || !(fz >= 0) || fx >= track.cells || fz >= track.cells)
        return 0;
    int col = (int)fx, row = (int)fz;
    float tx = fx - col, tz = fz - row;
    auto at = [&](int c, int r) { return (float)heights[(size_t)r * nodes + c]; };
    float h00 = at(col, row), h10 = at(col + 1, row), h01 = at(col, row + 1), h11 = at(col + 1, row + 1);
    // The cell's two triangles, split by the parity of the cell as the terrain splits them.
    float h;
    // An odd cell is cut from h10 to h01, an even one from h00 to h11, and each half is a plane
    // through its three corners. With h00 = 10, h10 = 12, h01 = 14 and h11 = 20, an odd cell gives
    // 11.5 at tx = tz = 0.25 and 16.5 at 0.75, 0.75.
    if ((col + row) & 1)
        h = 1 - tz > tx ? h00 + (h10 - h00) * tx + (h01 - h00) * tz
                        : h11 + (h11 - h01) * (tx - 1) + (h11 - h10) * (tz - 1);
    else
        h = tx > tz ? h00 + (h10 - h00) * tx + (h11 - h10) * tz : h00 + (h11 - h01) * tx + (h01 - h00) * tz;
    // The reverse of the division by level in SampleTrackHeights; the two must use the same
    // factors.
    return h * track.elvScale * track.scale;
}

std::vector<unsigned char> SampleTrackGrassMap(const SampleCourse& course, int layer)
{
    const SampleTrack& track = *course.track;
    Trace trace = TraceOf(course);
    // The band begins beyond the edge, so nothing grows on the course itself, and covers both
    // sides of it.
    const float inner = track.halfWidth + kGrassBandInner, outer = track.halfWidth + kGrassBandOuter;
    std::vector<unsigned char> grey((size_t)kSampleGrassMapSize * kSampleGrassMapSize, 0);
    for (int row = 0; row < kSampleGrassMapSize; ++row)
        for (int col = 0; col < kSampleGrassMapSize; ++col)
        {
            // A pixel is one metre square and is tested at its middle, whatever the scale of the
            // terrain's cells.
            float x = col + 0.5f, z = row + 0.5f, s = 0;
            // With the outer border as the reach, ground further away gives exactly outer and
            // fails the test for the band below.
            float d = Nearest(course, trace, x, z, outer, &s);
            // A sparse speckle, blades and clumps on different pixels.
            uint32_t h = (uint32_t)col * 374761393u + (uint32_t)row * 668265263u;
            // Unsigned arithmetic wraps in a defined way, so the pattern depends on the pixel
            // alone and each run produces the same map.
            h = (h ^ (h >> 13)) * 1274126177u;
            float speck = (float)((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
            // Layer 0 takes the lowest 22 percent of the values and the other layer the highest 4
            // percent of the same pattern; the two shares must not add up to more than 1, or they
            // would meet on a pixel.
            int grows = layer == 0 ? speck < kGrassBladeCover : speck > 1.0f - kGrassClumpCover;
            if (d >= inner && d < outer && grows)
                grey[(size_t)row * kSampleGrassMapSize + col] = 255;
        }
    return grey;
}

std::string SampleTrackScriptName(const SampleTrack& track)
{
    return std::string(track.mapName) + ".lua";
}

std::string SampleTrackGrassMapName(const SampleTrack& track, int layer)
{
    return std::string(track.mapName) + (layer == 0 ? " grass.tga" : " clumps.tga");
}

int SampleTrackGrassMapWrite(const SampleTrack& track, int layer, const std::string& path, std::string* error)
{
    SampleCourse course;
    // The reason for a course that cannot be built is already in *error and is passed on as it is.
    if (SampleCourseBuild(track, &course, error) != 0)
        return -1;
    std::vector<unsigned char> grey = SampleTrackGrassMap(course, layer);
    const int n = kSampleGrassMapSize;
    std::vector<unsigned char> topDown(grey.size());
    // Row 0 is at z = 0 and goes to the bottom of the image, as for the height map.
    for (int row = 0; row < n; ++row)
        memcpy(&topDown[(size_t)(n - 1 - row) * n], &grey[(size_t)row * n], n);
    if (I3dTgaSave(path.c_str(), n, n, I3D_FMT_L8, topDown.data(), n, nullptr) != 0)
    {
        *error = "cannot write the grass map " + path;
        return -1;
    }
    return 0;
}

int SampleTrackTileCount(const SampleTrack& track)
{
    // Rounded up, so that cells left over at the far edge still get a tile.
    return (track.cells + kSampleTileCells - 1) / kSampleTileCells;
}

std::string SampleTrackTilePath(const SampleTrack& track)
{
    std::string folder = track.mapName;
    // Keeps the folder of the map's name with its last separator: "Maps\Yard\Yard" leads to
    // "Maps\Yard\Tiles\" as the folder. A name without a separator gives a folder of its own at
    // the top, because npos + 1 is 0.
    return folder.substr(0, folder.find_last_of('\\') + 1) + "Tiles\\";
}

std::string SampleTrackTileName(const SampleTrack& track, int col, int row)
{
    char name[32];
    // The column comes before the row: column 3 of row 1 is Tex03x01.dds.
    snprintf(name, sizeof name, "Tex%02ix%02i.dds", col, row);
    return SampleTrackTilePath(track) + name;
}

namespace
{
// Blends red, green and blue separately and makes the result opaque, whatever the alpha of a and
// b. t is clamped, so callers can pass a distance divided by a width without a check of their own.
uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        float ca = (float)((a >> shift) & 0xFF), cb = (float)((b >> shift) & 0xFF);
        out |= (uint32_t)std::lround(ca + (cb - ca) * t) << shift;
    }
    return out;
}

// A fixed value from 0 to 1 for each pair of numbers, not a random one, so a tile can be made
// again with the same result.
float Speckle(int x, int z)
{
    uint32_t h = (uint32_t)x * 2246822519u ^ (uint32_t)z * 3266489917u;
    h = (h ^ (h >> 15)) * 668265263u;
    return (float)((h ^ (h >> 13)) & 0xFFFF) / 65535.0f;
}

constexpr uint32_t kGrassLight = 0xFF5E8A34, kGrassDark = 0xFF3F6A26;
constexpr uint32_t kDirtLight = 0xFF8A6A44, kDirtDark = 0xFF6A4E30;
constexpr uint32_t kSand = 0xFFB09A6A;
// Metres over which the dirt fades into the grass, and the sand round the pond.
constexpr float kVergeWidth = 1.5f, kSandWidth = 4.0f;
} // namespace

// col and row choose the tile. Each call builds its own Trace, so tiles do not depend on each
// other or on the order in which they are made.
SampleImage SampleTrackTile(const SampleCourse& course, int col, int row)
{
    const SampleTrack& track = *course.track;
    Trace trace = TraceOf(course);
    const float metresPerTexel = (float)kSampleTileCells * track.scale / kSampleTileTexels;
    const float reach = track.halfWidth + kVergeWidth;
    SampleImage img{kSampleTileTexels, kSampleTileTexels, {}};
    img.argb.resize((size_t)kSampleTileTexels * kSampleTileTexels);
    for (int ty = 0; ty < kSampleTileTexels; ++ty)
        for (int tx = 0; tx < kSampleTileTexels; ++tx)
        {
            // Counted over the whole map and not within the tile; patches and speckle then run on
            // across the seams between tiles.
            int gx = col * kSampleTileTexels + tx, gz = row * kSampleTileTexels + ty;
            float x = (gx + 0.5f) * metresPerTexel, z = (gz + 0.5f) * metresPerTexel, s = 0;
            // Broad patches of light and dark grass, fine speckle on both grounds.
            float patch = 0.5f + 0.25f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 0.25f * Speckle(gx, gz);
            uint32_t grass = Mix(kGrassDark, kGrassLight, patch);
            // The arguments are swapped to give the dirt a different pattern from the grass.
            uint32_t dirt = Mix(kDirtDark, kDirtLight, Speckle(gz, gx));
            float d = Nearest(course, trace, x, z, reach, &s);
            // The fade lies inside the course's edge: for a half width of 6 m it is all dirt up to
            // 4.5, half and half at 5.25 and all grass from 6. Ground out of reach gets a factor
            // of 2, which Mix takes as 1.
            uint32_t c = Mix(dirt, grass, (d - track.halfWidth) / kVergeWidth + 1.0f);
            if (track.pondRadius > 0)
            {
                float shore = std::hypot(x - track.pondX, z - track.pondZ) - track.pondRadius;
                // Sand covers the bed and thins out over the last 4 m before the pond's radius;
                // from the radius outwards the colour is unchanged.
                c = Mix(kSand, c, shore / kSandWidth + 1.0f);
            }
            img.argb[(size_t)ty * kSampleTileTexels + tx] = c;
        }
    return img;
}

int SampleTrackHeightMapWrite(const SampleTrack& track, const std::string& path, std::string* error)
{
    SampleCourse course;
    if (SampleCourseBuild(track, &course, error) != 0)
        return -1;
    std::vector<unsigned char> grey = SampleTrackHeights(course);
    int nodes = track.cells + 1;
    // Image rows run top down and the terrain takes the bottom one as row 0.
    std::vector<unsigned char> topDown(grey.size());
    for (int row = 0; row < nodes; ++row)
        memcpy(&topDown[(size_t)(nodes - 1 - row) * nodes], &grey[(size_t)row * nodes], nodes);
    if (I3dTgaSave(path.c_str(), nodes, nodes, I3D_FMT_L8, topDown.data(), nodes, nullptr) != 0)
    {
        *error = "cannot write the height map " + path;
        return -1;
    }
    return 0;
}

// *text is only set when the course can be built. The list and the sections are joined at the end,
// so the list is complete before the first section.
int SampleTrackEntityFile(const SampleTrack& track, std::string* text, std::string* error)
{
    SampleCourse course;
    if (SampleCourseBuild(track, &course, error) != 0)
        return -1;
    // The same function that fills the height map file, so the heights of the props match the
    // terrain that is loaded.
    std::vector<unsigned char> heights = SampleTrackHeights(course);
    EntityWriter w{course, heights, {}, {}};
    std::vector<float> stations = WaypointStations(course);
    // The order of these calls is the order of the entities in the file. Lanes and Grid must be
    // given the same stations, as the links of the grid count on the lanes' numbering.
    w.Sky();
    w.Terrain();
    w.Water();
    w.Zones();
    w.Lanes(stations);
    w.Grid(stations);
    w.Trees();
    w.Props();
    w.Grass();
    w.Cameras();
    w.Intro();
    w.Sounds();
    w.Script();
    *text = std::string("; ") + track.title + ": " + Number(course.length, 1) +
            " m a lap. Made by \"sampledata --print-track " + track.name +
            "\" from the course table of the sample\n; data tool, which makes the height map from the same "
            "table; regenerate it after changing the table.\n[Entities]\n" +
            w.list + w.sections;
    return 0;
}

namespace
{
// The lap line runs across the course at s = 0, one square deep on each side of it; the dirt darkens towards
// the edges.
uint32_t CourseColour(const SampleCourse& course, float x, float z, float s, float d)
{
    const float halfWidth = course.track->halfWidth;
    // The distance to the lap line along the course, from either side: a point at the very end of
    // the lap is as near to it as one at the beginning.
    float fromLine = std::min(s, course.length - s);
    if (fromLine >= kThumbChequer)
        return d > halfWidth - kThumbEdge ? kThumbDirtDark : kThumbDirt;
    SampleCoursePoint p = SampleCourseAt(course, s);
    float rx, rz;
    RightOf(p, &rx, &rz);
    // Measured from the left edge, 0 there and twice the half width at the right edge.
    float across = (x - p.x) * rx + (z - p.z) * rz + halfWidth;
    // The side of the line adds one, which shifts one row of squares against the other. In the
    // middle of a course with a half width of 6 m, across is 6 and the square 2: light just before
    // the line, and 3, dark, just after it. floor is used because rounding can make across
    // slightly negative at the edge.
    int square = (int)std::floor(across / kThumbChequer) + (s < course.length / 2);
    return (square & 1) ? kThumbChequerDark : kThumbChequerLight;
}
} // namespace

SampleThumbArea SampleTrackThumbArea(const SampleCourse& course)
{
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (float s = 0; s < course.length; s += kTraceStep)
    {
        SampleCoursePoint p = SampleCourseAt(course, s);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    // The larger extent sets both sides, so the picture is square and the course is not stretched.
    // An extent of 270 by 170 m with a half width of 6 gives 270 + 2 x 26 = 322 m.
    float side = std::max(maxX - minX, maxZ - minZ) + 2 * (course.track->halfWidth + kThumbMargin);
    // The left edge is the lowest x and the top edge the highest z, which suits rows that are
    // counted from the top.
    return {(minX + maxX - side) / 2, (minZ + maxZ + side) / 2, side};
}

std::vector<uint32_t> SampleTrackThumb(const SampleCourse& course, int size)
{
    const SampleTrack& track = *course.track;
    Trace trace = TraceOf(course);
    std::vector<unsigned char> heights = SampleTrackHeights(course);
    const SampleThumbArea area = SampleTrackThumbArea(course);
    // The top of the colour scale. The bank and the hills must add some height, because the scale
    // below divides by the difference from the course's height.
    const float highest = track.courseHeight + track.bankHeight + track.hillHeight;
    // Filled with the frame's colour; the loops leave out the border, and what they skip is the
    // frame.
    std::vector<uint32_t> argb((size_t)size * size, kThumbFrame);
    for (int row = kThumbFramePixels; row < size - kThumbFramePixels; ++row)
        for (int col = kThumbFramePixels; col < size - kThumbFramePixels; ++col)
        {
            float x = area.left + (col + 0.5f) * area.side / size;
            // z falls as the row grows, so +z is at the top of the picture.
            float z = area.top - (row + 0.5f) * area.side / size, s = 0;
            float ground = SampleTrackGround(course, heights, x, z);
            uint32_t c = Mix(kThumbGrassLow, kThumbGrassHigh,
                             (ground - track.courseHeight) / (highest - track.courseHeight));
            // The reach is the half width, so ground off the course comes back as exactly that and
            // the test below is true only on the course.
            float d = Nearest(course, trace, x, z, track.halfWidth, &s);
            // The course is tested before the water, so it stays visible where its ground is below
            // the water's level.
            if (d < track.halfWidth)
                c = CourseColour(course, x, z, s, d);
            else if (track.pondRadius > 0 && ground < track.waterLevel)
                c = kThumbWater;
            argb[(size_t)row * size + col] = c;
        }
    return argb;
}
