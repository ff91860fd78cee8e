/*
 * Connects the menu code to the game core and to the scripts. Installing hands the core a table of
 * function pointers and adds the control and screen classes to the script class table under their
 * global names. The entry points in the table forward to the one menu manager and turn its answers
 * into status codes, coping with a manager that does not exist. Class records are created
 * separately, from the short start-up list or from the full lists, and those calls pass on the
 * data folder.
 */
#include "FrontEndLibrary.h"

#include "Callback.h"
#include "Checkbox.h"
#include "Ctl3Model.h"
#include "EditLine.h"
#include "Effect1.h"
#include "EntClass.h"
#include "Frame.h"
#include "GameMenus.h"
#include "Highlight.h"
#include "IntSpinner.h"
#include "Menu3Base.h"
#include "MenuAttractor.h"
#include "MenuBuyItem.h"
#include "MenuChooseProfile.h"
#include "MenuChooseStorage.h"
#include "MenuCircuit.h"
#include "MenuConfirm.h"
#include "MenuConfirm2.h"
#include "MenuControls.h"
#include "MenuDeleteProfile.h"
#include "MenuDeveloper.h"
#include "MenuEngineSetup.h"
#include "MenuFinishOrder.h"
#include "MenuFirstProfile.h"
#include "MenuGame.h"
#include "MenuGameRunning.h"
#include "MenuInGame.h"
#include "MenuInsertController.h"
#include "MenuKx.h"
#include "MenuLoadingGame.h"
#include "MenuLoadingWorld.h"
#include "MenuMain.h"
#include "MenuManager.h"
#include "MenuMovie.h"
#include "MenuMowPedia.h"
#include "MenuMultiConfig.h"
#include "MenuMultiplayer.h"
#include "MenuNewProfile.h"
#include "MenuNextRace.h"
#include "MenuNoSaveSlots.h"
#include "MenuNoSaveSpace.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "MenuPostRace.h"
#include "MenuProfileExists.h"
#include "MenuQuickTrack.h"
#include "MenuRaceIntro.h"
#include "MenuRaceOptions.h"
#include "MenuSaveProfile.h"
#include "MenuSeasonOver.h"
#include "MenuSound.h"
#include "MenuSoundOptions.h"
#include "MenuSplashStart.h"
#include "MenuStats.h"
#include "MenuTractorOptions.h"
#include "MenuTractorSetup.h"
#include "MenuTrophy.h"
#include "MenuVKeyboard.h"
#include "MenuVideo.h"
#include "MenuWarning.h"
#include "Movie.h"
#include "MultiState.h"
#include "ScriptClassTable.h"
#include "Slider.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "StaticTextBox.h"
#include "TextButton.h"
#include "VertList.h"

