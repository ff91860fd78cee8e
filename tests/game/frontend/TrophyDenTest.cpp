// The trophy den, the statistics page and the video screens in a started game without a window: which
// trophies a fixture profile earns and where they stand, the captions and the camera at each stop, the wrap
// between the first and the last stop, a room without its camera, a short track list and hostile track
// numbers; and where the MowPedia's rows and the movie screen lead.
#include "FrontEndFixture.h"

#include "Game.h"
#include "MenuMovie.h"
#include "MenuMowPedia.h"
#include "MenuPage.h"
#include "MenuStats.h"
#include "MenuTrophy.h"
#include "Movie.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlLog.h"
#include "SpringCamera.h"
#include "StaticObject.h"
#include "StaticTextBox.h"
#include "TestFiles.h"
#include "TrophyRoom.h"
#include "Utf16Format.h"
#include "Utf16Text.h"
#include "VarDb.h"
#include "VertList.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
class CircuitStandIn : public TestScreenOf<CircuitStandIn>
{
  public:
    static constexpr char kClassName[] = "MenuCircuit";
};

constexpr const char* kRoomWithCamera = "[Entities]\nCamera SpringCamera Last\nLamp StaticObject\n"
                                        "[Lamp]\nname=Lamp\nmodelFile=Models\\Lamp.md3\n";
// The same room less its camera line, so a test using it differs in nothing but the missing
// camera.
constexpr const char* kRoomWithoutCamera = "[Entities]\nLamp StaticObject\n"
                                           "[Lamp]\nname=Lamp\nmodelFile=Models\\Lamp.md3\n";

// Sections count from 0 while uuids and names count from 1. For a count of 2 the sections are
// Track000 and Track001 with uuids 1 and 2. The uuid selects the trophy record, so the first
// section goes with mTrophies[1].
std::string TrackListOf(int count)
{
    std::string text = "[TrackList]\nnumTracks=" + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
    {
        char section[96];
        snprintf(section, sizeof section, "[Track%03i]\nuuid=%i\nname=Track %02i\n", i, i + 1, i + 1);
        text += section;
    }
    return text;
}

// Each UTF-16 unit is cut to one char, which keeps plain ASCII captions intact but would garble
// other text. A null pointer gives an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

// The observable state of one prop, copied out so that a test can compare it without touching the
// entity again.
struct Trophy
{
    std::string model;
    Vec3 pos;
    float yaw;
};

