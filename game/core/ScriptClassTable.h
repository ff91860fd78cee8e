// The class procedures that scripts may register with Entity.CreateClass, each bound to a script global
// named after its class ("EntGame" for the class "Game"). The core's own classes are always in the table;
// the classes of the higher libraries live above the core, so the program adds them at start-up, before
// the game data is loaded.
#pragma once

#include "Ent.h"

class ScriptHost;

struct ScriptClassEntry
{
    const char* global;
    EntClassProc proc;
};

constexpr int kScriptClassTableSize = 160;

// Copies the names. 0, or -1 (logged) at the first entry that has no name or procedure, whose name is
// already in the table, whose name does not fit kEntClassNameSize, or that finds the table full; the
// entries before it stay added.
int ScriptClassTableAdd(const ScriptClassEntry* entries, int count);
// Removes the entries the program added; the core's stay.
void ScriptClassTableClear();
// The core's entries first, then the added ones in their order.
int ScriptClassTableCount();
// {NULL, NULL} for an index outside the table.
ScriptClassEntry ScriptClassTableAt(int i);
// The table's procedure that pointer (a light userdata from a script) is, else NULL.
EntClassProc ScriptClassTableFind(const void* pointer);
EntClassProc ScriptClassTableFindGlobal(const char* global);
// Every entry becomes a global of the host's state that holds its procedure. 0, or -1 when one could not
// be set (the others are set still).
int ScriptClassTableBind(ScriptHost* host);
