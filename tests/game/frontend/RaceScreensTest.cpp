// The screens around a race on a fake clock: the intro's pages and its hand-over to the race, the pause
// menu and its question, the pad prompt, the results, the finishing order, the save page and the end of the
// season.
#include "FrontEndFixture.h"

#include "Ent3Base.h"
#include "EntSearch.h"
#include "Game.h"
#include "MenuConfirm2.h"
#include "MenuFinishOrder.h"
#include "MenuGameRunning.h"
#include "MenuInGame.h"
#include "MenuInsertController.h"
#include "MenuPage.h"
#include "MenuPostRace.h"
#include "MenuRaceIntro.h"
#include "MenuSaveProfile.h"
#include "MenuSeasonOver.h"
#include "MusicPlayer.h"
#include "Profile.h"
#include "RacePause.h"
#include "RaceRacer.h"
#include "SaveStorage.h"
#include "SlController.h"
#include "SlLog.h"
#include "SoundSystem.h"
#include "StaticTextBox.h"
#include "TestFiles.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Text.h"

#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Makes UTF-16 text printable for failure messages and comparable with plain literals. A null
// pointer gives an empty string. Every unit from 0x80 up becomes one '?', so two different
// accented names can narrow to the same text.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out += *s < 0x80 ? (char)*s : '?';
    return out;
}

// The screens of the other menus the race screens lead to.
#define STAND_IN(Type, Name)                                                                                 \
    class Type : public TestScreenOf<Type>                                                                   \
    {                                                                                                        \
      public:                                                                                                \
        static constexpr char kClassName[] = Name;                                                           \
    }
STAND_IN(CircuitStandIn, "MenuCircuit");
STAND_IN(QuickTrackStandIn, "MenuQuickTrack");
STAND_IN(MultiplayerStandIn, "MenuMultiplayer");
STAND_IN(OptionsStandIn, "MenuOptions");
STAND_IN(LoadingWorldStandIn, "MenuLoadingWorld");
#undef STAND_IN

// A racer of the results: a name, a race time and a best lap.
class ResultRacer : public EntClassOf<ResultRacer, Ent3Base>, public RaceRacer
{
  public:
    // The name Make and the entity system know the class by; it has to be registered in SetUp
    // before a test makes a racer.
    static constexpr char kClassName[] = "ResultRacer";

    int RaceLaps() override { return laps; }
    float RaceBestLap() override { return bestLap; }
    float RaceTotalTime() override { return raceTime; }
    const char16_t* RaceName() override { return name.c_str(); }
    // Every racer reports the same progress, and the setters below drop what they are given, so
    // only the name, the laps and the two times can differ from racer to racer.
    int64_t GetProgressKey() override { return 0; }
    void SetRacePosition(int) override {}
    void SetPad(int) override {}
    void SetGate(int) override {}
    void SetupLocalRacer(Profile*) override {}
    int SetupComputerRacer(int) override { return 0; }

    // RaceName hands out a pointer into this string, so it holds only until the name is changed or
    // the racer is destroyed.
    std::u16string name;
    // Compared with the game's lap count by CheckRacerLaps; a test finishes a racer by raising it
    // and then calling that method.
    int laps = 0;
    float raceTime = 0;
    float bestLap = 0;
};

