// What the race bookkeeping of the Game asks of a racer's entity, and of the racing data behind the racers.
// The mowers, the part catalogues and the roster live above the game core, so a racer entity implements
// RaceRacer and the program hands the core the racing library's data entry points at start-up.
#pragma once

#include <cstdint>

class Profile;

class RaceRacer
{
  public:
    // Lap-line crossings counted so far.
    virtual int RaceLaps() = 0;
    // Best completed lap, 0 until one is completed.
    virtual float RaceBestLap() = 0;
    virtual float RaceTotalTime() = 0;
    // The last completed lap, for the developer overlay (0 by default).
    virtual float RaceLastLap() { return 0.0f; }
    // The name shown in the results, never NULL.
    virtual const char16_t* RaceName() = 0;
    // Higher is further round the race.
    virtual int64_t GetProgressKey() = 0;
    // 0 = leading.
    virtual void SetRacePosition(int position) = 0;
    virtual void SetPad(int pad) = 0;
    // The grid slot the racer starts from.
    virtual void SetGate(int gate) = 0;
    // A local player's racer: name, parts and options from the profile.
    virtual void SetupLocalRacer(Profile* profile) = 0;
    // A computer racer picked from the roster around brags; -1 when the roster has none left.
    virtual int SetupComputerRacer(int brags) = 0;

  protected:
    ~RaceRacer() = default;
};

struct GameRacing
{
    // Reads the catalogues, the roster and the jersey list from the mower data file; the jersey textures
    // come from the data folder. 0, or -1 when the file cannot be read (the built-in parts remain).
    int (*loadData)(const char* mowerDataPath, const char* dataFolder);
    void (*freeData)();
    // Every roster entry free for the next race.
    void (*clearRosterUsed)();
    // Takes one reference to the surface table and fills it from the surfaces file: 0, or -1 without memory.
    int (*loadSurfaces)(const char* path);
    // Gives that reference back.
    void (*releaseSurfaces)();
};

// Set before the Game loads its data; NULL leaves the racing data out.
void GameSetRacing(const GameRacing* racing);
const GameRacing* GameGetRacing();
