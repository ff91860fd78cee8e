/*
 * Shows the catalogue of one part kind and either fits the selected item or offers it for sale.
 * SetPartKind must run before the screen is created, because OnCreate turns the kind into pointers
 * into the profiles once. After that the list drives the screen: a changed value runs Refresh, an
 * activation Choose, and the centre button OfferPurchase. Unlock flags and brags come from profile
 * 0, while the chosen part belongs to the player being set up. The kind and the purchase record
 * are file globals, so they outlive the screen and can be read by the next one.
 */
#include "MenuEngineSetup.h"

#include "Ctl3Model.h"
#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "MenuTractorSetup.h"
#include "PartChoice.h"
#include "PartKind.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VertList.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kSetupMenu = "MenuTractorSetup";
constexpr const char* kBuyMenu = "MenuBuyItem";
constexpr const char* kLockTexture = "\\Menu\\LockedIcon";
constexpr int kFirstTitleText = 124;
constexpr int kErrorTitleText = 52;
constexpr int kUnlockText = 133;
constexpr int kSelectText = 37;
constexpr int kPriceText = 131;
constexpr int kGuestText = 132;
constexpr int kTitleSize = 64;
constexpr float kLockX = 480.0f, kLockY = 230.0f, kLockSize = 128.0f;

int gPartKind = PART_CHASSIS;
PartPurchase gPurchase = {};

// Visibility and enabling change together, so a button that is hidden is also disabled.
void ShowButton(Ctl3Base* button, int shown)
{
    if (!button)
        return;
    button->mVisible = shown ? 1 : 0;
    button->mEnabled = shown ? 1 : 0;
}
} // namespace

PartPurchase* MenuPartPurchase()
{
    return &gPurchase;
}

void MenuClearPartPurchase()
{
    gPurchase = PartPurchase{};
}

void MenuShowModelNow(Ctl3Model* model)
{
    if (!model)
        return;
    // During a fade-out the outgoing model is still the current slot. 1 - slot swaps 0 and 1, so
    // the other slot is the one shown at full alpha.
    if (model->mFade == MODEL_FADING_OUT)
        model->mCurrentSlot = 1 - model->mCurrentSlot;
    model->mFade = MODEL_SHOWN;
    model->mTimeLeft = 0.0f;
    model->mAlpha = 1.0f;
}

void MenuEngineSetup::SetPartKind(int kind)
{
    gPartKind = kind;
}

int MenuEngineSetup::PartKindShown()
{
    return gPartKind;
}

int MenuEngineSetup::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    Profile* player = MenuSetupProfile();
    // The range test comes before any use of the kind as an index. If anything is missing, the
    // kind becomes -1, the count 0 and both pointers null; the later methods take that as an empty
    // list with nothing unlocked.
    int known = gPartKind >= 0 && gPartKind < PART_KIND_COUNT && mProfile && player;
    mKind = known ? gPartKind : -1;
    mCount = known ? PartChoiceCount(mKind) : 0;
    mUnlocked = known ? mProfile->mUnlocked[mKind] : nullptr;
    mChosen = known ? &player->mChosen[mKind] : nullptr;

    // The titles of the kinds are consecutive texts, so kind 2 takes text 124 + 2 = 126. An
    // unknown kind takes the error title.
    const char16_t* kindTitle = UiText[known ? kFirstTitleText + mKind : kErrorTitleText];
    char16_t title[kTitleSize];
    // The player number counts from 0, hence the + 1: the second player reads "PLAYER 2". A single
    // player gets the bare title.
    if (MenuLocalPlayers() > 1)
        Utf16Format(title, kTitleSize, u"PLAYER %i %s", MenuSetupPlayer() + 1, kindTitle);
    else
        Utf16Format(title, kTitleSize, u"%s", kindTitle);
    BuildMenuPage(title, kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, nullptr, UiText[kUnlockText],
                  UiText[kSelectText], node);
    mModel = MakeControl<Ctl3Model>(node);
    if (mModel)
    {
        mModel->mViewX = 0.55f;
        mModel->mViewY = 0.2f;
        mModel->mViewWidth = 0.4f;
        mModel->mViewHeight = 0.6f;
        mModel->Start();
    }
    // The help box above the model is the one the texts go to; the page's own stays empty.
    CreateHelpBox(node);
    mLock = MakePicture(node, "locked", kLockTexture, kLockX, kLockY, kLockSize, kLockSize, 1.0f, 1.0f);
    MakeList(node);
    MakeArcListMarks(node, &mUpMark, &mDownMark);
    // Has to follow the creation of the model, lock, list and marks, since it sets their state and
    // skips those that are still null.
    Refresh();
    SetFocusedControl(mList);
    SetName("EngineSetup");
    mFadeTime = 0.0f;
    return 0;
}

void MenuEngineSetup::MakeList(Ent* node)
{
    mList = MakeArcList(node, kEngineSetupList);
    if (!mList)
        return;
    // An item that cannot be read still adds an empty row. Leaving it out would shift the later
    // rows, and a row's number is also its index into the catalogue and the unlock flags.
    for (int i = 0; i < mCount; ++i)
    {
        PartChoice item;
        mList->AddItem(PartChoiceOf(mKind, i, &item) == 0 ? item.name : u"");
    }
    mList->Start();
    // A stored choice beyond the catalogue selects its last item.
    mList->SetSelected(mChosen && mCount > 0 ? std::clamp((int)*mChosen, 0, mCount - 1) : 0);
}

