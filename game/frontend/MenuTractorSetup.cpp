/*
 * Builds the hub where a player picks parts, options and a name, and keeps its way out across
 * visits to other screens. OnCreate lays out fresh entries, while what must outlast one instance
 * sits in file statics: the saved next and back names, the saved focus and the keyboard flag.
 * OnInput sends an activated entry to its sub-screen. Leave goes out by a saved name, through the
 * save screen when the first profile is dirty. The set-up player has to be chosen before the
 * screen is created, since title, links and name all depend on it.
 */
#include "MenuTractorSetup.h"

#include "Game.h"
#include "MenuEngineSetup.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlController.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kOptionsMenu = "MenuTractorOptions";
constexpr const char* kEngineMenu = "MenuEngineSetup";
constexpr const char* kKeyboardMenu = "MenuVKeyboard";
constexpr const char* kMultiConfigMenu = "MenuMultiConfig";
constexpr int kOnePlayerTitle = 93;
// First of a run of titles: the set-up player's index is added, so index 2 reads text 96.
constexpr int kPlayerTitle = 94;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kNameTitleText = 114;
constexpr float kFirstEntryY = 105.0f;
constexpr float kActionSteps = 1.6f;

// Both members are indices into UiText.
struct EntryText
{
    int text;
    int help;
};

// Entries 1 to 9: the six parts, the jersey, the options and the name.
const EntryText kEntryTexts[TRACTOR_SETUP_ENTRIES - 1] = {
    {30, 100}, {31, 101}, {32, 102}, {33, 103}, {34, 104}, {35, 105}, {110, 106}, {111, 107}, {6, 108},
};
constexpr EntryText kStartRace = {112, 98};
constexpr EntryText kDone = {58, 99};

char gSavedNext[kMenuClassNameSize] = {};
char gSavedBack[kMenuClassNameSize] = {};
int gSavedFocus = -1;
// Set when this screen opens the keyboard and cleared by the next creation or input here, so
// keyboard text is taken at most once.
uint8_t gKeyboardReturn = 0;

// A null source gives an empty name. strncpy writes no terminator when the source fills the count,
// so the last byte is set by hand and long names are cut.
void CopyName(char* dst, const char* src)
{
    strncpy(dst, src ? src : "", kMenuClassNameSize - 1);
    dst[kMenuClassNameSize - 1] = '\0';
}

Profile* FirstProfile()
{
    Game* game = Game::Instance();
    return game ? game->mProfiles[0] : nullptr;
}
} // namespace

// The clamp keeps the result usable as an index into mProfiles. Without a Game the answer is 0.
int MenuSetupPlayer()
{
    Game* game = Game::Instance();
    return game ? std::clamp(game->mSetupPlayer, 0, kGameLocalPlayers - 1) : 0;
}

Profile* MenuSetupProfile()
{
    Game* game = Game::Instance();
    return game ? game->mProfiles[MenuSetupPlayer()] : nullptr;
}

int MenuLocalPlayers()
{
    Game* game = Game::Instance();
    return game ? std::clamp(game->mNumCurLocalPlayers, 1, kGameLocalPlayers) : 1;
}

int TractorBragBonus(const SlInputEvent* e)
{
    // An exact match, so one more button held on the pad spoils the combination.
    int held = SlControllerGet(0)->bits == kTractorBonusPadBits;
    int key = e && e->type == SL_KEYDOWN && e->a == kTractorBonusKey;
    Profile* p = FirstProfile();
    if (!p || (!held && !key))
        return 0;
    // Both counters grow by the same amount, which leaves the difference between them unchanged.
    p->mBragsLeft += kTractorBonusBrags;
    p->mBragsTotal += kTractorBonusBrags;
    return 1;
}