// The tests work on the Game singleton and the first profile rather than on private copies. SetUp
// therefore puts every value they rely on into a known state, and TearDown takes out whatever
// would point back into a finished test.
class RaceScreensTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        SlLogSetMask(0);
        // The stand-ins first, so that they take the names of screens built elsewhere.
        CircuitStandIn::Register("");
        QuickTrackStandIn::Register("");
        MultiplayerStandIn::Register("");
        OptionsStandIn::Register("");
        LoadingWorldStandIn::Register("");
        ResultRacer::Register("");
        FrontEndRegisterScreens("");
        mGame = Game::Get();
        // The game holds just the address of the fixture's font, so TearDown has to clear both
        // pointers before the fixture goes.
        mGame->mFontMenu = &mFont.font;
        mGame->mFontLarge = &mFont.font;
        // With saving on, the way out of the results passes through the save page; tests of the
        // shorter way switch it off themselves.
        mGame->SetSavingEnabled(1);
        // An alias of the first profile slot, not a copy: what a test writes here is what the
        // screens read for the first player.
        mProfile = mGame->mProfiles[0];
        mProfile->SetDefaults();
        Utf16Copy(mGame->mTrack->name, u"Back Yard", kTrackNameSize);
        Utf16Copy(mGame->mTrack->descrip, u"A dirt loop", kTrackDescripSize);
        // The track number is also the index of the track's records in the profile, which is why
        // the intro test writes its best lap to mBestLap[3].
        mGame->mTrack->uuid = 3;
        // An empty script makes the intro count as done as soon as its screen opens. Tests that
        // need a running intro set mIntroDone back to 0 after opening it.
        mGame->mTrack->script[0] = '\0';
        mGame->mGameMode = GM_FREE;
        // No pad is connected and none is in use, so the pad prompt has nothing to wait for until
        // a test says so.
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            SlControllerGet(pad)->connected = 0;
        SlControllerSetAllInUse(0);
    }

    void TearDown() override
    {
        // The slots may still refer to racers made for this test; fresh slots drop them before the
        // base class tears down.
        for (RacerSlot& slot : mGame->mRacers)
            slot = RacerSlot();
        mGame->mNumRacers = 4;
        mGame->mFontMenu = nullptr;
        mGame->mFontLarge = nullptr;
        // Several tests end on the pause menu or the pad prompt with the world still paused.
        mGame->mWorld.Unpause();
        mProfile->SetDefaults();
        mProfile->CopyTo(mProfile);
        SlControllerSetAllInUse(0);
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            SlControllerGet(pad)->connected = 0;
        FrontEndTest::TearDown();
        Game::Release();
    }

    // Opens a screen through the manager as the game does, by class name. The result is null when
    // the screen is missing or is not a T, so callers assert on it. Passing a name allows a screen
    // to be opened through a base type such as Menu3Base.
    template <class T> T* Open(const char* name = T::kClassName)
    {
        return dynamic_cast<T*>(mManager->SetMenu(name));
    }

    // The front entry of the screen list, or an empty string when there is none, so a comparison
    // fails cleanly instead of reading an empty vector.
    std::string Current() const
    {
        std::vector<std::string> names = Screens();
        return names.empty() ? "" : names.front();
    }

    // The fake clock: updates of dt until t seconds have passed since the last call of Rewind.
    void RunTo(float t, float dt = 0.01f)
    {
        // The half step absorbs the rounding of the summed floats. For t = 0.3 and dt = 0.01 the
        // loop goes on at 0.29, since 0.295 is below 0.3, and stops at about 0.30 after 30
        // updates, even if the sum is a hair short. A time already passed runs no update.
        while (mClock + dt / 2 < t)
        {
            Tick(dt);
            mClock += dt;
        }
    }
    // Resets the test's own count only; the timers of an open screen keep running. It belongs
    // right after opening a screen, before the first update.
    void Rewind() { mClock = 0.0f; }

    // Writes the profile and applies it at once, so that a later check for the same three numbers
    // shows whether the profile's values are in force again after a mute.
    void SetVolumes(float engine, float effects, float music)
    {
        mProfile->mEngineVolume = engine;
        mProfile->mEffectsVolume = effects;
        mProfile->mMusicVolume = music;
        mGame->ApplyProfileVolumes();
    }

    // The music is judged by its target volume, the other two by their group volumes. The text
    // passed in tells the calls apart, since a failure is reported at a line in here.
    void ExpectVolumes(float engine, float effects, float music, const char* when)
    {
        EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_ENGINE), engine) << when;
        EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_EFFECTS), effects) << when;
        EXPECT_FLOAT_EQ(MusicTargetVolume(), music) << when;
    }

    FakeFont mFont;
    Game* mGame = nullptr;
    Profile* mProfile = nullptr;
    float mClock = 0.0f;
};

// Page 0 is the pause between two pages. In a points race it lasts to 0.6 s, page 3 to 5.6, a
// pause to 6.2, page 1 to 11.2, a pause to 11.8, page 2 to 21.8, a pause to 22.4, and then page 3
// comes round again. The other known modes alternate two pages in the same way.
TEST_F(RaceScreensTest, TheIntroCyclesThePagesOfTheGameMode)
{
    struct Step
    {
        // Seconds since Rewind. The steps of a case must ascend, because RunTo cannot go back.
        float t;
        int page;
    };
    struct Case
    {
        int mode;
        const char16_t* title;
        std::vector<Step> steps;
    };
    // Pauses of 0.6 s; facts, points, practice and multiplayer pages 5 s; the description 10 s.
    const Case cases[] = {
        {GM_POINTS,
         u"POINTS RACE",
         {{0.3f, 0},
          {0.75f, 3},
          {5.5f, 3},
          {5.9f, 0},
          {6.35f, 1},
          {11.1f, 1},
          {11.5f, 0},
          {11.95f, 2},
          {21.7f, 2},
          {22.1f, 0},
          {22.55f, 3}}},
        {GM_FREE, u"FREE MOW", {{0.3f, 0}, {0.75f, 1}, {5.9f, 0}, {6.35f, 2}, {16.5f, 0}, {16.95f, 1}}},
        {GM_PRACTICE,
         u"PRACTICE RUN",
         {{0.3f, 0}, {0.75f, 4}, {5.9f, 0}, {6.35f, 2}, {16.5f, 0}, {16.95f, 4}}},
        {GM_MULTI,
         u"MOWTIPLE PLAYERS",
         {{0.3f, 0}, {0.75f, 2}, {10.9f, 0}, {11.35f, 5}, {16.5f, 0}, {16.95f, 2}}},
        // An unknown mode has only the pause page, and the title says so.
        {9, u"Error", {{0.3f, 0}, {0.9f, 0}, {30.0f, 0}}},
    };
    for (const Case& c : cases)
    {
        // The mode has to be set before the screen opens: the title is checked before any update
        // has run.
        mGame->mGameMode = c.mode;
        MenuRaceIntro* intro = Open<MenuRaceIntro>();
        ASSERT_NE(intro, nullptr);
        // Opening has just marked the intro as done, for the track has no script. Left at 1, the
        // first update would start the race instead of showing pages.
        mGame->mIntroDone = 0;
        Rewind();
        bool titled = false;
        // Looks at the direct children of the screen's node. The cast to Obj3Base is unchecked, so
        // each child must hold one; the dynamic cast then passes over those that are not controls.
        for (Ent* e = intro->mNode->firstChild; e; e = e->next)
            if (Ctl3Base* control = dynamic_cast<Ctl3Base*>(static_cast<Obj3Base*>(e->object)))
                titled = titled || Utf16Compare(control->mText, c.title) == 0;
        EXPECT_TRUE(titled) << "mode " << c.mode;
        for (const Step& s : c.steps)
        {
            // The samples lie at least 0.1 s, or ten updates, away from a page change, so the
            // rounding of the clock cannot move one to a neighbouring page.
            RunTo(s.t);
            EXPECT_EQ(intro->CurrentPage(), s.page) << "mode " << c.mode << " at " << s.t << " s";
        }
    }
}

