/*
 * Shows a button for each local player and one to start the race, and sends each to its next
 * screen. The layout is redone on every update, so the visible buttons and the focus links follow
 * the game's player count. Button ids double as player indexes: 0 to 3 open that player's set-up,
 * and 4 starts the race.
 */
#include "MenuMultiConfig.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuTractorSetup.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

#include <algorithm>

namespace
{
constexpr int kTitleText = 181;
constexpr int kHelpText = 182;
constexpr int kFirstPlayerText = 183;
constexpr int kStartText = 112;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr float kFirstY = 125.0f;
// "Start Race" stands one empty line below the fourth player.
constexpr int kStartRow = 5;
constexpr int kMinPlayers = 2;
constexpr const char* kLoadingMenu = "MenuLoadingWorld";

TextButton* MakeEntry(Ent* node, int id, int text, int row)
{
    // Row 0 stands at 125 and each further row is one line lower; the x position is taken from y
    // so that the entries follow the arc.
    float y = kFirstY + row * MenuLineAdvance(MenuFont22());
    return MakeButton(node, id, UiText[text], MenuArcX(y), y, MenuFont22(), TEXT_ALIGN_RIGHT);
}
} // namespace

int MenuMultiConfig::ShownPlayers()
{
    Game* game = Game::Instance();
    // Without a game the count is 2. A game with 1 local player also shows 2, and one with 6 would
    // show 4.
    return std::clamp(game ? (int)game->mNumCurLocalPlayers : kMinPlayers, kMinPlayers, kMultiConfigPlayers);
}

int MenuMultiConfig::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, UiText[kSelectText], node);
    SetHelpText(UiText[kHelpText]);
    // Id, text and row advance together: i = 2 makes the third player's button with id 2 and text
    // 185.
    for (int i = 0; i < kMultiConfigPlayers; ++i)
        mPlayers[i] = MakeEntry(node, i, kFirstPlayerText + i, i);
    mStart = MakeEntry(node, kMultiConfigStartId, kStartText, kStartRow);
    RefreshLayout();
    // The start button takes the focus because it is shown for every player count, while a
    // player's button may be hidden.
    SetFocusedControl(mStart);
    SetName("MULTIPLAYER");
    return 0;
}

int MenuMultiConfig::Update(float dt, int timeMs)
{
    RefreshLayout();
    return Menu3Base::Update(dt, timeMs);
}

// The shown players and "Start Race" in one ring, up and down.
void MenuMultiConfig::RefreshLayout()
{
    int players = ShownPlayers();
    // Sized for all players plus the start button. Buttons that are missing or hidden are left
    // out, so the ring has no gaps and the focus cannot land on a hidden entry.
    TextButton* ring[kMultiConfigPlayers + 1] = {};
    int count = 0;
    for (int i = 0; i < kMultiConfigPlayers; ++i)
    {
        if (!mPlayers[i])
            continue;
        mPlayers[i]->mVisible = i < players;
        if (i < players)
            ring[count++] = mPlayers[i];
    }
    if (mStart)
        ring[count++] = mStart;
    // Adding count before the modulo keeps the index from going negative. With two players and the
    // start button, count is 3: entry 0 goes up to (0 + 3 - 1) % 3 = 2, the start button, whose
    // down link is 3 % 3 = 0.
    for (int i = 0; i < count; ++i)
        ring[i]->SetLinks(ring[(i + count - 1) % count], ring[(i + 1) % count], nullptr, nullptr);
}

// The set-up keeps the names it leaves by across the visits of its own sub-screens.
void MenuMultiConfig::OpenPlayerSetup(int player)
{
    MenuOpenTractorSetup(player, kClassName, kLoadingMenu);
}

int MenuMultiConfig::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu("MenuRaceOptions");
        return 0;
    }
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED)
        return 1;
    if (e->a == kMultiConfigStartId)
    {
        GoToMenu(kLoadingMenu);
        return 0;
    }
    // The count is read again here, so the id of a player who is not shown opens nothing. The
    // start id has to stay above the player ids.
    if (e->a >= 0 && e->a < ShownPlayers())
    {
        OpenPlayerSetup((int)e->a);
        return 0;
    }
    return 1;
}