namespace
{
// Pairs of a script name and a class procedure. FrontEndRegisterControls also looks a class up by
// this name to see whether it is registered, so the name has to agree with the one the class
// registers under.
const ScriptClassEntry kControlClasses[] = {
    {"TextButton", TextButton::Proc},
    {"Highlight", Highlight::Proc},
    {"Checkbox", Checkbox::Proc},
    {"MultiState", MultiState::Proc},
    {"Frame", Frame::Proc},
    {"StaticText", StaticText::Proc},
    {"StaticTextBox", StaticTextBox::Proc},
    {"StaticGraphic", StaticGraphic::Proc},
    {"Effect1", Effect1::Proc},
    {"Movie", Movie::Proc},
    {"IntSpinner", IntSpinner::Proc},
    {"EditLine", EditLine::Proc},
    {"Slider", Slider::Proc},
    {"VertList", VertList::Proc},
    {"Callback", Callback::Proc},
    {"Ctl3Model", Ctl3Model::Proc},
};

// The screens the scripts see: those of the way from the logos to the title, which the game registers at
// start, then those the start-up script registers once the game data loads.
const ScriptClassEntry kScreenClasses[] = {
    {"MenuKx", MenuKx::Proc},
    {"MenuSplashStart", MenuSplashStart::Proc},
    {"MenuLoadingGame", MenuLoadingGame::Proc},
    {"MenuAttractor", MenuAttractor::Proc},
    {"MenuLoadingWorld", MenuLoadingWorld::Proc},
    {"MenuMain", MenuMain::Proc},
    {"MenuChooseProfile", MenuChooseProfile::Proc},
    {"MenuFirstProfile", MenuFirstProfile::Proc},
    {"MenuDeleteProfile", MenuDeleteProfile::Proc},
    {"MenuChooseStorage", MenuChooseStorage::Proc},
    {"MenuVKeyboard", MenuVKeyboard::Proc},
    {"MenuNewProfile", MenuNewProfile::Proc},
    {"MenuProfileExists", MenuProfileExists::Proc},
    {"MenuNoSaveSlots", MenuNoSaveSlots::Proc},
    {"MenuNoSaveSpace", MenuNoSaveSpace::Proc},
    {"MenuQuickTrack", MenuQuickTrack::Proc},
    {"MenuNextRace", MenuNextRace::Proc},
    {"MenuRaceOptions", MenuRaceOptions::Proc},
    {"MenuTractorSetup", MenuTractorSetup::Proc},
    {"MenuTractorOptions", MenuTractorOptions::Proc},
    {"MenuCircuit", MenuCircuit::Proc},
    {"MenuEngineSetup", MenuEngineSetup::Proc},
    {"MenuBuyItem", MenuBuyItem::Proc},
    {"MenuRaceIntro", MenuRaceIntro::Proc},
    {"MenuPostRace", MenuPostRace::Proc},
    {"MenuSaveProfile", MenuSaveProfile::Proc},
    {"MenuSeasonOver", MenuSeasonOver::Proc},
    {"MenuGameRunning", MenuGameRunning::Proc},
    {"MenuInGame", MenuInGame::Proc},
    {"MenuConfirm", MenuConfirm::Proc},
    {"MenuConfirm2", MenuConfirm2::Proc},
    {"MenuInsertController", MenuInsertController::Proc},
    {"MenuFinishOrder", MenuFinishOrder::Proc},
    {"MenuMultiplayer", MenuMultiplayer::Proc},
    {"MenuMultiConfig", MenuMultiConfig::Proc},
    {"MenuOptions", MenuOptions::Proc},
    {"MenuVideo", MenuVideo::Proc},
    {"MenuSound", MenuSoundOptions::Proc},
    {"MenuGame", MenuGame::Proc},
    {"MenuControls", MenuControls::Proc},
    {"MenuDeveloper", MenuDeveloper::Proc},
    {"MenuStats", MenuStats::Proc},
    {"MenuTrophy", MenuTrophy::Proc},
    {"MenuMowPedia", MenuMowPedia::Proc},
    {"MenuMovie", MenuMovie::Proc},
};

// The screens and controls of the way from the logos to the title, before the scripts register the rest.
// The title's prompt button waits for the start-up script, which runs before the title shows.
const EntClassProc kStartupControls[] = {MenuKx::Proc,        MenuSplashStart::Proc, MenuLoadingGame::Proc,
                                         MenuWarning::Proc,   MenuMovie::Proc,       StaticText::Proc,
                                         StaticGraphic::Proc, Frame::Proc,           Movie::Proc};

// Taken from the array size, so a new entry in either table needs no count changed; the control
// table gives 16.
constexpr int kControlClassCount = (int)(sizeof(kControlClasses) / sizeof(kControlClasses[0]));
constexpr int kScreenClassCount = (int)(sizeof(kScreenClasses) / sizeof(kScreenClasses[0]));

// Nonzero once both tables have been added to the script class table, which makes a repeated
// install skip that step.
int gClassesAdded = 0;

// Creates a record for each entry of the start-up list without looking for an existing one, unlike
// the two public register functions, which check by name in their loops.
void RegisterStartupClasses(const char* dataFolder)
{
    for (EntClassProc proc : kStartupControls)
        EntCreateClass(proc, dataFolder, 0);
}

// Takes a reference through Get, to be given back by ReleaseManager, and stores the node root the
// manager works under. The answer is null, with no root stored, if there is no manager to be had.
MenuManager* GetManager(Obj3Base* menuRoot)
{
    MenuManager* manager = MenuManager::Get();
    if (manager)
        manager->mMenuRoot = menuRoot;
    return manager;
}

void ReleaseManager()
{
    // The root is cleared before the reference goes, because registered screen classes hold
    // references too and may keep the manager alive; it would then still point at the caller's
    // root.
    if (MenuManager* manager = MenuManager::Instance())
        manager->mMenuRoot = nullptr;
    MenuManager::Release();
}

// Looks at the existing manager without taking a reference. The manager's true or false becomes 0
// or -1, and a missing manager also gives -1.
int SetMenu(const char* className)
{
    MenuManager* manager = MenuManager::Instance();
    return manager && manager->SetMenu(className) ? 0 : -1;
}

int SetOverlayMenu(const char* className)
{
    MenuManager* manager = MenuManager::Instance();
    if (!manager)
        return -1;
    manager->SetOverlayMenu(className);
    // A null name counts as success whatever the overlay is; with a name, success needs an overlay
    // to be present after the call.
    return !className || manager->mOverlay ? 0 : -1;
}

// Passes on the manager's own answer; without a manager the event gets 0.
int OnInputEvent(SlInputEvent* e)
{
    MenuManager* manager = MenuManager::Instance();
    return manager ? manager->OnInputEvent(e) : 0;
}

void SetFonts(TextFont* title, TextFont* button, TextFont* help)
{
    MenuSetTitleFont(title);
    MenuSetButtonFont(button);
    MenuSetHelpFont(help);
}

// Filled by position, so the order must follow the fields of GameMenus. SetMenu and SetOverlayMenu
// have the same signature, so the compiler would not notice if they were swapped. The core is
// given the address of this table, which is why it has static lifetime.
const GameMenus kMenus = {RegisterStartupClasses, GetManager, ReleaseManager, SetMenu,         SetOverlayMenu,
                          OnInputEvent,           SetFonts,   MenuSetSounds,  MenuSetVibration};
} // namespace