// Each test gets its own started game. The folder lock is taken before anything is written and
// given back last, because the test writes its data into the shared program folder.
class TrophyDenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        SlLogSetMask(0);
        GameInstallFrontEnd();
        mGame = Game::Get();
        ASSERT_EQ(mGame->Init(0, nullptr, nullptr, nullptr), 0);
        FrontEndRegisterControls(mGame->mDataPath.Path());
        FrontEndRegisterScreens(mGame->mDataPath.Path());
        if (!EntFindClassRecord(CircuitStandIn::kClassName))
            CircuitStandIn::Register("");
        SpringCamera::Register(mGame->mDataPath.Path());
        StaticObject::Register(mGame->mDataPath.Path());
        mData = mLock.Folder() + "Data/";
        std::filesystem::create_directories(mData + "Maps/TrophyRoom");
        mProfile = mGame->mProfiles[0];
        mProfile->SetDefaults();
        Utf16Copy(mProfile->mName, u"Ada", kProfileNameSize);
    }

    void TearDown() override
    {
        // The profile was obtained from the game, so it is reset before the game is shut down and
        // released.
        mProfile->SetDefaults();
        mGame->UnloadWorld();
        mGame->Shutdown();
        Game::Release();
        GameRemoveFrontEnd();
        testfiles::RemoveAll(mData);
        mLock.Release();
    }

    void UseRoom(const char* text) { testfiles::WriteFile(mData + "Maps/TrophyRoom/TrophyRoom.ini", text); }

    // SetUp has already run Init when this file is written, so the list is loaded again by hand. A
    // failed ASSERT in here leaves only this helper and not the calling test.
    void UseTracks(int count)
    {
        testfiles::WriteFile(mData + "Maps/Tracks.ini", TrackListOf(count));
        ASSERT_EQ(mGame->mTracks.Load((mData + "Maps/Tracks.ini").c_str()), 0);
    }

    // The result is null when the current screen is not the den, so callers assert on it before
    // use.
    MenuTrophy* OpenDen()
    {
        mGame->SetMenu("MenuTrophy");
        return dynamic_cast<MenuTrophy*>(MenuManager::Instance()->mCurrent);
    }

    int Offer(int type)
    {
        SlInputEvent e = {type, 0, 0, 0};
        return MenuManager::Instance()->OnInputEvent(&e);
    }

    // The screen is the first child of the menu root and is asked for its class name by message.
    // The buffer starts zeroed, so an empty root reads as "".
    std::string Current() const
    {
        Ent* e = mGame->mMenuRoot->firstChild;
        char name[kEntClassNameSize] = {};
        if (e)
            e->proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
        return name;
    }

    // The props the den put into the World's first group, in creation order.
    std::vector<Trophy> Trophies() const
    {
        std::vector<Trophy> found;
        // A World without groups starts the loop at null and yields an empty list.
        for (Ent* e = mGame->mWorld.mFirst ? mGame->mWorld.mFirst->firstChild : nullptr; e; e = e->next)
        {
            Obj3Base* object = static_cast<Obj3Base*>(e->object);
            VarDb* table = nullptr;
            void* record = nullptr;
            // Entities without an object or a property table cannot name a model and are passed
            // over.
            if (!object || !object->GetPropertyTable(&table, &record))
                continue;
            VarDbEntry* entry = VarDbFind(table, "modelFile");
            char model[SL_PATH_SIZE] = {};
            // An object whose table lacks modelFile is still listed, with an empty model name, so
            // it would upset the expected count rather than vanish.
            if (entry)
                VarDbToText(entry, record, model, sizeof model);
            Trophy t = {model, {}, object->GetYaw()};
            object->GetPos(&t.pos);
            found.push_back(t);
        }
        return found;
    }

    ProgramFolderLock mLock;
    Game* mGame = nullptr;
    Profile* mProfile = nullptr;
    std::string mData;
};