// Each case opens a new intro and runs it to a moment when the wanted page is up: 0.75 s for the
// first page, 6.35 s for the second one after a 5 s page, and 11.35 s in multiplayer, where the 10
// s description comes first.
TEST_F(RaceScreensTest, TheIntroPagesTellTheRaceFacts)
{
    mGame->mNumLaps = 3;
    mGame->mNumRacers = 6;
    // Grid slots count from 0 and the page counts from 1, so slot 5 reads as "Grid Position: 6".
    mGame->mRacers[0].gridSlot = 5;
    // With 100 points already won on this track, the points page asks for 400 more, which makes
    // 500 in all.
    mProfile->mTrackPoints = 100;
    mProfile->mPracticesLeft = 2;
    struct Case
    {
        int mode;
        float t;
        float bestLap;
        const char16_t* text;
    };
    const Case cases[] = {
        {GM_POINTS, 0.75f, 0.0f,
         u"1st: 1500\n2nd: 1000\n3rd: 500\nFinish Bonus: 150\n\nPoints needed to advance: 400"},
        {GM_POINTS, 6.35f, 0.0f,
         u"Back Yard\n\nLaps: 3\nRacers: 6\nGrid Position: 6\n\nPersonal Best Lap:-:--.--"},
        {GM_FREE, 0.75f, 65.5f,
         u"Back Yard\n\nLaps: 3\nRacers: 6\nGrid Position: 6\n\nPersonal Best Lap:1:05.50"},
        {GM_FREE, 6.35f, 0.0f, u"Back Yard\n\nA dirt loop"},
        {GM_PRACTICE, 0.75f, 42.0f, u"Back Yard\n\n2 practice runs left\n\nPersonal Best Lap: 42.00"},
        {GM_MULTI, 11.35f, 0.0f, u"MULTIMOW!\n\nBack Yard\n\nLaps: 3\nTotal Racers: 6\n"},
    };
    for (const Case& c : cases)
    {
        mGame->mGameMode = c.mode;
        // Index 3 is the track number given in SetUp. A best lap of 0 means none and shows as
        // dashes, 65.5 s shows as 1:05.50, and 42 s, being under a minute, has a space in front
        // instead of the minutes.
        mProfile->mBestLap[3] = c.bestLap;
        MenuRaceIntro* intro = Open<MenuRaceIntro>();
        ASSERT_NE(intro, nullptr);
        mGame->mIntroDone = 0;
        Rewind();
        RunTo(c.t);
        // Compared in UTF-16, so nothing is lost by narrowing; Narrow serves the message alone.
        EXPECT_TRUE(std::u16string(intro->mText) == c.text)
            << "mode " << c.mode << ": " << Narrow(intro->mText);
    }
}

