// The entity class named "Game" (script global "EntGame"): a plain named node that keeps game events
// from reaching below it.
#pragma once

#include "EntClassOf.h"

struct VarDb;

class EntGame : public EntClassOf<EntGame, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Game";

    ~EntGame() override;

    // Creates the class's property table ("name"). -1 when it cannot be allocated.
    static int ClsInit(const char* dataFolder, int count);
    static void ClsShutdown();
    // The class's property table, NULL outside ClsInit .. ClsShutdown. No object binds it.
    static VarDb* Properties();

    int GameEvent(int kind, int value) override;
    int Reserved82(int value) override;
};
