// Frames of the sample race on the first track, drawn by the real program at 640 x 480 through the player's
// camera rig and read back: the two chase modes, the cockpit and a two-player split. Each frame is also
// written as a PNG file into the test's build folder, for a person to look at.
#include "RaceFrames.h"
#include "Buggy1.h"
#include "CameraTrack.h"
#include "CameraWaypoint.h"
#include "D3d8.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "Game.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "I3dLight.h"
#include "LuaScript.h"
#include "ModelInstance.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "RaceRacer.h"
#include "RaceRun.h"
#include "ScriptHost.h"
#include "SlLog.h"
#include "TestFiles.h"
#include "TrackCamera.h"
#include "Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace
{
using namespace raceframes;

class RaceFramesTest : public RaceFramesFixture
{
  protected:
    void BuildRace(int players)
    {
        BuildWorld(players);
        if (HasFatalFailure())
            return;
        // These frames show the mowers through the rigs: the sky and the panels have frames of their own,
        // and the clear colour marks what lies above the horizon.
        game->mWorld.drawHud = 0;
        HideSky();
    }

    void HideSky()
    {
        game->mWorld.drawSky = 0;
        for (const char* name : {"Clouds", "Sun"})
            if (Ent* e = EntFindName(game->mWorldNode, name))
                EntSend(e, EntMsg::SetVisible, 0, EntArgFromInt(0));
    }

    // The eye of the mower's view, and the mower-local point it sits at.
    static Vec3 EyeInMowerFrame(Buggy1* m)
    {
        View view = {};
        m->GetView(&view);
        Mat4 inv, placed, toLocal;
        Mat4InverseRigid(&view.view, &inv);
        placed = m->mRotation;
        placed.m[3][0] = m->mPos.x;
        placed.m[3][1] = m->mPos.y;
        placed.m[3][2] = m->mPos.z;
        Mat4InverseRigid(&placed, &toLocal);
        Vec3 eye = {inv.m[3][0], inv.m[3][1], inv.m[3][2]}, local;
        Mat4TransformPoint(&eye, &toLocal, &local);
        return local;
    }
};

struct ChaseCase
{
    int rigMode;
    const char* name;
    float distance;
};

TEST_F(RaceFramesTest, TheChaseViewsShowThePlayersMowerAndRiderOverTheTerrain)
{
    BuildRace(1);
    const ChaseCase cases[] = {{CAMERA_RIG_NEAR_CHASE, "RaceFrameNearChase", kCameraRigNearDistance},
                               {CAMERA_RIG_FAR_CHASE, "RaceFrameFarChase", kCameraRigFarDistance}};
    for (const ChaseCase& c : cases)
    {
        SetRig(0, c.rigMode);
        Settle();
        Buggy1* m = racerun::MowerOf(game, 0);
        Vec3 d;
        Vec3Sub(m->mRig.mCamera.GetEye(), &m->mPos, &d);
        EXPECT_NEAR(Vec3Length(&d), c.distance, 0.05f) << c.name;
        Frame with = Draw(c.name);
        Buggy1::RiderSwitch() = 0;
        Frame without = Draw(std::string(c.name) + "NoRider");
        Buggy1::RiderSwitch() = 1;
        ASSERT_EQ(with.w, kWidth);
        // Sky above the horizon, either side of the rider, and terrain below it.
        EXPECT_GT(with.ClearShare(0, 0, kWidth / 4, 24), 0.9f) << c.name;
        EXPECT_GT(with.ClearShare(kWidth * 3 / 4, 0, kWidth, 24), 0.9f) << c.name;
        EXPECT_LT(with.ClearShare(0, kHeight / 2, kWidth, kHeight), 0.02f) << c.name;
        // The mower and its rider stand in the middle of the lower half.
        const int x0 = kWidth / 2 - 120, x1 = kWidth / 2 + 120, y0 = kHeight / 2 - 60, y1 = kHeight - 20;
        EXPECT_GT(Differing(with, without, x0, y0, x1, y1), 150) << c.name << ": the rider is drawn there";
        EXPECT_EQ(Differing(with, without, 0, kHeight - 40, kWidth, kHeight), 0)
            << c.name << ": not below it";
    }
}

TEST_F(RaceFramesTest, TheCockpitLooksFromTheRidersHeadWithTheMowerHidden)
{
    BuildRace(1);
    SetRig(0, CAMERA_RIG_NEAR_CHASE);
    Settle();
    Buggy1* m = racerun::MowerOf(game, 0);
    Frame chase = Draw("RaceFrameCockpitBefore");
    EXPECT_EQ(m->mRiderInstance->mVisible, 1) << "the chase view draws the rider";
    m->mDrawModel = 0;
    Frame chaseBare = Draw("RaceFrameCockpitBeforeNoModel");
    m->mDrawModel = 1;
    EXPECT_GT(Differing(chase, chaseBare, 0, 0, kWidth, kHeight), 5000) << "the chase view shows the mower";
    SetRig(0, CAMERA_RIG_COCKPIT);
    Settle(2);
    Vec3 eye = EyeInMowerFrame(m);
    EXPECT_NEAR(eye.x, m->mSpec.mCameraOffset.x, 1e-3);
    EXPECT_NEAR(eye.y, m->mSpec.mCameraOffset.y, 1e-3);
    EXPECT_NEAR(eye.z, m->mSpec.mCameraOffset.z, 1e-3);
    // The eye sits inside the rider's head, which would fill the picture; the rider is not even drawn.
    m->mRiderInstance->mVisible = -1;
    Frame cockpit = Draw("RaceFrameCockpit");
    EXPECT_EQ(m->mRiderInstance->mVisible, -1) << "the own rider is not drawn in the own cockpit";
    m->mDrawModel = 0;
    Frame cockpitBare = Draw("RaceFrameCockpitNoModel");
    m->mDrawModel = 1;
    EXPECT_EQ(Differing(cockpit, cockpitBare, 0, 0, kWidth, kHeight), 0) << "nor is the own mower seen";
    Buggy1::RiderSwitch() = 0;
    Frame bare = Draw("RaceFrameCockpitNoRider");
    ASSERT_EQ(cockpit.w, kWidth);
    EXPECT_LT(cockpit.ClearShare(0, kHeight * 2 / 3, kWidth, kHeight), 0.02f) << "terrain ahead";
    EXPECT_EQ(Differing(cockpit, bare, 0, kHeight / 2 + 60, kWidth, kHeight), 0) << "no own rider in view";
    // The own mower would fill the bottom of the picture: what is there now is terrain, as on the
    // terrain-only frame of the chase view far from the mower.
    EXPECT_GT(Differing(chase, cockpit, kWidth / 2 - 100, kHeight - 120, kWidth / 2 + 100, kHeight), 1000);
}

TEST_F(RaceFramesTest, ASplitFrameFollowsEachPlayersOwnMower)
{
    BuildRace(2);
    ASSERT_EQ(game->mWorld.mNumViewports, 2);
    SetRig(0, CAMERA_RIG_FAR_CHASE);
    SetRig(1, CAMERA_RIG_FAR_CHASE);
    Settle();
    for (int i = 0; i < 2; ++i)
    {
        Buggy1* m = racerun::MowerOf(game, i);
        Vec3 d;
        Vec3Sub(m->mRig.mCamera.GetEye(), &m->mPos, &d);
        EXPECT_NEAR(Vec3Length(&d), kCameraRigFarDistance, 0.05f) << i;
    }
    EXPECT_FLOAT_EQ(game->mWorld.ViewportAspect(0), 240.0f / 640.0f);
    Frame split = Draw("RaceFrameSplit");
    Buggy1::RiderSwitch() = 0;
    Frame bare = Draw("RaceFrameSplitNoRider");
    ASSERT_EQ(split.w, kWidth);
    const int half = kHeight / 2;
    for (int v = 0; v < 2; ++v)
    {
        int top = v * half;
        EXPECT_GT(split.ClearShare(0, top, kWidth, top + 12), 0.9f) << v;
        EXPECT_LT(split.ClearShare(0, top + half * 3 / 4, kWidth, top + half), 0.02f) << v;
        // Each half shows its own rider in the middle of its lower part.
        EXPECT_GT(
            Differing(split, bare, kWidth / 2 - 100, top + half / 2 - 30, kWidth / 2 + 100, top + half - 5),
            40)
            << v;
    }
}

// The track's director in developer mode: at the start it is given racer 0's mower and picks the nearest
// trackside camera that has the mower in front of its home heading; once the player has finished it is
// the player's camera, cuts between the mowers and shows them from beside the course.
TEST_F(RaceFramesTest, TheDirectorFollowsRacerZeroAndFilmsTheFinishFromBesideTheCourse)
{
    game->mDeveloper = 1;
    BuildRace(1);
    Ent* node = EntFindName(game->mWorldNode, kCameraDirectorName);
    TrackCameraDir* director = TrackCameraDir::FromNode(node);
    ASSERT_NE(director, nullptr);
    Buggy1* m = racerun::MowerOf(game, 0);
    EXPECT_EQ(director->mFollowed.Get(), m->mNode);
    TrackCamera* chosen = director->CurrentCamera();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetTarget(), m->mNode);
    EXPECT_TRUE(chosen->Faces(&m->mPos)) << "the mower is in front of the chosen camera";
    int cameras = 0;
    for (Ent* c = node->firstChild; c; c = c->next)
    {
        TrackCamera* other = TrackCamera::FromNode(c);
        if (!other)
            continue;
        ++cameras;
        if (other != chosen && other->Faces(&m->mPos))
            EXPECT_GE(Vec3DistanceSq(&other->mPos, &m->mPos), Vec3DistanceSq(&chosen->mPos, &m->mPos))
                << other->mName << " is nearer";
    }
    EXPECT_EQ(cameras, 4);

    // The player finishes: the director becomes the viewport's camera and follows the mowers.
    game->mNumLaps = 1;
    m->mLaps = 2;
    game->CheckRacerLaps();
    ASSERT_EQ(game->mWorld.mCameras[0], static_cast<Obj3Base*>(director));
    EXPECT_STREQ(director->mFollowClass, "Buggy1");
    Settle(30);
    TrackCamera* filming = director->CurrentCamera();
    ASSERT_NE(filming, nullptr);
    View view = {};
    ASSERT_EQ(director->GetView(&view), 1);
    EXPECT_EQ(view.position.x, filming->mPos.x) << "the view is the trackside camera's";
    Ent* filmed = filming->GetTarget();
    ASSERT_NE(filmed, nullptr);
    Buggy1* target = static_cast<Buggy1*>(static_cast<Obj3Base*>(filmed->object));
    Frame shot = Draw("TrackCameraFinish");
    target->mDrawModel = 0;
    Buggy1::RiderSwitch() = 0;
    Frame bare = Draw("TrackCameraFinishNoMower");
    target->mDrawModel = 1;
    ASSERT_EQ(shot.w, kWidth);
    EXPECT_LT(shot.ClearShare(0, kHeight * 3 / 4, kWidth, kHeight), 0.05f) << "the ground below";
    // The camera looks at the mower half a unit above its position: it is in the middle of the picture.
    EXPECT_GT(Differing(shot, bare, kWidth / 2 - 80, kHeight / 2 - 60, kWidth / 2 + 80, kHeight / 2 + 60), 50)
        << "the followed mower in the middle";
}

