#include "GameLibraries.h"

#include "Buggy1.h"
#include "CloudDome.h"
#include "CullNode2d.h"
#include "Environment.h"
#include "GrassPatch.h"
#include "HudGearShift.h"
#include "HudLapInfo.h"
#include "HudLapTimes.h"
#include "HudOffTrack.h"
#include "HudRacerList.h"
#include "HudSpeedometer.h"
#include "HudTrackMap.h"
#include "LocalRain.h"
#include "MowerData.h"
#include "Particles.h"
#include "Race.h"
#include "RaceRacer.h"
#include "RacingPhysics.h"
#include "ScriptClassTable.h"
#include "SkyBox.h"
#include "SkyDome.h"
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
    {"HudLapInfo", HudLapInfo::Proc},
    {"HudLapTimes", HudLapTimes::Proc},
    {"HudRacerList", HudRacerList::Proc},
    {"HudOffTrack", HudOffTrack::Proc},
    {"HudSpeedometer", HudSpeedometer::Proc},
    {"HudGearShift", HudGearShift::Proc},
    {"HudTrackMap", HudTrackMap::Proc},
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
