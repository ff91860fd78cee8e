// "Race": runs a race once the intro is over. It counts the start (two beeps and a go signal, sent as game
// events to the whole tree at 2, 3 and 4 seconds) and from its first frame has the game count laps, book
// finishes and order the racers. It draws nothing.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

#include <cstdint>

class Game;

constexpr float kRaceBeep1Time = 2.0f;
constexpr float kRaceBeep2Time = 3.0f;
constexpr float kRaceGoTime = 4.0f;
// The two countdown beeps are the game's low beep, the go signal its high one.
constexpr float kRaceBeepVolume = 0.6f;

enum RaceStep
{
    RACE_STEP_GO = 1,
    RACE_STEP_BEEP1 = 2,
    RACE_STEP_BEEP2 = 4,
};

class Race : public EntClassOf<Race, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Race";
    static constexpr int kPropertyCount = 1;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int DebugRender() override { return 1; }
    int RenderOverlay() override { return 1; }
    int UpdateTransform() override { return 0; }
    int GameEvent(int, int) override { return 0; }

    float mElapsed = 0;
    int32_t mSteps = 0;

  private:
    // Sends the event to the whole tree once its time has passed; 1 when it fired now.
    int Fire(int step, float time, int kind);
};