// The flag mIntroDone is the whole link between the intro and the race: the script's absence or a
// key press sets it, and the next update sees it, starts the race and opens the running screen.
TEST_F(RaceScreensTest, TheRaceStartsOnceTheIntroIsDone)
{
    // A track without an intro script: the intro is done before the first update.
    ASSERT_NE(Open<MenuRaceIntro>(), nullptr);
    EXPECT_EQ(mGame->mIntroDone, 1);
    // A marker: starting the race clears it, so a 0 afterwards shows that the race was started and
    // not merely its screen opened.
    mGame->mRaceOver = 1;
    Tick(0.05f);
    EXPECT_EQ(Current(), "MenuGameRunning");
    EXPECT_EQ(mGame->mRaceOver, 0) << "the race was started";

    // Accept ends a running intro; the race starts on the next update.
    ASSERT_NE(Open<MenuRaceIntro>(), nullptr);
    // Undoes the flag that opening has set, so that the intro survives the update below and the
    // key press is what ends it.
    mGame->mIntroDone = 0;
    Tick(0.05f);
    EXPECT_EQ(Current(), "MenuRaceIntro");
    Offer(SL_MENUSELECT);
    EXPECT_EQ(mGame->mIntroDone, 1);
    EXPECT_EQ(Current(), "MenuRaceIntro");
    Tick(0.05f);
    EXPECT_EQ(Current(), "MenuGameRunning");
}

// FormatResult needs no open screen, just a slot and the number of racers. The place line appears
// with more than one racer, the two praise lines follow their flags, and the brag line is left out
// at 0 brags.
TEST_F(RaceScreensTest, TheResultTextOfTheFirstPlayer)
{
    struct Case
    {
        // Places count from 0, and -1 stands for a racer without a place. Anything but 0, 1 and 2
        // gets "NICE TRY".
        int racers, place;
        float bestLap;
        // The first flag brings "Best Lap Time!", the second "Personal Lap Record!"; they are
        // independent, as the second and third players' cases show.
        uint8_t fastest, record;
        int brags;
        const char16_t* text;
    };
    const Case cases[] = {
        // A practice run: one racer, no place line.
        {1, 0, 65.5f, 0, 0, 1, u"Fastest Lap: 1:05.50\n\nBragging Rights: 1\n"},
        {6, 0, 30.25f, 1, 1, 14,
         u"FIRST PLACE!\n\nFastest Lap: 30.25\nBest Lap Time!\nPersonal Lap Record!\n\nBragging Rights: "
         u"14\n"},
        {6, 1, 31.0f, 0, 1, 10,
         u"SECOND PLACE!\n\nFastest Lap: 31.00\nPersonal Lap Record!\n\nBragging Rights: 10\n"},
        {6, 2, 32.0f, 1, 0, 8, u"THIRD PLACE!\n\nFastest Lap: 32.00\nBest Lap Time!\n\nBragging Rights: 8\n"},
        // No brags earned: no brag line.
        {4, 3, 45.0f, 0, 0, 0, u"NICE TRY\n\nFastest Lap: 45.00\n\n"},
        {4, -1, 0.0f, 0, 0, 0, u"NICE TRY\n\nFastest Lap: 0.00\n\n"},
    };
    for (const Case& c : cases)
    {
        // A new slot for each case, so that no flag or brag is carried over from the case before.
        RacerSlot slot;
        slot.place = c.place;
        slot.bestLap = c.bestLap;
        slot.fastestLap = c.fastest;
        slot.newRecord = c.record;
        slot.brags = c.brags;
        char16_t text[kPostRaceTextSize];
        MenuPostRace::FormatResult(text, kPostRaceTextSize, slot, c.racers);
        EXPECT_TRUE(std::u16string(text) == c.text) << Narrow(text);
    }
    RacerSlot slot;
    slot.place = 0;
    slot.brags = 14;
    // Room for 11 characters and the terminator: "FIRST PLACE" fits exactly and the exclamation
    // mark is the first to be cut.
    char16_t small[12];
    MenuPostRace::FormatResult(small, 12, slot, 6);
    EXPECT_TRUE(std::u16string(small) == u"FIRST PLACE") << "cut and terminated: " << Narrow(small);
}

