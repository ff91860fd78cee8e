/*
 * Runs a race from set-up to results. A Setup method picks track, mode, laps and racer count;
 * SpawnRacers then creates the mowers, StartRaceIntro runs the track's script, and StartRace
 * creates the race entity and gives the players their views. During the race CheckRacerLaps passes
 * racers who have done their laps to FinishRacer, and the last local one to finish leads to
 * EndRace, which books the results and opens a menu. The shared state is mRacers, indexed by
 * racer, and mOrder, which lists racer indices by position.
 */
#include "Game.h"

#include "Ent.h"
#include "EntMsg.h"
#include "EntSearch.h"
#include "EntWalk.h"
#include "GameCameras.h"
#include "LuaScript.h"
#include "Obj3Base.h"
#include "Profile.h"
#include "RaceRacer.h"
#include "ScriptHost.h"
#include "SlController.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlRand.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr const char* kRacerClass = "Buggy1";
constexpr const char* kRaceClass = "Race";
constexpr const char* kIntroScriptName = "Race Intro";
constexpr const char* kPostRaceMenu = "MenuPostRace";
constexpr const char* kFinishOrderMenu = "MenuFinishOrder";
constexpr const char* kCameraDirectorName = "CameraDirector";
constexpr const char* kDirectorFollowClass = "Buggy1";

int ClampLaps(int laps)
{
    return std::clamp(laps, 1, kRaceMaxLaps);
}

// Keeps the count within mRacers and mOrder, which the loops below index with it.
int ClampRacers(int racers)
{
    return std::clamp(racers, 1, kRacerSlots);
}
} // namespace

// A player without a mower (fewer racers than players, or a mower that failed) never finishes, so the race
// ends with the last player who races.
int Game::LocalRacerCount() const
{
    int count = 0;
    for (const RacerSlot& slot : mRacers)
        count += slot.localPlayer >= 0;
    return count;
}

// Gives null for an index out of range, an empty slot or an entity of another class, so callers
// test the result and not the slot.
RaceRacer* Game::RacerOf(int i) const
{
    if (i < 0 || i >= kRacerSlots || !mRacers[i].entity)
        return nullptr;
    return dynamic_cast<RaceRacer*>(mRacers[i].entity);
}

// Clears the pointer to an entity that is going away, so RacerOf returns null for that slot. The
// slot's place, times and player number stay as they are.
void Game::ForgetRacer(const Obj3Base* entity)
{
    for (RacerSlot& slot : mRacers)
        if (entity && slot.entity == entity)
            slot.entity = nullptr;
}

// Copies the list entry into mTrack, which must already exist. The Setup methods call this before
// they change mode, racers or laps, so a failure leaves those settings as they were.
int Game::SetupTrack(int listPosition)
{
    const TrackInfo* track = mTracks.Find(listPosition);
    if (!track || !mTrack)
    {
        SlLog(SL_LOG_GENERAL, "Game: no track at list position %d, no race set up\n", listPosition);
        return -1;
    }
    track->CopyTo(mTrack);
    return 0;
}

void Game::SetupOneLocalPlayer()
{
    mNumCurLocalPlayers = 1;
    mWorld.mNumPlayers = 1;
    mPad.BindPad(0);
}

// The grid slot follows the practices left: with 2 left it is slot 3, with 0 left slot 1, held
// within the grid.
int Game::SetupPointsRace()
{
    Profile* profile = mProfiles[0];
    if (!profile || SetupTrack(profile->mNextRace) != 0)
        return -1;
    mGameMode = GM_POINTS;
    mNumRacers = kRacePointsRacers;
    mNumLaps = mDeveloper && forceOneLap ? 1 : ClampLaps(mTrack->pointsLaps);
    SetupOneLocalPlayer();
    mRacers[0].gridSlot = std::clamp(profile->mPracticesLeft + 1, 0, kRaceGridSlots - 1);
    return 0;
}

int Game::SetupPracticeRace()
{
    Profile* profile = mProfiles[0];
    if (!profile || SetupTrack(profile->mNextRace) != 0)
        return -1;
    mGameMode = GM_PRACTICE;
    mNumRacers = 1;
    mNumLaps = 1;
    SetupOneLocalPlayer();
    mRacers[0].gridSlot = kRacePracticeGrid;
    return 0;
}

