/*
 * Lists the saved profiles and makes the chosen one current. OnCreate collects the save
 * containers, fills the list from them and starts the rider preview; after that OnInput drives
 * everything, calling Refresh when the selection moves. List row i stands for container i, so
 * mList->mSelected serves directly as the container index throughout. Profiles are loaded into a
 * scratch object first, and a Load result of 0 means success. The delete target lives outside the
 * class, so it outlasts this screen and the delete screen can read it.
 */
#include "MenuChooseProfile.h"

#include "Callback.h"
#include "Game.h"
#include "JerseyList.h"
#include "MenuFocus.h"
#include "MenuMain.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "MowerData.h"
#include "PartKind.h"
#include "Profile.h"
#include "RiderPreview.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VertList.h"

namespace
{
constexpr const char* kTitleMenu = "MenuSplashStart";
constexpr const char* kMainMenu = "MenuMain";
constexpr const char* kDeleteMenu = "MenuDeleteProfile";
constexpr const char* kNoSpaceMenu = "MenuNoSaveSpace";
constexpr const char* kNoSlotsMenu = "MenuNoSaveSlots";
constexpr int kTitleText = 115;
constexpr int kBackText = 3;
constexpr int kNewText = 4;
constexpr int kSelectText = 37;
constexpr int kDeleteText = 10;
constexpr int kBlankText = 51;
constexpr int kDamagedText = 116;
constexpr int kNoticeText = 117;
constexpr int kMinFreeSpace = 5;
constexpr float kEllipsisWidth = 250.0f;
constexpr uint32_t kNoticeBackdrop = 0x80401010;
constexpr uint32_t kPadX = 0x400;
constexpr int kKeyX = 45;

char16_t gDeleteTarget[kSaveNameSize] = {};

// Gives -1 when the chosen jersey has no entry in the jersey list, the same value Refresh uses for
// no profile.
int JerseyTextureOf(const Profile& p)
{
    const JerseyItem* item = MowerData::Jerseys().GetItem(p.mChosen[PART_JERSEY]);
    return item ? item->mTexture : -1;
}

} // namespace

const char16_t* MenuDeleteTarget()
{
    return gDeleteTarget;
}

void MenuSetDeleteTarget(const char16_t* name)
{
    // A null name is stored as an empty one, so the target is a valid string at any time.
    Utf16Copy(gDeleteTarget, name ? name : u"", kSaveNameSize);
}

void MenuDetachDeletedProfile(const char16_t* name)
{
    Game* game = Game::Instance();
    Profile* current = game ? game->mProfiles[0] : nullptr;
    // Only the profile in slot 0 is affected, and only when its name matches regardless of case.
    // An empty name is turned away, as it would otherwise match a current profile that has no
    // name.
    if (!current || !name || !name[0] || !Utf16EqualNoCase(current->mName, name))
        return;
    // A deleted profile must not come back through the next save of the current profile.
    Profile fresh;
    fresh.SetDefaults();
    fresh.CopyTo(current);
    // Cleared after the copy, so the name ends up empty whatever the copy put there.
    current->mName[0] = u'\0';
}

int MenuChooseProfile::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mContainers.Collect(kMaxProfiles);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  UiText[kNewText], UiText[kSelectText], node);
    // The list has to exist before the delete button, which links to it in all four directions,
    // and before Refresh and the focus call further down.
    FillList();
    mRider = MakeControl<Callback>(node);
    if (mRider)
    {
        mRider->mRenderFunction = RiderPreviewRender;
        mRider->Start();
    }
    TextButton* erase = MakeButton(node, CHOOSE_PROFILE_DELETE, UiText[kDeleteText], 480, 360, MenuFont14(),
                                   TEXT_ALIGN_CENTRE);
    if (erase)
    {
        erase->mHotPadMask = kPadX;
        erase->mHotKey = kKeyX;
        erase->SetLinks(mList, mList, mList, mList);
    }
    MakeArcListMarks(node, &mUpMark, &mDownMark);
    // The text spans x 380 to 580 inside a backdrop from 370 to 590, a margin of 10 on both sides;
    // y 240 is the middle of the backdrop's 180 to 300.
    mNotice = MakeTextBox(node, UiText[kNoticeText], 380, 240, 200, MenuFont14());
    if (mNotice)
    {
        mNotice->vertAlign = TEXT_ALIGN_CENTRE;
        mNotice->mBackdropMode = 3;
        mNotice->mBackdropColor = kNoticeBackdrop;
        mNotice->mBackdropLeft = 370;
        mNotice->mBackdropTop = 180;
        mNotice->mBackdropRight = 590;
        mNotice->mBackdropBottom = 300;
        mNotice->mVisible = 0;
    }
    // Runs once the marks exist, because it sets their visibility for the first row.
    Refresh();
    SetFocusedControl(mList);
    Game* game = Game::Instance();
    RiderPreviewStart(game ? game->mDataPath.Path() : "");
    SetName("CHOOSE PROFILE");
    return 0;
}