TEST_F(RaceScreensTest, TheResultsLeadToTheFinishingOrderAndThroughTheSaveToTheModeMenu)
{
    // With a single racer the result has no place line, although the slot holds place 0.
    mGame->mNumRacers = 1;
    mGame->mRacers[0].place = 0;
    mGame->mRacers[0].bestLap = 20.0f;
    MenuPostRace* results = Open<MenuPostRace>();
    ASSERT_NE(results, nullptr);
    // The text is there without an update, so it is put together while the screen opens.
    EXPECT_EQ(Narrow(results->mResult), "Fastest Lap: 20.00\n\n");
    Offer(SL_MENUDOWN);
    EXPECT_EQ(Current(), "MenuPostRace");
    Offer(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuFinishOrder");
    Offer(SL_MENUSELECT);
    ASSERT_EQ(Current(), "MenuSaveProfile");
    // The mode from SetUp is free mowing, so the save page is told to go on to the track chooser.
    EXPECT_STREQ(mManager->mCurrent->mNextMenu, "MenuQuickTrack");

    // The second way out: the finishing order skips the save page altogether, and a points race
    // returns to the circuit.
    mGame->SetSavingEnabled(0);
    mGame->mGameMode = GM_POINTS;
    Open<MenuFinishOrder>();
    Offer(SL_MENUSELECT);
    EXPECT_EQ(Current(), "MenuCircuit") << "without saving, straight to the mode menu";
}

// The results open from CheckRacerLaps, not from the running screen. One local player gets a
// personal result first, while two go straight to the shared finishing order.
TEST_F(RaceScreensTest, TheLastLocalPlayerToFinishOpensTheResults)
{
    GameInstallFrontEnd();
    // The game opens the results through this pointer. The manager belongs to the fixture, so the
    // pointer is cleared again at the end of the test.
    mGame->mMenuManager = mManager;
    struct Case
    {
        int locals;
        const char* results;
    };
    for (const Case& c : {Case{1, "MenuPostRace"}, Case{2, "MenuFinishOrder"}})
    {
        ASSERT_NE(Open<MenuGameRunning>(), nullptr);
        mGame->mNumRacers = 3;
        mGame->mNumLaps = 1;
        // The flag and the two counters below have moved on in the previous round; without the
        // reset the second race would begin as already over.
        mGame->mRaceOver = 0;
        mGame->mPlayersFinished = 0;
        mGame->mNextPlace = 0;
        ResultRacer* racers[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            mGame->mRacers[i] = RacerSlot();
            // Local players are numbered from 0 and -1 marks a computer racer. The third racer is
            // a computer racer in both rounds and never finishes, which must not hold up the
            // results.
            mGame->mRacers[i].localPlayer = i < c.locals ? i : -1;
            racers[i] = Make<ResultRacer>(mRoot);
            ASSERT_NE(racers[i], nullptr);
            mGame->mRacers[i].entity = racers[i];
        }
        // Finishes the local players from the last to the first. With two players the running
        // screen is checked before each finish, so a race that closed after the first one would be
        // caught.
        for (int i = c.locals - 1; i >= 0; --i)
        {
            EXPECT_EQ(Current(), "MenuGameRunning") << c.locals << " players, " << i + 1 << " racing";
            // Two laps are more than the single lap of this race, so the next check books the
            // racer as finished.
            racers[i]->laps = 2;
            mGame->CheckRacerLaps();
        }
        EXPECT_EQ(mGame->mRaceOver, 1);
        EXPECT_EQ(Current(), c.results) << c.locals << " players";
    }
    mGame->mMenuManager = nullptr;
    GameRemoveFrontEnd();
}

// A finished racer goes to the row of its place, whatever its slot: Ada in slot 0 has place 1 and
// lands in the second row. Rows without a finished racer stay empty.
TEST_F(RaceScreensTest, TheFinishingOrderFillsTheRowsOfTheRacersWhoFinished)
{
    struct Racer
    {
        const char16_t* name;
        int place;
        int local;
        float raceTime, bestLap;
        bool entity;
    };
    // Six racers, four finished; a finished racer whose entity is gone and one booked past the rows.
    const Racer racers[] = {
        {u"Ada", 1, 1, 95.5f, 30.0f, true},
        {u"Bo", 0, 0, 90.0f, 29.0f, true},
        {u"Cy", -1, 0, 0, 0, true},
        {u"Di", 3, 0, 101.0f, 33.0f, true},
        {u"Ed", 2, 0, 99.0f, 31.0f, true},
        {u"Flo", -1, 0, 0, 0, true},
        {u"Gone", 4, 0, 120.0f, 40.0f, false},
        {u"Late", 9, 0, 130.0f, 41.0f, true},
    };
    mGame->mNumRacers = 6;
    for (int i = 0; i < (int)(sizeof(racers) / sizeof(racers[0])); ++i)
    {
        const Racer& r = racers[i];
        RacerSlot& slot = mGame->mRacers[i];
        slot.place = r.place;
        slot.localPlayer = r.local ? 0 : -1;
        // Leaves a slot that has a place but no racer to ask for name and times. Its place is 4,
        // so the fifth row must stay unfilled.
        if (!r.entity)
            continue;
        ResultRacer* racer = Make<ResultRacer>(mRoot);
        ASSERT_NE(racer, nullptr);
        racer->name = r.name;
        racer->raceTime = r.raceTime;
        racer->bestLap = r.bestLap;
        slot.entity = racer;
    }
    FinishOrderRow rows[kRacerSlots];
    // The count follows mNumRacers and not the number of finishers, so two of the six rows are
    // empty.
    ASSERT_EQ(MenuFinishOrder::CollectRows(rows), 6);
    struct Expected
    {
        int filled, local;
        const char* name;
        float raceTime, bestLap;
    };
    const Expected expected[6] = {{1, 0, "Bo", 90.0f, 29.0f}, {1, 1, "Ada", 95.5f, 30.0f},
                                  {1, 0, "Ed", 99.0f, 31.0f}, {1, 0, "Di", 101.0f, 33.0f},
                                  {0, 0, "", 0, 0},           {0, 0, "", 0, 0}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(rows[i].filled, expected[i].filled) << "row " << i;
        EXPECT_EQ(rows[i].local, expected[i].local) << "row " << i;
        EXPECT_EQ(Narrow(rows[i].name), expected[i].name) << "row " << i;
        EXPECT_FLOAT_EQ(rows[i].raceTime, expected[i].raceTime) << "row " << i;
        EXPECT_FLOAT_EQ(rows[i].bestLap, expected[i].bestLap) << "row " << i;
    }
}

// The page stays up for about a second and acts when that time is over: it writes the profile if
// saving is enabled and then moves on. With saving disabled it says so and moves on without a
// file.
TEST_F(RaceScreensTest, TheSavePageSavesOnlyWhenSavingIsEnabled)
{
    // The process number keeps test runs at the same time out of each other's folder.
    std::string folder = ::testing::TempDir() + "racescreens" + std::to_string(getpid()) + "/";
    testfiles::RemoveAll(folder);
    mkdir(folder.c_str(), 0755);
    std::string oldFolder = SaveGetFolder();
    // An assertion, not an expectation: if the folder cannot be set, the test stops before it
    // could write a profile anywhere else.
    ASSERT_EQ(SaveSetFolder(folder.c_str()), 0);
    struct Case
    {
        int saving;
        const char* next;
        const char* status;
        const char* after;
        bool written;
    };
    const Case cases[] = {
        {0, "MenuCircuit", "Continuing without saving...", "MenuCircuit", false},
        {1, "MenuQuickTrack", "Saving profile \"Tess\"...", "MenuQuickTrack", true},
        // No next screen: the main menu rather than none.
        {1, "", "Saving profile \"Tess\"...", "MenuMain", true},
    };
    for (const Case& c : cases)
    {
        // Removes the file of the previous round; otherwise the existence check below could pass
        // on an old file.
        testfiles::RemoveAll(folder + "Tess");
        // The name appears in the status line and is also the folder the profile is written to.
        mProfile->SetName(u"Tess");
        mGame->SetSavingEnabled(c.saving);
        GoToSaveProfile(c.next);
        MenuSaveProfile* page = dynamic_cast<MenuSaveProfile*>(mManager->mCurrent);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Narrow(page->mStatus), c.status);
        Rewind();
        // Just before the second is up nothing may have happened yet, neither the change of screen
        // nor the write; both are looked for at 1.05 s.
        RunTo(0.9f);
        EXPECT_EQ(Current(), "MenuSaveProfile") << "a second on the page";
        EXPECT_FALSE(testfiles::Exists(folder + "Tess/Profile.dat"));
        RunTo(1.05f);
        EXPECT_EQ(Current(), c.after) << c.status;
        EXPECT_EQ(testfiles::Exists(folder + "Tess/Profile.dat") != 0, c.written) << c.status;
    }
    mProfile->CopyTo(mProfile);
    SaveSetFolder(oldFolder.c_str());
    testfiles::RemoveAll(folder);
}