// The free and split-screen races take racers, laps and grid slot from the main profile's options.
int Game::SetupProfileRace(int mode, int track)
{
    Profile* profile = mProfiles[0];
    // A negative track keeps the one already in mTrack; otherwise the list position must exist.
    if (!profile || (track >= 0 && SetupTrack(track) != 0))
        return -1;
    mGameMode = mode;
    mNumRacers = ClampRacers(profile->mRacers);
    mNumLaps = ClampLaps(profile->mLaps);
    mRacers[0].gridSlot = std::clamp(profile->mGridPosition, 0, kRaceGridSlots - 1);
    return 0;
}

int Game::SetupFreeRace(int track)
{
    if (SetupProfileRace(GM_FREE, track) != 0)
        return -1;
    SetupOneLocalPlayer();
    return 0;
}

// Unlike the free race this leaves the number of local players alone, so the caller must have set
// it.
int Game::SetupMultiRace(int track)
{
    return SetupProfileRace(GM_MULTI, track);
}

void Game::SpawnRacers()
{
    for (RacerSlot& slot : mRacers)
        slot.Reset();
    if (!mWorld.mFirst)
    {
        SlLog(SL_LOG_GENERAL, "Game: no world is built, no racers spawned\n");
        return;
    }
    if (const GameRacing* racing = GameGetRacing())
        racing->clearRosterUsed();
    mNumRacers = ClampRacers(mNumRacers);
    // There can be no more local players than racers: 4 players in a 2-racer race would give 2
    // locals, and the others get no mower.
    int locals = std::clamp(mNumCurLocalPlayers, 0, std::min(kGameLocalPlayers, mNumRacers));
    RaceAssignGrid(mRacers, mNumRacers, mRacers[0].gridSlot);
    int brags = mProfiles[0] ? mProfiles[0]->mBragsTotal : 0;
    for (int j = 0; j < mNumRacers; ++j)
    {
        // Filled in before the mower is created, so mOrder stays a full permutation even when a
        // racer fails.
        mOrder[j] = j;
        Ent* node = EntCreate(kRacerClass, mWorld.mFirst, 0, nullptr, nullptr);
        Obj3Base* object = node ? static_cast<Obj3Base*>(node->object) : nullptr;
        RaceRacer* racer = object ? dynamic_cast<RaceRacer*>(object) : nullptr;
        if (!racer)
        {
            SlLog(SL_LOG_GENERAL, "Game: racer %d could not be created\n", j);
            if (node)
                EntMarkDead(node);
            // The slot keeps a null entity and the remaining racers are still created, so later
            // loops must expect gaps.
            continue;
        }
        RacerSlot& slot = mRacers[j];
        slot.entity = object;
        // Gate and racer set-up come before the Start message, so the entity has both when it
        // handles Start.
        racer->SetGate(slot.gridSlot);
        if (j < locals)
        {
            racer->SetupLocalRacer(mProfiles[j]);
            slot.localPlayer = j;
        }
        else
        {
            racer->SetupComputerRacer(brags);
        }
        EntSend(node, EntMsg::Start, 0, nullptr, nullptr);
    }
    // The players have no entity during the intro; StartRace hands them their mowers.
    for (int i = 0; i < locals; ++i)
        mWorld.SetPlayerEntity(i, nullptr);
    BindRacerPads();
    mPlayersFinished = 0;
    mNextPlace = 0;
}

// Picks as many pads as there are local players, latest input first, then deals them out by pad
// number. With event times 5, 9, 0 and 7 on pads 0 to 3 and two players, pads 1 and 3 are taken:
// racer 0 gets pad 1 and racer 1 gets pad 3.
void Game::BindRacerPads()
{
    SlControllerSetAllInUse(0);
    int taken[kGamePads] = {};
    int locals = std::clamp(mNumCurLocalPlayers, 0, kGamePads);
    for (int i = 0; i < locals; ++i)
    {
        int best = -1;
        for (int pad = 0; pad < kGamePads; ++pad)
            if (!taken[pad] &&
                (best < 0 || SlControllerGet(pad)->lastEventTime > SlControllerGet(best)->lastEventTime))
                best = pad;
        if (best >= 0)
            taken[best] = 1;
    }
    int next = 0;
    for (int pad = 0; pad < kGamePads; ++pad)
    {
        if (!taken[pad])
            continue;
        SlControllerSetInUse(pad, 1);
        // The racer index advances even when the racer is missing, so its pad is not passed on to
        // the next player.
        if (RaceRacer* racer = RacerOf(next++))
            racer->SetPad(pad);
    }
}

