// The waypoint follower: its property table, an unknown first waypoint, a lap of a closed chain facing
// along the look points, and the chains it must survive (open ends, deleted waypoints, no travel time).
#include "WptFollower.h"

#include "EntClass.h"
#include "EntNull.h"
#include "SlLog.h"
#include "SlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace
{
// A quarter turn in radians, the yaw added at each corner of the square.
constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;

class WptFollowerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so this must be a writable array. The unique
        // directory keeps test runs from sharing a log.
        char dir[] = "/tmp/followerXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        mLog = mDir + "/Debug.txt";
        SlLogSetFile(mLog.c_str());
        // -1 has every bit set, so no message is masked out; the tests search the log for exact
        // texts.
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(CameraWaypoint::Register(nullptr), 0);
        ASSERT_EQ(WptFollower::Register(nullptr), 0);
        // Followers are created directly under mRoot and waypoints under mChain, so freeing mRoot
        // in TearDown is enough for both.
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        mChain = EntCreate("EntNull", mRoot, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The nodes go while their classes are still registered. Logging is switched off before
        // the directory is removed, so nothing writes to a deleted path.
        EntFreeNode(mRoot);
        EntClassListDestroy();
        SlLogSetMask(0);
        SlLogSetFile(nullptr);
        system(("rm -rf '" + mDir + "'").c_str());
    }
    std::string LogText() const
    {
        // The file is read anew on each call, so the text includes what was logged just before.
        std::ifstream in(mLog, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    template <class T> T* Load(const char* className, Ent* parent, const char* name, const std::string& keys)
    {
        // The section and its name key both carry the entity's name. LoadProperties below is given
        // no section, so the entity is named before its properties are read.
        std::string text = std::string("[") + name + "]\nname=" + name + "\n" + keys;
        SlTextLoadBuffer("follow.ini", text.data(), (int)text.size());
        Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
        // The cast is unchecked: className has to name the class T.
        T* t = static_cast<T*>(e->object);
        t->SetName(name);
        t->LoadProperties(nullptr, nullptr);
        // The text is gone before the entity is used, so its members must hold their own copies.
        SlTextUnload();
        return t;
    }
    // Waypoints W0.. on the corners of a 100-unit square at height 50, turning a quarter at each corner;
    // closed when asked.
    void Chain(int count, int closed, float transTime)
    {
        // Corners are taken modulo 4, so a fifth waypoint would lie on the first corner again.
        // count must not exceed the 8 slots of mWaypoints.
        const float corners[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        for (int i = 0; i < count; ++i)
        {
            char name[16], keys[256];
            snprintf(name, sizeof name, "W%i", i);
            // In a closed chain of 4, waypoint 3 links on to 0 and waypoint 0 links back to 3;
            // adding count - 1 keeps the remainder from going negative.
            int next = closed ? (i + 1) % count : i + 1;
            int prev = closed ? (i + count - 1) % count : i - 1;
            // At the ends of an open chain the links become names such as "none3" and "none-1",
            // which no waypoint has.
            snprintf(keys, sizeof keys,
                     "x=%g\ny=50\nz=%g\nyaw=%g\ntargetDist=20\ntransTime=%g\nnext=%s%i\nprev=%s%i\n",
                     corners[i % 4][0], corners[i % 4][1], kQuarter * (i % 4), transTime,
                     next < count ? "W" : "none", next, prev >= 0 ? "W" : "none", prev);
            mWaypoints[i] = Load<CameraWaypoint>("CameraWaypoint", mChain, name, keys);
        }
        // Start runs in a second loop, once the whole chain exists, because a waypoint can link to
        // one that is loaded after it.
        for (int i = 0; i < count; ++i)
            mWaypoints[i]->Start();
    }
    WptFollower* Follower(const char* init)
    {
        // The follower's own position lies well away from the square, so a move to its first
        // waypoint is easy to tell from staying put.
        std::string keys = std::string("initWaypoint=") + init + "\nx=10\ny=20\nz=30\n";
        WptFollower* f = Load<WptFollower>("WptFollower", mRoot, "Blimp", keys);
        f->Start();
        return f;
    }
    static void ExpectNear(const Vec3& a, const Vec3& b, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
    }
    // Orthonormal rows with the third pointing from the follower to its look point.
    static void ExpectFacing(const WptFollower* f, const char* when)
    {
        // The expected direction is worked out from the follower's own look point and position.
        // The two must differ, or the scaling divides by zero.
        Vec3 z;
        Vec3Sub(&f->mLookPoint, &f->mPos, &z);
        Vec3Scale(&z, 1.0f / Vec3Length(&z), &z);
        const Mat4& m = f->mMatrix;
        EXPECT_NEAR(m.m[2][0], z.x, 1e-4f) << when;
        EXPECT_NEAR(m.m[2][1], z.y, 1e-4f) << when;
        EXPECT_NEAR(m.m[2][2], z.z, 1e-4f) << when;
        // The dot product of a row with itself must be 1 and with another row 0; together this
        // proves unit length and right angles.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                float dot = m.m[r][0] * m.m[c][0] + m.m[r][1] * m.m[c][1] + m.m[r][2] * m.m[c][2];
                EXPECT_NEAR(dot, r == c ? 1.0f : 0.0f, 1e-4f) << when << " rows " << r << "," << c;
            }
        // Row 3 of the matrix is the translation. It is compared exactly, since it should be a
        // plain copy of the position.
        EXPECT_EQ(m.m[3][0], f->mPos.x) << when;
        EXPECT_EQ(m.m[3][2], f->mPos.z) << when;
    }
    std::string mDir, mLog;
    Ent* mRoot = nullptr;
    Ent* mChain = nullptr;
    CameraWaypoint* mWaypoints[8] = {};
};

TEST_F(WptFollowerTest, ThePropertyTableHoldsTheKeysInOrderWithTheirDefaultsAndRanges)
{
    struct Key
    {
        const char* name;
        int type;
        // Compared for floats only; the zeros in the other rows are fillers.
        float def, min, max;
    };
    const Key keys[] = {
        {"name", VAR_STRING, 0, 0, 0},         {"modelFile", VAR_STRING, 0, 0, 0},
        {"x", VAR_FLOAT, 0, 0, 5120},          {"y", VAR_FLOAT, 0, -200, 3000},
        {"z", VAR_FLOAT, 0, 0, 5120},          {"yaw", VAR_FLOAT, 0, 0, 6.28319f},
        {"pitch", VAR_FLOAT, 0, 0, 6.28319f},  {"roll", VAR_FLOAT, 0, 0, 6.28319f},
        {"scale", VAR_FLOAT, 1, 0.1f, 20},     {"agl", VAR_BOOL, 0, 0, 0},
        {"visDist", VAR_FLOAT, 300, 10, 2000}, {"clsnBox", VAR_BOOL, 0, 0, 0},
        {"initWaypoint", VAR_STRING, 0, 0, 0},
    };
    VarDb* db = WptFollower::Properties();
    ASSERT_NE(db, nullptr);
    // Free slots are left out of the count, but the loop below indexes from 0 to used, so the
    // entries must also sit at the front without gaps: a free slot among them fails the type
    // check.
    int used = 0;
    for (int i = 0; i < db->count; ++i)
        used += db->entries[i].type != VAR_FREE;
    ASSERT_EQ(used, (int)(sizeof keys / sizeof keys[0]));
    for (int i = 0; i < used; ++i)
    {
        const VarDbEntry& e = db->entries[i];
        const Key& k = keys[i];
        EXPECT_STREQ(e.name, k.name);
        ASSERT_EQ(e.type, k.type) << k.name;
        if (k.type == VAR_FLOAT)
        {
            EXPECT_FLOAT_EQ(e.def.f, k.def) << k.name;
            EXPECT_FLOAT_EQ(e.min.f, k.min) << k.name;
            EXPECT_FLOAT_EQ(e.max.f, k.max) << k.name;
        }
        else if (k.type == VAR_BOOL)
            EXPECT_EQ(e.def.i, 0) << k.name;
        else
            EXPECT_STREQ(e.def.text, "!") << k.name;
    }
    // For a string entry, max holds the size of the buffer it is read into.
    EXPECT_EQ(VarDbFind(db, "modelFile")->max.i, SL_PATH_SIZE);
    EXPECT_EQ(VarDbFind(db, "initWaypoint")->max.i, kEntNameSize);

    // The values differ from the defaults, so a key that was not read would show.
    WptFollower* f = Load<WptFollower>("WptFollower", mRoot, "Balloon",
                                       "modelFile=Models\\Balloon.md3\ny=40\nscale=2\nagl=1\nvisDist=900\n"
                                       "clsnBox=1\ninitWaypoint=W2\n");
    EXPECT_STREQ(f->mModelFile, "Models\\Balloon.md3");
    EXPECT_EQ(f->mHeight, 40.0f) << "y is the height";
    EXPECT_EQ(f->mScale, 2.0f);
    EXPECT_EQ(f->mAgl, 1);
    EXPECT_EQ(f->mVisDist, 900.0f);
    EXPECT_EQ(f->mCollisionBox, 1);
    EXPECT_STREQ(f->mInitWaypoint, "W2");
}

TEST_F(WptFollowerTest, AnUnknownFirstWaypointLogsBothMessagesAndNeverMoves)
{
    // There are real waypoints to find, so the lookup fails because of the name and not because
    // the chain is empty.
    Chain(2, 0, 2.0f);
    // Three ways to fail: a name nobody has, the table's default for an unset string, and the
    // follower's own name, which belongs to an entity that is not a waypoint.
    const char* names[] = {"Nowhere", "!", "Blimp"};
    for (const char* name : names)
    {
        // The log is emptied before Start writes to it, so the messages found below belong to this
        // follower.
        SlLogDeleteFile();
        WptFollower* f = Follower(name);
        const Vec3 placed = f->mPos;
        EXPECT_EQ(f->mValid, 0) << name;
        std::string log = LogText();
        size_t first = log.find("Init Camera Waypoint name not defined in ini file!\n");
        size_t second = log.find("Waypoint Camera data could not be obtained!\n");
        ASSERT_NE(first, std::string::npos) << name;
        ASSERT_NE(second, std::string::npos) << name;
        EXPECT_LT(first, second) << name;
        EXPECT_NE(log.find("** WARNING ** could not find"), std::string::npos) << "no model file: " << name;
        // Entries 0 and 3 of the box are its lowest and highest x.
        EXPECT_NEAR(f->mWorldBox[3] - f->mWorldBox[0], 1.0f, 1e-5f) << "a unit box without a model";
        // Ten seconds, well beyond the 2 seconds a segment of this chain takes.
        for (int frame = 0; frame < 20; ++frame)
            f->Update(0.5f, 0);
        ExpectNear(f->mPos, placed, name);
        EXPECT_EQ(f->mStarted, 0) << name;
        // Freed within the loop, so the next follower does not share the name "Blimp" with this
        // one.
        EntFreeNode(f->mNode);
    }
}

TEST_F(WptFollowerTest, AClosedChainOfFourTwoSecondSegmentsComesBackToItsFirstWaypointAfterEightSeconds)
{
    Chain(4, 1, 2.0f);
    WptFollower* f = Follower("W0");
    ASSERT_EQ(f->mValid, 1);
    // A step of zero time puts the follower on its first waypoint without moving it along the
    // segment.
    f->Update(0.0f, 0);
    ExpectNear(f->mPos, mWaypoints[0]->mPos, "placed on its first waypoint");
    ExpectNear(f->mLookPoint, mWaypoints[0]->mTarget, "looking at its target");
    CameraWaypoint* seen[4] = {};
    // 32 steps of 0.25 s make 8 s. A quarter is exact in binary, so the sum gathers no rounding
    // error and the segment ends fall exactly on frames 8, 16, 24 and 32.
    for (int frame = 1; frame <= 8 * 4; ++frame)
    {
        f->Update(0.25f, 0);
        // Frames 1 to 8 write slot 0, and the last write counts. At frame 8, exactly 2 s, the
        // follower must therefore still be on W0; the change to W1 belongs to frame 9.
        seen[(frame - 1) / 8] = f->Current();
        ExpectFacing(f, ("frame " + std::to_string(frame)).c_str());
        // Four frames into a segment are 1 s of 2 s, so the fraction is one half.
        if (frame % 8 == 4)
            EXPECT_NEAR(f->mFraction, 0.5f, 1e-5f) << "frame " << frame;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seen[i], mWaypoints[i]) << "segment " << i;
    ExpectNear(f->mPos, mWaypoints[0]->mPos, "back after 8 s");
    ExpectNear(f->mLookPoint, mWaypoints[0]->mTarget, "looking at the first target again");
    EXPECT_NEAR(f->mMatrix.m[2][2], 1.0f, 1e-4f) << "W0 looks along +z";

    Mat4 world;
    ASSERT_EQ(f->GetOrientation(&world), 1);
    EXPECT_EQ(world.m[2][2], f->mMatrix.m[2][2]);
    // Half the diagonal of a unit cube, about 0.866: the farthest a turned box can reach from its
    // centre. The least it can reach is 0.5, which the two checks below use.
    const float box = 0.5f * std::sqrt(3.0f);
    EXPECT_LE(f->mWorldBox[0], f->mPos.x - 0.5f);
    EXPECT_GE(f->mWorldBox[3], f->mPos.x + 0.5f);
    EXPECT_LE(f->mWorldBox[3], f->mPos.x + box + 1e-3f) << "the box travels with the follower";
}

TEST_F(WptFollowerTest, OpenEndsDeletedWaypointsAndMissingTravelTimesNeverBreakTheFlight)
{
    // An open chain: held at its last waypoint, facing that waypoint's target.
    Chain(3, 0, 1.0f);
    WptFollower* open = Follower("W0");
    // Ten seconds against the 2 seconds that the two segments take, so the follower spends most of
    // the time at the end.
    for (int frame = 0; frame < 40; ++frame)
        open->Update(0.25f, 0);
    EXPECT_EQ(open->Current(), mWaypoints[2]);
    ExpectNear(open->mPos, mWaypoints[2]->mPos, "held at the end");
    ExpectFacing(open, "held at the end");

    // No travel time: no division by zero, and the flight still goes on.
    mWaypoints[0]->mTransTime = -3.0f;
    // With the line above, this covers both a negative and a zero travel time.
    mWaypoints[1]->mTransTime = 0.0f;
    WptFollower* quick = Follower("W0");
    // Three seconds are enough to pass both segments only if each unusable time counts as about a
    // second.
    for (int frame = 0; frame < 12; ++frame)
    {
        quick->Update(0.25f, 0);
        ASSERT_TRUE(std::isfinite(quick->mPos.x) && std::isfinite(quick->mMatrix.m[2][0])) << frame;
    }
    EXPECT_EQ(quick->Current(), mWaypoints[2]) << "each taken as a second";

    // The next waypoint deleted: held at the current one. The current one deleted: it stops where it is.
    mWaypoints[0]->mTransTime = mWaypoints[1]->mTransTime = 1.0f;
    WptFollower* f = Follower("W0");
    // Halfway from W0 to W1 when W1 is deleted, so the follower has to return to W0 and cannot
    // simply stay where it is.
    f->Update(0.5f, 0);
    EntFreeNode(mWaypoints[1]->mNode);
    mWaypoints[1] = nullptr;
    for (int frame = 0; frame < 8; ++frame)
        f->Update(0.25f, 0);
    EXPECT_EQ(f->Current(), mWaypoints[0]);
    ExpectNear(f->mPos, mWaypoints[0]->mPos, "its next is gone");
    // Copied before the waypoint is freed, because the position has to be compared after it is
    // gone.
    const Vec3 stopped = f->mPos;
    EntFreeNode(mWaypoints[0]->mNode);
    mWaypoints[0] = nullptr;
    for (int frame = 0; frame < 8; ++frame)
        f->Update(0.25f, 0);
    // Losing the current waypoint makes the follower invalid, while losing only the next one did
    // not.
    EXPECT_EQ(f->mValid, 0);
    ExpectNear(f->mPos, stopped, "its waypoint is gone");
    EXPECT_NE(LogText().find("its waypoint is gone"), std::string::npos);
}

// A waypoint made after one was deleted takes the deleted one's memory: the follower must not fly to it.
TEST_F(WptFollowerTest, AWaypointMadeWhereADeletedOneWasIsNotFollowed)
{
    Chain(3, 0, 1.0f);
    WptFollower* f = Follower("W0");
    f->Update(0.5f, 0);
    // The link has to be in place before the deletion, or the null result further down would prove
    // nothing.
    ASSERT_EQ(f->NextWaypoint(), mWaypoints[1]);
    // Kept only to compare addresses; it is not followed after the free.
    Ent* deleted = mWaypoints[1]->mNode;
    EntFreeNode(deleted);
    CameraWaypoint* stranger = Load<CameraWaypoint>("CameraWaypoint", mChain, "Stranger",
                                                    "x=900\ny=50\nz=900\nnext=none\nprev=none\n");
    stranger->Start();
    // A precondition of the test: if the memory were not reused, a follower that compared bare
    // addresses would pass as well.
    ASSERT_EQ(stranger->mNode, deleted) << "the new waypoint takes the deleted one's address";
    EXPECT_EQ(f->NextWaypoint(), nullptr);
    // Two seconds, twice the segment's travel time, so a follower that accepted the newcomer would
    // have left W0.
    for (int frame = 0; frame < 8; ++frame)
        f->Update(0.25f, 0);
    EXPECT_EQ(f->Current(), mWaypoints[0]);
    ExpectNear(f->mPos, mWaypoints[0]->mPos, "held where its next was deleted");
    EXPECT_EQ(mWaypoints[0]->Next(), nullptr) << "the chain's own link is dropped too";
}

TEST_F(WptFollowerTest, FacingStraightUpOrDownStaysOrthonormal)
{
    const Vec3 at = {10, 20, 30};
    // Straight up, straight down, the follower's own position, and level. The first two are
    // parallel to the up vector and the third has no direction, so the usual cross product or
    // normalising would yield zero length or a division by zero.
    const Vec3 targets[] = {{10, 25, 30}, {10, 5, 30}, {10, 20, 30}, {13, 20, 34}};
    for (const Vec3& target : targets)
    {
        Mat4 m;
        FollowerFacing(&at, &target, &m);
        for (int r = 0; r < 3; ++r)
        {
            float length = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
            EXPECT_NEAR(length, 1.0f, 1e-5f) << "target y " << target.y << " row " << r;
        }
        // Rows 0 and 2 are the ones compared for a right angle here.
        float xz = m.m[0][0] * m.m[2][0] + m.m[0][1] * m.m[2][1] + m.m[0][2] * m.m[2][2];
        EXPECT_NEAR(xz, 0.0f, 1e-5f) << "target y " << target.y;
        EXPECT_EQ(m.m[3][1], 20.0f);
    }
    Mat4 up;
    FollowerFacing(&at, &targets[0], &up);
    EXPECT_NEAR(up.m[2][1], 1.0f, 1e-6f);
    Mat4 slant;
    FollowerFacing(&at, &targets[3], &slant);
    // The offset to the target is (3, 0, 4), of length 5, so the forward row is (0.6, 0, 0.8).
    EXPECT_NEAR(slant.m[2][0], 0.6f, 1e-5f);
    EXPECT_NEAR(slant.m[2][2], 0.8f, 1e-5f);
    EXPECT_NEAR(slant.m[1][1], 1.0f, 1e-5f) << "level: y stays up";
}
} // namespace
