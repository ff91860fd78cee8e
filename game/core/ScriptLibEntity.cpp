/*
 * Gives Lua scripts their hold on entities: they can register entity classes, search the entity
 * tree, and act on an entity they hold a handle to. Arguments are read through the ScriptArg
 * helpers; the work is then done by the class and search functions, by a message sent with
 * EntSend, or by a method of the Obj3Base behind the node. A search hands its node back to the
 * script, which passes it into later calls. ScriptLibEntityRegister must have run on a host before
 * its scripts can use any of this.
 */
#include "ScriptLibEntity.h"

#include "Ent.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "EntSearch.h"
#include "Obj3Base.h"
#include "ScriptArgs.h"
#include "ScriptClassTable.h"
#include "ScriptHost.h"
#include "ScriptPath.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "Vec3.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>

namespace
{
// Gives null both for a null node and for a node without an object, so callers need one test for
// the two. The cast is unchecked: the stored pointer has to be an Obj3Base.
Obj3Base* ObjectOf(Ent* e)
{
    return e ? static_cast<Obj3Base*>(e->object) : nullptr;
}

// Only the procedures of the game's own class table are ever called: any other light userdata would be
// called as code.
int CreateClass(lua_State* L)
{
    const void* pointer = lua_touserdata(L, 1);
    const char* folder = ScriptArgString(L, 2);
    int value = ScriptArgInt(L, 3);
    if (!pointer)
        return 0;
    // lua_touserdata also answers for full userdata, with the address of its block, so the kind is
    // tested before the lookup.
    EntClassProc proc = lua_islightuserdata(L, 1) ? ScriptClassTableFind(pointer) : nullptr;
    if (!proc)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::Entity.CreateClass: argument 1 is not a class procedure\n");
        return 0;
    }
    // The terminator needs a byte too: a folder of SL_PATH_SIZE characters is refused, one of
    // SL_PATH_SIZE - 1 fits.
    if (strlen(folder) >= (size_t)SL_PATH_SIZE || ScriptPathHasParent(folder))
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::Entity.CreateClass: data folder refused: %.*s\n", SL_PATH_SIZE,
              folder);
        return 0;
    }
    EntCreateClass(proc, folder, value);
    return 0;
}

int ResetClasses(lua_State*)
{
    EntResetClasses();
    return 0;
}

int FindName(lua_State* L)
{
    Ent* from = ScriptArgEntity(L, 1, "Entity.FindName");
    const char* name = ScriptArgStringOrNull(L, 2);
    ScriptPushEntity(L, name ? EntFindName(from, name) : nullptr);
    return 1;
}

int FindClass(lua_State* L)
{
    Ent* from = ScriptArgEntity(L, 1, "Entity.FindClass");
    const char* className = ScriptArgStringOrNull(L, 2);
    ScriptPushEntity(L, className ? EntFindClass(from, className) : nullptr);
    return 1;
}

int Shutdown(lua_State* L)
{
    EntSend(ScriptArgEntity(L, 1, "Entity.Shutdown"), EntMsg::Shutdown);
    return 0;
}

int Destroy(lua_State* L)
{
    EntSend(ScriptArgEntity(L, 1, "Entity.Destroy"), EntMsg::Destroy);
    return 0;
}

int DistanceBtwEnts(lua_State* L)
{
    Ent* a = ScriptArgEntity(L, 1, "Entity.DistanceBtwEnts");
    Ent* b = ScriptArgEntity(L, 2, "Entity.DistanceBtwEnts");
    if (!a || !b)
    {
        lua_pushnumber(L, 0);
        return 1;
    }
    // Both start at the origin, so if b is gone after the first message the result is the length
    // of pa: (3, 4, 0) gives 5.
    Vec3 pa = {0, 0, 0};
    Vec3 pb = {0, 0, 0};
    // Read before the first send, because b must not be touched after it until the node has been
    // looked up again.
    uint64_t bSerial = b->serial;
    EntSend(a, EntMsg::GetPos, 0, &pa);
    // The first answer may have destroyed the second entity.
    b = EntFindSerial(bSerial);
    if (b && ScriptEntityIsLive(b))
        EntSend(b, EntMsg::GetPos, 0, &pb);
    float dx = pa.x - pb.x;
    float dy = pa.y - pb.y;
    float dz = pa.z - pb.z;
    lua_pushnumber(L, std::sqrt(dx * dx + dy * dy + dz * dz));
    return 1;
}

int SetPos(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Entity.SetPos");
    Vec3 pos = {ScriptArgFloat(L, 2), ScriptArgFloat(L, 3), ScriptArgFloat(L, 4)};
    // The message carries the address of a local, so the position can be read only until EntSend
    // returns.
    EntSend(e, EntMsg::SetPos, 0, &pos);
    return 0;
}

int SetHeading(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Entity.SetHeading");
    EntSend(e, EntMsg::SetHeading, 0, EntArgFromFloat(ScriptArgFloat(L, 2)));
    return 0;
}

int GameEvent(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Entity.GameEvent");
    EntSend(e, EntMsg::GameEvent, 0, EntArgFromInt(ScriptArgInt(L, 2)), EntArgFromInt(ScriptArgInt(L, 3)));
    return 0;
}

int AttachToPlatform(lua_State* L)
{
    Obj3Base* object = ObjectOf(ScriptArgEntity(L, 1, "Entity.AttachToPlatform"));
    Obj3Base* platform = ObjectOf(ScriptArgEntity(L, 2, "Entity.AttachToPlatform"));
    if (object && platform)
        object->AttachToPlatform(platform);
    return 0;
}

// Unlike in AttachToPlatform, the second entity is passed as a node and needs no object.
int GiveEntity(lua_State* L)
{
    Obj3Base* object = ObjectOf(ScriptArgEntity(L, 1, "Entity.GiveEntity"));
    Ent* other = ScriptArgEntity(L, 2, "Entity.GiveEntity");
    if (object && other)
        object->GiveEntity(other);
    return 0;
}

int GetName(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Entity.GetName");
    if (!e)
    {
        // lua_error takes the text from the top of the stack and does not return to this function.
        lua_pushstring(L, kScriptBadEntity);
        return lua_error(L);
    }
    // Zero-filled, so an entity that writes no name yields an empty string.
    char name[kEntNameSize] = {};
    EntSend(e, EntMsg::GetName, 0, name);
    // Ends the text inside the array even when the answer filled it completely.
    name[kEntNameSize - 1] = 0;
    lua_pushstring(L, name);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"CreateClass", CreateClass},
    {"ResetClasses", ResetClasses},
    {"FindName", FindName},
    {"FindClass", FindClass},
    {"Shutdown", Shutdown},
    {"Destroy", Destroy},
    {"DistanceBtwEnts", DistanceBtwEnts},
    {"SetPos", SetPos},
    {"SetHeading", SetHeading},
    {"GameEvent", GameEvent},
    {"AttachToPlatform", AttachToPlatform},
    {"GiveEntity", GiveEntity},
    {"GetName", GetName},
    {nullptr, nullptr},
};
} // namespace

int ScriptLibEntityRegister(ScriptHost* host)
{
    if (!host || host->RegisterLibrary(kScriptLibEntityName, kFunctions) != 0)
        return -1;
    return host->SetGlobalPointer(nullptr, kScriptNullEntity);
}