void Game::BindLastPadToRacer0()
{
    int pad = SlControllerGetLast();
    // Without a last pad, pad 0 is used.
    if (pad < 0)
        pad = 0;
    SlControllerSetInUse(pad, 1);
    if (RaceRacer* racer = RacerOf(0))
        racer->SetPad(pad);
}

void Game::FreeIntroScript()
{
    if (mIntroScript && mScriptHost)
        mScriptHost->DeleteScript(mIntroScript);
    mIntroScript = nullptr;
}

// Leaves mIntroDone at 1 when there is nothing to play: no track script, no script object or a
// script that fails to load. Otherwise it is 0 when this returns. A script that failed to load
// stays held until the next FreeIntroScript.
void Game::StartRaceIntro()
{
    FreeIntroScript();
    mWorld.mNumViewports = 1;
    if (!mTrack || !mTrack->script[0])
    {
        mIntroDone = 1;
        return;
    }
    mIntroDone = 0;
    mIntroScript = mScriptHost ? mScriptHost->CreateScript() : nullptr;
    if (!mIntroScript)
    {
        SlLog(SL_LOG_GENERAL, "Game: no intro script object, the intro is skipped\n");
        mIntroDone = 1;
        return;
    }
    mIntroScript->SetName(kIntroScriptName);
    DataPath path = mDataPath;
    path.SetFile(mTrack->script);
    if (mIntroScript->LoadFile(path.Path()) != 0)
    {
        {
            char shown[SL_HOST_PATH_SIZE];
            SlLog(SL_LOG_GENERAL, "Game: the intro script %s did not run, the intro is skipped\n",
                  SlPathForMessage(path.Path(), shown, sizeof shown));
        }
        mIntroDone = 1;
    }
}

void Game::StartRace()
{
    FreeIntroScript();
    // A single player drives with the pad used last, which may have changed since SpawnRacers
    // bound one.
    if (mNumCurLocalPlayers == 1)
        BindLastPadToRacer0();
    mRaceOver = 0;
    mNextPlace = 0;
    mPlayersFinished = 0;
    mRaceWords[0] = mRaceWords[1] = 0;
    Ent* race = EntCreate(kRaceClass, mWorldNode, 0, nullptr, nullptr);
    if (race)
        EntSend(race, EntMsg::Start, 0, nullptr, nullptr);
    else
        SlLog(SL_LOG_GENERAL, "Game: the race entity could not be created\n");
    int locals = std::clamp(mNumCurLocalPlayers, 0, kGameLocalPlayers);
    for (int i = 0; i < locals; ++i)
        mWorld.SetPlayerEntity(i, mRacers[i].entity ? mRacers[i].entity->mNode : nullptr);
    // At least one viewport stays, even with no local player.
    mWorld.mNumViewports = std::max(locals, 1);
    if (mDeveloper)
        DirectRacer(0, nullptr);
}

// Aims the world's camera director at racer i and returns the director entity. Null means that the
// cameras, the director or the mower is missing or that the director refused the target;
// FinishRacer then leaves the player's window as it is.
Ent* Game::DirectRacer(int i, const char* followClass)
{
    const GameCameras* cameras = GameGetCameras();
    Ent* director = mWorldNode ? EntFindName(mWorldNode, kCameraDirectorName) : nullptr;
    Obj3Base* mower = i >= 0 && i < kRacerSlots ? mRacers[i].entity : nullptr;
    if (!cameras || !director || !mower)
        return nullptr;
    return cameras->directorSetTarget(director, mower->mNode, followClass) == 0 ? director : nullptr;
}

