// The sample tracks as the game loads them from the built tree: the committed entity files are what the
// course table makes, the lap zones follow the course all round at every point of its width with the lap
// line where the lap begins, the ground is the course's own height under it, and the lanes and the grid
// are linked the way the computer driver follows them.
#include "Ent.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "SampleData.h"
#include "SampleTracks.h"
#include "SampleTreeOnce.h"
#include "SlLog.h"
#include "SlText.h"
#include "Terrain2.h"
#include "TrackZone.h"
#include "Waypoint.h"
#include "WorldManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kGridSlots = 8;
// The terrain's heights come in steps of scale x elvScale.
constexpr float kGreyStep = 0.2f;
constexpr float kClose = 0.05f;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Ent*> Children(Ent* e)
{
    std::vector<Ent*> out;
    for (Ent* c = e ? e->firstChild : nullptr; c; c = c->next)
        out.push_back(c);
    return out;
}

float GroundDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

SampleCoursePoint Beside(const SampleCoursePoint& p, float offset)
{
    return {p.x + offset * std::cos(p.heading), p.z - offset * std::sin(p.heading), p.heading};
}

// The mower's zone logic: the current zone or its successor, the lap counted on entering zone 0.
struct ZoneTracker
{
    const std::vector<TrackZone*>& zones;
    int current = -1;
    int laps = 0;

    // 0, or -1 when (x, z) is in neither the current zone nor the next.
    int Step(float x, float z)
    {
        if (current < 0)
        {
            for (size_t i = 0; i < zones.size() && current < 0; ++i)
                if (zones[i]->ContainsXZ(x, z))
                    current = (int)i;
            return current < 0 ? -1 : 0;
        }
        if (zones[current]->ContainsXZ(x, z))
            return 0;
        int next = (current + 1) % (int)zones.size();
        if (!zones[next]->ContainsXZ(x, z))
            return -1;
        current = next;
        laps += zones[next]->mId == 0;
        return 0;
    }
};
} // namespace

TEST(TrackEntityFiles, CommittedFilesAreWhatTheCourseTableMakes)
{
    for (int i = 0; i < SampleTrackCount(); ++i)
    {
        const SampleTrack& track = SampleTrackAt(i);
        std::string text, error;
        ASSERT_EQ(SampleTrackEntityFile(track, &text, &error), 0) << error;
        std::string committed = SampleDataHostPath(TB_SAMPLE_SOURCES, track.entityFile);
        EXPECT_EQ(ReadText(committed), text)
            << committed << " is stale: regenerate it with sampledata --print-track " << track.name;
    }
}

TEST(TrackEntityFiles, ACourseThatDoesNotCloseIsRefused)
{
    const SamplePiece open[] = {{0, 0, 100}, {180, 30, 0}, {0, 0, 90}, {180, 30, 0}};
    SampleTrack track = SampleTrackAt(0);
    track.pieces = open;
    track.numPieces = 4;
    SampleCourse course;
    std::string error;
    EXPECT_EQ(SampleCourseBuild(track, &course, &error), -1);
    EXPECT_NE(error.find("does not close"), std::string::npos) << error;

    const SamplePiece huge[] = {{0, 0, 600}, {180, 30, 0}, {0, 0, 600}, {180, 30, 0}};
    track.pieces = huge;
    EXPECT_EQ(SampleCourseBuild(track, &course, &error), -1);
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
}

class TrackCourseTest : public ::testing::TestWithParam<int>
{
  protected:
    static void SetUpTestSuite() { sTree.Build("tb-trackcourse"); }
    static void TearDownTestSuite() { sTree.Remove(); }