// The intro's flights on the first track: the camera's key-frame mode finds the track's key path, and the
// waypoint camera circles the start looking down at the grid.
TEST_F(RaceFramesTest, TheIntroCamerasFlyRoundTheStart)
{
    BuildRace(1);
    Ent* pathNode = EntFindName(game->mWorldNode, "IntroPath");
    ASSERT_NE(CameraTrack::FromNode(pathNode), nullptr);
    KeyPath* path = CameraTrack::FindPath(pathNode);
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->GetEndTime(), 10.0f);
    WaypointCamera* intro = WaypointCamera::FromNode(EntFindName(game->mWorldNode, "IntroCamera"));
    ASSERT_NE(intro, nullptr);
    game->mWorld.SetWindowEntity(0, intro);
    Settle(90);
    ASSERT_NE(intro->Current(), nullptr);
    EXPECT_STREQ(intro->Current()->mName, "IntroWpt0");
    EXPECT_NEAR(intro->mFraction, 0.5f, 0.02f) << "1.5 s into a 3 s segment";
    Frame first = Draw("IntroCameraFrame");
    Settle(120);
    EXPECT_STREQ(intro->Current()->mName, "IntroWpt1");
    Frame later = Draw("IntroCameraFrameLater");
    ASSERT_EQ(first.w, kWidth);
    EXPECT_LT(first.ClearShare(0, kHeight / 2, kWidth, kHeight), 0.05f) << "looking down at the ground";
    EXPECT_GT(Differing(first, later, 0, 0, kWidth, kHeight), 2000) << "the camera has moved";

    // The scripts send it to a waypoint, pause it and let it go on.
    ASSERT_NE(game->mScriptHost, nullptr);
    LuaScript* script = game->mScriptHost->CreateScript();
    ASSERT_NE(script, nullptr);
    const char* send = "local c = Entity.FindName(Game.GetWorldEntity(), 'IntroCamera') "
                       "Game.CameraSetWaypoint(c, 'IntroWpt3') Game.CameraPause(c)";
    EXPECT_EQ(script->ExecuteString(send), 0) << script->GetErrorText();
    EXPECT_STREQ(intro->Current()->mName, "IntroWpt3");
    EXPECT_EQ(intro->mRunning, 0);
    Settle(10);
    EXPECT_EQ(intro->mSegmentTime, 0.0f) << "paused where it was sent";
    EXPECT_EQ(
        script->ExecuteString("Game.CameraResume(Entity.FindName(Game.GetWorldEntity(), 'IntroCamera'))"), 0);
    Settle(10);
    EXPECT_GT(intro->mSegmentTime, 0.1f);
    game->mScriptHost->DeleteScript(script);
}

