/*
 * Functions with which a running script controls itself: its script variables, its waits, and
 * whether it can be aborted. The variable and wait functions find the LuaScript behind the calling
 * Lua state and work on that object. A wait stores its condition there and then yields, leaving it
 * to the scheduler to resume the script.
 */
#include "ScriptLibScript.h"

#include "LuaApi.h"
#include "LuaScript.h"
#include "ScriptArgs.h"
#include "ScriptHost.h"
#include "SlSystem.h"

#include <cstring>
#include <lua.hpp>

namespace
{
constexpr const char* kReturnText = "do return end";

int Beep(lua_State* L)
{
    int frequency = ScriptArgInt(L, 1);
    int duration = ScriptArgInt(L, 2);
    // A negative duration becomes 0: -5 is passed on as 0.
    SlBeep(frequency, duration > 0 ? duration : 0);
    return 0;
}

int ClearSvar(lua_State* L)
{
    ScriptCallingScript(L)->ClearSvar(ScriptArgInt(L, 1));
    return 0;
}

int SetSvar(lua_State* L)
{
    ScriptCallingScript(L)->SetSvar(ScriptArgInt(L, 1), ScriptArgInt(L, 2));
    return 0;
}

int GetSvar(lua_State* L)
{
    lua_pushnumber(L, ScriptCallingScript(L)->GetSvar(ScriptArgInt(L, 1)));
    return 1;
}

int IncSvar(lua_State* L)
{
    ScriptCallingScript(L)->IncSvar(ScriptArgInt(L, 1));
    return 0;
}

// Also Script.WaitSeconds, which never waited.
int DecSvar(lua_State* L)
{
    ScriptCallingScript(L)->DecSvar(ScriptArgInt(L, 1));
    return 0;
}

// The value the scheduler resumes with becomes the wait function's result.
int WaitFrame(lua_State* L)
{
    // The condition must be stored before the yield, since nothing after lua_yield runs in this
    // function. The other waits keep the same order.
    ScriptCallingScript(L)->SetWaitFrames(ScriptArgInt(L, 1));
    return lua_yield(L, 0);
}

int WaitTime(lua_State* L)
{
    ScriptCallingScript(L)->SetWaitTime(ScriptArgFloat(L, 1));
    return lua_yield(L, 0);
}

int WaitSec(lua_State* L)
{
    ScriptCallingScript(L)->SetWaitSec(ScriptArgFloat(L, 1));
    return lua_yield(L, 0);
}

// An index that names no variable would be a wait that never ends.
int WaitSvarTrue(lua_State* L)
{
    int i = ScriptArgInt(L, 1);
    if (ScriptCallingScript(L)->SetWaitSvarTrue(i) != 0)
        return luaL_error(L, "Script.WaitSvarTrue: no script variable %d", i);
    return lua_yield(L, 0);
}

int Return(lua_State* L)
{
    int top = lua_gettop(L);
    // The return in this text ends only the small chunk itself, so the calling script carries on.
    if (LuaApiLoadText(L, kReturnText, strlen(kReturnText), kScriptReturnChunk) == LUA_API_LOADED)
        LuaApiCall(L);
    // Drops whatever loading or calling left behind, an error text included.
    lua_settop(L, top);
    return 0;
}

int MakeAbortable(lua_State* L)
{
    // The script is taken from the calling state, so a script can mark only itself.
    LuaScript* script = ScriptCallingScript(L);
    ScriptHost::Instance()->MakeAbortable(script);
    return 0;
}

const luaL_Reg kFunctions[] = {
    {"Beep", Beep},
    {"ClearSvar", ClearSvar},
    {"SetSvar", SetSvar},
    {"GetSvar", GetSvar},
    {"IncSvar", IncSvar},
    {"DecSvar", DecSvar},
    {"WaitFrame", WaitFrame},
    {"WaitTime", WaitTime},
    {"WaitSec", WaitSec},
    {"WaitSeconds", DecSvar},
    {"WaitSvarTrue", WaitSvarTrue},
    {"Return", Return},
    {"MakeAbortable", MakeAbortable},
    {nullptr, nullptr},
};
} // namespace

int ScriptLibScriptRegister(ScriptHost* host)
{
    if (!host)
        return -1;
    return host->RegisterLibrary(kScriptLibScriptName, kFunctions);
}