    void SetUp() override
    {
        sTree.Require();
        if (IsSkipped() || HasFatalFailure())
            return;
        mTrack = &SampleTrackAt(GetParam());
        ASSERT_EQ(SampleCourseBuild(*mTrack, &mCourse, &mError), 0) << mError;
        SlLogSetFile((sTree.Dir() + "/Debug.txt").c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(Terrain2::Register((sTree.Dir() + "/Data/").c_str()), 0);
        ASSERT_EQ(TrackZone::Register(nullptr), 0);
        ASSERT_EQ(Waypoint::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        EntSend(mRoot, EntMsg::SetName, 0, const_cast<char*>("Root"));
        std::string file = SampleDataHostPath(sTree.Dir() + "/Data", mTrack->entityFile);
        ASSERT_GT(mWorld.LoadEntityFile(file.c_str(), mRoot), 0) << file;
        Ent* terrain = EntFindName(mRoot, "Terrain");
        ASSERT_NE(terrain, nullptr);
        mTerrain = static_cast<Terrain2*>(terrain->object);
        for (Ent* e : Children(EntFindName(mRoot, "Track0Zones")))
            mZones.push_back(TrackZone::FromNode(e));
        for (int lane = 0; lane < 2; ++lane)
            for (Ent* e : Children(EntFindName(mRoot, lane == 0 ? "Line0" : "Line1")))
                mLanes[lane].push_back(Waypoint::FromNode(e));
    }

    void TearDown() override
    {
        if (mRoot)
            EntFreeNode(mRoot);
        EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
        SlTextUnload();
        SlLogSetMask(0);
        SlLogSetFile(nullptr);
    }

    float Ground(float x, float z)
    {
        Vec3 p = {x, 0, z};
        float h = NAN;
        mTerrain->GetElevation(&p, &h);
        return h;
    }

    // Distance of (x, z) from the centre line, by a fine search.
    float OffCentre(float x, float z) const
    {
        float best = 1e30f;
        for (float s = 0; s < mCourse.length; s += 0.05f)
        {
            SampleCoursePoint c = SampleCourseAt(mCourse, s);
            best = std::min(best, std::hypot(c.x - x, c.z - z));
        }
        return best;
    }

    Waypoint* Wpt(const char* name) { return Waypoint::FromNode(EntFindName(mRoot, name)); }

    static int In(const std::vector<Waypoint*>& lane, const Waypoint* w)
    {
        return std::find(lane.begin(), lane.end(), w) != lane.end();
    }

    static inline SampleTreeOnce sTree;
    const SampleTrack* mTrack = nullptr;
    SampleCourse mCourse;
    std::string mError;
    Ent* mRoot = nullptr;
    WorldManager mWorld;
    Terrain2* mTerrain = nullptr;
    std::vector<TrackZone*> mZones;
    std::vector<Waypoint*> mLanes[2];
};

TEST_P(TrackCourseTest, TheLapZonesFollowTheCourseAcrossItsWholeWidth)
{
    ASSERT_GE(mZones.size(), 8u);
    for (size_t i = 0; i < mZones.size(); ++i)
    {
        ASSERT_NE(mZones[i], nullptr) << i;
        EXPECT_EQ(mZones[i]->mId, (int)i) << "zones in lap order";
    }
    for (float side : {-mTrack->halfWidth, 0.0f, mTrack->halfWidth})
    {
        SCOPED_TRACE(side);
        ZoneTracker tracker{mZones};
        // Two laps from behind the lap line cross it twice.
        for (float s = -20; s < 2 * mCourse.length - 20; s += 0.5f)
        {
            SampleCoursePoint p = Beside(SampleCourseAt(mCourse, s), side);
            ASSERT_EQ(tracker.Step(p.x, p.z), 0) << "off the track " << s << " m from the lap line";
        }
        EXPECT_EQ(tracker.laps, 2);
    }
    // Beyond the verge the mower is off the track.
    for (float s = 0; s < mCourse.length; s += 10)
    {
        SampleCoursePoint p = Beside(SampleCourseAt(mCourse, s), mTrack->halfWidth + 12);
        for (TrackZone* z : mZones)
            EXPECT_FALSE(z->ContainsXZ(p.x, p.z)) << s << " in zone " << z->mId;
    }
}

TEST_P(TrackCourseTest, EachZoneFacesAlongTheCourseAndResetsOntoItsCentreLine)
{
    for (TrackZone* zone : mZones)
    {
        SCOPED_TRACE(zone->mId);
        Vec3 reset;
        zone->GetResetPoint(&reset);
        EXPECT_TRUE(zone->ContainsXZ(reset.x, reset.z));
        EXPECT_LT(OffCentre(reset.x, reset.z), kClose);
        EXPECT_EQ(zone->mAgl, 1);
        EXPECT_NEAR(zone->mPos.y, Ground(zone->mPos.x, zone->mPos.z), kClose);
        // The heading at the reset point is the zone's yaw, near enough for a respawn.
        Vec3 ahead = {reset.x + 2 * std::sin(zone->mYaw), 0, reset.z + 2 * std::cos(zone->mYaw)};
        EXPECT_LT(OffCentre(ahead.x, ahead.z), 0.3f);
    }
}

TEST_P(TrackCourseTest, TheGroundIsTheCourseHeightAcrossTheCourse)
{
    float low = 1e30f, high = -1e30f;
    for (float s = 0; s < mCourse.length; s += 1)
        for (float side : {-mTrack->halfWidth, 0.0f, mTrack->halfWidth})
        {
            SampleCoursePoint p = Beside(SampleCourseAt(mCourse, s), side);
            float h = Ground(p.x, p.z);
            ASSERT_NEAR(h, SampleCourseHeight(mCourse, s), kGreyStep) << s << " m, " << side << " m aside";
            low = std::min(low, h);
            high = std::max(high, h);
        }
    float humps = 0;
    for (int i = 0; i < mTrack->numHumps; ++i)
        humps = std::max(humps, mTrack->humps[i].height);
    EXPECT_LE(high - low, humps + kGreyStep) << "nearly flat along the course";
    // The ground rises beside the course rather than falling away.
    for (float s = 0; s < mCourse.length; s += 5)
        for (float side : {-mTrack->halfWidth - 15, mTrack->halfWidth + 15})
        {
            SampleCoursePoint p = Beside(SampleCourseAt(mCourse, s), side);
            EXPECT_GE(Ground(p.x, p.z), mTrack->courseHeight) << s << " m, " << side << " m aside";
        }
}

TEST_P(TrackCourseTest, TheLanesLeadRoundTheLapAndPairUpAcrossTheCourse)
{
    const size_t n = mLanes[0].size();
    ASSERT_GE(n, 10u);
    ASSERT_EQ(mLanes[1].size(), n);
    for (size_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        size_t next = (i + 1) % n;
        for (int lane = 0; lane < 2; ++lane)
        {
            Waypoint* w = mLanes[lane][i];
            ASSERT_NE(w, nullptr);
            // A driver on lane L follows link L; the other link is the matching point of the other lane.
            EXPECT_EQ(w->GetLink(0), mLanes[0][next]);
            EXPECT_EQ(w->GetLink(1), mLanes[1][next]);
            EXPECT_EQ(w->GetLink(2), nullptr);
            // Longer than the driver's corner distance on either lane: from a shorter step it takes a
            // hard turn by the bearing two waypoints ahead, the wrong way when a little inside its line.
            float step = GroundDistance(w->mPos, w->GetLink(lane)->mPos);
            EXPECT_GT(step, 22.0f);
            EXPECT_LE(step, 45.0f);
            EXPECT_NEAR(w->mPos.y, Ground(w->mPos.x, w->mPos.z), kClose);
            int inZone = 0;
            for (TrackZone* z : mZones)
                inZone |= z->ContainsXZ(w->mPos.x, w->mPos.z);
            EXPECT_TRUE(inZone);
        }
        const Vec3& a = mLanes[0][i]->mPos;
        const Vec3& b = mLanes[1][i]->mPos;
        EXPECT_NEAR(GroundDistance(a, b), 2 * mTrack->laneOffset, kClose);
        EXPECT_LT(OffCentre((a.x + b.x) / 2, (a.z + b.z) / 2), kClose);
        // Lane 1 lies to the right of lane 0 as the course runs: the right of (sin h, cos h) is
        // (cos h, -sin h).
        const Vec3& ahead = mLanes[0][next]->mPos;
        float right = (ahead.z - a.z) * (b.x - a.x) - (ahead.x - a.x) * (b.z - a.z);
        EXPECT_GT(right, 0);
    }
    Waypoint* w = mLanes[1][0];
    for (size_t i = 0; i < n; ++i)
        w = w->GetLink(1);
    EXPECT_EQ(w, mLanes[1][0]) << "lane 1 closes after one lap";
}

TEST_P(TrackCourseTest, TheGridStandsBehindTheLapLineFacingIt)
{
    std::vector<Vec3> slots;
    for (int k = 0; k < kGridSlots; ++k)
    {
        SCOPED_TRACE(k);
        char name[16];
        snprintf(name, sizeof name, "WptStart%i", k);
        Waypoint* start = Wpt(name);
        ASSERT_NE(start, nullptr);
        EXPECT_FALSE(In(mLanes[0], start) || In(mLanes[1], start));
        const Vec3 p = start->mPos;
        slots.push_back(p);
        EXPECT_NEAR(p.y, Ground(p.x, p.z), kClose);
        float fx = std::sin(start->mHeading), fz = std::cos(start->mHeading);

        // Its links are the first waypoints of each lane ahead of it; its own lane's is the nearer.
        Waypoint* own = start->GetLink(k % 2);
        Waypoint* other = start->GetLink(1 - k % 2);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(In(mLanes[k % 2], own));
        EXPECT_TRUE(In(mLanes[1 - k % 2], other));
        for (Waypoint* w : {own, other})
        {
            float along = (w->mPos.x - p.x) * fx + (w->mPos.z - p.z) * fz;
            EXPECT_GE(along, 4.9f);
            EXPECT_LE(along, 50.0f) << "no further than a lane's step and a bit";
        }
        EXPECT_LT(GroundDistance(own->mPos, p), GroundDistance(other->mPos, p));

        // Driving straight ahead it stays on the track and reaches the lap line within 40 m.
        ZoneTracker tracker{mZones};
        ASSERT_EQ(tracker.Step(p.x, p.z), 0);
        EXPECT_NE(mZones[tracker.current]->mId, 0) << "the grid is behind the lap line";
        float yawError = std::remainder(mZones[tracker.current]->mYaw - start->mHeading, 6.2831853f);
        EXPECT_LT(std::fabs(yawError), 0.1f);
        float d = 0;
        for (; d < 40 && tracker.laps == 0; d += 0.5f)
            ASSERT_EQ(tracker.Step(p.x + d * fx, p.z + d * fz), 0) << d;
        EXPECT_EQ(tracker.laps, 1) << "reached the lap line";
    }
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t j = i + 1; j < slots.size(); ++j)
            EXPECT_GE(GroundDistance(slots[i], slots[j]), 3.0f) << i << " " << j;
}

// The keys of one section of an entity file, read as numbers.
struct Placed
{
    float x = NAN, y = NAN, z = NAN;
};

std::vector<std::pair<std::string, Placed>> PlacedSections(const std::string& text, const std::string& prefix)
{
    std::vector<std::pair<std::string, Placed>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line[0] == '[')
        {
            std::string name = line.substr(1, line.size() - 2);
            if (name.rfind(prefix, 0) == 0)
                out.push_back({name, {}});
            else if (!out.empty() && !std::isnan(out.back().second.x))
                out.push_back({"", {}});
            continue;
        }
        if (out.empty() || out.back().first.empty())
            continue;
        Placed& p = out.back().second;
        if (line.rfind("x=", 0) == 0)
            p.x = std::stof(line.substr(2));
        else if (line.rfind("y=", 0) == 0)
            p.y = std::stof(line.substr(2));
        else if (line.rfind("z=", 0) == 0)
            p.z = std::stof(line.substr(2));
    }
    std::vector<std::pair<std::string, Placed>> named;
    for (auto& e : out)
        if (!e.first.empty())
            named.push_back(e);
    return named;
}