// The player is stored before GoToMenu because OnCreate reads it for the title and the ring. The
// saved names are written even when no screen comes back; the screen's own fields need one.
Menu3Base* MenuOpenTractorSetup(int player, const char* back, const char* next)
{
    if (Game* game = Game::Instance())
        game->mSetupPlayer = std::clamp(player, 0, kGameLocalPlayers - 1);
    gSavedFocus = -1;
    Menu3Base* screen = GoToMenu(MenuTractorSetup::kClassName);
    CopyName(gSavedBack, back);
    CopyName(gSavedNext, next);
    if (screen)
    {
        CopyName(screen->mBackMenu, back);
        CopyName(screen->mNextMenu, next);
    }
    return screen;
}

const char* MenuTractorSetup::SavedNextMenu()
{
    return gSavedNext;
}

const char* MenuTractorSetup::SavedBackMenu()
{
    return gSavedBack;
}

int MenuTractorSetup::SavedFocus()
{
    return gSavedFocus;
}

void MenuTractorSetup::ResetSavedFocus()
{
    gSavedFocus = -1;
}

int MenuTractorSetup::KeyboardReturn()
{
    return gKeyboardReturn;
}

// Writes the screen's field and the static copy together. Leaving goes by the static one, so
// changing only the field would not change the exit.
void MenuTractorSetup::SetNextMenu(const char* name)
{
    CopyName(mNextMenu, name);
    CopyName(gSavedNext, name);
}

void MenuTractorSetup::SetBackMenu(const char* name)
{
    CopyName(mBackMenu, name);
    CopyName(gSavedBack, name);
}

void MenuTractorSetup::SetSavedFocus(int id)
{
    gSavedFocus = id;
}

int MenuTractorSetup::GetSavedFocus()
{
    return gSavedFocus;
}

// The keyboard writes its text back on Done and on back alike; Profile::SetName bounds it to the name field.
void MenuTractorSetup::TakeKeyboardName()
{
    // With a single local player the text is ignored. The flag drops either way, so a later
    // creation cannot pick up old text.
    int take = gKeyboardReturn && MenuLocalPlayers() > 1;
    gKeyboardReturn = 0;
    Profile* p = MenuSetupProfile();
    if (take && p)
        p->SetName(VKeyboardGetState()->text);
}

int MenuTractorSetup::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    int several = MenuLocalPlayers() > 1;
    const char16_t* title = several ? UiText[kPlayerTitle + MenuSetupPlayer()] : UiText[kOnePlayerTitle];
    TakeKeyboardName();
    BuildMenuPage(title, kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText], nullptr,
                  UiText[kSelectText], node);
    MakeEntries(node);
    // The action is looked up by id, so this has to follow MakeEntries.
    SetInitialFocus(FindControl(TRACTOR_SETUP_ACTION));
    SetName("TractorSetup");
    return 0;
}

void MenuTractorSetup::MakeEntries(Ent* node)
{
    // With a step of 20 the nine entries stand at y 105 to 265, the loop ends with y at 285, and
    // the action lands at 285 - 20 + 32 = 297.
    float s = MenuLineAdvance(MenuFont14()) + 2.0f;
    TextButton* entries[TRACTOR_SETUP_ENTRIES] = {};
    float y = kFirstEntryY;
    for (int id = 1; id < TRACTOR_SETUP_ENTRIES; ++id, y += s)
    {
        entries[id] = MakeButton(node, id, UiText[kEntryTexts[id - 1].text], MenuArcX(y), y, MenuFont14(),
                                 TEXT_ALIGN_RIGHT);
        if (entries[id])
            entries[id]->mHelpText = UiText[kEntryTexts[id - 1].help];
    }
    // y is one step past the name entry; the action sits 1.6 steps below it.
    float actionY = y - s + kActionSteps * s;
    const EntryText& action = MenuLocalPlayers() > 1 ? kDone : kStartRace;
    entries[TRACTOR_SETUP_ACTION] = MakeButton(node, TRACTOR_SETUP_ACTION, UiText[action.text],
                                               MenuArcX(actionY), actionY, MenuFont22(), TEXT_ALIGN_RIGHT);
    if (entries[TRACTOR_SETUP_ACTION])
        entries[TRACTOR_SETUP_ACTION]->mHelpText = UiText[action.help];
    // The first player's name is the profile's: the ring leaves the name entry out for him.
    int last = MenuSetupPlayer() == 0 ? TRACTOR_SETUP_OPTIONS : TRACTOR_SETUP_NAME;
    // The entry is still created, then hidden and disabled, because the ring below simply stops
    // one id earlier.
    if (last != TRACTOR_SETUP_NAME && entries[TRACTOR_SETUP_NAME])
    {
        entries[TRACTOR_SETUP_NAME]->mVisible = 0;
        entries[TRACTOR_SETUP_NAME]->mEnabled = 0;
    }
    // Up from the action wraps to the last entry and down from the last wraps to the action. For
    // player 0 the ring is ids 0 to 8, for the others 0 to 9.
    for (int id = 0; id <= last; ++id)
        if (entries[id])
            entries[id]->SetLinks(entries[id == 0 ? last : id - 1], entries[id == last ? 0 : id + 1], nullptr,
                                  nullptr);
}

