// The game's application: reads the window and device settings and drives the game through the loop.
#pragma once

#include "Application.h"

class Game;

class GameApplication : public Application
{
  public:
    GameApplication();

    int Init() override;
    int Start() override;
    void Shutdown() override;
    void Update() override;
    void Render() override;
    void OnAppActivate() override;
    void OnAppDeactivate() override;
    void Resize(int width, int height) override;

    // Reads the window and device keys of the configuration; with no file or no keys the game runs windowed
    // at 640 x 480.
    void ReadConfigKeys(int (*readInt)(const char* key, int defaultValue));

    // Selects the configuration file for the profile reader and reads the keys from it.
    void ReadConfigFile(const char* path);

    Game* mGame = nullptr;
};
