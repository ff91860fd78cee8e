#include "GameLibraries.h"

#include "ArticuModel.h"
#include "BannerModel.h"
#include "Buggy1.h"
#include "Bullet.h"
#include "Chicken.h"
#include "CloudDome.h"
#include "Creator.h"
#include "CullNode2d.h"
#include "Environment.h"
#include "Flare.h"
#include "FlashEffect.h"
#include "FlySwarm.h"
#include "ForceEmitter.h"
#include "GrassPatch.h"
#include "Light.h"
#include "LightBeam.h"
#include "LocalRain.h"
#include "MowerData.h"
#include "ParticleSpray.h"
#include "Particles.h"
#include "PhyTest.h"
#include "Race.h"
#include "RaceRacer.h"
#include "RacingPhysics.h"
#include "RadialEfx.h"
#include "ScriptClassTable.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "StaticObject.h"
#include "Sun.h"
#include "Terrain.h"
#include "Terrain2.h"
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
    {"ArticuModel", ArticuModel::Proc},
    {"PhyTest", PhyTest::Proc},
    {"Creator", Creator::Proc},
    {"Chicken", Chicken::Proc},
};

int gClassesAdded = 0;
} // namespace

void GameInstallLibraries()
{
    WorldSetPhysics(RacingPhysics());
    GameSetRacing(RacingGameData());
    if (gClassesAdded)
        return;
    if (ScriptClassTableAdd(kGameClasses, (int)(sizeof(kGameClasses) / sizeof(kGameClasses[0]))) == 0)
        gClassesAdded = 1;
}

void GameRemoveLibraries()
{
    WorldSetPhysics(nullptr);
    GameSetRacing(nullptr);
    ScriptClassTableClear();
    gClassesAdded = 0;
}
