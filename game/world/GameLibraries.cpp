/*
 * Connects the game core to the libraries above it. GameInstallLibraries hands over the physics,
 * the racing data, two tables of function pointers for cameras and scenery, and a path finder,
 * then adds the script classes once. GameRemoveLibraries sets the same hooks to null and clears
 * the class table, after which an install can start afresh. The camera functions take plain entity
 * nodes and find out for themselves whether the node has the right class.
 */
#include "GameLibraries.h"

#include "ArticuModel.h"
#include "BannerModel.h"
#include "Buggy1.h"
#include "Bullet.h"
#include "Camera.h"
#include "CameraTrack.h"
#include "CameraWaypoint.h"
#include "Chicken.h"
#include "CloudDome.h"
#include "Creator.h"
#include "CullNode2d.h"
#include "Environment.h"
#include "Eyeball.h"
#include "Flare.h"
#include "FlashEffect.h"
#include "FlySwarm.h"
#include "ForceEmitter.h"
#include "GameCameras.h"
#include "GameScenery.h"
#include "GrassPatch.h"
#include "HudGearShift.h"
#include "HudLapInfo.h"
#include "HudLapTimes.h"
#include "HudOffTrack.h"
#include "HudRacerList.h"
#include "HudSpeedometer.h"
#include "HudTrackMap.h"
#include "Light.h"
#include "LightBeam.h"
#include "LocalRain.h"
#include "MowerData.h"
#include "Observer2.h"
#include "OrthoCamera.h"
#include "ParticleSpray.h"
#include "Particles.h"
#include "PhyTest.h"
#include "Race.h"
#include "RaceRacer.h"
#include "RacingPhysics.h"
#include "RadialEfx.h"
#include "ScriptClassTable.h"
#include "ShadowBuilder.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "SoundEntity.h"
#include "SpringCamera.h"
#include "StaticObject.h"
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
#include "WptFollower.h"

namespace
{
// Pairs the name a script uses with the class procedure. The name need not match the C++ class:
// "SkyBox1" leads to SkyBox, "CloudDome2" to CloudDome and "ISound" to IntervalSound. Changing a
// key changes what scripts have to write.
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
    {"SkyBox1", SkyBox::Proc},
    {"SkyDome", SkyDome::Proc},
    {"CloudDome2", CloudDome::Proc},
    {"CloudGrid", CloudGrid::Proc},
    {"LensFlare", LensFlare::Proc},
    {"Sun", Sun::Proc},
    {"Tree", Tree::Proc},
    {"GrassMesh", GrassMesh::Proc},
    {"GrassPatch", GrassPatch::Proc},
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
    {"Observer2", Observer2::Proc},
    {"Eyeball", Eyeball::Proc},
    {"ParticleSpray", ParticleSpray::Proc},
    {"Flare", Flare::Proc},
    {"FlashEffect", FlashEffect::Proc},
    {"FlySwarm", FlySwarm::Proc},
    {"LightBeam", LightBeam::Proc},
    {"ForceEmitter", ForceEmitter::Proc},
    {"RadialEfx", RadialEfx::Proc},
    {"Bullet1", Bullet1::Proc},
    {"Light", Light::Proc},
    {"StaticObject", StaticObject::Proc},
    {"BannerModel", BannerModel::Proc},
    {"HudLapInfo", HudLapInfo::Proc},
    {"HudLapTimes", HudLapTimes::Proc},
    {"HudRacerList", HudRacerList::Proc},
    {"HudOffTrack", HudOffTrack::Proc},
    {"HudSpeedometer", HudSpeedometer::Proc},
    {"HudGearShift", HudGearShift::Proc},
    {"HudTrackMap", HudTrackMap::Proc},
    {"ArticuModel", ArticuModel::Proc},
    {"PhyTest", PhyTest::Proc},
    {"Creator", Creator::Proc},
    {"Chicken", Chicken::Proc},
    {"WptFollower", WptFollower::Proc},
};

void RegisterStartupCameras(const char* dataFolder)
{
    OrthoCamera::Register(dataFolder);
    ShadowBuilder::Register(dataFolder);
}

// Returns -1 and changes nothing when the node is not a TrackCameraDir. A null followClass keeps
// the class set earlier, and a given one is set before the target.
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

// Returns 0 once the name is passed on, or -1 when the node is not a WaypointCamera. The 0 does
// not tell whether the waypoint exists.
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

// Filled by position, so the order here has to follow the member order of GameCameras. The core
// receives the address of this table, which therefore needs static storage.
const GameCameras kCameras = {RegisterStartupCameras, DirectorSetTarget, SetWaypoint, PauseCamera};

// Changes the render flag of the CloudDome class, not of one entity, and leaves its other flags as
// they were.
void ShowClouds(int on)
{
    if (on)
        CloudDome::Info().flags |= ENT_CLASS_RENDER;
    else
        CloudDome::Info().flags &= ~ENT_CLASS_RENDER;
}

const GameScenery kScenery = {ShowClouds};

// Set only after the table has accepted the classes; it keeps a second install from adding them
// again.
int gClassesAdded = 0;
} // namespace

void GameInstallLibraries()
{
    // The hooks are set on every call, even when the classes are already in the table.
    WorldSetPhysics(RacingPhysics());
    GameSetRacing(RacingGameData());
    GameSetCameras(&kCameras);
    GameSetScenery(&kScenery);
    Camera::SetKeyPathFinder(CameraTrack::FindPath);
    if (gClassesAdded)
        return;
    // A result of 0 counts as success. Otherwise the flag stays 0 and the next install tries
    // again.
    if (ScriptClassTableAdd(kGameClasses, (int)(sizeof(kGameClasses) / sizeof(kGameClasses[0]))) == 0)
        gClassesAdded = 1;
}

void GameRemoveLibraries()
{
    WorldSetPhysics(nullptr);
    GameSetRacing(nullptr);
    GameSetCameras(nullptr);
    GameSetScenery(nullptr);
    Camera::SetKeyPathFinder(nullptr);
    ScriptClassTableClear();
    // Without this reset the next install would return early and leave the cleared table without
    // the game classes.
    gClassesAdded = 0;
}