void MenuChooseProfile::FillList()
{
    mList = MakeArcList(mNode, CHOOSE_PROFILE_LIST);
    if (!mList)
        return;
    mList->mEllipsisWidth = kEllipsisWidth;
    for (int i = 0; i < mContainers.Count(); ++i)
    {
        // A new scratch profile for each container, so nothing from one load carries over into the
        // next.
        Profile scratch;
        // The row is added blank because SetItemText replaces the text of an existing row.
        mList->AddItem(u"");
        SetItemText(i, scratch.Load(mContainers.GetName(i)) != 0);
    }
    mList->Start();
    mList->SetSelected(0);
}

// Needs mList to be non-null; both callers have checked it.
void MenuChooseProfile::SetItemText(int i, int damaged)
{
    char16_t item[kVertListItemSize];
    const char16_t* name = mContainers.GetName(i);
    if (damaged)
        Utf16Format(item, kVertListItemSize, u"%s%s%s", name, UiText[kBlankText], UiText[kDamagedText]);
    else
        Utf16Copy(item, name, kVertListItemSize);
    mList->SetItem(i, item);
}

void MenuChooseProfile::Refresh()
{
    int jersey = -1;
    const char16_t* name = mList ? mContainers.GetName(mList->mSelected) : nullptr;
    Profile scratch;
    // With no name or a failed load the jersey stays -1, so the preview does not keep showing the
    // previous profile's jersey.
    if (name && scratch.Load(name) == 0)
        jersey = JerseyTextureOf(scratch);
    RiderPreviewSetJersey(jersey);
    if (!mList)
        return;
    if (mUpMark)
        mUpMark->mVisible = mList->mFirst > 0;
    // Shown while rows remain below the window: with 8 visible rows and 11 items, first row 2
    // gives 10 < 11 and shows it, first row 3 gives 11 < 11 and hides it.
    if (mDownMark)
        mDownMark->mVisible = mList->mFirst + mList->mVisibleRows < mList->mCount;
}

int MenuChooseProfile::Update(float dt, int timeMs)
{
    RiderPreviewUpdate(dt);
    return Menu3Base::Update(dt, timeMs);
}

void MenuChooseProfile::NewProfile()
{
    if (mContainers.Count() >= kMaxProfiles)
    {
        GoToMenu(kNoSlotsMenu);
        return;
    }
    // Exactly kMinFreeSpace is still too little: 5 is refused and 6 goes on to the keyboard.
    if (SaveFreeSpace(0) <= kMinFreeSpace)
    {
        GoToMenu(kNoSpaceMenu);
        return;
    }
    if (Game* game = Game::Instance())
        game->SetSavingEnabled(1);
    OpenNameKeyboard(false);
}

int MenuChooseProfile::ChooseSelected()
{
    Game* game = Game::Instance();
    const char16_t* name = mContainers.GetName(mList->mSelected);
    Profile scratch;
    // The load is tested before anything is written, so a damaged save leaves the current profile
    // as it was.
    if (!game || !game->mProfiles[0] || !name || scratch.Load(name) != 0)
        return -1;
    // The outgoing profile is saved before the copy overwrites it in place; in the other order its
    // changes would be lost.
    game->mProfiles[0]->SaveOrTell();
    scratch.CopyTo(game->mProfiles[0]);
    game->ApplyProfileSettings();
    return 0;
}

void MenuChooseProfile::DeleteSelected()
{
    MenuSetDeleteTarget(mContainers.GetName(mList->mSelected));
    GoToMenu(kDeleteMenu);
}

int MenuChooseProfile::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kTitleMenu);
        return 0;
    }
    if (e->type != SL_MENUCONTROL)
        return 1;
    // Handled ahead of the empty-list test, so a first profile can be created when there are none.
    if (e->a == MBTN_CENTER)
    {
        NewProfile();
        return 0;
    }
    // An empty list has no profile to choose or delete.
    if (!mList || mContainers.Count() == 0)
        return 1;
    if (e->a == CHOOSE_PROFILE_LIST && e->b == CTL_VALUE)
    {
        // The selection moved: the preview and marks follow it, and the damage notice of the
        // earlier row goes away.
        Refresh();
        if (mNotice)
            mNotice->mVisible = 0;
        return 1;
    }
    if (e->a == CHOOSE_PROFILE_LIST && e->b == CTL_ACTIVATED)
    {
        if (ChooseSelected() == 0)
        {
            MenuMain::ResetSavedFocus();
            GoToMenu(kMainMenu);
            return 0;
        }
        // The load can fail now although it worked when the list was filled, so the row is marked
        // again here. The notice stays up until the selection moves.
        SetItemText(mList->mSelected, 1);
        MenuPlaySound(MENU_SOUND_LOCKED);
        if (mNotice)
            mNotice->mVisible = 1;
        return 1;
    }
    if (e->a == CHOOSE_PROFILE_DELETE)
    {
        DeleteSelected();
        return 0;
    }
    return 1;
}

int MenuChooseProfile::Destroy()
{
    // Ends the preview that OnCreate started, before the base class takes the screen down.
    RiderPreviewStop();
    return Menu3Base::Destroy();
}
