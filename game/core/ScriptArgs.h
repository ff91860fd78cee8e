// The arguments of the script libraries' functions: numbers read into int and float, missing strings read as
// empty texts, entity handles checked against the live entity tree, and the script that calls.
#pragma once

struct Ent;
struct lua_State;
class LuaScript;

// Handles from scripts are checked against this tree (the game's "Root"); with none, no handle is live.
// Cleared (NULL) before the tree is freed, since every check walks it.
void ScriptSetEntityRoot(Ent* root);
Ent* ScriptGetEntityRoot();
// 1 when e is a node of the tree under the root, the root included, that is not dead. e is only compared,
// never read, until it is found in the tree.
int ScriptEntityIsLive(const Ent* e);

// A missing or non-numeric argument reads as 0; numbers are truncated and held to the int range (NaN: 0).
int ScriptArgInt(lua_State* L, int index);
float ScriptArgFloat(lua_State* L, int index);
// "" for a missing argument or one that is no string or number.
const char* ScriptArgString(lua_State* L, int index);
// NULL for a missing argument or one that is no string or number.
const char* ScriptArgStringOrNull(lua_State* L, int index);
// The entity of the argument. nil and NULLENT read as NULL; any other value that is not a live entity is
// logged with the function's name and reads as NULL too.
Ent* ScriptArgEntity(lua_State* L, int index, const char* function);
// Scripts get an entity as a handle holding its serial (NULL for none).
void* ScriptEntityHandle(const Ent* e);
void ScriptPushEntity(lua_State* L, Ent* e);
// The node a handle names while it exists, else NULL (the node may be dead or outside the root's tree).
Ent* ScriptEntityOfHandle(const void* handle);

// The scheduled script whose coroutine L is. For any other coroutine (one a script made itself, that of a
// deleted script) the Lua error "not a scheduled script" is raised: the call does not return then.
LuaScript* ScriptCallingScript(lua_State* L);
