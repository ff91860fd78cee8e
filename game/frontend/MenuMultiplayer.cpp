/*
 * Lets the player choose how many take part, limited by the controllers present. The screen
 * recounts them on each update while it is enabled, but rebuilds visibility, links and focus only
 * when the count differs from mLastCount. Choosing an entry writes the player count and the mode
 * to the game, goes to the track choice and binds the pad slot picked by KeyboardSlot.
 */
#include "MenuMultiplayer.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlController.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 174;
constexpr int kPromptText = 175;
constexpr int kHelpText = 176;
constexpr int kFirstChoiceText = 178;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr float kFirstChoiceY = 125.0f;
constexpr float kPromptX = 70.0f;
constexpr float kPromptY = 125.0f;

// The first shown entries form a ring. All links are cleared beforehand, so a choice hidden by a
// falling count keeps no old neighbours, and a lone choice is not linked to itself.
void LinkChoices(TextButton* const choices[], int shown)
{
    for (int i = 0; i < kMultiplayerChoices; ++i)
        if (choices[i])
            choices[i]->SetLinks(nullptr, nullptr, nullptr, nullptr);
    if (shown < 2)
        return;
    // With three shown, choice 0 goes up to (0 + 3 - 1) % 3 = 2 and choice 2 goes down to 3 % 3 =
    // 0.
    for (int i = 0; i < shown; ++i)
        if (choices[i])
            choices[i]->SetLinks(choices[(i + shown - 1) % shown], choices[(i + 1) % shown], nullptr,
                                 nullptr);
}
} // namespace

int MenuMultiplayer::CountPlayers()
{
    int pads = 0;
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        pads += SlControllerIsConnected(pad);
    // Two pads make three players with the keyboard. Once every pad slot is filled, the keyboard
    // adds nobody.
    return pads < SL_PAD_COUNT ? pads + 1 : pads;
}

// Binding the keyboard to the last player's slot whatever holds pads would make it share a pad with one
// player while another slot has no controller at all.
int MenuMultiplayer::KeyboardSlot(int players)
{
    // With pads in slots 0 and 2 and three players, the keyboard gets slot 1. With slots 0 to 2
    // all filled, it falls through to the last player's slot, 2.
    for (int pad = 0; pad < players && pad < SL_PAD_COUNT; ++pad)
        if (!SlControllerIsConnected(pad))
            return pad;
    return players - 1;
}

int MenuMultiplayer::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, UiText[kSelectText], node);
    SetHelpText(UiText[kHelpText]);
    float h = MenuLineAdvance(MenuFont22());
    for (int i = 0; i < kMultiplayerChoices; ++i)
    {
        float y = kFirstChoiceY + i * h;
        mChoices[i] =
            MakeButton(node, i, UiText[kFirstChoiceText + i], MenuArcX(y), y, MenuFont22(), TEXT_ALIGN_RIGHT);
    }
    mPrompt = MakeText(node, UiText[kPromptText], kPromptX, kPromptY, MenuFont14(), TEXT_ALIGN_LEFT);
    // No real count is -1, so the refresh that follows is certain to set up the choices, even when
    // no pad is connected.
    mLastCount = -1;
    RefreshPlayerCount();
    SetName("MULTIPLAYER");
    // Slot 0 is bound while the number of players is still open; HandleEvent binds the final one.
    if (Game* game = Game::Instance())
        game->mPad.BindPad(0);
    return 0;
}

int MenuMultiplayer::Update(float dt, int timeMs)
{
    // A screen fading out must not take the focus from the one that follows it.
    if (mEnabled)
        RefreshPlayerCount();
    return Menu3Base::Update(dt, timeMs);
}

void MenuMultiplayer::RefreshPlayerCount()
{
    int players = CountPlayers();
    if (players == mLastCount)
        return;
    mLastCount = players;
    ShowChoices(players);
}

// Every control's visibility is set on each change: a count that falls must hide what a higher one showed.
void MenuMultiplayer::ShowChoices(int players)
{
    // The choices start at two players, so three players show two of them. A single player gets
    // none and sees the prompt instead.
    int shown = players >= kMultiplayerMinPlayers ? players - 1 : 0;
    if (mPrompt)
        mPrompt->mVisible = shown == 0;
    for (int i = 0; i < kMultiplayerChoices; ++i)
        if (mChoices[i])
            mChoices[i]->mVisible = i < shown;
    LinkChoices(mChoices, shown);
    // Each change of the count moves the focus to the largest number of players on offer, or takes
    // it away when only the prompt is left.
    SetFocusedControl(shown > 0 ? mChoices[shown - 1] : nullptr);
    EnableFocusHighlight(shown > 0);
}

int MenuMultiplayer::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu("MenuMain");
        return 0;
    }
    // The range tests must come before mChoices is indexed with the event's id. A choice that is
    // hidden at this moment is refused as well.
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED || e->a < 0 || e->a >= kMultiplayerChoices ||
        !mChoices[e->a] || !mChoices[e->a]->mVisible)
        return 1;
    int players = (int)e->a + kMultiplayerMinPlayers;
    Game* game = Game::Instance();
    if (game)
    {
        game->mNumCurLocalPlayers = players;
        game->mWorld.mNumPlayers = players;
        game->mGameMode = GM_MULTI;
    }
    GoToMenu("MenuQuickTrack");
    if (game)
        game->mPad.BindPad(KeyboardSlot(players));
    return 0;
}