TEST_F(TrophyDenTest, EachPlacedTrackHasItsTrophyAtItsStop)
{
    UseRoom(kRoomWithCamera);
    UseTracks(18);
    mProfile->mTrophies[0] = 7; // no stop of its own
    mProfile->mTrophies[1] = kProfileTrophyFirst | kProfileTrophySecond;
    mProfile->mTrophies[2] = kProfileTrophyThird;
    mProfile->mTrophies[5] = kProfileTrophySecond | kProfileTrophyThird;
    mProfile->mTrophies[18] = kProfileTrophyFirst;
    mProfile->mTrophies[19] = 7; // beyond the last stop
    ASSERT_NE(OpenDen(), nullptr);
    // A track shows one prop, for its best place. Track 1 holds first and second but expects only
    // the first-place model, and track 5 holds second and third but expects only the second-place
    // one. First-place models carry the track's number, as in 001 and 018.
    const struct
    {
        const char* model;
        float x, y, z, yaw;
    } expected[] = {
        {"Models\\TrophyRoom\\Trophy1st001.MD3", -0.081f, 0.697f, 0.022f, 1.5708f},
        {"Models\\TrophyRoom\\ThirdPlace01.MD3", -0.081f, 0.697f, 0.799f, 1.5708f},
        {"Models\\TrophyRoom\\SecondPlace01.MD3", -4.635f, 1.882f, 3.163f, -1.5708f},
        {"Models\\TrophyRoom\\Trophy1st018.MD3", 2.746f, 0.697f, 0.667f, 0},
    };
    std::vector<Trophy> trophies = Trophies();
    // The count must match before the loop indexes expected. It also shows that the room's lamp is
    // not among the props and that records 0 and 19 produced none.
    ASSERT_EQ(trophies.size(), std::size(expected));
    // Comparing by index relies on the props being created in track order.
    for (size_t i = 0; i < trophies.size(); ++i)
    {
        EXPECT_EQ(trophies[i].model, expected[i].model) << i;
        EXPECT_NEAR(trophies[i].pos.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(trophies[i].pos.y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(trophies[i].pos.z, expected[i].z, 1e-4f) << i;
        EXPECT_NEAR(trophies[i].yaw, expected[i].yaw, 1e-4f) << i;
    }
}

TEST_F(TrophyDenTest, TheCameraGlidesFromTheOverviewAndTheStopsWrapBothWays)
{
    UseRoom(kRoomWithCamera);
    UseTracks(18);
    mProfile->mTrophies[1] = kProfileTrophyFirst | kProfileTrophySecond;
    mProfile->mTrophies[2] = kProfileTrophyThird;
    mProfile->mTrophies[5] = kProfileTrophySecond;
    mProfile->mTrophies[18] = kProfileTrophyFirst;
    MenuTrophy* den = OpenDen();
    ASSERT_NE(den, nullptr);
    SpringCamera* camera = dynamic_cast<SpringCamera*>(den->mCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(mGame->mWorld.mCameras[0], camera) << "the room's camera is viewport 0's";
    // At rest on the overview, heading for the first trophy.
    EXPECT_NEAR(camera->mEye.GetValue()->x, 3.244f, 1e-4f);
    // The look-at point is expected 0.3 above the listed height. For the first trophy that is
    // 0.697 + 0.3 = 0.997.
    EXPECT_NEAR(camera->mLookAt.GetValue()->y, 1.376f + 0.3f, 1e-4f);
    EXPECT_NEAR(camera->mFov.GetValue(), 0.959915f, 1e-5f);
    EXPECT_NEAR(camera->mEye.GetTarget()->x, -3.267f, 1e-4f);
    EXPECT_NEAR(camera->mLookAt.GetTarget()->y, 0.697f + 0.3f, 1e-4f);

    // Event 0 stands for no key and checks the state right after opening. Down and left go to the
    // next stop, up and right to the previous one, so up from 1 wraps to 18 and left from 18 wraps
    // to 1. A track without a trophy keeps the line break after its name.
    const struct
    {
        int event;
        int stop;
        const char* caption;
    } steps[] = {
        {0, 1, "Track 01\nFirst Place!"},
        {SL_MENUUP, 18, "Track 18\nFirst Place!"},
        {SL_MENULEFT, 1, "Track 01\nFirst Place!"},
        {SL_MENUDOWN, 2, "Track 02\nThird Place"},
        {SL_MENUDOWN, 3, "Track 03\n"},
        {SL_MENURIGHT, 2, "Track 02\nThird Place"},
        {SL_MENUDOWN, 3, "Track 03\n"},
        {SL_MENUDOWN, 4, "Track 04\n"},
        {SL_MENUDOWN, 5, "Track 05\nSecond Place!"},
    };
    for (const auto& s : steps)
    {
        if (s.event)
            EXPECT_EQ(Offer(s.event), 1);
        EXPECT_EQ(den->mCurrentStop, s.stop);
        EXPECT_EQ(Narrow(den->mCaption), s.caption) << "stop " << s.stop;
        // Only the targets are compared, because no frames run here to move the camera towards
        // them.
        const TrophyStop& stop = TrophyStopAt(s.stop);
        EXPECT_NEAR(camera->mEye.GetTarget()->z, stop.camera.z, 1e-4f) << "stop " << s.stop;
        EXPECT_NEAR(camera->mLookAt.GetTarget()->x, stop.lookAt.x, 1e-4f) << "stop " << s.stop;
    }
    Offer(SL_MENUSELECT);
    EXPECT_NEAR(camera->mFov.GetTarget(), 0.436325f, 1e-5f) << "held accept zooms in";
    // Releasing accept must bring back the field of view the den opened with.
    Offer(SL_MENUSELECTUP);
    EXPECT_NEAR(camera->mFov.GetTarget(), 0.959915f, 1e-5f);
}

TEST_F(TrophyDenTest, ARoomWithoutCameraAndAShortTrackListStillCycleAndLeave)
{
    UseRoom(kRoomWithoutCamera);
    UseTracks(5);
    mProfile->mTrophies[3] = kProfileTrophyFirst;
    MenuTrophy* den = OpenDen();
    ASSERT_NE(den, nullptr);
    EXPECT_EQ(den->mCamera, nullptr);
    EXPECT_EQ(den->mCurrentStop, 0) << "without a camera the den stays at the overview";
    EXPECT_EQ(Trophies().size(), 1u) << "the trophies stand all the same";
    // Eighteen steps down and eighteen up go through the stops in both directions. Stops 1 to 5
    // must show a name and later ones nothing. Returning to stop 0 would fail too, as no track is
    // called "Track 00".
    for (int i = 0; i < 2 * 18; ++i)
    {
        Offer(i < 18 ? SL_MENUDOWN : SL_MENUUP);
        int stop = den->mCurrentStop;
        std::string caption = Narrow(den->mCaption);
        // Only the first eight characters, such as "Track 03", are compared, since the caption
        // goes on with a line break and perhaps a place.
        if (stop <= 5)
            EXPECT_EQ(caption.substr(0, 8), "Track 0" + std::to_string(stop)) << stop;
        else
            EXPECT_EQ(caption, "") << "stop " << stop << " has no track";
    }
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuCircuit");
    EXPECT_EQ(mGame->mWorld.mEnabled, 0);
    EXPECT_EQ(mGame->mWorld.mFirst, nullptr) << "the room is gone";
}

TEST_F(TrophyDenTest, LeavingClearsViewportZeroOfTheRoomsCamera)
{
    UseRoom(kRoomWithCamera);
    UseTracks(2);
    ASSERT_NE(OpenDen(), nullptr);
    // Without a camera here first, the null check after leaving would prove nothing.
    ASSERT_NE(mGame->mWorld.mCameras[0], nullptr);
    Offer(SL_MENUBACK);
    EXPECT_EQ(mGame->mWorld.mCameras[0], nullptr);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], nullptr);
    EXPECT_FLOAT_EQ(mGame->mWorld.mListenerPos.x, kWorldListenerAway) << "the listener left the room";
    EXPECT_EQ(Current(), "MenuCircuit");

    // The trophy is earned between the visits, so finding exactly one prop shows that the room was
    // filled from the profile again.
    mProfile->mTrophies[2] = kProfileTrophyFirst;
    MenuTrophy* again = OpenDen();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->mCamera, nullptr) << "a second visit builds the room afresh";
    EXPECT_EQ(mGame->mWorld.mCameras[0], dynamic_cast<SpringCamera*>(again->mCamera));
    EXPECT_EQ(Trophies().size(), 1u);
}

