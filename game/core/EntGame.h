// The entity class named "Game" (script global "EntGame"): a plain named node that keeps game events
// from reaching below it.
#pragma once

#include "EntClassOf.h"

class EntGame : public EntClassOf<EntGame, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Game";
    // "name". The table lives from ClsInit to ClsShutdown (Properties()); no object binds it.
    static constexpr int kPropertyCount = 1;

    ~EntGame() override;

    static void DeclareProperties(VarDb* db);

    int GameEvent(int kind, int value) override;
    int Reserved82(int value) override;
};
