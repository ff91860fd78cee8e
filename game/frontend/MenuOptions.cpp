/*
 * Serves as the hub of the option screens, opened from the main menu or from a paused race. Each
 * opening function records its origin in a flag, which later decides the right-hand picture and
 * where back leads. The kEntries table drives the buttons, their help and their target screens,
 * while the switch below them writes its value to the game at once. The saved focus is kept
 * outside the screen object, so it outlasts a visit to a sub-screen.
 */
#include "MenuOptions.h"

#include "Game.h"
#include "MenuPage.h"
#include "MultiState.h"
#include "OptionParts.h"
#include "Profile.h"
#include "RacePause.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 9;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kSwitchText = 201;
constexpr int kNoText = 19;
constexpr int kYesText = 18;
constexpr float kFirstY = 101.0f;
constexpr float kEntryGap = 4.0f;
constexpr const char* kMainMenu = "MenuMain";

enum OptionsEntry
{
    OPTIONS_GAME = 0,
    OPTIONS_VIDEO = 1,
    OPTIONS_SOUND = 2,
    OPTIONS_VIBRATION = 3,
    OPTIONS_HW_DIALOG = 4,
};

// Counts the rows of kEntries, not the enum's values: OPTIONS_GAME and the switch have no row
// there.
constexpr int OPTIONS_ENTRIES = 3;

struct OptionsEntryLayout
{
    int id;
    const char16_t* text;
    int help;
    const char* menu;
};

// The row order is the order on screen. Ids are matched by search, so they need not equal the row
// index: Video is row 0 with id 1.
const OptionsEntryLayout kEntries[OPTIONS_ENTRIES] = {
    {OPTIONS_VIDEO, u"Video", 198, "MenuVideo"},
    {OPTIONS_SOUND, u"Sound", 199, "MenuSound"},
    {OPTIONS_VIBRATION, u"Vibration", 200, "MenuControls"},
};

int gSavedFocus = -1;

// An id without a screen, such as the switch's 4, gives null, and HandleEvent then opens nothing.
const char* EntryMenu(int id)
{
    if (id == OPTIONS_GAME)
        return "MenuGame";
    for (const OptionsEntryLayout& e : kEntries)
        if (e.id == id)
            return e.menu;
    return nullptr;
}

// The pause test comes first, so going back to a race never passes through the save screen. From
// the main menu, that screen comes in between only when saving is enabled and the profile has
// unsaved changes.
void Leave()
{
    Game* game = Game::Instance();
    Profile* profile = OptionProfile();
    if (RaceOptionsFromPause())
        GoToMenu(kInGameMenu);
    else if (game && game->IsSavingEnabled() && profile && profile->IsDirty())
        GoToSaveProfile(kMainMenu);
    else
        GoToMenu(kMainMenu);
}
} // namespace

void MenuOptionsOpenedFromMain()
{
    RaceSetOptionsFromPause(0);
    gSavedFocus = -1;
}

void MenuOptionsOpenFromPause()
{
    // The flag must be set before GoToMenu, because OnCreate reads it through
    // MenuOptionsRightImage. Resetting the focus to -1 drops the entry remembered from an earlier
    // visit.
    RaceSetOptionsFromPause(1);
    gSavedFocus = -1;
    GoToMenu(MenuOptions::kClassName);
}

const char* MenuOptionsRightImage()
{
    return RaceOptionsFromPause() ? nullptr : kMenuRightImage;
}

int MenuOptions::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, MenuOptionsRightImage(), kMenuOverlayImage,
                  UiText[kBackText], nullptr, UiText[kSelectText], node);
    float s = MenuLineAdvance(MenuFont22()) + kEntryGap;
    float y = kFirstY + s;
    // One slot more than the table has rows, so the switch can join the buttons in a single focus
    // column.
    Ctl3Base* column[OPTIONS_ENTRIES + 1] = {};
    for (int i = 0; i < OPTIONS_ENTRIES; ++i, y += s)
    {
        TextButton* entry = MakeButton(node, kEntries[i].id, kEntries[i].text, MenuArcX(y), y, MenuFont22(),
                                       TEXT_ALIGN_RIGHT);
        if (entry)
            entry->mHelpText = UiText[kEntries[i].help];
        column[i] = entry;
    }
    // With a step of s, the buttons stand at 101 + s, 101 + 2s and 101 + 3s, and the loop leaves y
    // at 101 + 4s. The switch therefore lands at 101 + 6s, two empty rows below the last button.
    y += 2 * s;
    Game* game = Game::Instance();
    column[OPTIONS_ENTRIES] =
        MakeOptionSwitch(node, OPTIONS_HW_DIALOG, UiText[kSwitchText], UiText[kNoText], UiText[kYesText],
                         MenuArcX(y) + kOptionSliderIndent, y, MenuFont14(), game ? game->runHwConfig : 0);
    LinkColumn(column, OPTIONS_ENTRIES + 1);
    SetInitialFocus(column[0]);
    SetName("OPTIONS");
    return 0;
}

int MenuOptions::Update(float dt, int timeMs)
{
    // While blocked, the base update is skipped as well, so nothing on this screen advances.
    if (MenuUpdateBlocked(kClassName))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

int MenuOptions::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        Leave();
        return 0;
    }
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED)
    {
        if (e->a == OPTIONS_HW_DIALOG)
        {
            MultiState* choice = static_cast<MultiState*>(FindControl(OPTIONS_HW_DIALOG));
            Game* game = Game::Instance();
            // The value is taken from the control, not from the event, and applies without the
            // player leaving the screen.
            if (choice && game)
                game->runHwConfig = choice->Current();
        }
        else if (const char* menu = EntryMenu((int)e->a))
        {
            // The focus is stored before GoToMenu, while the chosen entry still holds it.
            SaveFocus();
            GoToMenu(menu);
            return 0;
        }
    }
    // Events that opened no screen end up here, a change of the switch among them, so the help
    // text keeps up with the focus.
    HelpFollowsFocus(this, e);
    return 1;
}

void MenuOptions::SetSavedFocus(int id)
{
    gSavedFocus = id;
}

int MenuOptions::GetSavedFocus()
{
    return gSavedFocus;
}