TEST_F(RaceScreensTest, ThePauseMenuSilencesTheRaceAndResumingRestoresTheProfilesVolumes)
{
    // Three different values, so that a volume restored to the wrong group would show.
    SetVolumes(0.7f, 0.6f, 0.4f);
    struct Case
    {
        const char* how;
        int type;
        intptr_t a;
    };
    // The two ways back to the race: the Start press, and the Resume entry, whose number arrives
    // as the first value of a control event.
    const Case resumes[] = {{"Start", SL_MENUSTART, 0}, {"Resume", SL_MENUCONTROL, INGAME_RESUME}};
    for (const Case& c : resumes)
    {
        ASSERT_NE(Open<MenuGameRunning>(), nullptr);
        Offer(SL_MENUDOWN);
        EXPECT_EQ(Current(), "MenuGameRunning");
        Offer(SL_KEYDOWN, kGameRunningPauseKey);
        ASSERT_EQ(Current(), "MenuInGame");
        EXPECT_EQ(mGame->mWorld.mPaused, 1);
        ExpectVolumes(0.0f, 0.0f, 0.0f, "paused");
        // Neither Esc nor back resumes.
        Offer(SL_KEYDOWN, kGameRunningPauseKey);
        Offer(SL_MENUBACK);
        EXPECT_EQ(Current(), "MenuInGame");
        ExpectVolumes(0.0f, 0.0f, 0.0f, "still paused");
        Offer(c.type, c.a, 0);
        EXPECT_EQ(Current(), "MenuGameRunning") << c.how;
        EXPECT_EQ(mGame->mWorld.mPaused, 0) << c.how;
        ExpectVolumes(0.7f, 0.6f, 0.4f, c.how);
    }
    ASSERT_NE(Open<MenuGameRunning>(), nullptr);
    Offer(SL_MENUSTART);
    EXPECT_EQ(Current(), "MenuInGame") << "Start pauses as well";
    // Leaving for the options sets a flag that records where they were opened from. It is global
    // and outlives the screen, so the test clears it by hand.
    Offer(SL_MENUCONTROL, INGAME_OPTIONS, 0);
    EXPECT_EQ(Current(), "MenuOptions");
    EXPECT_EQ(RaceOptionsFromPause(), 1);
    RaceSetOptionsFromPause(0);
}

