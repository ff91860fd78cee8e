// The script library "Game": the scripts' hold on the game core (worlds, key bindings, further scripts, game
// functions, configuration variables) and their numeric vocabulary (FALSE, TRUE, GFN_*, HI_*,
// SL_MENUSELECT). File names from scripts are relative to the game's data folder and never leave it.
#pragma once

class Game;
class ScriptHost;

constexpr const char* kScriptLibGameName = "Game";
constexpr const char* kScriptCompileCaption = "LuaScript Compile/Load Error";
constexpr const char* kScriptLatestChunk = "LatestChunk";
constexpr const char* kScriptNullWindowEntity = "LuaSetWindowEntity() argument 2 is NULL!";
constexpr const char* kScriptPrintNoString = "`tostring' must return a string to `print'";
// Game.RunScript inside scripts run by Game.RunScript, this many deep, raises an error instead.
constexpr int kScriptRunScriptDepthMax = 8;

// Registers the table "Game", then the globals, and keeps game for every function (with none they log and
// do nothing). 0, or -1 when the table or a global could not be registered.
int ScriptLibGameRegister(ScriptHost* host, Game* game);
// NULL before the game goes away.
void ScriptLibGameSetGame(Game* game);
Game* ScriptLibGameGetGame();
