/*
 * Asks before a race is quit or restarted, and carries out the answer. The pause code's confirm
 * kind is the shared state: OnCreate reads it to pick the question, and Confirm reads it again to
 * pick the action, so it must not change while the screen is open. Both actions unload the world
 * and clear mRaceOver before they finish by restoring the volumes. No changes nothing and returns
 * to the pause menu.
 */
#include "MenuConfirm2.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "RacePause.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr const char* kLoadingWorldMenu = "MenuLoadingWorld";
constexpr int kQuitText = 137;
constexpr int kRestartText = 136;
constexpr int kErrorText = 53;
constexpr int kNoText = 47;
constexpr int kYesText = 48;
constexpr float kFrameWidth = 340.0f;
constexpr float kFrameHeight = 187.0f;
constexpr float kQuestionWidth = 310.0f;
constexpr float kButtonY = 240.0f;

const char16_t* Question(int kind)
{
    switch (kind)
    {
    case RACE_CONFIRM_QUIT:
        return UiText[kQuitText];
    case RACE_CONFIRM_RESTART:
        return UiText[kRestartText];
    }
    // A kind that is neither quit nor restart gets the error text; Confirm does nothing for it.
    return UiText[kErrorText];
}

// Goes through the loading screen, which is opened only after the old world has been unloaded.
void Restart(Game* game)
{
    game->UnloadWorld();
    game->mRaceOver = 0;
    GoToMenu(kLoadingWorldMenu);
    RaceRestoreVolumes();
}

void Quit(Game* game)
{
    game->UnloadWorld();
    PlayMenuMusic(kMenuMusic);
    game->mRaceOver = 0;
    // The game mode and the saving state decide which menu the player lands on, so both are read
    // from the Game here.
    ReturnToModeMenu(game->mGameMode, false, game->IsSavingEnabled());
    RaceRestoreVolumes();
}

void Confirm()
{
    Game* game = Game::Instance();
    if (!game)
        return;
    int kind = RaceGetConfirmKind();
    if (kind == RACE_CONFIRM_RESTART)
        Restart(game);
    else if (kind == RACE_CONFIRM_QUIT)
        Quit(game);
}
} // namespace

int MenuConfirm2::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    MakePauseFrame(node, kFrameWidth, kFrameHeight);
    MakePauseTitle(node);
    TextFont* font = MenuFont14();
    if (StaticTextBox* box = MakeTextBox(node, Question(RaceGetConfirmKind()), kPauseFrameX, kPauseFrameY,
                                         kQuestionWidth, font))
    {
        box->horizAlign = TEXT_ALIGN_CENTRE;
        box->vertAlign = TEXT_ALIGN_CENTRE;
        box->mBackdropMode = TEXTBOX_BACKDROP_NONE;
    }
    // Yes sits one line advance further along y than No, so the spacing follows the font.
    float h = MenuLineAdvance(font);
    TextButton* no =
        MakeButton(node, CONFIRM2_NO, UiText[kNoText], kPauseFrameX, kButtonY, font, TEXT_ALIGN_CENTRE);
    TextButton* yes =
        MakeButton(node, CONFIRM2_YES, UiText[kYesText], kPauseFrameX, kButtonY + h, font, TEXT_ALIGN_CENTRE);
    LinkPair(no, yes);
    SetFocusedControl(no);
    SetName("Confirm2");
    return 0;
}

int MenuConfirm2::Update(float dt, int timeMs)
{
    // A blocked screen skips the base update altogether for this frame.
    if (MenuUpdateBlocked(kClassName))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

int MenuConfirm2::HandleEvent(SlInputEvent* e)
{
    // Other events, back among them, are passed on with 1; only an activated button gets an answer
    // here.
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED)
        return 1;
    if (e->a == CONFIRM2_YES)
    {
        Confirm();
        return 0;
    }
    if (e->a == CONFIRM2_NO)
    {
        // Whatever the kind, No leads back to the pause menu, so the player is never kept here.
        GoToMenu(kInGameMenu);
        return 0;
    }
    return 1;
}
