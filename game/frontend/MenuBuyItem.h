// Unlocking one part with brags: the item spinning, its price against the brags, and Yes or No.
#pragma once

#include "Menu3Base.h"

struct PartPurchase;

enum BuyItemControl
{
    BUY_ITEM_YES = 0,
    BUY_ITEM_NO = 1,
};

constexpr int kBuyItemTextSize = 256;

class MenuBuyItem : public MenuClassOf<MenuBuyItem>
{
  public:
    static constexpr char kClassName[] = "MenuBuyItem";

    int OnCreate(Ent* node) override;
    int Start() override;
    int HandleEvent(SlInputEvent* e) override;

    char16_t mText[kBuyItemTextSize] = {};

  private:
    void Buy();
};

// 1 when the purchase names a locked item of the current profile, a chosen-part field of one of the
// Game's profiles, and a price the current profile's spendable brags cover.
int PartPurchaseIsValid(const PartPurchase& purchase);
