// The part chooser of one part kind: the catalogue's items in a list, the selected one spinning beside it,
// locked ones marked, and the way to unlock one with brags ("MenuBuyItem").
#pragma once

#include "I3dTexTable.h"
#include "Menu3Base.h"
#include "PartItem.h"

#include <cstdint>

class Ctl3Model;
class Profile;
class StaticGraphic;
class StaticText;
class VertList;

constexpr int kEngineSetupList = 0;
constexpr int kEngineSetupHelpSize = 256;

// What "MenuEngineSetup" hands "MenuBuyItem": the locked item, where its unlock flag and the chosen part of
// the player being set up live in the profiles, and its price.
struct PartPurchase
{
    int price;
    char16_t name[kPartNameSize];
    char16_t description[kPartDescriptionSize];
    char modelFile[SL_PATH_SIZE];
    I3dTexture texture;
    uint8_t* unlockFlag;
    int index;
    int32_t* chosen;
    int kind;
};

PartPurchase* MenuPartPurchase();
void MenuClearPartPurchase();

class MenuEngineSetup : public MenuClassOf<MenuEngineSetup>
{
  public:
    static constexpr char kClassName[] = "MenuEngineSetup";

    int OnCreate(Ent* node) override;
    int HandleEvent(SlInputEvent* e) override;

    // The kind the next visit shows (a PartKind); the set-up writes it before opening the screen.
    static void SetPartKind(int kind);
    static int PartKindShown();

    // Model, lock, Unlock button, help text and scroll marks follow the selected item.
    void Refresh();

    int mKind = -1;
    int mCount = 0;
    Profile* mProfile = nullptr;
    uint8_t* mUnlocked = nullptr;
    int32_t* mChosen = nullptr;
    Ctl3Model* mModel = nullptr;
    StaticGraphic* mLock = nullptr;
    VertList* mList = nullptr;
    StaticText* mUpMark = nullptr;
    StaticText* mDownMark = nullptr;
    char16_t mHelp[kEngineSetupHelpSize] = {};

  private:
    void MakeList(Ent* node);
    int IsUnlocked(int index) const;
    int CanBuy(int index) const;
    int Choose();
    int OfferPurchase();
};

// The model control shows the model it has just been given at once, without the cross-fade.
void MenuShowModelNow(Ctl3Model* model);
