#include "Editor.h"
#include "FrontEndLibrary.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "Win32.h"

// The one application object exists before the entry point runs.
static GameApplication gGameApplication;

int main(int argc, char** argv)
{
    GameInstallLibraries();
    GameInstallFrontEnd();
    GameInstallEditor();
    return Win32Main(argc, argv, WinMain);
}
