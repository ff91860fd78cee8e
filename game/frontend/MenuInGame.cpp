/*
 * Stops and silences the race as soon as the screen is created, then offers four buttons linked in
 * a ring. Resume and a start event both go through ResumeRace, the one place here that undoes the
 * pause. Quit, restart and options open a further screen without calling it.
 */
#include "MenuInGame.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "RacePause.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr const char* kConfirmMenu = "MenuConfirm2";
constexpr int kRestartText = 160;
constexpr float kFrameWidth = 184.0f;
constexpr float kFrameHeight = 187.0f;
constexpr int kEntries = 4;

void Confirm(int kind)
{
    // The kind is stored first so that the confirm screen finds it already set when it opens.
    RaceSetConfirmKind(kind);
    GoToMenu(kConfirmMenu);
}

} // namespace

int MenuInGame::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    MakePauseFrame(node, kFrameWidth, kFrameHeight);
    MakePauseTitle(node);
    TextFont* font = MenuFont14();
    float h = MenuLineAdvance(font);
    struct Entry
    {
        int id;
        const char16_t* text;
    };
    const Entry entries[kEntries] = {{INGAME_RESUME, u"Resume"},
                                     {INGAME_QUIT, u"Quit Race"},
                                     {INGAME_RESTART, UiText[kRestartText]},
                                     {INGAME_OPTIONS, u"Options"}};
    TextButton* buttons[kEntries] = {};
    // The first button sits two lines below the title and the fourth five lines below.
    for (int i = 0; i < kEntries; ++i)
        buttons[i] = MakeButton(node, entries[i].id, entries[i].text, kPauseFrameX,
                                kPauseTitleY + (float)(i + 2) * h, font, TEXT_ALIGN_CENTRE);
    // A second loop is needed because a button links to ones made after it: the first one's upper
    // neighbour is (0 + 4 - 1) % 4 = 3, the last.
    for (int i = 0; i < kEntries; ++i)
        if (buttons[i])
            buttons[i]->SetLinks(buttons[(i + kEntries - 1) % kEntries], buttons[(i + 1) % kEntries], nullptr,
                                 nullptr);
    SetFocusedControl(buttons[0]);
    SetName("In Game Menu");
    RacePauseWorld();
    RaceSilence();
    return 0;
}

int MenuInGame::Update(float dt, int timeMs)
{
    if (MenuUpdateBlocked(kClassName))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

void MenuInGame::ResumeRace()
{
    RaceResumeWorld();
    RaceRestoreVolumes();
}

int MenuInGame::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUSTART)
    {
        ResumeRace();
        return 0;
    }
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED)
        return 1;
    // The cases go by id and not by position: "Resume" is the first button but has id 2.
    switch (e->a)
    {
    case INGAME_RESUME:
        ResumeRace();
        return 0;
    case INGAME_OPTIONS:
        MenuOptionsOpenFromPause();
        return 0;
    case INGAME_QUIT:
        Confirm(RACE_CONFIRM_QUIT);
        return 0;
    case INGAME_RESTART:
        Confirm(RACE_CONFIRM_RESTART);
        return 0;
    case INGAME_EXIT:
        if (Game* game = Game::Instance())
            game->RequestQuit();
        return 0;
    }
    return 1;
}
