/*
 * Holds no control and only waits for the pause key or a start event, either of which switches to
 * the pause menu. The base update is skipped while MenuUpdateBlocked reports true for that menu.
 */
#include "MenuGameRunning.h"

#include "MenuFocus.h"
#include "MenuPage.h"
#include "RacePause.h"
#include "ScreenParts.h"
#include "SlInput.h"

int MenuGameRunning::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    SetFocusedControl(nullptr);
    SetName("GameRunning");
    return 0;
}

int MenuGameRunning::Update(float dt, int timeMs)
{
    if (MenuUpdateBlocked(kInGameMenu))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

int MenuGameRunning::HandleEvent(SlInputEvent* e)
{
    int escape = e->type == SL_KEYDOWN && e->a == kGameRunningPauseKey;
    if (!escape && e->type != SL_MENUSTART)
        return 1;
    GoToMenu(kInGameMenu);
    return 0;
}
