/*
 * Counts its updates and does the whole load within a single one, then opens the next screen.
 * Render moves the strip by the game's progress ticks rather than by update time, since no update
 * can run during the load.
 */
#include "MenuLoadingGame.h"

#include "Game.h"
#include "MenuFocus.h"
#include "ScreenParts.h"
#include "StaticGraphic.h"

namespace
{
constexpr const char* kQuickMenu = "MenuQuickTrack";
constexpr const char* kTitleMenu = "MenuSplashStart";
constexpr float kStripY = 400.0f;
} // namespace

int MenuLoadingGame::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mBackground = MakeTitlePicture(node);
    mStrip = MakeLoadingStrip(node, kStripY);
    if (mStrip)
        mStrip->mBumpTime = 0.0f;
    SetFocusedControl(mBackground);
    SetName("LoadingGame");
    mFrames = 0;
    return 0;
}

int MenuLoadingGame::Update(float dt, int timeMs)
{
    // Updates 1 and 2 go to the base class and the third loads; the counter has then passed the
    // value, so the load does not repeat.
    if (++mFrames != kLoadingGameLoadFrame)
        return Menu3Base::Update(dt, timeMs);
    Game* game = Game::Instance();
    if (game)
        game->LoadGameData();
    GoToMenu(game && game->quickStart ? kQuickMenu : kTitleMenu);
    return 0;
}

int MenuLoadingGame::Render()
{
    Menu3Base::Render();
    Game* game = Game::Instance();
    ScrollLoadingStrip(mStrip, game ? game->ProgressTicks() : 0);
    return 1;
}
