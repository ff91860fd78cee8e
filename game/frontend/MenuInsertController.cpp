/*
 * Looks again on every update for a pad that is in use but not connected. While there is one, the
 * message names it; when there is none, the world is released and the next screen opens. The
 * search starts from pad 0 each time, so with two pads missing the lower one is asked for first.
 */
#include "MenuInsertController.h"

#include "MenuFocus.h"
#include "RacePause.h"
#include "ScreenParts.h"
#include "SlController.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "WorldManager.h"

#include "Game.h"

namespace
{
constexpr int kMessageText = 161;
constexpr float kFrameWidth = 320.0f;
constexpr float kFrameHeight = 240.0f;
constexpr float kBoxWidth = 280.0f;
constexpr float kBoxHeight = 240.0f;

// Leaving undoes the pause the screen made, whatever screen comes next.
void UnpauseWorld()
{
    Game* game = Game::Instance();
    if (!game)
        return;
    for (int i = 0; i < kWorldMaxPlayers; ++i)
        game->mWorld.AttachPlayer(i);
    game->mWorld.UndimViews();
    game->mWorld.Unpause();
}
} // namespace

int MenuInsertController::MissingPad()
{
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        if (SlControllerIsInUse(pad) && !SlControllerIsConnected(pad))
            return pad;
    return -1;
}

int MenuInsertController::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    MakePauseFrame(node, kFrameWidth, kFrameHeight);
    // The box starts empty; the first update that finds a missing pad writes the text.
    mMessage[0] = u'\0';
    mBox = MakeTextBox(node, mMessage, kPauseFrameX, kPauseFrameY, kBoxWidth, MenuFont14());
    if (mBox)
    {
        mBox->height = kBoxHeight;
        mBox->horizAlign = TEXT_ALIGN_CENTRE;
        mBox->vertAlign = TEXT_ALIGN_CENTRE;
        mBox->mBackdropMode = TEXTBOX_BACKDROP_NONE;
    }
    SetFocusedControl(nullptr);
    SetName("InsertController");
    RacePauseWorld();
    return 0;
}

int MenuInsertController::Update(float dt, int timeMs)
{
    int pad = MissingPad();
    if (pad < 0)
    {
        // The world is released before the change of screen, so the next screen does not start in
        // the pause made by OnCreate.
        UnpauseWorld();
        // A screen opened without a next name goes back to the race rather than leaving no screen.
        GoToMenu(mNextMenu[0] ? mNextMenu : kGameRunningMenu);
        return 0;
    }
    // Pads count from 0 but the message receives a number from 1, so pad 0 is passed as 1.
    Utf16Format(mMessage, kInsertControllerMessageSize, UiText[kMessageText], pad + 1);
    if (mBox)
    {
        mBox->SetBoxText(mMessage);
        mBox->Flip();
    }
    return Menu3Base::Update(dt, timeMs);
}

void MenuInsertController::Resume()
{
    RaceResumeWorld();
}
