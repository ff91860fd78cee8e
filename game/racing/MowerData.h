// The racing data read from "MowerData.ini" once the game data loads: the six part catalogues, the
// computer racers' roster and the jersey list. The mowers take their parts from here; the game core reaches
// it through the entry points of RacingGameData.
#pragma once

#include "JerseyList.h"
#include "NpcRoster.h"
#include "PartCatalogue.h"
#include "PartKind.h"

struct GameRacing;

class MowerData
{
  public:
    // Frees what was loaded, then reads the file; every catalogue falls back to its built-in item. Jersey
    // textures are loaded from dataFolder when it is given. 0, or -1 when the file cannot be read or holds
    // none of the six part catalogues (logged).
    static int Load(const char* path, const char* dataFolder);
    // 1 when what was loaded holds each of the six part catalogues, the jerseys and the computer racers;
    // else 0, with each one that is missing logged.
    static int HasEveryList(const char* path);
    static void Free();
    static void PartCounts(int counts[PART_KIND_COUNT]);

    // NULL before a load or out of range.
    static const ChassisItem* Chassis(int index);
    static const EngineItem* Engine(int index);
    static const TireItem* Tire(int index);
    static const BrakeItem* Brake(int index);
    static const SprocketItem* Sprocket(int index);
    static const StarterItem* Starter(int index);
    static NpcRoster& Roster();
    static JerseyList& Jerseys();

  private:
    static int HasAnyCatalogue(const char* path);
    static void LoadJerseyTextures(const char* dataFolder);
    static void ReleaseJerseyTextures();
};

// The entry points the program hands the game core.
const GameRacing* RacingGameData();