TEST_F(TrophyDenTest, ATrackNumberOutsideTheProfilesRecordsShowsTheNameOnly)
{
    UseRoom(kRoomWithCamera);
    UseTracks(2);
    // Bytes past the trophy records, which an unchecked number would read as places.
    memset(mProfile->mUnlocked, 7, sizeof(mProfile->mUnlocked));
    // Find takes a position in the list, while the uuid is used as an index into the profile's
    // trophies. One number lies past the end of the records and the other before their start; both
    // must leave the place line empty.
    mGame->mTracks.Find(0)->uuid = kProfileTrackCount + 50;
    mGame->mTracks.Find(1)->uuid = -3;
    MenuTrophy* den = OpenDen();
    ASSERT_NE(den, nullptr);
    EXPECT_EQ(Narrow(den->mCaption), "Track 01\n");
    Offer(SL_MENUDOWN);
    EXPECT_EQ(Narrow(den->mCaption), "Track 02\n");
    // These are the nearest invalid indexes on either side of the records.
    EXPECT_EQ(TrophyBitsOf(mProfile, kProfileTrackCount), 0);
    EXPECT_EQ(TrophyBitsOf(mProfile, -1), 0);
}

TEST_F(TrophyDenTest, TheStatisticsShowTheNextRaceOrTheSeasonComplete)
{
    UseTracks(2);
    // The three values differ, so a mixed-up field would show in the text.
    mProfile->mSeasonPoints = 1250;
    mProfile->mBragsTotal = 40;
    mProfile->mBragsLeft = 12;
    const std::string numbers =
        "\n\nSeason Points: 1250\nBragging Rights\n   Lifetime:40\n   Left to Spend:12";
    const std::string complete = "Ada\n\nSeason Complete!" + numbers;
    // mNextRace counts from 0, so 0 names Track 01. With two tracks loaded, 2 is already past the
    // end and reads as a finished season, as do a far larger number and a negative one.
    const struct
    {
        int nextRace;
        std::string text;
    } cases[] = {
        {0, "Ada\n\nNext Race:\nTrack 01" + numbers},
        {1, "Ada\n\nNext Race:\nTrack 02" + numbers},
        {kProfileSeasonOver, complete},
        {2, complete},
        {199, complete},
        {-7, complete},
    };
    for (const auto& c : cases)
    {
        mProfile->mNextRace = c.nextRace;
        // The screen is opened again for each case so that its text is built from the value just
        // set.
        mGame->SetMenu("MenuStats");
        MenuStats* stats = dynamic_cast<MenuStats*>(MenuManager::Instance()->mCurrent);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(Narrow(stats->mText), c.text) << "next race " << c.nextRace;
    }
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuCircuit");
}

