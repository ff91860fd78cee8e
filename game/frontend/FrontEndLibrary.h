// Hands the game core the front end: the menu manager's entry points, the classes the game registers at
// start-up and the control classes the scripts may register.
#pragma once

// Idempotent.
void GameInstallFrontEnd();
void GameRemoveFrontEnd();
// Registers every control class with the data folder (a class registered already is left as it is).
void FrontEndRegisterControls(const char* dataFolder);
// Registers every screen class with the data folder, as start-up and the start-up script do.
void FrontEndRegisterScreens(const char* dataFolder);