// Distance on the ground from (px, pz) to the segment a-b.
float FromSegment(float px, float pz, float ax, float az, float bx, float bz)
{
    float dx = bx - ax, dz = bz - az, len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? std::clamp(((px - ax) * dx + (pz - az) * dz) / len2, 0.0f, 1.0f) : 0;
    return std::hypot(px - (ax + t * dx), pz - (az + t * dz));
}

// The trackside cameras see the mowers on the course past no tree: every point of the course, seen from the
// camera the director picks for it (the nearest of those whose home direction faces it), and the
// developer's observer (which faces along +z, level) opens on the start.
TEST_P(TrackCourseTest, TheCamerasSeeTheCourseClearOfTreesAndTheObserverTheStart)
{
    const std::string text = ReadText(SampleDataHostPath(sTree.Dir() + "/Data", mTrack->entityFile));
    const auto trees = PlacedSections(text, "Tree");
    const auto cameras = PlacedSections(text, "TrackCam");
    ASSERT_GE(trees.size(), 4u);
    ASSERT_EQ(cameras.size(), 4u);
    std::vector<float> homeYaws;
    for (const auto& [name, cam] : cameras)
    {
        size_t at = text.find("[" + name + "]");
        size_t key = text.find("homeyaw=", at);
        ASSERT_NE(key, std::string::npos) << name;
        homeYaws.push_back(std::stof(text.substr(key + 8)));
    }
    // A sample tree's crown, half a mower beside the line of sight.
    constexpr float kCrown = 2.5f;
    for (float s = 0; s < mCourse.length; s += 1.0f)
        for (float across : {-0.5f, 0.0f, 0.5f})
        {
            SampleCoursePoint c = Beside(SampleCourseAt(mCourse, s), across * mTrack->halfWidth);
            int best = 0;
            float bestDistance = -1;
            for (size_t i = 0; i < cameras.size(); ++i)
            {
                const Placed& cam = cameras[i].second;
                float dx = c.x - cam.x, dz = c.z - cam.z;
                if (dx * std::sin(homeYaws[i]) + dz * std::cos(homeYaws[i]) < 0)
                    continue;
                float d = dx * dx + dz * dz;
                if (bestDistance < 0 || d < bestDistance)
                    best = (int)i, bestDistance = d;
            }
            const Placed& cam = cameras[best].second;
            for (const auto& [treeName, tree] : trees)
                EXPECT_GT(FromSegment(tree.x, tree.z, cam.x, cam.z, c.x, c.z), kCrown)
                    << treeName << " hides the course at " << s << " m (" << across << ") from "
                    << cameras[best].first;
        }

    const auto observer = PlacedSections(text, "Observer");
    ASSERT_EQ(observer.size(), 1u);
    const Placed& o = observer[0].second;
    ASSERT_FALSE(std::isnan(o.x) || std::isnan(o.y) || std::isnan(o.z));
    Waypoint* start = Wpt("WptStart0");
    ASSERT_NE(start, nullptr);
    const float ahead = start->mPos.z - o.z, aside = start->mPos.x - o.x, below = o.y - start->mPos.y;
    EXPECT_GT(ahead, 10.0f);
    EXPECT_LT(std::fabs(std::atan2(aside, ahead)), 0.4f) << "the start lies in the middle of the view";
    EXPECT_GT(below, 0.0f);
    EXPECT_LT(std::atan2(below, std::hypot(ahead, aside)), 0.35f) << "within the view's lower half";
    EXPECT_GT(o.y, Ground(o.x, o.z) + 2.0f) << "above the ground";
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackCourseTest, ::testing::Range(0, SampleTrackCount()),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(SampleTrackAt(info.param).name); });