TEST(StatsTextTest, LongNamesAreCutToTheBuffer)
{
    TrackList tracks;
    Profile profile;
    profile.SetDefaults();
    std::u16string longName(kProfileNameSize - 1, u'W');
    Utf16Copy(profile.mName, longName.c_str(), kProfileNameSize);
    // The size is passed in char16_t units and not bytes. Twelve units leave room for eleven
    // letters and the terminator.
    char16_t small[12];
    StatsText(&profile, &tracks, small, std::size(small));
    EXPECT_EQ(Utf16Length(small), std::size(small) - 1) << "cut and terminated";
    EXPECT_EQ(Narrow(small), std::string(std::size(small) - 1, 'W'));
}
} // namespace

namespace
{
// Reuses the den's started game and adds access to a screen's controls, their posted events and
// the help box.
class MowPediaTest : public TrophyDenTest
{
  protected:
    // Null covers three cases: no screen, no object of that name, or an object that is not a
    // control.
    Ctl3Base* Child(const char* name) const
    {
        Ent* screen = mGame->mMenuRoot->firstChild;
        Obj3Base* found = screen ? EntFindNameObject(static_cast<Obj3Base*>(screen->object), name) : nullptr;
        return dynamic_cast<Ctl3Base*>(found);
    }

    // The events the controls posted, offered to the screens as the game's frame does.
    void DeliverPosted()
    {
        SlInputEvent e;
        // SlEventGet returns 0 as long as it delivers an event. Events posted by a handler during
        // the loop are handed on as well, so a chain of them completes here.
        while (SlEventGet(&e) == 0)
            MenuManager::Instance()->OnInputEvent(&e);
    }

