#include "Buggy1.h"
#include "CullNode2d.h"
#include "GameApplication.h"
#include "MowerData.h"
#include "Particles.h"
#include "Race.h"
#include "RaceRacer.h"
#include "RacingPhysics.h"
#include "ScriptClassTable.h"
#include "Terrain.h"
#include "Terrain2.h"
#include "TrackZone.h"
#include "Trigger.h"
#include "Waypoint.h"
#include "Win32.h"
#include "WorldPhysics.h"

// The one application object exists before the entry point runs.
static GameApplication gGameApplication;

// The classes of the libraries above the game core, as the scripts find them.
static const ScriptClassEntry kGameClasses[] = {
    {"CullNode2d", CullNode2d::Proc}, {"Particles", Particles::Proc}, {"Terrain", Terrain::Proc},
    {"Terrain2", Terrain2::Proc},     {"TrackZone", TrackZone::Proc}, {"Trigger", Trigger::Proc},
    {"Waypoint", Waypoint::Proc},     {"Buggy1", Buggy1::Proc},       {"Race", Race::Proc},
};

int main(int argc, char** argv)
{
    WorldSetPhysics(RacingPhysics());
    GameSetRacing(RacingGameData());
    ScriptClassTableAdd(kGameClasses, (int)(sizeof(kGameClasses) / sizeof(kGameClasses[0])));
    return Win32Main(argc, argv, WinMain);
}
