// The title screen: the title picture and "Press any key..."; a key leads to the profiles, 30 seconds
// without one to the attract video.
#pragma once

#include "Menu3Base.h"

class StaticGraphic;
class TextButton;

constexpr float kSplashIdleSeconds = 30.0f;

class MenuSplashStart : public MenuClassOf<MenuSplashStart>
{
  public:
    static constexpr char kClassName[] = "MenuSplashStart";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* e) override;

    StaticGraphic* mBackground = nullptr;
    TextButton* mPrompt = nullptr;
    float mTimeLeft = kSplashIdleSeconds;
};