    // The text the help box shows or fades over to.
    std::string HelpText() const
    {
        StaticTextBox* box = MenuGetHelpBox();
        // The box has two buffers. When it is fully shown the current one counts; otherwise the
        // incoming text is in the other, so with mCurrent at 0 buffer 1 is read.
        return box ? Narrow(box->mBuffers[box->mFade == TEXTBOX_SHOWN ? box->mCurrent : 1 - box->mCurrent])
                   : "";
    }
};

TEST_F(MowPediaTest, TheHelpBoxDescribesTheSelectedVideo)
{
    mGame->SetMenu("MenuMowPedia");
    MenuMowPedia* pedia = dynamic_cast<MenuMowPedia*>(MenuManager::Instance()->mCurrent);
    ASSERT_NE(pedia, nullptr);
    ASSERT_NE(pedia->mList, nullptr);
    // Opening the screen or selecting a row only posts an event, and the help text follows once
    // that is delivered.
    DeliverPosted();
    EXPECT_EQ(HelpText().substr(0, 30), "A mowtivational interview with") << "the first row's at once";
    const char* starts[] = {"A mowtivational", "A special tribute", "A list of the people"};
    // Row 0 is selected on opening, so starting with row 2 makes every step a real change of
    // selection.
    for (int row : {2, 1, 0})
    {
        pedia->mList->SetSelected(row);
        DeliverPosted();
        EXPECT_EQ(HelpText().substr(0, strlen(starts[row])), starts[row]) << row;
    }
}

TEST_F(MowPediaTest, EachRowPlaysItsVideoAndTheMovieGoesBackToTheList)
{
    const char* videos[] = {"Video\\Interview.bik", "Video\\Tribute.bik", "Video\\Credits.bik"};
    for (int row = 0; row < 3; ++row)
    {
        mGame->SetMenu("MenuMowPedia");
        MenuMowPedia* pedia = dynamic_cast<MenuMowPedia*>(MenuManager::Instance()->mCurrent);
        ASSERT_NE(pedia, nullptr);
        ASSERT_NE(pedia->mList, nullptr);
        EXPECT_EQ(pedia->mList->mCount, 3);
        EXPECT_EQ(GetFocusedControl(), pedia->mList);
        pedia->mList->SetSelected(row);
        // Built by hand as the list would post it when a row is accepted, so no key handling is
        // involved.
        SlInputEvent chosen = {SL_MENUCONTROL, kMowPediaListId, CTL_ACTIVATED, 0};
        MenuManager::Instance()->OnInputEvent(&chosen);
        ASSERT_EQ(Current(), "MenuMovie") << row;
        EXPECT_STREQ(MenuMovieFile(), videos[row]);
        MenuMovie* player = dynamic_cast<MenuMovie*>(MenuManager::Instance()->mCurrent);
        ASSERT_NE(player, nullptr);
        EXPECT_STREQ(player->mBackMenu, "MenuMowPedia");
        EXPECT_STREQ(player->mNextMenu, "MenuMowPedia");
        ASSERT_NE(player->mMovie, nullptr);
        EXPECT_EQ(Child("Movie"), player->mMovie);
        EXPECT_STREQ(player->mMovie->mFile, videos[row]);
        EXPECT_FLOAT_EQ(player->mMovie->mVolume, 0.7f);
        // The same event toggles the pause, so sending it twice must end where it began.
        SlInputEvent pause = {SL_MENUCONTROL, MBTN_CENTER, CTL_ACTIVATED, 0};
        MenuManager::Instance()->OnInputEvent(&pause);
        EXPECT_EQ(player->mPaused, 1);
        MenuManager::Instance()->OnInputEvent(&pause);
        EXPECT_EQ(player->mPaused, 0);
        Offer(SL_MENUBACK);
        EXPECT_EQ(Current(), "MenuMowPedia");
    }
    // The last round ended on the list, so this back leaves the MowPedia itself.
    Offer(SL_MENUBACK);
    EXPECT_EQ(Current(), "MenuMain");
}
} // namespace