void Game::UpdateRacerOrder()
{
    int count = ClampRacers(mNumRacers);
    for (int i = 0; i < count; ++i)
    {
        RaceRacer* racer = RacerOf(i);
        // A finished racer keeps its last weight, so driving on after the finish no longer changes
        // its sort key.
        if (racer && !mRacers[i].finished)
            mRacers[i].weight = racer->GetProgressKey();
    }
    RaceSortOrder(mRacers, count, mOrder);
    for (int i = 0; i < count; ++i)
    {
        // From here on i is a position and mOrder[i] the racer index: if mOrder is 2, 0, 1, racer
        // 2 gets position 0.
        mRacers[mOrder[i]].position = i;
        if (RaceRacer* racer = RacerOf(mOrder[i]))
            racer->SetRacePosition(i);
    }
}

void Game::CheckRacerLaps()
{
    int count = ClampRacers(mNumRacers);
    for (int i = 0; i < count; ++i)
    {
        RaceRacer* racer = RacerOf(i);
        if (!racer)
            continue;
        mRacers[i].lap = racer->RaceLaps();
        // The lap number has to pass the lap count: a 3-lap race ends for a racer when RaceLaps
        // gives 4. The finished flag stops a second finish on later calls, and a lap count of 0
        // never finishes anyone. Racers who finish in the same call get their places in index
        // order.
        if (mNumLaps > 0 && mRacers[i].lap > mNumLaps && !mRacers[i].finished)
            FinishRacer(i);
    }
}

// Records the result for any racer, then does the camera and race-end work for local players
// alone. The event goes out before the slot is marked finished.
void Game::FinishRacer(int i)
{
    RacerSlot& slot = mRacers[i];
    RaceRacer* racer = RacerOf(i);
    if (mWorldNode)
        EntSendTreeUntil(mWorldNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_RACER_FINISHED),
                         EntArgFromInt(0));
    slot.finished = 1;
    slot.bestLap = racer ? racer->RaceBestLap() : 0;
    slot.raceTime = racer ? racer->RaceTotalTime() : kRaceNoTime;
    // Places count from 0, so the winner has place 0.
    slot.place = mNextPlace++;
    if (slot.localPlayer < 0)
        return;
    mWorld.DetachPlayer(slot.localPlayer);
    if (Ent* director = DirectRacer(i, kDirectorFollowClass))
        mWorld.SetWindowEntity(slot.localPlayer, static_cast<Obj3Base*>(director->object));
    // Computer racers still on the track do not hold up the end; the race ends with the last local
    // player.
    if (++mPlayersFinished >= LocalRacerCount())
        EndRace();
}

void Game::EndRace()
{
    mRaceOver = 1;
    // Results are booked before the menu opens, so its screen can show the updated profile.
    ApplyRaceResults();
    SlControllerSetAllInUse(0);
    SetMenu(LocalRacerCount() > 1 ? kFinishOrderMenu : kPostRaceMenu);
}

void Game::PlayRandomMusic()
{
    int count = mMusicList.Count();
    // SlRandInt is not called for an empty list. The last choice goes in as well, and the new one
    // is remembered for the next call.
    int n = RacePickMusic(count, mLastMusic, count > 0 ? SlRandInt(count) : 0);
    const MusicTrack* track = mMusicList.GetTrack(n);
    if (!track)
        return;
    mLastMusic = n;
    // An entry without a file counts as the choice but starts nothing, so the current music is
    // left alone.
    if (!track->file[0])
        return;
    snprintf(mRaceMusic, sizeof mRaceMusic, "%s%s", kMusicFolder, track->file);
    SlLog(SL_LOG_VERBOSE, "Game: race music %s\n", mRaceMusic);
    PlayDataMusic(mRaceMusic);
}

void Game::ApplyRaceResults()
{
    // Holds best lap times, not lap counts. They are read from the mowers, so racers who have not
    // finished contribute theirs too; a slot without a mower stays 0.
    float lapsSoFar[kRacerSlots] = {};
    const int count = ClampRacers(mNumRacers);
    for (int i = 0; i < count; ++i)
        if (RaceRacer* racer = RacerOf(i))
            lapsSoFar[i] = racer->RaceBestLap();
    RaceBookResults(mProfiles[0], mRacers, count, mGameMode, mTrack, &mTracks, lapsSoFar);
}

void Game::StartNewSeason(Profile* profile)
{
    RaceStartNewSeason(profile);
}

void Game::EndSeason(Profile* profile)
{
    RaceEndSeason(profile);
}

// Skips FinishRacer, so racers still driving go into the results with their finished flag unset.
void Game::FinishRaceNow()
{
    EndRace();
}
