// "MenuMultiplayer": how many play on the split screen. It offers a choice for each controller, the connected
// pads plus the keyboard while a pad slot is free, and follows pads plugged in or out while it is open.
#pragma once

#include "Menu3Base.h"

class StaticText;
class TextButton;

// "Two Players" to "Four Players".
constexpr int kMultiplayerChoices = 3;
constexpr int kMultiplayerMinPlayers = 2;

class MenuMultiplayer : public MenuClassOf<MenuMultiplayer>
{
  public:
    static constexpr char kClassName[] = "MenuMultiplayer";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int HandleEvent(SlInputEvent* e) override;

    // The players the controllers make: the connected pads, and the keyboard while fewer than four are.
    static int CountPlayers();
    // The pad slot the keyboard plays in a race of that many players: the lowest of their slots that no pad
    // fills, or the last player's slot when pads fill them all.
    static int KeyboardSlot(int players);

    TextButton* mChoices[kMultiplayerChoices] = {};
    StaticText* mPrompt = nullptr;
    int mLastCount = -1;

  private:
    void RefreshPlayerCount();
    void ShowChoices(int players);
};
