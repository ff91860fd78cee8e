#include "GameApplication.h"
#include "RacingPhysics.h"
#include "Win32.h"
#include "WorldPhysics.h"

// The one application object exists before the entry point runs.
static GameApplication gGameApplication;

int main(int argc, char** argv)
{
    WorldSetPhysics(RacingPhysics());
    return Win32Main(argc, argv, WinMain);
}
