/*
 * Builds the season menu from a small layout table and routes its three entries to their screens.
 * OnCreate walks kLayout to place the buttons, format their help texts with the profile's name and
 * link them in a ring; OnInput then switches on the control id. The profile pointer is taken once
 * in OnCreate and used again when Next Race is pressed.
 */
#include "MenuCircuit.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kMainMenu = "MenuMain";
constexpr const char* kStatsMenu = "MenuStats";
constexpr const char* kTrophyMenu = "MenuTrophy";
constexpr const char* kSeasonOverMenu = "MenuSeasonOver";
constexpr const char* kNextRaceMenu = "MenuNextRace";
constexpr int kTitleText = 74;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr float kFirstY = 165.0f;
constexpr float kStatsHeight = 0.16f;

// Row order and id differ: the next race is row 0 but has id 2. The arrays in OnCreate go by row,
// while OnInput goes by id.
struct CircuitLayout
{
    int id;
    int text;
    int help;
    // Below the first entry, in line advances of the 22-point font.
    float steps;
};

// In ring order, top to bottom.
const CircuitLayout kLayout[CIRCUIT_ENTRIES] = {
    {CIRCUIT_NEXT_RACE, 78, 75, 0.0f},
    {CIRCUIT_TROPHY_DEN, 79, 76, 1.5f},
    {CIRCUIT_STATS, 80, 77, 2.5f},
};
} // namespace

int MenuCircuit::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, UiText[kSelectText], node);
    float h = MenuLineAdvance(MenuFont22());
    TextButton* entries[CIRCUIT_ENTRIES] = {};
    for (int i = 0; i < CIRCUIT_ENTRIES; ++i)
    {
        const CircuitLayout& e = kLayout[i];
        // Formatted into a member buffer that outlasts this function, because the button is handed
        // that buffer below. Without a profile the name is left empty.
        Utf16Format(mHelp[i], kCircuitHelpSize, UiText[e.help], mProfile ? mProfile->mName : u"");
        // With a line advance of 20 the rows land at 165, 195 and 215, so the first entry stands
        // half a line further apart than the others.
        float y = kFirstY + e.steps * h;
        entries[i] = MakeButton(node, e.id, UiText[e.text], MenuArcX(y), y, MenuFont22(), TEXT_ALIGN_RIGHT);
        if (entries[i])
            entries[i]->mHelpText = mHelp[i];
    }
    if (entries[CIRCUIT_ENTRIES - 1])
        entries[CIRCUIT_ENTRIES - 1]->height = kStatsHeight;
    for (int i = 0; i < CIRCUIT_ENTRIES; ++i)
        if (entries[i])
            entries[i]->SetLinks(entries[(i + CIRCUIT_ENTRIES - 1) % CIRCUIT_ENTRIES],
                                 entries[(i + 1) % CIRCUIT_ENTRIES], nullptr, nullptr);
    SetFocusedControl(entries[0]);
    SetName("CIRCUIT");
    return 0;
}

int MenuCircuit::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kMainMenu);
        return 0;
    }
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED)
    {
        switch (e->a)
        {
        case CIRCUIT_STATS:
            GoToMenu(kStatsMenu);
            return 0;
        case CIRCUIT_TROPHY_DEN:
            GoToMenu(kTrophyMenu);
            return 0;
        case CIRCUIT_NEXT_RACE:
            // A finished season has no race to show, so the profile's marker sends the player to
            // the season-over screen. With no profile the next-race screen is used.
            GoToMenu(mProfile && mProfile->mNextRace == kProfileSeasonOver ? kSeasonOverMenu : kNextRaceMenu);
            return 0;
        }
    }
    // Reached by events that opened no screen, so the help text can keep up with the focus.
    HelpFollowsFocus(this, e);
    return 1;
}