// The pause menu stores the kind of question and opens the confirmation, which takes both its text
// and the target of "Yes" from that kind. "No" goes back to the pause menu for either kind.
TEST_F(RaceScreensTest, TheQuestionBeforeQuittingOrRestarting)
{
    SetVolumes(0.7f, 0.6f, 0.4f);
    struct Case
    {
        int entry;
        int kind;
        const char* question;
        const char* afterYes;
    };
    const Case cases[] = {
        {INGAME_QUIT, RACE_CONFIRM_QUIT, "quit the race", "MenuQuickTrack"},
        {INGAME_RESTART, RACE_CONFIRM_RESTART, "restart the race", "MenuLoadingWorld"},
    };
    for (const Case& c : cases)
    {
        for (int yes = 0; yes < 2; ++yes)
        {
            ASSERT_NE(Open<MenuInGame>(), nullptr);
            Offer(SL_MENUCONTROL, c.entry, 0);
            ASSERT_EQ(Current(), "MenuConfirm2");
            EXPECT_EQ(RaceGetConfirmKind(), c.kind);
            StaticTextBox* box = nullptr;
            // Stops at the first text box among the children of the screen, which holds the
            // question.
            for (Ent* e = mManager->mCurrent->mNode->firstChild; e && !box; e = e->next)
                box = dynamic_cast<StaticTextBox*>(static_cast<Obj3Base*>(e->object));
            ASSERT_NE(box, nullptr);
            std::string shown;
            // The box wraps its text, so the lines are joined with spaces; a phrase such as "quit
            // the race" is then found even when it breaks across two lines. Line returns null past
            // the last one.
            for (int i = 0; box->Line(box->mCurrent, i); ++i)
                shown += Narrow(box->Line(box->mCurrent, i)) + " ";
            EXPECT_NE(shown.find(c.question), std::string::npos) << shown;
            // A marker that "Yes" has to clear, for quitting as well as for restarting.
            mGame->mRaceOver = 1;
            Offer(SL_MENUCONTROL, yes ? CONFIRM2_YES : CONFIRM2_NO, 0);
            if (!yes)
            {
                EXPECT_EQ(Current(), "MenuInGame");
                continue;
            }
            EXPECT_EQ(Current(), c.afterYes);
            EXPECT_EQ(mGame->mRaceOver, 0);
            ExpectVolumes(0.7f, 0.6f, 0.4f, c.afterYes);
        }
    }
    // A kind that is neither: "Error", Yes stays, and No still goes back to the pause menu.
    RaceSetConfirmKind(7);
    ASSERT_NE(Open<MenuConfirm2>(), nullptr);
    Offer(SL_MENUCONTROL, CONFIRM2_YES, 0);
    EXPECT_EQ(Current(), "MenuConfirm2");
    Offer(SL_MENUCONTROL, CONFIRM2_NO, 0);
    EXPECT_EQ(Current(), "MenuInGame");
    // The kind is global, so the odd value must not be left for later tests.
    RaceSetConfirmKind(RACE_CONFIRM_QUIT);
}

TEST_F(RaceScreensTest, TheControllerPromptWaitsForTheMissingPad)
{
    // All pads are connected first, so that exactly one pad, number 2, is both in use and missing.
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        SlControllerGet(pad)->connected = 1;
    SlControllerSetInUse(0, 1);
    SlControllerSetInUse(2, 1);
    SlControllerGet(2)->connected = 0;
    MenuInsertController* prompt = Open<MenuInsertController>();
    ASSERT_NE(prompt, nullptr);
    // Set on the open screen, since the prompt looks at its next screen only when it leaves.
    strncpy(prompt->mNextMenu, "TestScreenA", kMenuClassNameSize - 1);
    EXPECT_EQ(mGame->mWorld.mPaused, 1);
    // An update with the pad still missing keeps the prompt up. Pads count from 0 and ports from
    // 1, so pad 2 is named as port 3.
    Tick(0.05f);
    ASSERT_EQ(Current(), "MenuInsertController");
    EXPECT_EQ(Narrow(prompt->mMessage), "Please reconnect the controller to controller port 3 to continue.");
    SlControllerGet(2)->connected = 1;
    Tick(0.05f);
    EXPECT_EQ(Current(), "TestScreenA");
    EXPECT_EQ(mGame->mWorld.mPaused, 0);

    // Opened without a next screen, it goes back to the race.
    SlControllerGet(2)->connected = 0;
    ASSERT_NE(Open<MenuInsertController>(), nullptr);
    Tick(0.05f);
    SlControllerGet(2)->connected = 1;
    Tick(0.05f);
    EXPECT_EQ(Current(), "MenuGameRunning");
}

