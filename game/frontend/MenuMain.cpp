/*
 * Lays out the entries and sends each input event through stages: first the button codes, then
 * back, then an activated entry, and last the help text. An entry's index in kEntries is also its
 * button id and its MainEntry value, so all three must change together. The saved focus lives in a
 * variable of the file and not in the screen, so it outlasts the screen that set it.
 */
#include "MenuMain.h"

#include "ButtonCode.h"
#include "Game.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "Profile.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "TextFont.h"
#include "UiText.h"

namespace
{
constexpr const char* kTitleMenu = "MenuSplashStart";
constexpr int kTitleText = 61;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr float kFirstEntryY = 125.0f;

enum MainEntry
{
    MAIN_CIRCUIT = 0,
    MAIN_FREE = 1,
    MAIN_MULTI = 2,
    MAIN_MOWPEDIA = 3,
    MAIN_OPTIONS = 4,
    MAIN_EXIT = 5,
};

struct EntryLayout
{
    int text;
    int help;
    int large;
    // The step from the entry before, in 22-point (a) and 14-point (b) steps.
    float aSteps;
    float bSteps;
};

const EntryLayout kEntries[kMainMenuEntries] = {
    {68, 62, 1, 0, 0}, {69, 63, 1, 1, 0}, {70, 64, 1, 1, 0},
    {71, 65, 0, 0, 2}, {72, 66, 0, 0, 1}, {73, 67, 0, 0, 1},
};

// -1 means that no entry is saved.
int gSavedFocus = -1;

void LinkRing(TextButton* entries[kMainMenuEntries])
{
    // Up from entry 0 is (0 + 6 - 1) % 6 = 5 and down from entry 5 is 0, which closes the ring.
    for (int i = 0; i < kMainMenuEntries; ++i)
        if (entries[i])
            entries[i]->SetLinks(entries[(i + kMainMenuEntries - 1) % kMainMenuEntries],
                                 entries[(i + 1) % kMainMenuEntries], nullptr, nullptr);
}

void PlayCodeSound(int which)
{
    if (Game* game = Game::Instance())
        game->PlayMenuSound(which, 1.0f);
}

Profile* FirstProfile()
{
    Game* game = Game::Instance();
    return game ? game->mProfiles[0] : nullptr;
}
} // namespace

int MenuMain::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, UiText[kSelectText], node);
    float a = MenuLineAdvance(MenuFont22()) + 3.0f;
    float b = MenuLineAdvance(MenuFont14()) + 2.0f;
    TextButton* entries[kMainMenuEntries] = {};
    float y = kFirstEntryY;
    for (int i = 0; i < kMainMenuEntries; ++i)
    {
        const EntryLayout& e = kEntries[i];
        // The steps add up from entry to entry, so changing one moves all those after it. If a
        // were 25 and b 18, the entries would lie at 125, 150, 175, 211, 229 and 247.
        y += e.aSteps * a + e.bSteps * b;
        entries[i] = MakeButton(node, i, UiText[e.text], MenuArcX(y), y,
                                e.large ? MenuFont22() : MenuFont14(), TEXT_ALIGN_RIGHT);
        if (entries[i])
            entries[i]->mHelpText = UiText[e.help];
    }
    LinkRing(entries);
    SetInitialFocus(entries[0]);
    SetName("Main Mowin Menu");
    PlayMenuMusic(kMenuMusic);
    return 0;
}

int MenuMain::OnInput(SlInputEvent* e)
{
    Game* game = Game::Instance();
    // The poll comes before the event is looked at, and the three results below end the handling.
    // Buttons pressed as part of a code therefore do not also work the menu.
    switch (ButtonCodePoll(FirstProfile()))
    {
    case BUTTON_CODE_APPLIED:
        PlayCodeSound(GAME_SOUND_BEEP_HIGH);
        return 1;
    case BUTTON_CODE_UNKNOWN:
        PlayCodeSound(GAME_SOUND_LOCKED);
        return 1;
    case BUTTON_CODE_COLLECTING:
        return 1;
    }
    if (e->type == SL_MENUBACK)
    {
        Profile* p = FirstProfile();
        // With unsaved changes the way to the title leads through the save screen, which is told
        // where to go next.
        if (p && p->IsDirty())
            GoToSaveProfile(kTitleMenu);
        else
            GoToMenu(kTitleMenu);
        return 0;
    }
    // The range check keeps the switch to real entries; an event with another id goes on to the
    // help text.
    if (e->type == SL_MENUCONTROL && e->b == 0 && e->a >= 0 && e->a < kMainMenuEntries)
    {
        // The focus is saved while this screen still has it, so the menu can come back on the same
        // entry.
        SaveFocus();
        switch (e->a)
        {
        case MAIN_CIRCUIT:
            GoToMenu("MenuCircuit");
            break;
        case MAIN_FREE:
            // The mode is set before the next screen opens, so that screen can already read it.
            if (game)
                game->mGameMode = GM_FREE;
            GoToMenu("MenuQuickTrack");
            break;
        case MAIN_MULTI:
            if (game)
                game->mGameMode = GM_MULTI;
            GoToMenu("MenuMultiplayer");
            break;
        case MAIN_MOWPEDIA:
            GoToMenu("MenuMowPedia");
            break;
        case MAIN_OPTIONS:
            MenuOptionsOpenedFromMain();
            GoToMenu("MenuOptions");
            break;
        case MAIN_EXIT:
            if (game)
                game->RequestQuit();
            break;
        }
        return 0;
    }
    HelpFollowsFocus(this, e);
    return 1;
}

void MenuMain::SetSavedFocus(int id)
{
    gSavedFocus = id;
}

int MenuMain::GetSavedFocus()
{
    return gSavedFocus;
}

void MenuMain::ResetSavedFocus()
{
    gSavedFocus = -1;
}