class DeveloperFramesTest : public RaceFramesTest
{
  protected:
    void BeforeCreate() override { testfiles::WriteGameConfig(mFolder, "developer=1\n"); }
};

// In developer mode the game starts with the top-down camera above the middle of the map and the shadow
// builder in the world, idle: it leaves the frame alone until its bake is started.
TEST_F(DeveloperFramesTest, TheDeveloperCamerasAreMadeWithTheRootEntities)
{
    ASSERT_EQ(game->mDeveloper, 1);
    ASSERT_NE(game->mOrthoCamera, nullptr);
    ASSERT_NE(game->mOrthoCamera->object, nullptr);
    Vec3 at;
    static_cast<Obj3Base*>(game->mOrthoCamera->object)->GetPos(&at);
    EXPECT_EQ(at.x, 512.0f);
    EXPECT_EQ(at.y, 500.0f);
    EXPECT_EQ(at.z, 512.0f);
    EXPECT_EQ(game->mOrthoCamera->parent, game->mRoot);
    Ent* builder = EntFindName(game->mWorldNode, "Shadow Builder");
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->parent, game->mWorldNode);
    BuildRace(1);
    Settle(5);
    Frame frame = Draw("DeveloperRaceFrame");
    ASSERT_EQ(frame.w, kWidth);
    EXPECT_GT(frame.ClearShare(0, 0, kWidth, 24), 0.9f) << "no magenta over the sky while no bake runs";
}
} // namespace
