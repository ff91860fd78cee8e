/*
 * Sells one part for brags. OnCreate lays out the item, price and choice from the purchase record
 * that MenuPartPurchase returns, HandleEvent waits for Yes, No or back, and Buy makes the sale on
 * the current profile. The record must be filled before the screen opens: OnCreate reads it at
 * once, and it carries raw pointers to the unlock flag and chosen-part field that Buy writes
 * through. Buy therefore runs PartPurchaseIsValid before it touches anything.
 */
#include "MenuBuyItem.h"

#include "Ctl3Model.h"
#include "Game.h"
#include "MenuEngineSetup.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "PartChoice.h"
#include "PartKind.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "SlLog.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kEngineMenu = "MenuEngineSetup";
constexpr int kTitleText = 92;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kPriceText = 254;
constexpr int kYesText = 18;
constexpr int kNoText = 19;

Profile* CurrentProfile()
{
    Game* game = Game::Instance();
    return game ? game->mProfiles[0] : nullptr;
}

// Compares addresses, not values: chosen must point into the field for this kind in a profile the
// Game holds. Empty profile slots are skipped.
int IsChosenFieldOf(const Game* game, const int32_t* chosen, int kind)
{
    for (Profile* p : game->mProfiles)
        if (p && chosen == &p->mChosen[kind])
            return 1;
    return 0;
}
} // namespace

int PartPurchaseIsValid(const PartPurchase& buy)
{
    Game* game = Game::Instance();
    Profile* p = CurrentProfile();
    // The range tests must come first, because kind and index subscript mUnlocked just below.
    if (!p || buy.kind < 0 || buy.kind >= PART_KIND_COUNT || buy.index < 0 ||
        buy.index >= PartChoiceCount(buy.kind))
        return 0;
    // The flag must be the current profile's own entry for this part, and still zero, so an owned
    // part cannot be paid for twice.
    if (buy.unlockFlag != &p->mUnlocked[buy.kind][buy.index] || *buy.unlockFlag)
        return 0;
    if (!buy.chosen || !IsChosenFieldOf(game, buy.chosen, buy.kind))
        return 0;
    // Spending everything is allowed: with 100 brags left, a price of 100 passes and 101 fails.
    return buy.price >= 0 && buy.price <= p->mBragsLeft;
}

int MenuBuyItem::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    const PartPurchase& buy = *MenuPartPurchase();
    Profile* p = CurrentProfile();
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, UiText[kSelectText], node);
    if (Ctl3Model* model = MakeControl<Ctl3Model>(node))
    {
        model->mViewX = 0.55f;
        model->mViewY = 0.2f;
        model->mViewWidth = 0.4f;
        model->mViewHeight = 0.6f;
        model->SetModel(buy.modelFile[0] ? buy.modelFile : nullptr);
        if (buy.kind == PART_JERSEY)
        {
            model->mTextureOverride = buy.texture;
            MenuShowModelNow(model);
        }
        model->Start();
    }
    CreateHelpBox(node);
    Utf16Format(mText, kBuyItemTextSize, UiText[kPriceText], buy.price, p ? p->mBragsLeft : 0);
    if (StaticText* text = MakeText(node, mText, 200, 140, MenuFont14(), TEXT_ALIGN_CENTRE))
        text->SetColor(0xFFFFFFFF);
    TextButton* no =
        MakeButton(node, BUY_ITEM_NO, UiText[kNoText], 200, 280, MenuFont14(), TEXT_ALIGN_CENTRE);
    TextButton* yes =
        MakeButton(node, BUY_ITEM_YES, UiText[kYesText], 200, 310, MenuFont14(), TEXT_ALIGN_CENTRE);
    LinkPair(no, yes);
    SetHelpText(buy.description);
    SetFocusedControl(no);
    SetName("BuyItem");
    mFadeTime = 0.0f;
    return 0;
}

int MenuBuyItem::Start()
{
    return 1;
}

void MenuBuyItem::Buy()
{
    PartPurchase& buy = *MenuPartPurchase();
    if (!PartPurchaseIsValid(buy))
    {
        SlLog(SL_LOG_GENERAL, "MenuBuyItem: no item to unlock, or not enough brags; nothing bought\n");
        return;
    }
    Profile* p = CurrentProfile();
    p->mBragsLeft -= buy.price;
    p->MarkDirty();
    *buy.unlockFlag = 1;
    *buy.chosen = buy.index;
    // Cleared last, because buy is a reference to that same record and the writes above go through
    // it.
    MenuClearPartPurchase();
}

int MenuBuyItem::HandleEvent(SlInputEvent* e)
{
    int no = e->type == SL_MENUCONTROL && e->a == BUY_ITEM_NO && e->b == CTL_ACTIVATED;
    int yes = e->type == SL_MENUCONTROL && e->a == BUY_ITEM_YES && e->b == CTL_ACTIVATED;
    if (e->type != SL_MENUBACK && !no && !yes)
        return 1;
    if (yes)
        Buy();
    // Yes, No and back all end here, also when Buy refused the purchase.
    GoToMenu(kEngineMenu);
    return 0;
}