void GameInstallFrontEnd()
{
    // Done on every call, before the early return, so a repeated install still points the core at
    // this table.
    GameSetMenus(&kMenus);
    if (gClassesAdded)
        return;
    // The second table is tried only after the first was added, and the flag is set only when both
    // were. After a failure the next install therefore starts again with the control table.
    if (ScriptClassTableAdd(kControlClasses, kControlClassCount) == 0 &&
        ScriptClassTableAdd(kScreenClasses, kScreenClassCount) == 0)
        gClassesAdded = 1;
}

// Takes the entry points away from the core. Clearing the flag makes the next install add both
// class tables again; the class records and the manager are not touched here.
void GameRemoveFrontEnd()
{
    GameSetMenus(nullptr);
    gClassesAdded = 0;
}

void FrontEndRegisterControls(const char* dataFolder)
{
    for (const ScriptClassEntry& entry : kControlClasses)
        if (!EntFindClassRecord(entry.global))
            EntCreateClass(entry.proc, dataFolder, 0);
}

void FrontEndRegisterScreens(const char* dataFolder)
{
    // Must come before the loop. The loop skips names it finds, such as MenuKx, while the start-up
    // list does not check and would create them a second time if it ran last. It also brings in
    // MenuWarning, which the screen table does not hold.
    RegisterStartupClasses(dataFolder);
    for (const ScriptClassEntry& entry : kScreenClasses)
        if (!EntFindClassRecord(entry.global))
            EntCreateClass(entry.proc, dataFolder, 0);
}
