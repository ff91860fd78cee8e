// The circuit menu and the part screens over small catalogues: where the circuit leads, choosing and
// buying parts, what a guest may do, and catalogues or stored choices beyond the profile's flags.
#include "SetupScreensFixture.h"

#include "Ctl3Model.h"
#include "MenuBuyItem.h"
#include "MenuCircuit.h"
#include "MenuEngineSetup.h"
#include "MenuPage.h"
#include "MenuTractorSetup.h"
#include "MowerData.h"
#include "PartChoice.h"
#include "PartKind.h"
#include "StaticGraphic.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VertList.h"

#include <cstring>
#include <vector>

namespace
{
// Runs the part menus on made-up catalogues and feeds them input events, then checks which screen
// is current and what became of the profile's brags, unlock flags, choices and dirty flag.
// WriteCatalogues fills the global MowerData that the screens read, so it must run before a screen
// opens. RecordModel stands in for the model loader and leaves each requested path in the list
// returned here, which SetUp empties. A purchase travels from the part screen to the buy screen in
// one shared PartPurchase record, cleared before and after each test.
std::vector<std::string>& LoadedModels()
{
    static std::vector<std::string> paths;
    return paths;
}

// Returns no model, so the tests need no model files and can still see which one a screen asked
// for. A null path is kept as an empty string.
MDL3* RecordModel(const char* path)
{
    LoadedModels().push_back(path ? path : "");
    return nullptr;
}

// Partner of RecordModel, which hands out nothing that would need freeing.
void ReleaseNothing(MDL3*) {}

// Makes comparisons go by content instead of by pointer, with null equal to the empty string.
std::u16string Str(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

class PartScreensTest : public SetupScreensTest
{
  protected:
    void SetUp() override
    {
        SetupScreensTest::SetUp();
        // The process id keeps test processes that run at the same time from overwriting each
        // other's catalogue.
        mDataFile = ::testing::TempDir() + "partscreens" + std::to_string(getpid()) + ".ini";
        WriteCatalogues(3);
        // Installed before any screen opens, so that no request goes to the real loader.
        Ctl3Model::SetModelLoader(RecordModel, ReleaseNothing);
        LoadedModels().clear();
        MenuClearPartPurchase();
    }

    void TearDown() override
    {
        SetupScreensTest::TearDown();
        Ctl3Model::SetModelLoader(nullptr, nullptr);
        MowerData::Free();
        MenuClearPartPurchase();
        unlink(mDataFile.c_str());
    }

    // chassis chassis items priced 0, 100, 200, ...; four jerseys priced 0, 50, 150, 400.
    void WriteCatalogues(int chassis)
    {
        std::string text = "[Chassis]\nnumChassis=" + std::to_string(chassis) + "\n";
        for (int i = 0; i < chassis; ++i)
        {
            char section[32];
            // Each chassis has a section of its own: index 2 becomes [Chassis02] with the name
            // "Deck 2" and the price 200.
            snprintf(section, sizeof(section), "[Chassis%02d]\n", i);
            text += section;
            text += "name=Deck " + std::to_string(i) + "\ndescription=Deck number " + std::to_string(i) +
                    "\nmodelFile=Models\\Deck" + std::to_string(i) +
                    ".md3\nprice=" + std::to_string(100 * i) + "\n";
        }
        text += "[Jerseys]\nnumItems=4\n";
        const int prices[] = {0, 50, 150, 400};
        for (int i = 0; i < 4; ++i)
        {
            // Jerseys share one section and are told apart by a key prefix, such as 02.price=150.
            // The fixed leading zero holds for indices below ten.
            std::string n = "0" + std::to_string(i);
            text += n + ".name=Jersey " + std::to_string(i) + "\n" + n + ".description=Shirt " +
                    std::to_string(i) + "\n" + n + ".textureFile=Jersey" + std::to_string(i) + ".dds\n" + n +
                    ".price=" + std::to_string(prices[i]) + "\n";
        }
        testfiles::WriteFile(mDataFile, text);
        // Loading again replaces the catalogue, which lets a test call this a second time with
        // another count.
        ASSERT_EQ(MowerData::Load(mDataFile.c_str(), nullptr), 0);
    }

    MenuEngineSetup* OpenParts(int kind)
    {
        // The kind is set beforehand because the screen is opened by name and takes no arguments.
        MenuEngineSetup::SetPartKind(kind);
        return Open<MenuEngineSetup>("MenuEngineSetup");
    }

    void Select(MenuEngineSetup* screen, int index)
    {
        screen->mList->SetSelected(index);
        // Lets the list's change reach the screen, which then updates the lock, the help text, the
        // unlock button and the model.
        Pump();
    }

    // Looked up afresh on each call, since every newly opened screen has its own button.
    Ctl3Base* UnlockButton() { return mManager->FindControl(MBTN_CENTER); }

    std::string mDataFile;
};

TEST_F(PartScreensTest, TheCircuitLeadsToEachOfItsScreens)
{
    struct Case
    {
        int type;
        int id;
        int nextRace;
        const char* leadsTo;
    };
    // The first two rows press the same button; only the stored next race decides between the race
    // and the end of the season.
    const Case cases[] = {
        {SL_MENUCONTROL, CIRCUIT_NEXT_RACE, 0, "MenuNextRace"},
        {SL_MENUCONTROL, CIRCUIT_NEXT_RACE, kProfileSeasonOver, "MenuSeasonOver"},
        {SL_MENUCONTROL, CIRCUIT_TROPHY_DEN, 0, "MenuTrophy"},
        {SL_MENUCONTROL, CIRCUIT_STATS, 0, "MenuStats"},
        {SL_MENUBACK, 0, 0, "MenuMain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.leadsTo);
        // Set before the screen opens and handles the button.
        mProfile->mNextRace = c.nextRace;
        ASSERT_NE(Open<MenuCircuit>("MenuCircuit"), nullptr);
        Offer(c.type, c.id, CTL_ACTIVATED);
        Tick(0.01f);
        EXPECT_EQ(Current(), c.leadsTo);
    }
}

TEST_F(PartScreensTest, TheCircuitRingAndItsHelpTextsCarryTheProfileName)
{
    // The name must be in the profile before the screen opens, as its help texts are checked for
    // it right afterwards.
    Utf16Copy(mProfile->mName, u"Ada", kProfileNameSize);
    MenuCircuit* screen = Open<MenuCircuit>("MenuCircuit");
    ASSERT_NE(screen, nullptr);
    Ctl3Base* next = mManager->FindControl(CIRCUIT_NEXT_RACE);
    Ctl3Base* den = mManager->FindControl(CIRCUIT_TROPHY_DEN);
    Ctl3Base* stats = mManager->FindControl(CIRCUIT_STATS);
    ASSERT_TRUE(next && den && stats);
    EXPECT_EQ(GetFocusedControl(), next);
    // Down runs from the race to the den to the statistics and back to the top, and up from the
    // top wraps to the bottom.
    EXPECT_EQ(next->mLinks[CTL_LINK_DOWN], den);
    EXPECT_EQ(den->mLinks[CTL_LINK_DOWN], stats);
    EXPECT_EQ(stats->mLinks[CTL_LINK_DOWN], next);
    EXPECT_EQ(next->mLinks[CTL_LINK_UP], stats);
    EXPECT_LT(next->mPos.y, den->mPos.y);
    EXPECT_LT(den->mPos.y, stats->mPos.y);
    // A search that may only match at position 0, so the result is 0 exactly when the text begins
    // with the profile line.
    EXPECT_EQ(Str(next->mHelpText).rfind(u"Profile: Ada\n", 0), 0u);
    EXPECT_EQ(Str(stats->mHelpText).rfind(u"Profile: Ada\n", 0), 0u);
    Offer(SL_MENUDOWN);
    Pump();
    EXPECT_EQ(GetFocusedControl(), den);
}

TEST_F(PartScreensTest, BuyingALockedJerseyCostsItsPriceOnceAndFitsIt)
{
    // Covers the 150 of jersey 2 and leaves 350.
    mProfile->mBragsLeft = 500;
    MenuEngineSetup* screen = OpenParts(PART_JERSEY);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->mList->mCount, 4);
    EXPECT_FALSE(screen->mLock->mVisible);
    EXPECT_FALSE(UnlockButton()->mVisible) << "the chosen jersey is unlocked";
    EXPECT_EQ(LoadedModels().back().find("RiderJerseySelect.MD3") != std::string::npos, true);

    Select(screen, 2);
    EXPECT_TRUE(screen->mLock->mVisible);
    EXPECT_TRUE(UnlockButton()->mVisible);
    char16_t expected[kEngineSetupHelpSize];
    // Built from the same text table the screen uses, so the check depends on the price and the
    // brags and not on the wording.
    Utf16Format(expected, kEngineSetupHelpSize, UiText[131], 150, 500);
    EXPECT_EQ(Str(screen->mHelp), Str(expected));

    Accept();
    EXPECT_EQ(Current(), "MenuEngineSetup") << "a locked item cannot be chosen";
    // The refusal is shown by the lock's bump and heard as a single sound.
    EXPECT_GT(screen->mLock->mBumpTime, 0.0f);
    EXPECT_EQ(MenuSoundRequests(MENU_SOUND_LOCKED), 1);

    Offer(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuBuyItem");
    EXPECT_EQ(MenuPartPurchase()->price, 150);
    EXPECT_EQ(Str(MenuPartPurchase()->name), u"Jersey 2");
    Offer(SL_MENUCONTROL, BUY_ITEM_YES, CTL_ACTIVATED);
    ASSERT_EQ(Current(), "MenuEngineSetup");
    EXPECT_EQ(mProfile->mBragsLeft, 350);
    EXPECT_EQ(mProfile->mUnlocked[PART_JERSEY][2], 1);
    EXPECT_EQ(mProfile->mChosen[PART_JERSEY], 2);
    EXPECT_TRUE(mProfile->IsDirty());
    // The purchase opened a new part screen, so the earlier pointer is stale and has to be fetched
    // again.
    screen = dynamic_cast<MenuEngineSetup*>(mManager->mCurrent);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mList->mSelected, 2) << "the bought jersey is the chosen one";
    EXPECT_FALSE(screen->mLock->mVisible);

    // The same purchase once more, by name: nothing is bought twice.
    mManager->SetMenu("MenuBuyItem");
    Offer(SL_MENUCONTROL, BUY_ITEM_YES, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuEngineSetup");
    // A second charge would have left 200.
    EXPECT_EQ(mProfile->mBragsLeft, 350);
}

TEST_F(PartScreensTest, BuyItemChecksWhatItWasHandedAndOtherwiseGoesBack)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, which the lambdas convert to only because they capture
        // nothing; what they change comes in as arguments.
        void (*tamper)(PartPurchase&, Profile*);
    };
    const Case cases[] = {
        {"opened by name with nothing handed", [](PartPurchase& b, Profile*) { b = PartPurchase{}; }},
        {"price above the brags", [](PartPurchase& b, Profile*) { b.price = 10000; }},
        {"negative price", [](PartPurchase& b, Profile*) { b.price = -50; }},
        {"flag outside the profile",
         [](PartPurchase& b, Profile*)
         {
             // Static, so that the address is still valid after the lambda has returned and the
             // record is checked.
             static uint8_t stray = 0;
             b.unlockFlag = &stray;
         }},
        {"chosen field outside the profiles",
         [](PartPurchase& b, Profile*)
         {
             static int32_t stray = 0;
             b.chosen = &stray;
         }},
        {"index past the catalogue",
         [](PartPurchase& b, Profile* p)
         {
             // Index and flag agree with each other and the flag lies within the profile, so only
             // the catalogue's three items can rule this one out.
             b.index = 19;
             b.unlockFlag = &p->mUnlocked[b.kind][19];
         }},
        {"kind out of range", [](PartPurchase& b, Profile*) { b.kind = 9; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case starts over from a default profile with 500 brags, more than the 200 that
        // chassis 2 costs, so a refusal can only come from the tampering.
        mProfile->SetDefaults();
        mProfile->CopyTo(mProfile);
        mProfile->mBragsLeft = 500;
        MenuEngineSetup* screen = OpenParts(PART_CHASSIS);
        ASSERT_NE(screen, nullptr);
        Select(screen, 2);
        Offer(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
        ASSERT_EQ(Current(), "MenuBuyItem");
        // Shows that the record was good before the change, which pins the failure below on the
        // change alone.
        ASSERT_TRUE(PartPurchaseIsValid(*MenuPartPurchase()));
        c.tamper(*MenuPartPurchase(), mProfile);
        EXPECT_FALSE(PartPurchaseIsValid(*MenuPartPurchase()));
        // Opened again so that the screen meets the altered record from the start.
        mManager->SetMenu("MenuBuyItem");
        Offer(SL_MENUCONTROL, BUY_ITEM_YES, CTL_ACTIVATED);
        EXPECT_EQ(Current(), "MenuEngineSetup");
        EXPECT_EQ(mProfile->mBragsLeft, 500);
        EXPECT_EQ(mProfile->mUnlocked[PART_CHASSIS][2], 0);
        EXPECT_FALSE(mProfile->IsDirty());
    }
    mManager->SetMenu("MenuBuyItem");
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuEngineSetup");
}

TEST_F(PartScreensTest, WithoutEnoughBragsThereIsNoUnlock)
{
    // One short of the 200 that chassis 2 costs, but enough for chassis 1 at 100.
    mProfile->mBragsLeft = 199;
    MenuEngineSetup* screen = OpenParts(PART_CHASSIS);
    Select(screen, 2);
    EXPECT_TRUE(screen->mLock->mVisible);
    EXPECT_FALSE(UnlockButton()->mVisible);
    // Sent although the button is hidden, because its event can still arrive; the screen has to
    // refuse it by itself.
    Offer(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuEngineSetup");
    Select(screen, 1);
    EXPECT_TRUE(UnlockButton()->mVisible) << "100 brags are covered";
    EXPECT_NE(LoadedModels().back().find("Deck1.md3"), std::string::npos);
}

TEST_F(PartScreensTest, AGuestChoosesAmongTheMainProfilesUnlockedItemsWithoutChangingIt)
{
    mProfile->mBragsLeft = 5000;
    // Set on the main profile only: a guest's items are unlocked by these flags, while the choice
    // goes into the guest's own profile.
    mProfile->mUnlocked[PART_CHASSIS][1] = 1;
    mGame->mNumCurLocalPlayers = 2;
    // Player 1 of two is the guest, player 0 the main profile's owner.
    mGame->mSetupPlayer = 1;
    Profile* guest = mGame->mProfiles[1];
    MenuEngineSetup* screen = OpenParts(PART_CHASSIS);
    ASSERT_NE(screen, nullptr);
    Select(screen, 2);
    EXPECT_FALSE(UnlockButton()->mVisible);
    EXPECT_EQ(Str(screen->mHelp), Str(UiText[132]));
    Offer(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
    EXPECT_EQ(Current(), "MenuEngineSetup") << "the hot key of the hidden button unlocks nothing";
    Select(screen, 1);
    Accept();
    EXPECT_EQ(Current(), "MenuTractorSetup");
    EXPECT_EQ(guest->mChosen[PART_CHASSIS], 1);
    EXPECT_EQ(mProfile->mChosen[PART_CHASSIS], 0);
    EXPECT_FALSE(mProfile->IsDirty());

    // Back to the main player alone, whose choice is still item 0, so accepting it changes nothing
    // and leaves the profile without unsaved changes.
    mGame->mNumCurLocalPlayers = 1;
    mGame->mSetupPlayer = 0;
    screen = OpenParts(PART_CHASSIS);
    Accept();
    EXPECT_EQ(Current(), "MenuTractorSetup");
    EXPECT_FALSE(mProfile->IsDirty()) << "the same item again is no change";
    screen = OpenParts(PART_CHASSIS);
    Select(screen, 1);
    Accept();
    EXPECT_EQ(mProfile->mChosen[PART_CHASSIS], 1);
    EXPECT_TRUE(mProfile->IsDirty());
}

TEST_F(PartScreensTest, CataloguesAndStoredChoicesBeyondTheUnlockFlagsStayInRange)
{
    WriteCatalogues(25);
    // The file offers 25 items, but the count stops at the number of unlock flags a profile has
    // for a kind.
    EXPECT_EQ(PartChoiceCount(PART_CHASSIS), kPartKindItemMax);
    mProfile->mChosen[PART_CHASSIS] = 40;
    MenuEngineSetup* screen = OpenParts(PART_CHASSIS);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mList->mCount, kPartKindItemMax);
    // The stored choice of 40 is pulled back to the last item, and so is the selection of 30
    // below.
    EXPECT_EQ(screen->mList->mSelected, kPartKindItemMax - 1);
    Select(screen, 30);
    EXPECT_EQ(screen->mList->mSelected, kPartKindItemMax - 1);
    Accept();
    EXPECT_EQ(Current(), "MenuEngineSetup") << "the last item is locked";

    // One below the range, the first value past its end and one far beyond. Each gives an empty
    // list on which accepting and unlocking do nothing.
    for (int kind : {-1, (int)PART_KIND_COUNT, 99})
    {
        screen = OpenParts(kind);
        ASSERT_NE(screen, nullptr) << kind;
        EXPECT_EQ(screen->mList->mCount, 0);
        Accept();
        Offer(SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED);
        EXPECT_EQ(Current(), "MenuEngineSetup");
    }
    PartChoice item;
    // Item 20 is in the file of 25 but beyond the flags, so it is refused just like a negative
    // index.
    EXPECT_EQ(PartChoiceOf(PART_CHASSIS, 20, &item), -1);
    EXPECT_EQ(PartChoiceOf(PART_JERSEY, -1, &item), -1);
}
} // namespace