// The dirty test looks at the first profile, whichever player is being set up. The focus is
// forgotten after the menu change, so one stored during the change is dropped too.
int MenuTractorSetup::Leave(const char* menu)
{
    Profile* p = FirstProfile();
    if (p && p->IsDirty())
        GoToSaveProfile(menu);
    else
        GoToMenu(menu);
    gSavedFocus = -1;
    return 0;
}

void MenuTractorSetup::OpenNameKeyboard()
{
    // The shared state is filled before GoToMenu, as the keyboard reads title, length, back flag
    // and text when it is created.
    VKeyboardState* keyboard = VKeyboardGetState();
    Utf16Format(keyboard->title, kKeyboardTitleSize, UiText[kNameTitleText], MenuSetupPlayer() + 1);
    keyboard->maxLength = kMenuNameMaxLength;
    keyboard->allowBack = 1;
    Profile* p = MenuSetupProfile();
    Utf16Copy(keyboard->text, p ? p->mName : u"", kKeyboardTextSize);
    Menu3Base* screen = GoToMenu(kKeyboardMenu);
    gKeyboardReturn = 1;
    if (!screen)
        return;
    // Done and back both return here, where OnCreate collects the name.
    CopyName(screen->mNextMenu, kClassName);
    CopyName(screen->mBackMenu, kClassName);
}

// Returns 0 when the event led to another screen and 1 otherwise.
int MenuTractorSetup::OnInput(SlInputEvent* e)
{
    TractorBragBonus(e);
    gKeyboardReturn = 0;
    if (e->type == SL_MENUBACK)
        return Leave(gSavedBack);
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED)
    {
        HelpFollowsFocus(this, e);
        return 1;
    }
    int id = (int)e->a;
    if (id == TRACTOR_SETUP_ACTION)
    {
        // With several players the action returns to the shared configuration screen instead of
        // following the saved next name.
        if (MenuLocalPlayers() > 1)
        {
            GoToMenu(kMultiConfigMenu);
            gSavedFocus = -1;
            return 0;
        }
        return Leave(gSavedNext);
    }
    if (id >= TRACTOR_SETUP_FIRST_PART && id < TRACTOR_SETUP_OPTIONS)
    {
        // Ids 1 to 7 become part kinds 0 to 6. The kind is set first so that it is in place before
        // the next screen opens.
        MenuEngineSetup::SetPartKind(id - TRACTOR_SETUP_FIRST_PART);
        GoToMenu(kEngineMenu);
        return 0;
    }
    if (id == TRACTOR_SETUP_OPTIONS)
    {
        GoToMenu(kOptionsMenu);
        return 0;
    }
    if (id == TRACTOR_SETUP_NAME)
    {
        OpenNameKeyboard();
        return 0;
    }
    HelpFollowsFocus(this, e);
    return 1;
}