// Also serves as the range check, so the -1 that stands for a missing list counts as locked.
int MenuEngineSetup::IsUnlocked(int index) const
{
    return mUnlocked && index >= 0 && index < mCount && mUnlocked[index] != 0;
}

// Buying is limited to a game with one local player. The lookup must succeed before item.price is
// read, so the order of the conditions matters. Having exactly the price is enough: 300 brags buy
// an item that costs 300.
int MenuEngineSetup::CanBuy(int index) const
{
    PartChoice item;
    return mProfile && MenuLocalPlayers() == 1 && !IsUnlocked(index) &&
           PartChoiceOf(mKind, index, &item) == 0 && mProfile->mBragsLeft >= item.price;
}

void MenuEngineSetup::Refresh()
{
    int index = mList ? mList->mSelected : 0;
    // Starts with harmless values because item.texture is read below for a jersey even when the
    // lookup fails.
    PartChoice item = {u"", u"", 0, nullptr, I3D_TEX_NONE};
    int have = PartChoiceOf(mKind, index, &item) == 0;
    if (mModel)
    {
        mModel->SetModel(have ? item.modelFile : nullptr);
        // A jersey is shown through a texture override; other kinds reset it. Jerseys also skip
        // the cross-fade.
        mModel->mTextureOverride = mKind == PART_JERSEY ? item.texture : I3D_TEX_NONE;
        if (mKind == PART_JERSEY)
            MenuShowModelNow(mModel);
    }
    int unlocked = IsUnlocked(index);
    if (mLock)
        mLock->mVisible = have && !unlocked;
    ShowButton(FindControl(MBTN_CENTER), have && CanBuy(index));
    if (!have)
        mHelp[0] = u'\0';
    else if (unlocked)
        Utf16Copy(mHelp, item.description, kEngineSetupHelpSize);
    else if (MenuLocalPlayers() == 1)
        Utf16Format(mHelp, kEngineSetupHelpSize, UiText[kPriceText], item.price,
                    mProfile ? mProfile->mBragsLeft : 0);
    else
        Utf16Copy(mHelp, UiText[kGuestText], kEngineSetupHelpSize);
    SetHelpText(mHelp);
    if (mList && mUpMark)
        mUpMark->mVisible = mList->mFirst > 0;
    // The list goes on below while its first row plus the visible rows is less than the count.
    // With 10 items and 6 visible rows, the mark shows at first row 3 (9 < 10) and disappears at
    // 4.
    if (mList && mDownMark)
        mDownMark->mVisible = mList->mFirst + mList->mVisibleRows < mList->mCount;
}

int MenuEngineSetup::Choose()
{
    int index = mList ? mList->mSelected : -1;
    // A locked item answers with a bump of the lock and a sound, and the screen stays open.
    if (!IsUnlocked(index) || !mChosen)
    {
        if (mLock)
            mLock->Bump();
        MenuPlaySound(MENU_SOUND_LOCKED);
        return 1;
    }
    // Compared before the assignment, while *mChosen still holds the old part. Choosing the same
    // part again does not mark the profile, nor does a choice made for another player.
    if (MenuSetupPlayer() == 0 && index != *mChosen && mProfile)
        mProfile->MarkDirty();
    *mChosen = index;
    GoToMenu(kSetupMenu);
    return 0;
}

int MenuEngineSetup::OfferPurchase()
{
    int index = mList ? mList->mSelected : -1;
    PartChoice item;
    if (!CanBuy(index) || PartChoiceOf(mKind, index, &item) != 0)
        return 1;
    // Texts are copied because item is a local. The unlock flag and the chosen part are handed
    // over as pointers into the profiles, so the record is usable only while those profiles stay
    // in place.
    PartPurchase& buy = gPurchase;
    buy.price = item.price;
    Utf16Copy(buy.name, item.name, kPartNameSize);
    Utf16Copy(buy.description, item.description, kPartDescriptionSize);
    strncpy(buy.modelFile, item.modelFile ? item.modelFile : "", SL_PATH_SIZE - 1);
    // strncpy writes no terminator when the source fills the whole length.
    buy.modelFile[SL_PATH_SIZE - 1] = '\0';
    buy.texture = item.texture;
    buy.unlockFlag = &mUnlocked[index];
    buy.index = index;
    buy.chosen = mChosen;
    buy.kind = mKind;
    GoToMenu(kBuyMenu);
    return 0;
}

int MenuEngineSetup::HandleEvent(SlInputEvent* e)
{
    if (e->type != SL_MENUCONTROL)
        return 1;
    if (e->a == kEngineSetupList && e->b == CTL_VALUE)
    {
        Refresh();
        return 1;
    }
    if (e->a == kEngineSetupList && e->b == CTL_ACTIVATED)
        return Choose();
    if (e->a == MBTN_CENTER)
        return OfferPurchase();
    return 1;
}
