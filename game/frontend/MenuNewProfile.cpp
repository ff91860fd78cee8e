/*
 * Turns the text typed on the virtual keyboard into a new profile. OnCreate judges the name and
 * prepares the status line; Update first looks for a stored profile of that name, then waits out
 * the timer and either creates the profile or reopens the keyboard. The shared keyboard state
 * links the screens: its checkExisting is 1 when the name is still to be tested and 0 when a
 * stored profile may be replaced.
 */
#include "MenuNewProfile.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuMain.h"
#include "MenuPage.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlLog.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"

#include <cstring>

namespace
{
constexpr const char* kExistsMenu = "MenuProfileExists";
constexpr const char* kMainMenu = "MenuMain";
constexpr const char* kNoSpaceMenu = "MenuNoSaveSpace";
constexpr const char* kKeyboardMenu = "MenuVKeyboard";
constexpr int kTitleText = 187;
constexpr int kSavingText = 229;
constexpr int kNotSavingText = 230;
constexpr const char16_t* kRefusedText = u"\"%s\" cannot be used as a profile name. Please choose another.";

// Windows drops trailing blanks and dots from folder names, so two names differing only there
// would meet in the same folder.
int IsTrimmed(char16_t c)
{
    return c == u' ' || c == u'.';
}

void ReopenKeyboard()
{
    Menu3Base* keyboard = GoToMenu(kKeyboardMenu);
    if (!keyboard)
        return;
    SaveContainerEnum containers;
    strncpy(keyboard->mNextMenu, MenuNewProfile::kClassName, kMenuClassNameSize - 1);
    // With at least one save container, back leads to the profile choice; with none, there is
    // nothing to choose from and it leads to the start screen.
    strncpy(keyboard->mBackMenu, containers.Next() ? "MenuChooseProfile" : "MenuSplashStart",
            kMenuClassNameSize - 1);
}
} // namespace

int MenuProfileNameFromText(const char16_t* text, char16_t* name, int size)
{
    // The cut comes before the trimming, so a blank that the cut leaves at the end is removed too.
    // "Bob. ." becomes "Bob", and a text of dots alone becomes empty before the check below.
    Utf16Copy(name, text ? text : u"", (size_t)size);
    int length = (int)Utf16Length(name);
    while (length > 0 && IsTrimmed(name[length - 1]))
        name[--length] = u'\0';
    return SaveNameIsSafe(name) ? 0 : -1;
}

int MenuNewProfile::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mTested = 0;
    mTimeLeft = kNewProfileSeconds;
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, nullptr, nullptr,
                  nullptr, node);
    EnableFocusHighlight(0);
    const char16_t* typed = VKeyboardGetState()->text;
    Game* game = Game::Instance();
    int saving = game && game->IsSavingEnabled();
    mRefused = MenuProfileNameFromText(typed, mName, kSaveNameSize) != 0;
    if (mRefused)
    {
        SlLog(SL_LOG_GENERAL, "MenuNewProfile: a typed name cannot be used as a profile name\n");
        // The message quotes the text as typed, not the trimmed name, so the player recognises the
        // entry.
        Utf16Format(mStatus, kNewProfileStatusSize, kRefusedText, typed);
    }
    else if (saving)
        Utf16Format(mStatus, kNewProfileStatusSize, UiText[kSavingText], mName);
    else
        Utf16Copy(mStatus, UiText[kNotSavingText], kNewProfileStatusSize);
    if (StaticText* status = MakeText(node, nullptr, 80, 240, MenuFont14(), TEXT_ALIGN_LEFT))
    {
        status->vertAlign = TEXT_ALIGN_CENTRE;
        // The control points at a member buffer, so the text lasts as long as the screen; a buffer
        // local to OnCreate would be gone by the first draw.
        status->mTextPointer = mStatus;
    }
    SetFocusedControl(nullptr);
    SetName("NEWPROFILE");
    return 0;
}

const char* MenuNewProfile::CreateProfile()
{
    Game* game = Game::Instance();
    Profile* p = game ? game->mProfiles[0] : nullptr;
    if (!p)
        return kMainMenu;
    // The new profile reuses the object in slot 0, so the old profile's save has to come before
    // SetDefaults overwrites it. The name is set after the defaults so that they cannot replace
    // it.
    p->SaveOrTell();
    p->SetDefaults();
    p->SetName(mName);
    p->MarkDirty();
    game->ApplyDefaultDetail();
    // "Yes" on the warning: the new profile takes the place of the stored one its name matches, also when
    // the two differ in letter case.
    int over = VKeyboardGetState()->checkExisting == 0;
    // With saving switched off neither save is called, and the profile goes into use without being
    // stored.
    if (game->IsSavingEnabled() && (over ? p->SaveOver() : p->Save()) != 0)
    {
        // The profile stays unsaved (and marked changed) for a later try.
        SlLog(SL_LOG_GENERAL, "MenuNewProfile: the new profile could not be saved\n");
        return kNoSpaceMenu;
    }
    game->ApplyProfileSettings();
    MenuMain::ResetSavedFocus();
    return kMainMenu;
}

int MenuNewProfile::Update(float dt, int timeMs)
{
    VKeyboardState* keyboard = VKeyboardGetState();
    // mTested limits the storage lookup to one per visit. A match leaves before the timer is
    // touched, so nothing is created until the player has answered.
    if (!mRefused && keyboard->checkExisting == 1 && !mTested)
    {
        mTested = 1;
        if (SaveContainerExists(0, mName))
        {
            GoToMenu(kExistsMenu);
            return 0;
        }
    }
    // The screen acts on the first update that brings the time to zero or less: with steps of 0.25
    // s that is the fourth.
    mTimeLeft -= dt;
    if (mTimeLeft > 0.0f)
        return Menu3Base::Update(dt, timeMs);
    if (mRefused)
        ReopenKeyboard();
    else
        GoToMenu(CreateProfile());
    return 0;
}