// "Back" leaves the finished season alone. The control numbered 0 resets the race, the points and
// the three practice runs, and marks the profile as changed.
TEST_F(RaceScreensTest, ResettingTheSeasonStartsItOver)
{
    mProfile->mNextRace = kProfileSeasonOver;
    mProfile->mPracticesLeft = 0;
    mProfile->mSeasonPoints = 4200;
    mProfile->mTrackPoints = 300;
    ASSERT_NE(Open<MenuSeasonOver>(), nullptr);
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuCircuit");
    EXPECT_EQ(mProfile->mNextRace, kProfileSeasonOver) << "back changes nothing";
    ASSERT_NE(Open<MenuSeasonOver>(), nullptr);
    Offer(SL_MENUCONTROL, 0, 0);
    EXPECT_EQ(Current(), "MenuCircuit");
    EXPECT_EQ(mProfile->mNextRace, 0);
    EXPECT_EQ(mProfile->mPracticesLeft, 3);
    EXPECT_EQ(mProfile->mSeasonPoints, 0);
    EXPECT_EQ(mProfile->mTrackPoints, 0);
    EXPECT_EQ(mProfile->IsDirty(), 1);
}
// The in-race screens take their keys also while disabled, as under the developer overlay.
TEST_F(RaceScreensTest, TheInRaceScreensActWhileDisabled)
{
    mGame->mNumRacers = 1;
    mGame->mRacers[0].place = 0;
    struct Case
    {
        const char* screen;
        int type;
        intptr_t a, b;
        const char* next;
    };
    const Case cases[] = {
        {"MenuGameRunning", SL_KEYDOWN, kGameRunningPauseKey, 0, "MenuInGame"},
        {"MenuInGame", SL_MENUCONTROL, INGAME_QUIT, 0, "MenuConfirm2"},
        {"MenuConfirm2", SL_MENUCONTROL, CONFIRM2_NO, 0, "MenuInGame"},
        {"MenuPostRace", SL_MENUSELECT, 0, 0, "MenuFinishOrder"},
        {"MenuFinishOrder", SL_MENUSELECT, 0, 0, "MenuSaveProfile"},
        {"MenuSeasonOver", SL_MENUBACK, 0, 0, "MenuCircuit"},
        {"MenuRaceIntro", SL_MENUSELECT, 0, 0, "MenuRaceIntro"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        RaceSetConfirmKind(RACE_CONFIRM_QUIT);
        Menu3Base* screen = Open<Menu3Base>(c.screen);
        ASSERT_NE(screen, nullptr);
        // Opening the intro has set the flag already; cleared here, a 1 further down can come only
        // from the key press.
        mGame->mIntroDone = 0;
        screen->Disable();
        Offer(c.type, c.a, c.b);
        EXPECT_EQ(Current(), c.next);
        // Holds for the intro alone, whose key press sets a flag and leaves the change of screen
        // to the next update.
        if (Current() == c.screen)
            EXPECT_EQ(mGame->mIntroDone, 1) << "the intro ends";
    }
    mGame->mWorld.Unpause();
}

// The old confirmation screen: "No" has the focus and keeps it, for no event reaches the buttons; "Yes" goes
// to the next screen and "No" to the back screen.
TEST_F(RaceScreensTest, TheOldConfirmationLeadsOnOrBackAndKeepsEveryEvent)
{
    TestScreenA::Register("");
    TestScreenB::Register("");
    for (int yes = 0; yes < 2; ++yes)
    {
        SCOPED_TRACE(yes);
        Menu3Base* screen = Open<Menu3Base>("MenuConfirm");
        ASSERT_NE(screen, nullptr);
        strcpy(screen->mNextMenu, "TestScreenA");
        strcpy(screen->mBackMenu, "TestScreenB");
        // Control 0 is "Yes" and control 1 is "No"; the control events further down carry these
        // numbers in place of real button presses.
        ASSERT_NE(screen->FindControl(0), nullptr);
        ASSERT_NE(screen->FindControl(1), nullptr);
        EXPECT_NE(EntFindName(screen->mNode, "Are you sure?"), nullptr);
        EXPECT_NE(EntFindName(screen->mNode, "Frame"), nullptr);
        ASSERT_NE(GetFocusedControl(), nullptr);
        EXPECT_EQ(GetFocusedControl()->mId, 1) << "No";
        // Had these two events reached the buttons, the focus could have moved or "No" been
        // pressed; the screen must still be the same afterwards.
        Offer(SL_MENUDOWN);
        Offer(SL_MENUSELECT);
        EXPECT_EQ(GetFocusedControl()->mId, 1) << "the buttons see no event";
        EXPECT_EQ(Current(), "MenuConfirm");
        Offer(SL_MENUCONTROL, yes ? 0 : 1, 0);
        EXPECT_EQ(Current(), yes ? "TestScreenA" : "TestScreenB");
    }
}
} // namespace
