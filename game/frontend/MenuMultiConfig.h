// "MenuMultiConfig": the split-screen race's players, each opening the mower set-up for that player, and
// "Start Race", which goes on to the track loading.
#pragma once

#include "Menu3Base.h"

class TextButton;

constexpr int kMultiConfigPlayers = 4;
constexpr int kMultiConfigStartId = 4;

class MenuMultiConfig : public MenuClassOf<MenuMultiConfig>
{
  public:
    static constexpr char kClassName[] = "MenuMultiConfig";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int HandleEvent(SlInputEvent* e) override;

    // The players shown: the game's local players, kept within the two to four a split screen has.
    static int ShownPlayers();

    TextButton* mPlayers[kMultiConfigPlayers] = {};
    TextButton* mStart = nullptr;

  private:
    void RefreshLayout();
    void OpenPlayerSetup(int player);
};
