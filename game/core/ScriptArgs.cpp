#include "ScriptArgs.h"

#include "Ent.h"
#include "ScriptHost.h"
#include "SlLog.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <lua.hpp>

namespace
{
Ent* gRoot = nullptr;

// The next node of a pre-order walk of the subtree of top, or NULL when the walk is over.
const Ent* NextInTree(const Ent* n, const Ent* top)
{
    if (n->firstChild)
        return n->firstChild;
    while (n != top && !n->next)
        n = n->parent;
    return n == top ? nullptr : n->next;
}
} // namespace

void ScriptSetEntityRoot(Ent* root)
{
    gRoot = root;
}

Ent* ScriptGetEntityRoot()
{
    return gRoot;
}

int ScriptEntityIsLive(const Ent* e)
{
    if (!e)
        return 0;
    for (const Ent* n = gRoot; n; n = NextInTree(n, gRoot))
    {
        if (n == e)
            return n->dead == 0;
    }
    return 0;
}

int ScriptArgInt(lua_State* L, int index)
{
    double value = lua_tonumber(L, index);
    if (std::isnan(value))
        return 0;
    if (value >= (double)INT_MAX)
        return INT_MAX;
    if (value <= (double)INT_MIN)
        return INT_MIN;
    return (int)value;
}

float ScriptArgFloat(lua_State* L, int index)
{
    return (float)lua_tonumber(L, index);
}

const char* ScriptArgString(lua_State* L, int index)
{
    const char* text = ScriptArgStringOrNull(L, index);
    return text ? text : "";
}

const char* ScriptArgStringOrNull(lua_State* L, int index)
{
    return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
}

Ent* ScriptArgEntity(lua_State* L, int index, const char* function)
{
    int type = lua_type(L, index);
    if (type == LUA_TNONE || type == LUA_TNIL)
        return nullptr;
    if (type != LUA_TLIGHTUSERDATA)
    {
        SlLog(SL_LOG_WARNING, "SCRIPT::%s: argument %d is not an entity\n", function, index);
        return nullptr;
    }
    const void* handle = lua_touserdata(L, index);
    if (!handle)
        return nullptr;
    Ent* e = ScriptEntityOfHandle(handle);
    if (e && ScriptEntityIsLive(e))
        return e;
    SlLog(SL_LOG_WARNING, "SCRIPT::%s: argument %d is not a live entity\n", function, index);
    return nullptr;
}

// A script holds an entity by its serial, never by its address: a handle kept past the entity's end then
// finds no entity, even when another was made at the same address since.
void* ScriptEntityHandle(const Ent* e)
{
    return e ? reinterpret_cast<void*>(static_cast<uintptr_t>(e->serial)) : nullptr;
}

void ScriptPushEntity(lua_State* L, Ent* e)
{
    lua_pushlightuserdata(L, ScriptEntityHandle(e));
}

Ent* ScriptEntityOfHandle(const void* handle)
{
    return handle ? EntFindSerial(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle))) : nullptr;
}

LuaScript* ScriptCallingScript(lua_State* L)
{
    ScriptHost* host = ScriptHost::Instance();
    LuaScript* script = host ? host->FindScript(L) : nullptr;
    if (!script)
        luaL_error(L, "not a scheduled script");
    return script;
}
