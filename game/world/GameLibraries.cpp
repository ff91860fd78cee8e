#include "GameLibraries.h"

#include "Buggy1.h"
#include "Camera.h"
#include "CameraTrack.h"
#include "CameraWaypoint.h"
#include "CloudDome.h"
#include "CullNode2d.h"
#include "Environment.h"
#include "GameCameras.h"
#include "GrassPatch.h"
#include "LocalRain.h"
#include "MowerData.h"
#include "OrthoCamera.h"
#include "Particles.h"
#include "Race.h"
#include "RaceRacer.h"
#include "RacingPhysics.h"
#include "ScriptClassTable.h"
#include "ShadowBuilder.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "SoundEntity.h"
#include "SpringCamera.h"
#include "Sun.h"
#include "Terrain.h"
#include "Terrain2.h"
#include "TrackCamera.h"
#include "TrackZone.h"
#include "Tree.h"
#include "Trigger.h"
#include "Water.h"
#include "Waypoint.h"
#include "WorldPhysics.h"

namespace
{
const ScriptClassEntry kGameClasses[] = {
    {"CullNode2d", CullNode2d::Proc},
    {"Particles", Particles::Proc},
    {"Terrain", Terrain::Proc},
    {"Terrain2", Terrain2::Proc},
    {"TrackZone", TrackZone::Proc},
    {"Trigger", Trigger::Proc},
    {"Waypoint", Waypoint::Proc},
    {"Buggy1", Buggy1::Proc},
    {"Race", Race::Proc},
    {"Water", Water::Proc},
    {"Environment", Environment::Proc},
    {"LocalRain", LocalRain::Proc},
    {"Sound", SoundEntity::Proc},
    {"ISound", IntervalSound::Proc},
    {"TrackCamera", TrackCamera::Proc},
    {"TrackCameraDir", TrackCameraDir::Proc},
    {"SpringCamera", SpringCamera::Proc},
    {"CameraTrack", CameraTrack::Proc},
    {"CameraWaypoint", CameraWaypoint::Proc},
    {"WaypointCamera", WaypointCamera::Proc},
    {"OrthoCamera", OrthoCamera::Proc},
    {"ShadowBuilder", ShadowBuilder::Proc},
};

void RegisterStartupCameras(const char* dataFolder)
{
    OrthoCamera::Register(dataFolder);
    ShadowBuilder::Register(dataFolder);
}

int DirectorSetTarget(Ent* e, Ent* target, const char* followClass)
{
    TrackCameraDir* director = TrackCameraDir::FromNode(e);
    if (!director)
        return -1;
    if (followClass)
        director->SetFollowClass(followClass);
    director->SetTarget(target);
    return 0;
}

int SetWaypoint(Ent* e, const char* waypoint)
{
    WaypointCamera* camera = WaypointCamera::FromNode(e);
    if (!camera)
        return -1;
    camera->SetWaypoint(waypoint);
    return 0;
}

int PauseCamera(Ent* e)
{
    WaypointCamera* camera = WaypointCamera::FromNode(e);
    if (!camera)
        return -1;
    camera->Pause();
    return 0;
}

const GameCameras kCameras = {RegisterStartupCameras, DirectorSetTarget, SetWaypoint, PauseCamera};

int gClassesAdded = 0;
} // namespace

void GameInstallLibraries()
{
    WorldSetPhysics(RacingPhysics());
    GameSetRacing(RacingGameData());
    GameSetCameras(&kCameras);
    Camera::SetKeyPathFinder(CameraTrack::FindPath);
    if (gClassesAdded)
        return;
    if (ScriptClassTableAdd(kGameClasses, (int)(sizeof(kGameClasses) / sizeof(kGameClasses[0]))) == 0)
        gClassesAdded = 1;
}

void GameRemoveLibraries()
{
    WorldSetPhysics(nullptr);
    GameSetRacing(nullptr);
    GameSetCameras(nullptr);
    Camera::SetKeyPathFinder(nullptr);
    ScriptClassTableClear();
    gClassesAdded = 0;
}
